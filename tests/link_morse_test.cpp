// Morse announcements on the test platform, read from the recorded tones:
// each tone and each silence with its length in clock ticks.
#include <map>

#include "core/controls.h"
#include "core/station.h"
#include "core/text.h"
#include "link/morse.h"
#include "link/receive.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/link_fixture.h"
#include "top/top.h"

namespace {

constexpr int kTone = 800, kSilence = 20000;

// International Morse Code, written out again here so that the station's
// table is checked against a second copy.
const std::map<std::string, char>& Codes() {
    static const std::map<std::string, char> m = {
        {".-", 'A'}, {"-...", 'B'}, {"-.-.", 'C'}, {"-..", 'D'}, {".", 'E'}, {"..-.", 'F'}, {"--.", 'G'},
        {"....", 'H'}, {"..", 'I'}, {".---", 'J'}, {"-.-", 'K'}, {".-..", 'L'}, {"--", 'M'}, {"-.", 'N'},
        {"---", 'O'}, {".--.", 'P'}, {"--.-", 'Q'}, {".-.", 'R'}, {"...", 'S'}, {"-", 'T'}, {"..-", 'U'},
        {"...-", 'V'}, {".--", 'W'}, {"-..-", 'X'}, {"-.--", 'Y'}, {"--..", 'Z'}, {"-----", '0'},
        {".----", '1'}, {"..---", '2'}, {"...--", '3'}, {"....-", '4'}, {".....", '5'}, {"-....", '6'},
        {"--...", '7'}, {"---..", '8'}, {"----.", '9'}, {".-.-.-", '.'}, {"--..--", ','}, {"-...-", '='},
        {"-..-.", '/'}, {"..--..", '?'},
    };
    return m;
}

// The recorded tones from index `from` read back as text: a dot is one tick
// of tone, a dash three, one tick of silence between elements, three after
// a character, eight (and the three) for a blank.  Anything else shows as
// '#', so a wrong length cannot pass unseen.
std::string Heard(size_t from = 0) {
    const auto& t = TestPlatform::Tones();
    std::string out, code;
    for (size_t i = from; i < t.size(); i++) {
        const int ticks = int(t[i].ticks);
        if (t[i].hz == kTone && (ticks == 1 || ticks == 3)) {
            code += ticks == 1 ? '.' : '-';
        } else if (t[i].hz == kSilence && ticks == 1 && !code.empty()) {
            // between elements
        } else if (t[i].hz == kSilence && ticks == 3) {
            if (code.empty()) {
                out += '#';
            } else {
                auto it = Codes().find(code);
                out += it == Codes().end() ? '#' : it->second;
            }
            code.clear();
        } else if (t[i].hz == kSilence && ticks == 8 && code.empty() && i + 1 < t.size() && t[i + 1].hz == kSilence &&
                   int(t[i + 1].ticks) == 3) {
            out += ' ';
            i++;
        } else {
            out += '#';
        }
    }
    return code.empty() ? out : out + '#';
}

long TicksOf(size_t from = 0) {
    long n = 0;
    const auto& t = TestPlatform::Tones();
    for (size_t i = from; i < t.size(); i++) n += long(t[i].ticks);
    return n;
}

}  // namespace

class Morse : public LinkTest {};

TEST_F(Morse, EveryCharacterOfTheTableSoundsAsItsCode) {
    // One at a time: a longer text would jump from its 13th character.
    const std::string all = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,=/? ";
    for (char c : all) SoundMorse(std::string(1, c));
    EXPECT_EQ(Heard(), all);
}

