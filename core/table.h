// Table<T>: one of the station's tables, a row of entries counted from 0 as
// the station counts them (entry 0 of LatestList and PositList is the own
// station).  An index outside the table is a caller's mistake, asserted on
// every access (core/assert.h), so it stops where it is made.  Indices are
// ints, as every count and current entry of the station is.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/assert.h"

template <class T>
class Table {
public:
    Table() = default;
    explicit Table(int rows) : rows_(size_t(rows)) {}

    T& operator[](int i) {
        KVOR_ASSERT(i >= 0 && i < Rows());
        return rows_[size_t(i)];
    }
    const T& operator[](int i) const {
        KVOR_ASSERT(i >= 0 && i < Rows());
        return rows_[size_t(i)];
    }
    // The number of entries the table has room for, entry 0 included.
    int Rows() const { return int(rows_.size()); }
    // Whether i names an entry of the table.
    bool Holds(int i) const { return i >= 0 && i < Rows(); }
    // Room for rows entries, keeping those that fit; new ones are T{}.
    void Resize(int rows) { rows_.resize(size_t(rows)); }
    // Every entry set to value.
    void Fill(const T& value) { std::fill(rows_.begin(), rows_.end(), value); }

    auto begin() { return rows_.begin(); }
    auto end() { return rows_.end(); }
    auto begin() const { return rows_.begin(); }
    auto end() const { return rows_.end(); }

    bool operator==(const Table&) const = default;

private:
    std::vector<T> rows_;
};
