// What the station sends, in its own forms and, with the setting for
// today's forms on, in the forms today's stations read: every kind byte
// for byte, on a local clock and on one that runs on UTC, each also heard
// back by the station's own readers and found to say what it was made
// from.  Then the killed objects, the acknowledgements of today's forms
// and the bulletins that give their rows to a line for the station.
//
// The clock reads noon on 22 December, local time five hours behind UTC
// (the map list's offset -5), so "221700z" is now.
#include <functional>
#include <vector>

#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "link/forms.h"
#include "link/messages.h"
#include "link/ownforms.h"
#include "link/schedule.h"
#include "link/tnc.h"
#include "lists/placement.h"
#include "map/symbols.h"
#include "platform/testplatform.h"
#include "tests/link_fixture.h"

class Today : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        S.BeaconsOnly = false;
        S.TimeOffset = -5;
    }

    // The last converse line the station wrote, "" when it wrote none
    // since the last ClearSent.
    static std::string Last() {
        std::string s = Sent();
        if (s.empty()) return "";
        if (s.back() == '\r') s.pop_back();
        const size_t cr = s.rfind('\r');
        return cr == std::string::npos ? s : s.substr(cr + 1);
    }
    // The converse lines (each up to its carriage return) that hold text.
    static std::vector<std::string> LinesWith(const std::string& text) {
        std::vector<std::string> out;
        const std::string s = Sent();
        size_t at = 0;
        for (size_t cr = s.find('\r'); cr != std::string::npos; at = cr + 1, cr = s.find('\r', at))
            if (s.substr(at, cr - at).find(text) != std::string::npos) out.push_back(s.substr(at, cr - at));
        return out;
    }

    // A fresh station on the same clock hears info from N3ABC (known to it
    // already, so a position is stored as one).
    void HearAfresh(const std::string& info, bool zulu) {
        TearDown();
        SetUp();
        S.ZuluClock = zulu;
        RefreshTimeGroups();
        Hear("N3ABC>BEACON:Known station");
        Hear("N3ABC>KVOR:" + info);
    }
    // The record heard last under key (the sender or an object's name).
    static Rec80 Heard(const std::string& key) {
        const int i = PositOf(key);
        return i > 0 ? S.PositList[i] : Rec80();
    }

    static void OwnRecord(const std::string& from18) { S.PositList[0] = "N0CALL    221200 " + from18; }
};

namespace {

struct Outgoing {
    const char* name;
    bool today, zulu;
    std::function<void()> send;   // sets the station up and sends
    std::string bytes;            // what goes to the TNC, "" for nothing
    // Checks that the bytes, heard back, say what they were made from.
    std::function<void(const std::string& bytes)> readBack;
};

}  // namespace

