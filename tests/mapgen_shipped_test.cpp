// The maps the station ships with, read by a small reader of this test's
// own that follows the map list and map file formats item by item.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kMaps = std::string(KVOR_SOURCE_DIR) + "/maps/";

// Items end at a comma or a line end; "rest of the line" skips to the end.
class ItemReader {
public:
    explicit ItemReader(std::string text) : t_(std::move(text)) {}
    bool End() {
        while (p_ < t_.size() && (t_[p_] == '\r' || t_[p_] == '\n' || t_[p_] == ' ')) p_++;
        return p_ >= t_.size();
    }
    std::string Item() {
        End();
        std::string s;
        while (p_ < t_.size() && t_[p_] != ',' && t_[p_] != '\r' && t_[p_] != '\n') s += t_[p_++];
        if (p_ < t_.size() && t_[p_] == ',') p_++;
        return s;
    }
    // A number item; ok is cleared when the item is not a number.
    double Number(bool& ok) {
        std::string s = Item();
        char* end = nullptr;
        double v = std::strtod(s.c_str(), &end);
        while (*end == ' ') end++;
        if (s.empty() || *end) ok = false;
        return v;
    }
    void RestOfLine() {
        if (p_ > 0 && (t_[p_ - 1] == '\n')) return;   // the item ended the line
        while (p_ < t_.size() && t_[p_] != '\n') p_++;
        if (p_ < t_.size()) p_++;
    }
    void SkipLine() {
        while (p_ < t_.size() && t_[p_] != '\n') p_++;
        if (p_ < t_.size()) p_++;
    }

private:
    std::string t_;
    size_t p_ = 0;
};

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct Entry {
    std::string name;
    double lat, lon, span;
    double scale = 0;
};

struct List {
    double lat = 0, lon = 0, range = 0, offset = 0;
    std::vector<Entry> entries;
};

List ReadList(bool& ok) {
    ItemReader in(Slurp(kMaps + "MAPLIST.map"));
    List l;
    double* head[] = {&l.lat, &l.lon, &l.range, &l.offset};
    for (double* v : head) {
        *v = in.Number(ok);
        in.RestOfLine();
    }
    while (!in.End()) {
        Entry e;
        e.name = in.Item();
        e.lat = in.Number(ok);
        e.lon = in.Number(ok);
        e.span = in.Number(ok);
        l.entries.push_back(e);
    }
    return l;
}

// The station's choice: the last entry that contains the view, else entry 1.
size_t Choose(const List& l, double lat, double lon, double range, bool& fits) {
    float c = std::cos(float(lat) / 57.296f);
    size_t chosen = 0;
    fits = false;
    for (size_t i = 0; i < l.entries.size(); i++) {
        const Entry& e = l.entries[i];
        if (std::fabs(lon - e.lon) * 60 * c + range < e.span && std::fabs(lat - e.lat) * 60 + range < e.span) {
            chosen = i;
            fits = true;
        }
    }
    return chosen;
}

}  // namespace

