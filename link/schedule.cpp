// The station's own transmissions and their decaying periods, the own
// beacon text and the ToGo box.
//
// Four kinds go out as converse-mode lines, each becoming one packet to KVOR
// through UnprotoPath: the beacon text (BCN), the own position (POS), the
// objects this station is responsible for (OBJ) and the outgoing message
// lines (MSG).  Each has its own period and due time.  A changed packet goes
// out at once and again a few seconds later; after that its period grows
// with each transmission up to a ceiling, so that a quiet net carries few
// repeats.  Times are seconds since midnight; at midnight the due times
// start again from the periods.
//
// With today's forms on (S.TodaysForms) each kind goes out in the form
// today's stations read (link/ownforms.h), made from the same records; an
// object the operator deleted goes out killed KillRepeats times on the
// object schedule, so that the stations that have it take it away too.
#include <algorithm>
#include <cmath>
#include <random>

#include "core/lineentry.h"
#include "core/prompt.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "files/beaconlog.h"
#include "link/forms.h"
#include "link/ownforms.h"
#include "link/receive.h"
#include "link/schedule.h"
#include "link/tnc.h"
#include "platform/platform.h"
#include "tables/update.h"

namespace {

bool Sending() { return S.XmtOn || S.LastCommand == "T"; }

// A navigation receiver moves the own station: its reports carry a time.
bool OwnStationMoving() { return S.GpsEnabled || S.SatnavEnabled; }

// Whether an object of this name is one the station sends now.
bool LiveOwnObject(const std::string& name9) {
    for (int i = 1; i <= S.PositCount; i++)
        if (S.PositList[i].At(18) == '+' && S.PositList[i].Field(1, 9) == name9) return true;
    return false;
}

void DropKilled(int k) {
    for (int j = k; j < S.KilledCount; j++) {
        S.KilledList[j] = S.KilledList[j + 1];
        S.KilledLeft[j] = S.KilledLeft[j + 1];
    }
    S.KilledList[S.KilledCount].Clear();
    S.KilledLeft[S.KilledCount] = 0;
    S.KilledCount--;
}

// The killed objects of this round: each goes out once more, and is
// forgotten after its last time.  One placed again under its name since is
// no longer killed.
void SendKilledObjects(const FormClock& clock) {
    for (int k = 1; k <= S.KilledCount;) {
        const Rec80 killed = S.KilledList[k];
        if (LiveOwnObject(killed.Field(1, 9))) {
            DropKilled(k);
            continue;
        }
        Delay(0.4f * float(S.QueryFactor));
        if (Sending()) {
            ShowSendingToTnc();
            TncConverse(TodayObject(killed, true, clock));
        }
        S.ObjectsSent = true;
        if (--S.KilledLeft[k] <= 0) DropKilled(k);
        else k++;
    }
}

}  // namespace

float Rnd() { return std::uniform_real_distribution<float>(0.0f, std::nextafter(1.0f, 0.0f))(S.Rng); }

void RunSchedule() {
    if (Timer() < S.LastScheduleRun) {
        // Midnight passed: each due time counts its period from midnight.
        S.BcnDue = S.BcnPeriod;
        S.PosDue = S.PosPeriod;
        S.ObjDue = S.ObjPeriod;
        S.MsgDue = S.MsgPeriod;
    }
    S.LastScheduleRun = Timer();
    if (Sending()) {
        if (Timer() > S.BcnDue) SendBeacon();
        if (Timer() > S.PosDue) SendPosition();
        if (Timer() > S.ObjDue) SendObjects();
        if (Timer() > S.MsgDue) SendMessages(1);
    }
    S.LastCommand = "";
}

void SendBeacon() {
    PrepareTncForBeacon();
    if (Sending()) TncConverse(S.TodaysForms ? TodayStatus(S.LatestList[0]) : RTrim(S.LatestList[0].From(18)));
    if (S.LastCommand != "T") S.BcnPeriod = std::min(S.BcnPeriod * 2, 999.0f);
    S.BcnDue = Timer() + S.BcnPeriod;
}

