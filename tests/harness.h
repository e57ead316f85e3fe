// The test platform's fixture: every station test starts from a fresh
// station, a fresh screen and an empty station directory of its own, with
// the clock at noon on 22 December 2026.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/secondhook.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "link/onceasecond.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "top/top.h"

// The 21 lines of a configured station, for the tests that start the real
// program: the own station's record (own), the TNC on COM1 at 9600, the
// map view, the path RELAY, VHF, no navigation receiver, local clock.
inline std::string StationConfiguration(const std::string& own) {
    std::string config = own + "\r\n";
    for (const char* l : {"COM1:", "TNC", "-1 ", "9600", " 0 ", " 39 ", " 76.5 ", " 64 ", "", "RELAY", "", " 0 ", " 0 ",
                          "COM2:", "4800", " 0 ", " 0 ", " 60 ", "-1 ", " 0 "})
        config += std::string(l) + "\r\n";
    return config;
}

class StationTest : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = (std::filesystem::temp_directory_path() / ("kvor-test-" + std::to_string(::getpid()) + "-" + name)).string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        TestPlatform::Start(dir);
        TestPlatform::SetDate(2026, 12, 22);
        TestPlatform::SetTime(12, 0, 0);
        S = Station{};
        RefreshTimeGroups();
        // As the start-up does: the long loops run the housekeeping.
        SetSecondWork(Housekeeping);
    }

    void TearDown() override {
        FsCloseAll();
        for (int ch = 1; ch <= 2; ch++) SerialClose(ch);
        std::filesystem::remove_all(dir);
    }

    // Text row r (1..25) without trailing blanks.
    static std::string Row(int r) { return RTrim(ScreenRow(r)); }
    // Text of row r from column col, len characters.
    static std::string RowAt(int r, int col, int len) { return Mid(ScreenRow(r), col, len); }
    static int Pixel(int x, int y) { return Point(x, y); }

    void WriteFile(const std::string& name, const std::string& text) {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    std::string ReadFile(const std::string& name) {
        std::ifstream f(dir + "/" + name, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    bool Exists(const std::string& name) { return std::filesystem::exists(dir + "/" + name); }

    // Runs the main loop until the clock has moved on by seconds.
    void RunFor(float seconds) {
        float end = Timer() + seconds;
        while (Timer() < end) {
            MainLoopPass();
            Wait();
        }
    }
};
