/*
 * Turns a movie path into timed RGBA frames on a GL texture with sound, or hands the movie to a
 * full-screen player. A local load goes through a task on the main loop that probes the tracks,
 * opens a frame reader and creates the sound player; the media state then tells callers what is
 * allowed. Playing on texture starts a thread that picks frames by the media clock and leaves the
 * chosen one in a locked slot, from which the upload step takes it. A seek is only recorded, and
 * that thread carries it out on its next tick. Teardown has to end the thread before the shared
 * state is cleared.
 */
#include "Classes/Kyvex/VideoPlayerHelper.h"

#include <GLES3/gl3.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "Classes/Kyvex/MovieAudioPlayer.h"
#include "Kits/HostOS/Core/NotificationCenter.h"
#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Kits/HostOS/Device/Application.h"
#include "Kits/HostOS/Storage/Bundle.h"
#include "Kits/HostOS/Views/Window.h"
#include "Kits/Media/MoviePlayer.h"

namespace
{
// The full-screen movie's holder: a tap on the movie (its view hands its
// touches here) leaves full screen through the movie player's own exit
// notification, posted on the next turn of the main loop so that the view
// is not removed inside its own touch handler; a movie gone by then is left.
class FullScreenTapView : public hostos::View
{
public:
    FullScreenTapView(const hostos::Rect& frame, const std::shared_ptr<media::MoviePlayer>& movie)
        : hostos::View(frame), m_Movie(movie)
    {
    }
    void touchesEnded(const hostos::TouchSet&, const hostos::Event&) override
    {
        hostos::RunLoop::main().post([movie = m_Movie] {
            if (std::shared_ptr<media::MoviePlayer> player = movie.lock())
                hostos::NotificationCenter::defaultCenter().post(media::kMovieDidExitFullscreen, player.get());
        });
    }

private:
    // Weak, so the holder never prolongs the movie's life: once the helper lets its movie go, a
    // tap still queued on the main loop finds nothing to lock and posts no notification.
    std::weak_ptr<media::MoviePlayer> m_Movie;
};

// The media clock: steady seconds, as the platform's media time.
double SteadyMediaTime()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
// Atomic because the frame-timer thread reads it while another thread may be replacing it. It
// decides which frame is due, not how often the timer ticks: the tick deadlines come straight from
// the steady clock.
std::atomic<double (*)()> gMediaClock{SteadyMediaTime};
double MediaTimeNow() { return gMediaClock.load()(); }

// Seconds truncated to whole milliseconds, as a media time of timescale 1000.
double WholeMilliseconds(double seconds) { return double(int64_t(seconds * 1000)) / 1000; }

// Frame rows are aligned as the platform's pixel buffers align theirs, so
// a width whose rows are not a multiple of it gives padded rows.
constexpr size_t kPixelBufferRowAlignment = 64;

// Used when the container gives no frame rate.
constexpr float kDefaultFrameRate = 30;

const char* const kAlreadyLoaded = "Media already loaded.  Unload current media first.";
}  // namespace

void VideoPlayerHelper::SetMediaClock(double (*now)()) { gMediaClock.store(now ? now : SteadyMediaTime); }

VideoPlayerHelper::VideoPlayerHelper()
{
    // The audio session needs nothing on this device: movie sound mixes
    // with the engine's.
    resetData();
}

VideoPlayerHelper::~VideoPlayerHelper() { deinit(); }

// `stop` does nothing unless a movie is playing on texture, so the thread is waited for
// separately: one that ended by itself is still joinable, and destroying or reassigning a joinable
// `std::thread` terminates the program. The old alive flag is cleared and replaced last, so a
// queued load task gives up while the object itself can load again.
void VideoPlayerHelper::deinit()
{
    stop();
    waitForFrameTimerThreadToEnd();  // one that ended at the movie's end
    resetData();
    *m_Alive = false;
    m_Alive = std::make_shared<bool>(true);
}

// Unlike `deinit`, this keeps the alive flag. A load task still queued is recognised by its path
// instead, since `resetData` empties `m_MediaURL`.
bool VideoPlayerHelper::unload()
{
    stop();
    waitForFrameTimerThreadToEnd();
    resetData();
    return true;
}

