// The screen: a 640 x 350 picture of 16 colour indices with an 80 x 25 grid
// of 8 x 14 text cells drawn into it.
//
// Text is drawn in the text colour over colour index 0, whose displayed
// colour is the background colour; printing keeps the shadow grid of
// characters that the screen dump and the tests read.  Text is drawn into
// the picture lazily: a cell printed is drawn when something needs its
// pixels (a present, a dump, a drawing over it), so a row printed again and
// again costs only its characters.  A line drawn over cells still pending
// (the frame of a text row) keeps them pending: its pixels there go to an
// overlay that is drawn over the text when the cell is drawn.  Drawing works in real
// coordinates rounded half to even, and clips at the picture's edges, so no
// operation can write outside it however far off its coordinates lie.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#endif

#include "platform/platform.h"

ScreenState Scr;

const uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

// Pixels from real coordinates: the nearest whole number, a half going to
// the even neighbour.  On x86-64 the conversion lrint makes, done in line
// (the library call is a good part of drawing a small circle).
inline long Nearest(double x) {
#if defined(__x86_64__) && defined(__SSE2__)
    return long(_mm_cvtsd_si64(_mm_set_sd(x)));
#else
    return std::lrint(x);
#endif
}

inline void Touch() { Scr.Version++; }

inline void Plot(int x, int y, int c) {
    if (x >= 0 && x < ScreenW && y >= 0 && y < ScreenH) Scr.Pix[y][x] = uint8_t(c & 15);
}

// For each pattern of 8 glyph bits, the 8 pixels as bytes of 0xFF or 0.
struct RowMasks {
    uint64_t m[256];
    RowMasks() {
        for (int bits = 0; bits < 256; bits++) {
            uint64_t v = 0;
            for (int b = 0; b < 8; b++)
                if (bits & (0x80 >> b)) v |= uint64_t(0xFF) << (8 * b);
            m[bits] = v;
        }
    }
};
const RowMasks kRowMasks;

void RenderCell(int r, int c) {
    uint8_t ch = Scr.Chars[r][c];
    uint64_t fg = uint64_t(Scr.CellFg[r][c] & 15) * 0x0101010101010101ull;
    int x0 = c * CellW, y0 = r * CellH;
    if (Scr.CellOver[r][c]) {
        Scr.CellOver[r][c] = false;
        for (int y = 0; y < CellH; y++) {
            uint64_t px = kRowMasks.m[kFont437[ch][y]] & fg, over;
            const uint64_t m = kRowMasks.m[Scr.OverBits[r][c][y]];
            std::memcpy(&over, &Scr.Over[y0 + y][x0], 8);
            px = (px & ~m) | (over & m);
            std::memcpy(&Scr.Pix[y0 + y][x0], &px, 8);
        }
        return;
    }
    for (int y = 0; y < CellH; y++) {
        uint64_t px = kRowMasks.m[kFont437[ch][y]] & fg;
        std::memcpy(&Scr.Pix[y0 + y][x0], &px, 8);
    }
}

inline void PutCell(int row, int col, uint8_t ch) {
    int r = row - 1, c = col - 1;
    Scr.Chars[r][c] = ch;
    Scr.CellFg[r][c] = uint8_t(Scr.Fg & 15);
    // The new text covers whatever was drawn over the cell before it.
    Scr.CellOver[r][c] = false;
    if (!Scr.CellPending[r][c]) {
        Scr.CellPending[r][c] = true;
        Scr.Pending.push_back(uint16_t(r * TextCols + c));
    }
}

// The overlay bits of a pending cell, cleared when it first takes some.
inline uint8_t* OverBitsOf(int r, int c) {
    uint8_t* bits = Scr.OverBits[r][c];
    if (!Scr.CellOver[r][c]) {
        Scr.CellOver[r][c] = true;
        const uint64_t none = 0;
        std::memcpy(bits, &none, 8);
        std::memcpy(bits + CellH - 8, &none, 8);
    }
    return bits;
}

