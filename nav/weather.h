// The weather station on the navigation port, weather reports typed by the
// operator, and the weather line on row 1 that shows any station's weather.
#pragma once

#include <string>
#include <string_view>

// The value of one hexadecimal digit of a weather record ("0"-"9", "A"-"F");
// any other character, lower-case letters included, is 0.
int HexDigitValue(char c);
// A three-character weather field: the number in the short form without its
// leading blank, "000" before it, the last three characters (5 gives 005,
// 123.4 gives 3.4).  A negative temperature is "-" and its last two digits.
std::string WxField(double value);
std::string WxTemperature(double value);
// The weather text of a PositList record from column 44: "_" direction "/"
// speed "/T" temperature, then the rain part ("/R" and three characters, or
// "/None") and the source ("/WXstn(auto)"), each already text.
std::string WeatherText(const std::string& direction, const std::string& speed, const std::string& temperature,
                        std::string_view rain, std::string_view source);

// One reading of the weather station into the own record and row 1.
void WxStationRead();
// Row 1 from column 17: the weather of PositList entry index (its call,
// wind direction and speed, temperature and rain), framed in colour 9.  Any
// decoder that stores a record with a weather text from column 44 hands its
// index here.
void ShowWeather(int index);
// Alt-E: a weather report typed by the operator into the own record.
void EnterWeatherReport();
