// The beam heading.  The operator takes a bearing on a signal and enters it
// with ctrl-B; it goes into the own position record from column 44 as the
// symbol "\", the heading in the course field, speed 000 and the comment
// "Beam Heading", and the position report carries it at once.  Other
// stations draw a bearing line for every report with a course and speed 0
// (the X command).  A temporary heading is withdrawn by the hourly check
// once it is more than three hours old; a permanent one stays until the
// operator enters another position or heading.
#include <cmath>

#include "core/lineentry.h"
#include "core/prompt.h"
#include "core/station.h"
#include "core/text.h"
#include "link/beam.h"
#include "platform/platform.h"

namespace {

// The own record from column 48 while it carries a heading.
constexpr const char* kHeadingTail = "/000/Beam Heading";

}  // namespace

void EnterBeamHeading() {
    Rec80& own = S.PositList[0];
    ClearPromptLine();
    const std::string heading = Ask("Beam Heading");
    if (!heading.empty()) {
        // The rest of the record is blanked, so no old comment trails it.
        own.SetField(44, Pad("\\" + Right("000" + heading, 3) + kHeadingTail, 80 - 43));
        ClearPromptLine();
        if (UCase(Ask("(P)ermanent  or  (T)emporary (canceled after 3 hrs) (T)")) != "P") S.BeamTime = Timer();
    }
    // The position report goes out at the next second.
    S.PosDue = Timer();
    if (S.WxStation) {
        // The heading has taken the place of the weather data.
        S.WxStation = false;
        Beep();
        ClearPromptLine();
        Print("*** Your WX reporting is NOW DISABLED.  ReSTART KVOR to resume");
        Beep();
    }
}

void CheckBeamTimeout() {
    if (S.BeamTime == 0) return;
    // The difference is taken without regard to the day: a heading entered
    // late in the evening goes at the first hour after midnight.
    if (std::fabs(Timer() - S.BeamTime) <= 10800) return;
    S.BeamTime = 0;
    // A position entered since has replaced the heading: the message would
    // overwrite that record's course and comment.
    Rec80& own = S.PositList[0];
    if (own.At(44) != '\\' || own.Field(48, 17) != kHeadingTail) return;
    own.SetField(45, "Beam heading canceled after 3 hours");
}
