// The simulated TNC as a state machine, driven by hand: the prompt, the
// answers to commands, the modes, converse lines becoming packets, the
// monitor output and its settings, own packets heard back through a
// digipeater, and the scenario's stations answering queries and messages.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <set>

#include "sim/sim.h"

namespace {

// 2026-12-22 17:00:00 UTC, noon at the TNC's local offset of -5 hours.
double Noon() {
    tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 22;
    t.tm_hour = 17;
    return double(timegm(&t));
}

// What the station sends to put a TNC into its monitor form.
const char* const kInitialisation =
    "\x03\r\n"
    "Echo off\rMRPT off\rFLow off\rMCOM off\rPACLen 128\rMSTamp off\rSCR 0\rACRD 0\rHEA off\r"
    "UN KVOR via RELAY\rDIGi on\rLFadd off\rALFP off\rAUTOLF off\rALFD off\rB E 0\rMYA RELAY\r"
    "MYCALL N0CALL\r";

class SimTncTest : public ::testing::Test {
protected:
    double now = Noon();
    std::unique_ptr<SimTnc> tnc;

    void Make(std::string_view scenario = "") {
        SimScenario sc;
        std::string err;
        ASSERT_TRUE(SimParseScenario(scenario, sc, err)) << err;
        tnc = std::make_unique<SimTnc>(sc);
        now = Noon();
        tnc->utcOffsetMinutes = -300;
    }
    void SetUp() override { Make(); }

    std::string Send(std::string_view bytes) {
        tnc->Input(bytes, now);
        return tnc->TakeOutput();
    }
    // The station's initialisation; leaves the TNC at its prompt.
    void Initialise() {
        Send(kInitialisation);
        tnc->air.clear();
    }
    // Moves the clock on in tenths of a second; what the TNC printed meanwhile.
    std::string Run(double seconds) {
        std::string out;
        for (double end = now + seconds; now < end - 1e-6;) {
            now = std::round((now + 0.1) * 1000) / 1000;   // whole seconds stay whole
            tnc->Tick(now);
            out += tnc->TakeOutput();
        }
        return out;
    }
    std::vector<std::string> Air(const std::string& kind) {
        std::vector<std::string> v;
        for (const SimAirEvent& e : tnc->air)
            if (e.kind == kind) v.push_back(e.text);
        return v;
    }
};

}  // namespace

TEST_F(SimTncTest, TheAttentionCharacterGivesThePromptWithoutACarriageReturn) {
    EXPECT_EQ(Send("\x03"), "cmd:");
    EXPECT_TRUE(tnc->commandMode);
    // A fresh TNC echoes, and ends its lines with a line feed too.
    EXPECT_EQ(Send("\r"), "\r\ncmd:");
    Send("Echo off\rAUTOLF off\r");
    // Without echo an empty line just brings the prompt back on a line of its own.
    EXPECT_EQ(Send("\r"), "\rcmd:");
    // The attention character again, in command mode: a fresh prompt.
    EXPECT_EQ(Send("\x03"), "\rcmd:");
}

