// The app's native video player through its C entry points, on test movies
// whose grey level tells the frame index, uploading into GL textures on a
// Mesa OpenGL ES 3 context, with the movie's sound on a manual-clock sound
// system writing a WAV file.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "Classes/Kyvex/MovieAudioPlayer.h"
#include "Classes/Kyvex/VideoHelperEntryPoints.h"
#include "Classes/Kyvex/VideoPlayerHelper.h"
#include "Kits/HostOS/Core/NotificationCenter.h"
#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Kits/HostOS/Device/Screen.h"
#include "Kits/HostOS/Device/TestDriver.h"
#include "Kits/HostOS/Graphics/EaglContext.h"
#include "Kits/HostOS/Storage/Bundle.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Kits/HostOS/Views/Window.h"
#include "Kits/Media/MoviePlayer.h"
#include "Kits/Media/Tests/Support/VideoFixture.h"
#include "Kits/Sound/Tests/SoundFixtures.h"

namespace video_helper_tests
{
namespace fs = std::filesystem;

// This process's folder of test movies, removed with them when the process
// ends, so test runs leave nothing behind.
struct MovieFolder
{
    fs::path path = fs::temp_directory_path() / ("kyvex-video-helper-" + std::to_string(::getpid()));
    MovieFolder() { fs::create_directories(path); }
    ~MovieFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

fs::path Folder()
{
    static const MovieFolder folder;
    return folder.path;
}

// The test movies, written once: 18 frames at 10 frames a second (1.8 s).
std::string Movie(const char* name, bool video, bool audio, int width = 64, int height = 64)
{
    const fs::path path = Folder() / name;
    if (!fs::exists(path))
    {
        media::TestMovie movie;
        movie.frames = 18;
        movie.fps = 10;
        movie.width = width;
        movie.height = height;
        movie.video = video;
        movie.audio = audio;
        EXPECT_TRUE(media::EncodeTestMovie(path.string(), movie));
    }
    return path.string();
}
std::string Silent() { return Movie("silent.mkv", true, false); }
std::string WithSound() { return Movie("sound.mkv", true, true); }
std::string SoundOnly() { return Movie("sound-only.mkv", false, true); }
std::string OddWidth() { return Movie("odd-width.mkv", true, false, 322, 24); }

// Log lines of the host, collected.
struct LogLines
{
    LogLines()
    {
        hostos::setSystemLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> guard(lock);
            lines.push_back(line);
        });
    }
    ~LogLines() { hostos::setSystemLogSink({}); }
    bool has(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(lock);
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::mutex lock;
    std::vector<std::string> lines;
};

// Turns the main run loop until `done` or `seconds` have passed.
bool TurnUntil(const std::function<bool()>& done, double seconds = 5)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        hostos::RunLoop::main().runOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The media clock a test moves by hand.
std::atomic<double> gMediaNow{0};

struct VideoHelperFixture : ::testing::Test
{
    void SetUp() override
    {
        context = hostos::EaglContext::create(hostos::RenderingApi::GLES3);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(hostos::EaglContext::setCurrentContext(context.get()));
        handle = VideoHelperInit();
    }
    void TearDown() override
    {
        VideoHelperDeinit(handle);
        TurnUntil([] { return hostos::RunLoop::main().runOnce() == 0; }, 1);
        hostos::EaglContext::setCurrentContext(nullptr);
        VideoPlayerHelper::SetMediaClock(nullptr);
        SetMovieSoundSystemSource(nullptr);
    }
    VideoPlayerHelper& player() { return *static_cast<VideoPlayerHelper*>(handle); }

    // Loads a local movie and waits until it leaves "not ready".
    int Load(const std::string& path, int type = kMediaOnTextureAndFullscreen, float seek = -1)
    {
        EXPECT_TRUE(VideoHelperLoad(handle, path.c_str(), type, false, seek));
        TurnUntil([this] { return VideoHelperGetStatus(handle) != kMediaNotReady; });
        return VideoHelperGetStatus(handle);
    }

