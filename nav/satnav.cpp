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
#include "core/station.h"
#include "core/text.h"
#include "nav/satnav.h"
#include "platform/platform.h"

void SatnavFix(const std::string& text) {
    std::string line = text;
    while (!line.empty() && line[0] == '\n') line.erase(0, 1);
    const std::string tag = Mid(line, 5, 3);
    std::string hundreds = Mid(line, 11, 1);
    if (hundreds.empty() || hundreds == " ") hundreds = "0";
    if (tag == "LAT") S.SatLat = "/" + Mid(line, 12, 2) + Mid(line, 15, 5) + "N";
    if (tag == "LON") S.SatLon = "/" + hundreds + Mid(line, 12, 2) + Mid(line, 15, 5) + "W";
    if (Mid(line, 3, 5) != "SPEED") return;
    std::string speed = Mid(line, 8, 5);
    std::string heading = "000";
    if (Mid(line, 16, 3) == "HDG") heading = Mid(line, 20, 3);
    if (Val(speed) > 9.9) speed = Left(speed, 3);
    if (Val(speed) < 10) speed = Right(speed, 3);
    Rec80& own = S.PositList[0];
    own = own.Field(1, 10) + S.TimeGroupSp + S.TimeStamp7 + S.SatLat + S.SatLon;
    own = own.Field(1, 43) + "/" + heading + "/" + speed + "/SATNAV Fix";
    Locate(25, 1);
    Print("SATNAV POSIT: " + own.Trimmed());
}
