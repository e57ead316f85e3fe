// Log file names and the notices of logs written.
//
// A busy channel fills the beacon list or the track memory more than once a
// minute, and the names carry only the minute: the second file of a minute
// gets a number of its own instead of replacing the first.  The names keep
// the form the replay lists (*.HST) and older files have.
#include "files/logfiles.h"

#include <set>
#include <vector>

#include "core/station.h"
#include "core/text.h"
#include "platform/platform.h"

std::string NewLogFileName(std::string_view prefix, std::string_view extension) {
    const std::string stem = std::string(prefix) + S.TimeGroup, ext(extension);
    // One look at the directory for the files of this minute.
    std::vector<std::string> names;
    FsList(stem + "*" + ext, names);
    std::set<int> taken;
    for (const std::string& n : names) {
        const std::string u = UCase(n);
        if (u == UCase(stem + ext)) taken.insert(1);
        if (u.size() < stem.size() + ext.size() + 2 || u.compare(0, stem.size() + 1, UCase(stem) + "_") != 0 ||
            u.compare(u.size() - ext.size(), ext.size(), UCase(ext)) != 0)
            continue;
        const std::string digits = u.substr(stem.size() + 1, u.size() - stem.size() - 1 - ext.size());
        if (digits.size() <= 6 && digits.find_first_not_of("0123456789") == std::string::npos && digits[0] != '0')
            taken.insert(std::stoi(digits));
    }
    if (!taken.count(1)) return stem + ext;
    int n = 2;
    while (taken.count(n)) n++;
    return stem + "_" + std::to_string(n) + ext;
}

void ShowLogNotice(std::string_view text) {
    const int n = int(text.size());
    if (Scr.Col + n - 1 > TextCols) Locate(TextRows, TextCols - n + 1);
    Print(text);
}