// Call it only when no frame-timer thread is running: it releases the reader and the current frame
// without taking `m_DataLock`. The texture handle is left alone, so the next movie draws into the
// same texture.
void VideoPlayerHelper::resetData()
{
    m_MediaState = kMediaNotReady;
    m_SyncStatus = kSyncNeedNewFrame;
    m_PlayerType = 0;
    m_RequestedCursorPosition = -1;
    m_PlayerCursorPosition = 0;
    m_PlayImmediately = false;
    m_VideoWidth = m_VideoHeight = 0;
    m_VideoLengthSeconds = 0;
    m_VideoFrameRate = 0;
    // The status callback captures `this`, so observation ends before the reference to the sound
    // player is dropped.
    if (m_Player)
        m_Player->stopObserving();
    m_Player.reset();
    m_Tracks = {};
    m_AssetReader.reset();
    m_CurrentSampleBuffer.reset();
    // A full-screen movie player is let go only after its observers are
    // removed, so no notification of it reaches this player afterwards.
    if (m_MoviePlayer)
    {
        removeMoviePlayerObservers();
        m_MoviePlayer->stop();
        m_MoviePlayer->view->removeFromSuperview();
        m_MoviePlayer.reset();
        removeFullScreenView();
    }
    m_MediaURL.clear();
    m_PlayAudio = false;
    m_LocalFile = false;
}

// For a local file, true means only that the load was queued; the state stays not ready until the
// task on the main loop has run. Callers poll `getStatus` to learn the outcome.
bool VideoPlayerHelper::load(const std::string& path, MediaType type, bool playImmediately, float seekPosition)
{
    m_VideoType = type;
    const MediaState state = m_MediaState;
    if (state != kMediaNotReady && state != kMediaError)
    {
        hostos::systemLog("%s", kAlreadyLoaded);
        return false;
    }
    // Nothing is probed on this path, and the start position and the play-at-once flag are not
    // used. With `m_LocalFile` false, a later `play(false, ...)` is refused, so such media can
    // only go full screen.
    if (path.find("://") != std::string::npos || (type != kMediaOnTexture && type != kMediaOnTextureAndFullscreen))
    {
        m_LocalFile = false;
        m_MediaURL = path;
        m_MediaState = kMediaReady;
        return true;
    }
    m_LocalFile = true;
    if (!path.empty() && path[0] == '/')
        m_MediaURL = path;
    else
    {
        hostos::Bundle* bundle = hostos::Bundle::mainBundle();
        m_MediaURL = (bundle ? bundle->bundlePath() : std::string(".")) + "/" + path;
    }
    m_PlayImmediately = playImmediately;
    // A negative position means none was asked for. Otherwise it waits in
    // `m_RequestedCursorPosition` until the first playback on texture consumes it.
    if (seekPosition >= 0)
        updatePlayerCursorPosition(seekPosition);
    return loadLocalMediaFromURL(m_MediaURL);
}

bool VideoPlayerHelper::loadLocalMediaFromURL(const std::string& path)
{
    // The tracks are read on the next turn of the main run loop, as the
    // platform loads them asynchronously and completes on the main queue.
    std::weak_ptr<bool> alive = m_Alive;
    hostos::RunLoop::main().post([this, alive, path] {
        auto live = alive.lock();
        // The task may outlive the object or the request. A dead flag means the helper was torn
        // down; a different path means the movie was unloaded or another load took its place. In
        // both cases nothing is touched.
        if (!live || !*live || m_MediaURL != path)
            return;
        media::MovieTracks tracks = media::AssetReader::Probe(path);
        // The state is not changed here: it remains not ready, which `load` accepts, so another
        // path can be tried without an unload.
        if (!tracks.opened)
        {
            hostos::systemLog("Error - The asset's tracks were not loaded: %s",
                              ("The file " + path + " cannot be opened as a movie").c_str());
            return;
        }
        m_Tracks = tracks;
        prepareAssetForPlayback();
    });
    return true;
}

