// Tables of any size: --tables and TABLES= at start-up, the push-out and
// FindPosit's move at 10,000 entries with the heard counts and the index
// following, backups bigger or smaller than the tables, the list screens
// paging through 10,000 entries, ordering and killing at that size, and
// the index against a plain scan after any sequence of the routines that
// move, write and replace entries.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/station.h"
#include "core/stationtable.h"
#include "core/tables.h"
#include "core/text.h"
#include "core/version.h"
#include "files/backup.h"
#include "files/beaconlog.h"
#include "lists/lists.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/ops_helpers.h"
#include "top/top.h"

namespace {

const char* const kOwnLatest = "N0CALL    221200 @221200/KVOR " KVOR_VERSION " on line.";
const char* const kOwnPosit = "N0CALL    221200 @221200/4000.00N/07500.00W-Home";

// Station i's call, a different one for every i.
std::string CallOf(int i) { return "K" + std::to_string(i) + (i % 3 ? "AB" : "-9"); }

// The count a station has in a slot: made from its call, so that a count
// that ends up on another station's entry shows.
int16_t CountFor(const std::string& call9, int slot) {
    unsigned h = 7;
    for (char c : RTrim(call9)) h = h * 31 + static_cast<unsigned char>(c);
    return int16_t(h % 1000 + unsigned(slot));
}

std::string Key(int table, int i) {
    return table == 0 ? S.LatestList[i].Field(1, 9) : S.PositList[i].Field(1, 9);
}

// The first entry of 0..count whose columns 1-9 hold call, the slow way.
int ScanFor(int table, const std::string& call) {
    const std::string key = Pad(Left(call, 9), 9);
    const int count = table == 0 ? S.LatestCount : S.PositCount;
    for (int i = 0; i <= count; i++)
        if (Key(table, i) == key) return i;
    return -1;
}

}  // namespace

class BigTables : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        S.LatestList[0] = kOwnLatest;
        S.PositList[0] = kOwnPosit;
    }
    // n new stations in LATEST, as the receive loop makes them, with their
    // counts in slots 1..HourSlot.
    static void HearLatest(int from, int to) {
        for (int i = from; i <= to; i++) {
            NewLatestEntry(Pad(CallOf(i), 10));
            for (int s = 1; s <= S.HourSlot; s++) S.HeardCount[s][S.CurLatest] = CountFor(CallOf(i), s);
        }
    }
    static void HearPosits(int from, int to) {
        for (int i = from; i <= to; i++) {
            NewPositEntry(Pad(CallOf(i), 10));
            S.PositList[S.CurPosit].SetField(18, "!******/4000.00N/07500.00W-");
        }
    }
    // Whether LATEST holds the stations first..last in order, each with its
    // counts, and the index finds each of them there.
    static void ExpectLatest(int first, int last) {
        ASSERT_EQ(S.LatestCount, last - first + 1);
        for (int i = 1; i <= S.LatestCount; i++) {
            const std::string call = CallOf(first + i - 1);
            ASSERT_EQ(RTrim(Key(0, i)), call) << i;
            for (int s = 1; s <= S.HourSlot; s++) ASSERT_EQ(S.HeardCount[s][i], CountFor(call, s)) << i << "/" << s;
        }
        for (int i = first; i <= last; i += 97) {
            FindLatest(CallOf(i));
            EXPECT_EQ(S.CurLatest, i - first + 1) << CallOf(i);
        }
        FindLatest(CallOf(first - 1));   // pushed out, or never heard
        EXPECT_EQ(S.CurLatest, -1);
    }
    static std::string Lines(const std::string& text, size_t from, size_t n) {
        std::string out;
        size_t at = 0;
        for (size_t k = 0; k < from; k++) at = text.find("\r\n", at) + 2;
        for (size_t k = 0; k < n; k++) {
            size_t end = text.find("\r\n", at);
            out += text.substr(at, end - at) + "\n";
            at = end + 2;
        }
        return out;
    }
};

