// Texture playback of a movie the test encodes (16 frames of 64x64 at 4
// frames a second): frames follow the player clock, decoding stops where the
// clock is, seeks land on whole seconds, a route change resumes once, the end
// reaches the delegate. Textures are the Metal kind, whose pixels the test
// can read back without a GL context.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Classes/Kyvex/HostRendering.h"
#include "Classes/Kyvex/VideoPlayer.h"
#include "Kits/Media/Tests/Support/VideoFixture.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/HostDisplaySurfaces.h"

namespace
{
double gNow = 0;

struct RecordingDelegate : VideoPlayerDelegate
{
    int ready = 0, finished = 0;
    void onPlayerReady() override { ++ready; }
    void onPlayerDidFinishPlayingVideo() override { ++finished; }
};

std::string MoviePath()
{
    static std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "kyvex-video-player-fixture.mkv").string();
        EXPECT_TRUE(media::EncodeTestMovie(p));
        return p;
    }();
    return path;
}

// The movie frame a texture shows.
int FrameShown(intptr_t texture)
{
    auto* metal = reinterpret_cast<mtl::Texture*>(texture);
    return media::TestMovieFrameIndex(metal->bytes[0]);
}

struct VideoPlayerFixture : ::testing::Test
{
    RecordingDelegate delegate;
    VideoPlayer player;
    void SetUp() override
    {
        GetHostRenderingState().api = apiMetal;
        GetHostRenderingState().metalDevice = std::make_shared<mtl::Device>();
        media::PlayerClock::SetTimeSource([] { return gNow; });
        player.delegate = &delegate;
    }
    void TearDown() override
    {
        player.unloadPlayer();
        media::PlayerClock::SetTimeSource(nullptr);
        GetHostRenderingState().api = 0;
        GetHostRenderingState().metalDevice.reset();
    }
    void LoadAndPlay()
    {
        ASSERT_TRUE(player.loadVideo("file://" + MoviePath()));
        ASSERT_TRUE(player.readyToPlay());
        ASSERT_TRUE(player.playToTexture());
    }
};

// A file URL names a file of the user's percent-encoded, as for a download:
// the movie in "Mes vidéos #1 %41" opens from its encoded URL.
TEST_F(VideoPlayerFixture, AnEncodedFileUrlOpensItsFile)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kyvex-video-player Mes vidéos #1 %41";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(MoviePath(), folder / "clip.mkv", std::filesystem::copy_options::overwrite_existing);
    const std::string url = "file://" + (folder.parent_path() / "kyvex-video-player%20Mes%20vid%C3%A9os%20%231%20%2541").string() + "/clip.mkv";
    ASSERT_TRUE(player.loadVideo(url));
    EXPECT_TRUE(player.readyToPlay());
    EXPECT_GT(player.durationSeconds(), 0);
    std::filesystem::remove_all(folder);
}

TEST_F(VideoPlayerFixture, FramesFollowTheClockAndTheSameTimeDecodesNothing)
{
    EXPECT_EQ(player.curFrameTexture(), 0);  // nothing loaded
    LoadAndPlay();
    EXPECT_EQ(delegate.ready, 1);
    EXPECT_EQ(player.videoWidth(), 64);
    EXPECT_NEAR(player.durationSeconds(), 4, 0.3);

    gNow += 0.6;
    intptr_t first = player.curFrameTexture();
    ASSERT_NE(first, 0);
    EXPECT_EQ(FrameShown(first), 3);  // decoded up to the first frame after the clock (0.75 s)
    int decoded = player.framesDecoded();
    EXPECT_EQ(decoded, 4);
    EXPECT_EQ(player.curFrameTexture(), first);
    EXPECT_EQ(player.framesDecoded(), decoded);

    gNow += 0.5;
    intptr_t later = player.curFrameTexture();
    EXPECT_EQ(FrameShown(later), 5);
    EXPECT_EQ(player.framesDecoded(), decoded + 2);
}

TEST_F(VideoPlayerFixture, SeekLandsOnAWholeSecond)
{
    LoadAndPlay();
    player.pause();
    player.seekTo(2.7f);
    EXPECT_DOUBLE_EQ(player.currentTime(), 2.0);
    EXPECT_EQ(FrameShown(player.curFrameTexture()), 9);  // first frame after 2.0 s
}

