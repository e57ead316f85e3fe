// The text and number helpers the whole station relies on.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "core/record.h"
#include "core/text.h"

TEST(Text, ShortDecimalForm) {
    // The form has a blank or a minus in front, no zero before the point and at most seven
    // significant digits: 1234.5678 becomes 1234.568. Whole numbers stay plain up to 9999999, and
    // 10000000 turns to 1E+07. A small number stays plain while its digits fit: .00001 does, but
    // 0.01234567 would need eight places and becomes 1.234567E-02.
    struct { double x; const char* text; } cases[] = {
        {0, " 0"}, {5, " 5"}, {-5, "-5"}, {0.5, " .5"}, {-0.5, "-.5"}, {64, " 64"},
        {0.125, " .125"}, {0.0625, " .0625"}, {8192, " 8192"}, {76.25, " 76.25"},
        {123.456, " 123.456"}, {1234567, " 1234567"}, {1234.5678, " 1234.568"},
        {10000000, " 1E+07"}, {12345678, " 1.234568E+07"}, {-12345678, "-1.234568E+07"},
        {0.0001, " .0001"}, {0.00001, " .00001"}, {0.00000001, " 1E-08"}, {0.01234567, " 1.234567E-02"},
        {1.1, " 1.1"}, {-33.5, "-33.5"}, {38.19792, " 38.19792"}, {9999999, " 9999999"},
        {0.1, " .1"}, {100, " 100"}, {-0.0001, "-.0001"},
    };
    for (auto& c : cases) EXPECT_EQ(NumStr(c.x), c.text) << c.x;
    // NumItem is the same text with one blank after it.
    EXPECT_EQ(NumItem(64), " 64 ");
    EXPECT_EQ(NumItem(-1), "-1 ");
}

TEST(Text, ValReadsTheNumberAtTheStart) {
    // Leading blanks are skipped and reading stops at the first character that cannot continue the
    // number, so "12 34" is 12 and "1e" is 1. Text without a number gives 0. An exponent may be
    // written with D as well as E, and one out of range gives 0, not infinity.
    struct { const char* text; double v; } cases[] = {
        {"12abc", 12}, {"  12", 12}, {"abc", 0}, {"", 0}, {"-3.5e2x", -350}, {"  .5", 0.5},
        {"1,2", 1}, {"+7", 7}, {"1e", 1}, {"12 34", 12}, {"-", 0}, {".", 0}, {"4800.00N", 4800},
        {"01200.00W", 1200}, {"1D3", 1000}, {"0000.00", 0}, {"9 ", 9}, {"1e999", 0}, {"1e-999", 0},
    };
    for (auto& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.v) << c.text;
    // However long the digits run, the number is read whole.
    EXPECT_DOUBLE_EQ(Val(std::string(100, '0') + "5x"), 5);
}

// Val reads a short run of digits itself, and longer ones and exponents
// through from_chars: either way it is the double nearest the text.
TEST(Text, ValIsTheNearestDoubleToItsDigits) {
    // A fixed seed makes the same 200000 texts on every run, so a failure can be repeated. The
    // shift drops the low bits, which repeat after short periods in a generator of this kind.
    uint32_t seed = 1;
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    // The digits stand twice, so 20 of the 24 characters are digits and most texts hold a number.
    // The sizeof below counts the closing zero byte, hence its - 1.
    const char alphabet[] = "01234567890123456789.-+ ";
    for (int n = 0; n < 200000; n++) {
        std::string text;
        const int len = int(next() % 22);
        for (int k = 0; k < len; k++) text += alphabet[next() % (sizeof alphabet - 1)];
        // What from_chars makes of the number at the start, as Val reads it.
        size_t i = text.find_first_not_of(' ');
        double expect = 0;
        if (i != std::string::npos) {
            size_t j = i + (text[i] == '+' || text[i] == '-');
            size_t digits = 0, k = j;
            for (; k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])); k++) digits++;
            if (k < text.size() && text[k] == '.')
                for (k++; k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])); k++) digits++;
            // A sign or a point without a digit is no number: expect stays at plain 0, without the
            // minus sign.
            if (digits) {
                const std::string number = (text[i] == '-' ? "-" : "") + text.substr(j, k - j);
                std::from_chars(number.data(), number.data() + number.size(), expect);
            }
        }
        const double v = Val(text);
        // The bytes are compared, not the values: a difference in the last bit fails, and so does
        // 0 in place of -0, which == would let pass.
        ASSERT_EQ(std::memcmp(&v, &expect, sizeof v), 0) << "'" << text << "' " << v << " " << expect;
    }
    EXPECT_TRUE(std::signbit(Val("-0.00")));
    // EXPECT_EQ asks for the exact double here, where EXPECT_DOUBLE_EQ would allow a few units in
    // the last place.
    EXPECT_EQ(Val("0.1"), 0.1);
    EXPECT_EQ(Val("4800.07N"), 4800.07);
    EXPECT_EQ(Val("123456789012345"), 123456789012345.0);
    // Nineteen digits are more than a double can hold exactly (whole numbers are exact up to 2 to
    // the 53rd, about 9.007E+15), so this checks the rounding.
    EXPECT_EQ(Val("1234567890123456789"), 1234567890123456789.0);
}