TEST_F(Today, EachKindGoesOutInTheFormOfItsSettingAndReadsBackAsMade) {
    const std::string own = "@221200/3900.00N/07700.00W-Home";
    auto position = [&](const std::string& from18, bool gps = false) {
        return [from18, gps] {
            OwnRecord(from18);
            S.GpsEnabled = gps;
            SendPosition();
        };
    };
    // Heard back: the position, the symbol and what follows it.
    auto positionReadsBack = [&](const std::string& fromCol44, bool zulu, const std::string& stamp = "") {
        return [this, fromCol44, zulu, stamp](const std::string& bytes) {
            HearAfresh(bytes, zulu);
            const Rec80 r = Heard("N3ABC");
            EXPECT_EQ(r.Field(26, 18), "3900.00N/07700.00W");
            EXPECT_EQ(RTrim(r.From(44)), fromCol44);
            if (!stamp.empty()) {
                EXPECT_EQ(r.Field(18, 7), stamp);
            }
        };
    };
    auto message = [&](const std::string& line) {
        return [line] {
            S.OutMsg[1] = line;
            S.OutCount = 1;
            SendMessages(1);
        };
    };
    auto messageReadsBack = [](bool today) {
        return [today](const std::string& bytes) {
            const MessageLine m = ParseMessageLine(bytes);
            EXPECT_EQ(m.today, today);
            EXPECT_EQ(m.addressee, "N3ABC    ");
            EXPECT_EQ(m.body, ":Meet at the field day{1");
            EXPECT_EQ(m.lineNo, "1");
        };
    };
    auto heardLine = [&](const std::string& line) {
        return [this, line] { Hear(line); };
    };
    auto acknowledges = [](const std::string& key, const std::string& number, bool today) {
        return [key, number, today](const std::string& bytes) {
            const MessageLine m = ParseMessageLine(bytes);
            EXPECT_EQ(m.today, today);
            EXPECT_EQ(m.addressee, "N3ABC    ");
            EXPECT_EQ(m.key, key);
            EXPECT_EQ(m.number, number);
        };
    };
    auto full = [&](const std::string& line) {
        return [this, line] {
            for (int i = 1; i <= 22; i++) Hear("W1AW>KVOR:N0CALL   :line " + std::to_string(i));
            ClearSent();
            Hear(line);
        };
    };
    auto object = [&](bool killed) {
        return [killed] {
            S.PositList[1] = "PARADE    221200 +221200/3900.00N/07630.00W/045/010/Parade unit";
            S.PositCount = 1;
            if (killed) {
                S.CurPosit = 1;
                KeepKilledObject();
                DeletePositEntry();
            }
            SendObjects();
        };
    };
    auto objectReadsBack = [&](bool zulu) {
        return [this, zulu](const std::string& bytes) {
            HearAfresh(bytes, zulu);
            const Rec80 r = Heard("PARADE");
            (void)zulu;
            EXPECT_EQ(r.Field(18, 7), "*221200");
            EXPECT_EQ(r.Field(26, 18), "3900.00N/07630.00W");
            EXPECT_EQ(r.Field(44, 21), "/045/010/Parade unit ");
        };
    };
    auto beacon = [] {
        S.LatestList[0] = S.OwnCall9 + " " + S.TimeGroupSp + S.TimeStamp7 + "/KVOR 2.12 on line.";
        TestPlatform::Feed(1, "cmd:\rcmd:\r");
        SendBeacon();
    };
    auto statusReadsBack = [this](const std::string& bytes) {
        const TodayForm f = ReadTodayForm(bytes, bytes, "KVOR", StationFormClock());
        EXPECT_EQ(f.kind, TodayKind::Status);
        EXPECT_EQ(f.fault, FormFault::None);
        HearAfresh(bytes, false);
        EXPECT_EQ(S.LatestList[1].Trimmed(), "N3ABC     221200 >KVOR 2.12 on line.");
    };
    // The station's own beacon form is a beacon text to the station's own
    // readers: kept as it came.
    auto beaconReadsBack = [this](bool zulu) {
        return [this, zulu](const std::string& bytes) {
            HearAfresh(bytes, zulu);
            EXPECT_EQ(S.LatestList[1].Trimmed(), "N3ABC     221200 " + bytes);
            EXPECT_EQ(PositOf("N3ABC"), -1);
        };
    };
    auto weather = [](const std::string& text) {
        return [text] {
            OwnRecord("@221200/3900.00N/07700.00W" + text);
            S.WxStation = true;
            SendPosition();
        };
    };
    // Heard back, the weather line's values are those it was made from.
    auto weatherReadsBack = [&](const std::string& direction, const std::string& speed,
                                const std::string& temperature, const std::string& rain) {
        return [this, direction, speed, temperature, rain](const std::string& bytes) {
            HearAfresh(bytes, false);
            const std::string w = Heard("N3ABC").From(44);
            EXPECT_EQ(w.substr(0, 13), "_" + direction + "/" + speed + "/T" + temperature);
            EXPECT_EQ(w.substr(13, 5), rain.empty() ? "/None" : "/R" + rain);
        };
    };
    auto btText = [](const std::string& from18) {
        return [from18] {
            OwnRecord(from18);
            S.LastPositSent.clear();
            SendPosition();
            ClearSent();
            TncConverse(S.PendingTncCommand.substr(3));
        };
    };

    const Outgoing rows[] = {
        // Messages: the line as the station keeps it, or with the ":" of
        // today before the addressee.
        {"message", false, false, message("N3ABC    :Meet at the field day{1"), "N3ABC    :Meet at the field day{1",
         messageReadsBack(false)},
        {"message", true, false, message("N3ABC    :Meet at the field day{1"), ":N3ABC    :Meet at the field day{1",
         messageReadsBack(true)},
        // Acknowledgements: in the form the line came in, whatever the
        // setting; none for a line of today without a number.
        {"ack, a number of today", false, false, heardLine("N3ABC>XNET::N0CALL   :Hello{AB12"),
         ":N3ABC    :ackAB12", acknowledges("ACK", "AB12", true)},
        {"ack, a number of today", true, false, heardLine("N3ABC>XNET::N0CALL   :Hello{AB12"),
         ":N3ABC    :ackAB12", acknowledges("ACK", "AB12", true)},
        {"ack, the reply form", true, false, heardLine("N3ABC>XNET::N0CALL   :Hello{MM}AA"), ":N3ABC    :ackMM",
         acknowledges("ACK", "MM", true)},
        {"ack, the reply form without a reply", true, false, heardLine("N3ABC>XNET::N0CALL   :Hello{MM}"),
         ":N3ABC    :ackMM", acknowledges("ACK", "MM", true)},
        {"ack, today's line without a number", false, false, heardLine("N3ABC>XNET::N0CALL   :Hello"), "", nullptr},
        {"ack, today's line without a number", true, false, heardLine("N3ABC>XNET::N0CALL   :Hello"), "", nullptr},
        {"ack, the station's own form", false, false, heardLine("N3ABC>KVOR:N0CALL   :Hello{3"), "N3ABC    :ack3",
         acknowledges("ACK", "3", false)},
        {"ack, the station's own form", true, false, heardLine("N3ABC>KVOR:N0CALL   :Hello{3"), "N3ABC    :ack3",
         acknowledges("ACK", "3", false)},
        {"ack, the station's own form without a number", true, false, heardLine("N3ABC>KVOR:N0CALL   :Hello"),
         "N3ABC    :ack", acknowledges("ACK", "", false)},
        // Rejections: the list full of lines for the station.
        {"rejection of today", true, false, full("N3ABC>XNET::N0CALL   :no room{Q9"), ":N3ABC    :rejQ9",
         acknowledges("REJ", "Q9", true)},
        {"rejection, the station's own form", true, false, full("N3ABC>KVOR:N0CALL   :no room{4"), "N3ABC    :rej4",
         acknowledges("REJ", "4", false)},
        // Objects: the name, "*", the time and the report; of today with
        // ";" and the stamp in UTC.
        {"object", false, false, object(false), "PARADE   *221200/3900.00N/07630.00W/045/010/Parade unit",
         objectReadsBack(false)},
        {"object", false, true, object(false), "PARADE   *221200/3900.00N/07630.00W/045/010/Parade unit",
         objectReadsBack(true)},
        {"object", true, false, object(false), ";PARADE   *221700z3900.00N/07630.00W/045/010Parade unit",
         objectReadsBack(false)},
        {"object", true, true, object(false), ";PARADE   *221200z3900.00N/07630.00W/045/010Parade unit",
         objectReadsBack(true)},
        {"object killed", false, false, object(true), "", nullptr},
        {"object killed", true, false, object(true), ";PARADE   _221700z3900.00N/07630.00W/045/010Parade unit",
         [this](const std::string& bytes) {
             HearAfresh(";PARADE   *221700z3900.00N/07630.00W/045/010Parade unit", false);
             ASSERT_GT(PositOf("PARADE"), 0);
             Hear("N3ABC>KVOR:" + bytes);
             EXPECT_EQ(S.Line.kind, "Kill");
             EXPECT_EQ(PositOf("PARADE"), -1);
         }},
        // The own position: time-stamped in the station's own form (local,
        // or "z" on a UTC clock); of today "=" without a stamp when fixed.
        {"own position fixed", false, false, position(own), "@221200/3900.00N/07700.00W-Home",
         positionReadsBack("-Home", false, "@221200")},
        {"own position fixed", false, true, position(own), "z221200/3900.00N/07700.00W-Home",
         positionReadsBack("-Home", true, "z221200")},
        {"own position fixed", true, false, position(own), "=3900.00N/07700.00W-Home",
         positionReadsBack("-Home", false, "!******")},
        {"own position fixed", true, true, position(own), "=3900.00N/07700.00W-Home",
         positionReadsBack("-Home", true, "!******")},
        // Moving (a GPS feeds it): today's stamp in UTC, course and speed
        // as three digits, the receiver's placeholder left out.
        {"own position moving", false, false, position("z221200/3900.00N/07700.00W-63./12./A=001789/GGA FIX", true),
         "@221200/3900.00N/07700.00W-63./12./A=001789/GGA FIX", positionReadsBack("-63./12./A=001789/GGA FIX", false)},
        {"own position moving", true, false, position("z221200/3900.00N/07700.00W-63./12./A=001789/GGA FIX", true),
         "@221700z3900.00N/07700.00W-063/012/A=001789/GGA FIX",
         positionReadsBack("-063/012//A=001789/GGA FIX", false, "@221200")},
        {"own position moving", true, true, position("z221200/3900.00N/07700.00W-63./12./A=001789/GGA FIX", true),
         "@221200z3900.00N/07700.00W-063/012/A=001789/GGA FIX",
         positionReadsBack("-063/012//A=001789/GGA FIX", true, "z221200")},
        {"own position moving, no course yet", true, false,
         position("z221200/3900.00N/07700.00W-GGA/NUL/A=001789/GGA FIX", true),
         "@221700z3900.00N/07700.00W-/A=001789/GGA FIX", positionReadsBack("-/A=001789/GGA FIX", false, "@221200")},
        // The beacon text: time-stamped, or a status report.
        {"beacon text", false, false, beacon, "@221200/KVOR 2.12 on line.", beaconReadsBack(false)},
        {"beacon text", false, true, beacon, "z221200/KVOR 2.12 on line.", beaconReadsBack(true)},
        {"beacon text", true, false, beacon, ">KVOR 2.12 on line.", statusReadsBack},
        {"beacon text", true, true, beacon, ">KVOR 2.12 on line.", statusReadsBack},
        // Weather, from the weather station and typed: today's fields.
        {"weather from the station", false, false, weather("_090/005/T104/R1.2/WXstn(auto)"),
         "@221200/3900.00N/07700.00W_090/005/T104/R1.2/WXstn(auto)", weatherReadsBack("090", "005", "104", "1.2")},
        {"weather from the station", true, false, weather("_090/005/T104/R1.2/WXstn(auto)"),
         "=3900.00N/07700.00W_090/005g...t104r120p...P...h..b.....WXstn(auto)",
         weatherReadsBack("090", "005", "104", "1.2")},
        {"weather, no rain gauge, below 0", true, false, weather("_337/012/T-06/None/WXstn(auto)"),
         "=3900.00N/07700.00W_337/012g...t-06r...p...P...h..b.....WXstn(auto)",
         weatherReadsBack("337", "012", "-06", "")},
        {"weather typed", false, false, weather("_270/010/T045/R.05WXstn(manual)"),
         "@221200/3900.00N/07700.00W_270/010/T045/R.05WXstn(manual)", weatherReadsBack("270", "010", "045", ".05")},
        {"weather typed", true, false, weather("_270/010/T045/R.05WXstn(manual)"),
         "=3900.00N/07700.00W_270/010g...t045r005p...P...h..b.....WXstn(manual)",
         weatherReadsBack("270", "010", "045", ".05")},
        {"weather, no position known yet", false, false,
         [] {
             OwnRecord("@221200/0000.00N/00000.00W_090/005/T104/R1.2/WXstn(auto)");
             S.WxStation = true;
             SendPosition();
         },
         "", nullptr},
        {"weather, no position known yet", true, false,
         [] {
             OwnRecord("@221200/0000.00N/00000.00W_090/005/T104/R1.2/WXstn(auto)");
             S.WxStation = true;
             SendPosition();
         },
         "_12221700c090s005g...t104r120p...P...h..b.....WXstn(auto)",
         [](const std::string& bytes) {
             const TodayForm f = ReadTodayForm(bytes, bytes, "KVOR", StationFormClock());
             EXPECT_EQ(f.kind, TodayKind::Weather);
             EXPECT_EQ(f.fault, FormFault::None);
             EXPECT_EQ(f.wx.direction + f.wx.speed + f.wx.temperature + f.wx.rain, "090005104/R1.2");
         }},
        // The TNC's own beacon, for when the station has stopped.
        {"the TNC's beacon text", false, false, btText(own), "@221200/3900.00N/07700.00W/KVOR off. TNC only",
         [&](const std::string& bytes) { positionReadsBack("/KVOR off. TNC only", false, "@221200")(bytes); }},
        {"the TNC's beacon text", true, false, btText(own), "!3900.00N/07700.00W-KVOR off. TNC only",
         [&](const std::string& bytes) { positionReadsBack("-KVOR off. TNC only", false, "!******")(bytes); }},
        {"the TNC's beacon text", true, true, btText(own), "!3900.00N/07700.00W-KVOR off. TNC only",
         [&](const std::string& bytes) { positionReadsBack("-KVOR off. TNC only", true, "!******")(bytes); }},
    };
    for (const Outgoing& r : rows) {
        SCOPED_TRACE(std::string(r.name) + (r.today ? ", today's forms" : ", the station's own") +
                     (r.zulu ? ", UTC clock" : ", local clock"));
        TearDown();
        SetUp();
        S.TodaysForms = r.today;
        S.ZuluClock = r.zulu;
        RefreshTimeGroups();
        ClearSent();
        r.send();
        const std::string got = Last();
        EXPECT_EQ(got, r.bytes);
        if (r.readBack && got == r.bytes) r.readBack(got);
    }
}

