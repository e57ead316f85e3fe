// The track replay: from memory or from a track history file (its first
// line dropped, the name rule, the file list), the unit filter, every
// replay key, the warp and the pause, lines that are no records, and the
// TNC's lines kept while it runs.
#include <cstdio>
#include <functional>
#include <vector>

#include "core/io.h"
#include "core/station.h"
#include "files/replay.h"
#include "map/geometry.h"
#include "map/symbols.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/operator_fixture.h"

class Replay : public OperatorTest {
protected:
    void SetUp() override {
        OperatorTest::SetUp();
        // Nothing is sent: the housekeeping after the replay waits for no
        // TNC answer.
        S.XmtOn = false;
    }

    // What row 25 showed, each time it changed while the replay waited:
    // the record of each point shown.  onPoint(n) runs at the n-th one.
    // onIdle runs at every wait.
    std::vector<std::string> shown;
    std::function<void(size_t)> onPoint;
    std::function<void()> onIdle;
    bool watching = false;

    void Watch() {
        if (!watching) return;
        const std::string r = Row(25);
        if (shown.empty() || shown.back() != r) {
            shown.push_back(r);
            if (onPoint) onPoint(shown.size());
        }
        if (onIdle) onIdle();
        TestPlatform::WhenIdle([this] { Watch(); });
    }
    // alt-R with its answers, watching the points it shows.
    void Run(const std::string& answers) {
        shown.clear();
        watching = true;
        TestPlatform::WhenIdle([this] { Watch(); });
        Press(ExtKey(Scan::AltR), answers);
        watching = false;
        TestPlatform::WhenIdle(nullptr);
    }

    // A record of the track: call, and a position some minutes north of 39.
    static std::string Point(const std::string& call, int minutes) {
        char lat[16];
        std::snprintf(lat, sizeof lat, "39%02d.00N", minutes % 60);
        return Posit(call, '!', lat, "07650.00W", "-");
    }
    static void Memory(const std::vector<std::string>& records) {
        S.TrackCount = int(records.size());
        for (int i = 0; i < S.TrackCount; i++) S.TrackList[i + 1] = records[size_t(i)];
    }
    static std::vector<std::string> Calls(int n, const std::string& prefix = "W3R") {
        std::vector<std::string> r;
        for (int i = 1; i <= n; i++) r.push_back(Point(prefix + std::to_string(i), 4 * i));
        return r;
    }
    void WriteTrack(const std::string& name, const std::vector<std::string>& lines) {
        std::string t;
        for (const std::string& l : lines) t += l + "\r\n";
        WriteFile(name, t);
    }
};

TEST_F(Replay, AFileReplayDropsTheFirstLine) {
    struct Case { std::string typed, file; };
    const Case cases[] = {
        {"TK221100", "TK221100.HST"},         // no dot: .HST added
        {"TK221100.HST", "TK221100.HST"},
        {"MARATHON.TRK", "MARATHON.TRK"},
        {".HST", ".HST.HST"},                 // a dot in the first place does not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        WriteTrack(c.file, {Point("K1OLD", 1), Point("W3ONE", 10), Point("W3TWO", 20)});
        Run("F\n" + c.typed + "\n\n");
        EXPECT_EQ(shown, (std::vector<std::string>{Point("W3ONE", 10), Point("W3TWO", 20)}));
        EXPECT_EQ(S.LastError, 0);
        std::filesystem::remove(dir + "/" + c.file);
    }
}

