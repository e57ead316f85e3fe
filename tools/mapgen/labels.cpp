/*
 * Builds the map's place labels in two stages. CitiesFromTables turns the R tables into one list
 * of City with west-positive longitudes, world cities first and then the US ones not yet in it.
 * ChooseLabels takes that list, ranks the cities inside a box by BaseRange, shortens their names
 * with LabelText and places them greedily: a label once placed is never moved, and later ones must
 * give way by showing only at a smaller range.
 */
#include "tools/mapgen/labels.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace mapgen {

namespace {

// The cast matters: std::tolower is undefined for negative values, which a plain char above 127
// may be.
std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A missing integer or logical becomes NAN, so callers need only one test, std::isfinite, for
// either column type.
double Number(const RObject& column, size_t row) {
    if (column.Type == RReal) return column.Reals[row];
    if (column.Type == RInteger || column.Type == RLogical)
        return column.Ints[row] == RNaInteger ? NAN : float(column.Ints[row]);
    throw MapgenError("a numeric column holds something else");
}

const std::string& Text(const RObject& column, size_t row) {
    if (column.Type != RString) throw MapgenError("a text column holds something else");
    return column.Strings[row];
}

// "WASHINGTON" -> "Washington"; names in mixed case stay as they are.
std::string TitleCaseIfShouting(const std::string& s) {
    bool anyLower = std::any_of(s.begin(), s.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); });
    if (anyLower) return s;
    std::string out = s;
    // A letter is a capital at the start and after a blank or hyphen: "WINSTON-SALEM" becomes
    // "Winston-Salem".
    bool start = true;
    for (char& c : out) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            c = char(start ? std::toupper(u) : std::tolower(u));
            start = false;
        } else {
            start = c == ' ' || c == '-';
        }
    }
    return out;
}

void AddTable(const RTable& t, bool us, std::vector<City>& out) {
    const RObject& name = t.Column("name");
    const RObject& country = t.Column("country.etc");
    const RObject& pop = t.Column("pop");
    const RObject& lat = t.Column("lat");
    const RObject& lon = t.Column("long");
    const RObject& capital = t.Column("capital");
    for (size_t i = 0; i < t.Rows; i++) {
        if (name.StringNA[i]) continue;
        City c;
        c.Name = Text(name, i);
        if (us) {
            // "Annapolis MD": the state is the country.etc column.
            const std::string& state = Text(country, i);
            // The length test leaves at least one character of the name, and the blank before the
            // suffix must be there too. For "Annapolis MD" the state sits at 10, the blank at 9,
            // and 9 characters stay. This has to come before the change of case, which would turn
            // "DC" into "Dc" and hide the match.
            if (!state.empty() && c.Name.size() > state.size() + 1 &&
                c.Name.compare(c.Name.size() - state.size(), state.size(), state) == 0 &&
                c.Name[c.Name.size() - state.size() - 1] == ' ')
                c.Name.resize(c.Name.size() - state.size() - 1);
            c.Name = TitleCaseIfShouting(c.Name);
        }
        c.Lat = Number(lat, i);
        c.Lon = -Number(lon, i);
        double p = Number(pop, i);
        // A missing or negative population counts as 0; the city is kept and ranks lowest.
        c.Population = std::isfinite(p) && p > 0 ? long(p) : 0;
        double cap = Number(capital, i);
        // world.cities: 1 a country's capital (2 and 3 are China's
        // municipalities and provincial capitals); us.cities: 2 a state capital.
        c.Capital = us ? cap == 2 : cap == 1;
        // A place without a usable position is dropped; a missing coordinate arrives here as NAN.
        if (!std::isfinite(c.Lat) || !std::isfinite(c.Lon) || std::fabs(c.Lat) > 90 || std::fabs(c.Lon) > 180)
            continue;
        out.push_back(c);
    }
}

}  // namespace

std::vector<City> CitiesFromTables(const RTable& world, const RTable* us) {
    std::vector<City> cities;
    AddTable(world, false, cities);
    if (us) {
        std::vector<City> extra;
        AddTable(*us, true, extra);
        // Fixed before anything is appended, so US cities are compared with the world list only,
        // not with each other. The same name counts as the same city only within 0.2 degrees both
        // ways, which keeps namesakes in different states apart.
        const size_t worldCount = cities.size();
        for (const City& e : extra) {
            std::string key = Lower(e.Name);
            bool known = false;
            for (size_t i = 0; i < worldCount && !known; i++)
                known = std::fabs(cities[i].Lat - e.Lat) < 0.2 && std::fabs(cities[i].Lon - e.Lon) < 0.2 &&
                        Lower(cities[i].Name) == key;
            if (!known) cities.push_back(e);
        }
    }
    return cities;
}