// A deleted object the station sent goes out killed on the object
// schedule, KillRepeats times (3), and is then forgotten; in the
// station's own forms a deletion sends nothing, as there is no killed
// form there.
TEST_F(Today, ADeletedObjectGoesOutKilledThreeTimesThenIsForgotten) {
    const char* record = "BUOY      221200 +221200/3859.62N/07629.64W/Race mark";
    const std::string killed = ";BUOY     _221700z3859.62N/07629.64W/Race mark";
    for (bool today : {false, true}) {
        SCOPED_TRACE(today ? "today's forms" : "the station's own");
        TearDown();
        SetUp();
        S.TodaysForms = today;
        S.PositList[1] = record;
        S.PositList[2] = "N3ABC     221200 *221200/3900.00N/07600.00W-Not ours";
        S.PositCount = 2;
        S.ObjPeriod = 999;
        S.ObjDue = Timer() + 999;
        // Deleted from the POSITS menu: D on its row, and one not ours.
        for (int i : {2, 1}) {
            S.CurPosit = i;
            KeepKilledObject();
            DeletePositEntry();
        }
        EXPECT_EQ(S.KilledCount, today ? 1 : 0);
        // Its kill is due at once, as a changed object is.
        EXPECT_EQ(S.ObjDue, today ? Timer() : Timer() + 999);
        ClearSent();
        for (int round = 0; round < 5; round++) SendObjects();
        EXPECT_EQ(LinesWith("BUOY").size(), today ? size_t(KillRepeats) : 0u);
        EXPECT_EQ(Count(Sent(), killed + "\r"), today ? KillRepeats : 0);
        EXPECT_EQ(Sent().find("N3ABC"), std::string::npos);
        EXPECT_EQ(S.KilledCount, 0);
    }
    // Placed again under its name before its kills went out: it is no
    // longer killed, and goes out live.
    S.PositList[1] = record;
    S.PositCount = 1;
    S.CurPosit = 1;
    KeepKilledObject();
    DeletePositEntry();
    S.PositList[1] = record;
    S.PositCount = 1;
    ClearSent();
    SendObjects();
    EXPECT_EQ(Sent(), ";BUOY     *221700z3859.62N/07629.64W/Race mark\r");
    EXPECT_EQ(S.KilledCount, 0);
    // With uplink off, nothing goes out and the kill waits for it.
    S.PositCount = 0;
    S.PositList[1].Clear();
    S.PositList[1] = record;
    S.PositCount = 1;
    S.CurPosit = 1;
    KeepKilledObject();
    DeletePositEntry();
    S.UplinkOn = false;
    ClearSent();
    SendObjects();
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(S.KilledCount, 1);
    S.UplinkOn = true;
    SendObjects();
    EXPECT_EQ(Sent(), killed + "\r");
    // More deleted than the list holds: the oldest kills give way.
    S.KilledCount = 0;
    for (int n = 0; n < MaxKilled + 2; n++) {
        S.PositList[1] = Pad("OBJ" + std::to_string(n), 10) + "221200 +221200/3859.62N/07629.64W/x";
        S.PositCount = 1;
        S.CurPosit = 1;
        KeepKilledObject();
        DeletePositEntry();
    }
    EXPECT_EQ(S.KilledCount, MaxKilled);
    EXPECT_EQ(S.KilledList[1].Field(1, 4), "OBJ2");
}

