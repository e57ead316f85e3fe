/*
 * Turns the text of map files and map lists into structures and picks the list entry that suits a
 * view. Both parsers read through one forward-moving cursor, Items, which also counts lines for
 * the error messages. Header values take a line each, while the records after them are a plain run
 * of items, so line breaks and commas separate those equally well. Any malformed number or early
 * end throws MapgenError, and no partly filled result is returned.
 */
#include "tools/mapgen/mapread.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace mapgen {

namespace {

// Keeps a reference to the text, not a copy, so the text must outlive the object.
class Items {
public:
    explicit Items(const std::string& text) : t_(text) {}

    bool AtEnd() {
        SkipEmpty();
        return pos_ >= t_.size();
    }
    // An empty item between commas comes back as "": "a,,b" gives "a", "" and "b". A comma just
    // before a line break adds no empty item, because the next call skips the break first.
    std::string Item() {
        SkipEmpty();
        if (pos_ >= t_.size()) throw MapgenError("the file ends early (line " + std::to_string(line_) + ")");
        std::string item;
        while (pos_ < t_.size() && t_[pos_] != ',' && t_[pos_] != '\r' && t_[pos_] != '\n') item += t_[pos_++];
        if (pos_ < t_.size() && t_[pos_] == ',') pos_++;
        else LineEnd();
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
        return item;
    }
    double Number() {
        std::string item = Item();
        char* end = nullptr;
        double v = std::strtod(item.c_str(), &end);
        // strtod stops quietly at the first odd character, so "12abc" is caught by *end and "inf"
        // or an overflowing "1e999" by isfinite. Empty text needs its own test, since there *end
        // is already the terminator.
        if (item.empty() || *end != '\0' || !std::isfinite(v))
            throw MapgenError("\"" + item + "\" is not a number (line " + std::to_string(line_) + ")");
        return v;
    }
    // Starts exactly at the cursor without skipping blanks, so an empty title line gives "" and
    // does not swallow the line below.
    std::string RestOfLine() {
        size_t start = pos_;
        while (pos_ < t_.size() && t_[pos_] != '\r' && t_[pos_] != '\n') pos_++;
        std::string rest = t_.substr(start, pos_ - start);
        LineEnd();
        return rest;
    }
    bool LineStart() const { return pos_ == 0 || t_[pos_ - 1] == '\n' || t_[pos_ - 1] == '\r'; }
    int Line() const { return line_; }

private:
    const std::string& t_;
    size_t pos_ = 0;
    int line_ = 1;
    void SkipEmpty() {
        for (;;) {
            while (pos_ < t_.size() && (t_[pos_] == ' ' || t_[pos_] == '\t')) pos_++;
            if (pos_ < t_.size() && (t_[pos_] == '\r' || t_[pos_] == '\n')) {
                LineEnd();
                continue;
            }
            return;
        }
    }
    // CR LF counts as one line end, as does a lone CR or LF.
    void LineEnd() {
        if (pos_ < t_.size() && t_[pos_] == '\r') pos_++;
        if (pos_ < t_.size() && t_[pos_] == '\n') pos_++;
        line_++;
    }
};

}  // namespace

LoadedMap ParseMapFile(const std::string& text) {
    Items in(text);
    LoadedMap map;
    auto headerNumber = [&] {
        double v = in.Number();
        // A number that ended its line has already moved the cursor to the next one; without this
        // test that next line would be thrown away.
        if (!in.LineStart()) in.RestOfLine();
        return v;
    };
    map.RefLat = headerNumber();
    map.RefLon = headerNumber();
    map.Scale = headerNumber();
    for (int i = 0; i < 4; i++) headerNumber();
    // Line 8, the title, is skipped whole.
    map.Title = in.RestOfLine();
    // DrawPreview divides by Scale.
    if (!(map.Scale > 0)) throw MapgenError("the scale is not above 0");
    bool ended = false;
    while (!in.AtEnd()) {
        double x = in.Number(), y = in.Number();
        if (std::fabs(x - std::round(x)) > 0 || std::fabs(y - std::round(y)) > 0 || x < -32768 || x > 32767 ||
            y < -32768 || y > 32767)
            throw MapgenError("record at line " + std::to_string(in.Line()) + " is not a pair of 16-bit whole numbers");
        if (x == 0) {
            // A record with X 0 has a third item, and the end record needs it too. "0,0,14" is
            // stored as X 0, Y 14: the colour takes the place of Y.
            double colour = in.Number();
            if (!in.LineStart()) in.RestOfLine();
            if (y == -1) {
                map.Records.push_back(MapRecord{0, -1});
                ended = true;
                break;
            }
            // Refusing negative colours also keeps a pen-up record from being stored as 0,-1,
            // which marks the end.
            if (colour < 0 || colour > 15 || colour != std::round(colour))
                throw MapgenError("pen-up record at line " + std::to_string(in.Line()) + " has no colour 0..15");
            map.Records.push_back(MapRecord{0, int16_t(colour)});
        } else {
            map.Records.push_back(MapRecord{int16_t(x), int16_t(y)});
        }
    }
    if (!ended) throw MapgenError("the points do not end with the record 0,-1");
    while (!in.AtEnd()) {
        PlaceLabel l;
        l.Text = in.Item();
        l.Lat = in.Number();
        l.Lon = in.Number();
        l.MaxRange = in.Number();
        map.Labels.push_back(l);
    }
    return map;
}

MapListFile ParseMapList(const std::string& text) {
    Items in(text);
    MapListFile list;
    auto headerNumber = [&] {
        double v = in.Number();
        if (!in.LineStart()) in.RestOfLine();
        return v;
    };
    list.Lat = headerNumber();
    list.Lon = headerNumber();
    list.Range = headerNumber();
    list.TimeOffset = headerNumber();
    // Entries after the 70th are left unread.
    while (!in.AtEnd() && list.Entries.size() < 70) {
        MapRequest e;
        e.File = in.Item();
        e.Lat = in.Number();
        e.Lon = in.Number();
        e.HalfSize = in.Number();
        list.Entries.push_back(e);
    }
    return list;
}

// Also returns 0 for an empty list, so check that there are entries before indexing with the
// result.
size_t ChooseEntry(const MapListFile& list, double lat, double lon, double range) {
    const float cosLat = std::cos(float(lat) / 57.296f);
    size_t chosen = 0;
    for (size_t i = 0; i < list.Entries.size(); i++) {
        const MapRequest& e = list.Entries[i];
        // Works in minutes of arc, with longitude shrunk by the cosine of the latitude. A view 0.5
        // degrees north of the centre at range 64 needs 30 + 64 = 94, which fits a HalfSize of
        // 100; at range 70 it needs exactly 100 and does not.
        if (std::fabs(lon - e.Lon) * 60 * cosLat + range < e.HalfSize && std::fabs(lat - e.Lat) * 60 + range < e.HalfSize)
            chosen = i;
    }
    return chosen;
}

std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw MapgenError("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace mapgen
