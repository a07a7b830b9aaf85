// The full-screen movie over the media kit's player on a manual run-loop
// clock: where paths lead, which are refused, how touches end it, and the
// engine's host pause around it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Classes/Kyvex/FullScreenMovie.h"
#include "Kits/HostOS/Storage/Bundle.h"
#include "Kits/Media/Tests/Support/VideoFixture.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"

namespace
{
bool gPaused = false;
int gPauseCalls = 0;
hostos::View gRoot(hostos::Rect{{0, 0}, {320, 180}});

struct FullScreenMovieFixture : ::testing::Test
{
    std::filesystem::path bundle = std::filesystem::temp_directory_path() / "kyvex-movie-bundle";
    std::shared_ptr<hostos::ManualClock> clock = std::make_shared<hostos::ManualClock>();

    void SetUp() override
    {
        std::filesystem::create_directories(bundle / "Data/Raw");
        if (!std::filesystem::exists(bundle / "Data/Raw/intro.mkv"))
        {
            ASSERT_TRUE(media::EncodeTestMovie((bundle / "Data/Raw/intro.mkv").string()));
            std::filesystem::copy_file(bundle / "Data/Raw/intro.mkv", bundle / "top.mkv");
        }
        hostos::Bundle::setMainBundle(std::make_shared<hostos::Bundle>(bundle.string()));
        hostos::RunLoop::setMainClock(clock);
        MovieHostServices host;
        host.pause = [](bool pause) { gPaused = pause, ++gPauseCalls; };
        host.isPaused = [] { return gPaused; };
        host.rootView = [] { return &gRoot; };
        SetMovieHostServices(host);
        gPaused = false;
        gPauseCalls = 0;
    }
    void TearDown() override
    {
        KyvexFinishFullScreenMovie();
        Turn(0);
        SetMovieHostServices({});
        hostos::RunLoop::setMainClock(std::make_shared<hostos::SteadyClock>());
    }
    void Turn(double seconds)
    {
        clock->advance(seconds);
        hostos::RunLoop::main().runOnce();
    }
    bool Play(const char* path, int control)
    {
        const bool started = KyvexPlayFullScreenMovie(path, 0, 0, 0, 1, control, 1);
        Turn(0);
        return started;
    }
};

TEST(MovieURL, PathsLeadIntoTheBundleAndUnsafeOnesAreRefused)
{
    struct Case
    {
        const char* path;
        const char* url;  // "" refused
    } cases[] = {
        {"intro.mkv", "/app/Data/Raw/intro.mkv"},
        {"/top.mkv", "/app/top.mkv"},
        {"http://example.com/a.mp4", "http://example.com/a.mp4"},
        {"https://example.com/a.mp4", "https://example.com/a.mp4"},
        {"file:///app/x.mkv", "file:///app/x.mkv"},
        {"../secret.mkv", ""},
        {"/Data/../../etc/passwd", ""},
        {"movies/../../x.mkv", ""},
        {"ftp://example.com/a.mp4", ""},
        {"javascript://alert", ""},
        {"file:///app/../etc/passwd", ""},
    };
    ConsoleCapture console;
    for (const Case& c : cases)
        EXPECT_EQ(MovieURLFromPath(c.path, "/app"), c.url) << c.path;
    EXPECT_NE(console.Text().find("Cannot play movie '../secret.mkv'"), std::string::npos);
}

TEST_F(FullScreenMovieFixture, PlaysForTheDurationWithTheEnginePaused)
{
    Play("intro.mkv", 0);
    MPVideoContext* context = CurrentMovieContext();
    ASSERT_NE(context, nullptr);
    ASSERT_NE(context->player(), nullptr);
    EXPECT_TRUE(gPaused);
    EXPECT_EQ(context->player()->controlStyle, 2);
    EXPECT_EQ(context->holderView()->superview(), &gRoot);
    EXPECT_EQ(context->holderView()->frame().size.width, 320);
    Turn(3.5);
    EXPECT_NE(CurrentMovieContext(), nullptr);
    Turn(1);  // past the four seconds: "finished"
    EXPECT_EQ(CurrentMovieContext(), nullptr);
    EXPECT_FALSE(gPaused);
    EXPECT_TRUE(gRoot.subviews().empty());
}

TEST_F(FullScreenMovieFixture, TouchesEndTheMovieOnlyInCancelMode)
{
    Play("/top.mkv", 3);
    ASSERT_NE(CurrentMovieContext(), nullptr);
    EXPECT_EQ(CurrentMovieContext()->player()->controlStyle, 0);
    CurrentMovieContext()->holderView()->touchesEnded({}, {});
    EXPECT_NE(CurrentMovieContext(), nullptr);

    Play("intro.mkv", 2);  // a second movie finishes the first
    EXPECT_EQ(gPauseCalls, 3);  // paused, resumed by the finish, paused again
    EXPECT_TRUE(gPaused);
    ASSERT_NE(CurrentMovieContext(), nullptr);
    CurrentMovieContext()->holderView()->touchesBegan({}, {});
    EXPECT_NE(CurrentMovieContext(), nullptr);
    CurrentMovieContext()->holderView()->touchesEnded({}, {});
    EXPECT_EQ(CurrentMovieContext(), nullptr);
    EXPECT_FALSE(gPaused);
    Turn(0);
}

TEST_F(FullScreenMovieFixture, UnplayableOrRefusedMoviesLeaveTheEngineRunning)
{
    ConsoleCapture console;
    Play("missing.mkv", 0);
    EXPECT_EQ(CurrentMovieContext(), nullptr);
    EXPECT_FALSE(gPaused);
    gPauseCalls = 0;
    Play("../../etc/passwd", 0);
    EXPECT_EQ(gPauseCalls, 0);
    EXPECT_NE(console.Text().find("the path leaves the application bundle"), std::string::npos);
}
// A script learns at once that its path names no movie: a refused path and a
// missing file of the bundle or file URL answer false, and the console names
// the file; a download is found out only once it opens.
TEST_F(FullScreenMovieFixture, TheRequestAnswersWhetherTheMovieStarts)
{
    const std::string intro = "file://" + (bundle / "Data/Raw/intro.mkv").string();
    // A user's file name in a file URL is percent-encoded, as for a download.
    std::filesystem::copy_file(bundle / "Data/Raw/intro.mkv", bundle / "Data/Raw/My Movie #1 %41.mkv",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string encoded = "file://" + (bundle / "Data/Raw").string() + "/My%20Movie%20%231%20%2541.mkv";
    const struct
    {
        std::string path;
        bool started;
    } cases[] = {
        {"intro.mkv", true},      {"/top.mkv", true},           {intro, true},
        {"missing.mkv", false},   {"file:///no/such.mkv", false}, {"../top.mkv", false},
        {"", true},               {"http://127.0.0.1:9/a.mp4", true}, {encoded, true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Play(c.path.c_str(), 0), c.started) << c.path;
        KyvexFinishFullScreenMovie();
        Turn(0);
    }
    ConsoleCapture console;
    Play("missing.mkv", 0);
    EXPECT_NE(console.Text().find("Cannot play movie '" + (bundle / "Data/Raw/missing.mkv").string() +
                                  "': the file is missing\n"),
              std::string::npos)
        << console.Text();
}

// Files that are no movie are refused with their name on the console, the engine
// left running; a movie whose file is deleted while it plays shows its
// frames to its end.
TEST_F(FullScreenMovieFixture, DamagedMoviesAreRefusedAndADeletedOnePlaysOn)
{
    const std::filesystem::path raw = bundle / "Data/Raw";
    std::ofstream(raw / "empty.mkv", std::ios::binary | std::ios::trunc);
    std::ofstream(raw / "noise.mkv", std::ios::binary | std::ios::trunc) << std::string(4096, '\x5a');
    for (const char* name : {"empty.mkv", "noise.mkv"})
    {
        ConsoleCapture console;
        Play(name, 0);
        EXPECT_EQ(CurrentMovieContext(), nullptr) << name;
        EXPECT_FALSE(gPaused) << name;
        EXPECT_NE(console.Text().find("Cannot play movie '" + (raw / name).string() + "': the file is missing"),
                  std::string::npos)
            << console.Text();
    }

    std::filesystem::copy_file(raw / "intro.mkv", raw / "doomed.mkv", std::filesystem::copy_options::overwrite_existing);
    Play("doomed.mkv", 0);
    ASSERT_NE(CurrentMovieContext(), nullptr);
    std::filesystem::remove(raw / "doomed.mkv");
    for (int frame = 0; frame < 14; ++frame)
    {
        Turn(0.25);
        ASSERT_NE(CurrentMovieContext(), nullptr) << "frame " << frame + 1;
        const hostos::Image& screen = CurrentMovieContext()->player()->renderFrame(64, 64);
        // The test movie's frames are flat greys, each a step lighter.
        EXPECT_EQ(media::TestMovieFrameIndex(screen.rgba[2]), frame + 1) << "frame " << frame + 1;
    }
    Turn(1);
    EXPECT_EQ(CurrentMovieContext(), nullptr);
    EXPECT_FALSE(gPaused);
}
}  // namespace
