// R's serialized objects and lazy-load databases, on streams written by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/mapgen_fixtures.h"
#include "tools/mapgen/rdata.h"

using namespace mapgen;
using namespace mapgen_fixtures;

namespace {

// A data frame of two rows: name (one Latin-1 name), pop, lat; row names in
// R's compact c(NA, -2) form; the "names" symbol used twice, the second
// time by reference.
std::vector<uint8_t> SmallFrame(bool compactPop = false) {
    RStream s;
    s.Flags(19, true, false, 0, true);   // list, object, attributes
    s.Int(3);
    s.Flags(16);                         // name
    s.Int(2);
    s.Char("Annapolis");
    s.Char("S\xe3o Paulo", 4);            // Latin-1
    if (compactPop) {
        // compact_intseq 5, 6: info (class, package, type), state, attributes
        s.Int(238);
        s.Flags(2, false, false);         // info pairlist: class symbol ...
        s.Symbol("compact_intseq");
        s.Flags(2);
        s.Symbol("base");
        s.Flags(2);
        s.Flags(13);
        s.Int(1);
        s.Int(13);
        s.Nil();
        s.Flags(14);                      // state: length, start, step
        s.Int(3);
        s.Real(2);
        s.Real(5);
        s.Real(1);
        s.Nil();                          // attributes
    } else {
        s.Flags(13);                      // pop
        s.Int(2);
        s.Int(36300);
        s.Int(RNaInteger);
    }
    s.Flags(14);                          // lat
    s.Int(2);
    s.Real(38.98);
    s.Real(-23.53);
    // attributes: names, row.names, class
    s.Flags(2, false, true);
    s.Symbol("names");                    // reference 1 (or 3 after the compact vector's symbols)
    s.Flags(16);
    s.Int(3);
    s.Char("name");
    s.Char("pop");
    s.Char("lat");
    s.Flags(2, false, true);
    s.Symbol("row.names");
    s.Flags(13);
    s.Int(2);
    s.Int(RNaInteger);
    s.Int(-2);
    s.Flags(2, false, true);
    s.Symbol("class");
    s.Flags(16);
    s.Int(1);
    s.Char("data.frame");
    s.Nil();
    return s.data;
}

}  // namespace

TEST(MapgenRData, ReadsADataFrame) {
    for (bool compact : {false, true}) {
        SCOPED_TRACE(compact ? "compact integer column" : "plain integer column");
        RTable t = AsTable(Unserialize(SmallFrame(compact)));
        ASSERT_EQ(t.Rows, 2u);
        const RObject& name = t.Column("name");
        EXPECT_EQ(name.Strings[0], "Annapolis");
        EXPECT_EQ(name.Strings[1], "S\xc3\xa3o Paulo");   // as UTF-8
        const RObject& pop = t.Column("pop");
        if (compact) {
            EXPECT_EQ(pop.Ints, (std::vector<int32_t>{5, 6}));
        } else {
            EXPECT_EQ(pop.Ints, (std::vector<int32_t>{36300, RNaInteger}));
        }
        EXPECT_DOUBLE_EQ(t.Column("lat").Reals[1], -23.53);
        EXPECT_THROW(t.Column("long"), MapgenError);
    }
}

TEST(MapgenRData, SymbolsSeenBeforeAreReferenced) {
    // list(a = "x", a = "y"): the second tag is a reference to the first symbol.
    RStream s;
    s.Flags(19, true);
    s.Int(2);
    s.Flags(16); s.Int(1); s.Char("x");
    s.Flags(16); s.Int(1); s.NaChar();
    s.Flags(2, false, true);
    s.Symbol("names");
    s.Flags(16); s.Int(2); s.Char("a"); s.Char("b");
    s.Flags(2, false, true);
    s.Ref(1);
    s.Flags(16); s.Int(1); s.Char("again");
    s.Nil();
    RPtr o = Unserialize(s.data);
    ASSERT_EQ(o->Attributes.size(), 2u);
    EXPECT_EQ(o->Attributes[1].first, "names");
    EXPECT_EQ(o->Attributes[1].second->Strings[0], "again");
    EXPECT_TRUE(o->Items[1]->StringNA[0]);
}

TEST(MapgenRData, BadStreamsAreRefused) {
    std::vector<uint8_t> good = SmallFrame();
    std::vector<uint8_t> ascii = good;
    ascii[0] = 'A';
    RStream longer;
    longer.Flags(14);
    longer.Int(1000000);   // a million reals in a few bytes
    longer.Real(1);
    RStream closure;
    closure.Flags(21);     // byte code
    closure.Int(0);
    RStream badRef;
    badRef.Ref(5);
    RStream version;
    version.data[5] = 9;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))},
        {"not XDR", ascii},
        {"a vector longer than its data", longer.data},
        {"byte code", closure.data},
        {"a reference to nothing", badRef.data},
        {"unknown format version", version.data},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(Unserialize(c.bytes), MapgenError);
    }
}

TEST(MapgenRData, LazyLoadDatabaseFindsObjectsByName) {
    auto dir = std::filesystem::temp_directory_path() / ("kvor-rdata-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string base = (dir / "Rdata").string();
    // The .rdb: one object, stored as its length and its zlib stream.
    std::vector<uint8_t> frame = SmallFrame();
    std::vector<uint8_t> packed = Deflate(frame, false);
    std::vector<uint8_t> rdb(16, 'x');   // something before it
    for (int i = 3; i >= 0; i--) rdb.push_back(uint8_t(frame.size() >> (8 * i)));
    rdb.insert(rdb.end(), packed.begin(), packed.end());
    // The .rdx: list(variables = list(cities = c(16, n)), compressed = TRUE), gzipped.
    RStream idx;
    idx.Flags(19, true);
    idx.Int(2);
    idx.Flags(19, true);
    idx.Int(1);
    idx.Flags(13);
    idx.Int(2);
    idx.Int(16);
    idx.Int(int32_t(rdb.size() - 16));
    idx.Flags(2, false, true);
    idx.Symbol("names");
    idx.Flags(16); idx.Int(1); idx.Char("cities");
    idx.Nil();
    idx.Flags(10); idx.Int(1); idx.Int(1);
    idx.Flags(2, false, true);
    idx.Ref(1);
    idx.Flags(16); idx.Int(2); idx.Char("variables"); idx.Char("compressed");
    idx.Nil();
    std::vector<uint8_t> rdx = Deflate(idx.data, true);
    auto write = [](const std::string& path, const std::vector<uint8_t>& b) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), long(b.size()));
    };
    write(base + ".rdx", rdx);
    write(base + ".rdb", rdb);

    LazyLoadDb db(base);
    EXPECT_EQ(db.Names(), std::vector<std::string>{"cities"});
    EXPECT_EQ(AsTable(db.Fetch("cities")).Column("name").Strings[0], "Annapolis");
    EXPECT_THROW(db.Fetch("towns"), MapgenError);

    // A damaged compressed body is an error, not garbage.
    rdb[16 + 4 + 10] ^= 0xFF;
    rdb[16 + 4 + 11] ^= 0xFF;
    write(base + ".rdb", rdb);
    EXPECT_THROW(db.Fetch("cities"), MapgenError);
    std::filesystem::remove_all(dir);
}