TEST_F(Replay, TheFileListScreen) {
    WriteTrack("TK221100.HST", {Point("K1OLD", 1)});
    WriteTrack("TK221130.HST", {Point("K1OLD", 1)});
    std::vector<std::string> screen;
    TestPlatform::WhenIdle([&] {
        for (int r = 1; r <= 10; r++) screen.push_back(Row(r));
        screen.push_back(Row(23));
        TestPlatform::Type("TK221100\n\n");
    });
    Press(ExtKey(Scan::AltR), "f\n");
    ASSERT_EQ(screen.size(), 11u);
    EXPECT_EQ(screen[0], "Track history files are automatically saved when ever a system save (ctrl-S)");
    EXPECT_EQ(screen[4], "can be concatenated together using any editor and renamed for easy recall.");
    EXPECT_EQ(screen[6], "The following TRACK HISTORY files are in this directory:");
    EXPECT_EQ(screen[8], "TK221100.HST  TK221130.HST");
    EXPECT_EQ(screen[10], " Enter Filename desired");
    EXPECT_EQ(S.CurrentScreen, Screens::Map);
}

TEST_F(Replay, AMissingFileOrABadNameEndsTheReplay) {
    // A file beside the station directory, which a bad name must not reach.
    WriteFile("../outside.HST", Point("K1OLD", 1) + "\r\n" + Point("W3OUT", 5) + "\r\n");
    for (const std::string& name : {std::string("TK000000"), std::string("../outside"), std::string("NOFILE.")}) {
        SCOPED_TRACE(name);
        Run("F\n" + name + "\n\n");
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(S.LastError, 0);
        EXPECT_EQ(Row(24), "");
        EXPECT_FALSE(KeyWaiting());
    }
    std::filesystem::remove(dir + "/../outside.HST");
}

TEST_F(Replay, LinesThatAreNoRecordsArePassedOver) {
    WriteTrack("TK221100.HST", {Point("K1OLD", 1), "", "K1", "This is a note about the event, not a record",
                                Point("W3ONE", 10), "W3XYZ     221200 !******/3901.0", Point("W3TWO", 20), ""});
    Run("F\nTK221100\n\n");
    EXPECT_EQ(shown, (std::vector<std::string>{Point("W3ONE", 10), Point("W3TWO", 20)}));
}

TEST_F(Replay, TheUnitFilter) {
    Memory({Point("W3AAA", 4), Point("K1BBB", 8), Point("W3CCC", 12), Point("K1DDD", 16)});
    Run("M\n\n");
    EXPECT_EQ(shown.size(), 4u);
    Run("m\nw3\n");
    EXPECT_EQ(shown, (std::vector<std::string>{Point("W3AAA", 4), Point("W3CCC", 12)}));
    // A memory replay starts with entry 1 and shows nothing of an empty
    // memory.
    Memory({});
    Run("M\n\n");
    EXPECT_TRUE(shown.empty());
}

TEST_F(Replay, EachPointIsPlottedAndLeavesItsCircle) {
    Memory(Calls(3));
    Run("M\n\n");
    for (int i = 1; i <= 3; i++) {
        DecodePositRecord(Point("W3R" + std::to_string(i), 4 * i), false);
        float x, y;
        ProjectToScreen(S.DecodedPosit.Lat, S.DecodedPosit.Lon, x, y);
        EXPECT_EQ(Pixel(int(Nearest(x)) + 3, int(Nearest(y))), 11) << i;
        EXPECT_EQ(Pixel(int(Nearest(x)) + 1, int(Nearest(y))), 15) << i;   // the symbol's centre dot
    }
    // The end: the commands row blanked, the housekeeping run once.
    EXPECT_EQ(Row(24), "");
    EXPECT_EQ(RowAt(1, 52, 7), "At 1200");
}

TEST_F(Replay, TheHeadingStrokeOfThePointBeforeIsErased) {
    // A mobile heading north: each point has its heading stroke, 9 ln 20 =
    // 27 pixels straight up; only the last point keeps it.
    const std::vector<std::string> track = {
        Posit("W3MOB", '@', "3910.00N", "07650.00W", ">360/020/", "221200", "221200"),
        Posit("W3MOB", '@', "3930.00N", "07650.00W", ">360/020/", "221200", "221200"),
        Posit("W3MOB", '@', "3950.00N", "07650.00W", ">360/020/", "221200", "221200"),
    };
    Memory(track);
    Run("M\n\n");
    for (int i = 0; i < 3; i++) {
        DecodePositRecord(track[size_t(i)], false);
        float x, y;
        ProjectToScreen(S.DecodedPosit.Lat, S.DecodedPosit.Lon, x, y);
        EXPECT_EQ(Pixel(int(Nearest(x)), int(Nearest(y)) - 20), i == 2 ? 15 : 0) << i;
        EXPECT_EQ(Pixel(int(Nearest(x)) + 3, int(Nearest(y))), 11) << i;
    }
}

