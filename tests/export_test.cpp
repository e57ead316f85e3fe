// kvor-export: full times from the station's time groups, records as
// points, backups and track histories, the XML text, and the documents read
// back by gpsbabel.
#include <gtest/gtest.h>

#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/text.h"
#include "tools/export/export.h"

using namespace kvorexport;
namespace fs = std::filesystem;

namespace {

// The tables write their UTC times with this, to the minute; a case that needs seconds adds them
// to the result, as in T(...) + 59.
int64_t T(int y, int mo, int d, int h, int mi) { return CivilSeconds(y, mo, d, h, mi); }

}  // namespace

TEST(ExportTime, ADayAndTimeTakeTheLatestMonthNotAfterTheLimit) {
    struct Case { const char* name; int day, hour, minute; int64_t limit, want; };
    // The day and time are tried in the limit's month and then in earlier ones, passing over
    // months without that day. With the limit at 5 December, 31 December is too late and November
    // has no 31st, so 31 October is the answer. A day, hour or minute out of range gives -1
    // instead of rolling over into the next unit.
    const Case cases[] = {
        {"earlier the same day", 22, 11, 59, T(2026, 12, 22, 12, 0), T(2026, 12, 22, 11, 59)},
        {"the limit itself", 22, 12, 0, T(2026, 12, 22, 12, 0), T(2026, 12, 22, 12, 0)},
        {"a minute later: a month before", 22, 12, 1, T(2026, 12, 22, 12, 0), T(2026, 11, 22, 12, 1)},
        {"across the new year", 31, 23, 0, T(2027, 1, 1, 0, 30), T(2026, 12, 31, 23, 0)},
        {"the 31st, skipping a month of 30 days", 31, 8, 0, T(2026, 12, 5, 0, 0), T(2026, 10, 31, 8, 0)},
        {"the 29th of February of a leap year", 29, 6, 0, T(2028, 3, 10, 0, 0), T(2028, 2, 29, 6, 0)},
        {"the 30th before March 1st: January", 30, 6, 0, T(2027, 3, 1, 0, 0), T(2027, 1, 30, 6, 0)},
        {"day 0", 0, 6, 0, T(2026, 12, 22, 0, 0), -1},
        {"day 32", 32, 6, 0, T(2026, 12, 22, 0, 0), -1},
        {"hour 24", 22, 24, 0, T(2026, 12, 22, 0, 0), -1},
        {"minute 60", 22, 0, 60, T(2026, 12, 22, 0, 0), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LatestAtOrBefore(c.day, c.hour, c.minute, c.limit), c.want) << c.name;
    EXPECT_EQ(IsoTime(T(2026, 12, 22, 17, 5)), "2026-12-22T17:05:00Z");
    // The added 5 seconds show that the seconds are printed from the value, and the small numbers
    // that each part is padded to two digits.
    EXPECT_EQ(IsoTime(T(1999, 1, 2, 3, 4) + 5), "1999-01-02T03:04:05Z");
}

TEST(ExportTime, LocalGroupsTakeTheOffsetAndUtcGroupsDoNot) {
    TimeContext ctx;
    ctx.OffsetHours = -5;
    ctx.WrittenUtc = T(2026, 12, 22, 17, 10);   // 12:10 local
    struct Case { const char* name; std::string group; bool utc; double offset; bool zulu; int64_t want; };
    // UTC is local time minus the offset: 12:05 at -5 is 17:05, and 22:40 at +5.5 is 17:10. The
    // shift can change the day, as 23:00 on the 21st at -5 is 04:00 on the 22nd. With the PC clock
    // on UTC the offset of -5 is left unused, so 12:05 stays 12:05.
    const Case cases[] = {
        {"local, UTC-5", "221205", false, -5, false, T(2026, 12, 22, 17, 5)},
        {"UTC", "221658", true, -5, false, T(2026, 12, 22, 16, 58)},
        // Later than the file by up to a day still counts as the same month
        // (a clock a little ahead, a zone the station does not know).
        {"UTC, an hour after the file", "221810", true, -5, false, T(2026, 12, 22, 18, 10)},
        {"India, UTC+5:30", "222240", false, 5.5, false, T(2026, 12, 22, 17, 10)},
        {"the PC clock on UTC", "221205", false, -5, true, T(2026, 12, 22, 12, 5)},
        {"local, yesterday evening", "212300", false, -5, false, T(2026, 12, 22, 4, 0)},
        {"stars: no time", "******", false, -5, false, -1},
        {"blanks: no time", "      ", true, -5, false, -1},
        {"five digits: no time", "22120", true, -5, false, -1},
    };
    for (const Case& c : cases) {
        // One context serves all the cases, so both fields are set every time; a value left by the
        // case before would shift the next result. WrittenUtc stays the same throughout.
        ctx.OffsetHours = c.offset;
        ctx.ZuluClock = c.zulu;
        EXPECT_EQ(GroupTime(c.group, c.utc, ctx), c.want) << c.name;
    }
}

TEST(ExportTime, AFileWasWrittenWhenItsNameAndModificationTimeSay) {
    TimeContext ctx;
    ctx.OffsetHours = -5;
    const int64_t mtime = T(2026, 12, 22, 17, 10);
    struct Case { const char* name; std::string file; int64_t mtime; std::string date; int64_t want; };
    // The digits in TK221210 are day 22, 12:10 local, which is 17:10 UTC at -5. The modification
    // time supplies the month and year: with 15 January 2027, the latest 22nd before it is in
    // December 2026. A name without a usable day and time, such as FREQ5050, leaves the
    // modification time as the answer. A given date without a time in the name means 23:59:59
    // local on that day, so the result falls on the next day in UTC.
    const Case cases[] = {
        {"a track history named for the save", "dir/TK221210.HST", mtime, "", mtime},
        {"a dated backup, lower case", "bk221210.bk", mtime, "", mtime},
        // Copied weeks later: the name still tells the day.
        {"copied in January", "TK221210.HST", T(2027, 1, 15, 9, 0), "", mtime},
        {"BACKUP.BK: its modification time", "BACKUP.BK", T(2026, 12, 22, 20, 0), "", T(2026, 12, 22, 20, 0)},
        {"a frequency file", "FREQ5050.BK", mtime, "", mtime},
        {"joined and renamed", "FIELDDAY.HST", mtime, "", mtime},
        {"a date given: the name's time on it", "TK221210.HST", T(2030, 1, 1, 0, 0), "2026-12-22", mtime},
        {"a date given, no time in the name: its end", "FIELD.HST", mtime, "2026-12-20",
         T(2026, 12, 20, 23, 59) + 59 + 5 * 3600},
    };
    for (const Case& c : cases) EXPECT_EQ(WrittenTime(c.file, c.mtime, ctx, c.date), c.want) << c.name;
    // One bad date for each kind of check: the month's range, the length of the month, the order
    // and separators of the parts, and text left over after a date that is otherwise good.
    for (const char* bad : {"2026-13-01", "2026-02-30", "22.12.2026", "2026-12-22x"})
        EXPECT_THROW(WrittenTime("TK221210.HST", mtime, ctx, bad), std::runtime_error) << bad;
}

TEST(ExportRecords, PositionRecordsBecomePointsAndOthersAreLeftOut) {
    TimeContext ctx;
    ctx.OffsetHours = -5;
    ctx.WrittenUtc = T(2026, 12, 22, 17, 10);
    // Latitude is negative in the south and longitude in the west. A time of -1 means the point
    // has none, which does not make it invalid. Where point is false the remaining values are
    // fillers and are not compared.
    struct Case {
        const char* name;
        std::string record;
        bool point;
        double lat, lon;
        int64_t time;
        std::string comment;
    };
    // A record has fixed columns: the name padded to 10, the six digits of when it was heard, a
    // blank, then the report, whose position follows the slash at offset 24. Positions are degrees
    // and minutes, so 3858.50N is 38 + 58.5/60 = 38.975. A usable stamp in the report wins over
    // the time heard, except for an object: STORM keeps 11:00 local, 16:00 UTC, and not its own
    // 10:55.
    const Case cases[] = {
        {"time-stamped in UTC: its stamp", "N3ABC-9   221159 z221658/3858.50N/07629.00W>090/030/mobile", true,
         38.975, -76.48333, T(2026, 12, 22, 16, 58), "mobile"},
        {"time-stamped locally: its stamp, offset", "N3ABC-9   221159 @221150/3858.50N/07629.00W>", true, 38.975,
         -76.48333, T(2026, 12, 22, 16, 50), ""},
        {"a fixed site: when it was heard", "W3XYZ     221205 !******/3900.00N/07630.00W-home", true, 39, -76.5,
         T(2026, 12, 22, 17, 5), "home"},
        {"south and east", "VK2XYZ    221200 !******/3352.20S/15112.60E-Sydney QTH", true, -33.87, 151.21,
         T(2026, 12, 22, 17, 0), "Sydney QTH"},
        {"an object: when it was heard", "STORM     221100 *221055/3830.00N/07600.00W@000/000/Storm", true, 38.5,
         -76, T(2026, 12, 22, 16, 0), "Storm"},
        {"a stamp that is no time: when it was heard", "N3ABC     221159 z22XX58/3858.50N/07629.00W>", true,
         38.975, -76.48333, T(2026, 12, 22, 16, 59), ""},
        {"no time at all", "N3ABC" + std::string(19, ' ') + "/3858.50N/07629.00W>", true, 38.975, -76.48333, -1, ""},
        {"the default position", "N3ABC     221159 @******/0000.00N/00000.00W/000/000", false, 0, 0, -1, ""},
        {"no hemisphere", "N3ABC     221159 !******/3858.50 /07629.00W>", false, 0, 0, -1, ""},
        {"letters in the degrees", "N3ABC     221159 !******/3X58.50N/07629.00W>", false, 0, 0, -1, ""},
        {"beyond the pole", "N3ABC     221159 !******/9558.50N/07629.00W>", false, 0, 0, -1, ""},
        {"beyond the pole by its minutes", "N3ABC     221159 !******/9030.00N/07629.00W>", false, 0, 0, -1, ""},
        {"beyond the date line", "N3ABC     221159 !******/3858.50N/18010.00W>", false, 0, 0, -1, ""},
        {"sixty minutes", "N3ABC     221159 !******/3860.00N/07629.00W>", false, 0, 0, -1, ""},
        {"the pole itself", "N3ABC     221159 !******/9000.00S/18000.00E>", true, -90, 180, T(2026, 12, 22, 16, 59), ""},
        {"a beacon text, no position", "N3ABC-9   221159 >BEACON text", false, 0, 0, -1, ""},
    };
    for (const Case& c : cases) {
        // A new point for each case, so that a field the call leaves alone cannot pass with the
        // value of the record before.
        kvorexport::Point p;
        ASSERT_EQ(RecordPoint(c.record, ctx, p), c.point) << c.name;
        // A refused record has no point to compare.
        if (!c.point) continue;
        // The tolerance covers the table's values, which are rounded to five decimals.
        EXPECT_NEAR(p.Lat, c.lat, 1e-4) << c.name;
        EXPECT_NEAR(p.Lon, c.lon, 1e-4) << c.name;
        EXPECT_EQ(p.Time, c.time) << c.name;
        EXPECT_EQ(p.Comment, c.comment) << c.name;
        // The whole record is kept beside the parsed fields, without its trailing blanks; the
        // export later carries it as the waypoint's notes.
        EXPECT_EQ(p.Record, RTrim(c.record)) << c.name;
    }
}

TEST(ExportRecords, TracksGatherEachStationsPointsAndBackupsTheirPositions) {
    TimeContext ctx;
    ctx.WrittenUtc = T(2026, 12, 22, 17, 10);
    Collection c;
    // A's two records are gathered into one track although B's stands between them. The blank line
    // counts for nothing, while C's default position is counted as skipped and opens no track.
    AddTrackHistory("A         221100 !******/3900.00N/07630.00W-\r\n"
                    "B         221101 !******/3800.00N/07630.00W-\r\n"
                    "\r\n"
                    "A         221102 !******/3901.00N/07630.00W-\r\n"
                    "C         221103 @******/0000.00N/00000.00W/000/000\r\n",
                    ctx, c);
    // A second file goes on with the same tracks.
    AddTrackHistory("B         221104 !******/3801.00N/07630.00W-\n", ctx, c);
    // Asserted, because the lines below index both tracks.
    ASSERT_EQ(c.Tracks.size(), 2u);
    EXPECT_EQ(c.Tracks[0].Name, "A");
    EXPECT_EQ(c.Tracks[0].Points.size(), 2u);
    EXPECT_EQ(c.Tracks[1].Name, "B");
    ASSERT_EQ(c.Tracks[1].Points.size(), 2u);
    // The second point came from the second call, so B's track was continued: 3801.00N is 38 +
    // 1/60.
    EXPECT_NEAR(c.Tracks[1].Points[1].Lat, 38 + 1.0 / 60, 1e-4);
    EXPECT_EQ(c.Skipped, 1);

    // The backup: counts, the view, 2 LATEST records, then 3 position
    // records of which one has no position yet.
    Collection b;
    // The first two counts say how the lines are split: 2 records are passed over, then 3 are read
    // as positions. A's beacon line is among the first two, so the position inside its text must
    // not become a waypoint, and ALLTEXT lies behind the last record that is read.
    AddBackup(" 2             3             0             0 \r\n"
              " 39  76.5  64 \r\n"
              "A         221100 >beacon with a position-like text /3900.00N/07630.00W-\r\n"
              "B         221101 NEW\r\n"
              "A         221100 !******/3900.00N/07630.00W-\r\n"
              "NEWONE    221100 @******/0000.00N/00000.00W/000/000\r\n"
              "OBJ       221100 *221100/3900.00N/07631.00W@000/000/thing\r\n"
              "ALLTEXT   221100 >a beacon in the ALL list\r\n",
              ctx, b);
    ASSERT_EQ(b.Waypoints.size(), 2u);
    EXPECT_EQ(b.Waypoints[0].Name, "A");
    EXPECT_FALSE(b.Waypoints[0].Object());
    EXPECT_EQ(b.Waypoints[1].Name, "OBJ");
    // The "*" that opens the report marks an object; A's report opens with "!" and is a station.
    EXPECT_TRUE(b.Waypoints[1].Object());
    // Only NEWONE counts as skipped. The records outside the position table are not failures and
    // leave the counter alone.
    EXPECT_EQ(b.Skipped, 1);
    // Counts beyond the file or the tables read what is there.
    Collection big;
    // 500 positions are announced and one is there: the end of the text ends the reading without
    // an exception.
    AddBackup(" 0             500 \r\n 39  76.5  64 \r\nA         221100 !******/3900.00N/07630.00W-\r\n", ctx, big);
    EXPECT_EQ(big.Waypoints.size(), 1u);
    // Without two usable counts the rest cannot be divided into tables, so an empty text, words in
    // place of numbers and a negative count each throw.
    for (const char* bad : {"", "no counts\r\n", " -1  2 \r\n"}) {
        Collection x;
        EXPECT_THROW(AddBackup(bad, ctx, x), std::runtime_error) << bad;
    }
}

TEST(ExportText, StationTextBecomesXmlInUtf8) {
    // Both kinds of quote are escaped too, so the result fits an attribute value as well as
    // element text.
    EXPECT_EQ(XmlText("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
    // Code page 437: the degree sign is 248; a control code shows as its
    // glyph, as on the screen, and cannot break the document.
    EXPECT_EQ(XmlText(std::string("12") + char(248) + "C"), "12\xC2\xB0" "C");
    EXPECT_EQ(XmlText(std::string(1, char(1))), "\xE2\x98\xBA");
    // The count constructor is needed to get a real zero byte into the string; a literal would end
    // at it. XML has no way to write that character, so a blank takes its place.
    EXPECT_EQ(XmlText(std::string(1, char(0))), " ");
}

namespace {

// Gives each test its own directory with a map list, a track history and a backup, and the means
// to run commands on them.
class ExportFiles : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        // The process number and the test's name keep tests that run at the same time out of each
        // other's files.
        dir = (fs::temp_directory_path() / ("kvor-export-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
        // A process number can come round again, so leftovers of an earlier run are removed first.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The station on the Chesapeake Bay: local time UTC-5.
        Write("MAPLIST.map", "39\r\n76.5\r\n64\r\n-5, time offset\r\nWORLD.map,0,0,20000\r\n");
        // N3ABC-9 comes first and W3XYZ's record lies between its points, so the tracks must be
        // both gathered by name and kept in order of first appearance. The last record has a local
        // stamp among UTC ones, 12:06 for 17:06 UTC.
        Write("TK221210.HST",
              "N3ABC-9   221159 z221658/3858.50N/07629.00W>090/030/mobile\r\n"
              "W3XYZ     221100 !******/3900.00N/07630.00W-home\r\n"
              "N3ABC-9   221203 z221702/3859.00N/07628.00W>090/030/mobile\r\n"
              "N3ABC-9   221206 @221206/3859.50N/07627.00W>090/030/mobile\r\n");
        // One record to pass over, then two positions. The "&" and the angle brackets in the
        // second W3XYZ comment test the escaping all the way through another program's XML reader.
        Write("BK221300.BK",
              " 1             2             0             0 \r\n 39  76.5  64 \r\n"
              "W3XYZ     221100 !******/3900.00N/07630.00W-home\r\n"
              "W3XYZ     221100 !******/3900.00N/07630.00W-home & <garden>\r\n"
              "VK2XYZ    221200 !******/3352.20S/15112.60E-Sydney QTH\r\n");
        // Written at 12:10 and 13:00 local on 22 December 2026.
        Stamp("TK221210.HST", T(2026, 12, 22, 17, 10));
        // The times are set after the files are written, as writing sets them to the present. They
        // agree with the names: 13:00 local in BK221300 is 18:00 UTC.
        Stamp("BK221300.BK", T(2026, 12, 22, 18, 0));
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary and closes at the end of the statement, so the text is on disk
        // before Stamp sets the file's time. Binary mode keeps the line ends as given.
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    void Stamp(const std::string& name, int64_t utc) {
        utimbuf t{time_t(utc), time_t(utc)};
        // A failed assertion here leaves only this helper; the SetUp that called it goes on.
        ASSERT_EQ(utime((dir + "/" + name).c_str(), &t), 0);
    }
    // Runs a command; its standard output, or "" with failed set.
    std::string Run(const std::string& cmd, bool& failed) {
        std::string out = dir + "/run.out";
        // The two streams go to separate files, so that a warning cannot get into the document
        // under test. Both files are overwritten by the next call, so run.err must be read before
        // another command is run.
        failed = std::system((cmd + " > '" + out + "' 2> '" + dir + "/run.err'").c_str()) != 0;
        std::ifstream f(out, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // Any status but 0 counts as not installed, which includes the shell finding no such program;
    // the tests that need it are then skipped.
    static bool HaveGpsbabel() { return std::system("gpsbabel -V > /dev/null 2>&1") == 0; }
};

const std::string kExport = KVOR_BINARY_DIR "/kvor-export";

// gpsbabel's unicsv output: one row per point, its fields by the header's
// names (No, Latitude, Longitude, Name, Description, Date, Time...).
using Row = std::map<std::string, std::string>;
// The first line supplies the keys for all the rows below it, so the tests do not depend on the
// order of the columns. Lines are divided before quotes are looked at, so a field must not contain
// a line break.
std::vector<Row> Rows(const std::string& csv) {
    auto split = [](std::string line) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Starting with one empty field keeps back() valid from the first character on and makes
        // an empty line a single empty field.
        std::vector<std::string> fields{""};
        bool quoted = false;
        for (size_t i = 0; i < line.size(); i++) {
            char c = line[i];
            // Within quotes a doubled quote stands for one: "a ""b""" gives a "b". This must be
            // tested before the next branch, which would take each of the two for the end or the
            // start of quoting.
            if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') fields.back() += line[++i];
            else if (c == '"') quoted = !quoted;
            else if (c == ',' && !quoted) fields.emplace_back();
            else fields.back() += c;
        }
        return fields;
    };
    std::vector<Row> rows;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    std::vector<std::string> names = split(line);
    while (std::getline(in, line)) {
        std::vector<std::string> fields = split(line);
        Row r;
        // A row shorter than the header simply lacks the last keys, and fields beyond the header
        // are dropped.
        for (size_t i = 0; i < names.size() && i < fields.size(); i++) r[names[i]] = fields[i];
        rows.push_back(r);
    }
    return rows;
}

void ExpectAt(const Row& row, double lat, double lon) {
    // Checked before at() is used, so that a missing column is a failed test with a message and
    // not an exception.
    ASSERT_TRUE(row.count("Latitude") && row.count("Longitude"));
    EXPECT_NEAR(std::stod(row.at("Latitude")), lat, 1e-5) << row.at("Latitude");
    EXPECT_NEAR(std::stod(row.at("Longitude")), lon, 1e-5) << row.at("Longitude");
}

}  // namespace

TEST_F(ExportFiles, GpsbabelReadsTheTracksAndTheirTimes) {
    if (!HaveGpsbabel()) GTEST_SKIP() << "gpsbabel is not installed";
    bool failed;
    // The document goes to the file named by -o, so only the exit status is of interest here.
    Run(kExport + " gpx -o '" + dir + "/t.gpx' '" + dir + "/TK221210.HST'", failed);
    ASSERT_FALSE(failed);
    std::string csv = Run("gpsbabel -t -i gpx -f '" + dir + "/t.gpx' -o unicsv -F -", failed);
    ASSERT_FALSE(failed) << csv;
    // One track per station, in order of first appearance: N3ABC-9's three
    // points (two UTC stamps, one local stamp 12:06 = 17:06 UTC), then W3XYZ
    // (heard 11:00 local).
    struct Want { double lat, lon; const char* date; const char* time; };
    const Want want[] = {{38.975, -76.483333, "2026/12/22", "16:58:00"},
                         {38.983333, -76.466667, "2026/12/22", "17:02:00"},
                         {38.991667, -76.45, "2026/12/22", "17:06:00"},
                         {39, -76.5, "2026/12/22", "16:00:00"}};
    std::vector<Row> rows = Rows(csv);
    // Asserted, because the loop takes want[i] for every row and want has four entries.
    ASSERT_EQ(rows.size(), 4u) << csv;
    for (size_t i = 0; i < rows.size(); i++) {
        ExpectAt(rows[i], want[i].lat, want[i].lon);
        EXPECT_EQ(rows[i]["Date"], want[i].date);
        EXPECT_EQ(rows[i]["Time"], want[i].time);
    }
    // grep prints each match on a line of its own, so the two names can be looked for as
    // neighbours, which proves their order. The exit status of a pipe is that of its last command,
    // so failed speaks for grep here, and the names themselves are the test.
    std::string names = Run("gpsbabel -t -i gpx -f '" + dir + "/t.gpx' -o gpx -F - | grep -o '<name>[^<]*</name>'", failed);
    EXPECT_NE(names.find("<name>N3ABC-9</name>\n<name>W3XYZ</name>"), std::string::npos) << names;
}

TEST_F(ExportFiles, GpsbabelReadsTheBackupsStationsAsWaypoints) {
    if (!HaveGpsbabel()) GTEST_SKIP() << "gpsbabel is not installed";
    bool failed;
    Run(kExport + " gpx -o '" + dir + "/w.gpx' '" + dir + "/BK221300.BK'", failed);
    ASSERT_FALSE(failed);
    std::string csv = Run("gpsbabel -w -i gpx -f '" + dir + "/w.gpx' -o unicsv -F -",
                          failed);
    ASSERT_FALSE(failed) << csv;
    std::vector<Row> rows = Rows(csv);
    // Two and not three: the W3XYZ record in front of the position table gives no waypoint.
    ASSERT_EQ(rows.size(), 2u) << csv;
    // The comment comes back as the description, the station's record as
    // the notes.
    ExpectAt(rows[0], 39, -76.5);
    EXPECT_EQ(rows[0]["Name"], "W3XYZ");
    // The reader has turned the entities back into the characters of the backup.
    EXPECT_EQ(rows[0]["Description"], "home & <garden>");
    EXPECT_NE(rows[0]["Notes"].find("W3XYZ     221100 !******/3900.00N/07630.00W-home"), std::string::npos);
    EXPECT_EQ(rows[0]["Date"], "2026/12/22");
    EXPECT_EQ(rows[0]["Time"], "16:00:00");
    // 3352.20S is -(33 + 52.2/60) = -33.87, and 15112.60E is 151 + 12.6/60 = 151.21.
    ExpectAt(rows[1], -33.87, 151.21);
    EXPECT_EQ(rows[1]["Name"], "VK2XYZ");
    EXPECT_EQ(rows[1]["Description"], "Sydney QTH");
    EXPECT_EQ(rows[1]["Time"], "17:00:00");
}

TEST_F(ExportFiles, GpsbabelReadsTheKml) {
    if (!HaveGpsbabel()) GTEST_SKIP() << "gpsbabel is not installed";
    bool failed;
    // Two inputs of different kinds go into one document. The waypoints come before the tracks in
    // it although the track history is named first, and the order checked below relies on that.
    Run(kExport + " kml -o '" + dir + "/a.kml' '" + dir + "/TK221210.HST' '" + dir + "/BK221300.BK'", failed);
    ASSERT_FALSE(failed);
    std::string wpts = Run("gpsbabel -w -i kml -f '" + dir + "/a.kml' -o unicsv -F -", failed);
    ASSERT_FALSE(failed) << wpts;
    // The backup's two stations, then W3XYZ's track of one point, which is
    // a placemark as well (a line needs two points).
    std::vector<Row> w = Rows(wpts);
    ASSERT_EQ(w.size(), 3u) << wpts;
    ExpectAt(w[0], 39, -76.5);
    EXPECT_EQ(w[0]["Name"], "W3XYZ");
    ExpectAt(w[1], -33.87, 151.21);
    EXPECT_EQ(w[1]["Name"], "VK2XYZ");
    ExpectAt(w[2], 39, -76.5);
    EXPECT_EQ(w[2]["Name"], "W3XYZ");
    std::string trk = Run("gpsbabel -t -i kml -f '" + dir + "/a.kml' -o unicsv -F -", failed);
    ASSERT_FALSE(failed) << trk;
    // N3ABC-9's line of three points; W3XYZ's one point is a placemark.
    std::vector<Row> t = Rows(trk);
    ASSERT_EQ(t.size(), 3u) << trk;
    ExpectAt(t[0], 38.975, -76.483333);
    ExpectAt(t[1], 38.983333, -76.466667);
    ExpectAt(t[2], 38.991667, -76.45);
}

TEST_F(ExportFiles, ItRefusesWhatItCannotRead) {
    bool failed;
    // The four refusals are a file of no known kind, a file that is not there, an output format
    // that does not exist, and an offset that is no number. Each must end with a failing status.
    Write("notes.txt", "x");
    Run(kExport + " gpx '" + dir + "/notes.txt'", failed);
    EXPECT_TRUE(failed);
    Run(kExport + " gpx '" + dir + "/NONE.HST'", failed);
    EXPECT_TRUE(failed);
    Run(kExport + " svg '" + dir + "/TK221210.HST'", failed);
    EXPECT_TRUE(failed);
    Run(kExport + " gpx --offset x '" + dir + "/TK221210.HST'", failed);
    EXPECT_TRUE(failed);
    // Without a map list it says that local times are taken as UTC.
    fs::remove(dir + "/MAPLIST.map");
    // Without -o the document goes to standard output, which Run returns. W3XYZ was heard at 11:00
    // local; it stays 11:00 here, where the map list's -5 would make it 16:00.
    std::string gpx = Run(kExport + " gpx '" + dir + "/TK221210.HST'", failed);
    EXPECT_FALSE(failed);
    EXPECT_NE(gpx.find("<time>2026-12-22T11:00:00Z</time>"), std::string::npos) << gpx;
    // The message goes to standard error and the command still succeeds. Its first line must name
    // the option that supplies the missing offset.
    std::ifstream err(dir + "/run.err");
    std::string line;
    std::getline(err, line);
    EXPECT_NE(line.find("--offset"), std::string::npos) << line;
}
