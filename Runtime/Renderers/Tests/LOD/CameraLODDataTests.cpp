// The per-camera LOD record on a clock the test sets: the millisecond
// update gate, the expiry threshold, and the two arrays kept parallel (and
// entry 0 zero) through every change of the group list.
#include <gtest/gtest.h>

#include "Runtime/Renderers/LOD/CameraLODData.h"

namespace
{
double gNow = 0.0;

class CameraLODDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gNow = 0.0;
        CameraLODData::SetClock([] { return gNow; });
    }
    void TearDown() override { CameraLODData::SetClock(nullptr); }

    static void ExpectParallel(const CameraLODData& data, size_t count)
    {
        ASSERT_EQ(data.GetMasks().size(), count);
        ASSERT_EQ(data.GetFades().size(), count);
        EXPECT_EQ(data.GetMasks()[0], 0);
        EXPECT_EQ(data.GetFades()[0], 0.0f);
    }
};

TEST_F(CameraLODDataTest, UpdatesAreDueOnlyAfterMoreThanAMillisecond)
{
    CameraLODData data(nullptr, 3, kMemDefault);
    EXPECT_EQ(data.GetLastUpdateTime(), 0.0);
    LODDataView view;
    gNow = 0.001;  // the widened float 0.001 is a little more than this
    EXPECT_FALSE(data.BeginUpdate(view));
    EXPECT_EQ(view.count, 3u);
    EXPECT_EQ(view.masks, data.GetMasks().data());
    EXPECT_EQ(view.fades, data.GetFades().data());

    gNow = 0.0011;
    EXPECT_TRUE(data.BeginUpdate(view));
    EXPECT_EQ(data.GetLastUpdateTime(), 0.0011);
    gNow = 0.0015;
    EXPECT_FALSE(data.BeginUpdate(view));
    EXPECT_EQ(data.GetLastUpdateTime(), 0.0011);
    gNow = 0.0011 + double(0.001f) + 1e-9;
    EXPECT_TRUE(data.BeginUpdate(view));
}

TEST_F(CameraLODDataTest, ExpiresOnlyPastTheThresholdAndWithoutChange)
{
    CameraLODData data(nullptr, 1, kMemDefault);
    gNow = 0.5;
    EXPECT_FALSE(data.IsExpired(0.5f));
    gNow = 0.75;
    EXPECT_TRUE(data.IsExpired(0.5f));
    EXPECT_EQ(data.GetLastUpdateTime(), 0.0);
}

TEST_F(CameraLODDataTest, GroupChangesKeepBothArraysParallel)
{
    CameraLODData data(nullptr, 4, kMemDefault);
    ExpectParallel(data, 4);
    EXPECT_EQ(data.GetMasks().capacity(), 4u);

    LODDataView view;
    gNow = 1.0;
    ASSERT_TRUE(data.BeginUpdate(view));
    for (size_t i = 1; i < view.count; ++i)
    {
        view.masks[i] = uint16_t(1 << i);
        view.fades[i] = float(i) / 10.0f;
    }

    data.AddGroup();  // full at capacity 4: both grow to 8
    ExpectParallel(data, 5);
    EXPECT_EQ(data.GetMasks().capacity(), 8u);
    EXPECT_EQ(data.GetFades().capacity(), 8u);
    EXPECT_EQ(data.GetMasks()[4], 0);
    EXPECT_EQ(data.GetFades()[4], 0.0f);

    data.RemoveGroup(1);  // the last entry (4) moves to 1
    ExpectParallel(data, 4);
    EXPECT_EQ(data.GetMasks()[1], 0);
    EXPECT_EQ(data.GetMasks()[3], 8);
    EXPECT_EQ(data.GetFades()[3], 0.3f);
    data.RemoveGroup(3);  // the last one only shrinks
    ExpectParallel(data, 3);
    EXPECT_EQ(data.GetMasks()[2], 4);

    data.Reserve(10);
    ExpectParallel(data, 3);
    EXPECT_EQ(data.GetFades().capacity(), 10u);
    for (int i = 0; i < 7; ++i)
        data.AddGroup();
    data.ClearGroups();
    ExpectParallel(data, 1);
    EXPECT_EQ(data.GetMasks().capacity(), 10u);
    EXPECT_EQ(data.GetFades().capacity(), 10u);
}
}
