// The internet feed client: its login line, the checks of what goes into
// it, packet lines with the server's own path entries removed, the server's
// "#" lines skipped, lines cut from bytes in any pieces within a bound,
// nothing sent without a passcode, and the passcode in nothing the station
// sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tnc/endpoint.h"
#include "tnc/feed.h"

namespace {

const char* const kInit =
    "\x03\r\nEcho off\rMRPT off\rFLow off\rMCOM off\rPACLen 128\rMSTamp off\rSCR 0\rACRD 0\rHEA off\r"
    "UN KVOR via RELAY\rDIGi on\rLFadd off\rALFP off\rAUTOLF off\rALFD off\rB E 0\rMYCALL N0TEST\rMYA RELAY\rconv\r";

struct Feed : ::testing::Test {
    FeedTnc tnc;
    void Start(const std::string& passcode) {
        tnc = FeedTnc{};
        tnc.login = FeedLogin{"N0TEST", passcode, "2.12", "r/39.00/-76.50/103"};
        tnc.Keys(kInit, 0);
        tnc.TakeOutput();
        tnc.Connected(0);
    }
};

}  // namespace

TEST(FeedLines, TheLoginLine) {
    struct { const char* name; FeedLogin login; const char* line; bool sends; } cases[] = {
        {"listening", {"N0TEST", "", "2.12", "r/39.00/-76.50/103"},
         "user N0TEST pass -1 vers kvor 2.12 filter r/39.00/-76.50/103\r\n", false},
        {"listening with -1", {"N0TEST-9", "-1", "2.12", "r/1.00/2.00/3"}, "user N0TEST-9 pass -1 vers kvor 2.12 filter r/1.00/2.00/3\r\n", false},
        {"with a passcode", {"N0TEST", "12345", "2.12", "r/39.00/-76.50/103 t/m"},
         "user N0TEST pass 12345 vers kvor 2.12 filter r/39.00/-76.50/103 t/m\r\n", true},
        {"without a filter", {"N0TEST", "0", "2.12", ""}, "user N0TEST pass 0 vers kvor 2.12\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FeedLoginProblem(c.login), "");
        EXPECT_EQ(FeedLoginLine(c.login), c.line);
        EXPECT_EQ(FeedCanSend(c.login), c.sends);
    }
    // The default filter: the map's range around its centre, east positive.
    EXPECT_EQ(FeedRadiusFilter(39, -76.5, 64), "r/39.00/-76.50/103");
    EXPECT_EQ(FeedRadiusFilter(-33.87, 151.21, 0.2), "r/-33.87/151.21/1");
}

TEST(FeedLines, WhatCannotGoIntoTheLoginLine) {
    // Nothing from outside may add a line or a word to the login; and a
    // fault is told without the passcode in it.
    struct { const char* name; FeedLogin login; } cases[] = {
        {"no call", {"", "-1", "2.12", ""}},
        {"call with a blank", {"N0 TEST", "-1", "2.12", ""}},
        {"call of 10 characters", {"N0TESTABCD", "-1", "2.12", ""}},
        {"passcode with a line end", {"N0TEST", "123\r\nuser X", "2.12", ""}},
        {"passcode not a number", {"N0TEST", "secret", "2.12", ""}},
        {"passcode of 6 digits", {"N0TEST", "123456", "2.12", ""}},
        {"filter with a line end", {"N0TEST", "-1", "2.12", "r/1/2/3\r\n# x"}},
        {"filter with a tab", {"N0TEST", "-1", "2.12", "r/1/2/3\tb/X"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why = FeedLoginProblem(c.login);
        EXPECT_NE(why, "");
        if (c.login.passcode.size() > 2) {
            EXPECT_EQ(why.find(c.login.passcode), std::string::npos);
        }
    }
    std::string error;
    TncEndpointOptions opt;
    opt.passcode = "98765x";
    EXPECT_EQ(StartTncEndpoint("feed:127.0.0.1:1", opt, error), "");
    EXPECT_NE(error, "");
    EXPECT_EQ(error.find("98765"), std::string::npos);
}

TEST(FeedLines, PacketLinesLoseTheServersPathEntries) {
    struct { const char* line; bool ok; const char* source; const char* dest; std::vector<std::string> path; int repeated;
             const char* info; } cases[] = {
        {"N3ABC>XNET,WIDE2-1,qAR,K3GATE:!3900.00N/07630.00W-", true, "N3ABC", "XNET", {"WIDE2-1"}, 0, "!3900.00N/07630.00W-"},
        {"N3ABC-9>KVOR,RELAY*,WIDE2-1,qAo,K3GATE:x", true, "N3ABC-9", "KVOR", {"RELAY", "WIDE2-1"}, 1, "x"},
        {"K3ANN>KVOR,TCPIP*,qAC,T2SERVER:hello", true, "K3ANN", "KVOR", {}, 0, "hello"},
        {"K3ANN>KVOR,TCPXX*,qAX,T2SERVER:hello", true, "K3ANN", "KVOR", {}, 0, "hello"},
        {"DB0ABC-10>XNET:text: with colons", true, "DB0ABC-10", "XNET", {}, 0, "text: with colons"},
        {"N3ABC>XNET:", true, "N3ABC", "XNET", {}, 0, ""},
        {"N3ABC>XNET,A,B,C,D,E,F,G,H,qAR,X:eight", true, "N3ABC", "XNET", {"A", "B", "C", "D", "E", "F", "G", "H"}, 0, "eight"},
        {"N3ABC>XNET,A,B,C,D,E,F,G,H,I:nine", false, "", "", {}, 0, ""},
        {"no header at all", false, "", "", {}, 0, ""},
        {"N3ABC:XNET>x", false, "", "", {}, 0, ""},
        {">XNET:no source", false, "", "", {}, 0, ""},
        {"N3ABC>:no destination", false, "", "", {}, 0, ""},
        {"N3ABCDEFGH>XNET:source of 10", false, "", "", {}, 0, ""},
        {"N3 ABC>XNET:blank in the source", false, "", "", {}, 0, ""},
        {"N3ABC>XNET,,qAR,X:empty hop", false, "", "", {}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TncPacket p;
        ASSERT_EQ(FeedParseLine(c.line, p), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(p.source, c.source);
        EXPECT_EQ(p.dest, c.dest);
        EXPECT_EQ(p.path, c.path);
        EXPECT_EQ(p.repeated, c.repeated);
        EXPECT_EQ(p.info, c.info);
    }
}

TEST(FeedLines, LinesCutFromBytesInAnyPiecesWithinABound) {
    std::string stream = "# greeting\r\nN3A>XNET:one\r\nN3B>XNET:two\nN3C>XNET:three\r\n";
    std::vector<std::string> want = {"# greeting", "N3A>XNET:one", "N3B>XNET:two", "N3C>XNET:three"};
    for (size_t cut = 0; cut <= stream.size(); cut++) {
        SCOPED_TRACE(cut);
        FeedLineReader r;
        std::vector<std::string> got;
        r.Feed(std::string_view(stream).substr(0, cut), got);
        r.Feed(std::string_view(stream).substr(cut), got);
        EXPECT_EQ(got, want);
    }
    // A line longer than the limit is dropped whole, however it arrives,
    // and the reader never holds more than the limit.
    FeedLineReader r;
    std::vector<std::string> got;
    std::string longLine = "N3L>XNET:" + std::string(100 * 1024, 'x');
    for (size_t i = 0; i < longLine.size(); i += 1000) {
        r.Feed(std::string_view(longLine).substr(i, 1000), got);
        EXPECT_LE(r.partial.size(), FeedLineLimit);
    }
    r.Feed("\r\nN3D>XNET:after\r\n", got);
    EXPECT_EQ(got, std::vector<std::string>{"N3D>XNET:after"});
    EXPECT_EQ(r.dropped, 1);
    // Exactly at the limit is a line.
    got.clear();
    std::string most = "N3M>XNET:" + std::string(FeedLineLimit - 9, 'm');
    r.Feed(most + "\n", got);
    EXPECT_EQ(got, std::vector<std::string>{most});
}

TEST_F(Feed, TheServersLinesAreSkippedAndPacketsHandedOverAsMonitorLines) {
    Start("");
    EXPECT_EQ(tnc.toServer, "user N0TEST pass -1 vers kvor 2.12 filter r/39.00/-76.50/103\r\n");
    tnc.FromServer("# feed server 1.0\r\n# logresp N0TEST unverified, server T2TEST\r\n"
                   "N3ABC>XNET,WIDE2-1,qAR,K3GATE:!3900.00N/07630.00W-Home\r\n"
                   "garbage without a header\r\n\r\n"
                   "K3BCN>BEACON,TCPIP*,qAC,T2TEST:bell\x07 and\ttab\r\n",
                   5);
    // The packet's bytes as they came: the station blanks control
    // characters where it keeps or shows text.
    EXPECT_EQ(tnc.TakeOutput(), "N3ABC>XNET:!3900.00N/07630.00W-Home\rK3BCN>BEACON:bell\x07 and\ttab\r");
    EXPECT_EQ(tnc.comments, 2);
    EXPECT_EQ(tnc.bad, 1);
    EXPECT_EQ(tnc.heard, 2);
    EXPECT_EQ(tnc.lastHeard, 5);
    // With MRPT on the path the gateways heard it by shows; the server's
    // part never does.
    tnc.Keys("\x03MRPT on\rconv\r", 6);
    tnc.TakeOutput();
    tnc.FromServer("N3ABC>XNET,RELAY*,WIDE2-1,qAR,K3GATE:x\r\n", 7);
    EXPECT_EQ(tnc.TakeOutput(), "N3ABC>XNET,RELAY*,WIDE2-1:x\r");
    // A packet via our alias is not repeated onto the internet.
    tnc.FromServer("N3ABC>XNET,RELAY,qAR,K3GATE:y\r\n", 8);
    EXPECT_EQ(tnc.toServer.find("N3ABC"), std::string::npos);
}

TEST_F(Feed, NothingIsSentWithoutAPasscode) {
    for (const char* passcode : {"", "-1"}) {
        SCOPED_TRACE(passcode);
        Start(passcode);
        tnc.toServer.clear();
        tnc.Keys("@221200/KVOR 2.12 on line.\r?KVOR?\rK3ANN    :hello{1\r", 1);
        EXPECT_EQ(tnc.toServer, "");
        EXPECT_EQ(tnc.notSent, 3);
        EXPECT_EQ(tnc.sent, 0);
    }
}

TEST_F(Feed, WithAPasscodeTheStationsLinesGoToTheServer) {
    Start("12345");
    EXPECT_EQ(tnc.toServer, "user N0TEST pass 12345 vers kvor 2.12 filter r/39.00/-76.50/103\r\n");
    tnc.toServer.clear();
    tnc.Keys("@221200/3858.50N/07629.00W-Test station\rK3ANN    :hello{1\r", 1);
    EXPECT_EQ(tnc.toServer,
              "N0TEST>KVOR,TCPIP*:@221200/3858.50N/07629.00W-Test station\r\n"
              "N0TEST>KVOR,TCPIP*:K3ANN    :hello{1\r\n");
    EXPECT_EQ(tnc.sent, 2);
    // The login goes to the server only: never to the station, so neither
    // the screen nor a trace of its lines can show it.
    EXPECT_EQ(tnc.TakeOutput().find("12345"), std::string::npos);
    // A control character typed in talk mode cannot start a line of its own.
    tnc.toServer.clear();
    tnc.Keys("a\x1b" "b\x7f\r", 2);
    EXPECT_EQ(tnc.toServer, "N0TEST>KVOR,TCPIP*:a\r\n");
    // Away from the server: nothing queued for later.
    tnc.Disconnected();
    tnc.Keys("later\r", 3);
    EXPECT_EQ(tnc.toServer, "");
    EXPECT_EQ(tnc.notSent, 1);
}

// ---- As a gateway's feed ------------------------------------------------------

TEST(FeedLines, TheLoginAnswer) {
    struct { const char* line; FeedAnswer answer; } cases[] = {
        {"# logresp N0GATE verified, server T2TEST", FeedAnswer::Verified},
        {"# logresp n0gate verified, server T2TEST", FeedAnswer::Verified},
        {"# logresp N0GATE verified", FeedAnswer::Verified},
        {"# logresp N0GATE unverified, server T2TEST", FeedAnswer::Unverified},
        {"# logresp N0OTHER verified, server T2TEST", FeedAnswer::None},
        {"# logresp N0GATE verifiedX, server T2TEST", FeedAnswer::None},
        {"# keepalive N0GATE verified", FeedAnswer::None},
        {"#logresp N0GATE verified", FeedAnswer::None},
        {"N0GATE>XNET:# logresp N0GATE verified", FeedAnswer::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(FeedLoginAnswer(c.line, "N0GATE"), c.answer);
    }
}

TEST(FeedLines, WhetherAPacketCameFromTheInternet) {
    struct { const char* line; bool internet; } cases[] = {
        {"W3EOC>XNET,TCPIP*,qAC,T2TEST:>x", true},
        {"W3EOC>XNET,TCPXX*,qAX,T2TEST:>x", true},
        {"W3EOC>XNET,qAS,T2TEST:>x", true},
        {"W3EOC>XNET,qAC,T2TEST:>x", true},
        {"K3FAR>XNET,WIDE2-1,qAR,K3OGW:>x", false},
        {"K3FAR>XNET,W3DIG*,qAo,K3OGW:>x", false},
        {"K3FAR>XNET,qAr,K3OGW:>x", false},
        {"K3FAR>XNET,WIDE2-1:>x, TCPIP in the text", false},
        {"TCPIP>XNET:>the source", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(FeedFromInternet(c.line), c.internet);
    }
    // As the gateway's link prints them: the radio's path, or TCPIP*.
    FeedTnc tnc;
    tnc.gateway = true;
    tnc.login = FeedLogin{"N0GATE", "12345", "2.12", ""};
    tnc.Connected(0);
    tnc.FromServer("K3FAR>XNET,W3DIG*,WIDE2-1,qAR,K3OGW:>radio\r\nW3EOC>XNET,qAC,T2:>net\r\n", 1);
    EXPECT_EQ(tnc.TakeOutput(), "K3FAR>XNET,W3DIG*,WIDE2-1:>radio\rW3EOC>XNET,TCPIP*:>net\r");
}

TEST(FeedLines, WhatAGatewaysStationMayHandItsFeed) {
    struct { const char* line; bool ok; } cases[] = {
        {"N3FLD>XNET,WIDE1-1,qAR,N0GATE:=3858.90N/07629.60W-Start", true},
        {"N3RST>XNET,W3DIG*,WIDE2-1,qAR,N0GATE:>Rest stop", true},
        {"N3ABC>XNET,qAR,N0GATE:>no path", true},
        {"N0GATE>KVOR,TCPIP*:>own", true},
        {"N3TRK>T2SP0W,qAR,N0GATE:`\x1c\x7f l", true},
        {"N3FLD>XNET,WIDE1-1,qAR,K3OTHER:>another gateway's call", false},
        {"N3FLD>XNET,WIDE1-1:>no q construct", false},
        {"N3FLD>XNET,TCPIP*:>someone else's own", false},
        {"N3FLD>XNET,TCPIP*,qAR,N0GATE:>from the internet", false},
        {"N3FLD>XNET,qAC,X,qAR,N0GATE:>two q constructs", false},
        {"# filter r/0/0/20000", false},
        {"N3FLD>XNET,qAR,N0GATE:>one\r\n# filter", false},
        {"no packet at all", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(FeedGateLineProblem(c.line, "N0GATE").empty(), c.ok) << FeedGateLineProblem(c.line, "N0GATE");
    }
    EXPECT_NE(FeedGateLineProblem("N3FLD>XNET,qAR,N0GATE:" + std::string(500, 'x'), "N0GATE"), "");
}

TEST(FeedLines, AGatewaysFeedSendsOnlyOnceVerified) {
    struct { const char* name; const char* passcode; const char* answer; const char* said; bool sends; } cases[] = {
        {"verified", "12345", "# logresp N0GATE verified, server T2TEST\r\n", "#GATE VERIFIED\r", true},
        {"unverified", "12345", "# logresp N0GATE unverified, server T2TEST\r\n", "#GATE UNVERIFIED\r", false},
        {"no passcode, whatever the server says", "", "# logresp N0GATE verified, server T2TEST\r\n",
         "#GATE UNVERIFIED\r", false},
        {"no answer yet", "12345", "# feed server 1.0\r\n", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FeedTnc tnc;
        tnc.gateway = true;
        tnc.login = FeedLogin{"N0GATE", c.passcode, "2.12", ""};
        tnc.Connected(0);
        tnc.TakeSent(tnc.toServer.size());
        tnc.FromServer(std::string(c.answer) + "W3EOC>XNET,TCPIP*,qAC,T2TEST::N3FLD    :Meet{12\r\n", 1);
        // The packet to the station without the server's path, and the
        // answer in the feed's own words, never the server's.
        EXPECT_EQ(tnc.TakeOutput(), std::string(c.said) + "W3EOC>XNET,TCPIP*::N3FLD    :Meet{12\r");
        tnc.GateInput("N3FLD>XNET,WIDE1-1,qAR,N0GATE::W3EOC    :ack12\rN3FLD>XNET,qAR,K3X:>refused\r");
        EXPECT_EQ(tnc.toServer, c.sends ? "N3FLD>XNET,WIDE1-1,qAR,N0GATE::W3EOC    :ack12\r\n" : "");
        EXPECT_EQ(tnc.gateSent, c.sends ? 1 : 0);
        EXPECT_EQ(tnc.gateNotSent, c.sends ? 0 : 1);
        EXPECT_EQ(tnc.gateRefused, 1);
    }
    // A second answer cannot make a listener a sender; a lost connection
    // is said, and the next one starts unanswered.
    FeedTnc tnc;
    tnc.gateway = true;
    tnc.login = FeedLogin{"N0GATE", "12345", "2.12", ""};
    tnc.Connected(0);
    tnc.FromServer("# logresp N0GATE unverified, s\r\n# logresp N0GATE verified, s\r\n", 1);
    EXPECT_EQ(tnc.answer, FeedAnswer::Unverified);
    tnc.TakeOutput();
    tnc.Disconnected();
    EXPECT_EQ(tnc.TakeOutput(), "#GATE DOWN\r");
    EXPECT_EQ(tnc.answer, FeedAnswer::None);
}