// Shortens in stages and stops as soon as 12 characters suffice, so "Fort Worth" keeps its full
// words. "Fort Lauderdale" (15) becomes "Ft Lauderdale" (13) and then "F Lauderdale" (12).
std::string LabelText(const std::string& name) {
    // Plain ASCII words.
    std::vector<std::string> words;
    std::string word;
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else if (c > 32 && c < 127 && c != ',' && c != '"') {
            word += char(c);
        }
    }
    if (!word.empty()) words.push_back(word);
    auto join = [&] {
        std::string s;
        for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
        return s;
    };
    std::string text = join();
    if (text.size() <= 12) return text;
    static const std::pair<const char*, const char*> kShort[] = {
        {"Saint", "St"}, {"Sainte", "Ste"}, {"Fort", "Ft"}, {"Mount", "Mt"}, {"North", "N"},
        {"South", "S"}, {"East", "E"}, {"West", "W"}, {"Lake", "L"}, {"Port", "Pt"},
        {"Santa", "Sta"}, {"Heights", "Hts"}, {"Beach", "Bch"}, {"Springs", "Spgs"},
        {"Island", "I"}, {"Village", "Vlg"}, {"Spring", "Spg"}, {"Junction", "Jct"}, {"Center", "Ctr"},
        {"Valley", "Vly"}, {"Township", "Twp"}, {"Station", "Sta"}, {"Point", "Pt"}, {"Park", "Pk"},
    };
    // Only whole words in exactly this spelling are replaced.
    for (std::string& w : words)
        for (const auto& [longWord, shortWord] : kShort)
            if (w == longWord) w = shortWord;
    text = join();
    if (text.size() <= 12) return text;
    // A word that would be cut in two goes when enough is left without it;
    // otherwise the leading words shrink to their initials ("S Francisco").
    if (text[12] != ' ') {
        // At least 8 characters must remain: "Washington D.C." would be cut inside "D.C.", and the
        // blank at 10 gives "Washington". In "San Francisco" the blank is at 3, so the initials
        // are tried instead.
        size_t blank = text.rfind(' ', 12);
        if (blank != std::string::npos && blank >= 8) return text.substr(0, blank);
        // The last word is never reduced to its initial; if it alone is too long, the cut below
        // shortens it.
        for (size_t i = 0; i + 1 < words.size() && text.size() > 12; i++) {
            words[i].resize(1);
            text = join();
        }
    }
    std::string cut = text.substr(0, 12);
    while (!cut.empty() && (cut.back() == ' ' || cut.back() == '-')) cut.pop_back();
    return cut;
}

double BaseRange(long population, bool capital) {
    // Must stay in descending order, as the first step reached wins. 300000 people give 256, or
    // 512 for a capital; a capital already at 4096 stays there.
    static const std::pair<long, double> kSteps[] = {
        {5000000, 4096}, {2000000, 2048}, {1000000, 1024}, {500000, 512}, {200000, 256},
        {100000, 128}, {50000, 64}, {20000, 32}, {5000, 16},
    };
    double range = 8;
    for (const auto& [atLeast, r] : kSteps) {
        if (population >= atLeast) {
            range = r;
            break;
        }
    }
    if (capital) range = std::min(range * 2, 4096.0);
    return range;
}

namespace {

// A label on the screen at range r: the station's projection puts
// 10000 / r pixels on a degree of latitude and 1.371429 cos(latitude) times
// as many on a degree of longitude; the text ends at the point.
struct Placed {
    double Lat, Lon;
    double Width;     // text width in pixels
    double Range;
};

// Each label is widened by 8 pixels on both sides, so two in a row need 16 between them. At range
// 1000 on the equator a degree of longitude is 13.7 pixels: beside a 7-letter label (56 wide), a
// point 5 degrees further west ends at -68.6 + 8 = -60.6, past the left edge at -64, and overlaps;
// at 6 degrees it is clear.
bool Overlap(const Placed& a, const Placed& b, double range) {
    const double perDeg = 10000 / range;
    double dy = (a.Lat - b.Lat) * perDeg;
    if (std::fabs(dy) >= 16) return false;   // a row and a bit apart
    double cosLat = std::cos((a.Lat + b.Lat) / 2 * std::numbers::pi / 180);
    double ax = -(a.Lon - b.Lon) * perDeg * 1.371429 * cosLat;   // b at x 0; west is left
    // A clear column between labels.
    double aLeft = ax - a.Width - 8, aRight = ax + 8;
    double bLeft = -b.Width - 8, bRight = 8;
    return aLeft < bRight && bLeft < aRight;
}

}  // namespace

std::vector<PlaceLabel> ChooseLabels(const std::vector<City>& cities, const GeoBox& box,
                                     double minRange, size_t maxLabels) {
    struct Candidate {
        const City* city;
        double lon;
        double range;
    };
    std::vector<Candidate> candidates;
    for (const City& c : cities) {
        // The first copy inside the box is taken, so a city gets one label even in a very wide
        // box. In a box from 170 to 190, a city at -175 is found and labelled at 185.
        for (double shift : {0.0, -360.0, 360.0}) {
            GeoPoint p{c.Lat, c.Lon + shift};
            if (box.Contains(p)) {
                candidates.push_back({&c, p.Lon, BaseRange(c.Population, c.Capital)});
                break;
            }
        }
    }
    // Order decides who wins a contested spot. The sort is stable, so full ties keep the order of
    // the input and the result is repeatable.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.range != b.range) return a.range > b.range;
        if (a.city->Capital != b.city->Capital) return a.city->Capital;
        return a.city->Population > b.city->Population;
    });
    std::vector<Placed> placed;
    std::vector<PlaceLabel> labels;
    for (const Candidate& cand : candidates) {
        if (labels.size() >= maxLabels) break;
        std::string text = LabelText(cand.city->Name);
        // A name with no printable ASCII left uses up none of maxLabels.
        if (text.empty()) continue;
        Placed p{cand.city->Lat, cand.lon, 8.0 * double(text.size()), 0};
        // Two labels that both show at some range overlap worst at the
        // largest such range, min(theirs); below it they only draw apart.
        for (double r = cand.range; r >= minRange; r /= 2) {
            bool clear = std::none_of(placed.begin(), placed.end(),
                                      [&](const Placed& q) { return Overlap(p, q, std::min(q.Range, r)); });
            if (clear) {
                p.Range = r;
                placed.push_back(p);
                labels.push_back(PlaceLabel{text, p.Lat, p.Lon, r});
                break;
            }
        }
    }
    return labels;
}

}  // namespace mapgen
