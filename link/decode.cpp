// The three packet forms that carry a position: the time-stamped report
// (objects arrive in this form after their rewrite), the plain report and
// the grid-square report.  Each decoder copies the position text unchanged
// into the staging record NewPosit, in the PositList layout, and separates
// the comment that follows the position; the receive loop stores the
// record once it has found the report sound (StorePosition).  Nothing is
// computed here: latitude, longitude, time stamp, symbol, course and speed
// stay text at fixed columns until they are used.  Today's forms are read
// into records of the same layout (link/forms.cpp).
//
// All of them work on the line being handled, S.Line.text, whose header
// ends at S.Line.colon: information character k is text character
// colon + k.
#include <algorithm>

#include "core/station.h"
#include "core/text.h"
#include "link/decode.h"
#include "map/postext.h"
#include "nav/weather.h"
#include "tables/update.h"

void DecodeStamped() {
    const std::string& line = S.Line.text;
    const int c = S.Line.colon;
    if (Mid(line, c + 8, 1) != "/" || Mid(line, c + 17, 1) != "/") return;
    // Kind and time stamp land in columns 18 to 24, the position from 26,
    // the symbol in 44, course, speed and comment from 45, as received.
    S.NewPosit = S.Line.key10 + S.TimeGroupSp + Mid(line, c + 1);
    S.CommentPrefix = Mid(line, c + 1, 7) + "/";
    S.CommentStart = Mid(line, c + 31, 1) == "/" ? 36 : 28;
}

void DecodePlain() {
    const std::string& line = S.Line.text;
    const int k = Instr(line, "!", 7);
    // Text before the "!" makes the whole information field the comment.
    S.CommentStart = k - 1 != S.Line.colon ? S.Line.colon - k + 2 : 21;
    S.Line.colon = k - 1;
    S.NewPosit = S.Line.key10 + S.TimeGroupSp + "!******/" + Mid(line, k + 1);
    S.CommentPrefix = "";
}

void DecodeGrid() {
    const std::string& line = S.Line.text;
    const int c = S.Line.colon;
    S.CommentStart = 0;
    if (Mid(line, c + 8, 1) == "]") S.CommentStart = 9;   // six-character locator
    if (Mid(line, c + 6, 1) == "]") S.CommentStart = 7;   // four-character locator
    if (S.CommentStart == 0) return;
    // The locator's position text ("/", latitude, "/", longitude) and its
    // label, whose first character ("?" or "G") becomes the symbol.
    std::string position, label;
    float smallestRange = 0;
    GridToPosition(line, c, S.Line.source9, position, label, smallestRange);
    S.NewPosit = S.Line.key10 + S.TimeGroupSp + "!******" + position + label;
    S.CommentPrefix = "";
}

void StorePosition() {
    const std::string& line = S.Line.text;
    S.Comment = S.CommentPrefix + Mid(line, S.Line.colon + S.CommentStart);
    S.CommentLen = std::max(0, int(line.size()) - S.Line.colon - S.CommentStart + 1);
    if (StoreRecord()) RefreshWeatherDisplay();
}

void RefreshWeatherDisplay() {
    // This station's weather is on row 1: it shows the new report.
    if (S.CurPosit == S.WxIndex) ShowWeather(S.WxIndex);
}
