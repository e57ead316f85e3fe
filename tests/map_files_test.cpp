// The map list and the map files: reading both formats, the choice of a
// map, the four slots and their replacement, and the files that are missing
// or bad.
#include "core/io.h"
#include "core/station.h"
#include "core/text.h"
#include "map/geometry.h"
#include "map/mapfiles.h"
#include "map/redraw.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/map_helpers.h"
#include "top/top.h"

// Each test writes a small map list or map file into the test directory, runs the real readers on
// it and checks the global station S and the screen. ReadMapList must come first: it sets the view
// and fills MapList, whose entries ChooseMap then weighs against that view to set ChosenMap.
// FindOrLoadMap takes the entry ChosenMap points to and leaves CurrentSlot on the slot to draw,
// reading the file only when no slot holds that name. Because S carries the list, the slots and
// the use counts from one call to the next, tests that run several rounds reset the parts they
// depend on.
class MapFiles : public MapTest {};

TEST_F(MapFiles, MapListGivesTheStartUpViewAndTheEntries) {
    WriteMapList(38.5f, 76.25f, "100", -5,
                 {"usa.map, 39, 96, 1800", "\"chesapeake bay.map\", 38.5, 76.3, 60", "dc.map,38.9,77.0,12"});
    ReadMapList();
    EXPECT_EQ(S.CentreLat, 38.5f);
    EXPECT_EQ(S.CentreLon, 76.25f);
    // The working range drops to 64 from the file's 100, while DefaultView keeps the 100, so the
    // two fields may differ right after reading.
    EXPECT_EQ(S.Range, 64);
    EXPECT_EQ(S.DefaultView.Range, 100);   // as read, not rounded
    EXPECT_EQ(S.DefaultView.Lat, 38.5f);
    EXPECT_EQ(S.DefaultView.Lon, 76.25f);
    EXPECT_EQ(S.TimeOffset, -5);
    EXPECT_EQ(S.CursorLat, 38.5f);
    EXPECT_EQ(S.CursorLon, 76.25f);
    // Entries count from 1, so MapCount is also the index of the last one. The quotes around the
    // second name are not part of MapName.
    ASSERT_EQ(S.MapCount, 3);
    EXPECT_EQ(S.MapList[1].MapName, "usa.map");
    EXPECT_EQ(S.MapList[1].MapSpan, 1800);
    EXPECT_EQ(S.MapList[2].MapName, "chesapeake bay.map");
    EXPECT_EQ(S.MapList[2].MapLat, 38.5f);
    EXPECT_EQ(S.MapList[3].MapName, "dc.map");
    EXPECT_EQ(S.MapList[3].MapLon, 77.0f);
    EXPECT_EQ(S.MapList[3].MapSpan, 12);
    EXPECT_EQ(S.LastError, 0);
}

// The single entry here is split as name, then two numbers, then the span on a third line. Fields
// are therefore read on across line ends, and the blank lines after it must not count as further
// entries.
TEST_F(MapFiles, HeaderValuesNeedNoComment) {
    // Values alone on their lines, entries spread over lines, blank lines
    // at the end: nothing is taken from the wrong line.
    WriteFile("MAPLIST.map", "39\n76.5\n128\n0\nusa.map,\n39, 96,\n1800\n\n\n");
    ReadMapList();
    EXPECT_EQ(S.CentreLat, 39);
    EXPECT_EQ(S.CentreLon, 76.5f);
    EXPECT_EQ(S.Range, 128);
    ASSERT_EQ(S.MapCount, 1);
    EXPECT_EQ(S.MapList[1].MapName, "usa.map");
    EXPECT_EQ(S.MapList[1].MapSpan, 1800);
}

