// The heard counts from the very first packet: the counts go to the slot
// of the current hour even before the housekeeping has opened one.
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "files/backup.h"
#include "link/onceasecond.h"
#include "platform/testplatform.h"
#include "tests/link_fixture.h"
#include "top/top.h"

namespace {

struct FirstHour {
    int hour, minute;
};

}  // namespace

class FirstSlot : public LinkTest, public ::testing::WithParamInterface<FirstHour> {};

TEST_P(FirstSlot, PacketsBeforeTheFirstHousekeepingAreCounted) {
    const FirstHour h = GetParam();
    TestPlatform::SetTime(h.hour, h.minute, 0.3);
    RefreshTimeGroups();
    ASSERT_EQ(S.HourSlot, 0);
    Hear("N3ABC>BEACON:first");
    Hear("N3ABC>BEACON:first");
    Hear("W3XYZ>CQ:second");
    ASSERT_EQ(S.HourSlot, 1);
    EXPECT_EQ(S.HeardCount[1][0], h.hour);
    EXPECT_EQ(S.HeardCount[1][1], 2);
    EXPECT_EQ(S.HeardCount[1][2], 1);
    // The housekeeping of the same hour keeps that slot.
    TestPlatform::SetTime(h.hour, h.minute, 4);
    Housekeeping();
    EXPECT_EQ(S.HourSlot, 1);
    EXPECT_EQ(S.HeardCount[1][1], 2);
    // The counts are saved.
    TestPlatform::Type("\r");
    SaveSituationAs("BACKUP.BK");
    const std::string bk = ReadFile("BACKUP.BK");
    EXPECT_EQ(bk.substr(bk.rfind('\n') + 1), NumItem(h.hour) + " 2  1 ");
    // The next hour opens the next slot.
    TestPlatform::SetTime(h.hour + 1, 0, 1);
    Housekeeping();
    EXPECT_EQ(S.HourSlot, 2);
    EXPECT_EQ(S.HeardCount[2][0], h.hour + 1);
}

// Hour 0 is the case where slot 0 itself reads as the current hour.
INSTANTIATE_TEST_SUITE_P(StartUp, FirstSlot, ::testing::Values(FirstHour{0, 10}, FirstHour{13, 0}),
                         [](const auto& p) { return "hour" + std::to_string(p.param.hour); });