// The overlay of a pending cell takes a run of pixels of one pixel row.
inline void OverRun(int r, int c, int y, int x0, int x1, uint8_t colour) {
    const int cx = c * CellW;
    OverBitsOf(r, c)[y - r * CellH] |= uint8_t((0xFF >> (x0 - cx)) & (0xFF << (7 - (x1 - cx))));
    for (int x = x0; x <= x1; x++) Scr.Over[y][x] = colour;
}

// Whether any cell under a region of whole pixels is pending.
bool PendingUnder(int x0, int y0, int x1, int y1) {
    if (Scr.Pending.empty()) return false;
    int c0 = x0 / CellW, c1 = x1 / CellW, r0 = y0 / CellH, r1 = y1 / CellH;
    if (size_t((c1 - c0 + 1) * (r1 - r0 + 1)) > Scr.Pending.size()) {
        for (uint16_t i : Scr.Pending) {
            int r = i / TextCols, c = i % TextCols;
            if (r >= r0 && r <= r1 && c >= c0 && c <= c1 && Scr.CellPending[r][c]) return true;
        }
        return false;
    }
    for (int r = r0; r <= r1; r++)
        for (int c = c0; c <= c1; c++)
            if (Scr.CellPending[r][c]) return true;
    return false;
}

// A pixel of a line: into the picture, or into the overlay of the pending
// cell it falls on.
inline void LinePixel(int x, int y, uint8_t colour) {
    const int r = y / CellH, c = x / CellW;
    if (Scr.CellPending[r][c]) OverRun(r, c, y, x, x, colour);
    else Scr.Pix[y][x] = colour;
}

// Draws the pending text cells that lie under a region of the picture, so
// that what is drawn there next lands on top of them; cells elsewhere may
// stay pending, since drawing them later changes nothing the region holds.
void FlushRegion(double x0, double y0, double x1, double y1) {
    if (Scr.Pending.empty()) return;
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) {
        FlushText();
        return;
    }
    // The region in whole pixels, rounded as the drawing rounds.
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    auto px = [](double v, int hi) { return int(Nearest(std::clamp(v, 0.0, double(hi)))); };
    int c0 = px(x0, ScreenW - 1) / CellW, c1 = px(x1, ScreenW - 1) / CellW;
    int r0 = px(y0, ScreenH - 1) / CellH, r1 = px(y1, ScreenH - 1) / CellH;
    for (int r = r0; r <= r1; r++)
        for (int c = c0; c <= c1; c++)
            if (Scr.CellPending[r][c]) {
                Scr.CellPending[r][c] = false;
                RenderCell(r, c);
            }
}

void DropPending() {
    for (uint16_t i : Scr.Pending) {
        Scr.CellPending[i / TextCols][i % TextCols] = false;
        Scr.CellOver[i / TextCols][i % TextCols] = false;
    }
    Scr.Pending.clear();
}

void ScrollUp() { ScrollRows(1, TextRows); }

// Bresenham from one whole pixel to another; the caller clips.  With
// overText, pixels on pending text cells go to their overlay.
void RawLine(long x1, long y1, long x2, long y2, int c, bool overText = false) {
    long dx = std::labs(x2 - x1), dy = -std::labs(y2 - y1);
    long sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    long err = dx + dy;
    for (;;) {
        if (!overText) Plot(int(x1), int(y1), c);
        else if (x1 >= 0 && x1 < ScreenW && y1 >= 0 && y1 < ScreenH) LinePixel(int(x1), int(y1), uint8_t(c & 15));
        if (x1 == x2 && y1 == y2) break;
        long e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
}

// Cuts the segment to a rectangle a little larger than the picture, so that
// lines whose ends lie far away still draw the same pixels on screen.
bool ClipSegment(double& x1, double& y1, double& x2, double& y2) {
    const double xmin = -2, ymin = -2, xmax = ScreenW + 1, ymax = ScreenH + 1;
    auto code = [&](double x, double y) {
        int k = 0;
        if (x < xmin) k |= 1; else if (x > xmax) k |= 2;
        if (y < ymin) k |= 4; else if (y > ymax) k |= 8;
        return k;
    };
    int c1 = code(x1, y1), c2 = code(x2, y2);
    for (int guard = 0; guard < 8; guard++) {
        if (!(c1 | c2)) return true;
        if (c1 & c2) return false;
        int out = c1 ? c1 : c2;
        double x = 0, y = 0;
        if (out & 8) { x = x1 + (x2 - x1) * (ymax - y1) / (y2 - y1); y = ymax; }
        else if (out & 4) { x = x1 + (x2 - x1) * (ymin - y1) / (y2 - y1); y = ymin; }
        else if (out & 2) { y = y1 + (y2 - y1) * (xmax - x1) / (x2 - x1); x = xmax; }
        else { y = y1 + (y2 - y1) * (xmin - x1) / (x2 - x1); x = xmin; }
        if (out == c1) { x1 = x; y1 = y; c1 = code(x1, y1); }
        else { x2 = x; y2 = y; c2 = code(x2, y2); }
    }
    return !(c1 | c2);
}

bool Finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

}  // namespace