TEST_F(SimTncTest, CommandsAreStoredAndShownAsTheTncShowsThem) {
    struct Case {
        const char* set;     // the command as the station gives it
        const char* ask;     // the command without argument
        const char* shown;   // the answer
    } cases[] = {
        {"UN KVOR via RELAY", "UN ", "UNPROTO KVOR VIA RELAY"},
        {"UNPROTO KVOR VIA RELAY,WIDE", "UN", "UNPROTO KVOR VIA RELAY,WIDE"},
        {"un kvor v relay wide", "UNPROTO", "UNPROTO KVOR VIA RELAY,WIDE"},
        {"UN KVOR via ", "UN ", "UNPROTO KVOR"},
        {"MYCALL n0call-9", "MY", "MYCALL N0CALL-9"},
        {"MYA RELAY", "MYALIAS", "MYALIAS RELAY"},
        {"MYA echo", "MYA", "MYALIAS ECHO"},
        {"B E 0", "B", "BEACON EVERY 0"},
        {"Beacon Every 30", "BEACON", "BEACON EVERY 30"},
        {"BT !3900.00N/07630.00W-/KVOR off. TNC only", "BTEXT", "BTEXT !3900.00N/07630.00W-/KVOR off. TNC only"},
        {"PACLen 128", "PACL", "PACLEN 128"},
        {"MRPT off", "MRPT", "MRPT OFF"},
        {"HEA on", "HEADERLN", "HEADERLN ON"},
        {"MSTamp on", "MS", "MSTAMP ON"},
        {"DIGi off", "DIG", "DIGIPEAT OFF"},
        {"TXD 50", "TX", "TXDELAY 50"},
        {"MAX 1", "MAXFRAME", "MAXFRAME 1"},
        {"AX25 off", "AX", "AX25L2V2 OFF"},
        {"FLOW off", "FL", "FLOW OFF"},
        {"SCR 0", "SCREENLN", "SCREENLN 0"},
        {"LFadd on", "LF", "LFADD ON"},
        {"MCOM on", "MCOM", "MCOM ON"},
        {"BK off", "BK", "BKONDEL OFF"},
    };
    for (const Case& c : cases) {
        Make();
        Send("\x03" "Echo off\r" "AUTOLF off\r");
        EXPECT_EQ(Send(std::string(c.set) + "\r"), "\rcmd:") << c.set;
        EXPECT_EQ(Send(std::string(c.ask) + "\r"), std::string(c.shown) + "\rcmd:") << c.set;
    }
}

TEST_F(SimTncTest, UnknownCommandsAndBadValuesGetErrorRepliesAndChangeNothing) {
    struct Case {
        const char* command;
        const char* reply;
        const char* setting;   // shown afterwards, unchanged
        const char* shown;
    } cases[] = {
        {"ACRD 0", "?EH", "SCREENLN", "SCREENLN 80"},       // the AEA forms are not this family's
        {"ALFP off", "?EH", "LFADD", "LFADD OFF"},
        {"ALFD off", "?EH", "AUTOLF", "AUTOLF OFF"},
        {"XYZZY", "?EH", "MYCALL", "MYCALL NOCALL"},
        {"MC off", "?EH", "MCOM", "MCOM OFF"},              // too short to tell MCOM from MCON
        {"PACLen 999", "?bad parameter", "PACLEN", "PACLEN 128"},
        {"Echo maybe", "?bad parameter", "ECHO", "ECHO OFF"},
        {"MYCALL TOOLONGCALL", "?bad parameter", "MYCALL", "MYCALL NOCALL"},
        {"MYCALL N0CALL-16", "?bad parameter", "MYCALL", "MYCALL NOCALL"},
        {"UN KVOR RELAY", "?bad parameter", "UN", "UNPROTO CQ"},
        {"UN KVOR VIA R,E,L,A,Y,W,I,D,E", "?bad parameter", "UN", "UNPROTO CQ"},
        {"B X 5", "?bad parameter", "B", "BEACON EVERY 0"},
        {"B E 251", "?bad parameter", "B", "BEACON EVERY 0"},
    };
    for (const Case& c : cases) {
        Make();
        Send("\x03" "Echo off\r" "AUTOLF off\r");
        EXPECT_EQ(Send(std::string(c.command) + "\r"), std::string(c.reply) + "\rcmd:") << c.command;
        EXPECT_EQ(tnc->Show(c.setting), c.shown) << c.command;
    }
}

TEST_F(SimTncTest, ConvAndKReturnToConverseMode) {
    for (const char* back : {"conv", "CONV", "CONVERSE", "K", "k"}) {
        Make();
        Send(kInitialisation);
        tnc->air.clear();
        EXPECT_EQ(Send(std::string(back) + "\r"), "") << back;
        EXPECT_FALSE(tnc->commandMode) << back;
        Send("hello\r");
        EXPECT_EQ(Air("tx"), std::vector<std::string>{"N0CALL>KVOR,RELAY:hello"}) << back;
    }
    // "C" and "CON" are the connect command, not converse mode.
    Make();
    Send("\x03" "Echo off\r" "AUTOLF off\r");
    EXPECT_EQ(Send("CON N3ABC\r"), "*** retry count exceeded\r*** DISCONNECTED\rcmd:");
    EXPECT_TRUE(tnc->commandMode);
    EXPECT_EQ(Send("D\r"), "\rcmd:");
    EXPECT_TRUE(tnc->commandMode);
}

