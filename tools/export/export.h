// kvor-export's pieces: the station's track history files and backups read
// as points with full times, and those points written as GPX 1.1 or KML 2.2
// for other programs.
//
// Times.  A position record carries two time groups DDHHMM, day of month,
// hour and minute: columns 11-16, when the station heard it (its PC clock),
// and columns 19-24, the report's own time stamp, marked in column 18 "z"
// for UTC or "@" for local time.  A point's time is the report's own stamp
// when column 18 is "z" or "@" and the stamp is a time, else the time it
// was heard; a record with neither has no time.  Local time is the PC
// clock's: UTC plus the map list's time offset (line 4 of MAPLIST.map in
// the file's directory), or UTC itself when the configuration says the PC
// clock runs on UTC.  The month and year come from when the file was
// written: its name (TKddhhmm.HST, BKddhhmm.BK) gives the day, hour and
// minute on the PC clock, its modification time the month; other names
// take the modification time.  Each record then gets the latest month in
// which its day and time fall no later than a day after the file was
// written (a day of slack for clocks and zones that disagree; months lie
// four weeks and more apart, so that never picks the wrong one).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvorexport {

// Seconds since 1970-01-01 00:00 UTC of a civil date and time (no zone).
int64_t CivilSeconds(int year, int month, int day, int hour, int minute, int second = 0);
// The latest instant with this day of month, hour and minute that is not
// later than limit (all in one zone's wall-clock seconds); -1 when none
// within the 12 months before (a day 0, 32, an hour 24...).
int64_t LatestAtOrBefore(int day, int hour, int minute, int64_t limit);
// "2026-12-22T17:00:00Z".
std::string IsoTime(int64_t utc);

// What tells the times of one file.
struct TimeContext {
    double OffsetHours = 0;   // local = UTC + offset
    bool ZuluClock = false;   // the PC clock runs on UTC
    int64_t WrittenUtc = 0;   // when the file was written
};

// A time group DDHHMM into UTC seconds, in local time or UTC; -1 when it is
// no time group.
int64_t GroupTime(const std::string& group, bool utc, const TimeContext& ctx);

// When a file was written: the day, hour and minute of its name on the PC
// clock with the month of its modification time (mtimeUtc), or the
// modification time itself; dateOverride "YYYY-MM-DD" (local) replaces the
// modification time's date.  Throws std::runtime_error for a bad date.
int64_t WrittenTime(const std::string& fileName, int64_t mtimeUtc, const TimeContext& ctx,
                    const std::string& dateOverride = "");

struct Point {
    std::string Name;      // call or object name, trailing blanks removed
    double Lat = 0, Lon = 0;   // degrees, north and EAST positive, as GPX and KML count
    int64_t Time = -1;     // UTC seconds, -1 for none
    char Kind = ' ', Symbol = ' ';
    std::string Comment;   // trailing blanks removed
    std::string Record;    // the whole record, trailing blanks removed
    bool Object() const { return Kind == '*' || Kind == '+'; }
};

// A position record as a point; false for a record without a position
// (the default position 0000.00N/00000.00W, which stands for none yet, or
// columns that hold no position).
bool RecordPoint(const std::string& record, const TimeContext& ctx, Point& p);

struct Track {
    std::string Name;
    std::vector<Point> Points;
};

struct Collection {
    std::vector<Point> Waypoints;   // from backups
    std::vector<Track> Tracks;      // from track histories, one per station, in order of first appearance
    int Skipped = 0;                // records without a position
};

// The lines of a track history file added to the tracks.
void AddTrackHistory(const std::string& text, const TimeContext& ctx, Collection& c);
// The position records of a backup (after its two header lines and its
// LatestList records) added as waypoints; throws std::runtime_error for a
// file whose first line holds no counts.
void AddBackup(const std::string& text, const TimeContext& ctx, Collection& c);

// The station directory's time settings: line 4 of MAPLIST.map and line 21
// of the configuration there.  found is false when there is no map list.
TimeContext StationTimes(const std::string& dir, bool& found);

std::string Gpx(const Collection& c, const std::string& title);
std::string Kml(const Collection& c, const std::string& title);

// Text of the station (code page 437) as UTF-8 fit for XML: every code as
// the screen shows it (control codes as their glyphs, so a text from the
// air cannot break the document), markup characters escaped.
std::string XmlText(const std::string& s);

}  // namespace kvorexport
