// The navigation port's test fixture: the packet link's station N0CALL with
// the navigation port (COM2) open on the test platform, and helpers that
// play a receiver's sentences onto it.
#pragma once

#include <string>
#include <vector>

#include "core/io.h"
#include "platform/testplatform.h"
#include "tests/link_fixture.h"

class NavTest : public LinkTest {
protected:
    void OpenNavPort(const char* baud = "4800") {
        OpenCom(2, std::string("COM2:") + baud + ",N,8,1,CS0,DS0,CD0", 1024);
    }

    // A sentence body ("GPGGA,...") as the receiver sends it: "$", the body,
    // "*" and its checksum.
    static std::string Nmea(const std::string& body) {
        unsigned sum = 0;
        for (char c : body) sum ^= static_cast<unsigned char>(c);
        static const char hex[] = "0123456789ABCDEF";
        return "$" + body + "*" + hex[sum >> 4] + hex[sum & 15];
    }
    // What a receiver in mid-stream sends: the end of a sentence, then each
    // line with its carriage return and line feed.
    static std::string Stream(const std::vector<std::string>& lines) {
        std::string s = ",M,,*5C\r";
        for (const auto& l : lines) s += "\n" + l + "\r";
        return s + "\n";
    }
    // The lines arrive a moment after now: after a read cycle has dropped
    // what waited before it.
    static void ArriveSoon(const std::vector<std::string>& lines, float after = 0.2f) {
        TestPlatform::FeedAt(2, Timer() + after, Stream(lines));
    }
    // Something waiting on the port, so the main loop starts a cycle.
    static void Backlog(int n = 200) { TestPlatform::Feed(2, std::string(size_t(n), 'x')); }
};