void FlushText() {
    if (Scr.Pending.empty()) return;
    for (uint16_t i : Scr.Pending) {
        int r = i / TextCols, c = i % TextCols;
        if (!Scr.CellPending[r][c]) continue;   // drawn already by a region flush
        Scr.CellPending[r][c] = false;
        RenderCell(r, c);
    }
    Scr.Pending.clear();
}

void ScrollRows(int first, int last) {
    FlushText();
    int top = (first - 1) * CellH, bottom = last * CellH;
    std::memmove(&Scr.Pix[top][0], &Scr.Pix[top + CellH][0], size_t(ScreenW) * size_t(bottom - top - CellH));
    std::memset(&Scr.Pix[bottom - CellH][0], 0, size_t(ScreenW) * CellH);
    std::memmove(&Scr.Chars[first - 1][0], &Scr.Chars[first][0], size_t(TextCols) * size_t(last - first));
    std::memset(&Scr.Chars[last - 1][0], ' ', TextCols);
    Touch();
}

void Cls() {
    DropPending();
    std::memset(Scr.Pix, 0, sizeof Scr.Pix);
    std::memset(Scr.Chars, ' ', sizeof Scr.Chars);
    Scr.Row = 1;
    Scr.Col = 1;
    Touch();
}

void Color(int fg, int bg) {
    Scr.Fg = fg & 15;
    if (bg >= 0) {
        Scr.Bg = bg & 15;
        Touch();
    }
}

void Locate(int row, int col) {
    Scr.Row = std::clamp(row, 1, TextRows);
    Scr.Col = std::clamp(col, 1, TextCols);
}

void NewLine() {
    Scr.Col = 1;
    if (Scr.Row >= TextRows) {
        ScrollUp();
        Touch();
    } else {
        Scr.Row++;
    }
}

void Print(std::string_view text) {
    for (char ch : text) {
        if (Scr.Col > TextCols) NewLine();
        PutCell(Scr.Row, Scr.Col, static_cast<uint8_t>(ch));
        Scr.Col++;
    }
    if (!text.empty()) Touch();
}

void PrintLn(std::string_view text) {
    Print(text);
    NewLine();
}

void PrintComma() {
    int next = ((Scr.Col - 1) / 14 + 1) * 14 + 1;
    if (next > TextCols) {
        NewLine();
        return;
    }
    Print(std::string(size_t(next - Scr.Col), ' '));
}

std::string ScreenRow(int r) {
    if (r < 1 || r > TextRows) return std::string(TextCols, ' ');
    return std::string(reinterpret_cast<const char*>(Scr.Chars[r - 1]), TextCols);
}

void PSet(double x, double y, int c) {
    FlushRegion(x, y, x, y);
    if (!Finite(x, y)) return;
    Plot(int(std::clamp<long>(Nearest(std::clamp(x, -1e6, 1e6)), -1, ScreenW)),
         int(std::clamp<long>(Nearest(std::clamp(y, -1e6, 1e6)), -1, ScreenH)), c);
    Touch();
}

int Point(int x, int y) {
    FlushRegion(x, y, x, y);
    if (x < 0 || x >= ScreenW || y < 0 || y >= ScreenH) return -1;
    return Scr.Pix[y][x];
}