void VideoPlayerHelper::prepareAssetForPlayback()
{
    m_VideoWidth = hasVideoTrack() ? m_Tracks.width : 0;
    m_VideoHeight = hasVideoTrack() ? m_Tracks.height : 0;
    m_VideoLengthSeconds = m_Tracks.duration;
    m_PlayerCursorStartPosition = 0;
    m_CurrentVolume = 1.0f;
    // This call also sets `m_PlayAudio` when the movie has a sound track, so it must come before
    // the test below that chooses between waiting for the sound player and being ready at once.
    if (!prepareAssetForReading(0))
    {
        hostos::systemLog("Error - Unable to prepare media for playback");
        m_MediaState = kMediaError;
        return;
    }
    if (m_PlayAudio)
        prepareAVPlayer();
    else
        m_MediaState = kMediaReady;
}

// Used at load with 0 and again on the timer thread for each seek, where a new reader opened at
// the wanted time replaces the old one. It returns false only when there are pictures but their
// reader cannot be opened; a movie with sound alone succeeds with no reader.
bool VideoPlayerHelper::prepareAssetForReading(double startSeconds)
{
    bool result = true;
    if (hasVideoTrack())
    {
        m_VideoFrameRate = m_Tracks.framesPerSecond > 0 ? float(m_Tracks.framesPerSecond) : kDefaultFrameRate;
        m_AssetReader = OpenVideoFrameReader(m_MediaURL, startSeconds);
        // The frame held from the old reader belongs to the old position. Were it kept with an
        // early status, the timer would go on waiting for it instead of reading from the new
        // place.
        m_CurrentSampleBuffer.reset();
        m_SyncStatus = kSyncNeedNewFrame;
        if (!m_AssetReader)
        {
            hostos::systemLog("Error - AVAssetReader not in reading state");
            result = false;
        }
    }
    else
        hostos::systemLog("***** No video tracks in asset *****");
    if (m_Tracks.audioTracks == 0)
    {
        hostos::systemLog("***** No audio tracks in asset *****");
        return result;
    }
    m_PlayAudio = true;
    if (m_Player)
        m_Player->setVolume(m_CurrentVolume);
    return result;
}

void VideoPlayerHelper::prepareAVPlayer()
{
    m_Player = std::make_shared<MovieAudioPlayer>(m_MediaURL);
    m_Player->observeStatus([this](MovieAudioPlayer::Status status, const std::string& error) {
        switch (status)
        {
        case MovieAudioPlayer::Status::kReadyToPlay:
            // The state is set before `play`, which refuses anything above ready. Passing -1
            // leaves the start position stored by `load` in force.
            m_MediaState = kMediaReady;
            if (m_PlayImmediately)
                play(false, -1);
            break;
        case MovieAudioPlayer::Status::kFailed:
            hostos::systemLog("Error - AVPlayer unable to play media: %s", error.c_str());
            m_MediaState = kMediaError;
            break;
        case MovieAudioPlayer::Status::kUnknown:
            m_MediaState = kMediaNotReady;
            break;
        }
    });
}

bool VideoPlayerHelper::isPlayableOnTexture() const
{
    return m_LocalFile && (m_VideoType == kMediaOnTexture || m_VideoType == kMediaOnTextureAndFullscreen);
}

bool VideoPlayerHelper::isPlayableFullscreen() const
{
    return m_VideoType == kMediaFullscreen || m_VideoType == kMediaOnTextureAndFullscreen;
}

namespace
{
// The value of a size query, or -1 with its log line when it is not available.
template <typename T>
T SizeQuery(bool playable, MediaState state, const char* what, T value)
{
    if (!playable)
    {
        hostos::systemLog("%s available only for video that is playable on texture", what);
        return T(-1);
    }
    // The order of the enum matters here and in the other checks of this form: not ready (5),
    // error (6) and playing full screen (7) lie above ready (4) and are refused, while reached
    // end, paused, stopped and playing still get an answer.
    if (state > kMediaReady)
    {
        hostos::systemLog("%s not available in current state", what);
        return T(-1);
    }
    return value;
}
}  // namespace