TEST_F(BigTables, TodaysSizesWithoutTheOptionOrTheSetting) {
    // A fresh station and one started without a size are today's.
    for (int pass = 0; pass < 2; pass++) {
        if (pass == 1) {
            WriteFile("MAPLIST.map", "39\r\n76\r\n64\r\n0\r\n");
            TestPlatform::Type("k1abc\nn\nn\n\n");
            StartUp();
        }
        EXPECT_EQ(S.MaxLatest, 80);
        EXPECT_EQ(S.MaxPosits, 60);
        EXPECT_EQ(S.MaxAll, 99);
        EXPECT_EQ(S.MaxTrack, 199);
        EXPECT_EQ(S.LatestList.Rows(), 82);
        EXPECT_EQ(S.PositList.Rows(), 62);
        EXPECT_EQ(S.PositMark.Rows(), 62);
        EXPECT_EQ(S.AllList.Rows(), 100);
        EXPECT_EQ(S.TrackList.Rows(), 200);
        EXPECT_EQ(S.HeardCount.Rows(), 26);
        EXPECT_EQ(S.HeardCount[0].Rows(), 81);
    }
}

TEST_F(BigTables, ThePushOutAtTenThousandTakesTheOldestWithItsCounts) {
    SizeTables(10000);
    EXPECT_EQ(S.MaxAll, 10019);
    EXPECT_EQ(S.MaxTrack, 30019);
    S.HourSlot = 3;
    for (int s = 1; s <= 3; s++) S.HeardCount[s][0] = int16_t(9 + s);
    HearLatest(1, 10000);
    ExpectLatest(1, 10000);
    // The 10,001st pushes out the first; the second is the oldest now.
    HearLatest(10001, 10001);
    EXPECT_EQ(S.CurLatest, 10000);
    EXPECT_EQ(S.LatestList[10000].Field(11, 10), "221200 NEW");
    EXPECT_TRUE(S.LatestList[10001].Blank());
    FindLatest(CallOf(1));
    EXPECT_EQ(S.CurLatest, -1);
    ExpectLatest(2, 10001);
    // Many more, the table turning over more than twice: every station in
    // its place, each with its own counts, the own counts untouched.
    HearLatest(10002, 35000);
    ExpectLatest(25001, 35000);
    for (int s = 1; s <= 3; s++) EXPECT_EQ(S.HeardCount[s][0], 9 + s);
    FindLatest("N0CALL");
    EXPECT_EQ(S.CurLatest, 0);
}

TEST_F(BigTables, FindPositMovesAnEntryToTheEndAndTheIndexFollows) {
    SizeTables(10000);
    HearPosits(1, 10000);
    S.Hooked = true;
    S.HookedIndex = 7000;
    S.AlarmIndex = 2;
    // The order the table must keep: the oldest report first, a station
    // moved to the end when it reports again more than a page from it.
    std::vector<int> order(10000);
    for (int i = 0; i < 10000; i++) order[size_t(i)] = i + 1;
    auto hear = [&](int station) {
        FindPosit(CallOf(station));
        auto at = std::find(order.begin(), order.end(), station);
        ASSERT_NE(at, order.end());
        const int was = int(at - order.begin()) + 1;
        if (S.PositCount - 16 > was) {
            order.erase(at);
            order.push_back(station);
            EXPECT_EQ(S.CurPosit, 10000) << station;
        } else {
            EXPECT_EQ(S.CurPosit, was) << station;
        }
    };
    hear(5000);
    EXPECT_EQ(RTrim(Key(1, 5000)), CallOf(5001));
    EXPECT_EQ(RTrim(Key(1, 10000)), CallOf(5000));
    EXPECT_TRUE(S.PositList[10001].Blank());
    EXPECT_EQ(S.HookedIndex, 6999);   // the hooked station moved down with the rest
    EXPECT_EQ(S.AlarmIndex, 2);
    hear(10000);   // on the last page: it stays
    hear(5000);
    std::mt19937 rng(5);
    for (int k = 0; k < 3000; k++) hear(int(rng() % 10000) + 1);
    for (int i = 1; i <= 10000; i++) ASSERT_EQ(RTrim(Key(1, i)), CallOf(order[size_t(i - 1)])) << i;
    for (int k = 0; k < 200; k++) {
        const int station = int(rng() % 10000) + 1;
        const int expect = ScanFor(1, CallOf(station));
        FindPosit(CallOf(station));
        EXPECT_EQ(S.CurPosit, S.PositCount - 16 > expect ? 10000 : expect);
    }
    // The first new station pushes out the oldest report.
    const int oldest = order[0];
    HearPosits(10001, 10001);
    FindPosit(CallOf(oldest));
    EXPECT_EQ(S.CurPosit, -1);
    EXPECT_EQ(RTrim(Key(1, 1)), CallOf(order[1]));
}