// The same message has to reach both the screen and stderr. The rows are joined with line ends
// before the search, so each phrase looked for must fit on one screen row.
TEST_F(MapFiles, MissingMapListEndsTheStationSayingWhatIsMissing) {
    testing::internal::CaptureStderr();
    EXPECT_THROW(ReadMapList(), ProgramEnded);
    // Fetching the text also ends the capture, so failures reported further down reach the real
    // stderr again.
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(RowAt(1, 59, 20), "MAPLIST.map-NotFound");
    std::string screen;
    for (int r = 1; r <= 25; r++) screen += Row(r) + "\n";
    for (const std::string& text : {screen, err}) {
        EXPECT_NE(text.find("MAPLIST.map is missing from the station directory"), std::string::npos) << text;
        EXPECT_NE(text.find("kvor --new-station DIR"), std::string::npos) << text;
        EXPECT_NE(text.find("the map files it names"), std::string::npos) << text;
    }
    EXPECT_NE(err.find(dir.substr(dir.rfind('/') + 1)), std::string::npos) << err;
}

TEST_F(MapFiles, MapListWithoutAPositiveRangeIsMarkedBad) {
    for (std::string range : {"0", "-8", "range", ""}) {
        // A new station and a blank screen for each bad range, so that neither a mark nor a range
        // left from the round before can satisfy the checks.
        S = Station{};
        Cls();
        WriteMapList(39, 76, range, 0, {"usa.map, 39, 96, 1800"});
        ReadMapList();
        EXPECT_EQ(RowAt(1, 59, 16), "MAPLIST.map-Bad#") << range;
        EXPECT_EQ(S.LastError, 0);
        // The station keeps its own range and goes on with the list.
        EXPECT_EQ(S.Range, 64) << range;
        EXPECT_EQ(S.DefaultView.Range, 64);
        EXPECT_EQ(S.CentreLat, 39);
        EXPECT_EQ(S.MapCount, 1);
        ShowMap();
        EXPECT_EQ(RowAt(25, 16, 25), "|<-- 64 Statute Mi -->  |");
    }
}

// The warning and the limit are separate: 68 entries bring the warning but are all kept, while of
// 75 only the first 70 are stored. The last stored entry is then m70.map, which shows that the
// surplus is dropped from the end.
TEST_F(MapFiles, SixtyEightEntriesBringTheWarning) {
    for (int n : {67, 68, 75}) {
        S = Station{};
        Cls();
        std::vector<std::string> entries;
        for (int i = 1; i <= n; i++) entries.push_back("m" + std::to_string(i) + ".map, 39, 76, 100");
        WriteMapList(39, 76, "64", 0, entries);
        ReadMapList();
        bool warned = Row(12) == Spaces(24) + "Too many MAPS in MAPLIST.map file";
        EXPECT_EQ(warned, n >= 68) << n;
        if (warned) {
            EXPECT_EQ(Row(14), Spaces(15) + "Remove mapnames for maps you dont need from the file.");
        }
        EXPECT_EQ(S.MapCount, std::min(n, 70)) << n;
        EXPECT_EQ(S.MapList[S.MapCount].MapName, "m" + std::to_string(S.MapCount) + ".map");
    }
}

class MapChoice : public MapTest {};

TEST_F(MapChoice, TheLastFittingEntryWinsAndSevenSwitchesBack) {
    WriteMapList(39, 76, "64", 0, {"a.map, 39, 76, 600", "b.map, 39, 76, 120", "c.map, 39, 76, 30"});
    ReadMapList();
    ChooseMap();
    // The view sits on the centre of all three maps, so only the range of 64 counts: it fits in
    // 600 and in 120 but not in 30. Entry 2 is the last that fits, and entry 1, which fits too, is
    // left as the alternative.
    EXPECT_EQ(S.ChosenMap, 2);
    EXPECT_EQ(S.AltMap, 1);
    EXPECT_EQ(S.CurrentScreen, "MAP");
    S.ShowAll = false;
    S.LastKeyTime = Timer();   // no read-out over the map's name
    // The swap exchanges ChosenMap and AltMap, so a second one restores the first choice. It also
    // turns ShowAll back on.
    SwapMaps();
    EXPECT_EQ(S.ChosenMap, 1);
    EXPECT_TRUE(S.ShowAll);
    EXPECT_EQ(Row(2), " a.map");
    SwapMaps();
    EXPECT_EQ(S.ChosenMap, 2);
    EXPECT_EQ(Row(2), " b.map");
}

