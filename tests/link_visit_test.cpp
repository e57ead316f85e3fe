// The visit to the TNC's command mode before a beacon while the net is
// busy: the TNC goes on printing the packets it hears while it sits at its
// prompt, and the visit's reads meet them.  None of them may be lost.
#include "core/station.h"
#include "core/text.h"
#include "link/tnc.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/link_fixture.h"

namespace {

struct Arrival {
    float after;         // seconds after the visit begins
    const char* bytes;
};

struct VisitCase {
    const char* what;
    std::vector<Arrival> arrivals;
    std::vector<std::string> heard;   // calls that must reach LATEST
    bool responding;                  // no " *TNC not respondng*"
    bool retried = false;             // the first read was empty: a carriage return sent
};

void PrintTo(const VisitCase& c, std::ostream* os) { *os << c.what; }

}  // namespace

class Visit : public LinkTest, public ::testing::WithParamInterface<VisitCase> {};

TEST_P(Visit, PacketsHeardAtThePromptReachTheTables) {
    const VisitCase& c = GetParam();
    const float t0 = Timer();
    for (const Arrival& a : c.arrivals) TestPlatform::FeedAt(1, t0 + a.after, a.bytes);
    PrepareTncForBeacon();
    // The visit itself is unchanged.
    EXPECT_EQ(Sent(), std::string("\x03") + (c.retried ? "\r" : "") + "MYCALL N0CALL\rD\rconv\r");
    EXPECT_EQ(RowAt(1, 60, 20) == " *TNC not respondng*", !c.responding);
    // The main loop hands what was heard to the receive loop, though
    // nothing more arrives on the port.
    RunFor(0.5f);
    for (const std::string& call : c.heard) {
        const int i = LatestOf(call);
        ASSERT_GT(i, 0) << call;
        EXPECT_EQ(S.LatestList[i].Field(1, 10), Pad(call, 10));
    }
    EXPECT_EQ(S.LatestCount, int(c.heard.size()));
    EXPECT_EQ(S.RxBuffer, "");
}

INSTANTIATE_TEST_SUITE_P(
    Busy, Visit,
    ::testing::Values(
        VisitCase{"a packet right after the prompt",
                  {{0.1f, "cmd:"}, {0.3f, "N3ABC>BEACON:Heard at the prompt\r"}},
                  {"N3ABC"},
                  true},
        VisitCase{"a packet where the answer to MYCALL is read",
                  {{0.1f, "cmd:"}, {1.2f, "cmd:K3XYZ-9>KVOR:!3900.00N/07630.00W>Mobile\r"}},
                  {"K3XYZ-9"},
                  true},
        VisitCase{"two packets in one visit, and the TNC's own answer dropped",
                  {{0.1f, "cmd:N3ABC>BEACON:First\r"}, {1.2f, "MYCALL was NOCALL\rcmd:W3DEF>CQ:Second\r"}},
                  {"N3ABC", "W3DEF"},
                  true},
        // The first read gives up after a second, half-way through the
        // line: its rest must join it, not become a station of its own.
        VisitCase{"a packet still arriving when a read gives up",
                  {{0.1f, "cmd:N3ABC>BEA"}, {1.3f, "CON:split by the time-out\r"}},
                  {"N3ABC"},
                  true},
        VisitCase{"a quiet TNC", {{0.1f, "cmd:"}}, {}, true},
        VisitCase{"no TNC at all", {}, {}, false, true}),
    [](const auto& c) {
        std::string n;
        for (const char* p = c.param.what; *p; p++) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

TEST_F(LinkTest, PacketsHeardDuringAVisitGoBeforeWhatCameAfter) {
    const float t0 = Timer();
    TestPlatform::FeedAt(1, t0 + 0.1f, "cmd:N3ONE>BEACON:first\r");
    TestPlatform::FeedAt(1, t0 + 1.2f, "cmd:");
    PrepareTncForBeacon();
    // A packet that came in after the visit ended, still being read.
    TestPlatform::Feed(1, "N3TWO>BEACON:second\r");
    RunFor(0.5f);
    ASSERT_EQ(S.LatestCount, 2);
    EXPECT_EQ(S.LatestList[1].Field(1, 5), "N3ONE");
    EXPECT_EQ(S.LatestList[2].Field(1, 5), "N3TWO");
    EXPECT_EQ(S.LatestList[1].From(18).substr(0, 5), "first");
}
