// Satellite-navigation fixes (the fleet boats' receiver on channel 2).
//
// The receiver prints its display as separate lines, read by column after
// their leading line feeds are gone:
//
//   latitude   "LAT" in 5-7, degrees in 12-13, minutes MM.mm in 15-19
//   longitude  "LON" in 5-7, hundreds of degrees in 11 (a blank is 0),
//              the rest of the degrees in 12-13, minutes in 15-19
//   speed      "SPEED" in 3-7, speed in 8-12, "HDG" in 16-18 and the
//              heading in 20-22 when one follows
//
// Every fix is north and west.  The latitude and longitude are kept until
// the next speed line writes them, with the speed and heading, straight
// into the own record: no movement test, no track, no pending fix.
//
// The own record goes out in the position reports, so only digits in their
// places get into it: a latitude or longitude line whose degrees or minutes
// are not digits is passed over, a speed line changes nothing until both
// are known, and a heading or speed that is not a number is "000".
#include <cstring>

#include "core/station.h"
#include "core/text.h"
#include "nav/satnav.h"
#include "platform/platform.h"

namespace {

bool DigitsOnly(const std::string& s, const char* also = "") {
    if (s.empty()) return false;
    for (char c : s)
        if (!(c >= '0' && c <= '9') && (c == 0 || !std::strchr(also, c))) return false;
    return true;
}

// Minutes MM.mm.
bool Minutes(const std::string& m) { return m.size() == 5 && m[2] == '.' && DigitsOnly(m.substr(0, 2) + m.substr(3)); }

}  // namespace

void SatnavFix(const std::string& text) {
    std::string line = text;
    while (!line.empty() && line[0] == '\n') line.erase(0, 1);
    const std::string tag = Mid(line, 5, 3);
    std::string hundreds = Mid(line, 11, 1);
    if (hundreds.empty() || hundreds == " ") hundreds = "0";
    const std::string degrees = Mid(line, 12, 2), minutes = Mid(line, 15, 5);
    const bool sound = degrees.size() == 2 && DigitsOnly(degrees) && Minutes(minutes);
    if (tag == "LAT" && sound) S.SatLat = "/" + degrees + minutes + "N";
    if (tag == "LON" && sound && DigitsOnly(hundreds)) S.SatLon = "/" + hundreds + degrees + minutes + "W";
    if (Mid(line, 3, 5) != "SPEED" || S.SatLat.empty() || S.SatLon.empty()) return;
    std::string speed = Mid(line, 8, 5);
    std::string heading = "000";
    if (Mid(line, 16, 3) == "HDG") heading = Mid(line, 20, 3);
    if (heading.size() != 3 || !DigitsOnly(heading)) heading = "000";
    if (Val(speed) > 9.9) speed = Left(speed, 3);
    if (Val(speed) < 10) speed = Right(speed, 3);
    if (speed.size() != 3 || !DigitsOnly(speed, " .") || Trim(speed).empty()) speed = "000";
    Rec80& own = S.PositList[0];
    own = own.Field(1, 10) + S.TimeGroupSp + S.TimeStamp7 + S.SatLat + S.SatLon;
    own = own.Field(1, 43) + "/" + heading + "/" + speed + "/SATNAV Fix";
    Locate(25, 1);
    Print("SATNAV POSIT: " + own.Trimmed());
}
