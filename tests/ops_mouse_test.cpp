// The mouse through the dispatcher, as the window delivers it and the test
// platform queues it: on the map a click moves the cursor (with the read-out
// rule of the cursor keys), a double click hooks the nearest station as
// Enter does, the wheel zooms as PgDn and PgUp; on the list screens a click
// moves the list marker and the wheel pages; and every mouse event keeps its
// place among the keys.
#include <cmath>

#include "core/lineentry.h"
#include "core/station.h"
#include "core/text.h"
#include "lists/lists.h"
#include "map/geometry.h"
#include "map/mapfiles.h"
#include "map/postext.h"
#include "map/redraw.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/map_helpers.h"
#include "top/top.h"

namespace {

class Mouse : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        // The map of the view without map files: 39 N 76.5 W at 64 miles.
        WriteFile("MAPLIST.map", "39\n76.5\n64\n-5\n");
        ReadMapList();
        S.PositList[0] = Posit("N0CALL", "221200", '!', "******", "3900.00N", "07630.00W", '-');
        ShowMap();
        // The last key long ago: a read-out shows at once.
        TestPlatform::Step(20);
    }
    // Everything queued, through the dispatcher, one event or key a pass.
    static void Dispatch() {
        while (KeyWaiting() || MouseWaiting()) DispatchKey();
    }
    // The position under a pixel of the present view.
    static void At(int x, int y, float& lat, float& lon) { ScreenToPosition(float(x), float(y), lat, lon); }
};

TEST_F(Mouse, AClickOnTheMapMovesTheCursorThere) {
    TestPlatform::Click(400, 150);
    Dispatch();
    // 50 pixels north, 80 east of the centre: the circle is drawn there.
    EXPECT_NEAR(S.CursorLat, 39 + 50 / S.PixPerDegLat, 1e-4f);
    EXPECT_NEAR(S.CursorLon, 76.5f - 80 / (S.PixPerDeg * S.LonFactor), 1e-4f);
    EXPECT_NEAR(S.CursorX, 400, 1e-3f);
    EXPECT_NEAR(S.CursorY, 150, 1e-3f);
    EXPECT_EQ(Pixel(404, 150), 14);
    EXPECT_EQ(Pixel(324, 200), 0);   // the old circle is gone
    // The keys pausing, the read-out shows the place at once, and the
    // position text follows it.
    auto readout = [] {
        std::string lat, lon, latDigits, lonDigits;
        FormatPosition(S.CursorLat, S.CursorLon, lat, lon);
        FormatPositionDigits(S.CursorLat, S.CursorLon, latDigits, lonDigits);
        return std::vector<std::string>{" Lat  " + Left(lat, 2) + " " + Right(lat, 6),
                                        " Lon " + Left(lon, 3) + " " + Right(lon, 6), "/" + latDigits + "/" + lonDigits};
    };
    const auto first = readout();
    EXPECT_FALSE(S.ReadoutPending);
    EXPECT_EQ(Left(Row(2), 15), first[0]);
    EXPECT_EQ(Left(Row(3), 15), first[1]);
    EXPECT_EQ(S.CursorPosText, first[2]);
    EXPECT_EQ(Left(first[2], 5), "/3919");   // 0.32 degrees north of 39 N
    EXPECT_EQ(S.LastKeyTime, Timer());   // the closing steps ran
    // Clicks in quick succession move only the circle; the read-out follows
    // once they stop, as for the cursor keys.
    TestPlatform::Click(200, 300);
    Dispatch();
    EXPECT_TRUE(S.ReadoutPending);
    EXPECT_EQ(Left(Row(2), 15), first[0]);
    EXPECT_EQ(S.CursorPosText, readout()[2]);   // the position text follows at once
    EXPECT_EQ(Pixel(204, 300), 14);
    TestPlatform::Step(3);
    DispatchKey();
    EXPECT_FALSE(S.ReadoutPending);
    EXPECT_EQ(Left(Row(2), 15), readout()[0]);
    EXPECT_EQ(Left(Row(2), 9), " Lat  38 ");
    // The other buttons do nothing.
    const float lat = S.CursorLat, lon = S.CursorLon;
    TestPlatform::Click(100, 100, 3);
    TestPlatform::Click(100, 100, 2);
    Dispatch();
    EXPECT_EQ(S.CursorLat, lat);
    EXPECT_EQ(S.CursorLon, lon);
}

