// R's serialized objects and the lazy-load databases in which R packages
// keep their data sets (data/Rdata.rdx and data/Rdata.rdb).
//
// Only what data sets are made of is understood: vectors of logicals,
// integers, reals, strings and lists, pairlists, symbols, attributes, and
// the compact forms R 3.5 and later write for some vectors.  Anything else
// (functions, byte code, external pointers) is refused with a clear error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/mapgen/linefile.h"

namespace mapgen {

// The type codes of R's serialization format.
enum RType : int {
    RNil = 0, RSymbol = 1, RPairlist = 2, RClosure = 3, REnvironment = 4, RPromise = 5,
    RLanguage = 6, RSpecial = 7, RBuiltin = 8, RChar = 9, RLogical = 10, RInteger = 13,
    RReal = 14, RComplex = 15, RString = 16, RDots = 17, RList = 19, RExpression = 20,
    RBytecode = 21, RExternalPtr = 22, RWeakRef = 23, RRaw = 24, RS4 = 25,
};

constexpr int RNaInteger = INT32_MIN;

struct RObject;
using RPtr = std::shared_ptr<const RObject>;

struct RObject {
    int Type = RNil;
    std::vector<int32_t> Ints;            // logical and integer vectors
    std::vector<double> Reals;            // real vectors (complex: re, im pairs)
    std::vector<std::string> Strings;     // string vectors; a symbol's or CHARSXP's text in [0]
    std::vector<bool> StringNA;           // per string: the NA string
    std::vector<RPtr> Items;              // lists; the values of a pairlist
    std::vector<std::string> Tags;        // a pairlist's tags ("" for none)
    std::vector<std::pair<std::string, RPtr>> Attributes;

    const RObject* Attribute(const std::string& name) const;
    size_t Length() const;
};

// Unserializes one object in R's XDR format (version 2 or 3).
RPtr Unserialize(const std::vector<uint8_t>& bytes);

// A data frame's columns by name.
struct RTable {
    std::vector<std::string> Names;
    std::vector<RPtr> Columns;
    size_t Rows = 0;
    const RObject& Column(const std::string& name) const;   // throws when absent
};
RTable AsTable(const RPtr& frame);

// A lazy-load database: the index (.rdx, gzip-compressed) names every
// object and where its compressed bytes lie in the .rdb file.
class LazyLoadDb {
public:
    // base: the path without extension, e.g. ".../maps/data/Rdata".
    explicit LazyLoadDb(const std::string& base);
    std::vector<std::string> Names() const;
    RPtr Fetch(const std::string& name) const;

private:
    std::string rdb_;
    int compression_ = 1;
    std::vector<std::string> names_;
    std::vector<std::pair<int64_t, int64_t>> where_;   // offset, length
};

// zlib (or, with gzip = true, gzip) data inflated; throws on corrupt data.
std::vector<uint8_t> Inflate(const uint8_t* data, size_t size, bool gzip, size_t expected = 0);

}  // namespace mapgen
