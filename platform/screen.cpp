// The screen: a 640 x 350 picture of 16 colour indices with an 80 x 25 grid
// of 8 x 14 text cells drawn into it.
//
// Text is drawn in the text colour over colour index 0, whose displayed
// colour is the background colour; printing keeps the shadow grid of
// characters that the screen dump and the tests read.  Drawing works in real
// coordinates rounded half to even, and clips at the picture's edges, so no
// operation can write outside it however far off its coordinates lie.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/text.h"
#include "platform/platform.h"

ScreenState Scr;

const uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

inline void Touch() { Scr.Version++; }

inline void Plot(int x, int y, int c) {
    if (x >= 0 && x < ScreenW && y >= 0 && y < ScreenH) Scr.Pix[y][x] = uint8_t(c & 15);
}

void DrawCell(int row, int col, uint8_t ch) {
    Scr.Chars[row - 1][col - 1] = ch;
    int x0 = (col - 1) * CellW, y0 = (row - 1) * CellH;
    for (int r = 0; r < CellH; r++) {
        uint8_t bits = kFont437[ch][r];
        uint8_t* p = &Scr.Pix[y0 + r][x0];
        for (int b = 0; b < 8; b++) p[b] = (bits & (0x80 >> b)) ? uint8_t(Scr.Fg & 15) : 0;
    }
}

void ScrollUp() {
    std::memmove(&Scr.Pix[0][0], &Scr.Pix[CellH][0], size_t(ScreenW) * (ScreenH - CellH));
    std::memset(&Scr.Pix[ScreenH - CellH][0], 0, size_t(ScreenW) * CellH);
    std::memmove(&Scr.Chars[0][0], &Scr.Chars[1][0], size_t(TextCols) * (TextRows - 1));
    std::memset(&Scr.Chars[TextRows - 1][0], ' ', TextCols);
}

// Bresenham from one whole pixel to another; the caller clips.
void RawLine(long x1, long y1, long x2, long y2, int c) {
    long dx = std::labs(x2 - x1), dy = -std::labs(y2 - y1);
    long sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    long err = dx + dy;
    for (;;) {
        Plot(int(x1), int(y1), c);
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

void Cls() {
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
        DrawCell(Scr.Row, Scr.Col, static_cast<uint8_t>(ch));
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
    Print(Spaces(next - Scr.Col));
}

void PrintNum(double x) { Print(NumItem(x)); }

std::string ScreenRow(int r) {
    if (r < 1 || r > TextRows) return std::string(TextCols, ' ');
    return std::string(reinterpret_cast<const char*>(Scr.Chars[r - 1]), TextCols);
}

void PSet(double x, double y, int c) {
    if (!Finite(x, y)) return;
    Plot(int(std::clamp<double>(Nearest(std::clamp(x, -1e6, 1e6)), -1, ScreenW)),
         int(std::clamp<double>(Nearest(std::clamp(y, -1e6, 1e6)), -1, ScreenH)), c);
    Touch();
}

int Point(int x, int y) {
    if (x < 0 || x >= ScreenW || y < 0 || y >= ScreenH) return -1;
    return Scr.Pix[y][x];
}

// Bresenham for a line whose ends both lie on the picture: no clipping and
// no test per pixel.
static void OnScreenLine(int x1, int y1, int x2, int y2, uint8_t c) {
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Scr.Pix[y1][x1] = c;
        if (x1 == x2 && y1 == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
}

void Line(double x1, double y1, double x2, double y2, int c) {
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
    RawLine(Nearest(ax), Nearest(ay), Nearest(bx), Nearest(by), c);
    Touch();
}

void Box(double x1, double y1, double x2, double y2, int c) {
    Line(x1, y1, x2, y1, c);
    Line(x2, y1, x2, y2, c);
    Line(x2, y2, x1, y2, c);
    Line(x1, y2, x1, y1, c);
}

void FillBox(double x1, double y1, double x2, double y2, int c) {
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

void Arc(double x, double y, double r, int c, double a1, double a2) {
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
    double rx = r, ry = r * Aspect;
    // Steps small enough that neighbouring points touch, so a closed outline
    // holds a fill.
    int steps = std::max(8, int(std::ceil(span * std::max(rx, 1.0) * 2.5)));
    long lastX = 0, lastY = 0;
    for (int i = 0; i <= steps; i++) {
        double a = a1 + span * i / steps;
        long px = Nearest(x + rx * std::cos(a)), py = Nearest(y - ry * std::sin(a));
        if (i > 0 && (std::labs(px - lastX) > 1 || std::labs(py - lastY) > 1))
            RawLine(lastX, lastY, px, py, c);
        else
            Plot(int(px), int(py), c);
        lastX = px;
        lastY = py;
    }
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
    Arc(double(cx), double(cy), r, c, 0, 6.283185307179586);
}

void Paint(double x, double y, int c, int border) {
    if (!Finite(x, y)) return;
    long sx = Nearest(std::clamp(x, -1.0, double(ScreenW))), sy = Nearest(std::clamp(y, -1.0, double(ScreenH)));
    if (sx < 0 || sx >= ScreenW || sy < 0 || sy >= ScreenH) return;
    c &= 15;
    border &= 15;
    if (Scr.Pix[sy][sx] == border) return;
    // Scan-line fill bounded by the border colour and by the picture's edges;
    // the seen map lets a fill colour other than the border's end too.
    static std::vector<uint8_t> seen;
    seen.assign(size_t(ScreenW) * ScreenH, 0);
    std::vector<std::pair<int, int>> stack;
    stack.emplace_back(int(sx), int(sy));
    while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        if (seen[size_t(py) * ScreenW + size_t(px)] || Scr.Pix[py][px] == border) continue;
        int l = px, r = px;
        while (l > 0 && Scr.Pix[py][l - 1] != border && !seen[size_t(py) * ScreenW + size_t(l - 1)]) l--;
        while (r < ScreenW - 1 && Scr.Pix[py][r + 1] != border && !seen[size_t(py) * ScreenW + size_t(r + 1)]) r++;
        for (int i = l; i <= r; i++) {
            Scr.Pix[py][i] = uint8_t(c);
            seen[size_t(py) * ScreenW + size_t(i)] = 1;
        }
        for (int ny : {py - 1, py + 1}) {
            if (ny < 0 || ny >= ScreenH) continue;
            bool inRun = false;
            for (int i = l; i <= r; i++) {
                bool open = Scr.Pix[ny][i] != border && !seen[size_t(ny) * ScreenW + size_t(i)];
                if (open && !inRun) stack.emplace_back(i, ny);
                inRun = open;
            }
        }
    }
    Touch();
}
