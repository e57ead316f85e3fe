// The command keys that reach the packet link and the map: what each one
// sends to the TNC or does to the view.
#include "core/station.h"
#include "core/version.h"
#include "map/geometry.h"
#include "map/mapfiles.h"
#include "map/redraw.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/link_fixture.h"
#include "top/top.h"

class Keys : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        S.Range = 64;
        ComputeScale();
    }
    // One key through the dispatcher, with the answers its prompts need.
    void Press(const std::string& key, const std::string& answers = "") {
        TestPlatform::Key(key);
        TestPlatform::Type(answers);
        DispatchKey();
    }
    static std::string Ctrl(char letter) { return std::string(1, char(letter - 'A' + 1)); }
    static std::string Alt(int scan) { return ExtKey(scan); }
    std::string Sent() {
        std::string s = SerialSent(1);
        SerialClearSent(1);
        return s;
    }
};

TEST_F(Keys, TransmitNowSendsEverythingWithoutGrowingThePeriods) {
    S.XmtOn = false;   // T sends all the same
    S.BcnPeriod = 40;
    S.PosPeriod = 80;
    Press("t");
    std::string sent = Sent();
    EXPECT_NE(sent.find("@221200/KVOR " KVOR_VERSION " on line.\r"), std::string::npos) << sent;
    EXPECT_NE(sent.find("/3900.00N/07700.00W-Home\r"), std::string::npos) << sent;
    EXPECT_EQ(S.BcnPeriod, 40);
    EXPECT_EQ(S.LastCommand, "");
}

TEST_F(Keys, TncKeys) {
    struct Case { std::string key; const char* answers; std::string starts; std::string holds; };
    const Case cases[] = {
        {"\t", "", std::string("\x03\r\n"), "UN KVOR via RELAY\r"},   // ctrl-I, the Tab key
        {Ctrl('P'), "", "Ping! (test pkt via RELAY)\r", ""},
        {Ctrl('W'), "", "?WX?\r\n", ""},
        {Alt(Scan::ShiftF1), "", std::string("\x03\r\n"), "MYA WIDE\r"},
    };
    for (const Case& c : cases) {
        Sent();
        Press(c.key, c.answers);
        std::string sent = Sent();
        EXPECT_EQ(sent.substr(0, c.starts.size()), c.starts) << sent;
        if (!c.holds.empty()) {
            EXPECT_NE(sent.find(c.holds), std::string::npos) << sent;
        }
    }
    // With transmitting off ctrl-I sends nothing at all.
    S.XmtOn = false;
    Press("\t");
    EXPECT_EQ(Sent(), "");
}

TEST_F(Keys, BeaconTextKeys) {
    Press("B");
    EXPECT_EQ(Row(24), " Beacon Text is: @221200/KVOR " KVOR_VERSION " on line.");
    Press(Alt(Scan::AltB), "Portable on the bay\n");
    EXPECT_EQ(S.LatestList[0].Trimmed(), "N0CALL    221200 @221200/Portable on the bay");
    EXPECT_EQ(S.BcnPeriod, 5);
}

TEST_F(Keys, ViewKeysMoveTheCursorAndZoom) {
    WriteFile("MAPLIST.map", "39\n76.5\n64\n-5\n");
    ReadMapList();
    ShowMap();
    float lon = S.CursorLon, lat = S.CursorLat;
    Press("4");
    EXPECT_FLOAT_EQ(S.CursorLon, lon + 20 / S.PixPerDegLat);
    Press(ExtKey(Scan::Up));
    EXPECT_FLOAT_EQ(S.CursorLat, lat + 5 / S.PixPerDegLat);
    // PgUp on the map doubles the range about the cursor; ctrl-PgDn, which
    // arrives upper-cased, divides it by 8.
    float cursorLon = S.CursorLon;
    Press(ExtKey(Scan::PgUp));
    EXPECT_EQ(S.Range, 128);
    EXPECT_FLOAT_EQ(S.CentreLon, cursorLon);
    Press(ExtKey(Scan::CtrlPgDn));
    EXPECT_EQ(S.Range, 16);
    Press("1");
    EXPECT_EQ(S.Range, 64);
}