TEST_F(VideoPlayerFixture, RouteChangeResumesOnceThenPauseHolds)
{
    LoadAndPlay();
    player.pause();
    EXPECT_FALSE(player.isPlaying());
    VideoPlayersAudioRouteChanged();
    player.curFrameTexture();
    EXPECT_TRUE(player.isPlaying());
    player.pause();
    gNow += 0.5;
    player.curFrameTexture();
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(VideoPlayerFixture, EndReachesTheDelegateAndAnExhaustedReaderAnswersZero)
{
    LoadAndPlay();
    EXPECT_TRUE(player.setAudioVolume(0.25f));
    EXPECT_EQ(player.audioVolume(), 0.25f);
    gNow += 10;
    EXPECT_EQ(player.curFrameTexture(), 0);  // every frame lies before the clock
    EXPECT_EQ(delegate.finished, 1);
    gNow += 1;
    EXPECT_EQ(player.curFrameTexture(), 0);
    EXPECT_EQ(delegate.finished, 1);
}

TEST_F(VideoPlayerFixture, NonFileURLHasNoTexturePlayback)
{
    std::ifstream file(MoviePath(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    // A data URL of the same movie: FFmpeg opens it, but it is not a file.
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string raw = bytes.str(), encoded;
    for (size_t i = 0; i < raw.size(); i += 3)
    {
        uint32_t n = uint8_t(raw[i]) << 16 | (i + 1 < raw.size() ? uint8_t(raw[i + 1]) << 8 : 0) |
                     (i + 2 < raw.size() ? uint8_t(raw[i + 2]) : 0);
        encoded += digits[n >> 18 & 63];
        encoded += digits[n >> 12 & 63];
        encoded += i + 1 < raw.size() ? digits[n >> 6 & 63] : '=';
        encoded += i + 2 < raw.size() ? digits[n & 63] : '=';
    }
    std::string url = "data:video/x-matroska;base64," + encoded;
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture(url));
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture(MoviePath()));
    ASSERT_TRUE(player.loadVideo(url));
    ASSERT_TRUE(player.readyToPlay());
    ConsoleCapture console;
    EXPECT_TRUE(player.playToTexture());
    EXPECT_EQ(console.Text(), "[prepareReader]Error: non-file url. no video to texture.\n");
    gNow += 1;
    EXPECT_EQ(player.curFrameTexture(), 0);
}

TEST_F(VideoPlayerFixture, UnloadableMovieIsNeverReady)
{
    ConsoleCapture console;
    EXPECT_TRUE(player.loadVideo("/nonexistent/movie.mkv"));
    EXPECT_FALSE(player.readyToPlay());
    EXPECT_FALSE(player.playToTexture());
    VideoPlayerView view;
    EXPECT_FALSE(player.playToView(&view));
    EXPECT_EQ(view.player(), nullptr);
    EXPECT_NE(console.Text().find("[prepareAsset]Error: Item cannot be played"), std::string::npos);
}

// A movie that cannot be loaded into a player that holds one leaves the
// loaded movie current: it still plays to a texture.
TEST_F(VideoPlayerFixture, AnUnloadableSecondMovieKeepsTheFirst)
{
    LoadAndPlay();
    ConsoleCapture console;
    EXPECT_TRUE(player.loadVideo("/nonexistent/movie.mkv"));
    EXPECT_NE(console.Text().find("[prepareAsset]Error: Item cannot be played"), std::string::npos);
    ASSERT_TRUE(player.readyToPlay());
    ASSERT_TRUE(player.playToTexture());
    gNow += 0.3;
    EXPECT_EQ(FrameShown(player.curFrameTexture()), 2);
}

// Playing to a view hands the view the player's clock and reads no frames.
TEST_F(VideoPlayerFixture, PlayToViewGivesTheViewThePlayingPlayer)
{
    ASSERT_TRUE(player.loadVideo("file://" + MoviePath()));
    VideoPlayerView view;
    ASSERT_TRUE(player.playToView(&view));
    ASSERT_NE(view.player(), nullptr);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_NE(view.player()->rate(), 0);
    gNow += 1.25;
    EXPECT_DOUBLE_EQ(view.player()->currentTime(), 1.25);
    EXPECT_EQ(player.curFrameTexture(), 0) << "no reader: the view shows the movie";
    EXPECT_EQ(player.framesDecoded(), 0);
    player.pause();
    EXPECT_EQ(view.player()->rate(), 0);
}
}  // namespace
