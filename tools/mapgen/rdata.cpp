// Reading R's serialization format.
//
// A stream starts "X\n" (XDR, big-endian), then the format version (2 or 3),
// the writing and the oldest reading R versions, and for version 3 the
// native encoding's name.  Each object is a 32-bit flags word: bits 0-7 the
// type, bit 8 "is an object", bit 9 "has attributes", bit 10 "has a tag",
// bits 12-27 the "levels" (for strings: the encoding).  What follows
// depends on the type: a length and the elements for vectors, the
// attributes, tag, value and rest for pairlist cells, a reference number
// for objects seen before (symbols, environments).
#include "tools/mapgen/rdata.h"

#include <zlib.h>

#include <cstring>

namespace mapgen {

namespace {

// Special codes that stand for objects or references.
enum : int {
    // These share the low byte of the flags word with the ordinary types, and Item switches on
    // both together, so no value may be used twice.
    RefCode = 255, NilValue = 254, GlobalEnv = 253, UnboundValue = 252, MissingArg = 251,
    BaseNamespace = 250, NamespaceCode = 249, PackageCode = 248, PersistCode = 247,
    EmptyEnv = 242, BaseEnv = 241, AltRep = 238,
};

// Nested reads pass depth + 1; beyond this limit a deeply nested stream throws and does not
// exhaust the stack.
constexpr int MaxDepth = 2000;

std::string Latin1ToUtf8(const std::string& s) {
    std::string out;
    for (char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += char(c);
        } else {
            // The top two bits go into the first byte and the low six into the second: 0xE9
            // becomes 0xC3 0xA9.
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Reads one stream in a single forward pass, with Item calling itself for nested objects. It
// refers to the caller's bytes, but the objects it returns hold their own copies. Since refs_ is
// not cleared, each stream needs a new Reader.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& d) : d_(d) {}

    RPtr Stream() {
        if (d_.size() < 2 || d_[0] != 'X' || d_[1] != '\n')
            throw MapgenError("not an R object in XDR form");
        pos_ = 2;
        int version = Int();
        Int();   // the R version that wrote it
        Int();   // the oldest R version that can read it
        if (version == 3) {
            int n = Int();
            Bytes(n);   // the native encoding's name
        } else if (version != 2) {
            throw MapgenError("R serialization version " + std::to_string(version) + " is not known");
        }
        return Item(0);
    }

private:
    const std::vector<uint8_t>& d_;
    size_t pos_ = 0;
    // Objects in the order the stream introduces them: reference number n is refs_[n - 1]. Leaving
    // one out, or adding it at the wrong moment, makes every later reference point at the wrong
    // object.
    std::vector<RPtr> refs_;

    void Need(size_t n) const {
        // Compares with the bytes left, since pos_ + n could wrap round for a huge n. The
        // subtraction cannot wrap, because pos_ moves forward only after a check.
        if (n > d_.size() - pos_) throw MapgenError("R object cut short");
    }
    int32_t Int() {
        Need(4);
        // Widened to unsigned before shifting, so a set top bit is no trouble; the bytes FF FF FF
        // FF come out as -1.
        uint32_t u = uint32_t(d_[pos_]) << 24 | uint32_t(d_[pos_ + 1]) << 16 |
                     uint32_t(d_[pos_ + 2]) << 8 | d_[pos_ + 3];
        pos_ += 4;
        return int32_t(u);
    }
    double Real() {
        Need(8);
        uint64_t u = 0;
        for (size_t i = 0; i < 8; i++) u = u << 8 | d_[pos_ + i];
        pos_ += 8;
        double x;
        // The value is assembled arithmetically and then copied bit for bit, so the host's byte
        // order does not matter.
        std::memcpy(&x, &u, 8);
        return x;
    }
    std::string Bytes(int64_t n) {
        if (n < 0) throw MapgenError("R object with a negative length");
        Need(size_t(n));
        std::string s(reinterpret_cast<const char*>(&d_[pos_]), size_t(n));
        pos_ += size_t(n);
        return s;
    }
    // A vector length; each element takes at least minBytes bytes, which
    // bounds what a corrupt length can make us allocate.
    size_t Length(size_t minBytes) {
        int64_t n = Int();
        // -1 announces a long vector whose length follows as two words, high then low. The low
        // word passes through uint32_t so that its sign does not spill into the high half: 1 and 5
        // give 4294967301.
        if (n == -1) {
            int64_t hi = Int(), lo = uint32_t(Int());
            n = hi << 32 | lo;
        }
        if (n < 0) throw MapgenError("R vector with a negative length");
        // Divides rather than multiplying n, which could overflow. With 100 bytes left and 8 per
        // element, at most 12 elements are accepted.
        if (minBytes && uint64_t(n) > (d_.size() - pos_) / minBytes)
            throw MapgenError("R vector longer than its data");
        return size_t(n);
    }

    static std::shared_ptr<RObject> Make(int type) {
        auto o = std::make_shared<RObject>();
        o->Type = type;
        return o;
    }

    // For vectors the attributes come after the elements, so call this only once those have been
    // read. The item is consumed even when it is not a pairlist and adds nothing.
    void ReadAttributes(RObject& o, int depth) {
        RPtr a = Item(depth + 1);
        if (a->Type != RPairlist) return;
        for (size_t i = 0; i < a->Items.size(); i++) o.Attributes.emplace_back(a->Tags[i], a->Items[i]);
    }

    std::string TagName(const RPtr& tag) {
        if (tag->Type == RSymbol && !tag->Strings.empty()) return tag->Strings[0];
        return "";
    }

    // A string vector written as a count and CHARSXPs (namespace and
    // package names, persistent names).
    RPtr StringVector(int type, int depth) {
        // A zero word comes before the count.
        if (Int() != 0) throw MapgenError("R name vector of an unknown form");
        size_t n = Length(4);
        auto o = Make(type);
        for (size_t i = 0; i < n; i++) {
            RPtr s = Item(depth + 1);
            o->Strings.push_back(s->Strings.empty() ? "" : s->Strings[0]);
            o->StringNA.push_back(false);
        }
        return o;
    }

    // Reads one whole object and leaves pos_ at the start of the next. Callers rely on this even
    // for parts they throw away. The result is never a null pointer: R's NULL becomes an object of
    // type RNil, so callers may look at Type without a test.
    RPtr Item(int depth) {
        if (depth > MaxDepth) throw MapgenError("R object nested too deeply");
        int32_t flags = Int();
        int type = flags & 0xFF;
        bool hasAttr = flags & (1 << 9), hasTag = flags & (1 << 10);
        int levels = flags >> 12;
        switch (type) {
        case NilValue: return Make(RNil);
        // These consist of the flags word alone and take no reference number.
        case EmptyEnv: case BaseEnv: case GlobalEnv: case UnboundValue: case MissingArg:
        case BaseNamespace:
            return Make(REnvironment);
        case RefCode: {
            // Small reference numbers are packed above the type byte, and 0 there means that the
            // number is in the next word. Flags 0x3FF hold type 255 and index 3, which is
            // refs_[2].
            int64_t index = flags >> 8;
            if (index == 0) index = Int();
            if (index < 1 || size_t(index) > refs_.size()) throw MapgenError("R reference to nothing");
            return refs_[size_t(index - 1)];
        }
        case PersistCode: case NamespaceCode: case PackageCode: {
            // The names inside are string items, which take no reference numbers, so adding the
            // object after reading them keeps refs_ in order.
            RPtr o = StringVector(type == PersistCode ? RString : REnvironment, depth);
            refs_.push_back(o);
            return o;
        }
        case RSymbol: {
            auto o = Make(RSymbol);
            RPtr name = Item(depth + 1);
            o->Strings.push_back(name->Strings.empty() ? "" : name->Strings[0]);
            refs_.push_back(o);
            return o;
        }
        case REnvironment: {
            auto o = Make(REnvironment);
            // Must come before the contents are read: they may refer back to this environment, and
            // symbols or environments inside them take later numbers.
            refs_.push_back(o);
            Int();             // locked
            // The contents are not kept, but reading them moves pos_ past them and enters their
            // symbols and environments in refs_.
            Item(depth + 1);   // enclosure
            Item(depth + 1);   // frame
            Item(depth + 1);   // hash table
            ReadAttributes(*o, depth);
            return o;
        }
        case RPairlist: case RLanguage: case RClosure: case RPromise: case RDots: {
            // Cells one after the other; the rest of each cell is read here
            // rather than by recursion, so a long pairlist costs no depth.
            auto o = Make(type);
            bool first = true;
            for (;;) {
                // In a cell the attributes come before the tag and value, unlike in a vector. They
                // are read for every cell, but only those of the first are kept, as the attributes
                // of the whole list.
                RPtr attributes = hasAttr ? Item(depth + 1) : nullptr;
                if (first && attributes && attributes->Type == RPairlist)
                    for (size_t i = 0; i < attributes->Items.size(); i++)
                        o->Attributes.emplace_back(attributes->Tags[i], attributes->Items[i]);
                first = false;
                // An untagged cell still adds "", which keeps Tags and Items the same length; the
                // loops that copy attributes index both with one counter.
                o->Tags.push_back(hasTag ? TagName(Item(depth + 1)) : "");
                o->Items.push_back(Item(depth + 1));
                // The rest of the list begins with its own flags word. Another cell carries on the
                // loop with its own attribute and tag bits, and NilValue ends the list.
                int32_t next = Int();
                int nextType = next & 0xFF;
                if (nextType == RPairlist || nextType == RLanguage || nextType == RDots) {
                    type = nextType;
                    hasAttr = next & (1 << 9);
                    hasTag = next & (1 << 10);
                    continue;
                }
                if (nextType != NilValue) {
                    // Steps back over the flags word so that Item can read the tail from its
                    // beginning.
                    pos_ -= 4;
                    Item(depth + 1);   // a dotted tail: not part of any data set
                }
                return o;
            }
        }
        case RChar: {
            auto o = Make(RChar);
            int32_t n = Int();
            // Length -1 is a missing string, NA, which StringNA tells apart from an empty one.
            if (n == -1) {
                o->Strings.push_back("");
                o->StringNA.push_back(true);
            } else {
                std::string s = Bytes(n);
                // Text not marked as Latin-1 is kept byte for byte.
                o->Strings.push_back(levels & 4 ? Latin1ToUtf8(s) : s);   // 4: Latin-1
                o->StringNA.push_back(false);
            }
            return o;
        }
        case RLogical: case RInteger: {
            auto o = Make(type);
            size_t n = Length(4);
            o->Ints.reserve(n);
            // A missing value stays in Ints as R's own marker number; there is no separate flag as
            // there is for strings.
            for (size_t i = 0; i < n; i++) o->Ints.push_back(Int());
            if (hasAttr) ReadAttributes(*o, depth);
            return o;
        }
        case RReal: case RComplex: {
            auto o = Make(type);
            // A complex element is two doubles in a row: three of them need 48 bytes and fill six
            // entries of Reals, which RObject::Length halves again.
            size_t n = Length(type == RReal ? 8 : 16) * (type == RReal ? 1 : 2);
            o->Reals.reserve(n);
            for (size_t i = 0; i < n; i++) o->Reals.push_back(Real());
            if (hasAttr) ReadAttributes(*o, depth);
            return o;
        }
        case RString: {
            auto o = Make(RString);
            size_t n = Length(4);
            for (size_t i = 0; i < n; i++) {
                RPtr s = Item(depth + 1);
                // An RChar object has exactly one entry in both Strings and StringNA, so this test
                // is what makes the [0] below valid.
                if (s->Type != RChar) throw MapgenError("R string vector holding something else");
                o->Strings.push_back(s->Strings[0]);
                o->StringNA.push_back(s->StringNA[0]);
            }
            if (hasAttr) ReadAttributes(*o, depth);
            return o;
        }
        case RList: case RExpression: {
            // An expression vector is stored as a plain list, so callers have one type to deal
            // with.
            auto o = Make(RList);
            size_t n = Length(4);
            for (size_t i = 0; i < n; i++) o->Items.push_back(Item(depth + 1));
            if (hasAttr) ReadAttributes(*o, depth);
            return o;
        }
        case RRaw: {
            auto o = Make(RRaw);
            size_t n = Length(1);
            std::string bytes = Bytes(int64_t(n));
            for (char c : bytes) o->Ints.push_back(static_cast<unsigned char>(c));
            if (hasAttr) ReadAttributes(*o, depth);
            return o;
        }
        case RSpecial: case RBuiltin: {
            auto o = Make(type);
            o->Strings.push_back(Bytes(Int()));
            return o;
        }
        case RS4: {
            auto o = Make(RS4);
            // An S4 object has no body of its own; its slots are its attributes.
            if (hasAttr) ReadAttributes(*o, depth);
            return o;
        }
        case AltRep: return AltRepItem(depth);
        default:
            throw MapgenError("R object of type " + std::to_string(type) + " is not part of a data set");
        }
    }

    // A vector in one of R's compact forms: its class, its state, then its
    // attributes.
    RPtr AltRepItem(int depth) {
        // All three parts are read before the class is looked at, in the order the stream holds
        // them.
        RPtr info = Item(depth + 1);
        RPtr state = Item(depth + 1);
        RPtr attributes = Item(depth + 1);
        // The class name is a symbol in the first cell of info. Any other shape gives "", which
        // ends in the "not known" error below.
        std::string cls = info->Type == RPairlist && !info->Items.empty() && !info->Items[0]->Strings.empty()
                              ? info->Items[0]->Strings[0] : "";
        std::shared_ptr<RObject> o;
        if (cls == "compact_intseq" || cls == "compact_realseq") {
            if (state->Reals.size() < 3) throw MapgenError("R compact sequence without its state");
            double n = state->Reals[0], start = state->Reals[1], step = state->Reals[2];
            // The length here is not backed by bytes in the stream, so the check in Length cannot
            // bound it. Written as a negated range so that NaN fails as well.
            if (!(n >= 0 && n <= 1e8)) throw MapgenError("R compact sequence of a bad length");
            o = Make(cls == "compact_intseq" ? RInteger : RReal);
            for (int64_t i = 0; i < int64_t(n); i++) {
                // Length 5, start 1 and step 1 give 1 to 5. Multiplying avoids the rounding error
                // that repeated adding would build up.
                double v = start + step * double(i);
                if (o->Type == RInteger) o->Ints.push_back(int32_t(v)); else o->Reals.push_back(v);
            }
        } else if (cls.rfind("wrap_", 0) == 0) {
            // The wrapped vector and its metadata, as a pairlist or a list.
            if (state->Items.empty()) throw MapgenError("R wrapped vector without its data");
            // A copy, because the wrapped object may be shared through refs_ and must keep its own
            // attributes. The copy's are cleared since the wrapper's are added below, and
            // Attribute would otherwise find the inner ones first.
            o = std::make_shared<RObject>(*state->Items[0]);
            o->Attributes.clear();
        } else if (cls == "deferred_string") {
            // Numbers that R turns into text when asked.
            RPtr arg = state->Items.empty() ? state : state->Items[0];
            o = Make(RString);
            char buf[32];
            // Numbers are in either Ints or Reals, depending on the type of the argument, so one
            // of these two loops normally has nothing to do.
            for (int32_t v : arg->Ints) {
                o->Strings.push_back(v == RNaInteger ? "" : std::to_string(v));
                o->StringNA.push_back(v == RNaInteger);
            }
            for (double v : arg->Reals) {
                std::snprintf(buf, sizeof buf, "%.15g", v);
                o->Strings.push_back(buf);
                o->StringNA.push_back(v != v);
            }
        } else {
            throw MapgenError("R compact vector of class \"" + cls + "\" is not known");
        }
        if (attributes->Type == RPairlist)
            for (size_t i = 0; i < attributes->Items.size(); i++)
                o->Attributes.emplace_back(attributes->Tags[i], attributes->Items[i]);
        return o;
    }
};

}  // namespace

// Returns the first match, or null when there is none. The object stays owned by this one, so the
// pointer must not outlive it.
const RObject* RObject::Attribute(const std::string& name) const {
    for (const auto& [tag, value] : Attributes)
        if (tag == name) return value.get();
    return nullptr;
}

// Counts elements as R does. Types without a vector of their own fall through to Items, so NULL
// and symbols have length 0.
size_t RObject::Length() const {
    switch (Type) {
    case RLogical: case RInteger: case RRaw: return Ints.size();
    case RReal: return Reals.size();
    case RComplex: return Reals.size() / 2;
    case RString: return Strings.size();
    default: return Items.size();
    }
}

// The bytes are needed only during the call.
RPtr Unserialize(const std::vector<uint8_t>& bytes) { return Reader(bytes).Stream(); }

// The reference stays valid only while the table, or another holder of the column, exists.
const RObject& RTable::Column(const std::string& name) const {
    for (size_t i = 0; i < Names.size(); i++)
        if (Names[i] == name) return *Columns[i];
    throw MapgenError("the data frame has no column \"" + name + "\"");
}

// Accepts any list with one name per item and items of equal length; the class attribute is not
// consulted. The columns are shared with the frame, not copied.
RTable AsTable(const RPtr& frame) {
    if (frame->Type != RList) throw MapgenError("not a data frame (not a list)");
    const RObject* names = frame->Attribute("names");
    if (!names || names->Type != RString || names->Strings.size() != frame->Items.size())
        throw MapgenError("not a data frame (columns without names)");
    RTable t;
    t.Names = names->Strings;
    t.Columns = frame->Items;
    t.Rows = t.Columns.empty() ? 0 : t.Columns[0]->Length();
    for (const RPtr& c : t.Columns)
        if (c->Length() != t.Rows) throw MapgenError("not a data frame (columns of unequal length)");
    return t;
}

std::vector<uint8_t> Inflate(const uint8_t* data, size_t size, bool gzip, size_t expected) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header; without it a zlib header is
    // expected.
    if (inflateInit2(&z, gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK) throw MapgenError("zlib failed to start");
    // The expected size comes from the file: trusted only up to a bound.
    if (expected > (size_t(1) << 28)) expected = 0;
    // Only a first guess, as the loop doubles the buffer when it is full. With no expected size,
    // 1000 bytes of input start with 5024.
    std::vector<uint8_t> out(expected ? expected : size * 4 + 1024);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (z.total_out == out.size()) {
            // Leaves rc at Z_OK, so output that outgrows this limit ends in the error below the
            // loop.
            if (out.size() > (size_t(1) << 31)) break;
            out.resize(out.size() * 2);
        }
        // Set again on every pass, because resize may have moved the buffer. Input that stops
        // early makes inflate return something other than Z_OK, which ends the loop and then
        // throws.
        z.next_out = out.data() + z.total_out;
        z.avail_out = uInt(out.size() - z.total_out);
        rc = inflate(&z, Z_NO_FLUSH);
    }
    size_t n = z.total_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END) throw MapgenError("compressed R data is corrupt");
    out.resize(n);
    return out;
}

