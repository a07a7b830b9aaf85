// The FFmpeg asset reader on a movie the test encodes, and the player clock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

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

// The reader writes later frames into buffers no one holds any more: a frame
// kept by its caller keeps its pixels.
TEST(AssetReader, AKeptFrameKeepsItsPixelsWhileLaterFramesAreRead)
{
    auto reader = media::AssetReader::Open(FixturePath());
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->startReading());
    double time;
    const auto kept = reader->copyNextFrame(&time);
    ASSERT_NE(kept, nullptr);
    for (int i = 1; i < 16; ++i)
    {
        const auto frame = reader->copyNextFrame(&time);
        ASSERT_NE(frame, nullptr) << i;
        EXPECT_NE(frame, kept) << i;
        EXPECT_EQ(media::TestMovieFrameIndex(frame->bytes[0]), i);
    }
    EXPECT_EQ(media::TestMovieFrameIndex(kept->bytes[0]), 0);
}

TEST(AssetReader, MissingFileIsRefused)
{
    EXPECT_EQ(media::AssetReader::Open("/nonexistent/movie.mkv"), nullptr);
}

// Inputs that could keep Open busy for minutes: each is refused at once,
// with its reason on the log.
TEST(AssetReader, PlaylistsPipesAndSlowOpensAreRefusedWithinTheTimeLimit)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kyvex-media-hostile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string playlist = (folder / "loop.m3u8").string();
    // A live playlist (no end tag) whose one segment is itself: FFmpeg's
    // playlist reader would reload it for as long as the caller lets it.
    std::ofstream(playlist) << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:1,\nloop.m3u8\n";
    const std::string pipe = (folder / "movie.mkv").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case
    {
        const char* what;
        std::string path;
        double timeLimit;  // seconds
        const char* logged;
    };
    const Case cases[] = {
        {"self-referencing playlist", playlist, 2, "cannot be opened"},
        {"named pipe without a writer", pipe, 2, "is not a regular file"},
        {"movie past its open time limit", FixturePath(), 0, "took longer than the open time limit"},
    };
    for (const Case& c : cases)
    {
        media::AssetReader::SetOpenTimeLimit(c.timeLimit);
        testing::internal::CaptureStderr();
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(media::AssetReader::Open(c.path), nullptr) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << c.what;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Movie '" + c.path + "': " + c.logged), std::string::npos) << c.what << ": " << log;
    }
    media::AssetReader::SetOpenTimeLimit(2);
    EXPECT_NE(media::AssetReader::Open(FixturePath()), nullptr);
    std::filesystem::remove_all(folder);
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
