// Text and number helpers (see text.h).
#include "core/text.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cstdio>
#include <cstdlib>

// A start below 1 counts as 1, and a negative len takes the rest. Mid("4903.50", 3, 5) begins at
// index 2 and gives "03.50".
std::string Mid(std::string_view s, int start, int len) {
    if (start < 1) start = 1;
    size_t from = size_t(start - 1);
    // This test must precede substr, which throws when its start lies beyond the end.
    if (from >= s.size()) return "";
    if (len < 0) return std::string(s.substr(from));
    return std::string(s.substr(from, size_t(len)));
}

std::string Left(std::string_view s, int n) {
    if (n <= 0) return "";
    return std::string(s.substr(0, size_t(n)));
}

std::string Right(std::string_view s, int n) {
    if (n <= 0) return "";
    // Without this case the subtraction below would wrap round for a text shorter than n.
    if (size_t(n) >= s.size()) return std::string(s);
    return std::string(s.substr(s.size() - size_t(n)));
}

// The result counts from the beginning of s, not from start: "BACKUP.BK" searched for "." from 3
// gives 7. The backup code starts past the first character, so that a leading point does not pass
// for an extension.
int Instr(std::string_view s, std::string_view what, int start) {
    if (start < 1) start = 1;
    if (size_t(start - 1) > s.size()) return 0;
    size_t p = s.find(what, size_t(start - 1));
    return p == std::string_view::npos ? 0 : int(p) + 1;
}

std::string Spaces(int n) { return n > 0 ? std::string(size_t(n), ' ') : std::string(); }

// Only blanks go; a tab or a line end at the end stays and stops the trimming.
std::string RTrim(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') n--;
    return std::string(s.substr(0, n));
}

std::string LTrim(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') i++;
    return std::string(s.substr(i));
}

std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

// Only the letters a to z change, whatever the locale; bytes above 127 pass through untouched.
std::string UCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return r;
}

std::string Pad(std::string_view s, int n) {
    if (n <= 0) return "";
    std::string r(s.substr(0, size_t(n)));
    r.resize(size_t(n), ' ');
    return r;
}

// Reads as far as the text makes sense and ignores the rest, so "12.5N" gives 12.5. IsNumber is
// the strict counterpart that refuses such a text.
double Val(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) i++;
    size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) i++;
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) i++, digits++;
    if (i < s.size() && s[i] == '.') {
        i++;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) i++, digits++;
    }
    // Digits on either side of the point count, so ".5" and "5." are numbers while "-" or "."
    // alone gives 0.
    if (digits == 0) return 0;
    size_t end = i;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) j++;
        size_t expDigits = 0;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) j++, expDigits++;
        // The exponent belongs to the number only when digits follow its letter: "5E+" reads as 5,
        // with end left before the E.
        if (expDigits) end = j;
    }
    // Up to 15 digits and no exponent: the digits as a whole number over a
    // power of ten, both exact, so the quotient is the nearest double to the
    // text, as from_chars reads it (the decoders' columns of digits).
    if (end == i && digits <= 15) {
        // "12.50" gives whole 1250 and scale 100, hence 12.5.
        double whole = 0, scale = 1;
        bool point = false;
        for (size_t k = start; k < end; k++) {
            const char c = s[k];
            if (c == '.') point = true;
            else if (c >= '0' && c <= '9') {
                whole = whole * 10 + (c - '0');
                if (point) scale *= 10;
            }
        }
        const double v = whole / scale;
        return s[start] == '-' ? -v : v;
    }
    // The number in a buffer of its own, in the form from_chars reads: no
    // plus sign, E for the exponent.
    char small[64];
    std::string large;
    char* buf = small;
    // The copy is never longer than start to end, so the larger buffer is needed only beyond 64
    // characters.
    if (end - start > sizeof small) {
        large.resize(end - start);
        buf = large.data();
    }
    size_t n = 0;
    for (size_t k = start; k < end; k++) {
        char c = s[k];
        if (c == '+' && k == start) continue;
        buf[n++] = c == 'D' || c == 'd' ? 'E' : c;
    }
    double v = 0;
    auto r = std::from_chars(buf, buf + n, v);
    if (r.ec != std::errc() || !std::isfinite(v)) return 0;   // too large, or too small to tell from 0
    return v;
}

