// A station for today's net: what the first start makes (today's forms,
// every destination, today's path, no digipeating), what a configuration
// written before keeps, the digipeater setting, alt-T and what the
// screens show of the setting.
#include <vector>

#include "core/controls.h"
#include "core/errors.h"
#include "core/io.h"
#include "core/station.h"
#include "core/text.h"
#include "link/path.h"
#include "link/tnc.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/ops_helpers.h"
#include "top/top.h"

namespace {

// The 21 lines of a configuration written before today's settings: the
// TNC on COM1, the path RELAY.
const std::string kOld21 =
    "K1ABC     221200 @221200/4000.00N/07500.00W-Home\r\nCOM1:\r\nTNC\r\n-1 \r\n9600\r\n 0 \r\n"
    " 40 \r\n 75 \r\n 64 \r\n\r\nRELAY\r\n\r\n 0 \r\n 0 \r\nNONE\r\n4800\r\n 0 \r\n 0 \r\n 60 \r\n-1 \r\n 0 \r\n";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

// The commands of the TNC initialisation, one a line.
std::vector<std::string> Commands(const std::string& sent) {
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t cr = sent.find('\r'); cr != std::string::npos; at = cr + 1, cr = sent.find('\r', at))
        out.push_back(sent.substr(at, cr - at));
    return out;
}

bool Has(const std::vector<std::string>& v, const std::string& s) {
    for (const std::string& x : v)
        if (x == s) return true;
    return false;
}

}  // namespace

class TodayStation : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        WriteFile("MAPLIST.map", "39\r\n76\r\n64\r\n0\r\n");
    }
    // Starts from the directory as it is, the first-start answers typed:
    // the call, the TNC on COM1 at 9600 baud on VHF, no GPS, a local clock.
    void Start(const std::string& answers = "k1abc\n1\n\n\nn\n\n") {
        S = Station{};
        Cls();
        TestPlatform::Type(answers);
        StartUp();
    }
};

TEST_F(TodayStation, TheFirstStartMakesAStationForTodaysNet) {
    Start();
    EXPECT_FALSE(KeyWaiting());
    EXPECT_TRUE(S.TodaysForms);
    EXPECT_FALSE(S.BeaconsOnly);
    EXPECT_EQ(S.UnprotoPath, "WIDE1-1,WIDE2-1");
    EXPECT_EQ(S.DigiAlias, "OFF");
    // The TNC digipeats nothing, and answers no alias.
    const auto init = Commands(SerialSent(1));
    EXPECT_TRUE(Has(init, "UN KVOR via WIDE1-1,WIDE2-1"));
    EXPECT_TRUE(Has(init, "DIGi off"));
    EXPECT_FALSE(Has(init, "DIGi on"));
    for (const std::string& c : init) EXPECT_NE(c.substr(0, 4), "MYA ") << c;
    // The controls line says so.
    ControlsLine();
    EXPECT_EQ(Row(24), "     |TNC |XMT-ON |UPLNK |LOGon |allpkts |noCW |VHF |TODAY | WIDE1-1,WIDE2-1");
    // Saved, the file says all of it, and the next start asks nothing and
    // starts the same.
    SaveConfig();
    const auto lines = Lines(ReadFile("CFIG212.KVO"));
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[10], "WIDE1-1,WIDE2-1");
    EXPECT_EQ(lines[21], "-1 ");
    EXPECT_EQ(lines[22], "FORMS=-1");
    EXPECT_EQ(lines[23], "DIGI=OFF");
    SerialClearSent(1);
    Start("");
    EXPECT_EQ(S.OwnCall, "K1ABC");
    EXPECT_TRUE(S.TodaysForms);
    EXPECT_FALSE(S.BeaconsOnly);
    EXPECT_EQ(S.UnprotoPath, "WIDE1-1,WIDE2-1");
    EXPECT_TRUE(Has(Commands(SerialSent(1)), "DIGi off"));
}

TEST_F(TodayStation, AConfigurationWrittenBeforeKeepsWhatItSays) {
    WriteFile("CFIG212.KVO", kOld21);
    Start("");
    EXPECT_FALSE(S.TodaysForms);
    EXPECT_TRUE(S.BeaconsOnly);
    EXPECT_EQ(S.UnprotoPath, "RELAY");
    const auto init = Commands(SerialSent(1));
    EXPECT_TRUE(Has(init, "UN KVOR via RELAY"));
    EXPECT_TRUE(Has(init, "DIGi on"));
    EXPECT_TRUE(Has(init, "MYA RELAY"));
    // The controls line exactly as it always was.
    ControlsLine();
    EXPECT_EQ(Row(24), "     | TNC | XMT-ON | UPLNK | LOGon | BEACONS | noCW | VHF | RELAY");
    // Saved again, it stays a file of 21 lines.
    SaveConfig();
    EXPECT_EQ(Lines(ReadFile("CFIG212.KVO")).size(), 21u);
    // A file that ended early goes through the questions but keeps what it
    // said: here its path.
    std::string early;
    const auto old = Lines(kOld21);
    for (int n = 0; n < 12; n++) early += (n == 10 ? std::string("WIDE") : old[size_t(n)]) + "\r\n";
    WriteFile("CFIG212.KVO", early);
    Start();
    EXPECT_EQ(S.UnprotoPath, "WIDE");
    EXPECT_TRUE(S.TodaysForms);
    EXPECT_EQ(S.DigiAlias, "OFF");
}

