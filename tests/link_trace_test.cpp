// The receive trace: one line for every monitor line handled, with the
// line's kind, its sender and the sender's LATEST entry.
#include <sstream>

#include "core/station.h"
#include "core/trace.h"
#include "tests/link_fixture.h"

namespace {

struct TraceCase {
    const char* line;
    const char* kind;
    const char* source;   // as the trace shows it
    int entry;            // the sender's LATEST entry, -1 for none
};

std::vector<std::vector<std::string>> Fields(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) {
        std::vector<std::string> f;
        std::istringstream fs(l);
        std::string x;
        while (std::getline(fs, x, '\t')) f.push_back(x);
        out.push_back(f);
    }
    return out;
}

}  // namespace

class Trace : public LinkTest {
protected:
    void TearDown() override {
        TraceClose();
        LinkTest::TearDown();
    }
};

TEST_F(Trace, OneLineForEachMonitorLineHandled) {
    const TraceCase cases[] = {
        {"N3ABC>BEACON:first beacon text", "New:", "N3ABC", 1},
        {"K3XYZ-9>KVOR:!3900.00N/07630.00W>Mobile", "New:", "K3XYZ-9", 2},
        // Its first position makes its POSITS entry.
        {"N3ABC>BEACON:!3901.00N/07631.00W-moved", "Add:", "N3ABC", 1},
        // An object is the reporter's packet: the count and the entry are
        // the reporter's.
        {"W3OBJ>BEACON:BARGE    *221200/3859.00N/07629.50W!on the bay", "New:", "W3OBJ", 3},
        {"W3XYZ>W3ABC:not for us", "To?:", "W3XYZ", -1},
        {"AB>BEACON:too short a call", "No>:", "-", -1},
        // A call from the air is any bytes: a tab in it becomes a blank and
        // stays in its field.
        {"N3\tTB>BEACON:tabbed", "New:", "N3 TB", 4},
    };
    std::string why;
    ASSERT_TRUE(TraceOpen(dir + "/trace.txt", why)) << why;
    long long last = 0;
    for (const TraceCase& c : cases) {
        Hear(c.line);
        auto lines = Fields(ReadFile("trace.txt"));
        ASSERT_FALSE(lines.empty()) << c.line;
        const auto& f = lines.back();
        ASSERT_EQ(f.size(), 4u) << c.line;
        EXPECT_EQ(f[1], c.kind) << c.line;
        EXPECT_EQ(f[2], c.source) << c.line;
        EXPECT_EQ(f[3], std::to_string(c.entry)) << c.line;
        // Monotonic microseconds, flushed with each line.
        const long long us = std::stoll(f[0]);
        EXPECT_GE(us, last) << c.line;
        last = us;
    }
    EXPECT_EQ(Fields(ReadFile("trace.txt")).size(), std::size(cases));
}

TEST_F(Trace, OffUnlessAsked) {
    EXPECT_FALSE(TraceOn());
    Hear("N3ABC>BEACON:nothing traced");
    EXPECT_EQ(S.LatestCount, 1);
    std::string why;
    EXPECT_FALSE(TraceOpen(dir + "/no/such/dir/trace.txt", why));
    EXPECT_NE(why.find("cannot write the trace file"), std::string::npos) << why;
    EXPECT_FALSE(TraceOn());
}
