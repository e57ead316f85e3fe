// KISS frames and AX.25 UI packets: what a TNC of today speaks on its serial
// line or TCP port, and the TNC of tnc/tnc.h with such a TNC for its air.
//
// A KISS frame is FEND, a type byte (the port in the high four bits, the
// command in the low four), the data with every FEND written FESC TFEND and
// every FESC written FESC TFESC, and FEND.  A data frame (command 0) carries
// one AX.25 frame without its checksum; the station's packets are UI frames:
// the destination, the source and up to 8 digipeaters, 7 bytes each (six
// characters shifted left by one bit and blank-filled, then a byte with the
// SSID in bits 1 to 4, bits 5 and 6 set, the command or has-been-repeated
// bit 7, and the end-of-address bit 0 on the last address), the control
// byte 0x03, the protocol 0xF0 (no layer 3) and the information field of at
// most 256 bytes.
//
// Everything read from a TNC is outside input: the deframer keeps at most
// KissFrameLimit bytes of a frame, so garbage, a frame that never ends or a
// frame of 100 kB cannot grow a buffer without bound; a frame that is not a
// UI frame, has a bad address or a bad length is dropped and counted, never
// shown as a packet.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tnc/tnc.h"

constexpr uint8_t KissFend = 0xC0, KissFesc = 0xDB, KissTfend = 0xDC, KissTfesc = 0xDD;
// KISS commands (the low four bits of the type byte).
constexpr uint8_t KissData = 0x00, KissTxDelay = 0x01, KissPersistence = 0x02, KissSlotTime = 0x03;
// The longest frame kept, unescaped, with its type byte: room for any AX.25
// frame (70 bytes of addresses, control, protocol, 256 bytes of
// information) and then some.
constexpr size_t KissFrameLimit = 1024;
// The longest information field of a UI frame.
constexpr size_t Ax25InfoLimit = 256;
constexpr size_t Ax25MaxDigis = 8;

// A KISS frame of this type byte around data, escaped.
std::string KissFrame(uint8_t type, std::string_view data);
// A data frame for port 0 around an AX.25 frame.
std::string KissDataFrame(std::string_view ax25);

// Takes a KISS byte stream in pieces of any size and gives the frames in it,
// each unescaped with its type byte first.  Bytes before the first FEND and
// empty frames (FEND FEND) are no frames.
struct KissDeframer {
    std::string frame;        // the frame gathered so far
    bool synced = false;      // a FEND has been seen
    bool escape = false;      // the last byte was FESC
    bool broken = false;      // the frame is dropped at its FEND
    long noise = 0;           // bytes before the first FEND
    long overlong = 0;        // frames longer than KissFrameLimit, dropped
    long badEscape = 0;       // frames with FESC before anything but TFEND or TFESC, dropped

    void Feed(std::string_view bytes, std::vector<std::string>& frames);
    void Reset();
};

// Why an AX.25 frame was not taken.
enum class Ax25Fault { None, Short, BadAddress, NotUi, NotText, Long, Count };
const char* Ax25FaultName(Ax25Fault f);

// A packet as a UI frame: false when a call is not an AX.25 address, or
// there are more than 8 digipeaters or more than 256 bytes of information.
// The first `repeated` digipeaters carry the has-been-repeated bit.
bool Ax25Encode(const TncPacket& p, std::string& frame);
// A UI frame as a packet: calls as "CALL" or "CALL-SSID" (SSID 0 not
// written), `repeated` the count up to the last digipeater whose
// has-been-repeated bit is set.
Ax25Fault Ax25Decode(std::string_view frame, TncPacket& p);

// The TNC with a KISS TNC for its air.  Bytes from the KISS TNC go to
// FromDevice; what is to be written to it collects in toDevice.  While the
// device is away (Connected not called, or Disconnected) nothing is sent:
// the TNC's packets are counted as not sent, as a radio that is switched
// off sends nothing.
struct KissTnc : Tnc2 {
    // The device answers: the KISS parameters go out first (TXDELAY from
    // the TNC's setting, persistence and slot time).
    void Connected(double t);
    void Disconnected();
    void FromDevice(std::string_view bytes, double t);
    // Bytes from the station, as Keys; a changed TXDELAY goes to the KISS
    // TNC as well.
    void Input(std::string_view bytes, double t);

    void Transmit(const TncPacket& p, double t) override;

    bool connected = false;
    std::string toDevice;
    // What the device may hold back while it does not take bytes.
    static constexpr size_t DeviceBacklog = 64 * 1024;
    KissDeframer deframer;
    long heard = 0;                 // packets passed on as monitor lines
    long sent = 0;                  // data frames queued for the device
    long notSent = 0;               // packets the air did not take
    long otherFrames = 0;           // frames of other KISS commands, dropped
    std::array<long, size_t(Ax25Fault::Count)> dropped{};   // by fault
    int txDelaySent = -1;
};