TEST_F(Mouse, ADoubleClickHooksTheNearestStationAsEnterDoes) {
    // Two stations within the hook's reach of the click (64 miles: 0.0512
    // degrees); Enter takes the first in the table, the double click the
    // one nearer the click.
    float lat, lon;
    At(300, 100, lat, lon);
    auto text = [](float deg, bool isLat) {
        const float whole = std::floor(deg);
        const float minutes = (deg - whole) * 60;
        char buf[16];
        std::snprintf(buf, sizeof buf, isLat ? "%02d%05.2fN" : "%03d%05.2fW", int(whole), double(minutes));
        return std::string(buf);
    };
    S.PositList[1] = Posit("N3FAR", "221200", '!', "******", text(lat + 0.03f, true), text(lon + 0.03f, false), '[');
    S.PositList[2] = Posit("N3NEAR", "221200", '!', "******", text(lat - 0.01f, true), text(lon, false), '[');
    S.PositList[3] = Posit("N3AWAY", "221200", '!', "******", text(lat + 0.2f, true), text(lon, false), '[');
    S.PositCount = 3;
    TestPlatform::DoubleClick(300, 100);
    Dispatch();
    EXPECT_TRUE(S.Hooked);
    EXPECT_EQ(S.HookedIndex, 2);
    EXPECT_EQ(RowAt(22, 1, 16), "Hooked N3NEAR   ");
    // The cursor is on the station, ringed as the hook display rings it.
    EXPECT_NEAR(S.CursorLat, lat - 0.01f, 0.0002f);
    EXPECT_EQ(Pixel(int(Nearest(S.CursorX)) + 20, int(Nearest(S.CursorY))), 14);
    // Enter at the same place hooks the first one within reach.
    S.CursorLat = lat;
    S.CursorLon = lon;
    TestPlatform::Key("\r");
    Dispatch();
    EXPECT_EQ(S.HookedIndex, 1);
    // Far from every station: nothing found, unhooked, as Enter.
    TestPlatform::DoubleClick(600, 330);
    Dispatch();
    EXPECT_FALSE(S.Hooked);
    EXPECT_EQ(RowAt(22, 1, 16), "Nothing found...");
}