bool IsNumber(std::string_view s, NumberForm form, double* value) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') b++;
    while (e > b && s[e - 1] == ' ') e--;
    s = s.substr(b, e - b);
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) i++;
    size_t digits = 0;
    bool point = false;
    for (; i < s.size(); i++) {
        char c = s[i];
        if (c >= '0' && c <= '9') digits++;
        else if (c == '.' && !point) point = true;
        else break;
    }
    if (digits == 0) return false;
    // An owned copy, because strtod needs a closing null that a string_view does not promise.
    std::string num(s.substr(0, i));
    if (i < s.size()) {
        const char c = s[i];
        const bool expE = c == 'E' || c == 'e', expD = c == 'D' || c == 'd';
        if (!(form == NumberForm::ExponentE && expE) && !(form == NumberForm::ExponentED && (expE || expD))) return false;
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) j++;
        // Unlike Val, an exponent letter without digits makes the whole text no number.
        if (j == s.size()) return false;
        for (size_t k = j; k < s.size(); k++)
            if (s[k] < '0' || s[k] > '9') return false;
        // strtod does not know D as an exponent letter, so either letter is written as E.
        num += 'E';
        num += s.substr(i + 1);
    }
    if (value) *value = std::strtod(num.c_str(), nullptr);
    return true;
}

bool NumberIn(std::string_view s, NumberForm form, double lo, double hi, double* value) {
    double v = 0;
    // Written as a negated range test so that a NaN would fail too. The caller's value stays
    // untouched on failure.
    if (!IsNumber(s, form, &v) || !(v >= lo && v <= hi) || std::fabs(v) > SingleMax) return false;
    if (value) *value = v;
    return true;
}

// Takes seven significant digits from snprintf, drops trailing zeros and places the point itself
// by the exponent.
std::string NumStr(double x) {
    // The station keeps its reals in single precision; their text form is
    // that of a single-precision number.  A value beyond it shows as the
    // largest one (a double that large has no float).
    float f = std::isnan(x) ? NAN : x > SingleMax ? INFINITY : x < -SingleMax ? -INFINITY : float(x);
    if (!std::isfinite(f)) return f != f ? " 0" : f < 0 ? "-1.701412E+38" : " 1.701412E+38";
    std::string sign = f < 0 ? "-" : " ";
    // Negative zero equals 0 as well, so it never shows a minus sign.
    if (f == 0) return " 0";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6e", std::fabs(double(f)));
    // buf is d.dddddde[+-]XX
    std::string digits;
    // The seven digits without their point: 1234.5 prints as 1.234500e+03, giving "1234500", cut
    // to "12345" below, and exp 3.
    digits += buf[0];
    digits.append(buf + 2, 6);
    int exp = std::atoi(buf + 9);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    int n = int(digits.size());
    std::string body;
    if (exp >= 0 && exp < 7) {
        if (n <= exp + 1) {
            // Whole values get back the zeros cut above: 1500 has digits "15" and exp 3, so two
            // zeros follow.
            body = digits + std::string(size_t(exp + 1 - n), '0');
        } else {
            body = digits.substr(0, size_t(exp + 1)) + "." + digits.substr(size_t(exp + 1));
        }
    } else if (exp < 0 && (-exp - 1) + n <= 7) {
        // Zeros after the point and digits may fill seven places together: 0.05 has one zero and
        // one digit and gives ".05"; 0.01234568 would need eight and takes the exponent form.
        body = "." + std::string(size_t(-exp - 1), '0') + digits;
    } else {
        body = digits.substr(0, 1);
        if (n > 1) body += "." + digits.substr(1);
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp) % 100);
        body += e;
    }
    return sign + body;
}

std::string NumItem(double x) { return NumStr(x) + " "; }

// The text gets shorter here; BlankControls keeps the length for records with fixed columns.
std::string StripControls(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
        // Where char is signed, bytes above 127 would compare as negative and be dropped without
        // this cast.
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 32 && u != 127) r += c;
    }
    return r;
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string BlankControls(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) c = ' ';
    }
    return r;
}

namespace {

// A number of a position text in single precision, kept within its range.
float PositionPart(std::string_view s) {
    // Converting a double beyond the range of float is undefined, so the clamp comes first. Val
    // returns no NaN, which clamp could not order.
    return float(std::clamp(Val(s), -double(FLT_MAX), double(FLT_MAX)));
}

}  // namespace

// "4903.50" splits into 49 and 03.50, giving 49 + 3.5 / 60, about 49.058. Missing or unreadable
// parts count as 0, and nothing checks that minutes stay below 60.
float LatitudeDegrees(std::string_view ddmm) {
    return PositionPart(Mid(ddmm, 1, 2)) + PositionPart(Mid(ddmm, 3, 5)) / 60;
}

// Three columns of degrees here: "07201.75" gives 72 + 1.75 / 60, about 72.029.
float LongitudeDegrees(std::string_view dddmm) {
    return PositionPart(Mid(dddmm, 1, 3)) + PositionPart(Mid(dddmm, 4, 5)) / 60;
}
