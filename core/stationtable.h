// StationTable<T>: LatestList, PositList and the heard counts, tables whose
// entries move as the station works: the oldest pushed out for a new
// station, a station moved to the end when it reports again (FindPosit).
//
// To the code it is a Table<T>: entries counted from 0, read and written by
// index, asserted.  Inside, moving an entry costs the same at 80 entries and
// at 50,000, so that a station on a wide internet feed with tables of
// thousands spends on a line what a station of today's size does:
//
// - Entry 0, the own station, stands apart and never moves.
// - Entries 1..count (the entries in use) lie in order in a log of slots
//   twice the table's size.  An entry that leaves the order leaves a dead
//   slot behind and a moved one is written at the end of the log; when the
//   log is used up, the live slots close up (once every table's size of
//   moves or more).  A Fenwick tree over the live slots gives the index of
//   a slot and the slot of an index in a few steps; while the only dead
//   slots lie before the first live one (LatestList, whose only moves are
//   the push-outs from its start), an index is a plain offset.
// - Entries past count (the one beyond the end that the moves use, and
//   whatever a smaller load left there) wait in a row of their own, by
//   index.  The count is the station's (LatestCount, PositCount): every
//   routine that moves entries passes it, and Sync brings the entries in
//   use up or down to it, so a routine or a test that sets the count and
//   writes the entries itself is followed.
//
// A keyed table (LatestList, PositList) keeps an index from the call in
// columns 1-9 to the slots that hold it, so Find costs the same at any size.
// Entries are written in place by many routines, through the reference
// operator[] hands out, so the index is told nothing: every slot handed out
// for writing is noted, and before a look-up the noted slots whose call
// changed are indexed again.  A reference is good until the next move of
// the table (Sync, MoveToEnd, a look-up that finds the count changed):
// routines take it afresh after one, as they always did.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/assert.h"

// The key of a station entry: columns 1-9 of its record.
struct CallKey {
    std::array<char, 9> c{};
    bool operator==(const CallKey&) const = default;
};

struct CallKeyHash {
    size_t operator()(const CallKey& k) const noexcept {
        uint64_t a;
        std::memcpy(&a, k.c.data(), 8);
        uint64_t h = a * 0x9E3779B97F4A7C15ull + uint64_t(uint8_t(k.c[8])) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return size_t(h);
    }
};

// A map from a call to a slot, open addressing with linear probes in one
// array (no node per entry, so a look-up is one or two cache lines however
// many stations there are); an erase shifts the entries after it back, so
// no tombstones build up.  Slot numbers are never negative: -1 marks a free
// place.
class CallIndex {
public:
    // The slot under k, or nullptr.
    int* Find(const CallKey& k) {
        if (size_ == 0) return nullptr;
        for (size_t i = Home(k);; i = (i + 1) & mask_) {
            Place& at = places_[i];
            if (at.v < 0) return nullptr;
            if (at.k == k) return &at.v;
        }
    }
    // The slot under k, v put there when there was none (added says so).
    int& Emplace(const CallKey& k, int v, bool& added) {
        if ((size_ + 1) * 2 > places_.size()) Grow();
        for (size_t i = Home(k);; i = (i + 1) & mask_) {
            Place& at = places_[i];
            if (at.v < 0) {
                at = {k, v};
                size_++;
                added = true;
                return at.v;
            }
            if (at.k == k) {
                added = false;
                return at.v;
            }
        }
    }
    void Erase(const CallKey& k) {
        if (size_ == 0) return;
        size_t i = Home(k);
        while (places_[i].v >= 0 && !(places_[i].k == k)) i = (i + 1) & mask_;
        if (places_[i].v < 0) return;
        // Each later entry of the run moves into the gap unless its home
        // lies cyclically after the gap and up to where it stands.
        for (size_t j = (i + 1) & mask_; places_[j].v >= 0; j = (j + 1) & mask_) {
            const size_t h = Home(places_[j].k);
            const bool stays = i <= j ? (i < h && h <= j) : (i < h || h <= j);
            if (stays) continue;
            places_[i] = places_[j];
            i = j;
        }
        places_[i].v = -1;
        size_--;
    }
    // Empty, with room for n entries before it grows.
    void Clear(size_t n = 0) {
        size_t want = 16;
        while (want < 2 * n) want *= 2;
        if (want > places_.size()) places_.assign(want, Place{});
        else std::fill(places_.begin(), places_.end(), Place{});
        mask_ = places_.size() - 1;
        size_ = 0;
    }
    size_t Size() const { return size_; }

private:
    struct Place {
        CallKey k{};
        int v = -1;
    };
    size_t Home(const CallKey& k) const { return CallKeyHash{}(k) & mask_; }
    void Grow() {
        std::vector<Place> old = std::move(places_);
        places_.assign(old.empty() ? 16 : old.size() * 2, Place{});
        mask_ = places_.size() - 1;
        size_ = 0;
        bool added;
        for (const Place& at : old)
            if (at.v >= 0) Emplace(at.k, at.v, added);
    }
    std::vector<Place> places_;
    size_t mask_ = 0, size_ = 0;
};