TEST_F(SimTncTest, EchoFollowsTheEchoSetting) {
    Send("\x03");
    EXPECT_EQ(Send("MY\r"), "MY\r\nMYCALL NOCALL\r\ncmd:");
    // A deleted character: erased with backspace, blank, backspace, or shown
    // as a backslash once BKONDEL is off.
    EXPECT_EQ(Send("AB\b"), "AB\b \b");
    Send("\r");
    Send("BK off\r");
    EXPECT_EQ(Send("AB\b"), "AB\\");
    Send("\x03");
    Send("Echo off\r");
    EXPECT_EQ(Send("MY\r"), "MYCALL NOCALL\r\ncmd:");
    // Echo in converse mode too.
    Send("Echo on\r" "conv\r");
    EXPECT_EQ(Send("hi"), "hi");
}

TEST_F(SimTncTest, ConverseLinesBecomePackets) {
    Initialise();
    Send("conv\r");
    Send("hello world\r");
    Send("?WX?\r\n");          // the line feed after the carriage return is no character of the next line
    Send("\r");                // an empty line sends nothing
    Send("half a li\x03");     // the attention character drops the line being typed
    Send("conv\r");
    Send("bell\x07 inside\r"); // other control characters are sent as they are
    EXPECT_EQ(Air("tx"), (std::vector<std::string>{"N0CALL>KVOR,RELAY:hello world", "N0CALL>KVOR,RELAY:?WX?",
                                                    "N0CALL>KVOR,RELAY:bell\x07 inside"}));
    // A line as long as PACLEN goes out at once.
    tnc->air.clear();
    Send("\x03" "PACLen 10\r" "conv\r" "0123456789abc\r");
    EXPECT_EQ(Air("tx"), (std::vector<std::string>{"N0CALL>KVOR,RELAY:0123456789", "N0CALL>KVOR,RELAY:abc"}));
}

TEST_F(SimTncTest, MonitorLinesTakeTheFormTheSettingsGive) {
    struct Case {
        const char* settings;
        const char* printed;
    } cases[] = {
        {"", "N3ABC>BEACON:hello\r"},
        {"MRPT on\r", "N3ABC>BEACON,W3DIG*,WIDE:hello\r"},
        {"HEA on\r", "N3ABC>BEACON:\rhello\r"},
        {"AUTOLF on\r", "N3ABC>BEACON:hello\r\n"},
        {"MSTamp on\r", "N3ABC>BEACON [12/22/26 12:00:01]:hello\r"},
        {"SCR 10\r", "N3ABC>BEAC\rON:hello\r"},
        {"Monitor off\r", ""},
    };
    // A line heard first, so that the one looked at starts a line.
    for (const Case& c : cases) {
        Make("at 0.5 N3X>ID:x\nat 1 N3ABC>BEACON,W3DIG*,WIDE:hello\n");
        Initialise();
        Send(std::string(c.settings) + "conv\r");
        Run(0.7);
        EXPECT_EQ(Run(0.5), std::string(c.printed)) << c.settings;
    }
    // A raw line is printed exactly as written, whatever the settings.
    Make("at 0.5 N3X>ID:x\nat 1 raw N3ABC>BEACON,W3DIG*:x\n");
    Initialise();
    Send("MRPT on\r" "HEA on\r" "conv\r");
    Run(0.7);
    EXPECT_EQ(Run(0.5), "N3ABC>BEACON,W3DIG*:x\r");
}

TEST_F(SimTncTest, APacketHeardAtThePromptFollowsIt) {
    Make("at 0.5 N3ABC>BEACON:one\nat 1.5 N3ABC>BEACON:two\n");
    // The station's own visits end with "conv" after the prompt: the next
    // monitor line carries the prompt in front of it; the one after does not.
    std::string all = Send(kInitialisation);
    all += Send("conv\r");
    all += Run(2);
    EXPECT_EQ(all.substr(all.size() - 39), "\rcmd:N3ABC>BEACON:one\rN3ABC>BEACON:two\r");
}