int VideoPlayerHelper::getVideoWidth() const
{
    return SizeQuery(isPlayableOnTexture(), getStatus(), "Video width", int(m_VideoWidth));
}

int VideoPlayerHelper::getVideoHeight() const
{
    return SizeQuery(isPlayableOnTexture(), getStatus(), "Video height", int(m_VideoHeight));
}

float VideoPlayerHelper::getLength() const
{
    return SizeQuery(isPlayableOnTexture(), getStatus(), "Video length", float(m_VideoLengthSeconds));
}

bool VideoPlayerHelper::play(bool fullscreen, float seekPosition)
{
    const MediaState state = m_MediaState;
    // Refuses a repeat of the mode already running. Full screen has its own state, 7, so it is
    // caught by the second test, and the movie must leave full screen before it can play on
    // texture.
    if ((state == kMediaPlaying && int(fullscreen) == m_PlayerType) || (state > kMediaReady))
        return false;
    if (fullscreen)
    {
        // Created before anything else changes, so a failure leaves a playback on texture running
        // as it was.
        std::shared_ptr<media::MoviePlayer> movie = media::MoviePlayer::Create(m_MediaURL);
        if (!movie)
            return false;
        // `pause` works only while `m_PlayerType` is still 0 and takes `m_DataLock` itself, so it
        // is called before the type changes and with the lock free.
        if (state == kMediaPlaying)
            pause();
        m_MoviePlayer = movie;
        hostos::NotificationCenter& center = hostos::NotificationCenter::defaultCenter();
        // One handler serves both the end of the movie and the leaving of full screen. Whichever
        // comes first removes the observers and empties `m_MoviePlayer`, so the other finds
        // nothing to do.
        auto exit = [this](const hostos::Notification&) { moviePlayerExitAtPosition(); };
        m_MovieObservers[0] = center.addObserver(media::kMoviePlaybackDidFinish, movie.get(), exit);
        m_MovieObservers[1] = center.addObserver(media::kMovieLoadStateDidChange, movie.get(),
                                                 [this](const hostos::Notification&) { moviePlayerLoadStateChanged(); });
        m_MovieObservers[2] = center.addObserver(media::kMovieDidExitFullscreen, movie.get(), exit);
        {
            std::lock_guard<std::mutex> guard(m_DataLock);
            m_PlayerCursorPosition = 0;  // full screen always starts at the beginning
        }
        movie->shouldAutoplay = true;
        movie->prepareToPlay();
        hostos::Application* application = hostos::Application::shared();
        if (hostos::Window* window = application ? application->keyWindow() : nullptr)
        {
            // The movie covers the screen, so it takes the screen's touches: the
            // page's controls hidden under it must not answer taps on the movie.
            m_FullScreenView = std::make_shared<FullScreenTapView>(window->bounds(), movie);
            movie->view->setFrame(m_FullScreenView->bounds());
            m_FullScreenView->addSubview(movie->view);
            window->addSubview(m_FullScreenView);
        }
        m_MediaState = kMediaPlayingFullscreen;
    }
    else
    {
        if (!m_LocalFile)
            return false;
        // A timer that ended at the end of the movie wrote the cursor and the
        // state last: it is joined before they are written again.
        if (m_AssetReader && m_FrameTimerThread.joinable())
            m_FrameTimerThread.join();
        // Set even when no position is given: the first tick must run `doSeekAndPlayAudio` in any
        // case, to start the sound and fix the clock origin.
        m_SeekRequested = true;
        if (seekPosition >= 0)
            updatePlayerCursorPosition(seekPosition);
        // Written before the thread starts, because the first tick may already find the end or an
        // error, and its state must not be overwritten with playing.
        m_MediaState = kMediaPlaying;
        if (m_AssetReader)
        {
            // Set here and not by the new thread: otherwise a `pause` right after this call could
            // see false, clear the stop request and then join a thread that never received it.
            m_FrameTimerRunning = true;
            m_FrameTimerThread = std::thread([this] { createFrameTimer(); });
        }
        else if (m_Player)
        {
            // With no pictures there is no timer to carry out the seek, so the request is consumed
            // here and the sound started directly.
            if (m_RequestedCursorPosition > -1)
                m_Player->seekTo(m_RequestedCursorPosition);
            m_RequestedCursorPosition = -1;
            m_SeekRequested = false;
            m_Player->play();
        }
    }
    m_PlayerType = fullscreen ? 1 : 0;
    return true;
}