TEST_F(MapChoice, SevenFromAListScreenShowsTheMap) {
    WriteMapList(39, 76, "64", 0, {"a.map, 39, 76, 600", "b.map, 39, 76, 120"});
    ReadMapList();
    ChooseMap();
    S.CurrentScreen = Screens::Latest;
    SwapMaps();
    EXPECT_EQ(S.CurrentScreen, "MAP");
}

// The view lies 29 degrees of latitude, or 1740 minutes, from both maps, far beyond their spans.
// Entry 1 is the fallback, and AltMap is set beforehand to show that a failed search leaves it
// alone.
TEST_F(MapChoice, AViewNoEntryContainsUsesTheFirst) {
    WriteMapList(10, 10, "64", 0, {"a.map, 39, 76, 600", "b.map, 39, 76, 120"});
    ReadMapList();
    S.AltMap = 2;
    ChooseMap();
    EXPECT_EQ(S.ChosenMap, 1);
    EXPECT_EQ(S.AltMap, 2);
}

TEST_F(MapChoice, LongitudeCountsLessAtHighLatitude) {
    // At latitude 60 one degree of longitude adds 30 minutes: 30 + 64 < 95
    // but not < 94.
    WriteMapList(60, 0, "64", 0, {"first.map, 60, 0, 100000", "fits.map, 60, 1, 95", "tight.map, 60, 1, 94"});
    ReadMapList();
    ChooseMap();
    EXPECT_EQ(S.ChosenMap, 2);
    EXPECT_NEAR(S.CosCentreLat, 0.5f, 0.0001f);
    // The same difference in latitude counts in full.
    WriteMapList(60, 0, "64", 0, {"first.map, 60, 0, 100000", "north.map, 61, 0, 95"});
    S = Station{};
    ReadMapList();
    ChooseMap();
    // One degree of latitude is 60 minutes without any cosine, and 60 + 64 = 124 is over 95, so
    // north.map does not fit and first.map remains.
    EXPECT_EQ(S.ChosenMap, 1);
}

// Seven maps with the same centre and span but scales from 100 to 700, so a slot's Scale tells
// which file it was filled from. Load sets ChosenMap directly, because ChooseMap would settle on
// one entry for this view and the tests need to load each by number.
class MapSlots : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        std::vector<std::string> entries;
        for (int i = 1; i <= 7; i++) {
            entries.push_back("m" + std::to_string(i) + ".map, 39, 76, 100");
            WriteFile("m" + std::to_string(i) + ".map", MapHeader(39, 76, std::to_string(i * 100)) + "0,0,11\r\n" +
                                                            "10,10\r\n20,20\r\n0,-1,0\r\n");
        }
        WriteMapList(39, 76, "64", 0, entries);
        ReadMapList();
    }
    void Load(int entry) {
        S.ChosenMap = entry;
        FindOrLoadMap();
    }
    std::vector<std::string> Names() {
        std::vector<std::string> n;
        for (auto& s : S.MapSlot) n.push_back(s.SlotName);
        return n;
    }
};

TEST_F(MapSlots, SlotsFillInOrderAndALoadedMapIsNotReadAgain) {
    for (int i = 1; i <= 4; i++) {
        Load(i);
        EXPECT_EQ(S.CurrentSlot, i - 1);
        EXPECT_EQ(Row(25), "   ******   LOADING  NEW  MAP  (m" + std::to_string(i) + ".map)  INTO  ON-LINE  MEMORY   ******");
    }
    // A NextSlot of 4 is one past the last slot: none is free, and the next new map has to replace
    // one.
    EXPECT_EQ(S.NextSlot, 4);
    EXPECT_EQ(S.MapSlot[2].Scale, 300);
    // Found in memory: no banner and no reading (the file is gone).
    Cls();
    KillFile("m2.map");
    Load(2);
    EXPECT_EQ(S.CurrentSlot, 1);
    EXPECT_EQ(Row(25), "");
    // The pen-up record, two points and the end record, still held from the first load.
    EXPECT_EQ(S.MapSlot[1].PointCount, 4);
}

