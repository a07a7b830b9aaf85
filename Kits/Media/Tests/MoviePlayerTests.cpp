// The movie player's picture and sound on a manual run-loop clock: where
// each scaling mode puts a directional movie on the screen, which frame
// shows as time runs, and what the movie's sound is told.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/HostOS/Views/Window.h"
#include "Kits/Media/MoviePlayer.h"
#include "Kits/Media/Tests/Support/VideoFixture.h"

namespace
{
// 80 x 40 pixels, 8 frames at 4 a second; the blue band holds rows 0-9,
// the red bar rows 17-31, grey fills the rest.
std::string DirectionalMovie(bool sound)
{
    const auto path = std::filesystem::temp_directory_path() /
                      (sound ? "kyvex-movie-player-sound.mkv" : "kyvex-movie-player.mkv");
    media::TestMovie movie;
    movie.frames = 8;
    movie.width = 80;
    movie.height = 40;
    movie.directional = true;
    movie.audio = sound;
    EXPECT_TRUE(media::EncodeTestMovie(path.string(), movie));
    return path.string();
}

struct Pixel
{
    int r, g, b;
};

Pixel At(const hostos::Image& image, int x, int y)
{
    const uint8_t* p = image.pixel(x, y);
    return {p[0], p[1], p[2]};
}

bool IsBlue(Pixel p) { return p.b > 200 && p.r < 60 && p.g < 60; }
bool IsRed(Pixel p) { return p.r > 200 && p.g < 60 && p.b < 60; }
bool IsGrey(Pixel p) { return std::abs(p.r - p.b) < 12 && std::abs(p.g - p.b) < 12 && p.b < 200; }

struct MoviePlayerFixture : ::testing::Test
{
    std::shared_ptr<hostos::ManualClock> clock = std::make_shared<hostos::ManualClock>();
    void SetUp() override { hostos::RunLoop::setMainClock(clock); }
    void TearDown() override
    {
        media::SetMovieSoundFactory(nullptr);
        hostos::RunLoop::setMainClock(std::make_shared<hostos::SteadyClock>());
    }
};

TEST_F(MoviePlayerFixture, ScalingModesPlaceTheUprightPictureOverTheBackground)
{
    struct Point
    {
        int x, y;
    };
    struct Case
    {
        int mode;
        std::vector<Point> background, band, grey;
    } cases[] = {
        {0, {{10, 10}, {150, 150}}, {{80, 65}}, {{100, 85}}},          // 80 x 40 at (40, 60)
        {1, {{80, 20}, {80, 140}}, {{80, 50}, {155, 45}}, {{121, 90}}},  // 160 x 80 at (0, 40)
        {2, {}, {{80, 20}, {158, 2}}, {{122, 100}}},                      // 320 x 160 at (-80, 0)
        {3, {}, {{80, 20}, {158, 2}}, {{120, 100}}},                    // 160 x 160
    };
    auto player = media::MoviePlayer::Create(DirectionalMovie(false));
    ASSERT_NE(player, nullptr);
    player->backgroundView->backgroundColor = {0.2f, 0.4f, 0.6f, 1};
    for (const Case& c : cases)
    {
        player->scalingMode = c.mode;
        const hostos::Image& screen = player->renderFrame(160, 160);
        ASSERT_EQ(screen.width, 160);
        ASSERT_EQ(screen.height, 160);
        EXPECT_EQ(&screen, &player->view->layer().frontBuffer);
        for (Point p : c.background)
        {
            const Pixel pixel = At(screen, p.x, p.y);
            EXPECT_EQ(pixel.r, 51) << "mode " << c.mode << " at " << p.x << "," << p.y;
            EXPECT_EQ(pixel.g, 102) << "mode " << c.mode;
            EXPECT_EQ(pixel.b, 153) << "mode " << c.mode;
        }
        for (Point p : c.band)
            EXPECT_TRUE(IsBlue(At(screen, p.x, p.y))) << "mode " << c.mode << " at " << p.x << "," << p.y;
        for (Point p : c.grey)
            EXPECT_TRUE(IsGrey(At(screen, p.x, p.y))) << "mode " << c.mode << " at " << p.x << "," << p.y;
    }
}

// A movie whose display matrix turns it (a phone's portrait movie stores
// landscape frames turned 90 degrees) shows upright, fitted at its turned
// size: the 80 x 40 directional movie's band and bar (frame 0: the bar at
// the left) where the turn puts them on a 160 x 160 screen.
TEST_F(MoviePlayerFixture, ATurnedMovieShowsUprightAtItsTurnedSize)
{
    struct Point
    {
        int x, y;
    };
    const struct
    {
        int rotation;
        Point background, band, bar, grey;
    } cases[] = {
        {0, {80, 20}, {80, 50}, {8, 88}, {120, 110}},      // 160 x 80 at (0, 40), the band on top
        {90, {20, 80}, {110, 80}, {70, 6}, {50, 80}},      // 80 x 160 at (40, 0), the band on the right
        {180, {80, 20}, {80, 110}, {152, 70}, {20, 50}},   // the band at the bottom, the bar at the right
        {270, {20, 80}, {50, 80}, {88, 152}, {110, 80}},   // the band on the left, the bar at the bottom
    };
    for (const auto& c : cases)
    {
        const auto path = std::filesystem::temp_directory_path() /
                          ("kyvex-movie-player-turned-" + std::to_string(c.rotation) + ".mov");
        media::TestMovie movie;
        movie.frames = 2;
        movie.width = 80;
        movie.height = 40;
        movie.directional = true;
        movie.rotation = c.rotation;
        ASSERT_TRUE(media::EncodeTestMovie(path.string(), movie));
        auto player = media::MoviePlayer::Create(path.string());
        ASSERT_NE(player, nullptr);
        player->backgroundView->backgroundColor = {0.2f, 0.4f, 0.6f, 1};
        player->scalingMode = 1;
        const hostos::Image& screen = player->renderFrame(160, 160);
        const Pixel background = At(screen, c.background.x, c.background.y);
        EXPECT_EQ(background.r, 51) << c.rotation << " degrees: the background";
        EXPECT_TRUE(IsBlue(At(screen, c.band.x, c.band.y))) << c.rotation << " degrees: the band";
        EXPECT_TRUE(IsRed(At(screen, c.bar.x, c.bar.y))) << c.rotation << " degrees: the bar";
        EXPECT_TRUE(IsGrey(At(screen, c.grey.x, c.grey.y))) << c.rotation << " degrees: the grey";
        player.reset();
        std::filesystem::remove(path);
    }
}

TEST_F(MoviePlayerFixture, ShowsTheFrameDueAsTimeRunsAndAfterASeek)
{
    auto player = media::MoviePlayer::Create(DirectionalMovie(false));
    ASSERT_NE(player, nullptr);
    player->scalingMode = 3;  // the picture's own size on an 80 x 40 screen
    auto check = [&](int frame) {
        const hostos::Image& screen = player->renderFrame(80, 40);
        EXPECT_EQ(media::TestMovieFrameIndex(At(screen, 70, 36).b), frame);
        const int bar = media::TestMovieBarLeft(frame, 80);
        EXPECT_TRUE(IsRed(At(screen, bar + 4, 24))) << "frame " << frame;  // the bar moves to the right
        EXPECT_FALSE(IsRed(At(screen, bar + 12, 24))) << "frame " << frame;
        EXPECT_TRUE(IsBlue(At(screen, 40, 2))) << "frame " << frame;  // the band is at the top
    };
    check(0);  // before playing: the first frame
    player->play();
    clock->advance(0.6);
    check(2);
    clock->advance(0.5);
    check(4);
    player->pause();
    clock->advance(1);
    check(4);
    player->setCurrentPlaybackTime(0.3);  // back: read again from there
    check(1);
    player->stop();
    check(0);
}

// What the movie's sound hears, in order.
std::vector<std::pair<double, bool>> gFollowed;
std::string gSoundPath;
struct RecordingSound : media::MovieSound
{
    void follow(double seconds, bool playing) override { gFollowed.emplace_back(seconds, playing); }
};

TEST_F(MoviePlayerFixture, TheSoundFollowsPlaybackOfAMovieWithASoundTrack)
{
    media::SetMovieSoundFactory([](const std::string& path) -> std::unique_ptr<media::MovieSound> {
        gSoundPath = path;
        return std::make_unique<RecordingSound>();
    });
    gSoundPath.clear();
    ASSERT_NE(media::MoviePlayer::Create(DirectionalMovie(false)), nullptr);
    EXPECT_EQ(gSoundPath, "");  // no sound track, no sound

    const std::string path = DirectionalMovie(true);
    auto player = media::MoviePlayer::Create("file://" + path);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(gSoundPath, path);
    gFollowed.clear();
    player->play();
    clock->advance(0.5);
    player->renderFrame(8, 8);
    player->pause();
    player->setCurrentPlaybackTime(1.25);
    player->play();
    clock->advance(10);  // past the end: the finish turns it silent
    hostos::RunLoop::main().runOnce();
    const std::vector<std::pair<double, bool>> expected = {
        {0, true}, {0.5, true}, {0.5, false}, {1.25, false}, {1.25, true}, {2, false}};
    ASSERT_EQ(gFollowed.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(gFollowed[i].first, expected[i].first, 1e-3) << i;
        EXPECT_EQ(gFollowed[i].second, expected[i].second) << i;
    }
}

TEST_F(MoviePlayerFixture, TheScreenShowsTheLastStartedPlayerInAWindow)
{
    auto window = std::make_shared<hostos::Window>();
    auto loose = std::make_shared<hostos::View>();
    auto first = media::MoviePlayer::Create(DirectionalMovie(false));
    auto second = media::MoviePlayer::Create(DirectionalMovie(false));
    ASSERT_TRUE(first && second);
    loose->addSubview(second->view);  // in no window: not on screen
    window->addSubview(first->view);
    EXPECT_EQ(media::MoviePlayer::OnScreen(), first.get());
    window->addSubview(second->view);
    second->play();
    first->play();
    EXPECT_EQ(media::MoviePlayer::OnScreen(), first.get());
    first->view->removeFromSuperview();
    EXPECT_EQ(media::MoviePlayer::OnScreen(), second.get());
    second.reset();
    EXPECT_EQ(media::MoviePlayer::OnScreen(), nullptr);
}
}  // namespace