// Writes two values: the cursor, so that `getCurrentPosition` reports the new place at once, and
// the request, which stays pending until playback applies it. During playback the caller must hold
// `m_DataLock`.
void VideoPlayerHelper::updatePlayerCursorPosition(float seconds)
{
    m_PlayerCursorPosition = seconds;
    m_RequestedCursorPosition = seconds;
}

// Body of the timer thread. It runs only when a reader exists, and `prepareAssetForReading` has by
// then given the frame rate a positive value.
void VideoPlayerHelper::createFrameTimer()
{
    const auto period = std::chrono::duration<double>(1.0 / m_VideoFrameRate);
    auto next = std::chrono::steady_clock::now();
    m_TimerInvalidated = false;
    while (!m_TimerInvalidated)
    {
        frameTimerFired();
        // Deadlines are added up from the first one, so the time a tick takes does not accumulate
        // as drift. At 25 frames a second they lie 40 ms apart; after a tick of 50 ms the next one
        // starts immediately.
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        std::this_thread::sleep_until(next);
    }
    {
        // The slot is emptied before the running flag drops, so whoever waited for the thread
        // finds no frame left over from the ended playback.
        std::lock_guard<std::mutex> guard(m_LatestSampleBufferLock);
        m_LatestSampleBuffer.reset();
    }
    m_FrameTimerRunning = false;
}

void VideoPlayerHelper::frameTimerFired()
{
    if (m_StopFrameTimer)
        m_TimerInvalidated = true;
    else
        getNextVideoFrame();
}

void VideoPlayerHelper::getNextVideoFrame()
{
    // `pause` and `stop` hold this lock while they wait for the thread to end; blocking here would
    // leave both sides waiting for ever. A skipped tick costs little, as the cursor is computed
    // from the clock and not from a count of ticks.
    std::unique_lock<std::mutex> data(m_DataLock, std::try_to_lock);
    if (!data.owns_lock())
        return;
    if (m_SeekRequested)
    {
        m_SeekRequested = false;
        doSeekAndPlayAudio();
    }
    // Reads on until a frame is due, one is too early, or none is left. At 25 frames a second the
    // window is under 0.04 s either side: with the cursor at 2.0507, cut to 2.050, a frame of
    // 2.000 is 0.050 late and dropped, and the next, of 2.040, is 0.010 off and due. A frame of
    // 2.120 would be 0.070 early and kept.
    while (m_SyncStatus != kSyncFrameDue)
    {
        // An early frame is still in `m_CurrentSampleBuffer` and is only compared again; reading
        // here would lose it.
        if (m_SyncStatus != kSyncFrameEarly)
            m_CurrentSampleBuffer = m_AssetReader ? m_AssetReader->copyNextFrame(&m_CurrentSampleTime) : nullptr;
        if (!m_CurrentSampleBuffer)
            break;
        m_PlayerCursorPosition = MediaTimeNow() - m_MediaStartTime;
        const double delta = WholeMilliseconds(m_PlayerCursorPosition) - m_CurrentSampleTime;
        if (std::fabs(delta) < 1.0 / m_VideoFrameRate)
            m_SyncStatus = kSyncFrameDue;
        else if (delta < 0)
        {
            m_SyncStatus = kSyncFrameEarly;
            break;
        }
        else
        {
            m_SyncStatus = kSyncFrameLate;
            m_CurrentSampleBuffer.reset();
        }
    }
    // No frame means the reader failed or ran out. Either way the thread ends itself after this
    // tick, leaving its handle to be joined by the next `play` or by a teardown.
    if (!m_CurrentSampleBuffer)
    {
        if (m_AssetReader && m_AssetReader->hasFailed())
        {
            hostos::systemLog("getNextVideoFrame -> AVAssetReaderStatusFailed: %s",
                              m_AssetReader->errorDescription().c_str());
            m_MediaState = kMediaError;
        }
        else
            m_MediaState = kMediaReachedEnd;
        m_TimerInvalidated = true;
        m_PlayerCursorPosition = 0;
    }
    {
        // An early or missing frame empties the slot, so nothing is uploaded and the texture keeps
        // the picture it last received.
        std::lock_guard<std::mutex> guard(m_LatestSampleBufferLock);
        m_LatestSampleBuffer = m_SyncStatus == kSyncFrameDue ? m_CurrentSampleBuffer : nullptr;
    }
    // A due frame has been handed over, so the next tick must read another. The early status
    // survives, which is what makes the next tick test the held frame again.
    if (m_SyncStatus != kSyncFrameEarly)
        m_SyncStatus = kSyncNeedNewFrame;
}