TEST_F(MapSlots, AFifthMapReplacesTheLeastUsed) {
    for (int i = 1; i <= 4; i++) Load(i);
    int counts[4] = {5, 2, 2, 7};
    for (int s = 0; s < 4; s++) S.MapSlot[s].UseCount = counts[s];
    // Slots 1 and 2 tie at 2 uses, and the lower index gives way. A replacement also sets the
    // counts of all four slots back to 1, so earlier use does not protect a map for good.
    Load(5);
    EXPECT_EQ(S.CurrentSlot, 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"m1.map", "m5.map", "m3.map", "m4.map"}));
    for (auto& s : S.MapSlot) EXPECT_EQ(s.UseCount, 1);
    // The next new map goes into the next slot without a comparison.
    S.MapSlot[2].UseCount = 50;
    Load(6);
    EXPECT_EQ(S.CurrentSlot, 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"m1.map", "m5.map", "m6.map", "m4.map"}));
    EXPECT_EQ(S.NextSlot, 3);
}

// A search for the minimum that started from a fixed ceiling below 12000 would find no slot with
// these counts. The smallest, in slot 3, must still be picked.
TEST_F(MapSlots, CountsBeyondAnyLimitStillFindASlot) {
    for (int i = 1; i <= 4; i++) Load(i);
    int counts[4] = {20000, 15000, 30000, 12000};
    for (int s = 0; s < 4; s++) S.MapSlot[s].UseCount = counts[s];
    Load(5);
    EXPECT_EQ(S.CurrentSlot, 3);
    EXPECT_EQ(S.MapSlot[3].SlotName, "m5.map");
}

TEST_F(MapSlots, EveryRedrawCountsItsSlot) {
    Load(1);
    int before = S.MapSlot[0].UseCount;
    S.Range = 0.125f;   // too fine for the map's lines: counted all the same
    RedrawMap();
    RedrawMap();
    EXPECT_EQ(S.MapSlot[0].UseCount, before + 2);
}

TEST_F(MapSlots, AMissingMapDrawsSlotZeroAndIsTriedAgain) {
    Load(1);
    Load(2);
    KillFile("m3.map");
    Load(3);
    EXPECT_EQ(RowAt(1, 59, 15), "m3.map-NotFound");
    EXPECT_EQ(S.LastError, 0);
    EXPECT_EQ(S.CurrentSlot, 0);
    // A failed load uses up no slot: NextSlot stays at 2, and that is where m3.map goes once its
    // file exists.
    EXPECT_EQ(S.NextSlot, 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"m1.map", "m2.map", "", ""}));
    // The redraw keeps the mark on screen; the next one tries again.
    S.CentreLat = 39;
    S.CentreLon = 76;
    S.ChosenMap = 3;
    S.LastKeyTime = Timer();   // no read-out over the map's name
    ShowMapNoChoice();
    EXPECT_EQ(RowAt(1, 59, 15), "m3.map-NotFound");
    EXPECT_EQ(Row(2), " m3.map");
    WriteFile("m3.map", MapHeader(39, 76, "300") + "0,0,11\r\n10,10\r\n20,20\r\n0,-1,0\r\n");
    ShowMapNoChoice();
    EXPECT_EQ(S.CurrentSlot, 2);
    EXPECT_EQ(RowAt(1, 59, 15), Spaces(15));
}

