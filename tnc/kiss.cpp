// KISS framing, the AX.25 UI frame codec, and the TNC with a KISS TNC for
// its air (see kiss.h).
#include "tnc/kiss.h"

#include <cctype>

namespace {

constexpr uint8_t kUiControl = 0x03;     // UI, poll/final bit clear
constexpr uint8_t kPollFinal = 0x10;
constexpr uint8_t kNoLayer3 = 0xF0;
constexpr uint8_t kSsidReserved = 0x60;  // bits 5 and 6 of the SSID byte
constexpr uint8_t kHighBit = 0x80;       // command bit, or has-been-repeated
constexpr uint8_t kEndOfAddress = 0x01;
constexpr size_t kAddressLength = 7;

// "CALL" or "CALL-SSID" as seven address bytes; false when it is no AX.25
// address.
bool PutAddress(std::string_view call, bool high, bool last, std::string& out) {
    // TncValidCall bounds all that follows: one to six letters or digits, and an SSID of at most
    // two digits no higher than 15. So stoi cannot throw, and the shifted SSID stays within bits 1
    // to 4.
    if (!TncValidCall(call)) return false;
    size_t dash = call.find('-');
    std::string_view base = call.substr(0, dash);
    int ssid = dash == std::string_view::npos ? 0 : std::stoi(std::string(call.substr(dash + 1)));
    // A letter goes out in upper case and shifted: "A" is 0x41 and becomes 0x82. A shorter call is
    // filled with shifted blanks (0x40), which keeps the SSID byte in seventh place.
    for (size_t i = 0; i < 6; i++) {
        char c = i < base.size() ? char(std::toupper(static_cast<unsigned char>(base[i]))) : ' ';
        out += char(uint8_t(uint8_t(c) << 1));
    }
    // For SSID 9 this gives 0x60 | 0x12 = 0x72; bit 7 makes it 0xF2, and the end-of-address bit
    // alone makes it 0x73.
    uint8_t b = uint8_t(kSsidReserved | (ssid << 1));
    if (high) b |= kHighBit;
    if (last) b |= kEndOfAddress;
    out += char(b);
    return true;
}

// Seven address bytes as "CALL" or "CALL-SSID"; false for characters that
// are not upper-case letters, digits or trailing blanks.
bool GetAddress(std::string_view a, std::string& call, bool& high) {
    call.clear();
    // Once a blank is seen, any later letter or digit fails the address, so blanks are padding at
    // the end and not gaps. Six blanks pass the loop and are caught by the check for an empty
    // call.
    bool blank = false;
    for (size_t i = 0; i < 6; i++) {
        uint8_t b = uint8_t(a[i]);
        if (b & 1) return false;   // the end-of-address bit inside the call
        char c = char(b >> 1);
        if (c == ' ') {
            blank = true;
            continue;
        }
        if (blank || !((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
        call += c;
    }
    if (call.empty()) return false;
    uint8_t s = uint8_t(a[6]);
    int ssid = (s >> 1) & 0x0F;
    if (ssid) call += "-" + std::to_string(ssid);
    high = (s & kHighBit) != 0;
    return true;
}

}  // namespace

// ---- KISS ------------------------------------------------------------------

std::string KissFrame(uint8_t type, std::string_view data) {
    std::string f;
    f.reserve(data.size() + 8);
    f += char(KissFend);
    // The type byte goes through the same escaping as the data, because it can equal FEND itself:
    // port 12 with command 0 is 0xC0.
    for (char c : std::string(1, char(type)) + std::string(data)) {
        uint8_t b = uint8_t(c);
        if (b == KissFend) {
            f += char(KissFesc);
            f += char(KissTfend);
        } else if (b == KissFesc) {
            f += char(KissFesc);
            f += char(KissTfesc);
        } else {
            f += c;
        }
    }
    f += char(KissFend);
    return f;
}

std::string KissDataFrame(std::string_view ax25) { return KissFrame(KissData, ax25); }

void KissDeframer::Reset() {
    frame.clear();
    synced = escape = broken = false;
}

// All state between bytes is in the members, so a frame, or even an FESC and the byte after it,
// may be split between two calls. Finished frames are appended; what the caller already has in the
// vector stays.
void KissDeframer::Feed(std::string_view bytes, std::vector<std::string>& frames) {
    for (char c : bytes) {
        uint8_t b = uint8_t(c);
        if (b == KissFend) {
            // One FEND both ends a frame and begins the next, so frames that share a single FEND
            // are still told apart. An FESC directly before the FEND spoils the frame and is
            // counted here; a broken frame was counted when it broke.
            if (synced && !broken && !escape && !frame.empty()) frames.push_back(frame);
            else if (synced && escape && !broken) badEscape++;
            synced = true;
            frame.clear();
            escape = broken = false;
            continue;
        }
        if (!synced) {
            noise++;
            continue;
        }
        if (broken) continue;
        if (escape) {
            escape = false;
            if (b == KissTfend) b = KissFend;
            else if (b == KissTfesc) b = KissFesc;
            else {
                // Setting broken skips the remaining bytes up to the next FEND, so a spoiled frame
                // is counted once however many bad bytes follow.
                badEscape++;
                broken = true;
                frame.clear();
                continue;
            }
        } else if (b == KissFesc) {
            escape = true;
            continue;
        }
        // A frame of exactly 1024 bytes is kept; the 1025th byte, counted after unescaping, breaks
        // it. The buffer is given back as well as emptied.
        if (frame.size() >= KissFrameLimit) {
            overlong++;
            broken = true;
            frame.clear();
            frame.shrink_to_fit();
            continue;
        }
        frame += char(b);
    }
}

// ---- AX.25 -----------------------------------------------------------------

const char* Ax25FaultName(Ax25Fault f) {
    switch (f) {
        case Ax25Fault::None: return "taken";
        case Ax25Fault::Short: return "too short";
        case Ax25Fault::BadAddress: return "bad address";
        case Ax25Fault::NotUi: return "not a UI frame";
        case Ax25Fault::NotText: return "not plain text (protocol other than 0xF0)";
        case Ax25Fault::Long: return "information field too long";
        case Ax25Fault::Count: break;
    }
    return "?";
}

// The caller gets either a complete frame or an empty string: addresses already written are
// cleared again when a later one fails.
bool Ax25Encode(const TncPacket& p, std::string& frame) {
    frame.clear();
    if (p.raw || p.path.size() > Ax25MaxDigis || p.info.size() > Ax25InfoLimit) return false;
    // Bit 7 set on the destination and clear on the source marks an AX.25 command frame. The
    // source carries the end-of-address bit when there is no path.
    bool ok = PutAddress(p.dest, true, false, frame) && PutAddress(p.source, false, p.path.empty(), frame);
    for (size_t i = 0; ok && i < p.path.size(); i++)
        ok = PutAddress(p.path[i], int(i) < p.repeated, i + 1 == p.path.size(), frame);
    if (!ok) {
        frame.clear();
        return false;
    }
    frame += char(kUiControl);
    frame += char(kNoLayer3);
    frame += p.info;
    return true;
}

// On a fault p may already hold some of the calls, so it is to be used only when the answer is
// None.
Ax25Fault Ax25Decode(std::string_view f, TncPacket& p) {
    p = TncPacket{};
    // The addresses: at least destination and source, at most 8
    // digipeaters, the last with its end-of-address bit.
    size_t n = 0;
    // Counts addresses up to the end-of-address bit, checking that seven more bytes exist before
    // looking at the last of them. With no end bit, 10 bytes are Short after one address, while 20
    // bytes are BadAddress after two.
    for (;;) {
        if (f.size() < (n + 1) * kAddressLength) return n < 2 ? Ax25Fault::Short : Ax25Fault::BadAddress;
        n++;
        if (uint8_t(f[n * kAddressLength - 1]) & kEndOfAddress) break;
        if (n == 2 + Ax25MaxDigis) return Ax25Fault::BadAddress;
    }
    if (n < 2) return Ax25Fault::BadAddress;
    size_t body = n * kAddressLength;
    if (f.size() < body + 1) return Ax25Fault::Short;
    uint8_t control = uint8_t(f[body]);
    // The poll/final bit is masked out, so both 0x03 and 0x13 pass as UI.
    if ((control & ~kPollFinal) != kUiControl) return Ax25Fault::NotUi;
    if (f.size() < body + 2) return Ax25Fault::Short;
    if (uint8_t(f[body + 1]) != kNoLayer3) return Ax25Fault::NotText;
    if (f.size() - body - 2 > Ax25InfoLimit) return Ax25Fault::Long;
    bool high;
    // The characters of the calls are checked last, so a frame with both another protocol and a
    // malformed call is reported as NotText. Bit 7 of these two addresses is read but not kept.
    if (!GetAddress(f.substr(0, 7), p.dest, high) || !GetAddress(f.substr(7, 7), p.source, high))
        return Ax25Fault::BadAddress;
    for (size_t i = 2; i < n; i++) {
        std::string hop;
        if (!GetAddress(f.substr(i * kAddressLength, kAddressLength), hop, high)) return Ax25Fault::BadAddress;
        p.path.push_back(hop);
        // The last marked hop decides: with the bit set on the second of three hops, repeated is 2
        // even if the first hop is unmarked.
        if (high) p.repeated = int(p.path.size());
    }
    p.info = std::string(f.substr(body + 2));
    return Ax25Fault::None;
}

// ---- The TNC on a KISS air -------------------------------------------------

void KissTnc::Connected(double) {
    connected = true;
    // The queue is emptied before the parameters are added, so they precede any packet. The
    // deframer starts unsynchronised, and half a frame from an earlier connection cannot join the
    // new bytes.
    toDevice.clear();
    deframer.Reset();
    txDelaySent = Number("TXDELAY");
    toDevice += KissFrame(KissTxDelay, std::string(1, char(uint8_t(txDelaySent))));
    toDevice += KissFrame(KissPersistence, std::string(1, char(63)));
    toDevice += KissFrame(KissSlotTime, std::string(1, char(10)));
}

void KissTnc::Disconnected() {
    connected = false;
    // Packets still queued are discarded, so they do not go out late after a reconnection.
    toDevice.clear();
    deframer.Reset();
}

void KissTnc::Input(std::string_view bytes, double t) {
    Keys(bytes, t);
    // Compared after Keys has run, since a command in these bytes may have changed the setting.
    // While the device is away nothing is queued; Connected reads the current value.
    int txd = Number("TXDELAY");
    if (connected && txd != txDelaySent) {
        txDelaySent = txd;
        toDevice += KissFrame(KissTxDelay, std::string(1, char(uint8_t(txd))));
    }
}

void KissTnc::FromDevice(std::string_view bytes, double t) {
    std::vector<std::string> frames;
    deframer.Feed(bytes, frames);
    for (const std::string& f : frames) {
        // The port in the high four bits is ignored, so data frames of every port are taken.
        // Reading f[0] needs a frame that is not empty, which the deframer ensures.
        if ((uint8_t(f[0]) & 0x0F) != KissData) {
            otherFrames++;
            continue;
        }
        TncPacket p;
        Ax25Fault fault = Ax25Decode(std::string_view(f).substr(1), p);
        if (fault != Ax25Fault::None) {
            dropped[size_t(fault)]++;
            continue;
        }
        TncCleanForMonitor(p);
        heard++;
        Receive(p, t);
    }
}

void KissTnc::Transmit(const TncPacket& p, double) {
    std::string frame;
    // The backlog is tested before the new frame is added, so the queue may pass the limit by one
    // frame. A packet refused here is counted and not kept for another try.
    if (!connected || !Ax25Encode(p, frame) || toDevice.size() > DeviceBacklog) {
        notSent++;
        return;
    }
    toDevice += KissDataFrame(frame);
    sent++;
}