void SendPosition() {
    Rec80& p = S.PositList[0];
    // A weather report typed by the operator keeps the time it was typed.
    if (!p.Trimmed().ends_with("(manual)")) {
        p.SetField(11, S.TimeGroup);
        p.SetField(18, S.TimeStamp7);
    }
    const std::string r = RTrim(p.Field(18, 63));
    ShowSendingToTnc();
    if (Sending()) {
        if (!S.TodaysForms) {
            if (OwnPositionKnown()) TncConverse(r);
        } else if (OwnPositionKnown()) {
            TncConverse(TodayOwnPosition(p, OwnStationMoving(), StationFormClock()));
        } else if (const std::string w = TodayWeatherReport(p, StationFormClock()); !w.empty()) {
            // A weather station not yet placed still reports its weather.
            TncConverse(w);
        }
    }
    // The time stamp alone is no change.
    if (Mid(r, 8) != Mid(S.LastPositSent, 8)) {
        S.PosPeriod = OwnStationMoving() ? S.PositPeriod : 5;
        // The TNC's own beacon takes the position, for when the station
        // stops; a station that has not placed itself gives the TNC no
        // position of 0 degrees to beacon.  In today's forms it carries
        // no time stamp, which would be the time the station stopped.
        if (OwnPositionKnown())
            S.PendingTncCommand = "BT " + (S.TodaysForms ? TodayTncBeacon(p) : Left(r, 26) + "/KVOR off. TNC only");
    } else if (S.LastCommand != "T") {
        S.PosPeriod = std::min(S.PosPeriod * 2, 3000.0f);
    }
    if (S.WxStation) S.PosPeriod = S.PositPeriod;
    S.LastPositSent = r;
    S.PosDue = Timer() + S.PosPeriod;
}

void SendObjects() {
    S.ObjectsSent = false;
    const int n = S.PositCount;
    const FormClock clock = S.TodaysForms ? StationFormClock() : FormClock{};
    for (int i = 1; i <= n; i++) {
        const Rec80& e = S.PositList[i];
        if (!S.UplinkOn || !(S.NetconOn || e.At(18) == '+')) continue;
        Delay(0.4f * float(S.QueryFactor));   // the TNC keys up between packets
        if (Sending()) {
            ShowSendingToTnc();
            // With NETCON on, received objects go out again: their text came
            // from the air, and TncConverse keeps its control characters off
            // the TNC.
            TncConverse(S.TodaysForms ? TodayObject(e, false, clock) : e.Field(1, 9) + "*" + RTrim(e.Field(19, 62)));
        }
        S.ObjectsSent = true;
    }
    if (S.UplinkOn && S.TodaysForms) SendKilledObjects(clock);
    if (S.LastCommand != "T") S.ObjPeriod = std::min(S.ObjPeriod + 10, 999.0f);
    S.ObjDue = Timer() + S.ObjPeriod;
}

void SendMessages(int first) {
    S.MessagesSent = false;
    if (Sending()) {
        // Each round sends at most one line to each addressee: its oldest
        // line not yet acknowledged.
        std::vector<std::string> served;
        const int last = std::min(S.OutCount, S.OutMsg.Rows() - 1);
        for (int i = std::max(first, 1); i <= last; i++) {
            const std::string& m = S.OutMsg[i];
            const std::string to = Left(m, 9);
            if (Mid(m, 14, 2) == "* " || std::find(served.begin(), served.end(), to) != served.end()) continue;
            ShowSendingToTnc();
            TncConverse(S.TodaysForms ? TodayMessage(m) : m);
            served.push_back(to);
            S.MessagesSent = true;
        }
        if (S.LastCommand != "T" && S.LastCommand != "M") {
            if (S.MsgPeriod < 64) S.MsgPeriod *= 1.4f;
        } else {
            S.MsgPeriod *= 2;
        }
        S.MsgPeriod = std::min(S.MsgPeriod, 600.0f);
        S.MsgDue = Timer() + S.MsgPeriod;
    }
    if (!S.HfMode && Instr(S.UnprotoPath, "GATE") > 0) ShowGateWarning();
}

