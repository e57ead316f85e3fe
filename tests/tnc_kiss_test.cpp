// KISS framing and AX.25 UI frames, and the station's TNC on a KISS air:
// escapes, frames split across reads and several in one, bounded buffers
// for garbage and endless frames; every address form; the exact bytes of
// the station's beacon worked out by hand; what is dropped and counted; the
// digipeater rule with its duplicate check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tnc/kiss.h"

namespace {

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += char(uint8_t(c));
    return s;
}

std::vector<std::string> Deframe(KissDeframer& d, std::string_view bytes) {
    std::vector<std::string> f;
    d.Feed(bytes, f);
    return f;
}

TncPacket Packet(std::string source, std::string dest, std::vector<std::string> path, int repeated, std::string info) {
    TncPacket p;
    p.source = std::move(source);
    p.dest = std::move(dest);
    p.path = std::move(path);
    p.repeated = repeated;
    p.info = std::move(info);
    return p;
}

std::string Frame(const TncPacket& p) {
    std::string f;
    EXPECT_TRUE(Ax25Encode(p, f)) << p.source;
    return f;
}

// The station's initialisation, as the TNC gets it, and converse mode.
const char* const kInit =
    "\x03\r\nEcho off\rMRPT off\rFLow off\rMCOM off\rPACLen 128\rMSTamp off\rSCR 0\rACRD 0\rHEA off\r"
    "UN KVOR via RELAY\rDIGi on\rLFadd off\rALFP off\rAUTOLF off\rALFD off\rB E 0\rMYCALL N0TEST\rMYA RELAY\rconv\r";

struct Kiss : ::testing::Test {
    KissTnc tnc;
    void SetUp() override {
        tnc.Connected(0);
        tnc.Input(kInit, 0);
        tnc.TakeOutput();
        tnc.toDevice.clear();
    }
    // A frame heard at t; what the TNC printed for the station.
    std::string Heard(const TncPacket& p, double t = 1) {
        tnc.FromDevice(KissDataFrame(Frame(p)), t);
        return tnc.TakeOutput();
    }
};

}  // namespace