TEST(Text, IsNumberTakesANumberAndNothingElse) {
    // Each form: operator's entry (Plain), configuration (ExponentE), files
    // (ExponentED).
    struct { const char* text; bool plain, e, ed; double v; } cases[] = {
        {"12", true, true, true, 12},          {"  -3.5 ", true, true, true, -3.5},
        {"+7", true, true, true, 7},           {".5", true, true, true, 0.5},
        {"5.", true, true, true, 5},           {"1e3", false, true, true, 1000},
        {"1E+3", false, true, true, 1000},     {"2.5E-1", false, true, true, 0.25},
        {"1D3", false, false, true, 1000},     {"1d-2", false, false, true, 0.01},
        {"", false, false, false, 0},          {"   ", false, false, false, 0},
        {"-", false, false, false, 0},         {".", false, false, false, 0},
        {"+.", false, false, false, 0},        {"E5", false, false, false, 0},
        {".E5", false, false, false, 0},       {"1E", false, false, false, 0},
        {"1E+", false, false, false, 0},       {"1E5.5", false, false, false, 0},
        {"1.2.3", false, false, false, 0},     {"12a", false, false, false, 0},
        {"1 2", false, false, false, 0},       {"--1", false, false, false, 0},
        {"1,5", false, false, false, 0},       {"\t5", false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsNumber(c.text, NumberForm::Plain), c.plain);
        EXPECT_EQ(IsNumber(c.text, NumberForm::ExponentE), c.e);
        // No accepted case has the value -1, so finding it afterwards proves that the call did not
        // write to v.
        double v = -1;
        EXPECT_EQ(IsNumber(c.text, NumberForm::ExponentED, &v), c.ed);
        if (c.ed) EXPECT_DOUBLE_EQ(v, c.v);
        else EXPECT_DOUBLE_EQ(v, -1);   // left alone when it is no number
    }
    // A number beyond the range of a double is a number, of infinite value.
    double v = 0;
    // Val differs here: it gives 0 for the same kind of text, so a caller of IsNumber that needs a
    // finite value has to check for it.
    EXPECT_TRUE(IsNumber("1E999", NumberForm::ExponentED, &v));
    EXPECT_TRUE(std::isinf(v));
}

// Columns count from 1. A piece that runs past the end is cut short, and one that starts there is
// empty. A start of 0 is taken as 1 with the length kept, so Mid("ABCDEF", 0, 2) is "AB".
TEST(Text, PiecesNeverReadOutOfRange) {
    EXPECT_EQ(Mid("ABCDEF", 2, 3), "BCD");
    EXPECT_EQ(Mid("ABCDEF", 5, 10), "EF");
    EXPECT_EQ(Mid("ABCDEF", 7, 1), "");
    EXPECT_EQ(Mid("ABCDEF", 0, 2), "AB");
    EXPECT_EQ(Mid("ABCDEF", 3), "CDEF");
    EXPECT_EQ(Left("ABC", 5), "ABC");
    EXPECT_EQ(Left("ABC", -1), "");
    EXPECT_EQ(Right("ABC", 2), "BC");
    EXPECT_EQ(Right("ABC", 9), "ABC");
    EXPECT_EQ(Instr("N3ABC>KVOR:", ">"), 6);
    // The third argument is the column where the search begins. The ">" is in column 6, so a
    // search from 7 finds nothing and returns 0.
    EXPECT_EQ(Instr("N3ABC>KVOR:", ">", 7), 0);
    EXPECT_EQ(Instr("AB", "B", 9), 0);
    // The result counts from the start of the whole text, not from the column where the search
    // began: 6, not 3.
    EXPECT_EQ(Instr("cmd:x>y", ">", 4), 6);
    EXPECT_EQ(RTrim("  a b  "), "  a b");
    EXPECT_EQ(LTrim("  a b  "), "a b  ");
    EXPECT_EQ(UCase("n3abc-7 {x}"), "N3ABC-7 {X}");
    EXPECT_EQ(Pad("AB", 4), "AB  ");
    // Pad also cuts, so the result has exactly the width asked for.
    EXPECT_EQ(Pad("ABCDEF", 4), "ABCD");
}