TEST_F(SimTncTest, OwnPacketsComeBackThroughTheScenariosDigipeaters) {
    Make("digi W3DIG RELAY WIDE delay 1\n");
    Initialise();
    Send("conv\r" "hello\r");
    EXPECT_EQ(Run(0.9), "");
    EXPECT_EQ(Run(0.2), "N0CALL>KVOR:hello\r");
    // Two hops: heard once from each.
    Send("\x03" "UN KVOR via RELAY,WIDE\r" "MRPT on\r" "conv\r" "again\r");
    EXPECT_EQ(Run(2.1), "N0CALL>KVOR,RELAY*,WIDE:again\rN0CALL>KVOR,RELAY,WIDE*:again\r");
    // A path no digipeater of the scenario answers to: nothing comes back.
    Send("\x03" "UN KVOR via FAR\r" "conv\r" "lost\r");
    EXPECT_EQ(Run(3), "");
}

TEST_F(SimTncTest, ThisTncRepeatsPacketsSentViaItsAlias) {
    Make("at 0.5 N3ABC>BEACON,RELAY:via us\nat 0.6 N3ABC>BEACON,WIDE:via others\n");
    Initialise();
    Send("conv\r");
    Run(1);
    EXPECT_EQ(Air("digi"), std::vector<std::string>{"N3ABC>BEACON,RELAY*:via us"});
}

TEST_F(SimTncTest, TheScenariosStationsAnswerQueriesWithinTheDelay) {
    Make("answer 2 5\n"
         "every 600 from 0 K3A>BEACON:!3900.00N/07630.00W-QTH\n"
         "every 600 from 0 quiet K3B>BEACON:quiet one\n"
         "at 0 K3C>BEACON:once\n"
         "every 600 from 0 wx W3WX>KVOR:!3901.00N/07631.00W_090/005/T045/None/WXstn(auto)\n"
         "mobile K3M 39N 76.5W 90 30 every 600 from 0 comment car\n");
    Initialise();
    Send("conv\r");
    Run(1);
    tnc->air.clear();
    for (const char* query : {"?KVOR?", "?kvor? all"}) {
        Send(std::string(query) + "\r");
        std::string early = Run(1.9);
        std::string answers = Run(3.2);
        EXPECT_EQ(early, "") << query;
        EXPECT_NE(answers.find("K3A>BEACON:!3900.00N/07630.00W-QTH\r"), std::string::npos) << query;
        EXPECT_NE(answers.find("W3WX>KVOR:"), std::string::npos) << query;
        EXPECT_NE(answers.find("K3M>KVOR:@"), std::string::npos) << query;
        EXPECT_EQ(answers.find("K3B>"), std::string::npos) << query;
        EXPECT_EQ(answers.find("K3C>"), std::string::npos) << query;
        Run(10);
    }
    // The weather query: only the weather station, within 10 seconds.
    Send("?WX?\r");
    std::string wx = Run(10.1);
    EXPECT_NE(wx.find("W3WX>KVOR:"), std::string::npos);
    EXPECT_EQ(wx.find("K3A>"), std::string::npos);
    EXPECT_EQ(wx.find("K3M>"), std::string::npos);
}

TEST_F(SimTncTest, AQueryFromTheScenarioIsAnsweredByTheOthers) {
    Make("answer 2 5\n"
         "every 600 from 0 K3A>BEACON:first\n"
         "every 600 from 10 K3Q>KVOR:?KVOR?\n");
    Initialise();
    Send("conv\r");
    std::string out = Run(16);
    size_t query = out.find("K3Q>KVOR:?KVOR?");
    ASSERT_NE(query, std::string::npos);
    EXPECT_NE(out.find("K3A>BEACON:first", query), std::string::npos);
}

TEST_F(SimTncTest, MessagesAreAcknowledgedBothWays) {
    Make("every 600 from 0 K3A>BEACON:hi\n"
         "every 10 from 1 until-ack K3B>KVOR:{mycall9}:Welcome aboard{5\n");
    Initialise();
    Send("conv\r");
    // The station's message to a station of the scenario is acknowledged
    // with its number; one to a stranger is not.
    Send("K3A      :hello there{3\r");
    Send("W9NOBODY :anyone?{4\r");
    std::string acks = Run(7);
    EXPECT_NE(acks.find("K3A>KVOR:N0CALL   :ack3\r"), std::string::npos);
    EXPECT_EQ(acks.find(":ack4"), std::string::npos);
    // The scenario's message repeats until the station acknowledges its number.
    EXPECT_NE(acks.find("K3B>KVOR:N0CALL   :Welcome aboard{5\r"), std::string::npos);
    Send("K3B      :ack4\r");
    EXPECT_NE(Run(10).find("Welcome aboard"), std::string::npos);
    Send("K3B      :ack5\r");
    EXPECT_EQ(Run(30).find("Welcome aboard"), std::string::npos);
}

