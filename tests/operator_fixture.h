// What the tests of the operator's work on the map share: the packet link's
// station (N0CALL at 39 N 77 W, its TNC on the test port) with a map list
// and the map on screen, keys pressed through the dispatcher with the
// answers their prompts need, position records made field by field, and
// screen dumps written when KVOR_SCREEN_DUMPS names a directory.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/station.h"
#include "core/text.h"
#include "map/mapfiles.h"
#include "map/redraw.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/link_fixture.h"
#include "top/top.h"

class OperatorTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        WriteFile("MAPLIST.map", "39\r\n77\r\n64\r\n0\r\n");
        ReadMapList();
        ShowMap();
    }

    // The shipped map list and maps, for pictures a person looks at.
    void UseShippedMaps() {
        for (const char* f : {"MAPLIST.map", "CHESAPK.map", "USEAST.map", "NAMERICA.map", "WORLD.map", "PUGET.map"})
            std::filesystem::copy_file(std::string(KVOR_SOURCE_DIR) + "/maps/" + f, dir + "/" + f,
                                       std::filesystem::copy_options::overwrite_existing);
        ReadMapList();
    }

    // One key through the dispatcher, with the answers its prompts need
    // (each character one key, '\n' is Enter).
    void Press(const std::string& key, const std::string& answers = "") {
        TestPlatform::Key(key);
        TestPlatform::Type(answers);
        DispatchKey();
    }
    static std::string Ctrl(char letter) { return std::string(1, char(letter - 'A' + 1)); }

    // A PositList record, field by field.
    static std::string Posit(const std::string& call, char kind, const std::string& lat8, const std::string& lon9,
                             const std::string& rest = "-", const std::string& heard = "221200",
                             const std::string& stamp = "******") {
        return Pad(call, 9) + " " + heard + " " + kind + stamp + "/" + lat8 + "/" + lon9 + rest;
    }
    void SetPosit(int i, const std::string& record) {
        S.PositList[i] = record;
        if (i > S.PositCount) S.PositCount = i;
    }
    void SetLatest(int i, const std::string& call, const std::string& text, const std::string& heard = "221200") {
        S.LatestList[i] = Pad(call, 10) + heard + " " + text;
        if (i > S.LatestCount) S.LatestCount = i;
    }
    // Puts the list marker on text row r of a list screen.
    static void MarkerOnRow(int r) { S.MarkerY = 62 * S.RowScale + float(r - 5) * S.RowHeight; }

    // Writes the screen as NAME.png into $KVOR_SCREEN_DUMPS, when it is set,
    // for a person to look at.
    static void Dump(const std::string& name) {
        const char* to = std::getenv("KVOR_SCREEN_DUMPS");
        if (to && *to) {
            EXPECT_EQ(WriteScreenPng(std::string(to) + "/" + name + ".png"), 0);
        }
    }
};