template <class Rec>
CallKey KeyOf(const Rec& r) {
    CallKey k;
    std::memcpy(k.c.data(), r.c.data(), 9);
    return k;
}

inline CallKey KeyOfText(const char* nine) {
    CallKey k;
    std::memcpy(k.c.data(), nine, 9);
    return k;
}

template <class T, bool Keyed = false>
class StationTable {
public:
    StationTable() = default;
    explicit StationTable(int rows) { Make(rows); }

    T& operator[](int i) {
        KVOR_ASSERT(i >= 0 && i < Rows());
        if (i == 0) return own_;
        if (i > live_) return tail_[size_t(i)];
        const int p = Phys(i);
        if constexpr (Keyed) Touch(p);
        return log_[size_t(p)];
    }
    const T& operator[](int i) const {
        KVOR_ASSERT(i >= 0 && i < Rows());
        if (i == 0) return own_;
        if (i > live_) return tail_[size_t(i)];
        return log_[size_t(Phys(i))];
    }
    // The number of entries the table has room for, entry 0 included.
    int Rows() const { return rows_; }
    bool Holds(int i) const { return i >= 0 && i < rows_; }

    // The same room for rows entries, keeping those that fit.
    void Resize(int rows) {
        if (rows == rows_) return;
        StationTable t(rows);
        const StationTable& self = *this;
        const int keep = std::min(rows_, rows);
        for (int i = 0; i < keep; i++) t[i] = self[i];
        t.Sync(std::min(live_, rows - 1));
        *this = std::move(t);
    }

    // The entries in use become 1..count; no entry changes its index.
    void Sync(int count) {
        KVOR_ASSERT(count >= 0 && count < rows_);
        count = std::clamp(count, 0, rows_ - 1);
        if (count == live_) return;
        if constexpr (Keyed) Settle();
        while (live_ < count) {
            live_++;
            Append(tail_[size_t(live_)]);
        }
        while (live_ > count) {
            const int p = Phys(live_);
            tail_[size_t(live_)] = log_[size_t(p)];
            Kill(p);
            live_--;
        }
        Forget();
    }

    // Entry k of 1..count moves to count; the entries after it move down
    // by one.
    void MoveToEnd(int k, int count) {
        Sync(count);
        KVOR_ASSERT(k >= 1 && k <= live_);
        if (k < 1 || k >= live_) return;
        if constexpr (Keyed) Settle();
        const int p = Phys(k);
        const T moved = log_[size_t(p)];
        Kill(p);
        Append(moved);
        Forget();
    }

    // The first entry of 1..count whose columns 1-9 hold key, or -1.
    int Find(const CallKey& key, int count)
        requires Keyed
    {
        Sync(count);
        Settle();
        const int* slot = first_.Find(key);
        return slot ? Rank(*slot) : -1;
    }

    template <class Tab, class Ref>
    struct Iter {
        Tab* t;
        int i;
        Ref operator*() const { return (*t)[i]; }
        Iter& operator++() {
            ++i;
            return *this;
        }
        bool operator==(const Iter& o) const { return i == o.i; }
    };
    auto begin() { return Iter<StationTable, T&>{this, 0}; }
    auto end() { return Iter<StationTable, T&>{this, rows_}; }
    auto begin() const { return Iter<const StationTable, const T&>{this, 0}; }
    auto end() const { return Iter<const StationTable, const T&>{this, rows_}; }

    bool operator==(const StationTable& o) const {
        if (rows_ != o.rows_) return false;
        for (int i = 0; i < rows_; i++)
            if (!((*this)[i] == o[i])) return false;
        return true;
    }

private:
    void Make(int rows) {
        rows_ = rows;
        own_ = T{};
        tail_.assign(size_t(rows), T{});
        cap_ = 2 * rows + 16;
        log_.assign(size_t(cap_), T{});
        alive_.assign(size_t(cap_), 0);
        fen_.assign(size_t(cap_) + 1, 0);
        top_ = 1;
        while (top_ * 2 <= cap_) top_ *= 2;
        used_ = front_ = holes_ = live_ = 0;
        Forget();
        if constexpr (Keyed) {
            shadow_.assign(size_t(cap_), CallKey{});
            dirty_.assign(size_t(cap_), 0);
            touched_.clear();
            first_.Clear(size_t(rows) + 16);
            more_.clear();
        }
    }