// Runs on the timer thread with `m_DataLock` held by `getNextVideoFrame`. Without a pending
// request the reader is left where it stands, which is how playback goes on after a pause.
void VideoPlayerHelper::doSeekAndPlayAudio()
{
    if (m_RequestedCursorPosition > -1)
    {
        m_PlayerCursorStartPosition = WholeMilliseconds(m_RequestedCursorPosition);
        if (m_PlayAudio && m_Player)
        {
            m_Player->setVolume(m_CurrentVolume);
            m_Player->seekTo(m_PlayerCursorStartPosition);
        }
        prepareAssetForReading(m_PlayerCursorStartPosition);
        m_RequestedCursorPosition = -1;
    }
    if (m_PlayAudio && m_Player)
        m_Player->play();
    // Taken last, so the time spent reopening the reader and starting the sound does not count as
    // played. With the clock at 100 and the cursor at 12.5 the origin is 87.5; at clock 100.2 the
    // cursor becomes 12.7. Recomputing it on each start also leaves paused time out.
    m_MediaStartTime = MediaTimeNow() - m_PlayerCursorPosition;
}

std::unique_ptr<media::AssetReader> OpenVideoFrameReader(const std::string& path, double startSeconds)
{
    std::unique_ptr<media::AssetReader> reader = media::AssetReader::Open(path);
    if (!reader)
        return nullptr;
    reader->setOutput(media::PixelLayout::kRGBA, kPixelBufferRowAlignment);
    if (!reader->startReading(startSeconds))
        return nullptr;
    return reader;
}

namespace
{
// Whether the bound texture's storage is fixed, as an OpenGL ES 3 engine
// allocates its textures (glTexStorage2D): such a texture cannot be
// respecified, only written into at its own size. OpenGL ES 2 has none.
bool BoundTextureIsImmutable()
{
    // The first digit in the string is the major version: "OpenGL ES 3.2" gives '3'. Below 3 the
    // query is skipped, since the immutable-format parameter does not exist there. With no version
    // string the answer is false as well.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* number = version ? std::strpbrk(version, "0123456789") : nullptr;
    if (!number || *number < '3')
        return false;
    GLint immutable = GL_FALSE;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
    return immutable != GL_FALSE;
}
}  // namespace

void UploadVideoFrame(const media::ImageBuffer& frame, unsigned texture)
{
    // Bound first because `BoundTextureIsImmutable` asks about the current binding, not about a
    // texture name.
    glBindTexture(GL_TEXTURE_2D, texture);
    // GLES takes no BGRA source into an RGBA texture, so frames come as RGBA.
    const bool packed = frame.rowBytes / 4 == size_t(frame.width), immutable = BoundTextureIsImmutable();
    // Rows are packed when their bytes hold exactly the width in 4-byte pixels. With 64-byte
    // alignment, a width of 640 gives 2560 bytes and is packed; a width of 100 needs 400 bytes,
    // takes 448, and 448 / 4 = 112 shows the padding.
    if (packed && !immutable)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frame.width, frame.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     frame.bytes.data());
    else
    {
        // Allocates the storage without data, as the partial uploads below can only write into
        // storage that exists.
        if (!immutable)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frame.width, frame.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        if (packed)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE,
                            frame.bytes.data());
        else
        {
            // The pointer advances by the full row size while GL reads only the picture's width:
            // for a width of 100, 400 bytes are read and 48 skipped. GLES 2 has no row-length
            // setting that would do this in one call.
            const uint8_t* row = frame.bytes.data();
            for (int i = 0; i < frame.height; ++i, row += frame.rowBytes)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, i, frame.width, 1, GL_RGBA, GL_UNSIGNED_BYTE, row);
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