// Bresenham for a line whose ends both lie on the picture: no clipping and
// no test per pixel unless pending text lies under it.
static void OnScreenLine(int x1, int y1, int x2, int y2, uint8_t c) {
    const bool overText = PendingUnder(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    if (y1 == y2) {   // the frames of text rows: a row of pixels at once
        int a = std::min(x1, x2), b = std::max(x1, x2);
        if (!overText) {
            std::memset(&Scr.Pix[y1][a], c, size_t(b - a + 1));
            return;
        }
        const int r = y1 / CellH, cy = y1 - r * CellH;
        const uint64_t run = uint64_t(c) * 0x0101010101010101ull;
        for (int col = a / CellW; col <= b / CellW; col++) {
            const int x = std::max(a, col * CellW), end = std::min(b, col * CellW + CellW - 1);
            if (!Scr.CellPending[r][col]) std::memset(&Scr.Pix[y1][x], c, size_t(end - x + 1));
            else if (end - x < CellW - 1) OverRun(r, col, y1, x, end, c);
            else {   // the whole width of the cell
                OverBitsOf(r, col)[cy] = 0xFF;
                std::memcpy(&Scr.Over[y1][x], &run, 8);
            }
        }
        return;
    }
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (overText) LinePixel(x1, y1, c);
        else Scr.Pix[y1][x1] = c;
        if (x1 == x2 && y1 == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
}

void Line(double x1, double y1, double x2, double y2, int c) {
    Scr.LineX1 = x1;
    Scr.LineY1 = y1;
    Scr.LineX2 = x2;
    Scr.LineY2 = y2;
    if (x1 >= 0 && x1 < ScreenW - 0.5 && y1 >= 0 && y1 < ScreenH - 0.5 &&
        x2 >= 0 && x2 < ScreenW - 0.5 && y2 >= 0 && y2 < ScreenH - 0.5) {
        OnScreenLine(int(Nearest(x1)), int(Nearest(y1)), int(Nearest(x2)), int(Nearest(y2)), uint8_t(c & 15));
        Touch();
        return;
    }
    if (!Finite(x1, y1) || !Finite(x2, y2)) return;
    double ax = double(Nearest(std::clamp(x1, -1e9, 1e9))), ay = double(Nearest(std::clamp(y1, -1e9, 1e9)));
    double bx = double(Nearest(std::clamp(x2, -1e9, 1e9))), by = double(Nearest(std::clamp(y2, -1e9, 1e9)));
    if (!ClipSegment(ax, ay, bx, by)) return;
    auto px = [](double v, int hi) { return int(std::clamp(v, 0.0, double(hi))); };
    const bool overText = PendingUnder(px(std::min(ax, bx), ScreenW - 1), px(std::min(ay, by), ScreenH - 1),
                                       px(std::max(ax, bx), ScreenW - 1), px(std::max(ay, by), ScreenH - 1));
    RawLine(Nearest(ax), Nearest(ay), Nearest(bx), Nearest(by), c, overText);
    Touch();
}

void Box(double x1, double y1, double x2, double y2, int c) {
    Line(x1, y1, x2, y1, c);
    Line(x2, y1, x2, y2, c);
    Line(x2, y2, x1, y2, c);
    Line(x1, y2, x1, y1, c);
}

void FillBox(double x1, double y1, double x2, double y2, int c) {
    FlushRegion(x1, y1, x2, y2);
    if (!Finite(x1, y1) || !Finite(x2, y2)) return;
    long ax = Nearest(std::clamp(std::min(x1, x2), -10.0, 10000.0));
    long bx = Nearest(std::clamp(std::max(x1, x2), -10.0, 10000.0));
    long ay = Nearest(std::clamp(std::min(y1, y2), -10.0, 10000.0));
    long by = Nearest(std::clamp(std::max(y1, y2), -10.0, 10000.0));
    ax = std::max(ax, 0L); ay = std::max(ay, 0L);
    bx = std::min(bx, long(ScreenW - 1)); by = std::min(by, long(ScreenH - 1));
    for (long y = ay; y <= by; y++)
        for (long x = ax; x <= bx; x++) Scr.Pix[y][x] = uint8_t(c & 15);
    Touch();
}

namespace {

// A point of a whole circle about (0, 0): its pixel offsets, and for an
// offset that lies near a half (where the sum with the centre may round
// either way) the offset before rounding, to be added to the centre.
struct ArcPoint {
    long x, y;
    double rawX, rawY;
    bool nearX, nearY;
};

// Steps round an arc about (x, y) as Arc draws it, handing emit each point
// with the one before, and its offsets from the centre before rounding.
template <class Emit>
void WalkArc(double x, double y, double r, double a1, double span, Emit emit) {
    double rx = r, ry = r * Aspect;
    // Steps small enough that neighbouring points touch, so a closed outline
    // holds a fill.
    int steps = std::max(8, int(std::ceil(span * std::max(rx, 1.0) * 2.5)));
    // The point goes round by a fixed rotation per step.
    double da = span / steps, cd = std::cos(da), sd = std::sin(da);
    double ca = std::cos(a1), sa = std::sin(a1);
    long lastX = 0, lastY = 0;
    for (int i = 0; i <= steps; i++) {
        if (i > 0) {
            double c2 = ca * cd - sa * sd;
            sa = sa * cd + ca * sd;
            ca = c2;
        }
        long px = Nearest(x + rx * ca), py = Nearest(y - ry * sa);
        emit(i, lastX, lastY, px, py, rx * ca, ry * sa);
        lastX = px;
        lastY = py;
    }
}

// One point of an arc drawn: joined to the one before by a line when it
// lies more than a pixel from it, else plotted (a small arc takes many
// steps per pixel: the pixel just plotted is not plotted again).
inline void ArcPixel(int i, long lastX, long lastY, long px, long py, int c) {
    if (i > 0 && (std::labs(px - lastX) > 1 || std::labs(py - lastY) > 1)) RawLine(lastX, lastY, px, py, c);
    else if (i == 0 || px != lastX || py != lastY) Plot(int(px), int(py), c);
}

void DrawArcPoints(const std::vector<ArcPoint>& points, long cx, long cy, int c) {
    long lastX = 0, lastY = 0;
    for (size_t i = 0; i < points.size(); i++) {
        const ArcPoint& p = points[i];
        const long px = p.nearX ? Nearest(double(cx) + p.rawX) : cx + p.x;
        const long py = p.nearY ? Nearest(double(cy) - p.rawY) : cy + p.y;
        ArcPixel(int(i), lastX, lastY, px, py, c);
        lastX = px;
        lastY = py;
    }
}

// The points of a whole circle of radius r about (0, 0), kept for the few
// radii the station draws, so a circle costs little more than its pixels:
// a point is the same offset from any whole centre, but for an offset near
// a half, which is added to the centre as Arc adds it.
const std::vector<ArcPoint>& CirclePoints(double r) {
    struct Kept {
        double r;
        std::vector<ArcPoint> points;
    };
    static std::vector<Kept> kept;
    for (const Kept& k : kept)
        if (k.r == r) return k.points;
    // A radius of its own for each of a great many circles is not kept.
    static std::vector<ArcPoint> passing;
    std::vector<ArcPoint>& points = kept.size() < 64 ? kept.emplace_back(Kept{r, {}}).points : passing;
    points.clear();
    auto nearHalf = [](double v) { return std::fabs(std::fabs(v - std::floor(v)) - 0.5) < 1e-6; };
    WalkArc(0, 0, r, 0, 6.283185307179586, [&](int, long, long, long px, long py, double dx, double dy) {
        points.push_back({px, py, dx, dy, nearHalf(dx), nearHalf(dy)});
    });
    return points;
}

}  // namespace

void Arc(double x, double y, double r, int c, double a1, double a2) {
    double ra = std::fabs(r) + 1;
    FlushRegion(x - ra, y - ra * Aspect, x + ra, y + ra * Aspect);
    if (!Finite(x, y) || !std::isfinite(r) || !Finite(a1, a2)) return;
    r = std::fabs(r);
    if (r > 4000 || std::fabs(x) > 1e5 || std::fabs(y) > 1e5) return;
    const double twoPi = 6.283185307179586;
    a1 = std::fmod(a1, twoPi);
    a2 = std::fmod(a2, twoPi);
    if (a1 < 0) a1 += twoPi;
    if (a2 < 0) a2 += twoPi;
    double span = a2 - a1;
    if (span <= 0) span += twoPi;
    WalkArc(x, y, r, a1, span,
            [c](int i, long lastX, long lastY, long px, long py, double, double) { ArcPixel(i, lastX, lastY, px, py, c); });
    Touch();
}

void Circle(double x, double y, double r, int c) {
    // A whole circle drawn point by point around its centre: symmetric, and
    // closed without gaps.
    if (!Finite(x, y) || !std::isfinite(r)) return;
    r = std::fabs(r);
    if (r > 4000 || std::fabs(x) > 1e5 || std::fabs(y) > 1e5) return;
    long cx = Nearest(x), cy = Nearest(y);
    double rx = r, ry = r * Aspect;
    if (Nearest(rx) == 0 && Nearest(ry) == 0) {
        Plot(int(cx), int(cy), c);
        Touch();
        return;
    }
    // What Arc does for this circle, without working its points out.
    const double ra = r + 1;
    FlushRegion(double(cx) - ra, double(cy) - ra * Aspect, double(cx) + ra, double(cy) + ra * Aspect);
    DrawArcPoints(CirclePoints(r), cx, cy, c);
    Touch();
}

void Paint(double x, double y, int c, int border) {
    if (!Finite(x, y)) return;
    long sx = Nearest(std::clamp(x, -1.0, double(ScreenW))), sy = Nearest(std::clamp(y, -1.0, double(ScreenH)));
    if (sx < 0 || sx >= ScreenW || sy < 0 || sy >= ScreenH) return;
    c &= 15;
    border &= 15;
    // Text still pending is drawn cell by cell as the fill reaches it.
    auto pix = [](int px, int py) -> uint8_t {
        int r = py / CellH, col = px / CellW;
        if (Scr.CellPending[r][col]) {
            Scr.CellPending[r][col] = false;
            RenderCell(r, col);
        }
        return Scr.Pix[py][px];
    };
    if (pix(int(sx), int(sy)) == border) return;
    // Scan-line fill bounded by the border colour and by the picture's edges;
    // the seen map lets a fill colour other than the border's end too.  It is
    // stamped with a number of its own per fill, so no fill has to clear it.
    static std::vector<uint32_t> stamp(size_t(ScreenW) * ScreenH, 0);
    static uint32_t fillNo = 0;
    if (++fillNo == 0) {
        std::fill(stamp.begin(), stamp.end(), 0);
        fillNo = 1;
    }
    auto seenAt = [&](int px, int py) { return stamp[size_t(py) * ScreenW + size_t(px)] == fillNo; };
    // Kept from one fill to the next: a symbol's fill is a few runs.
    static std::vector<std::pair<int, int>> stack;
    stack.clear();
    stack.emplace_back(int(sx), int(sy));
    while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        if (seenAt(px, py) || pix(px, py) == border) continue;
        int l = px, r = px;
        while (l > 0 && pix(l - 1, py) != border && !seenAt(l - 1, py)) l--;
        while (r < ScreenW - 1 && pix(r + 1, py) != border && !seenAt(r + 1, py)) r++;
        for (int i = l; i <= r; i++) {
            Scr.Pix[py][i] = uint8_t(c);
            stamp[size_t(py) * ScreenW + size_t(i)] = fillNo;
        }
        for (int ny : {py - 1, py + 1}) {
            if (ny < 0 || ny >= ScreenH) continue;
            bool inRun = false;
            for (int i = l; i <= r; i++) {
                bool open = pix(i, ny) != border && !seenAt(i, ny);
                if (open && !inRun) stack.emplace_back(i, ny);
                inRun = open;
            }
        }
    }
    Touch();
}