TEST_F(BigTables, ABackupOfTenThousandLoadsItsNewestIntoTodaysTablesAndBack) {
    SizeTables(10000);
    S.HourSlot = 2;
    S.HeardCount[1][0] = 10;
    S.HeardCount[2][0] = 11;
    HearLatest(1, 10000);
    HearPosits(1, 10000);
    for (int i = 1; i <= 5000; i++) S.AllList[i] = Pad(CallOf(i), 10) + "221100 >beacon " + std::to_string(i);
    S.AllCount = 5000;
    S.Range = 64;
    TestPlatform::Type("BIG\n");
    ASSERT_TRUE(SaveSituationAs("X.BK"));
    const std::string big = ReadFile("BIG.BK");
    EXPECT_EQ(big.substr(0, 45), " 10000" + std::string(8, ' ') + " 10000" + std::string(8, ' ') + " 5000" +
                                     std::string(9, ' ') + " 2 ");

    // Today's tables: the newest of each, the LATEST entries with their
    // counts, and row 25 says what was left out.
    S = Station{};
    RefreshTimeGroups();
    S.LatestList[0] = kOwnLatest;
    S.PositList[0] = kOwnPosit;
    Press(Ctrl('L'), "BIG\n");
    EXPECT_EQ(S.CurrentScreen, "LATEST");
    EXPECT_EQ(Row(25), "Tables too small, oldest left out: 9920 LATEST, 9940 POSITS, 4902 ALL");
    EXPECT_EQ(Pixel(0, 14 * 24), 12);
    ExpectLatest(9921, 10000);
    EXPECT_EQ(S.HeardCount[1][0], 10);
    EXPECT_EQ(S.HeardCount[2][0], 11);
    ASSERT_EQ(S.PositCount, 60);
    for (int i = 1; i <= 60; i++) ASSERT_EQ(RTrim(Key(1, i)), CallOf(9940 + i));
    ASSERT_EQ(S.AllCount, 98);
    EXPECT_EQ(RTrim(S.AllList[1].Field(1, 9)), CallOf(4903));
    EXPECT_EQ(RTrim(S.AllList[98].Field(1, 9)), CallOf(5000));
    // The loaded situation saved is the tail of the big one.
    TestPlatform::Type("SMALL\n");
    ASSERT_TRUE(SaveSituationAs("X.BK"));
    const std::string small = ReadFile("SMALL.BK");
    EXPECT_EQ(Lines(small, 2, 80), Lines(big, 2 + 9920, 80));
    EXPECT_EQ(Lines(small, 82, 60), Lines(big, 2 + 10000 + 9940, 60));

    // Back into tables of 10,000: all of it, nothing said.
    S = Station{};
    RefreshTimeGroups();
    SizeTables(10000);
    S.LatestList[0] = kOwnLatest;
    S.PositList[0] = kOwnPosit;
    Press(Ctrl('L'), "SMALL\n");
    EXPECT_EQ(Row(25), "");
    EXPECT_EQ(S.LatestCount, 80);
    EXPECT_EQ(S.PositCount, 60);
    Press(Ctrl('L'), "BIG\n");
    EXPECT_EQ(Row(25), "");
    EXPECT_EQ(S.LatestCount, 10000);
    EXPECT_EQ(S.AllCount, 5000);
    TestPlatform::Type("AGAIN\n");
    ASSERT_TRUE(SaveSituationAs("X.BK"));
    EXPECT_EQ(ReadFile("AGAIN.BK"), big);
}

TEST_F(BigTables, ABackupBiggerThanTheTablesStaysOnTheWayOut) {
    std::string file = " 100           0             0             0 \r\n 40  75  64 \r\n";
    for (int i = 1; i <= 100; i++) file += Pad(CallOf(i), 10) + "221100 >x\r\n";
    WriteFile("BACKUP.BK", file);
    Press(Alt(Scan::AltL));
    EXPECT_EQ(S.LatestCount, 80);
    EXPECT_EQ(Row(25), "Tables too small, oldest left out: 20 LATEST");
    EXPECT_TRUE(QuitQuietly());
    EXPECT_EQ(ReadFile("BACKUP.BK"), file);
    EXPECT_TRUE(Exists("BK221200.BK"));
    const auto& lines = TestPlatform::TerminalLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "BACKUP.BK did not fit the tables in this run and is kept; the situation is in BK221200.BK"),
              lines.end());
}

