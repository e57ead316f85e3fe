// Position text and grid squares: a position in degrees written as the
// position text of the station's records and packets (DDMM.mmN/DDDMM.mmW),
// a grid-square report (a Maidenhead locator of 4 or 6 characters) turned
// into a position text, and the grid drawn over the map with the locator
// of the cursor.
#include <algorithm>
#include <cmath>

#include "core/station.h"
#include "core/text.h"
#include "map/postext.h"
#include "platform/platform.h"

namespace {

// INT of a value that may lie far outside the earth (a view or cursor
// taken from a damaged file): the whole number below it, kept within what
// a whole number can hold.
long Whole(float v) { return long(std::floor(std::clamp(double(v), -1e9, 1e9))); }

// Minutes as the five characters of a position text, cut and not rounded:
// 30.25 gives "30.25", 30.5 gives "30.5 ", 30 gives "30   ".
std::string MinuteText(float m) {
    std::string f = NumStr(m).substr(1);
    if (m >= 10) return Pad(Left(f, 5), 5);
    if (m >= 1) return Pad("0" + Left(f, 4), 5);
    if (m >= 0.1f) return Pad("00" + Left(f, 3), 5);
    long h = Whole(m * 100);
    if (h < 0) h = 0;
    if (h > 9) h = 9;
    return "00.0" + std::string(1, char('0' + h));
}

// Degrees with leading zeros, always digits characters wide (the last
// digits of a value beyond the earth).
std::string DegreeText(float d, int digits) {
    std::string t = std::to_string(long(std::fmod(double(d), 1e6)));
    if (int(t.size()) < digits) t = std::string(size_t(digits) - t.size(), '0') + t;
    return Right(t, digits);
}

// The minutes with every digit written: the text of MinuteText with its
// blanks made zeros, the point where the short form had none.  Minutes
// that the short form rounds up to 60 stay below it.
std::string MinuteDigits(float m) {
    std::string t = MinuteText(m);
    if (t.find('.') == std::string::npos) t = Pad(Left(RTrim(t) + ".", 5), 5);
    for (char& c : t)
        if (c == ' ') c = '0';
    if (t >= "60") t = "59.99";
    return t;
}

std::string Part(float v, int digits, char positive, char negative, bool allDigits) {
    float a = std::fabs(v);
    float d = std::floor(a);
    float m = (a - d) * 60;
    return DegreeText(d, digits) + (allDigits ? MinuteDigits(m) : MinuteText(m)) + (v >= 0 ? positive : negative);
}

float Code(const std::string& s) { return s.empty() ? 0 : float(static_cast<unsigned char>(s[0])); }

}  // namespace

void FormatPosition(float lat, float lon, std::string& latText, std::string& lonText) {
    latText = Part(lat, 2, 'N', 'S', false);
    lonText = Part(lon, 3, 'W', 'E', false);
}

void FormatPositionDigits(float lat, float lon, std::string& latText, std::string& lonText) {
    latText = Part(lat, 2, 'N', 'S', true);
    lonText = Part(lon, 3, 'W', 'E', true);
}

void GridToPosition(const std::string& line, int c, const std::string& sender9, std::string& position,
                    std::string& label, float& smallestRange) {
    auto ch = [&](int k) { return Mid(line, c + k, 1); };
    // The south-west corner of the square (longitude positive west).
    float lon = 1480 - 20 * Code(ch(2));
    float lat = 10 * Code(ch(3)) - 740;
    lon = lon - (2 * Code(ch(4)) - 96);
    lat = lat + (Code(ch(5)) - 48);
    // The call moves the point inside the square, so that stations
    // reporting the same square do not lie on one another.
    std::string call = Pad(sender9, 9);
    float q1 = Code(call.substr(0, 1)), q2 = Code(call.substr(1, 1)), q3 = Code(call.substr(2, 1));
    float q9 = Code(call.substr(8, 1));
    label.clear();
    smallestRange = 0;
    bool six = ch(8) == "]", four = !six && ch(6) == "]";
    if (six) {
        lon = lon - (5 * Code(ch(6)) - 485) / 60 - 0.02f;
        lat = lat + (Code(ch(7)) - 97) * 2.5f / 60 + 0.01f;
        lon = lon - (q9 + q3 - 110) / 1200;
        lat = lat + (q1 + q2 - 110) / 2400;
        label = "?Grid SQ rept (not shown below 8 mi)";
        smallestRange = 8;
    } else if (four) {
        lon = lon - 0.5f - (q9 + q3 - 96) / 32;
        lat = lat + (q1 + q2 - 110) / 96;
        label = "Grid SQ rept (not shown below 128 mi)";
        smallestRange = 128;
    }
    // 5-6. The digits the locator does not give are left blank.
    std::string lt, ln;
    FormatPosition(lat, lon, lt, ln);
    position = "/" + lt + "/" + ln;
    if (six) {
        position[7] = ' ';
        position[17] = ' ';
    } else if (four) {
        position.replace(5, 3, "   ");
        position.replace(15, 3, "   ");
    }
}

void ShowGridSquares() {
    // Fields of 20 by 10 degrees on wide views, else squares of 2 by 1.
    const float a = S.Range >= 600 ? 10.0f : 1.0f;
    // Vertical lines on the multiples of 2a degrees of longitude, in
    // pairs outwards from the centre, until both of a pair lie off the
    // screen (at the poles, where they crowd together, a fixed number).
    const float k = S.PixPerDeg * S.LonFactor;
    float d = S.CentreLon - a * float(Whole(S.CentreLon / a));
    float e = Whole(S.CentreLon / a) % 2 == 0 ? 0 : a;
    auto off = [](float v, float limit) { return v < -2 || v > limit + 2; };
    for (int n = 0; n < 2000; n++) {
        float x1 = 320 + (d + e) * k, x2 = 320 + (d - e) * k;
        if (e >= d && off(x1, ScreenW) && off(x2, ScreenW)) break;
        Line(x1, 0, x1, 350 * S.YScale, 1);
        Line(x2, 0, x2, 350 * S.YScale, 1);
        e = e + 2 * a;
    }
    // Horizontal lines on the multiples of a degrees of latitude.
    float r = S.CentreLat - a * float(Whole(S.CentreLat / a));
    float b = 0;
    for (int n = 0; n < 20000; n++) {
        float y1 = S.YCentre + S.YScale * (r + b) * S.PixPerDeg;
        float y2 = S.YCentre + S.YScale * (r - b) * S.PixPerDeg;
        if (b >= r && off(y1, ScreenH) && off(y2, ScreenH)) break;
        Line(0, y1, 640, y1, 1);
        Line(0, y2, 640, y2, 1);
        b = b + a;
    }
    // The locator of the cursor.
    const float lat = S.CursorLat, lon = S.CursorLon, w = 180 - lon;
    long k1 = Whole(w / 20);
    long k2 = Whole((lat + 90) / 10);
    long k3 = Whole((w - 20 * float(k1)) / 2);
    long k4 = Whole(lat - 10 * float(Whole(lat / 10)));
    long k5 = Whole((w - 2 * float(Whole(w / 2))) * 60 / 5);
    long k6 = Whole((lat - float(Whole(lat))) * 60 / 2.5f);
    std::string loc;
    for (long code : {65 + k1, 65 + k2, 48 + k3, 48 + k4, 97 + k5, 97 + k6}) loc += char(code);
    Locate(4, 1);
    PrintLn(" Grid-SQ " + loc);
    Box(0, 0, 126, 4 * S.RowHeight, 10);
}