TEST_F(MapSlots, AMapWithoutScaleIsMarkedBadAndNotUsed) {
    Load(1);
    for (std::string scale : {"0", "none"}) {
        // The bad file's reference point, 40 and 80, differs from that of m1.map, so a header
        // written into slot 0 before the scale was checked would show up in RefLat below.
        WriteFile("m2.map", MapHeader(40, 80, scale) + "0,0,11\r\n10,10\r\n20,20\r\n0,-1,0\r\n");
        Cls();
        Load(2);
        EXPECT_EQ(RowAt(1, 59, 11), "m2.map-Bad#") << scale;
        EXPECT_EQ(S.LastError, 0);
        EXPECT_EQ(S.CurrentSlot, 0);
        // The slot stays nameless, so a later search by name cannot take it for a loaded m2.map.
        EXPECT_EQ(S.MapSlot[1].SlotName, "");
        // Slot 0 still holds its own map, whole.
        EXPECT_EQ(S.MapSlot[0].SlotName, "m1.map");
        EXPECT_EQ(S.MapSlot[0].RefLat, 39);
        EXPECT_EQ(S.MapSlot[0].Scale, 100);
        // Drawing it does not divide by the missing scale.
        S.ChosenMap = 2;
        ShowMapNoChoice();
        EXPECT_EQ(RowAt(1, 59, 11), "m2.map-Bad#");
    }
}

class MapFileFormat : public MapTest {
protected:
    // Writes the text as the only map of the list and loads it. The result refers to the slot
    // inside S, not to a copy, so it changes with any later load into that slot.
    const MapSlotData& LoadText(const std::string& text) {
        WriteMapList(39, 76, "64", 0, {"t.map, 39, 76, 100"});
        ReadMapList();
        WriteFile("t.map", text);
        S.ChosenMap = 1;
        FindOrLoadMap();
        return S.MapSlot[S.CurrentSlot];
    }
    // Records are counted from 1, and PointCount includes the end record, so the list returned
    // here ends with it.
    static std::vector<std::pair<int, int>> Records(const MapSlotData& m) {
        std::vector<std::pair<int, int>> r;
        for (int i = 1; i <= m.PointCount; i++) r.emplace_back(m.PointX[size_t(i)], m.PointY[size_t(i)]);
        return r;
    }
};

TEST_F(MapFileFormat, HeaderPointsPenUpsAndLabels) {
    const auto& m = LoadText(
        "48.25, reference latitude\r\n"
        "-12.5, reference longitude (east)\r\n"
        "600, per degree\r\n"
        "1, unused\r\n2\r\n3\r\n4\r\n"
        "17, a title line that looks like a number\r\n"
        "0,0,11, coast\r\n"
        "100,-200\r\n"
        "110,-210\r\n"
        "0,0,6\r\n"
        "300,400\r\n"
        "0,-1,0\r\n"
        "Muenchen Hauptbahnhof, 48.5, 12.5, 16\r\n"
        "Dorf, 48.1, -12.6, 4\r\n");
    EXPECT_EQ(m.SlotName, "t.map");
    EXPECT_EQ(m.RefLat, 48.25f);
    EXPECT_EQ(m.RefLon, -12.5f);
    EXPECT_EQ(m.Scale, 600);
    EXPECT_EQ(Records(m), (std::vector<std::pair<int, int>>{{0, 11}, {100, -200}, {110, -210}, {0, 6}, {300, 400}, {0, 0}}));
    ASSERT_EQ(m.LabelCount, 2);
    EXPECT_EQ(m.Labels[1].LabelText, "Muenchen Hau");
    EXPECT_EQ(m.Labels[1].LabelLat, 48.5f);
    EXPECT_EQ(m.Labels[1].LabelLon, 12.5f);
    EXPECT_EQ(m.Labels[1].LabelMaxRange, 16);
    EXPECT_EQ(m.Labels[2].LabelText, "Dorf        ");
    EXPECT_EQ(m.Labels[2].LabelLon, -12.6f);
}