// A list of ALL as full as its table: the next beacon went past the end
// of the list before the beacon log took it.
TEST_F(BigTables, AFullAllListLoadsOneShortAndTheNextBeaconIsLogged) {
    std::string file = " 0             0             99            0 \r\n 40  75  64 \r\n";
    for (int i = 1; i <= 99; i++) file += Pad(CallOf(i), 10) + "221100 >beacon " + std::to_string(i) + "\r\n";
    WriteFile("FULL.BK", file);
    ASSERT_TRUE(LoadSituationFile("FULL"));
    EXPECT_EQ(S.AllCount, 98);
    EXPECT_EQ(S.LeftOutNote, "Tables too small, oldest left out: 1 ALL");
    EXPECT_EQ(RTrim(S.AllList[1].Field(1, 9)), CallOf(2));
    // The 99th entry: the log is written (the entry about to take the new
    // beacon last) and the newest ten stay.
    AllAppend();
    S.AllList[S.AllCount] = "K9ZZZ     221200 >the next";
    EXPECT_EQ(S.AllCount, 10);
    EXPECT_EQ(RTrim(S.AllList[9].Field(1, 9)), CallOf(99));
    EXPECT_EQ(Lines(ReadFile("BL221200.LOG"), 97, 2), RTrim(Pad(CallOf(99), 10) + "221100 >beacon 99") + "\n\n");
}

TEST_F(BigTables, TheListsPageThroughTenThousand) {
    SizeTables(10000);
    S.HourSlot = 2;
    for (int s = 1; s <= 2; s++) S.HeardCount[s][0] = int16_t(10 + s);
    HearLatest(1, 10000);
    HearPosits(1, 10000);
    S.ListStart = 9990;
    Press("L");
    EXPECT_EQ(S.ListEnd, 10000);
    EXPECT_EQ(RTrim(Row(6).substr(0, 9)), CallOf(9990));
    EXPECT_EQ(RTrim(Row(16).substr(0, 9)), CallOf(10000));
    // A page number of three digits ends in the last column.
    EXPECT_EQ(RowAt(5, 68, 13), "Pg 626 of 626");
    Press(ExtKey(Scan::PgDn));
    EXPECT_EQ(S.ListStart, 9990);
    Press(ExtKey(Scan::PgUp));
    EXPECT_EQ(S.ListStart, 9974);
    EXPECT_EQ(RTrim(Row(6).substr(0, 9)), CallOf(9974));
    EXPECT_EQ(RowAt(5, 68, 13), "Pg 625 of 626");
    // WHEN: the counts of the stations on its rows.
    Press("W");
    EXPECT_EQ(Row(6), Pad(CallOf(9974), 10) + Right(NumStr(CountFor(CallOf(9974), 2)), 2) + " " +
                          Right(NumStr(CountFor(CallOf(9974), 1)), 2));
    // POSITS.
    S.PositListStart = 9984;
    Press("P");
    EXPECT_EQ(RTrim(Row(22).substr(0, 9)), CallOf(10000));
    EXPECT_EQ(RowAt(5, 68, 13), "Pg 625 of 626");
}

