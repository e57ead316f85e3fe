// Text and number helpers that every part of the station uses.
//
// Positions are counted from 1, as the station's record layouts are, and no
// helper ever reads outside its text: a start beyond the end gives an empty
// text, a length past the end stops at the end.  Numbers become text in the
// station's short decimal form, the form that appears on the screen, in
// packets and in files, so these helpers are pinned by tests.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

// Characters start..start+len-1 (1-based) of s; the rest of s when len < 0.
std::string Mid(std::string_view s, int start, int len = -1);
std::string Left(std::string_view s, int n);
std::string Right(std::string_view s, int n);
// 1-based position of what in s, searching from start; 0 when absent.
int Instr(std::string_view s, std::string_view what, int start = 1);
std::string Spaces(int n);
std::string RTrim(std::string_view s);  // trailing blanks removed
std::string LTrim(std::string_view s);  // leading blanks removed
std::string Trim(std::string_view s);
std::string UCase(std::string_view s);
// s padded with blanks or cut to exactly n characters.
std::string Pad(std::string_view s, int n);

// The number at the start of s after leading blanks: sign, digits, point,
// exponent; 0 when there is none.
double Val(std::string_view s);

// What IsNumber takes for a number: a sign, digits with at most one point,
// and an exponent after E (the configuration) or after E or D (map files,
// backup files and file items), or none at all (what the operator types
// at a number prompt).
enum class NumberForm { Plain, ExponentE, ExponentED };
// Whether s, blanks around it aside, is a number from its first character
// to its last.  value, when given, gets its value (infinite when it lies
// beyond the range of a double).
bool IsNumber(std::string_view s, NumberForm form, double* value = nullptr);
// Whether s is such a number and its value lies within lo..hi, which lie
// within single precision: what a setting read from a file or typed must
// be before it is used.  value, when given, gets the value.
bool NumberIn(std::string_view s, NumberForm form, double lo, double hi, double* value = nullptr);
// The largest value single precision holds.
constexpr double SingleMax = 3.4028234663852886e+38;

// The short decimal form: a blank before zero and positive values, a minus
// sign before negative ones, at most 7 significant digits, no trailing zeros,
// no point for whole values, no zero before the point, exponent form beyond
// 7 digits (1E+07, 1.234568E+07, 1E-05).
std::string NumStr(double x);
// A number as a printed list item: the short form and one blank after it.
std::string NumItem(double x);

// A real becomes a whole number by rounding half to even.
inline long Nearest(double x) { return std::lrint(x); }
// INT: the largest whole number not above x.
inline long Int(double x) { return long(std::floor(x)); }

// The degrees of a position text's latitude DDMM.mm (7 characters, columns
// 26-32 of a position record) and longitude DDDMM.mm (8 characters, columns
// 35-42), without their hemisphere letters: degrees + minutes / 60, in
// single precision, each part read as Val reads it.
float LatitudeDegrees(std::string_view ddmm);
float LongitudeDegrees(std::string_view dddmm);

// Whether s is one or more of the digits 0 to 9 and nothing else: an empty
// text is no number.
bool AllDigits(std::string_view s);

// Characters below 32 and character 127 removed: what the station writes to
// the TNC in converse mode never carries a control character.
std::string StripControls(std::string_view s);
// Characters below 32 and character 127 made blanks, in place: a record
// made from outside input holds one line whatever came in, and every
// column stays where it was.
std::string BlankControls(std::string_view s);