// DIGI= in the configuration: the alias the TNC digipeats for, or OFF.
TEST_F(TodayStation, TheDigipeaterSettingSaysWhatTheTncAnswers) {
    struct Case {
        const char* name;
        std::string tail;
        bool hf;
        bool refused;
        std::vector<std::string> sent, notSent;
    };
    const Case cases[] = {
        {"not named: a RELAY digipeater", "", false, false, {"DIGi on", "MYA RELAY"}, {"DIGi off"}},
        {"a fill-in", "DIGI=WIDE1-1\r\n", false, false, {"DIGi on", "MYA WIDE1-1"}, {"MYA RELAY"}},
        {"off, in any case", "DIGI=off\r\n", false, false, {"DIGi off"}, {"DIGi on", "MYA RELAY"}},
        {"off on HF", "DIGI=OFF\r\n", true, false, {"DIGi off", "MYA echo"}, {"DIGi on"}},
        {"a command is no alias", "DIGI=X DIGi on\r\n", false, true, {}, {}},
        {"nor a list of them", "DIGI=WIDE1-1,RELAY\r\n", false, true, {}, {}},
        {"nor a call too long", "DIGI=ABCDEFG\r\n", false, true, {}, {}},
        {"nor an SSID beyond 15", "DIGI=WIDE1-16\r\n", false, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = kOld21;
        if (c.hf) file.replace(file.find("\r\n\r\n 0 \r\n 0 \r\nNONE"), 18, "\r\n\r\n-1 \r\n 0 \r\nNONE");
        WriteFile("CFIG212.KVO", file + (c.tail.empty() ? "" : " 0 \r\n" + c.tail));
        SerialClearSent(1);
        S = Station{};
        S.LastError = 0;
        ReadConfig();
        EXPECT_EQ(S.LastError, c.refused ? ErrBadFileNumber : 0);
        if (c.refused) continue;
        EXPECT_EQ(S.HfMode, c.hf);
        S.TncEnabled = true;
        OpenCom(1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048);
        InitialiseTnc(S.UnprotoPath);
        const auto init = Commands(SerialSent(1));
        for (const std::string& s : c.sent) EXPECT_TRUE(Has(init, s)) << s;
        for (const std::string& s : c.notSent) EXPECT_FALSE(Has(init, s)) << s;
        // Saved, the file names it only when it is not RELAY.
        SaveConfig();
        const std::string saved = ReadFile("CFIG212.KVO");
        EXPECT_EQ(saved.find("DIGI=") != std::string::npos, S.DigiAlias != "RELAY");
        S = Station{};
        ReadConfig();
        EXPECT_EQ(S.LastError, 0);
    }
}

// alt-T switches today's forms; the controls line and row 25 say so, and
// with it off every screen is as it was.
TEST_F(TodayStation, AltTSwitchesTodaysFormsAndTheControlsLineShowsIt) {
    WriteFile("CFIG212.KVO", kOld21);
    Start("");
    ControlsLine();
    const std::string before = Row(24);
    Press(Alt(Scan::AltT));
    EXPECT_TRUE(S.TodaysForms);
    EXPECT_EQ(Row(24), "     |TNC |XMT-ON |UPLNK |LOGon |BEACONS |noCW |VHF |TODAY | RELAY");
    EXPECT_EQ(Row(25), " Today's forms ON: packets go out as today's stations read them (alt-T: off)");
    // What is sent goes out again at once, in the new forms.
    EXPECT_EQ(S.PosDue, Timer());
    EXPECT_EQ(S.BcnDue, Timer());
    // The path keeps its column, the rows their width.
    EXPECT_EQ(Row(24).find("| RELAY"), before.find("| RELAY"));
    Press(Alt(Scan::AltC), "s\n");
    EXPECT_NE(ReadFile("CFIG212.KVO").find("\r\nFORMS=-1\r\n"), std::string::npos);
    Press(Alt(Scan::AltT));
    EXPECT_FALSE(S.TodaysForms);
    EXPECT_EQ(Row(24), before);
    EXPECT_EQ(Row(25), " Today's forms OFF: packets go out in KVOR's own forms (alt-T: on)");
}

// ctrl-V advises today's paths while today's forms are on, the paths of
// the station's own net otherwise.
TEST_F(TodayStation, TheViaScreenAdvisesTodaysPaths) {
    for (bool today : {false, true}) {
        SCOPED_TRACE(today ? "today's forms" : "the station's own");
        S = Station{};
        Cls();
        S.TodaysForms = today;
        S.DigiAlias = today ? "OFF" : "RELAY";
        ShowViaHelp();
        std::string screen;
        for (int r = 1; r <= 20; r++) screen += Row(r) + "\n";
        EXPECT_EQ(screen.find("WIDE1-1,WIDE2-1") != std::string::npos, today) << screen;
        EXPECT_EQ(screen.find("RELAY,RELAY") != std::string::npos, !today) << screen;
        EXPECT_EQ(screen.find("WIDE,WIDE") != std::string::npos, !today) << screen;
        if (today) {
            EXPECT_NE(screen.find("Your TNC digipeats: no (DIGI=OFF in the configuration)"), std::string::npos);
        }
    }
}
