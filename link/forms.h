// Today's packet forms: the readers of the forms stations send now, and the
// records the station makes of them.  Each form becomes the station's own
// 80-character PositList record, laid out as the decoders lay out the
// station's own forms, so the lists, the map, dead reckoning, the backup
// and the track history work on it unchanged.
#pragma once

#include <string>
#include <string_view>

#include "link/state.h"

// The PC clock and how it stands to UTC: today's date and time, the
// minutes local time runs ahead of UTC, and the report kind of the
// station's own time groups ("@", or "z" when the clock runs on UTC).
struct FormClock {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0;
    int offsetMinutes = 0;
    char stampKind = '@';
};
// The station's clock now: the platform's date and time, TimeOffset (the
// map list's hours) unless the clock runs on UTC.
FormClock StationFormClock();

// A seven-character time stamp (DDHHMMz, DDHHMM/ or HHMMSSh) as a time
// group of the station's clock in `ddhhmm` and its kind: a UTC time moved
// by the clock's offset and given the kind of the station's own stamps, a
// local time kept as it is with the kind "@".  A stamp whose day, hour,
// minute or second cannot be is FormStamp::Impossible; one that cannot be
// read at all is Unknown (ddhhmm "******").
enum class FormStamp { Read, Unknown, Impossible };
FormStamp ReadTimeStamp(std::string_view stamp, const FormClock& clock, std::string& ddhhmm, char& kind);

// What the station sends, the other way round: a time group of its own
// clock (DDHHMM: local time, or UTC when the clock runs on UTC) as today's
// UTC stamp "DDHHMMz", the moment nearest to now that it names (a day of
// this month or a month either side).  A group that names no moment (day
// 0, hour 24, "******") stands for now.
std::string UtcStampOf(std::string_view ddhhmm, const FormClock& clock);
// Now in UTC as MMDDHHMM, the time of a weather report without a position.
std::string UtcMonthDayTime(const FormClock& clock);

// Position readers.  Each fills `p` and says whether the text is a
// position of its form; a position beyond the poles or the date line, or
// with minutes of 60 or more, is FormFault::Position.
// Latitude, table, longitude and symbol code: 19 characters.  Blanks in
// place of the last minute digits make the position ambiguous: it is taken
// at the middle of the area.
FormFault ReadPlainPosition(std::string_view s, FormPosition& p);
// The 13-character compressed form with its course and speed, altitude or
// range.
FormFault ReadCompressedPosition(std::string_view s, FormPosition& p);
// A position in the destination call (6 characters, an SSID apart) and the
// information field's first 9 bytes, with the altitude and the comment
// that may follow.  The bytes are read as they came from the air.
FormFault ReadDestinationPosition(std::string_view dest, std::string_view info, FormPosition& p,
                                  std::string& comment);
// The weather fields after a weather station's position (wind already
// taken) or after its time stamp: fills w and returns how many characters
// they took.
size_t ReadWeatherFields(std::string_view s, FormWeather& w);
// The weather text of a record from column 44: "_", wind direction "/"
// speed, "/T" temperature, the rain ("/R" and 3 characters, or "/None"),
// then the other fields as they came.
std::string WeatherRecordText(const FormWeather& w);

// What a form's reader is given: the information field as the station
// keeps it (`info`) and as it came from the air (`raw`: its bytes may
// carry a position), the destination call, and the station's clock.
struct FormText {
    std::string_view info, raw, dest;
    FormClock clock;
};

// Today's forms, one row a form: the characters its information field
// begins with, whether it carries a time stamp (only then is the clock
// read for it), what it is, and its reader, which fills in the rest of
// the TodayForm or the fault that refuses it.  The receive loop's gate
// and ReadTodayForm both go by this table: a field whose first character
// no row names is left to the station's own decoders, and a new form is
// a new row and its reader.  What the receive loop does with a form goes
// by its kind (link/receive.cpp, Classify).
struct TodayFormRow {
    std::string_view firsts;
    bool stamped;
    TodayKind kind;
    void (*read)(const FormText& text, TodayForm& f);
};
// The row of the form an information field beginning with `first` is in;
// null when it is in none of today's forms.
const TodayFormRow* FindTodayForm(char first);

// Reads an information field in one of today's forms: what it is, the
// parts of the record it makes, or the fault that refuses it.  `dest` is
// the destination call, `raw` the information field as it came from the
// air (its bytes may carry a position); `info` the same field as the
// station keeps it.  Touches no table.
TodayForm ReadTodayForm(std::string_view info, std::string_view raw, std::string_view dest, const FormClock& clock);

// The station's record of a position form read into S.Today: the staging
// record NewPosit and the comment, as the station's own decoders make
// them.  The key is S.Line.key10 (the sender, or the object's name).
void BuildTodayRecord();
// Takes a killed object or item off the map and out of the lists.
void KillTodayObject();
// A weather report without a position: the sender's weather text, and its
// record's weather when its position is known.
void StoreTodayWeather();