TEST_F(Mouse, TheWheelZoomsAsPgDnAndPgUp) {
    // The cursor away from the centre: both zoom about it.
    TestPlatform::Click(420, 250);
    Dispatch();
    const float lat = S.CursorLat, lon = S.CursorLon;
    struct { const char* what; int steps; float range; } cases[] = {
        {"away from the user: in, as PgDn", 1, 32},
        {"toward: out, as PgUp", -1, 64},
        {"two steps together, one redraw", 2, 16},
        {"not below the smallest range", 10, 0.125f},
        {"nor above the largest", -20, 8192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        S.CursorLat = lat;
        S.CursorLon = lon;
        TestPlatform::Wheel(100, 100, c.steps);   // where the mouse is does not matter
        Dispatch();
        EXPECT_EQ(S.Range, c.range);
        EXPECT_EQ(S.CentreLat, lat);
        EXPECT_EQ(S.CentreLon, lon);
    }
    // The same as the key.
    S.Range = 64;
    S.CursorLat = lat;
    S.CursorLon = lon;
    TestPlatform::Key(ExtKey(Scan::PgDn));
    Dispatch();
    const float keyed = S.Range;
    S.Range = 64;
    S.CursorLat = lat;
    S.CursorLon = lon;
    TestPlatform::Wheel(0, 0, 1);
    Dispatch();
    EXPECT_EQ(S.Range, keyed);
}

TEST_F(Mouse, AClickOnAListMovesTheMarkerToThatRow) {
    for (int i = 1; i <= 5; i++) {
        S.LatestList[i] = Pad("N3S" + std::to_string(i), 10) + "221200 beacon " + std::to_string(i);
        S.PositList[i] = Posit("N3S" + std::to_string(i), "221200", '!', "******", "3900.00N", "07630.00W", '[');
    }
    S.LatestCount = S.PositCount = 5;
    struct { const char* what; const char* key; int row; int entry; } cases[] = {
        {"LATEST, the third entry", "L", 8, 2},
        {"LATEST, the own entry", "L", 6, 0},
        {"LATEST, the last entry", "L", 11, 5},
        {"POSITS, the second entry", "P", 7, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestPlatform::Key(c.key);
        Dispatch();
        // Anywhere in the text row.
        TestPlatform::Click(500, (c.row - 1) * 14 + 3);
        Dispatch();
        EXPECT_EQ(S.MarkerY, 62 + float(c.row - 5) * 14);
        EXPECT_EQ(MarkedEntry(0), c.entry);
        EXPECT_EQ(Pixel(79, 62 + (c.row - 5) * 14), 14);   // the marker drawn there
        EXPECT_EQ(Pixel(79, 62), 0);                        // and gone from row 5
    }
    // Rows that show no entry, and the other buttons, leave it.
    TestPlatform::Key("L");
    Dispatch();
    for (int y : {12 * 14 + 3, 4 * 14 + 3, 1}) {
        TestPlatform::Click(100, y);
        Dispatch();
        EXPECT_EQ(S.MarkerY, 62) << y;
    }
    TestPlatform::Click(100, 7 * 14 + 3, 3);
    Dispatch();
    EXPECT_EQ(S.MarkerY, 62);
    // The marker then serves Enter as if the Down key had put it there.
    TestPlatform::Click(100, 8 * 14 + 3);
    TestPlatform::Key("\r");
    TestPlatform::Key("X");   // the hooked-commands menu's answer: none
    Dispatch();
    EXPECT_EQ(S.CurLatest, 3);
}

TEST_F(Mouse, TheWheelPagesTheLists) {
    for (int i = 1; i <= 40; i++) {
        S.LatestList[i] = Pad("N3S" + std::to_string(i), 10) + "221200 beacon";
        S.PositList[i] = Posit("N3S" + std::to_string(i), "221200", '!', "******", "3900.00N", "07630.00W", '[');
    }
    S.LatestCount = S.PositCount = 40;
    TestPlatform::Key("L");
    TestPlatform::Wheel(300, 200, -1);   // toward the user: on, as PgDn
    Dispatch();
    EXPECT_EQ(S.ListStart, 16);
    EXPECT_EQ(Left(Row(6), 5), "N3S16");
    TestPlatform::Wheel(300, 200, 3);    // away: back a page
    Dispatch();
    EXPECT_EQ(S.ListStart, 0);
    TestPlatform::Key("W");
    TestPlatform::Wheel(300, 200, -1);
    Dispatch();
    EXPECT_EQ(S.CurrentScreen, Screens::When);
    EXPECT_EQ(S.ListStart, 16);
    TestPlatform::Key("P");
    TestPlatform::Wheel(300, 200, -1);
    TestPlatform::Wheel(300, 200, -1);
    Dispatch();
    EXPECT_EQ(S.PositListStart, 32);
    EXPECT_EQ(S.Range, 64);   // the map's range untouched
    // On a screen that is neither map nor list the mouse does nothing.
    TestPlatform::Key("H");
    Dispatch();
    const std::string help = Row(1);
    TestPlatform::Wheel(300, 200, 1);
    TestPlatform::Click(300, 200);
    Dispatch();
    EXPECT_EQ(Row(1), help);
    EXPECT_EQ(S.Range, 64);
}

TEST_F(Mouse, MouseEventsKeepTheirPlaceAmongTheKeysAndPromptsTakeNone) {
    // A click on a station, then Enter: the station under the click is
    // hooked, as the operator meant.
    S.PositList[1] = Posit("N3ABC", "221200", '!', "******", "3910.00N", "07620.00W", '[');
    S.PositCount = 1;
    float x, y;
    ProjectToScreen(39 + 10 / 60.0f, 76 + 20 / 60.0f, x, y);
    TestPlatform::Click(int(Nearest(x)), int(Nearest(y)));
    TestPlatform::Key("\r");
    Dispatch();
    EXPECT_TRUE(S.Hooked);
    EXPECT_EQ(S.HookedIndex, 1);
    // Clicks made while a prompt waits mean nothing to it, and nothing
    // afterwards: alt-F's question gets its letter, and the cursor stays
    // where the redraw after it puts it, the centre.
    TestPlatform::Key(ExtKey(Scan::AltF));
    TestPlatform::Click(10, 300);
    TestPlatform::Type("T\r");
    Dispatch();
    EXPECT_TRUE(S.Tinted);
    EXPECT_FALSE(MouseWaiting());
    EXPECT_EQ(S.CursorLat, S.CentreLat);
    EXPECT_EQ(S.CursorLon, S.CentreLon);
    // A click ends the VIEW mode, as any key does, and does nothing else.
    TestPlatform::Key(ExtKey(Scan::AltV));
    Dispatch();
    ASSERT_TRUE(S.PacketView);
    const float cursorLat = S.CursorLat;
    TestPlatform::Click(100, 100);
    Dispatch();
    EXPECT_FALSE(S.PacketView);
    EXPECT_EQ(S.CursorLat, cursorLat);
    EXPECT_EQ(Row(25), "****  VIEW IS ON  ***  KVOR PROCESSING CONTINUES  ***  CANCEL WITH ANY KEY  ****");
}

}  // namespace