    // The RGBA pixels of a texture, bottom row first.
    static std::vector<uint8_t> ReadTexture(unsigned name, int width, int height)
    {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        {
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }

    // The frame index the player's texture shows (-1 before any upload).
    int ShownFrame(int width = 64, int height = 64)
    {
        if (player().videoTextureHandle() == 0 || player().uploadCount() == 0)
            return -1;
        return media::TestMovieFrameIndex(ReadTexture(player().videoTextureHandle(), width, height)[0]);
    }

    // Updates once every 5 ms until a new frame has been uploaded.
    int NextUpload(double seconds = 2)
    {
        const int before = player().uploadCount();
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (player().uploadCount() == before && std::chrono::steady_clock::now() < end)
        {
            VideoHelperUpdateVideoData(handle);
            Sleep(0.005);
        }
        return player().uploadCount() - before;
    }

    std::shared_ptr<hostos::EaglContext> context;
    void* handle = nullptr;
};

TEST(VideoHelperEntryPoints, ANullHandleDoesNothingAndAnswersTheNeutralValue)
{
    struct Case
    {
        const char* entry;
        double result, expected;
    };
    const Case cases[] = {
        {"Deinit", double(VideoHelperDeinit(nullptr)), 0},
        {"Load", double(VideoHelperLoad(nullptr, "movie.mkv", 2, true, 0)), 0},
        {"Unload", double(VideoHelperUnload(nullptr)), 0},
        {"IsPlayableOnTexture", double(VideoHelperIsPlayableOnTexture(nullptr)), 0},
        {"IsPlayableFullscreen", double(VideoHelperIsPlayableFullscreen(nullptr)), 0},
        {"SetVideoTextureID", double(VideoHelperSetVideoTextureID(nullptr, 7)), 0},
        {"GetStatus", double(VideoHelperGetStatus(nullptr)), 5},
        {"GetVideoWidth", double(VideoHelperGetVideoWidth(nullptr)), 0},
        {"GetVideoHeight", double(VideoHelperGetVideoHeight(nullptr)), 0},
        {"GetLength", double(VideoHelperGetLength(nullptr)), 0},
        {"Play", double(VideoHelperPlay(nullptr, false, 0)), 0},
        {"Pause", double(VideoHelperPause(nullptr)), 0},
        {"Stop", double(VideoHelperStop(nullptr)), 0},
        {"UpdateVideoData", double(VideoHelperUpdateVideoData(nullptr)), 5},
        {"SeekTo", double(VideoHelperSeekTo(nullptr, 1)), 0},
        {"GetCurrentPosition", double(VideoHelperGetCurrentPosition(nullptr)), 0},
        {"SetVolume", double(VideoHelperSetVolume(nullptr, 0.5f)), 0},
        {"GetBufferingPercentage", double(VideoHelperGetBufferingPercentage(nullptr)), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.entry;
    VideoHelperOnPause(nullptr);
    void* player = VideoHelperInit();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(VideoHelperGetStatus(player), kMediaNotReady);
    EXPECT_EQ(VideoHelperGetBufferingPercentage(player), 0);
    EXPECT_TRUE(VideoHelperDeinit(player));
}

TEST_F(VideoHelperFixture, LoadingTwiceIsRefusedUntilUnloaded)
{
    LogLines log;
    ASSERT_EQ(Load(Silent()), kMediaReady);
    EXPECT_FALSE(VideoHelperLoad(handle, Silent().c_str(), 2, false, 0));
    EXPECT_TRUE(log.has("Media already loaded.  Unload current media first."));
    EXPECT_EQ(VideoHelperGetVideoWidth(handle), 64);
    EXPECT_EQ(VideoHelperGetVideoHeight(handle), 64);
    EXPECT_NEAR(VideoHelperGetLength(handle), 1.8, 0.15);
    EXPECT_TRUE(VideoHelperUnload(handle));
    EXPECT_EQ(VideoHelperGetStatus(handle), kMediaNotReady);
    EXPECT_EQ(Load(Silent()), kMediaReady);
}

// Where a path leads: the bundle for a relative path, as given for a full
// one, a URL (never on texture) for one with "://" or a full-screen-only type.
TEST_F(VideoHelperFixture, PathsLeadToTheBundleTheFileOrAUrl)
{
    const fs::path bundle = Folder() / "bundle";
    fs::create_directories(bundle);
    fs::copy_file(Silent(), bundle / "intro.mkv", fs::copy_options::skip_existing);
    hostos::Bundle::setMainBundle(std::make_shared<hostos::Bundle>(bundle.string()));
    struct Case
    {
        const char* what;
        std::string path;
        int type;
        int status;  // once loaded
        bool onTexture, fullscreen;
    };
    const Case cases[] = {
        {"bundle name", "intro.mkv", 2, kMediaReady, true, true},
        {"full path", Silent(), 0, kMediaReady, true, false},
        {"URL", "http://127.0.0.1/intro.mkv", 2, kMediaReady, false, true},
        {"file URL", "file://" + Silent(), 0, kMediaReady, false, false},
        {"full screen only", Silent(), 1, kMediaReady, false, true},
        {"missing in the bundle", "absent.mkv", 2, kMediaNotReady, true, true},
    };
    for (const Case& c : cases)
    {
        LogLines log;
        EXPECT_TRUE(VideoHelperLoad(handle, c.path.c_str(), c.type, false, -1)) << c.what;
        TurnUntil([this] { return VideoHelperGetStatus(handle) != kMediaNotReady; }, 0.5);
        EXPECT_EQ(VideoHelperGetStatus(handle), c.status) << c.what;
        EXPECT_EQ(VideoHelperIsPlayableOnTexture(handle), c.onTexture) << c.what;
        EXPECT_EQ(VideoHelperIsPlayableFullscreen(handle), c.fullscreen) << c.what;
        if (!c.onTexture)
        {
            EXPECT_FALSE(VideoHelperPlay(handle, false, 0)) << c.what;
        }
        if (c.status == kMediaNotReady)  // the %@ of the platform's text became %s
        {
            EXPECT_TRUE(log.has("Error - The asset's tracks were not loaded: The file " + (bundle / c.path).string() +
                                " cannot be opened as a movie"))
                << c.what;
        }
        VideoHelperUnload(handle);
    }
    hostos::Bundle::setMainBundle(nullptr);
}

TEST_F(VideoHelperFixture, SeeksOnlyWithinTheMovie)
{
    ASSERT_EQ(Load(Silent()), kMediaReady);
    const float length = VideoHelperGetLength(handle);
    struct Case
    {
        float seconds;
        bool accepted;
        const char* logged;
    };
    const Case cases[] = {
        {0, true, nullptr},
        {length - 0.01f, true, nullptr},
        {length, false, "Requested seek position greater than video length"},
        {length + 1, false, "Requested seek position greater than video length"},
        {-0.5f, false, "Requested seek position less than zero"},
    };
    for (const Case& c : cases)
    {
        LogLines log;
        EXPECT_EQ(VideoHelperSeekTo(handle, c.seconds), c.accepted) << c.seconds;
        if (c.logged)
            EXPECT_TRUE(log.has(c.logged)) << c.seconds;
        else
            EXPECT_FLOAT_EQ(VideoHelperGetCurrentPosition(handle), c.seconds);
    }
    VideoHelperUnload(handle);
    LogLines log;
    EXPECT_FALSE(VideoHelperSeekTo(handle, 0));  // not ready
    EXPECT_TRUE(log.has("Seek control not available in current state"));
    EXPECT_EQ(VideoHelperGetCurrentPosition(handle), -1);
    EXPECT_TRUE(log.has("Current playback position not available in current state"));
}

TEST_F(VideoHelperFixture, PausedPlaybackUploadsNothingAndResumesWhereItWas)
{
    ASSERT_EQ(Load(Silent()), kMediaReady);
    EXPECT_FALSE(VideoHelperPause(handle));  // only while playing
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(VideoHelperPlay(handle, false, 0));
    EXPECT_FALSE(VideoHelperPlay(handle, false, 0));  // already playing on texture
    ASSERT_EQ(NextUpload(), 1);
    Sleep(0.6);
    ASSERT_TRUE(VideoHelperPause(handle));
    EXPECT_EQ(VideoHelperGetStatus(handle), kMediaPaused);
    const float kept = VideoHelperGetCurrentPosition(handle);
    // At least the time slept, at most the time since the play.
    EXPECT_GE(kept, 0.6 - 0.2);
    EXPECT_LE(kept, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() + 0.1);
    const int uploads = player().uploadCount();
    Sleep(0.3);
    EXPECT_EQ(VideoHelperUpdateVideoData(handle), kMediaPaused);
    EXPECT_EQ(player().uploadCount(), uploads);
    EXPECT_FLOAT_EQ(VideoHelperGetCurrentPosition(handle), kept);

    // The first frame after resuming is the kept position's, or a later one
    // only as far as the wall clock moved on before it was uploaded (a
    // loaded machine can take a frame or two).
    const auto resumed = std::chrono::steady_clock::now();
    ASSERT_TRUE(VideoHelperPlay(handle, false, kept));
    ASSERT_EQ(NextUpload(), 1);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - resumed).count();
    EXPECT_GE(ShownFrame(), kept * 10 - 1.01);
    EXPECT_LE(ShownFrame(), (kept + waited) * 10 + 1.01);
    EXPECT_TRUE(VideoHelperStop(handle));
    EXPECT_EQ(VideoHelperGetStatus(handle), kMediaStopped);
    EXPECT_EQ(VideoHelperGetCurrentPosition(handle), 0);
}

// With the media clock held, the first frame is due, the next one early
// (held back, nothing handed over); moved on past two frames, the held
// frame and the next are late (dropped) and the one after is due.
TEST_F(VideoHelperFixture, FramesAreDueHeldWhenEarlyAndDroppedWhenLate)
{
    VideoPlayerHelper::SetMediaClock([] { return gMediaNow.load(); });
    gMediaNow = 100;
    ASSERT_EQ(Load(Silent()), kMediaReady);
    ASSERT_TRUE(VideoHelperPlay(handle, false, 0));
    ASSERT_EQ(NextUpload(), 1);
    EXPECT_EQ(ShownFrame(), 0);
    ASSERT_TRUE(TurnUntil([this] { return player().syncStatus() == VideoPlayerHelper::kSyncFrameEarly; }, 1));
    VideoHelperUpdateVideoData(handle);
    const int uploads = player().uploadCount();
    Sleep(0.3);  // three ticks: the early frame stays held
    EXPECT_EQ(player().syncStatus(), VideoPlayerHelper::kSyncFrameEarly);
    VideoHelperUpdateVideoData(handle);
    EXPECT_EQ(player().uploadCount(), uploads);
    EXPECT_EQ(ShownFrame(), 0);

    gMediaNow = 100.32;  // frame 1 (0.1 s) and 2 (0.2 s) are late, 3 (0.3 s) is due
    ASSERT_EQ(NextUpload(), 1);
    EXPECT_EQ(ShownFrame(), 3);
    EXPECT_NEAR(VideoHelperGetCurrentPosition(handle), 0.32, 1e-4);
}

// The frame the texture shows follows the wall clock, with and without a
// sound track, until the movie's end: never ahead of the clock as it read
// after the update, and mostly within two frames of it as it read before.
// A loaded machine (or a sanitizer build on two cores) may hold this thread
// back between the update and a clock read, or the decoding thread for a
// few frames' time, so a short lag is allowed, not a frame shown early.
TEST_F(VideoHelperFixture, TheTextureFollowsTheWallClock)
{
    for (const std::string& movie : {Silent(), WithSound()})
    {
        ASSERT_EQ(Load(movie), kMediaReady) << movie;
        ASSERT_TRUE(VideoHelperPlay(handle, false, 0));
        const auto start = std::chrono::steady_clock::now();
        const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
        int checked = 0;
        int lagging = 0;  // checks more than two frames behind
        for (double before = elapsed(); VideoHelperUpdateVideoData(handle) == kMediaPlaying; before = elapsed())
        {
            const int shown = ShownFrame();
            const double after = elapsed();
            if (shown >= 0 && after < 1.7)
            {
                EXPECT_LE(shown, int(after * 10) + 2) << movie << " between " << before << " and " << after;
                lagging += shown < int(before * 10) - 2;
                ++checked;
            }
            Sleep(0.03);
            ASSERT_LT(after, 4) << movie;
        }
        EXPECT_LE(lagging * 5, checked) << movie << ": " << lagging << " of " << checked << " checks over two frames behind";
        EXPECT_GT(checked, 25) << movie;
        EXPECT_EQ(VideoHelperGetStatus(handle), kMediaReachedEnd) << movie;
        EXPECT_EQ(VideoHelperGetCurrentPosition(handle), 0) << movie;
        // The last frame, or one of the two before it when a late last frame
        // was dropped.
        EXPECT_GE(ShownFrame(), 15) << movie;
        EXPECT_LE(ShownFrame(), 17) << movie;
        // Found again after its end: played from the start (the first frame
        // shown is the one the wall clock has reached since, which on a busy
        // machine may be past the first).
        const auto replayed = std::chrono::steady_clock::now();
        ASSERT_TRUE(VideoHelperPlay(handle, false, 0));
        ASSERT_EQ(NextUpload(), 1);
        const double sinceReplay = std::chrono::duration<double>(std::chrono::steady_clock::now() - replayed).count();
        EXPECT_LE(ShownFrame(), int(sinceReplay * 10) + 1) << movie << " " << sinceReplay << " s after the replay";
        VideoHelperUnload(handle);
    }
}

// Rows padded to the pixel buffers' alignment go up one by one: every pixel
// of the 322-wide frame, the last column too, shows the frame's grey.
TEST_F(VideoHelperFixture, PaddedRowsUploadRowByRow)
{
    ASSERT_EQ(Load(OddWidth()), kMediaReady);
    ASSERT_TRUE(VideoHelperPlay(handle, false, 0));
    ASSERT_EQ(NextUpload(), 1);
    const std::vector<uint8_t> pixels = ReadTexture(player().videoTextureHandle(), 322, 24);
    const int frame = media::TestMovieFrameIndex(pixels[0]);
    EXPECT_LE(frame, 1);
    int wrong = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        wrong += std::abs(pixels[i] - pixels[0]) > 2 || pixels[i + 3] != 255;
    EXPECT_EQ(wrong, 0);
}

// The engine's texture receives the frames; the player makes none of its
// own. A texture whose storage is fixed at the movie's size (as an OpenGL
// ES 3 engine allocates it) is written into without a GL error, its packed
// and padded rows alike.
TEST_F(VideoHelperFixture, FramesGoIntoTheTextureItIsGiven)
{
    struct Case
    {
        const char* what;
        bool immutable;
        std::string movie;
        int width, height;
    };
    const Case cases[] = {
        {"a texture the upload sizes", false, Silent(), 64, 64},
        {"fixed storage, packed rows", true, Silent(), 64, 64},
        {"fixed storage, padded rows", true, OddWidth(), 322, 24},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VideoHelperUnload(handle);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        if (c.immutable)
        {
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, c.width, c.height);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        ASSERT_EQ(Load(c.movie), kMediaReady);
        ASSERT_TRUE(VideoHelperSetVideoTextureID(handle, int(texture)));
        ASSERT_TRUE(VideoHelperPlay(handle, false, 0));
        ASSERT_EQ(NextUpload(), 1);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_EQ(player().videoTextureHandle(), texture);
        const std::vector<uint8_t> pixels = ReadTexture(texture, c.width, c.height);
        EXPECT_LE(media::TestMovieFrameIndex(pixels[0]), 1);
        EXPECT_EQ(pixels[pixels.size() - 4], pixels[0]) << "the last pixel shows the frame too";
        glDeleteTextures(1, &texture);
    }
}

// A movie without pictures plays its sound through the sound system, and
// its position is its sound's.
TEST_F(VideoHelperFixture, ASoundOnlyMoviePlaysItsSound)
{
    static ksound::test::ManualSystem* sound = nullptr;
    ksound::test::ManualSystem system("video-helper-sound");
    sound = &system;
    SetMovieSoundSystemSource([] { return sound->system; });
    LogLines log;
    ASSERT_EQ(Load(SoundOnly()), kMediaReady);
    EXPECT_TRUE(log.has("***** No video tracks in asset *****"));
    EXPECT_TRUE(VideoHelperIsPlayableOnTexture(handle));
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(VideoHelperPlay(handle, false, 0));
    EXPECT_TRUE(player().audioPlayer()->audible());
    ASSERT_EQ(system.system->advanceClockTo(0.5), ksound::OK);
    std::vector<float> heard = system.output();
    // From the first sound on (the mixer's first block may come before the play).
    const auto first = std::find_if(heard.begin(), heard.end(), [](float v) { return std::fabs(v) > 0.01f; });
    heard.erase(heard.begin(), first - (first - heard.begin()) % 2);
    ASSERT_GT(heard.size(), 2 * 15000u);
    EXPECT_GT(ksound::test::rms(heard, 2, 0), 0.2);
    // 1000 Hz: 2000 zero crossings a second of the system's output.
    int rate = 0;
    ASSERT_EQ(system.system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr), ksound::OK);
    EXPECT_NEAR(double(ksound::test::zeroCrossings(heard, 2, 0)) / (double(heard.size()) / 2 / rate), 2000, 40);
    // The position follows the wall clock from the play on: at least the
    // 0.3 s slept, at most the time since the play (mixing the half second
    // above takes a while on a loaded machine).
    Sleep(0.3);
    const double position = VideoHelperGetCurrentPosition(handle);
    const double sincePlay = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_GE(position, 0.3 - 0.1);
    EXPECT_LE(position, sincePlay + 0.1);
    EXPECT_TRUE(VideoHelperSetVolume(handle, 0.5f));
    EXPECT_TRUE(VideoHelperPause(handle));
    EXPECT_FALSE(player().audioPlayer()->audible());
    VideoHelperUnload(handle);
    SetMovieSoundSystemSource(nullptr);
}

// A page found again after its movie ended plays it from the start, its
// sound too: the voice that played the track to its end is gone, and the
// replay must not keep talking to it.
TEST_F(VideoHelperFixture, AReplayAfterTheEndIsHeardAgain)
{
    static ksound::test::ManualSystem* sound = nullptr;
    ksound::test::ManualSystem system("video-helper-replay");
    sound = &system;
    SetMovieSoundSystemSource([] { return sound->system; });
    ASSERT_EQ(Load(WithSound()), kMediaReady);
    ASSERT_TRUE(VideoHelperPlay(handle, false, 0));
    ASSERT_EQ(NextUpload(), 1);  // the frame timer has started the sound
    ASSERT_TRUE(TurnUntil([this] { return VideoHelperUpdateVideoData(handle) == kMediaReachedEnd; }, 4));
    ASSERT_EQ(system.system->advanceClockTo(2.5), ksound::OK);  // past the 1.8 s track
    ASSERT_EQ(system.system->update(), ksound::OK);             // the ended voice's END
    EXPECT_FALSE(player().audioPlayer()->audible());
    const size_t heardBefore = system.output().size();

    ASSERT_TRUE(VideoHelperPlay(handle, false, 0));
    ASSERT_EQ(NextUpload(), 1);
    EXPECT_TRUE(player().audioPlayer()->audible());
    ASSERT_EQ(system.system->advanceClockTo(3.0), ksound::OK);
    std::vector<float> replay = system.output();
    replay.erase(replay.begin(), replay.begin() + heardBefore);
    ASSERT_GT(replay.size(), 2 * 15000u);
    EXPECT_GT(ksound::test::rms(replay, 2, 0), 0.2);
    VideoHelperUnload(handle);
    SetMovieSoundSystemSource(nullptr);
}

// A movie unloaded while its sound is heard (the reader leaves its page)
// fades the sound out, as any stopped sound does, instead of cutting the
// wave off where it is: the output goes on for the fade, then is silent.
TEST_F(VideoHelperFixture, AnUnloadWhileHeardFadesTheSoundOut)
{
    static ksound::test::ManualSystem* sound = nullptr;
    ksound::test::ManualSystem system("video-helper-unload");
    sound = &system;
    SetMovieSoundSystemSource([] { return sound->system; });
    ASSERT_EQ(Load(SoundOnly()), kMediaReady);
    ASSERT_TRUE(VideoHelperPlay(handle, false, 0));
    ASSERT_EQ(system.system->advanceClockTo(0.5), ksound::OK);
    const size_t heardBefore = system.output().size();
    ASSERT_GT(ksound::test::rms(system.output(), 2, 0), 0.2);
    VideoHelperUnload(handle);
    ASSERT_EQ(system.system->advanceClockTo(0.7), ksound::OK);
    // From the last frame heard before the unload on (left channel first).
    const std::vector<float> heard = system.output();
    const std::vector<float> after(heard.begin() + long(heardBefore) - 2, heard.end());
    int rate = 0;
    ASSERT_EQ(system.system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr), ksound::OK);
    const size_t fade = size_t(std::ceil(rate * ksound::kFadeSeconds));  // frames
    ASSERT_GT(after.size(), 2 * 4 * fade);
    const std::vector<float> fading(after.begin() + 2, after.begin() + long(2 * fade));
    EXPECT_GT(ksound::test::rms(fading, 2, 0), 0.05) << "no fade after the unload";
    for (size_t i = 2; i < after.size(); i += 2)
        ASSERT_LE(std::fabs(after[i] - after[i - 2]), 0.2f) << "a step in the wave " << i / 2 << " frames after the unload";
    for (size_t i = 2 * 2 * fade; i < after.size(); ++i)
        ASSERT_EQ(after[i], 0.0f) << "sound " << i / 2 << " frames after the unload";
    SetMovieSoundSystemSource(nullptr);
}

// Without a sound system the sound track is muted and said to be, and the
// movie plays on.
TEST_F(VideoHelperFixture, WithoutASoundSystemTheSoundIsMutedAndLogged)
{
    LogLines log;
    ASSERT_EQ(Load(WithSound()), kMediaReady);
    ASSERT_TRUE(VideoHelperPlay(handle, false, 0));
    ASSERT_EQ(NextUpload(), 1);
    EXPECT_TRUE(log.has("Movie sound is muted: no sound system is running"));
    EXPECT_FALSE(player().audioPlayer()->audible());
    EXPECT_TRUE(VideoHelperSetVolume(handle, 0.25f));
    EXPECT_FALSE(VideoHelperSetVolume(nullptr, 0.25f));
}

TEST_F(VideoHelperFixture, FullScreenEndsReadyAtTheStart)
{
    ASSERT_EQ(Load(Silent()), kMediaReady);
    ASSERT_TRUE(VideoHelperPlay(handle, false, 0.5f));
    ASSERT_EQ(NextUpload(), 1);
    ASSERT_TRUE(VideoHelperPlay(handle, true, 1.0f));  // pauses the texture playback first
    EXPECT_EQ(VideoHelperGetStatus(handle), kMediaPlayingFullscreen);
    EXPECT_FALSE(VideoHelperPlay(handle, true, 0));
    media::MoviePlayer* movie = player().moviePlayer();
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(TurnUntil([movie] { return movie->isFullscreen(); }, 1));
    EXPECT_LT(movie->currentPlaybackTime(), 0.2);  // from the beginning
    {
        LogLines log;
        EXPECT_FALSE(VideoHelperPause(handle));
        EXPECT_FALSE(VideoHelperSeekTo(handle, 0.5f));
        EXPECT_EQ(VideoHelperGetCurrentPosition(handle), -1);
        EXPECT_FALSE(VideoHelperSetVolume(handle, 1));
        EXPECT_TRUE(log.has("Seek control available only when playing video on texture"));
        EXPECT_TRUE(log.has("Current playback position available only when playing video on texture"));
        EXPECT_TRUE(log.has("Volume control available only when playing video on texture"));
    }
    struct Case
    {
        const char* how;
        std::function<void(media::MoviePlayer*)> leave;
    };
    const Case cases[] = {
        {"left by the viewer",
         [](media::MoviePlayer* m) { hostos::NotificationCenter::defaultCenter().post(media::kMovieDidExitFullscreen, m); }},
        {"played to its end",
         [](media::MoviePlayer* m) { hostos::NotificationCenter::defaultCenter().post(media::kMoviePlaybackDidFinish, m); }},
        {"application paused", [this](media::MoviePlayer*) { VideoHelperOnPause(handle); }},
    };
    for (const Case& c : cases)
    {
        if (!player().moviePlayer())
        {
            ASSERT_TRUE(VideoHelperPlay(handle, true, 0)) << c.how;
            TurnUntil([this] { return player().moviePlayer()->isFullscreen(); }, 1);
        }
        c.leave(player().moviePlayer());
        EXPECT_EQ(VideoHelperGetStatus(handle), kMediaReady) << c.how;
        EXPECT_EQ(VideoHelperGetCurrentPosition(handle), 0) << c.how;
        EXPECT_EQ(player().moviePlayer(), nullptr) << c.how;
    }
}

// Full screen, the movie is what a tap lands on wherever it is: the page's
// Back button under it (top left) must not take the reader off the page;
// the tap leaves full screen, back to the page.
TEST_F(VideoHelperFixture, FullScreenTakesTheTapsMeantForTheControlsUnderIt)
{
    hostos_test::TempFolder home;
    hostos::TestDriver driver(hostos::DeviceProfile{}, home.path());
    driver.start(nullptr);
    hostos::Window window(hostos::Screen::mainScreen()->bounds());
    window.makeKeyAndVisible();
    auto pageControl = std::make_shared<hostos::View>(hostos::makeRect(0, 0, 100, 50));
    window.addSubview(pageControl);
    ASSERT_EQ(Load(Silent()), kMediaReady);
    ASSERT_TRUE(VideoHelperPlay(handle, true, 0));
    media::MoviePlayer* movie = player().moviePlayer();
    ASSERT_NE(movie, nullptr);
    for (hostos::Point tap : {hostos::Point{49, 25}, hostos::Point{160, 240}, hostos::Point{300, 470}})
        EXPECT_EQ(window.hitTest(tap), movie->view.get()) << tap.x << ", " << tap.y;
    driver.touch(0, hostos::TouchPhase::Began, {49, 25});
    driver.touch(0, hostos::TouchPhase::Ended, {49, 25});
    EXPECT_TRUE(TurnUntil([this] { return player().moviePlayer() == nullptr; }, 1));
    EXPECT_EQ(VideoHelperGetStatus(handle), kMediaReady);
    EXPECT_EQ(window.hitTest({49, 25}), pageControl.get());
}

// Freed during full screen, the player stops hearing its movie player, so
// a late notification of that movie player reaches nothing freed.
TEST_F(VideoHelperFixture, DeinitDuringFullScreenLeavesNoObserverBehind)
{
    ASSERT_EQ(Load(Silent()), kMediaReady);
    ASSERT_TRUE(VideoHelperPlay(handle, true, 0));
    std::shared_ptr<media::MoviePlayer> movie = player().moviePlayer()->shared_from_this();
    EXPECT_TRUE(VideoHelperDeinit(handle));
    handle = nullptr;
    hostos::NotificationCenter& center = hostos::NotificationCenter::defaultCenter();
    center.post(media::kMovieLoadStateDidChange, movie.get());
    center.post(media::kMovieDidExitFullscreen, movie.get());
    center.post(media::kMoviePlaybackDidFinish, movie.get());
    TurnUntil([] { return hostos::RunLoop::main().runOnce() == 0; }, 1);
    EXPECT_EQ(movie->view->superview(), nullptr);
}
}  // namespace video_helper_tests
