// kvor-export's readers on any text: a track history or a backup read as
// points, then written as GPX and KML.  Whatever the file holds, nothing
// may crash, every point must lie on the earth, and the documents must stay
// well-formed as far as their markup goes: no raw markup character and no
// control character (other than the line ends) from the file in them.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tools/export/export.h"

using namespace kvorexport;

namespace {

void CheckDocument(const std::string& doc) {
    for (char c : doc)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    TimeContext ctx;
    ctx.OffsetHours = -5;
    ctx.WrittenUtc = CivilSeconds(2026, 12, 22, 17, 10);
    Collection c;
    AddTrackHistory(text, ctx, c);
    try {
        AddBackup(text, ctx, c);
    } catch (const std::runtime_error&) {
        // a file without counts: refused
    }
    auto check = [&](const kvorexport::Point& p) {
        if (!(p.Lat >= -90 && p.Lat <= 90 && p.Lon >= -180 && p.Lon <= 180)) std::abort();
        if (p.Time < -1) std::abort();
        // Every text put in the documents passes through the escaping.
        std::string x = XmlText(p.Name + p.Comment + p.Record);
        if (x.find_first_of("<>\"'") != std::string::npos) std::abort();
    };
    for (const kvorexport::Point& p : c.Waypoints) check(p);
    for (const Track& t : c.Tracks)
        for (const kvorexport::Point& p : t.Points) check(p);
    CheckDocument(Gpx(c, text.substr(0, 40)));
    CheckDocument(Kml(c, text.substr(0, 40)));
    return 0;
}