TEST_F(SimTncTest, SomeStationsNeverAnswerOthersOnlyALaterCopy) {
    Make("every 600 from 0 no-ack K3A>BEACON:hi\n"
         "every 600 from 0 K3A>ID:K3A\n"
         "every 600 from 0 ack-from 3 K3B>BEACON:hi\n");
    Initialise();
    Send("conv\r");
    // K3A never answers, however often it hears a line; K3B takes the
    // first two copies of a line for lost and answers each one after.
    for (int copy = 1; copy <= 4; copy++) {
        SCOPED_TRACE(copy);
        Send("K3A      :hello{1\r");
        Send("K3B      :hello{2\r");
        const std::string heard = Run(7);
        EXPECT_EQ(heard.find(":ack1"), std::string::npos);
        EXPECT_EQ(heard.find("K3B>KVOR:N0CALL   :ack2\r") != std::string::npos, copy >= 3);
    }
    // Another line starts its own count.
    Send("K3B      :another{3\r");
    EXPECT_EQ(Run(7).find(":ack3"), std::string::npos);
}

TEST_F(SimTncTest, TheTncsOwnBeaconGoesOutOnItsPeriod) {
    Make("digi W3DIG RELAY\n");
    Initialise();
    Send("BT back soon\r" "B E 1\r" "conv\r");
    std::string out = Run(9.9);
    EXPECT_TRUE(Air("tx").empty());
    out += Run(1.2);
    EXPECT_EQ(Air("tx"), std::vector<std::string>{"N0CALL>BEACON,RELAY:back soon"});
    EXPECT_NE(out.find("N0CALL>BEACON:back soon\r"), std::string::npos);
    // "B E 0" stops it.
    Send("\x03" "B E 0\r" "conv\r");
    tnc->air.clear();
    Run(30);
    EXPECT_TRUE(Air("tx").empty());
}

TEST_F(SimTncTest, TheScenarioClockStartsWithTheStationsFirstBytes) {
    Make("at 1 N3ABC>BEACON:hello\n");
    EXPECT_EQ(Run(5), "");   // nobody has spoken yet
    Send("\x03");
    EXPECT_EQ(Run(0.9), "");
    EXPECT_EQ(Run(0.2), "N3ABC>BEACON:hello\r\n");
}

TEST_F(SimTncTest, AsAKissTncItSendsFramesAndTakesThemAsTheyAre) {
    Make("digi W3DIG RELAY delay 1\n"
         "at 0.5 N3ABC>BEACON,WIDE2-1:!3900.00N/07630.00W-heard\n"
         "at 0.6 raw cmd:N3X>KVOR:no packet\n"
         "at 0.7 N3LONGCALL>BEACON:call sign too long\n");
    tnc->kiss = true;
    // The station's frames are all it sends: no prompt, no echo.
    TncPacket own;
    own.source = "N0TEST";
    own.dest = "KVOR";
    own.path = {"RELAY"};
    own.info = "?KVOR?";
    std::string frame;
    ASSERT_TRUE(Ax25Encode(own, frame));
    EXPECT_EQ(Send(KissFrame(KissTxDelay, "\x21") + KissDataFrame(frame) + KissDataFrame("not ax.25")), "");
    EXPECT_EQ(Air("tx"), std::vector<std::string>{"N0TEST>KVOR,RELAY:?KVOR?"});
    EXPECT_EQ(Air("lost"), std::vector<std::string>{"a frame that is no UI packet"});
    // What it hears goes to the station as frames; its own packet comes
    // back through the digipeater with the repeated bit set.  A line that
    // is no packet, or a call that is no AX.25 address, is not on this air.
    tnc->air.clear();
    std::string out = Run(1.2);
    TncPacket heard;
    heard.source = "N3ABC";
    heard.dest = "BEACON";
    heard.path = {"WIDE2-1"};
    heard.info = "!3900.00N/07630.00W-heard";
    std::string a, b;
    ASSERT_TRUE(Ax25Encode(heard, a));
    own.repeated = 1;
    ASSERT_TRUE(Ax25Encode(own, b));
    EXPECT_EQ(out, KissDataFrame(a) + KissDataFrame(b));
    EXPECT_EQ(Air("lost"), (std::vector<std::string>{"cmd:N3X>KVOR:no packet", "N3LONGCALL>BEACON:call sign too long"}));
}