MediaState VideoPlayerHelper::updateVideoData()
{
    const MediaState state = m_MediaState;
    if (state != kMediaPlaying)
        return state;
    if (m_PlayerType != 0)
        return kMediaPlaying;
    // Held through the upload so the timer cannot swap the frame while GL reads its bytes.
    std::lock_guard<std::mutex> guard(m_LatestSampleBufferLock);
    if (const media::ImageBuffer* frame = m_LatestSampleBuffer.get())
    {
        // Made here and not at load, because this is the call that is guaranteed a current GL
        // context.
        if (m_VideoTextureHandle == 0)
            m_VideoTextureHandle = createVideoTexture();
        UploadVideoFrame(*frame, m_VideoTextureHandle);
        // The slot is not emptied by an upload, so this counts uploads and not distinct frames: an
        // owner that draws faster than the movie's rate sends the same frame again.
        ++m_Uploads;
    }
    return state;
}

// The default minifying filter expects mipmaps; with a single level the texture would be
// incomplete and sample as black. Linear filtering and edge clamping also meet the GLES 2
// conditions for sizes that are not powers of two.
unsigned VideoPlayerHelper::createVideoTexture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

// Takes effect at the next upload. Passing 0 makes that upload create a texture of the helper's
// own.
bool VideoPlayerHelper::setVideoTextureID(unsigned textureName)
{
    m_VideoTextureHandle = textureName;
    return true;
}

bool VideoPlayerHelper::pause()
{
    if (m_MediaState != kMediaPlaying)
        return false;
    if (m_PlayerType != 0)
    {
        hostos::systemLog("Pause control available only when playing video on texture");
        return false;
    }
    // With the lock held, no frame step is under way and none can begin, so the cursor stays where
    // it is while the thread winds down. The wait itself relies on the timer only trying this
    // lock.
    std::lock_guard<std::mutex> guard(m_DataLock);
    if (m_PlayAudio && m_Player)
        m_Player->pause();
    waitForFrameTimerThreadToEnd();
    m_MediaState = kMediaPaused;
    return true;
}

bool VideoPlayerHelper::stop()
{
    if (m_MediaState != kMediaPlaying)
        return false;
    if (m_PlayerType != 0)
    {
        hostos::systemLog("Stop control available only when playing video on texture");
        return false;
    }
    std::lock_guard<std::mutex> guard(m_DataLock);
    if (m_PlayAudio && m_Player)
        m_Player->pause();
    waitForFrameTimerThreadToEnd();
    m_MediaState = kMediaStopped;
    // Reset after the thread has ended, since a running tick would write the cursor again.
    m_PlayerCursorPosition = 0;
    return true;
}

void VideoPlayerHelper::waitForFrameTimerThreadToEnd()
{
    // The thread sees the request at its next tick, at most about one frame period away, and
    // lowers the running flag as it leaves. The request is withdrawn only after that, so the next
    // playback does not stop at once. With no thread running, this falls straight through to the
    // join.
    m_StopFrameTimer = true;
    while (m_FrameTimerRunning)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    m_StopFrameTimer = false;
    if (m_FrameTimerThread.joinable())
        m_FrameTimerThread.join();
}

bool VideoPlayerHelper::seekTo(float seconds)
{
    const MediaState state = m_MediaState;
    const char* refusal = nullptr;
    if (state == kMediaPlayingFullscreen || m_PlayerType == 1)
        refusal = "Seek control available only when playing video on texture";
    else if (state > kMediaReady)
        refusal = "Seek control not available in current state";
    else if (seconds < 0)
        refusal = "Requested seek position less than zero";
    else if (seconds >= float(m_VideoLengthSeconds))  // the length as getLength gives it
        refusal = "Requested seek position greater than video length";
    if (refusal)
    {
        hostos::systemLog("%s", refusal);
        return false;
    }
    // The timer reads the position and the flag under the same lock, so it never sees one without
    // the other. When paused or stopped, the request waits for the next `play`.
    std::lock_guard<std::mutex> guard(m_DataLock);
    updatePlayerCursorPosition(seconds);
    m_SeekRequested = true;
    return true;
}