// The file stops right after the end record. That record counts as a point, hence 3, and the
// absence of labels is no error.
TEST_F(MapFileFormat, NothingFollowsTheEndOfThePoints) {
    const auto& m = LoadText(MapHeader(39, 76, "100") + "0,0,11\r\n5,5\r\n0,-1,0\r\n");
    EXPECT_EQ(m.PointCount, 3);
    EXPECT_EQ(m.LabelCount, 0);
}

TEST_F(MapFileFormat, BigMapsAreLoadedWhole) {
    std::string t = MapHeader(39, 76, "1000");
    for (int i = 0; i < 30; i++) {
        t += "0,0,11\r\n";
        for (int j = 1; j <= 100; j++) t += std::to_string(j * 10) + "," + std::to_string(i * 10 + 1) + "\r\n";
    }
    t += "0,-1,0\r\n";
    for (int k = 0; k < 120; k++) t += "Place " + std::to_string(k) + ", 39, 76, 64\r\n";
    const auto& m = LoadText(t);
    // Thirty strokes of one pen-up and 100 points, plus the end record, make 3031. Record 3030 is
    // thus the last point of the last stroke, with X 100 * 10 and Y 29 * 10 + 1.
    EXPECT_EQ(m.PointCount, 30 * 101 + 1);
    EXPECT_EQ(m.PointX[3030], 1000);
    EXPECT_EQ(m.PointY[3030], 291);
    EXPECT_EQ(m.PointX[3031], 0);
    EXPECT_EQ(m.LabelCount, 120);
    EXPECT_EQ(m.Labels[120].LabelText, "Place 119   ");
}

// Both ends of the 16-bit range, -32768 and 32767, are still accepted. A record left out is
// replaced by a pen-up in the current colour, so the three bad lines appear as three extra {0, 11}
// entries.
TEST_F(MapFileFormat, RecordsThatDoNotFitSixteenBitsAreLeftOut) {
    const auto& m = LoadText(MapHeader(39, 76, "100") +
                             "0,0,11\r\n"
                             "100,100\r\n"
                             "40000,100\r\n"         // too far east
                             "200,200\r\n"
                             "300,-32769\r\n"        // too far north
                             "-32768,32767\r\n"
                             "abc,12\r\n"            // no number
                             "400,400\r\n"
                             "0,-1,0\r\n");
    // Each gap breaks the line there, so no stroke crosses it.
    EXPECT_EQ(Records(m), (std::vector<std::pair<int, int>>{{0, 11}, {100, 100}, {0, 11}, {200, 200}, {0, 11},
                                                            {-32768, 32767}, {0, 11}, {400, 400}, {0, 0}}));
}

TEST_F(MapFileFormat, TheNarrowScreenHalvesYWhenLoading) {
    // This has to be set before loading, because the halved values are what the slot stores in
    // PointY.
    S.YScale = 0.5f;
    const auto& m = LoadText(MapHeader(39, 76, "100") + "0,0,11\r\n10,101\r\n10,103\r\n0,-1,0\r\n");
    EXPECT_EQ(m.PointY[2], 50);   // nearest of 50.5, to even
    EXPECT_EQ(m.PointY[3], 52);   // 51.5
    EXPECT_EQ(m.PointY[1], 11);   // the colour is not scaled
}

TEST_F(MapFiles, BordersShowEveryMapsArea) {
    WriteMapList(39, 76, "64", 0, {"wide.map, 39, 76, 300", "mid.map, 39, 76, 100", "cb.map, 39, 76, 20"});
    ReadMapList();
    ChooseMap();
    ComputeScale();
    Cls();
    ShowMapBorders();
    // mid.map: half height 100 minutes = 1.6667 degrees = 260 pixels:
    // off the picture.  cb.map: 20 minutes, 52 pixels high, 65 wide.
    float h = 20 * S.PixPerDeg / 60, w = h / 400 * 640 * S.CosCentreLat;
    int top = int(Nearest(200 - h)), right = int(Nearest(320 + w));
    EXPECT_EQ(Pixel(320, top), 15);
    EXPECT_EQ(Pixel(right, 200), 15);
    // Its name ends at the box's lower right corner, inside it.
    int row = int(Nearest((200 + h) / 14)), col = int(Nearest((320 + w) / 8 - 6));
    EXPECT_EQ(RowAt(row, col, 6), "cb.map");
    // A map whose box lies off the screen prints no name.
    EXPECT_EQ(Count(13), 0);
    for (int r = 1; r <= 25; r++) EXPECT_EQ(Row(r).find("wide"), std::string::npos);
}