// A gateway puts the internet's messages on the radio in third-party
// packets: the station of the scenario the message inside is addressed to
// answers its sender, on the path of its own lines and to the message's
// destination; an acknowledgement inside one ends the message it answers.
TEST_F(SimTncTest, AStationAnswersTheMessageInsideAThirdPartyPacket) {
    struct Case {
        const char* sent;     // what the station sends in converse mode
        const char* answer;   // the monitor line heard in the next 7 seconds, "" for none
    } cases[] = {
        {"}W3EOC>XNET,TCPIP,N0CALL*::N3FLD    :Meet at the field{12",
         "N3FLD>XNET,WIDE1-1::W3EOC    :ack12\r"},
        // Through the digipeater, as its lines are heard.
        {"}W3EOC>XNET,TCPIP,N0CALL*::N3RST    :How many?{AB",
         "N3RST>XNET,W3DIG*,WIDE2-1::W3EOC    :ackAB\r"},
        {"}W3EOC>XNET,TCPIP,N0CALL*::N3SAG-9  :Reply form{MM}AA",
         "N3SAG-9>XNET,W3DIG*,WIDE2-1::W3EOC    :ackMM\r"},
        // The station's own message: as before, to its destination.
        {":N3FLD    :From the gateway itself{7", "N3FLD>KVOR,WIDE1-1::N0CALL   :ack7\r"},
        // Not a station of the scenario; not a message; a broken packet inside.
        {"}W3EOC>XNET,TCPIP,N0CALL*::N9NONE   :Anyone?{1", ""},
        {"}W3EOC>XNET,TCPIP,N0CALL*:=3858.35N/07630.20Wo", ""},
        {"}no packet inside ::N3FLD    :x{1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        Make("digi W3DIG WIDE1-1 WIDE2-1 delay 0.5\n"
             "every 600 from 100 N3FLD>XNET,WIDE1-1:=3858.90N/07629.60W-Start and finish\n"
             "every 600 from 100 N3RST>XNET,W3DIG*,WIDE2-1:=3903.10N/07624.20W-Rest stop\n"
             "mobile N3SAG-9 38.99N 76.55W 95 12 every 600 from 100 dest XNET path W3DIG*,WIDE2-1\n"
             "side feed\n"
             "every 600 from 100 W3EOC>XNET,TCPIP*,qAC,KVORSIM:=3858.35N/07630.20Wo\n");
        Initialise();
        Send("MRPT on\r" "UN KVOR via WIDE1-1\r" "conv\r");
        Send(std::string(c.sent) + "\r");
        std::string heard = Run(7);
        tnc->air.clear();
        const std::string answer = c.answer;
        if (answer.empty()) EXPECT_EQ(heard.find(":ack"), std::string::npos) << SimEscape(heard);
        else EXPECT_NE(heard.find(answer), std::string::npos) << SimEscape(heard);
    }
    // The station on the feed's side is no station of the radio: it never
    // answers here.
    Send(":W3EOC    :On the radio?{5\r");
    EXPECT_EQ(Run(7).find(":ack5"), std::string::npos);
}