// Reads only the .rdx index, a gzip-compressed R list; the .rdb file is not opened until Fetch.
// names_ and where_ are filled side by side, so entry i of one belongs to entry i of the other.
LazyLoadDb::LazyLoadDb(const std::string& base) : rdb_(base + ".rdb") {
    std::vector<uint8_t> raw = ReadBytes(base + ".rdx");
    RPtr index = Unserialize(Inflate(raw.data(), raw.size(), true));
    const RObject* names = index->Attribute("names");
    if (index->Type != RList || !names) throw MapgenError(base + ".rdx is not a lazy-load index");
    for (size_t i = 0; i < index->Items.size() && i < names->Strings.size(); i++) {
        const RPtr& part = index->Items[i];
        if (names->Strings[i] == "variables") {
            const RObject* varNames = part->Attribute("names");
            if (!varNames) throw MapgenError(base + ".rdx lists variables without names");
            for (size_t k = 0; k < part->Items.size() && k < varNames->Strings.size(); k++) {
                const RObject& at = *part->Items[k];
                int64_t offset = 0, length = 0;
                // Offset and length may be stored as integers or as doubles. An entry of any other
                // shape is left out, and Fetch then reports that name as not held.
                if (at.Type == RInteger && at.Ints.size() == 2) {
                    offset = at.Ints[0];
                    length = at.Ints[1];
                } else if (at.Type == RReal && at.Reals.size() == 2) {
                    offset = int64_t(at.Reals[0]);
                    length = int64_t(at.Reals[1]);
                } else {
                    continue;
                }
                names_.push_back(varNames->Strings[k]);
                where_.emplace_back(offset, length);
            }
        } else if (names->Strings[i] == "compressed") {
            // When the index has no such entry, compression_ keeps its initial value.
            if (!part->Ints.empty()) compression_ = part->Ints[0];
            else if (!part->Reals.empty()) compression_ = int(part->Reals[0]);
        }
    }
}