TEST_F(BigTables, OrderingAndKillingAtTenThousandKeepTheCounts) {
    SizeTables(10000);
    S.HourSlot = 2;
    HearLatest(1, 10000);
    // Days 20 to 23 and a few times each: many equal time groups.
    std::mt19937 rng(3);
    std::map<std::string, std::string> heard;
    for (int i = 1; i <= 10000; i++) {
        const std::string tg = std::to_string(20 + rng() % 4) + "10" + std::to_string(10 + rng() % 3);
        S.LatestList[i].SetField(11, tg);
        heard[CallOf(i)] = tg;
    }
    OrderLatest();
    ASSERT_EQ(S.LatestCount, 10000);
    // Latest last; among equal times the order they had (the first station
    // first), each with its counts.
    for (int i = 2; i <= 10000; i++) {
        const std::string a = S.LatestList[i - 1].Field(11, 6), b = S.LatestList[i].Field(11, 6);
        ASSERT_LE(a, b) << i;
        if (a == b) {
            ASSERT_LT(Val(RTrim(Key(0, i - 1)).substr(1)), Val(RTrim(Key(0, i)).substr(1))) << i;
        }
    }
    for (int i = 1; i <= 10000; i++) {
        const std::string call = RTrim(Key(0, i));
        for (int s = 1; s <= 2; s++) ASSERT_EQ(S.HeardCount[s][i], CountFor(call, s)) << i;
        ASSERT_EQ(S.LatestList[i].Field(11, 6), heard[call]);
    }
    // alt-K on the 22nd: the 20th goes, the 21st and 23rd stay.
    const std::vector<std::string> before = [] {
        std::vector<std::string> v;
        for (int i = 1; i <= S.LatestCount; i++) v.push_back(S.LatestList[i].Field(1, 9));
        return v;
    }();
    KillOldBeacons();
    std::vector<std::string> kept;
    for (const std::string& k : before)
        if (heard[RTrim(k)].substr(0, 2) != "20") kept.push_back(k);
    ASSERT_EQ(S.LatestCount, int(kept.size()));
    for (int i = 1; i <= S.LatestCount; i++) {
        ASSERT_EQ(Key(0, i), kept[size_t(i - 1)]);
        for (int s = 1; s <= 2; s++) ASSERT_EQ(S.HeardCount[s][i], CountFor(kept[size_t(i - 1)], s));
        FindLatest(kept[size_t(i - 1)]);
        ASSERT_EQ(S.CurLatest, i);
    }
}

// The index against a scan, after a random sequence of everything that
// moves, writes or replaces entries: new stations with the push-out,
// FindPosit's move, deletions, writes in place (a call written over
// another's, a record cleared), counts set by hand, ordering, killing,
// Zero Memory and a backup's load.
TEST_F(BigTables, TheIndexAgreesWithAScanThroughAnySequence) {
    SizeTables(120);
    S.HourSlot = 2;
    std::mt19937 rng(11);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto call = [&] { return pick(40) == 0 ? std::string("") : CallOf(pick(400) + 1); };
    for (int step = 0; step < 30000; step++) {
        switch (pick(14)) {
            case 0: case 1: case 2: {   // a station heard
                const std::string c = CallOf(pick(400) + 1);
                FindLatest(c);
                ASSERT_EQ(S.CurLatest, ScanFor(0, c));
                if (S.CurLatest < 0) {
                    NewLatestEntry(Pad(c, 10));
                    for (int s = 1; s <= 2; s++) S.HeardCount[s][S.CurLatest] = CountFor(c, s);
                }
                break;
            }
            case 3: case 4: case 5: {   // a position heard
                const std::string c = call();
                const int found = ScanFor(1, c);
                FindPosit(c);
                ASSERT_EQ(S.CurPosit, found > 0 && S.PositCount - 16 > found ? S.PositCount : found) << c;
                if (S.CurPosit >= 0) ASSERT_EQ(Key(1, S.CurPosit), Pad(c, 9));
                else NewPositEntry(Pad(c, 10));
                break;
            }
            case 6:
                if (S.LatestCount > 0) {
                    S.CurLatest = pick(S.LatestCount) + 1;
                    DeleteLatestEntry();
                }
                break;
            case 7:
                if (S.PositCount > 0) {
                    S.CurPosit = pick(S.PositCount) + 1;
                    DeletePositEntry();
                }
                break;
            case 8:   // a call written over another's, or the record cleared
                if (S.PositCount > 0) {
                    const int i = pick(S.PositCount) + 1;
                    if (pick(4) == 0) S.PositList[i].Clear();
                    else S.PositList[i].SetField(1, Pad(call(), 9));
                }
                break;
            case 9:   // a LATEST text rewritten, its time changed
                if (S.LatestCount > 0) {
                    Rec128& r = S.LatestList[pick(S.LatestCount) + 1];
                    r = r.Field(1, 10) + "2" + std::to_string(pick(3)) + "1100 >text " + std::to_string(step);
                }
                break;
            case 10:   // the count set by hand, as a placement does
                if (S.PositCount < S.MaxPosits && pick(2)) {
                    S.PositList[S.PositCount + 1] = Pad(call(), 10) + "221200 +******/4000.00N/07500.00W/object";
                    S.PositCount++;
                } else if (S.PositCount > 0) {
                    S.PositCount--;
                }
                break;
            case 11:
                if (pick(3)) OrderLatest();
                else KillOldBeacons();
                break;
            case 12:
                if (pick(20) == 0) Press(Alt(Scan::AltZ));
                break;
            default:
                if (pick(40) == 0) {
                    TestPlatform::Type("STEP\n");
                    ASSERT_TRUE(SaveSituationAs("X.BK"));
                    S.LatestCount = pick(S.LatestCount + 1);
                    ASSERT_TRUE(LoadSituationFile("STEP"));
                }
                break;
        }
        if (step % 250 == 0 || step > 29900) {
            for (int i = 1; i <= 400; i++) {
                FindLatest(CallOf(i));
                ASSERT_EQ(S.CurLatest, ScanFor(0, CallOf(i))) << step << " " << CallOf(i);
            }
            for (int i = 1; i <= S.LatestCount; i++) {
                const std::string c = Key(0, i);
                for (int s = 1; s <= 2; s++) ASSERT_EQ(S.HeardCount[s][i], CountFor(c, s)) << step << " " << c;
            }
        }
    }
}