// An acknowledgement ends the message of its number, the whole number: a
// message numbered 1 goes on when 12 is acknowledged.  One without a
// number any acknowledgement ends.
TEST_F(SimTncTest, AnAcknowledgementEndsOnlyTheMessageOfItsNumber) {
    Make("every 10 from 1 until-ack N3FLD>XNET,WIDE1-1::W3EOC    :First{1\n"
         "every 10 from 1 until-ack N3FLD>XNET,WIDE1-1::W3EOC    :Second{12\n"
         "every 10 from 1 until-ack N3FLD>XNET,WIDE1-1::W3EOC    :Numberless\n");
    Initialise();
    Send("conv\r");
    Run(2);
    auto going = [&](const char* text) { return Run(10).find(text) != std::string::npos; };
    Send("}W3EOC>XNET,TCPIP,N0CALL*::N3FLD    :ack12\r");
    std::string after = Run(10);
    EXPECT_NE(after.find(":First{1"), std::string::npos);
    EXPECT_EQ(after.find(":Second{12"), std::string::npos);
    EXPECT_EQ(after.find(":Numberless"), std::string::npos);
    Send("}W3EOC>XNET,TCPIP,N0CALL*::N3FLD    :rej1\r");
    EXPECT_FALSE(going(":First{1"));
}

// Two endpoints of one scenario share its start: the one that starts later
// hears the scenario where it stands; what fell due in the half minute
// before it joined at once, what is older never.
TEST_F(SimTncTest, AnEndpointJoinsASharedScenarioWhereItStands) {
    const char* net =
        "at 10 N3OLD>XNET:long before\n"
        "every 100 from 5 N3REP>XNET:repeating\n"
        "at 100 N3NEW>XNET:just before\n"
        "at 130 N3ON>XNET:after\n"
        "every 50 from 60 times 2 N3TWO>XNET:twice\n";
    Make(net);
    auto start = std::make_shared<SimSharedStart>();
    tnc->shared = start;
    Initialise();   // the first endpoint starts the scenario now
    EXPECT_EQ(start->at.load(), Noon());
    Run(120);

    SimScenario sc;
    std::string err;
    ASSERT_TRUE(SimParseScenario(net, sc, err)) << err;
    SimTnc late(sc);
    late.shared = start;
    late.Start(now);   // 120 seconds into the scenario
    EXPECT_EQ(late.startClock, Noon());
    std::vector<std::string> heard;
    for (double t = 0; t <= 200; t += 0.5) {
        late.Tick(now + t);
        for (const SimAirEvent& e : late.air) heard.push_back(std::to_string(long(e.at)) + " " + e.text);
        late.air.clear();
    }
    // (Each with the time it fell due.)
    EXPECT_EQ(heard, (std::vector<std::string>{"100 N3NEW>XNET:just before", "105 N3REP>XNET:repeating",
                                               "110 N3TWO>XNET:twice", "130 N3ON>XNET:after",
                                               "205 N3REP>XNET:repeating", "305 N3REP>XNET:repeating"}));
    EXPECT_EQ(late.ScenarioTime(now), 120);
}

// The load of a load run: its rate, on the clock of the TNC (its speed
// counted), every line different, senders heard directly and through the
// digipeater.
TEST_F(SimTncTest, TheLoadComesAtItsRateFromManySenders) {
    for (double speed : {1.0, 4.0}) {
        SCOPED_TRACE(speed);
        Make("digi W3DIG WIDE1-1 WIDE2-1\n");
        tnc->load.rate = 5;
        tnc->speed = speed;
        Initialise();
        Send("conv\r");
        Run(60);
        std::set<std::string> texts, senders;
        int viaDigi = 0, positions = 0;
        for (const SimAirEvent& e : tnc->air) {
            ASSERT_EQ(e.kind, "rx");
            SimPacket p;
            ASSERT_TRUE(SimParsePacket(e.text, p));
            EXPECT_TRUE(TncValidCall(p.source)) << p.source;
            texts.insert(p.info);
            senders.insert(p.source);
            if (p.repeated > 0) {
                EXPECT_EQ(e.text.find(">XNET,W3DIG*,WIDE2-1:"), e.text.find('>')) << e.text;
                viaDigi++;
            }
            positions += p.info[0] == '!';
        }
        EXPECT_NEAR(double(tnc->air.size()), 300, 1);
        EXPECT_EQ(texts.size(), tnc->air.size()) << "every line different";
        EXPECT_EQ(senders.size(), 200u);
        EXPECT_NEAR(viaDigi, 100, 2);
        EXPECT_GT(positions, 200);
    }
}