TEST(MapgenShippedMaps, MapListStartsWithTheDemoView) {
    bool ok = true;
    List l = ReadList(ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(l.lat, 39.0);
    EXPECT_EQ(l.lon, 76.5);
    EXPECT_EQ(std::exp2(std::floor(std::log2(l.range))), 64);
    EXPECT_EQ(l.offset, -5);
    ASSERT_FALSE(l.entries.empty());
    EXPECT_LT(l.entries.size(), 68u);   // no "Too many MAPS" warning
    // Coarse to fine: among fitting entries the last wins.
    for (size_t i = 1; i < l.entries.size(); i++)
        EXPECT_LE(l.entries[i].span, l.entries[i - 1].span) << l.entries[i].name;
}

TEST(MapgenShippedMaps, EveryMapFileFollowsTheFormat) {
    bool ok = true;
    List l = ReadList(ok);
    ASSERT_TRUE(ok);
    for (const Entry& e : l.entries) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.name.find_first_of("/\\"), std::string::npos);
        std::string text = Slurp(kMaps + e.name);
        ASSERT_FALSE(text.empty());
        ItemReader in(text);
        double refLat = in.Number(ok);
        in.RestOfLine();
        double refLon = in.Number(ok);
        in.RestOfLine();
        double scale = in.Number(ok);
        in.RestOfLine();
        for (int i = 0; i < 4; i++) {
            in.Number(ok);
            in.RestOfLine();
        }
        in.SkipLine();   // the title
        ASSERT_TRUE(ok) << "header";
        EXPECT_GT(scale, 0);
        EXPECT_LE(std::fabs(refLat), 90);
        long records = 0, points = 0, inLine = 0;
        bool lastPenUp = false, ended = false;
        while (!in.End()) {
            double x = in.Number(ok), y = in.Number(ok);
            records++;
            ASSERT_TRUE(ok) << "record " << records;
            ASSERT_TRUE(x == std::floor(x) && y == std::floor(y)) << "record " << records;
            ASSERT_TRUE(x >= -32768 && x <= 32767 && y >= -32768 && y <= 32767) << "record " << records;
            if (records == 1) {
                EXPECT_EQ(x, 0) << "the first record is a pen-up record";
            }
            if (x == 0) {
                double colour = in.Number(ok);
                in.RestOfLine();
                ASSERT_TRUE(ok);
                if (records > 1) {
                    EXPECT_GE(inLine, 2) << "a line of one point before record " << records;
                }
                if (y == -1) {
                    ended = true;
                    break;
                }
                EXPECT_FALSE(lastPenUp) << "two pen-up records in a row at " << records;
                EXPECT_TRUE(colour >= 0 && colour <= 15 && colour == std::floor(colour)) << "record " << records;
                lastPenUp = true;
                inLine = 0;
            } else {
                lastPenUp = false;
                points++;
                inLine++;
            }
        }
        EXPECT_TRUE(ended) << "the points end with Y = -1";
        EXPECT_GT(points, 0);
        int labels = 0;
        while (!in.End()) {
            std::string t = in.Item();
            double lat = in.Number(ok), lon = in.Number(ok), range = in.Number(ok);
            labels++;
            ASSERT_TRUE(ok) << "label " << labels;
            EXPECT_FALSE(t.empty());
            EXPECT_LE(t.size(), 12u) << t;
            EXPECT_TRUE(std::fabs(lat) <= 90 && std::fabs(lon) <= 200) << t;
            EXPECT_GT(range, 0) << t;
        }
        EXPECT_LE(std::fabs(refLon), 360);
    }
}

TEST(MapgenShippedMaps, EveryRangeFrom8192To8ShowsAFittingMap) {
    bool ok = true;
    List l = ReadList(ok);
    ASSERT_TRUE(ok);
    for (Entry& e : l.entries) {
        ItemReader in(Slurp(kMaps + e.name));
        in.Number(ok);
        in.RestOfLine();
        in.Number(ok);
        in.RestOfLine();
        e.scale = in.Number(ok);
    }
    ASSERT_TRUE(ok);
    // At the start-up centre and at the centre of every map: each range
    // picks a map that holds the view and shows its lines there, and as the
    // range shrinks the maps chosen only get finer.
    std::vector<std::pair<double, double>> centres{{l.lat, l.lon}};
    for (const Entry& e : l.entries) centres.emplace_back(e.lat, e.lon);
    for (auto [lat, lon] : centres) {
        double lastSpan = 1e30;
        for (double range = 8192; range >= 8; range /= 2) {
            SCOPED_TRACE(std::to_string(lat) + " " + std::to_string(lon) + " range " + std::to_string(range));
            bool fits;
            const Entry& e = l.entries[Choose(l, lat, lon, range, fits)];
            EXPECT_TRUE(fits) << e.name;
            EXPECT_LT(160 / e.scale, range) << e.name << " shows no lines";
            EXPECT_LE(e.span, lastSpan) << e.name;
            lastSpan = e.span;
        }
    }
    // Each map is chosen at its own centre for some range: none is hidden
    // behind a later entry.
    for (size_t i = 0; i < l.entries.size(); i++) {
        bool chosen = false;
        for (double range = 8192; range >= 0.125; range /= 2) {
            bool fits;
            chosen |= Choose(l, l.entries[i].lat, l.entries[i].lon, range, fits) == i && fits;
        }
        EXPECT_TRUE(chosen) << l.entries[i].name;
    }
}