// The configuration's TABLES=: read, refused whole when it names no size
// (saying why on the terminal), written only when a size was given.
TEST_F(BigTables, TablesIsANamedSettingWrittenOnlyWhenGiven) {
    const std::string file22 = "K1ABC     221200 @221200/4000.00N/07500.00W-\r\nCOM1:\r\nTNC\r\n 0 \r\n9600\r\n 0 \r\n"
                               " 40 \r\n 75 \r\n 64 \r\n\r\nRELAY\r\n\r\n 0 \r\n 0 \r\nNONE\r\n4800\r\n 0 \r\n 0 \r\n"
                               " 60 \r\n-1 \r\n 0 \r\n 0 \r\n";
    struct Case {
        const char* line;
        int tables;   // -1: the file is refused
    };
    const Case cases[] = {
        {"TABLES=10000", 10000}, {" TABLES = 500 ", 500}, {"TABLES=80", 80}, {"TABLES=50000", 50000},
        {"TABLES=79", -1},       {"TABLES=50001", -1},    {"TABLES=0", -1},  {"TABLES=abc", -1},
        {"TABLES=1e4", -1},      {"TABLES=", -1},         {"TABLES=-100", -1}, {"TABLES=100.5", -1},
        {"TABLES=+100", -1},     {"TABLES=999999999", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        S = Station{};
        const size_t said = TestPlatform::TerminalLines().size();
        WriteFile("CFIG212.KVO", file22 + c.line + "\r\n");
        ReadConfig();
        EXPECT_EQ(S.LastError, c.tables < 0 ? ErrBadFileNumber : 0);
        EXPECT_EQ(S.Tables, std::max(c.tables, 0));
        const std::vector<std::string> lines(TestPlatform::TerminalLines().begin() + long(said), TestPlatform::TerminalLines().end());
        if (c.tables < 0) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], "CFIG212.KVO: TABLES=" + Trim(std::string(c.line).substr(std::string(c.line).find('=') + 1)) +
                                    " is not a whole number of stations from 80 to 50000; the file is not used");
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
    // Written with the size in force, and only then.
    WriteFile("MAPLIST.map", "39\r\n76\r\n64\r\n0\r\n");
    for (int tables : {0, 2500}) {
        S = Station{};
        S.PositList[0] = "K1ABC     221200 @221200/4000.00N/07500.00W-";
        S.TncComPort = "NONE";
        SizeTables(tables);
        SaveConfig();
        const std::string text = ReadFile("CFIG212.KVO");
        EXPECT_EQ(text.find("TABLES="), tables ? text.size() - 13 : std::string::npos) << text;
        if (tables) {
            EXPECT_EQ(text.substr(text.size() - 13), "TABLES=2500\r\n");
        }
    }
}