TEST_F(MapFiles, StartUpReadsTheMapListFirst) {
    WriteMapList(38.5f, 76.25f, "100", 0, {"usa.map, 39, 96, 1800"});
    // A configuration file whose view (40 N, 75 W, range 32) follows the
    // map list's.
    WriteFile("CFIG212.KVO", "N0CALL    121200 @121200/4800.00N/01200.00W-Home\r\nNONE\r\nTNC\r\n 0 \r\n9600\r\n"
                             " 0 \r\n 40 \r\n 75 \r\n 32 \r\n\r\nRELAY\r\n\r\n 0 \r\n 0 \r\nNONE\r\n4800\r\n 0 \r\n"
                             " 0 \r\n 60 \r\n-1 \r\n 0 \r\n");
    StartUp();
    EXPECT_EQ(S.MapCount, 1);
    // The two files give different views so that each field shows its source: the map list's goes
    // to DefaultView and the configuration's to StartupView, and neither may overwrite the other.
    EXPECT_EQ(S.DefaultView.Lat, 38.5f);
    EXPECT_EQ(S.DefaultView.Range, 100);
    EXPECT_EQ(S.StartupView.Lat, 40);
    EXPECT_EQ(S.StartupView.Lon, 75);
    EXPECT_EQ(S.StartupView.Range, 32);
    // Without it the station does not come up.
    S = Station{};
    // The configuration file is still in place, so it is the missing map list alone that ends the
    // start-up.
    KillFile("MAPLIST.map");
    testing::internal::CaptureStderr();
    EXPECT_THROW(StartUp(), ProgramEnded);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("MAPLIST.map is missing"), std::string::npos);
}

TEST_F(MapFiles, TheShippedMapsLoadWhole) {
    namespace fs = std::filesystem;
    const fs::path maps = fs::path(KVOR_SOURCE_DIR) / "maps";
    if (!fs::exists(maps / "MAPLIST.map")) GTEST_SKIP() << "no maps in this tree";
    // ReadMapList and the loader look in the test directory, so the maps are copied there. Without
    // options copy_file throws on a directory or an existing target, so the maps folder must hold
    // plain files only.
    for (const auto& f : fs::directory_iterator(maps)) fs::copy_file(f.path(), dir + "/" + f.path().filename().string());
    ReadMapList();
    ASSERT_GT(S.MapCount, 0);
    for (int i = 1; i <= S.MapCount; i++) {
        // Every map is sent to slot 0, emptied first. The other slots are never filled, so no map
        // is found in memory, and a failed load cannot pass on the data of the map before it.
        S.NextSlot = 0;
        S.ChosenMap = i;
        S.MapSlot[0] = MapSlotData{};
        FindOrLoadMap();
        const MapSlotData& m = S.MapSlot[0];
        // An empty mark means the file was neither reported missing nor marked bad.
        EXPECT_EQ(S.MapFileMark, "") << S.MapList[i].MapName;
        EXPECT_EQ(m.SlotName, S.MapList[i].MapName);
        EXPECT_NE(m.Scale, 0);
        EXPECT_GT(m.PointCount, 100) << m.SlotName;
        EXPECT_EQ(m.PointX[1], 0) << m.SlotName;   // it starts with a pen-up record
        EXPECT_EQ(m.PointX[size_t(m.PointCount)], 0);
        EXPECT_GT(m.LabelCount, 0) << m.SlotName;
    }
}