std::vector<std::string> LazyLoadDb::Names() const { return names_; }

// Reads the whole .rdb file again on each call, so a caller that needs an object repeatedly should
// keep the result.
RPtr LazyLoadDb::Fetch(const std::string& name) const {
    for (size_t i = 0; i < names_.size(); i++) {
        if (names_[i] != name) continue;
        std::vector<uint8_t> all = ReadBytes(rdb_);
        auto [offset, length] = where_[i];
        // Four bytes of size and at least one of body make 5 the smallest length, which also lets
        // body[0] be read below.
        if (offset < 0 || length < 5 || uint64_t(offset) + uint64_t(length) > all.size())
            throw MapgenError(rdb_ + ": \"" + name + "\" lies outside the file");
        const uint8_t* p = all.data() + offset;
        // A record starts with its unpacked size, big-endian. At offset 100 with length 54, the
        // size is in bytes 100 to 103 and the body is the 50 bytes from 104. The size serves only
        // as Inflate's starting buffer size.
        size_t expected = size_t(p[0]) << 24 | size_t(p[1]) << 16 | size_t(p[2]) << 8 | p[3];
        const uint8_t* body = p + 4;
        size_t bodySize = size_t(length) - 4;
        std::vector<uint8_t> plain;
        if (compression_ == 2 || compression_ == 3) {
            // bzip2 and xz bodies start with a type letter; '0' is stored plainly.
            if (body[0] != '0')
                throw MapgenError(rdb_ + ": \"" + name + "\" is compressed in a form other than zlib");
            // Skips the type letter, which is not part of the serialized object.
            plain.assign(body + 1, body + bodySize);
        } else if (compression_ == 0) {
            plain.assign(body, body + bodySize);
        } else {
            plain = Inflate(body, bodySize, false, expected);
        }
        return Unserialize(plain);
    }
    throw MapgenError(rdb_ + " holds no \"" + name + "\"");
}

}  // namespace mapgen