    // The slot of entry i (1..live_).
    int Phys(int i) const {
        if (holes_ == 0) return front_ + i - 1;
        if (i == lastI_) return lastP_;
        // The next or the previous entry, as a loop over the table asks.
        if (lastI_ > 0 && (i == lastI_ + 1 || i == lastI_ - 1)) {
            const int step = i > lastI_ ? 1 : -1;
            int p = lastP_ + step;
            for (int k = 0; k < 16 && p >= front_ && p < used_; k++, p += step) {
                if (alive_[size_t(p)]) return Remember(i, p);
            }
        }
        // The highest slot with fewer than i live slots before it.
        int pos = 0, rest = i;
        for (int step = top_; step > 0; step >>= 1) {
            if (pos + step <= cap_ && fen_[size_t(pos + step)] < rest) {
                pos += step;
                rest -= fen_[size_t(pos)];
            }
        }
        return Remember(i, pos);
    }
    int Remember(int i, int p) const {
        lastI_ = i;
        lastP_ = p;
        return p;
    }
    void Forget() { lastI_ = lastP_ = -1; }

    // The index of live slot p.
    int Rank(int p) const {
        if (holes_ == 0) return p - front_ + 1;
        int n = 0;
        for (int x = p + 1; x > 0; x -= x & -x) n += fen_[size_t(x)];
        return n;
    }
    void Count(int p, int d) {
        for (int x = p + 1; x <= cap_; x += x & -x) fen_[size_t(x)] += d;
    }

    // A live slot leaves the order.
    void Kill(int p) {
        Forget();
        if constexpr (Keyed) Unindex(shadow_[size_t(p)], p);
        alive_[size_t(p)] = 0;
        Count(p, -1);
        if (p == front_) {
            front_++;
            while (front_ < used_ && !alive_[size_t(front_)]) {
                front_++;
                holes_--;
            }
        } else if (p == used_ - 1) {
            used_--;
            while (used_ > front_ && !alive_[size_t(used_ - 1)]) {
                used_--;
                holes_--;
            }
        } else {
            holes_++;
        }
        if (front_ == used_) front_ = used_ = holes_ = 0;
    }

    // v is written at the end of the order.
    void Append(const T& v) {
        if (used_ == cap_) Compact();
        Forget();
        const int p = used_++;
        log_[size_t(p)] = v;
        alive_[size_t(p)] = 1;
        Count(p, 1);
        if constexpr (Keyed) {
            shadow_[size_t(p)] = KeyOf(v);
            Index(shadow_[size_t(p)], p);
        }
    }

    // The live slots close up to the start of the log.
    void Compact() {
        if constexpr (Keyed) Settle();
        int w = 0;
        for (int p = front_; p < used_; p++) {
            if (!alive_[size_t(p)]) continue;
            if (w != p) {
                log_[size_t(w)] = log_[size_t(p)];
                if constexpr (Keyed) shadow_[size_t(w)] = shadow_[size_t(p)];
            }
            w++;
        }
        std::fill(alive_.begin(), alive_.end(), uint8_t(0));
        std::fill(alive_.begin(), alive_.begin() + w, uint8_t(1));
        // The Fenwick tree of w leading ones, built in one pass.
        for (int x = 1; x <= cap_; x++) fen_[size_t(x)] = x <= w ? 1 : 0;
        for (int x = 1; x <= cap_; x++) {
            const int up = x + (x & -x);
            if (up <= cap_) fen_[size_t(up)] += fen_[size_t(x)];
        }
        used_ = w;
        front_ = holes_ = 0;
        Forget();
        if constexpr (Keyed) {
            first_.Clear();
            more_.clear();
            for (int p = 0; p < w; p++) Index(shadow_[size_t(p)], p);
        }
    }

    // ---- The index (keyed tables) -------------------------------------------
    // first_ holds, for each call, its lowest live slot (the first entry, as
    // the look-up must find); more_ the other slots that hold it, which only
    // an entry written with another's call (or cleared) makes.

