// The station's own packets in the forms today's stations read, made from
// the station's own records when the setting for today's forms is on
// (S.TodaysForms): the records themselves keep the station's own layout.
#pragma once

#include <string>
#include <string_view>

#include "core/record.h"
#include "link/forms.h"

// The own position report from the own record (PositList entry 0): "="
// (no time stamp; the station takes messages), the position, the symbol
// and the rest of the record, when the station stands still; "@" and the
// UTC stamp of the record's time when a navigation receiver moves it,
// its course and speed then three digits each, rounded, and a receiver's
// placeholder ("GGA/NUL") left out.  A weather station's text becomes
// today's weather fields.
std::string TodayOwnPosition(const Rec80& own, bool moving, const FormClock& clock);
// A weather report without a position ("_" MMDDHHMM and the fields), for
// a weather station whose position is not known yet; empty when the record
// holds no weather text.
std::string TodayWeatherReport(const Rec80& own, const FormClock& clock);
// An object the station sends (a PositList record): ";", the name in 9
// characters, "*" (live) or "_" (killed), the UTC stamp (of the record's
// time, or of now for a kill), the position, the symbol and the rest.
std::string TodayObject(const Rec80& entry, bool killed, const FormClock& clock);
// The own beacon text (LatestList entry 0) as a status report: ">" and the
// text without the time stamp the record keeps before it.
std::string TodayStatus(const Rec128& ownLatest);
// The TNC's own beacon text, for when the station has stopped: the own
// position without a time stamp ("!": nobody takes messages then).
std::string TodayTncBeacon(const Rec80& own);
// A message line as the station keeps it (addressee, ":", text and id) in
// today's form: a ":" before the addressee.
std::string TodayMessage(std::string_view line);

// The weather text of a record from its column 44 ("_090/005/T104/R1.2/
// WXstn(auto)") as today's fields: wind "ddd/sss" after a position (or
// "cddd" and "sddd" without one), then gust, temperature (negative as
// "-05"), rain of the last hour in hundredths of an inch, rain over 24
// hours and since midnight, humidity and pressure, each field the station
// does not know as dots.  The text after the fields goes to comment.
// False when the text is no weather text of the station's.
bool TodayWeatherFields(std::string_view text, bool afterPosition, std::string& fields, std::string& comment);
