// The weather station (the navigation port at 2400 baud) and the weather
// line on row 1.
//
// The station sends records of 15 hexadecimal digits, each ended by a
// carriage return, a line feed or both:
//
//   3      wind direction in sixteenths of a circle
//   4-5    wind speed, 0-255
//   6-7    temperature + 56, in degrees Fahrenheit
//   12-15  rain counter, in tenths
//
// (characters 1-2 and 8-11 are not used).  At every refresh period the last
// whole record waiting becomes the weather text of the own record from
// column 44, "_090/005/T104/R1.2/WXstn(auto)", which the own position
// report then carries.  Only that text, built from the digits' values,
// reaches the air: a record is never copied into the own record, and
// characters that are not hexadecimal digits count as 0.
#include <cmath>

#include "core/assert.h"
#include "core/io.h"
#include "core/lineentry.h"
#include "core/prompt.h"
#include "core/station.h"
#include "core/text.h"
#include "nav/navport.h"
#include "nav/weather.h"
#include "platform/platform.h"

namespace {

// The weather line: row 1 from column 17, 34 columns, and its box.
constexpr int WxCol = 17, WxWidth = 34;
void WxBox(int colour) { Box(132, 0, 402, S.RowHeight, colour); }

}  // namespace

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

std::string WxField(double value) { return Right("000" + LTrim(NumStr(value)), 3); }

std::string WxTemperature(double value) {
    if (value >= 0) return WxField(value);
    return "-" + Right("00" + LTrim(NumStr(-value)), 2);
}

std::string WeatherText(const std::string& direction, const std::string& speed, const std::string& temperature,
                        std::string_view rain, std::string_view source) {
    return "_" + direction + "/" + speed + "/T" + temperature + std::string(rain) + std::string(source);
}

void WxStationRead() {
    Locate(1, WxCol);
    Print("     Getting WX station data      ");
    Locate(1, WxCol);
    // The last whole line of those waiting is the record.  The reading as a
    // whole waits no longer than one line read may.
    std::string record;
    bool overlong = false;
    const float t0 = Timer();
    while (Loc(2) > 19) {
        const float left = NavLineTimeout - std::fabs(Timer() - t0);
        if (left <= 0 || !ReadNavLine(left)) break;
        record = S.NavLine;
        overlong = S.NavLineOverlong;
    }
    if (record.size() == 15 && !overlong) {
        auto d = [&](int col) { return HexDigitValue(record[size_t(col - 1)]); };
        const float direction = float(Int(d(3) * 22.5));
        const float speed = float(d(4) * 16 + d(5));
        const float temperature = float(d(6) * 16 + d(7) - 56);
        const float rain = float(d(12) * 4096 + d(13) * 256 + d(14) * 16 + d(15)) / 10;
        const std::string rainPart = S.RainGauge ? "/R" + WxField(rain) : "/None";
        // Written before it is shown, so the line shows this reading.
        S.PositList[0].SetField(44, WeatherText(WxField(direction), WxField(speed), WxTemperature(temperature),
                                                rainPart, "/WXstn(auto)"));
        ShowWeather(0);
    } else if (!record.empty()) {
        // Not a record: shown as it came, in the weather line's width.
        Locate(1, WxCol);
        PrintLn(Pad(Left(record, WxWidth), WxWidth));
        WxBox(13);
    }
}

void ShowWeather(int index) {
    KVOR_ASSERT(index >= 0 && index <= S.MaxPosits);
    if (index < 0 || index > S.MaxPosits) return;
    const Rec80& r = S.PositList[index];
    const std::string w = r.From(44);
    std::string text = " " + r.Field(1, 9) + Mid(w, 2, 3) + ":" + Mid(w, 6, 3) + " MPH " + Mid(w, 11, 3) + "\xF8" + "F ";
    text += Mid(w, 15, 4) == "None" ? Spaces(7) : Mid(w, 16, 3) + " in";
    Locate(1, WxCol);
    Print(text);
    WxBox(9);
}

void EnterWeatherReport() {
    auto ask = [](const char* question) {
        ClearPromptLine();
        return Right("000" + Ask(question), 3);
    };
    const std::string direction = ask("Enter Wind direction");
    const std::string speed = ask("Enter Wind speed");
    const std::string temperature = ask("Enter Temperature");
    const std::string rain = ask("Enter Rainfall in the last hour");
    // The rest of the record is cleared, so that it ends in "(manual)" and
    // the position report keeps the time the report was typed.
    Rec80& own = S.PositList[0];
    own = own.Field(1, 43) + WeatherText(direction, speed, temperature, "/R" + rain, "WXstn(manual)");
}