void ShowGateWarning() {
    static const char* const lines[] = {
        " You have GATE included in your VHF path!  Every ",
        " BCN, POS, OBJ, MSG, ACK, etc, that your station ",
        " sends is being forced out onto HF via the local ",
        " GATEway.  HF is four times slower and a few VHF ",
        " stations with GATE set, will tie up the HF KVOR ",
        " net nationwide!  GATE was designed for HF boats ",
        " and mobiles to relay their  movements back home ",
        " onto VHF.  The net will choke if VHFers use it. ",
    };
    Beep();
    FillBox(120, 118 * S.RowScale, 526, 246 * S.RowScale, 12);
    for (int i = 0; i < 8; i++) {
        Locate(10 + i, 17);
        Print(lines[i]);
    }
    Beep();
}

void AnswerQuery(int factor) {
    // A query brings each transmission forward to the random moment, and
    // never puts one off: a station that queries again and again must not
    // silence this one.
    float due = Timer() + 10 + float(Int(Rnd() * float(S.QueryFactor + 1) * 60)) * float(factor);
    for (float* d : {&S.BcnDue, &S.PosDue, &S.ObjDue, &S.MsgDue}) *d = std::min(*d, due);
}

void ShowBeaconText() {
    const Rec128& own = S.LatestList[0];
    Locate(24, 1);
    Print(" Beacon Text is: " + own.Field(18, 63));
    Locate(25, 1);
    Print(own.Field(81, 46) + Spaces(26));
    Box(0, RowTop(24), 639, RowBottom(25), 10);
}

void EnterBeaconText() {
    ShowBeaconText();
    ClearPromptLine();
    std::string text = LineEntry("Enter new Beacon Text... ");
    if (text.empty()) return;
    S.LatestList[0] = S.OwnCall9 + " " + S.TimeGroupSp + S.TimeStamp7 + "/" + text;
    AllAppend();
    S.AllList[S.AllCount] = S.LatestList[0].Str();
    Box(0, RowTop(23) - 1, 639, RowBottom(23) + 1, 0);
    ShowBeaconText();
    S.BcnPeriod = 5;
    S.BcnDue = Timer();
    S.CurLatest = 0;
    S.SameText = false;   // the text has just changed
    ShowNewBeacon();
}

std::string ToGoText(float left) {
    if (left < 99) return Mid(NumStr(left), 2, 2);
    if (left >= 600) return ">9";
    return Mid(NumStr(float(Int(left / 60))), 2, 1) + "m";
}

void ShowToGo() {
    const float now = Timer();
    const float bcn = float(Int(S.BcnDue - now)), pos = float(Int(S.PosDue - now));
    const float obj = float(Int(S.ObjDue - now)), msg = float(Int(S.MsgDue - now));
    if (S.ShowAll) {
        Locate(1, 52);
        Print("At " + Mid(S.TimeGroup, 3, 4) + (S.ZuluClock ? "z" : " "));
        Locate(1, 60);
        Print(" ToGo:" + Spaces(15));
        Locate(1, 66);
        std::string box = "B" + ToGoText(bcn) + " P" + ToGoText(pos);
        box += S.ObjectsSent ? " O" + ToGoText(obj) : Spaces(4);
        box += S.OutCount > 0 && S.MessagesSent ? " M" + ToGoText(msg) : Spaces(4);
        Print(box);
        Box(404, 0, 639, S.RowHeight, 12);
        if (S.YPEdition) {
            bool heard = std::fabs(now - S.SatfacHeardTime) < 800;
            Locate(1, 18);
            Print(heard ? "SATFAC HEARD. CONDX GOOD" : "SATFAC not heard recently");
            Box(128, 1, 338, S.RowHeight, heard ? 10 : 12);
        }
    }
    Locate(1, 60);
}