TEST_F(Replay, PauseAndResumeSkipNothing) {
    Memory(Calls(5));
    // P typed at the first point is read at the second; while paused the
    // second point is shown again and again, until P resumes.
    bool resumed = false;
    onPoint = [](size_t n) {
        if (n == 1) TestPlatform::Type("P");
    };
    onIdle = [&] {
        if (!resumed && RowAt(1, 51, 29) == " PAUSE!  Hit (P) to continue ") {
            resumed = true;
            TestPlatform::Type("P");
        }
    };
    Run("M\n\n");
    EXPECT_TRUE(resumed);
    EXPECT_EQ(shown, Calls(5));
}

TEST_F(Replay, WarpShowsEverySecondRecordUntilSlow) {
    struct Case { std::string keys; std::vector<int> shownRecords; };
    const Case cases[] = {
        // W is typed while point 1 is shown and read at point 2.
        {"W", {1, 2, 3, 5, 7, 9}},
        // S, read at point 5, turns the warp off.
        {"WS", {1, 2, 3, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Memory(Calls(9));
        onPoint = [&](size_t n) {
            if (n == 1) TestPlatform::Type(c.keys.substr(0, 1));
            if (n == 3 && c.keys.size() > 1) TestPlatform::Type(c.keys.substr(1, 1));
        };
        Run("M\n\n");
        std::vector<std::string> expected;
        for (int i : c.shownRecords) expected.push_back(Point("W3R" + std::to_string(i), 4 * i));
        EXPECT_EQ(shown, expected);
    }
    // The warp passes every second record read over, matching the unit or
    // not.
    onPoint = [](size_t n) {
        if (n == 1) TestPlatform::Type("W");
    };
    Memory({Point("W3A", 4), Point("K1B", 8), Point("W3C", 12), Point("K1D", 16), Point("W3E", 20), Point("K1F", 24),
            Point("W3G", 28), Point("K1H", 32)});
    Run("M\nW3\n");
    // W read at W3C: K1D is read (not W3), W3E passed over, K1F read, W3G
    // passed over.
    EXPECT_EQ(shown, (std::vector<std::string>{Point("W3A", 4), Point("W3C", 12)}));
}

TEST_F(Replay, TheReplayKeys) {
    const float lat2 = 39 + 8 / 60.0f;   // the second point, where the key is read
    struct Case { std::string key; size_t points; float range, centreLat; bool calls; };
    const Case cases[] = {
        {"Q", 1, 64, 39, true},   // quits at once: the second point is not waited on
        {"C", 5, 64, 39, false},
        {"R", 5, 64, lat2, true},
        {ExtKey(Scan::PgUp), 5, 128, lat2, true},
        {ExtKey(Scan::PgDn), 5, 32, lat2, true},
        {"x", 5, 64, 39, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        SetUp();
        Memory(Calls(5));
        std::string banner;
        onPoint = [&](size_t n) {
            if (n == 1) TestPlatform::Key(c.key);
            if (n == 3) banner = RowAt(1, 51, 27);
        };
        Run("M\n\n");
        EXPECT_EQ(shown.size(), c.points);
        EXPECT_EQ(Row(25), c.key == "Q" ? Point("W3R2", 8) : Point("W3R5", 20));
        EXPECT_EQ(S.Range, c.range);
        EXPECT_NEAR(S.CentreLat, c.centreLat, 1e-4);
        EXPECT_EQ(S.ShowCalls, c.calls);
        // After a redraw the banner is shown again.
        if (c.points == 5) {
            EXPECT_EQ(banner, " **** REPLAYING TRACKS *** ");
        }
    }
}

TEST_F(Replay, FastAndSlow) {
    // 0.4 seconds a point; 0.04 after F, typed at the first point; 0.4
    // again after S, typed at the fifth.
    const std::string keys[] = {"", "F", "FS"};
    float took[3];
    for (int k = 0; k < 3; k++) {
        const std::string c = keys[k];
        Memory(Calls(10));
        onPoint = [&](size_t n) {
            if (n == 1 && !c.empty()) TestPlatform::Type(c.substr(0, 1));
            if (n == 5 && c.size() > 1) TestPlatform::Type(c.substr(1, 1));
        };
        const float t0 = Timer();
        Run("M\n\n");
        took[k] = Timer() - t0;
        EXPECT_EQ(shown.size(), 10u) << c;
    }
    EXPECT_GE(took[0], 10 * ReplaySlow);
    EXPECT_LT(took[1], took[0] / 3);
    EXPECT_GE(took[1], ReplaySlow + 9 * ReplayFast);
    EXPECT_GE(took[2], 6 * ReplaySlow + 4 * ReplayFast);
    EXPECT_LT(took[2], took[0]);
}

TEST_F(Replay, TheBannerAndTheMap) {
    // From a list screen the memory replay redraws the map first.
    Press("L");
    Memory(Calls(2));
    std::string row1, row24;
    int frame1 = -1, frame24 = -1;
    onPoint = [&](size_t) {
        row1 = RowAt(1, 51, 27);
        row24 = Row(24);
        frame1 = Pixel(404, 7);
        frame24 = Pixel(0, int(RowTop(24)) + 5);
    };
    Run("M\n\n");
    EXPECT_EQ(S.CurrentScreen, Screens::Map);
    EXPECT_EQ(row1, " **** REPLAYING TRACKS *** ");
    EXPECT_EQ(row24, " **  REPLAY COMMANDS:  Calls, Re-center, Slow, Fast, Warp-spd, Pause, Quit  **");
    EXPECT_EQ(frame1, 11);
    EXPECT_EQ(frame24, 14);
}

TEST_F(Replay, ThePictureOfAReplayedTrack) {
    UseShippedMaps();
    ShowMap();
    std::vector<std::string> track;
    for (int i = 0; i < 10; i++) {
        char lat[32], lon[32];
        // North-east from 38 20 N, 77 W, 6 minutes a step.
        const int latMin = 38 * 60 + 20 + 6 * i, lonMin = 77 * 60 - 6 * i;
        std::snprintf(lat, sizeof lat, "%02d%02d.00N", latMin / 60, latMin % 60);
        std::snprintf(lon, sizeof lon, "%03d%02d.00W", lonMin / 60, lonMin % 60);
        track.push_back(Posit("W3MOB", '@', lat, lon, ">045/020/On the move", "221200", "221200"));
    }
    Memory(track);
    onPoint = [&](size_t n) {
        if (n == track.size()) Dump("replay");
    };
    Run("M\n\n");
    EXPECT_EQ(shown.size(), track.size());
}

TEST_F(Replay, WhatTheTncSendsDuringAReplayIsHandledAfterIt) {
    Memory(Calls(10));
    const float t0 = Timer();
    TestPlatform::FeedAt(1, t0 + 1, "N3ONE>KVOR:!3920.00N/07620.00W-First\r");
    TestPlatform::FeedAt(1, t0 + 3, "N3TWO>KVOR:>Second\r");
    Run("M\n\n");
    EXPECT_GT(Timer() - t0, 3.5f);
    EXPECT_EQ(LatestOf("N3ONE"), -1);
    RunFor(1);
    EXPECT_GT(PositOf("N3ONE"), 0);
    EXPECT_GT(LatestOf("N3TWO"), 0);
}