// A tie goes to the even neighbour, so 1.5 and 2.5 both give 2 and 50.5 gives 50. Int goes down,
// not towards zero: -0.5 becomes -1.
TEST(Text, WholeNumbersRoundHalfToEven) {
    EXPECT_EQ(Nearest(0.5), 0);
    EXPECT_EQ(Nearest(1.5), 2);
    EXPECT_EQ(Nearest(2.5), 2);
    EXPECT_EQ(Nearest(-0.5), 0);
    EXPECT_EQ(Nearest(50.5), 50);
    EXPECT_EQ(Int(-0.5), -1);
    EXPECT_EQ(Int(2.9), 2);
}

TEST(Text, ControlCharactersAreStripped) {
    // Four bytes go, the codes 3, 127, CR and LF, and the text closes up around them; the brace
    // and the full stop stay.
    EXPECT_EQ(StripControls(std::string("ok{\x03") + "\x7f" + "\r\n."), "ok{.");
    EXPECT_EQ(StripControls("plain text"), "plain text");
}

TEST(Text, AllDigitsTakesDigitsAndNothingElse) {
    // The last text has a zero byte inside, so its length is given as 3. Its literal is in two
    // parts because "\02" would be read as one octal escape.
    struct { std::string_view text; bool digits; } cases[] = {
        {"0", true}, {"0123456789", true}, {"221530", true}, {"", false}, {" 12", false}, {"12 ", false},
        {"-1", false}, {"+1", false}, {"1.5", false}, {"12a", false}, {"1e3", false}, {"*****", false},
        // Bytes beyond ASCII are no digits, whatever the locale says.
        {"\xb2", false}, {"1\xb9", false}, {std::string_view("1\0" "2", 3), false},
    };
    for (auto& c : cases) EXPECT_EQ(AllDigits(c.text), c.digits) << c.text;
}

TEST(Record, PadsCutsAndAddressesByColumn) {
    Record<10> r("ABC");
    EXPECT_EQ(r.Str(), "ABC       ");
    EXPECT_EQ(r.Trimmed(), "ABC");
    r = "0123456789XYZ";
    EXPECT_EQ(r.Str(), "0123456789");
    EXPECT_EQ(r.Field(3, 4), "2345");
    // Columns 8 to 10 are all that is left, so nine asked for gives three. A field that starts
    // past the end is empty, while At gives a blank there.
    EXPECT_EQ(r.Field(8, 9), "789");
    EXPECT_EQ(r.Field(11, 2), "");
    EXPECT_EQ(r.From(9), "89");
    EXPECT_EQ(r.At(1), '0');
    EXPECT_EQ(r.At(11), ' ');
    // Only columns 9 and 10 remain, so "AB" is written and "CD" dropped: the record never grows.
    r.SetField(9, "ABCD");
    EXPECT_EQ(r.Str(), "01234567AB");
    r.SetAt(1, '*');
    EXPECT_EQ(r.At(1), '*');
    Record<10> blank;
    EXPECT_TRUE(blank.Blank());
    // The shorter text was padded when stored, so the comparison has to be with all four columns.
    EXPECT_TRUE(Record<4>("AB") == std::string_view("AB  "));
    EXPECT_TRUE(Record<4>("AB") < Record<4>("AC"));
}

TEST(Text, PositionTextsBecomeDegrees) {
    // Latitude has two digits of degrees and longitude three, and the minutes follow: "3858.50" is
    // 38 + 58.5 / 60 = 38.975. The texts carry no hemisphere letter, so no sign comes from them.
    struct Case { const char* lat; const char* lon; float latDeg, lonDeg; };
    const Case cases[] = {
        {"3858.50", "07629.00", 38 + 58.5f / 60, 76 + 29.0f / 60},
        {"0000.00", "00000.00", 0, 0},
        {"9000.00", "18000.00", 90, 180},
        {"3352.08", "15112.53", 33 + 52.08f / 60, 151 + 12.53f / 60},
        // Parts read as Val reads them, leading blanks skipped.
        {"38  .50", "076 9.00", 38 + 0.5f / 60, 76 + 9.0f / 60},
        {"       ", "        ", 0, 0},
        {"38", "076", 38, 76},   // cut short: no minutes
    };
    for (const Case& c : cases) {
        // The results are floats, and the expected value may round differently in its last bits,
        // so the comparison allows a few units there.
        EXPECT_FLOAT_EQ(LatitudeDegrees(c.lat), c.latDeg) << c.lat;
        EXPECT_FLOAT_EQ(LongitudeDegrees(c.lon), c.lonDeg) << c.lon;
    }
}