// The Del key on the map deletes the hooked object the same way.
TEST_F(Today, DelOnAHookedObjectOfTheStationSendsItsKill) {
    S.TodaysForms = true;
    S.PositList[1] = "BUOY      221200 +221200/3859.62N/07629.64W/Race mark";
    S.PositCount = 1;
    S.Hooked = true;
    S.HookedIndex = 1;
    TestPlatform::Key(ExtKey(Scan::Del));
    DispatchKey();
    EXPECT_EQ(S.PositCount, 0);
    ASSERT_EQ(S.KilledCount, 1);
    ClearSent();
    SendObjects();
    EXPECT_EQ(Sent(), ";BUOY     _221700z3859.62N/07629.64W/Race mark\r");
}

// The reply form of today: "{MM}AA" is line MM, answered "ackMM", and it
// acknowledges the station's own line AA; the window shows the text alone.
TEST_F(Today, TheReplyFormAcknowledgesTheStationsOwnLine) {
    S.OutMsg[1] = "N3ABC    :Are you on the net tonight{2";
    S.OutMsg[2] = "N3ABC    :And bring the antenna{3";
    S.OutCount = 2;
    S.MsgDue = 99999;
    Hear("N3ABC>XNET::N0CALL   :Yes, at eight{MM}2");
    // The answer first, then the next line for the same station, at once.
    EXPECT_EQ(Sent(), ":N3ABC    :ackMM\rN3ABC    :And bring the antenna{3\r");
    EXPECT_EQ(S.OutMsg[1], "N3ABC    *ACK* ou on the net tonight{2");
    EXPECT_EQ(S.InMsg[1], "N3ABC    :Yes, at eight{MM}2");
    EXPECT_EQ(Row(23), "Fm N3ABC    :Yes, at eight");
    EXPECT_EQ(S.AllList[S.AllCount].Trimmed(), "N3ABC     :Yes, at eight");
    // A reply naming no line of ours, or from another station, changes
    // nothing of ours.
    ClearSent();
    Hear("N3ABC>XNET::N0CALL   :Again{MN}7");
    Hear("W1AW>XNET::N0CALL   :Not yours{MO}3");
    EXPECT_EQ(Sent(), ":N3ABC    :ackMN\r:W1AW     :ackMO\r");
    EXPECT_EQ(S.OutMsg[2], "N3ABC    :And bring the antenna{3");
    // "{MM}" alone: the line's number, nothing acknowledged.
    ClearSent();
    Hear("N3ABC>XNET::N0CALL   :Reply capable{NN}");
    EXPECT_EQ(Sent(), ":N3ABC    :ackNN\r");
    EXPECT_EQ(Row(23), "Fm N3ABC    :Reply capable");
}