TEST_F(Morse, TonesAndSilencesTickByTick) {
    struct Case { const char* text; std::vector<std::pair<int, int>> tones; };
    const Case cases[] = {
        // Nine: four dashes and a dot.
        {"9", {{kTone, 3}, {kSilence, 1}, {kTone, 3}, {kSilence, 1}, {kTone, 3}, {kSilence, 1}, {kTone, 3},
               {kSilence, 1}, {kTone, 1}, {kSilence, 3}}},
        {"e", {{kTone, 1}, {kSilence, 3}}},
        {" ", {{kSilence, 8}, {kSilence, 3}}},
        // Characters outside the table make no sound and no pause.
        {"-:e*", {{kTone, 1}, {kSilence, 3}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        const int waits = TestPlatform::Waits();
        SoundMorse(c.text);
        std::vector<std::pair<int, int>> got;
        for (const ToneEvent& t : TestPlatform::Tones()) got.push_back({t.hz, int(t.ticks)});
        EXPECT_EQ(got, c.tones);
        // The station waits while the sound plays: a clock step a tick.
        EXPECT_EQ(TestPlatform::Waits() - waits, TicksOf());
        TearDown();
    }
}

TEST_F(Morse, LowerCaseSoundsAsUpperCase) {
    SoundMorse("de n3abc hello/73?");
    const auto lower = TestPlatform::Tones();
    SetUp();
    SoundMorse("DE N3ABC HELLO/73?");
    ASSERT_EQ(lower.size(), TestPlatform::Tones().size());
    for (size_t i = 0; i < lower.size(); i++) {
        EXPECT_EQ(lower[i].hz, TestPlatform::Tones()[i].hz) << i;
        EXPECT_EQ(lower[i].ticks, TestPlatform::Tones()[i].ticks) << i;
    }
}

TEST_F(Morse, ANewBeaconIsAnnouncedWithoutItsTimeAndStamp) {
    S.CwOn = true;
    S.Hooked = true;   // the receive loop leaves row 25 alone: what is there is the announcement's
    Hear("N3ABC>BEACON:@221530/HELLO");
    // "de", the call, the four blanks that fill it to 9 characters, and the
    // text after its stamp; the 1200 Hz tone of a new beacon comes after.
    ASSERT_GE(TestPlatform::Tones().size(), 1u);
    EXPECT_EQ(TestPlatform::Tones().back().hz, 1200);
    std::string heard = Heard();
    EXPECT_EQ(heard.substr(0, heard.size() - 1), "DE N3ABC    HELLO");
    EXPECT_EQ(Row(25), "    N3ABC>BEACON:@221530/HELLO");
    // A text shorter than its stamp: only the call.
    SetUp();
    S.CwOn = true;
    Hear("W1AW>BEACON:hi!");
    heard = Heard();
    EXPECT_EQ(heard.substr(0, heard.size() - 1), "DE W1AW     ");
}

TEST_F(Morse, ANewMessageIsAnnouncedWhole) {
    S.CwOn = true;
    S.ShowAll = false;   // no windows drawn, so no beep among the tones
    Hear("N3ABC>KVOR:N0CALL   :see you at 7{1");
    // The entry is "N3ABC     :see you at 7": its ":" in character 14 of
    // the announcement, which is sounded whole; the ":" itself is silent.
    // The 1000 Hz tone of a new message comes after.
    ASSERT_GE(TestPlatform::Tones().size(), 1u);
    EXPECT_EQ(TestPlatform::Tones().back().hz, 1000);
    const std::string heard = Heard();
    EXPECT_EQ(heard.substr(0, heard.size() - 1), "DE N3ABC     SEE YOU AT 7");
    // Repeats and acknowledgements are not announced.
    const size_t before = TestPlatform::Tones().size();
    Hear("N3ABC>KVOR:N0CALL   :see you at 7{1");
    Hear("N3ABC>KVOR:N0CALL   :ack1");
    EXPECT_EQ(TestPlatform::Tones().size(), before);
}

TEST_F(Morse, WithMorseOffNothingSoundsAndRowTwentyFiveStaysAsItWas) {
    S.Hooked = true;
    Locate(25, 1);
    Print("as it was");
    const int waits = TestPlatform::Waits();
    S.AllCount = 1;
    S.AllList[1] = "N3ABC     221530 @221530/HELLO";
    AnnounceNew();
    EXPECT_TRUE(TestPlatform::Tones().empty());
    EXPECT_EQ(Row(25), "as it was");
    EXPECT_EQ(TestPlatform::Waits(), waits);
    Hear("N3ABC>BEACON:@221530/HELLO");
    EXPECT_EQ(TonesOf(kTone) + TonesOf(kSilence), 0);
}

TEST_F(Morse, CtrlCTogglesMorseOnTheControlsLine) {
    for (bool on : {true, false}) {
        TestPlatform::Key("\x03");
        DispatchKey();
        EXPECT_EQ(S.CwOn, on);
        EXPECT_NE(Row(24).find(on ? "| *CW* " : "| noCW "), std::string::npos) << Row(24);
    }
}

// While an announcement holds the station, the TNC goes on sending: a busy
// channel at 9600 baud, about a thousand characters a second.  Every line
// that arrives meanwhile is handled once the announcement is over.
TEST_F(Morse, NothingIsLostAcrossAThirtySecondAnnouncement) {
    StartStation();   // the TNC port as the station opens it
    constexpr int kStations = 40, kRounds = 8;
    auto call = [](int i) { return "K" + std::to_string(1000 + i); };
    auto text = [](int i) { return "Club station " + std::to_string(i) + ", " + std::string(80, '-'); };
    for (int i = 0; i < kStations; i++) Hear(call(i) + ">BEACON:" + text(i));
    ASSERT_EQ(S.LatestCount, kStations);
    S.CwOn = true;
    const float t0 = Timer();
    // 320 lines of about 100 characters in the next 30 seconds.
    size_t bytes = 0;
    for (int k = 0; k < kStations * kRounds; k++) {
        const std::string line = call(k % kStations) + ">BEACON:" + text(k % kStations) + "\r";
        TestPlatform::FeedAt(1, t0 + 0.09f * float(k + 1), line);
        bytes += line.size();
    }
    ASSERT_GT(bytes, 30000u);
    S.LastError = 0;
    Hear("N3ABC>BEACON:@221530/THE BAY NET MEETS TONIGHT AT 2000 ON 147.090, ALL STATIONS WELCOME. 73 DE N3ABC");
    // The announcement held the station for more than the 30 seconds the
    // lines took to arrive.
    EXPECT_GE(Timer() - t0, 30.0f);
    EXPECT_NE(S.LastError, ErrCommOverflow);
    // The passes of the receive loop that follow take what waits.
    for (int pass = 0; pass < kStations * kRounds && (Loc(1) > 0 || !S.RxBuffer.empty()); pass++) ReceivePackets();
    // Each station heard once before and kRounds times since.
    std::vector<int> heard;
    for (int i = 0; i < kStations; i++) {
        FindLatest(call(i));
        heard.push_back(S.CurLatest > 0 ? S.HeardCount[S.HourSlot][S.CurLatest] : -1);
    }
    EXPECT_EQ(heard, std::vector<int>(kStations, 1 + kRounds));
    EXPECT_EQ(Loc(1), 0);
    EXPECT_EQ(S.RxBuffer, "");
}
