// What the operator's-station tests share: pressing a key through the
// dispatcher, typing answers, a few stations in the tables, and the screen
// dumps written when KVOR_SCREEN_DUMPS names a directory.
#pragma once

#include <cstdlib>

#include "core/station.h"
#include "core/text.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/harness.h"
#include "top/top.h"

class OpsTest : public StationTest {
protected:
    // One key through the dispatcher, with the answers its prompts need.
    void Press(const std::string& key, const std::string& answers = "") {
        TestPlatform::Key(key);
        TestPlatform::Type(answers);
        DispatchKey();
    }
    static std::string Ctrl(char letter) { return std::string(1, char(letter - 'A' + 1)); }
    static std::string Alt(int scan) { return ExtKey(scan); }

    // LatestList entry i for call, heard at the time group tg, with text.
    void Latest(int i, const std::string& call, const std::string& tg, const std::string& text) {
        S.LatestList[i] = Pad(call, 10) + tg + " " + text;
        if (i > S.LatestCount) S.LatestCount = i;
    }
    void Posit(int i, const std::string& record) {
        S.PositList[i] = record;
        if (i > S.PositCount) S.PositCount = i;
    }

    // Writes the screen as NAME.png into $KVOR_SCREEN_DUMPS, when it is set,
    // for a person to look at.
    static void Dump(const std::string& name) {
        const char* to = std::getenv("KVOR_SCREEN_DUMPS");
        if (to && *to) {
            EXPECT_EQ(WriteScreenPng(std::string(to) + "/" + name + ".png"), 0);
        }
    }
};
