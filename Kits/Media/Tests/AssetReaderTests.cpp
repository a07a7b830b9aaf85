// The FFmpeg asset reader on a movie the test encodes, and the player clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "Kits/Media/AssetReader.h"
#include "Kits/Media/Tests/Support/VideoFixture.h"

namespace
{
std::string FixturePath()
{
    static std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "kyvex-media-reader-fixture.mkv").string();
        EXPECT_TRUE(media::EncodeTestMovie(p));
        return p;
    }();
    return path;
}

TEST(AssetReader, ReadsEveryFrameInOrderWithTimesThenEnds)
{
    auto reader = media::AssetReader::Open(FixturePath());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->width(), 64);
    EXPECT_EQ(reader->height(), 64);
    EXPECT_EQ(reader->audioTrackCount(), 0);
    EXPECT_NEAR(reader->duration(), 4.0, 0.3);
    for (int pass = 0; pass < 2; ++pass)  // reading again starts over
    {
        ASSERT_TRUE(reader->startReading());
        for (int i = 0; i < 16; ++i)
        {
            double time = -1;
            auto frame = reader->copyNextFrame(&time);
            ASSERT_NE(frame, nullptr) << i;
            EXPECT_DOUBLE_EQ(time, i * 0.25);
            EXPECT_EQ(frame->width, 64);
            EXPECT_EQ(frame->rowBytes, 64u * 4);
            EXPECT_EQ(media::TestMovieFrameIndex(frame->bytes[0]), i);
            EXPECT_EQ(frame->bytes[3], 0xff);
        }
        double time;
        EXPECT_EQ(reader->copyNextFrame(&time), nullptr);
        EXPECT_FALSE(reader->isReading());
    }
}

TEST(AssetReader, MissingFileIsRefused)
{
    EXPECT_EQ(media::AssetReader::Open("/nonexistent/movie.mkv"), nullptr);
}

double gNow = 0;

TEST(PlayerClock, AdvancesAtRateAndStaysWithinDuration)
{
    media::PlayerClock::SetTimeSource([] { return gNow; });
    media::PlayerClock clock;
    clock.duration = 4;
    EXPECT_EQ(clock.currentTime(), 0);
    clock.setRate(1);
    gNow += 1.5;
    EXPECT_DOUBLE_EQ(clock.currentTime(), 1.5);
    clock.setRate(0);
    gNow += 1;
    EXPECT_DOUBLE_EQ(clock.currentTime(), 1.5);
    clock.seekTo(3);
    clock.setRate(2);
    gNow += 5;
    EXPECT_DOUBLE_EQ(clock.currentTime(), 4);
    media::PlayerClock::SetTimeSource(nullptr);
}
}  // namespace