float VideoPlayerHelper::getCurrentPosition()
{
    const MediaState state = m_MediaState;
    if (state == kMediaPlayingFullscreen || m_PlayerType == 1)
    {
        hostos::systemLog("Current playback position available only when playing video on texture");
        return -1;
    }
    if (state > kMediaReady)
    {
        hostos::systemLog("Current playback position not available in current state");
        return -1;
    }
    // Waits for a frame step in progress, so the cursor is not read while the timer is writing it.
    std::lock_guard<std::mutex> guard(m_DataLock);
    // A movie without pictures has no frame timer to move the cursor: its
    // sound track's position is the movie's.
    if (state == kMediaPlaying && !m_AssetReader && m_Player)
        m_PlayerCursorPosition = m_Player->currentTime();
    return float(m_PlayerCursorPosition);
}

bool VideoPlayerHelper::setVolume(float volume)
{
    const MediaState state = m_MediaState;
    if (state == kMediaPlayingFullscreen || m_PlayerType == 1)
    {
        hostos::systemLog("Volume control available only when playing video on texture");
        return false;
    }
    if (state > kMediaReady)
    {
        hostos::systemLog("Volume control not available in current state");
        return false;
    }
    std::lock_guard<std::mutex> guard(m_DataLock);
    return setVolumeLevel(volume);
}

// Expects the caller to hold `m_DataLock`, which is not recursive. The level is remembered because
// `doSeekAndPlayAudio` applies it again at each seek; without a sound player nothing is stored and
// the answer is false.
bool VideoPlayerHelper::setVolumeLevel(float volume)
{
    if (!m_PlayAudio || !m_Player)
        return false;
    m_Player->setVolume(volume);
    m_CurrentVolume = volume;
    return true;
}

void VideoPlayerHelper::moviePlayerLoadStateChanged()
{
    if (!m_MoviePlayer || m_MoviePlayer->loadState != 1)
        return;
    // `play` has set the cursor to 0 before this notification can be handled, so the movie begins
    // at its start.
    m_MoviePlayer->setCurrentPlaybackTime(m_PlayerCursorPosition);
    m_MoviePlayer->setFullscreen(true);
}

void VideoPlayerHelper::removeMoviePlayerObservers()
{
    for (uint64_t& observer : m_MovieObservers)
    {
        if (observer)
            hostos::NotificationCenter::defaultCenter().removeObserver(observer);
        // Zero marks an empty entry, so a second call removes nothing twice.
        observer = 0;
    }
}

void VideoPlayerHelper::moviePlayerExitAtPosition()
{
    if (!m_MoviePlayer)
        return;
    // Observers go first, so whatever notifications the calls below raise cannot enter this method
    // again. Moving the pointer out makes the guard above stop any later call, while the local
    // copy keeps the movie alive until its view is detached.
    removeMoviePlayerObservers();
    std::shared_ptr<media::MoviePlayer> movie = std::move(m_MoviePlayer);
    movie->stop();
    movie->setFullscreen(false);
    movie->view->removeFromSuperview();
    removeFullScreenView();
    {
        std::lock_guard<std::mutex> guard(m_DataLock);
        m_PlayerCursorPosition = 0;
    }
    // Both are set back so that playing on texture, seeking and the size queries, all refused
    // during full screen, are accepted again.
    m_PlayerType = 0;
    m_MediaState = kMediaReady;
}

void VideoPlayerHelper::removeFullScreenView()
{
    if (m_FullScreenView)
        m_FullScreenView->removeFromSuperview();
    m_FullScreenView.reset();
}

void VideoPlayerHelper::onPause()
{
    // Only full screen is left here; a movie playing on texture is not paused by this call.
    if (m_MoviePlayer)
        moviePlayerExitAtPosition();
}