TEST_F(BigTables, StartUpSizesTheTablesFromTheOptionBeforeTheFile) {
    WriteFile("MAPLIST.map", "39\r\n76\r\n64\r\n0\r\n");
    WriteFile("CFIG212.KVO", "K1ABC     221200 @221200/4000.00N/07500.00W-\r\nNONE\r\nTNC\r\n 0 \r\n9600\r\n 0 \r\n"
                             " 40 \r\n 75 \r\n 64 \r\n\r\nRELAY\r\n\r\n 0 \r\n 0 \r\nNONE\r\n4800\r\n 0 \r\n 0 \r\n"
                             " 60 \r\n-1 \r\n 0 \r\n 0 \r\nTABLES=500\r\n");
    StartUp();
    EXPECT_EQ(S.LastError, 0);
    EXPECT_EQ(S.Tables, 500);
    EXPECT_EQ(S.MaxLatest, 500);
    EXPECT_EQ(S.MaxPosits, 500);
    EXPECT_EQ(S.LatestList.Rows(), 502);
    EXPECT_EQ(S.PositList.Rows(), 502);
    EXPECT_EQ(S.PositMark.Rows(), 502);
    EXPECT_EQ(S.AllList.Rows(), 520);
    EXPECT_EQ(S.TrackList.Rows(), 1520);
    EXPECT_EQ(S.HeardCount[0].Rows(), 501);
    EXPECT_EQ(RTrim(S.PositList[0].Field(1, 9)), "K1ABC");   // the own entry the file gave stays
    // --tables comes first for its run, and alt-C S saves what is in force.
    S = Station{};
    S.TablesOption = 2000;
    Cls();
    StartUp();
    EXPECT_EQ(S.Tables, 2000);
    EXPECT_EQ(S.LatestList.Rows(), 2002);
    SaveConfig();
    const std::string text = ReadFile("CFIG212.KVO");
    EXPECT_EQ(text.substr(text.size() - 13), "TABLES=2000\r\n");
}

TEST(TablesOption, TheCommandLineRefusesASizeItCannotTake) {
    const std::string d = (std::filesystem::temp_directory_path() / ("kvor-tables-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(d);
    for (const char* bad : {"79", "50001", "lots", "1e4", "100.5"}) {
        SCOPED_TRACE(bad);
        const std::string cmd = std::string(KVOR_BINARY_DIR) + "/kvor --headless --dir " + d + " --com1 none --com2 none --tables " +
                                bad + " < /dev/null 2>" + d + "/err";
        const int rc = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2);
        std::FILE* f = std::fopen((d + "/err").c_str(), "r");
        ASSERT_TRUE(f);
        char buf[256] = {};
        std::fgets(buf, sizeof buf, f);
        std::fclose(f);
        EXPECT_EQ(std::string(buf), "kvor: --tables takes a whole number of stations from 80 to 50000, not \"" + std::string(bad) + "\"\n");
    }
    const std::string help = std::string(KVOR_BINARY_DIR) + "/kvor --help > " + d + "/help";
    ASSERT_EQ(std::system(help.c_str()), 0);
    std::FILE* f = std::fopen((d + "/help").c_str(), "r");
    ASSERT_TRUE(f);
    std::string text;
    char buf[256];
    while (std::fgets(buf, sizeof buf, f)) text += buf;
    std::fclose(f);
    EXPECT_NE(text.find("  --tables N         room for N stations (80 to 50000)"), std::string::npos);
    std::filesystem::remove_all(d);
}

TEST(CallIndexMap, AgreesWithAnOrderedMapThroughInsertsAndErasesThatCollide) {
    // Few distinct calls in a small array: long probe runs that wrap
    // round its end, and erases in their middle, which must shift back
    // exactly the entries whose home lies before the gap.
    std::mt19937 rng(23);
    for (int calls : {5, 40, 300}) {
        SCOPED_TRACE(calls);
        CallIndex index;
        index.Clear();
        std::map<std::string, int> want;
        auto key = [](int n) {
            std::string nine = "N" + std::to_string(n) + "X";
            nine.resize(9, ' ');
            return nine;
        };
        for (int step = 0; step < 20000; step++) {
            const std::string k = key(int(rng() % unsigned(calls)));
            const CallKey ck = KeyOfText(k.c_str());
            switch (rng() % 3) {
                case 0: {
                    bool added = false;
                    int& v = index.Emplace(ck, step, added);
                    EXPECT_EQ(added, !want.count(k));
                    if (added) want[k] = step;
                    EXPECT_EQ(v, want[k]);
                    break;
                }
                case 1:
                    index.Erase(ck);
                    want.erase(k);
                    break;
                default: {
                    const int* v = index.Find(ck);
                    ASSERT_EQ(v != nullptr, want.count(k) == 1) << k << " at step " << step;
                    if (v) {
                        EXPECT_EQ(*v, want[k]);
                    }
                }
            }
            ASSERT_EQ(index.Size(), want.size());
        }
        for (int n = 0; n < calls; n++) {
            const int* v = index.Find(KeyOfText(key(n).c_str()));
            ASSERT_EQ(v != nullptr, want.count(key(n)) == 1);
        }
    }
}