    void Touch(int p) {
        if (!dirty_[size_t(p)]) {
            dirty_[size_t(p)] = 1;
            touched_.push_back(p);
        }
    }
    void Settle() {
        for (int p : touched_) {
            dirty_[size_t(p)] = 0;
            if (!alive_[size_t(p)]) continue;
            const CallKey k = KeyOf(log_[size_t(p)]);
            if (k == shadow_[size_t(p)]) continue;
            Unindex(shadow_[size_t(p)], p);
            shadow_[size_t(p)] = k;
            Index(k, p);
        }
        touched_.clear();
    }
    void Index(const CallKey& k, int p) {
        bool added;
        int& first = first_.Emplace(k, p, added);
        if (added) return;
        if (p < first) std::swap(p, first);
        more_[k].insert(p);
    }
    void Unindex(const CallKey& k, int p) {
        int* first = first_.Find(k);
        KVOR_ASSERT(first != nullptr);
        if (!first) return;
        auto m = more_.empty() ? more_.end() : more_.find(k);
        if (*first == p) {
            if (m == more_.end()) {
                first_.Erase(k);
                return;
            }
            *first = *m->second.begin();
            m->second.erase(m->second.begin());
        } else if (m != more_.end()) {
            m->second.erase(p);
        }
        if (m != more_.end() && m->second.empty()) more_.erase(m);
    }

    int rows_ = 0;
    T own_{};
    std::vector<T> tail_;      // entries past live_, by index
    std::vector<T> log_;       // the slots; the live ones hold entries 1..live_ in order
    std::vector<uint8_t> alive_;
    std::vector<int> fen_;     // Fenwick tree of alive_, counted from 1
    int cap_ = 0, top_ = 1;
    int used_ = 0;             // slots written so far; the next one goes here
    int front_ = 0;            // the first live slot
    int holes_ = 0;            // dead slots after front_
    int live_ = 0;             // entries 1..live_ are in the log
    mutable int lastI_ = -1, lastP_ = -1;

    std::vector<CallKey> shadow_;   // the call each live slot is indexed under
    std::vector<uint8_t> dirty_;
    std::vector<int> touched_;
    CallIndex first_;
    std::unordered_map<CallKey, std::set<int>, CallKeyHash> more_;
};

// The heard counts: slot s (an hour) by entry e (a LatestList entry), as
// the station reads them, HeardCount[s][e].  The counts of an entry lie
// together, so a move of LatestList entries moves them in the same steps.
template <int Slots>
class HourCountTable {
public:
    using Counts = std::array<int16_t, size_t(Slots)>;
    using Entries = StationTable<Counts>;

    HourCountTable() = default;
    explicit HourCountTable(int entries) : entries_(entries) {}

    // One slot: a count for every entry.
    template <class Tab, class Ref>
    class Slot {
    public:
        Slot() = default;
        Slot(Tab* t, int s) : t_(t), s_(s) {}
        Ref operator[](int e) const { return (*t_)[e][size_t(s_)]; }
        int Rows() const { return t_->Rows(); }
        struct Iter {
            const Slot* slot;
            int e;
            Ref operator*() const { return (*slot)[e]; }
            Iter& operator++() {
                ++e;
                return *this;
            }
            bool operator==(const Iter& o) const { return e == o.e; }
        };
        Iter begin() const { return {this, 0}; }
        Iter end() const { return {this, Rows()}; }

    private:
        Tab* t_ = nullptr;
        int s_ = 0;
    };
    using SlotRef = Slot<Entries, int16_t&>;
    using ConstSlotRef = Slot<const Entries, const int16_t&>;

    SlotRef operator[](int i) {
        KVOR_ASSERT(i >= 0 && i < Rows());
        return SlotRef(&entries_, i);
    }
    ConstSlotRef operator[](int i) const {
        KVOR_ASSERT(i >= 0 && i < Rows());
        return ConstSlotRef(&entries_, i);
    }
    int Rows() const { return Slots; }

    // The slots in order; each one is held by the iterator, so a loop may
    // take it by reference.
    template <class Ref, class Own>
    struct Iter {
        Own* t;
        int s;
        mutable Ref cur{};
        Ref& operator*() const {
            cur = (*t)[s];
            return cur;
        }
        Iter& operator++() {
            ++s;
            return *this;
        }
        bool operator==(const Iter& o) const { return s == o.s; }
    };
    auto begin() { return Iter<SlotRef, HourCountTable>{this, 0}; }
    auto end() { return Iter<SlotRef, HourCountTable>{this, Slots}; }
    auto begin() const { return Iter<ConstSlotRef, const HourCountTable>{this, 0}; }
    auto end() const { return Iter<ConstSlotRef, const HourCountTable>{this, Slots}; }

    // The entries, each with its counts of every slot, for the routines
    // that move LatestList entries.
    Entries& ByEntry() { return entries_; }
    const Entries& ByEntry() const { return entries_; }

    bool operator==(const HourCountTable&) const = default;

private:
    Entries entries_;
};