TEST(KissFraming, EscapesFendAndFescInTheData) {
    struct { const char* name; std::string data, frame; } cases[] = {
        {"plain", "AB", Bytes({0xC0, 0x00, 'A', 'B', 0xC0})},
        {"FEND", Bytes({'A', 0xC0, 'B'}), Bytes({0xC0, 0x00, 'A', 0xDB, 0xDC, 'B', 0xC0})},
        {"FESC", Bytes({0xDB}), Bytes({0xC0, 0x00, 0xDB, 0xDD, 0xC0})},
        {"TFEND and TFESC alone are plain", Bytes({0xDC, 0xDD}), Bytes({0xC0, 0x00, 0xDC, 0xDD, 0xC0})},
        {"FESC FEND", Bytes({0xDB, 0xC0}), Bytes({0xC0, 0x00, 0xDB, 0xDD, 0xDB, 0xDC, 0xC0})},
        {"empty", "", Bytes({0xC0, 0x00, 0xC0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KissDataFrame(c.data), c.frame);
        KissDeframer d;
        EXPECT_EQ(Deframe(d, c.frame), std::vector<std::string>{std::string(1, '\0') + c.data});
    }
    // The type byte is escaped too: a command on port 12 is 0xC0.
    EXPECT_EQ(KissFrame(0xC0, "x"), Bytes({0xC0, 0xDB, 0xDC, 'x', 0xC0}));
}

TEST(KissFraming, FramesSplitAcrossReadsAndSeveralInOneRead) {
    std::string a = KissDataFrame(Bytes({'o', 'n', 'e', 0xC0, 0xDB}));
    std::string b = KissDataFrame("two");
    std::string c = KissFrame(KissTxDelay, Bytes({50}));
    std::string stream = a + b + c;
    std::vector<std::string> want = {Bytes({0, 'o', 'n', 'e', 0xC0, 0xDB}), Bytes({0, 't', 'w', 'o'}), Bytes({1, 50})};
    KissDeframer whole;
    EXPECT_EQ(Deframe(whole, stream), want);
    // Cut at every place, in two reads and a byte at a time.
    for (size_t cut = 0; cut <= stream.size(); cut++) {
        SCOPED_TRACE(cut);
        KissDeframer d;
        std::vector<std::string> got = Deframe(d, stream.substr(0, cut));
        for (const std::string& f : Deframe(d, stream.substr(cut))) got.push_back(f);
        EXPECT_EQ(got, want);
    }
    KissDeframer bytewise;
    std::vector<std::string> got;
    for (char ch : stream) bytewise.Feed(std::string_view(&ch, 1), got);
    EXPECT_EQ(got, want);
    // Frames that share their FEND (C0 .. C0 .. C0), and FEND FEND between them.
    KissDeframer shared;
    EXPECT_EQ(Deframe(shared, Bytes({0xC0, 0, 'a', 0xC0, 0xC0, 0xC0, 0, 'b', 0xC0})),
              (std::vector<std::string>{Bytes({0, 'a'}), Bytes({0, 'b'})}));
}

TEST(KissFraming, GarbageBadEscapesAndEndlessFramesAreDroppedWithinBounds) {
    // Bytes before the first FEND are no frame.
    KissDeframer d;
    EXPECT_TRUE(Deframe(d, "line noise, no FEND here").empty());
    EXPECT_EQ(d.noise, 24);
    EXPECT_TRUE(d.frame.empty());
    // FESC before anything but TFEND or TFESC: that frame is dropped, the
    // next is taken.
    EXPECT_EQ(Deframe(d, Bytes({0xC0, 0, 'x', 0xDB, 'y', 'z', 0xC0, 0, 'o', 'k', 0xC0})),
              std::vector<std::string>{Bytes({0, 'o', 'k'})});
    EXPECT_EQ(d.badEscape, 1);
    // FESC right before the FEND.
    EXPECT_TRUE(Deframe(d, Bytes({0, 'x', 0xDB, 0xC0})).empty());
    EXPECT_EQ(d.badEscape, 2);
    // A frame of 100 kB, in pieces: the buffer stays within its limit, the
    // frame is dropped and counted, and the next one is taken.
    std::string big(100 * 1024, 'A');
    for (size_t i = 0; i < big.size(); i += 4096) {
        Deframe(d, std::string_view(big).substr(i, 4096));
        EXPECT_LE(d.frame.size(), KissFrameLimit);
    }
    EXPECT_EQ(Deframe(d, Bytes({0xC0, 0, 'n', 'e', 'x', 't', 0xC0})), std::vector<std::string>{Bytes({0, 'n', 'e', 'x', 't'})});
    EXPECT_EQ(d.overlong, 1);
    // A frame just at the limit is kept.
    std::string most(KissFrameLimit, 'B');
    EXPECT_EQ(Deframe(d, most + Bytes({0xC0})), std::vector<std::string>{most});
}

TEST(Ax25, TheBeaconFrameByteForByte) {
    // N0TEST's beacon to KVOR via RELAY, worked out by hand: each character
    // shifted left by one bit, blanks as 0x40; the destination's SSID byte
    // 0xE0 (reserved bits and the command bit), the source's 0x60, the
    // digipeater's 0x61 (the end of the addresses), control 0x03, protocol
    // 0xF0; a KISS data frame on port 0 around it.
    std::string info = "@221200/KVOR 2.12 on line.";
    std::string want = Bytes({0xC0, 0x00,
                              0x96, 0xAC, 0x9E, 0xA4, 0x40, 0x40, 0xE0,     // KVOR
                              0x9C, 0x60, 0xA8, 0x8A, 0xA6, 0xA8, 0x60,     // N0TEST
                              0xA4, 0x8A, 0x98, 0x82, 0xB2, 0x40, 0x61,     // RELAY, last
                              0x03, 0xF0}) +
                       info + Bytes({0xC0});
    KissTnc tnc;
    tnc.Connected(0);
    tnc.Input(kInit, 0);
    tnc.toDevice.clear();
    tnc.Input(info + "\r", 0);
    EXPECT_EQ(tnc.toDevice, want);
    EXPECT_EQ(tnc.sent, 1);
    // With an SSID and a digipeater that has repeated it: N0TEST-9 via
    // WIDE2-1*, whose byte carries the has-been-repeated bit and the end.
    std::string f = Frame(Packet("N0TEST-9", "KVOR", {"WIDE2-1"}, 1, "x"));
    EXPECT_EQ(f.substr(7, 14), Bytes({0x9C, 0x60, 0xA8, 0x8A, 0xA6, 0xA8, 0x72,
                                      0xAE, 0x92, 0x88, 0x8A, 0x64, 0x40, 0xE3}));
}

TEST(Ax25, EveryAddressFormGoesThereAndBack) {
    // SSIDs 0 to 15 in every position.
    for (int ssid = 0; ssid <= 15; ssid++) {
        SCOPED_TRACE(ssid);
        std::string call = ssid ? "K3A-" + std::to_string(ssid) : "K3A";
        TncPacket p = Packet(call, call, {call}, 0, "i");
        std::string f = Frame(p);
        for (size_t at : {size_t(6), size_t(13), size_t(20)}) EXPECT_EQ(uint8_t(f[at]) & 0x1E, ssid << 1);
        TncPacket back;
        ASSERT_EQ(Ax25Decode(f, back), Ax25Fault::None);
        EXPECT_EQ(back.source, call);
        EXPECT_EQ(back.dest, call);
        EXPECT_EQ(back.path, std::vector<std::string>{call});
    }
    // 0 to 8 digipeaters, each count of them repeated: the has-been-repeated
    // bits on the first ones, the end-of-address bit on the last address only.
    const std::vector<std::string> digis = {"RELAY", "WIDE", "WIDE2-2", "W3DIG-15", "A", "B1", "C22", "DDDDDD"};
    for (size_t n = 0; n <= 8; n++) {
        for (int used = 0; used <= int(n); used++) {
            SCOPED_TRACE(std::to_string(n) + " digipeaters, " + std::to_string(used) + " used");
            TncPacket p = Packet("N3ABC-7", "XNET", std::vector<std::string>(digis.begin(), digis.begin() + long(n)), used, "info");
            std::string f = Frame(p);
            ASSERT_EQ(f.size(), (n + 2) * 7 + 2 + 4);
            for (size_t a = 0; a < n + 2; a++) {
                uint8_t s = uint8_t(f[a * 7 + 6]);
                EXPECT_EQ(s & 0x01, a == n + 1 ? 1 : 0) << a;
                EXPECT_EQ(s & 0x60, 0x60) << a;
                if (a >= 2) {
                    EXPECT_EQ((s & 0x80) != 0, int(a) - 2 < used) << a;
                }
            }
            EXPECT_EQ(uint8_t(f[6]) & 0x80, 0x80);   // the destination: a command
            EXPECT_EQ(uint8_t(f[13]) & 0x80, 0);
            TncPacket back;
            ASSERT_EQ(Ax25Decode(f, back), Ax25Fault::None);
            EXPECT_EQ(back.path, p.path);
            EXPECT_EQ(back.repeated, used);
            EXPECT_EQ(back.info, "info");
        }
    }
    // A repeated bit on a later digipeater alone marks all up to it.
    std::string f = Frame(Packet("N3ABC", "XNET", {"A", "B", "C"}, 0, "x"));
    f[27] = char(uint8_t(f[27]) | 0x80);
    TncPacket back;
    ASSERT_EQ(Ax25Decode(f, back), Ax25Fault::None);
    EXPECT_EQ(back.repeated, 2);
}

TEST(Ax25, WhatCannotBeWrittenAsAFrame) {
    struct { const char* name; TncPacket p; } cases[] = {
        {"call of 7 characters", Packet("N3ABCDE", "KVOR", {}, 0, "x")},
        {"SSID 16", Packet("N3ABC-16", "KVOR", {}, 0, "x")},
        {"blank in a call", Packet("N3 AB", "KVOR", {}, 0, "x")},
        {"empty destination", Packet("N3ABC", "", {}, 0, "x")},
        {"9 digipeaters", Packet("N3ABC", "KVOR", {"A", "B", "C", "D", "E", "F", "G", "H", "I"}, 0, "x")},
        {"257 bytes of information", Packet("N3ABC", "KVOR", {}, 0, std::string(257, 'x'))},
    };
    for (const auto& c : cases) {
        std::string f = "left over";
        EXPECT_FALSE(Ax25Encode(c.p, f)) << c.name;
        EXPECT_EQ(f, "") << c.name;
    }
    std::string f;
    EXPECT_TRUE(Ax25Encode(Packet("n3abc", "kvor", {}, 0, std::string(256, 'x')), f));
    TncPacket back;
    ASSERT_EQ(Ax25Decode(f, back), Ax25Fault::None);
    EXPECT_EQ(back.source, "N3ABC");   // calls go on the air in upper case
}

TEST(Ax25, FramesThatAreNotTakenAndWhy) {
    std::string good = Frame(Packet("N3ABC", "KVOR", {"RELAY"}, 0, "hello"));
    auto with = [&](size_t at, int byte) {
        std::string f = good;
        f[at] = char(uint8_t(byte));
        return f;
    };
    std::string noEnd = good;
    noEnd[20] = char(uint8_t(noEnd[20]) & 0xFE);
    std::string tenAddresses;
    for (int i = 0; i < 10; i++) tenAddresses += good.substr(0, 7);
    struct { const char* name; std::string frame; Ax25Fault fault; } cases[] = {
        {"UI with the poll bit", with(21, 0x13), Ax25Fault::None},
        {"empty information", good.substr(0, 23), Ax25Fault::None},
        {"nothing", "", Ax25Fault::Short},
        {"half an address", good.substr(0, 10), Ax25Fault::Short},
        {"addresses only", good.substr(0, 21), Ax25Fault::Short},
        {"no protocol byte", good.substr(0, 22), Ax25Fault::Short},
        {"one address", with(6, 0xE1).substr(0, 7) + good.substr(21), Ax25Fault::BadAddress},
        {"no end of the addresses", noEnd.substr(0, 21), Ax25Fault::BadAddress},
        {"ten addresses", tenAddresses + good.substr(21), Ax25Fault::BadAddress},
        {"lower-case letter", with(8, 'a' << 1), Ax25Fault::BadAddress},
        {"blank inside a call", with(9, 0x40), Ax25Fault::BadAddress},
        {"punctuation", with(10, '-' << 1), Ax25Fault::BadAddress},
        {"end bit inside a call", with(0, 0x97), Ax25Fault::BadAddress},
        {"all blank", good.substr(0, 7) + Bytes({0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x60}) + good.substr(14),
         Ax25Fault::BadAddress},
        {"an I frame", with(21, 0x00), Ax25Fault::NotUi},
        {"a connect request", with(21, 0x3F), Ax25Fault::NotUi},
        {"a receive-ready", with(21, 0x01), Ax25Fault::NotUi},
        {"NET/ROM", with(22, 0xCF), Ax25Fault::NotText},
        {"257 bytes of information", good.substr(0, 23) + std::string(257, 'x'), Ax25Fault::Long},
    };
    for (const auto& c : cases) {
        TncPacket p;
        EXPECT_EQ(Ax25Decode(c.frame, p), c.fault) << c.name;
    }
}

TEST_F(Kiss, TheParametersGoFirstAndConverseLinesBecomeDataFrames) {
    KissTnc fresh;
    fresh.Connected(0);
    // TXDELAY 33 (the factory setting), persistence 63, slot time 10.
    EXPECT_EQ(fresh.toDevice, Bytes({0xC0, 0x01, 33, 0xC0, 0xC0, 0x02, 63, 0xC0, 0xC0, 0x03, 10, 0xC0}));
    // A changed TXDELAY follows at once (TXD 50 on HF).
    fresh.toDevice.clear();
    fresh.Input("\x03TXD 50\rconv\r", 1);
    EXPECT_EQ(fresh.toDevice, Bytes({0xC0, 0x01, 50, 0xC0}));

    tnc.Input("\x03" "UN KVOR via RELAY,WIDE\rconv\rK3ANN    :hello{1\r", 2);
    EXPECT_EQ(tnc.toDevice, KissDataFrame(Frame(Packet("N0TEST", "KVOR", {"RELAY", "WIDE"}, 0, "K3ANN    :hello{1"))));
    // While the device is away nothing is sent.
    tnc.toDevice.clear();
    tnc.Disconnected();
    tnc.Input("lost\r", 3);
    EXPECT_EQ(tnc.toDevice, "");
    EXPECT_EQ(tnc.notSent, 1);
}

TEST_F(Kiss, HeardFramesBecomeMonitorLinesAndTheRestIsCounted) {
    EXPECT_EQ(Heard(Packet("N3ABC-9", "XNET", {"RELAY", "WIDE2-1"}, 1, "!3900.00N/07630.00W>")),
              "N3ABC-9>XNET:!3900.00N/07630.00W>\r");
    // With MRPT on the path shows, "*" after the last that repeated it.
    tnc.Input("\x03MRPT on\rconv\r", 1);
    tnc.TakeOutput();
    EXPECT_EQ(Heard(Packet("N3ABC-9", "XNET", {"RELAY", "WIDE2-1"}, 1, "x")), "N3ABC-9>XNET,RELAY*,WIDE2-1:x\r");
    // Line ends never break the line: inside the text they become blanks,
    // at its end they go.  Every other byte reaches the station as it came
    // (a tracker's position is made of such bytes).
    EXPECT_EQ(Heard(Packet("N3ABC", "BEACON", {}, 0, "one\rtwo\nthree\x07\x03\x1c\x7f\r\n")),
              "N3ABC>BEACON:one two three\x07\x03\x1c\x7f\r");
    // What is not taken is dropped and counted, and never reaches the station.
    std::string ui = Frame(Packet("N3ABC", "KVOR", {}, 0, "text"));
    std::string iframe = ui;
    iframe[14] = 0x00;
    std::string netrom = ui;
    netrom[15] = char(0xCF);
    std::string in = KissDataFrame(iframe) + KissDataFrame(netrom) + KissDataFrame("short") +
                     KissFrame(0x06, "hardware") + KissDataFrame(ui);
    tnc.FromDevice(in, 2);
    EXPECT_EQ(tnc.TakeOutput(), "N3ABC>KVOR:text\r");
    EXPECT_EQ(tnc.dropped[size_t(Ax25Fault::NotUi)], 1);
    EXPECT_EQ(tnc.dropped[size_t(Ax25Fault::NotText)], 1);
    EXPECT_EQ(tnc.dropped[size_t(Ax25Fault::Short)], 1);
    EXPECT_EQ(tnc.otherFrames, 1);
    EXPECT_EQ(tnc.heard, 4);
    // A frame on another port of a multi-port TNC is heard as well.
    tnc.FromDevice(KissFrame(0x10, Frame(Packet("N3DEF", "KVOR", {}, 0, "port 1"))), 3);
    EXPECT_EQ(tnc.TakeOutput(), "N3DEF>KVOR:port 1\r");
}

TEST_F(Kiss, TheDigipeaterRepeatsOnceWithinItsDuplicateCheck) {
    // MYCALL N0TEST, MYALIAS RELAY, DIGIPEAT on.
    struct { const char* name; TncPacket heard; bool repeats; int marked; } cases[] = {
        {"via the alias", Packet("N3ABC", "KVOR", {"RELAY"}, 0, "a"), true, 1},
        {"via the call", Packet("N3ABC", "KVOR", {"N0TEST", "WIDE"}, 0, "b"), true, 1},
        {"the second hop is ours", Packet("N3ABC", "KVOR", {"W3DIG", "RELAY"}, 1, "c"), true, 2},
        {"ours, but the first hop is not yet used", Packet("N3ABC", "KVOR", {"W3DIG", "RELAY"}, 0, "d"), false, 0},
        {"already repeated by us", Packet("N3ABC", "KVOR", {"RELAY"}, 1, "e"), false, 0},
        {"another digipeater", Packet("N3ABC", "KVOR", {"WIDE"}, 0, "f"), false, 0},
        {"no path", Packet("N3ABC", "KVOR", {}, 0, "g"), false, 0},
        {"our own packet", Packet("N0TEST", "KVOR", {"RELAY"}, 0, "h"), false, 0},
    };
    double t = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tnc.toDevice.clear();
        Heard(c.heard, t);
        if (c.repeats) {
            TncPacket copy = c.heard;
            copy.repeated = c.marked;
            EXPECT_EQ(tnc.toDevice, KissDataFrame(Frame(copy)));
        } else {
            EXPECT_EQ(tnc.toDevice, "");
        }
        t += 1;
    }
    // The same packet again, also as a copy another digipeater repeated,
    // within 30 seconds: not again.  After 30 seconds it is new.
    TncPacket p = Packet("K3XYZ", "KVOR", {"RELAY", "WIDE"}, 0, "once");
    tnc.toDevice.clear();
    Heard(p, 100);
    EXPECT_NE(tnc.toDevice, "");
    tnc.toDevice.clear();
    Heard(p, 110);
    Heard(p, 129.9);
    EXPECT_EQ(tnc.toDevice, "");
    Heard(p, 130.1);
    EXPECT_EQ(tnc.toDevice, KissDataFrame(Frame(Packet("K3XYZ", "KVOR", {"RELAY", "WIDE"}, 1, "once"))));
    // DIGIPEAT off: nothing is repeated, but everything is still heard.
    tnc.Input("\x03" "DIGi off\rconv\r", 200);
    tnc.TakeOutput();
    tnc.toDevice.clear();
    EXPECT_EQ(Heard(Packet("N3ABC", "KVOR", {"RELAY"}, 0, "off"), 200), "N3ABC>KVOR:off\r");
    EXPECT_EQ(tnc.toDevice, "");
}