// Bulletins fill the rows only until a line for the station comes: the
// oldest bulletin gives its row; with none held, a full list rejects.
TEST_F(Today, ALineForTheStationTakesTheRowOfTheOldestBulletin) {
    S.OutMsg[1] = "W1AW     :waiting{1";
    S.OutCount = 1;
    S.MsgDue = 99999;
    Hear("N3EOC>XNET::BLN1     :Net tonight");
    Hear("N3ABC>KVOR:N0CALL   :first for us{1");
    Hear("N3EOC>XNET::BLN4WX   :Storm at six");
    for (int i = 4; i <= 21; i++) Hear("N3EOC>XNET::NWS-WARN :Gale " + std::to_string(i));
    ASSERT_EQ(S.InCount, 21);   // with the outgoing line, the 22 rows are full
    ClearSent();
    Hear("N3ABC>XNET::N0CALL   :second for us{A2");
    EXPECT_EQ(Sent(), ":N3ABC    :ackA2\r");
    EXPECT_EQ(S.InCount, 21);
    EXPECT_EQ(S.InMsg[1], "N3ABC    :first for us{1");
    EXPECT_EQ(S.InMsg[2], "N3EOC    :Storm at six");
    EXPECT_EQ(S.InMsg[21], "N3ABC    :second for us{A2");
    EXPECT_EQ(S.InBulletin[1], 0);
    EXPECT_NE(S.InBulletin[2], 0);
    EXPECT_EQ(S.InBulletin[21], 0);
    // A bulletin takes no row from a line for the station, nor from
    // another bulletin: it is not kept.
    ClearSent();
    Hear("N3EOC>XNET::BLN2     :One more");
    EXPECT_EQ(S.InCount, 21);
    EXPECT_EQ(Sent(), "");
    // K takes the oldest line, and the bulletin marks move with the rest.
    TestPlatform::Key("K");
    DispatchKey();
    EXPECT_EQ(S.InMsg[1], "N3EOC    :Storm at six");
    EXPECT_NE(S.InBulletin[1], 0);
    EXPECT_EQ(S.InBulletin[20], 0);
    // With only lines for the station, a full list rejects as before.
    for (int i = 1; i <= 21; i++) {
        S.InMsg[i] = "W1AW     :line " + std::to_string(i);
        S.InBulletin[i] = 0;
    }
    S.InCount = 21;
    ClearSent();
    Hear("N3ABC>XNET::N0CALL   :third for us{A3");
    EXPECT_EQ(Sent(), ":N3ABC    :rejA3\r");
    EXPECT_EQ(S.InCount, 21);
}
