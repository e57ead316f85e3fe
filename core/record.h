// Record<N>: the station's fixed-width text record.
//
// Every table entry is a text of exactly N characters whose fields are
// character columns counted from 1.  Assigning a shorter text pads it with
// blanks, a longer one is cut; fields are read and written by column, so the
// code reads like the record layouts and no routine does its own index
// arithmetic.  Comparisons are plain text comparisons.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <string>
#include <string_view>

template <int N>
struct Record {
    std::array<char, size_t(N)> c;

    Record() { c.fill(' '); }
    Record(std::string_view s) { Set(s); }
    Record& operator=(std::string_view s) { Set(s); return *this; }
    Record& operator=(const std::string& s) { Set(s); return *this; }
    Record& operator=(const char* s) { Set(s); return *this; }

    void Set(std::string_view s) {
        size_t n = std::min(s.size(), size_t(N));
        for (size_t i = 0; i < size_t(N); i++) c[i] = i < n ? s[i] : ' ';
    }
    void Clear() { c.fill(' '); }

    // The whole record, N characters.
    std::string Str() const { return std::string(c.data(), N); }
    // The record without its trailing blanks.
    std::string Trimmed() const {
        int n = N;
        while (n > 0 && c[size_t(n - 1)] == ' ') n--;
        return std::string(c.data(), size_t(n));
    }
    // Columns col..col+len-1; cut at the end of the record.
    std::string Field(int col, int len) const {
        if (col < 1) { len += col - 1; col = 1; }
        if (len <= 0 || col > N) return "";
        len = std::min(len, N - col + 1);
        return std::string(c.data() + col - 1, size_t(len));
    }
    // Columns col to the end.
    std::string From(int col) const { return Field(col, N); }
    // The character in column col (a blank outside the record).
    char At(int col) const { return col >= 1 && col <= N ? c[size_t(col - 1)] : ' '; }
    // Writes text from column col on, cut at the end of the record.
    void SetField(int col, std::string_view text) {
        for (size_t i = 0; i < text.size(); i++) {
            int k = col + int(i);
            if (k > N) break;
            if (k >= 1) c[size_t(k - 1)] = text[i];
        }
    }
    void SetAt(int col, char ch) {
        if (col >= 1 && col <= N) c[size_t(col - 1)] = ch;
    }
    bool Blank() const {
        return std::all_of(c.begin(), c.end(), [](char ch) { return ch == ' '; });
    }

    auto operator<=>(const Record&) const = default;
    bool operator==(const Record&) const = default;
    bool operator==(std::string_view s) const { return Str() == Record(s).Str(); }
};

using Rec80 = Record<80>;
using Rec128 = Record<128>;
