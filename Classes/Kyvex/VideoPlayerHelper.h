#pragma once
// The app's native video player: plays a local movie onto an OpenGL ES
// texture the engine draws on a video plane, or full screen in the media
// kit's movie player. On texture, a frame-timer thread reads the movie's
// frames (converted to RGBA, rows aligned as the platform's pixel buffers
// are), keeps them in step with the wall clock (due frames are handed over,
// early ones held, late ones dropped) and hands the latest one over; the
// owner uploads it once a frame with `updateVideoData` where the GL context
// is current. The sound track plays through a MovieAudioPlayer. Scripts
// reach it through the VideoHelper* entry points (VideoHelperEntryPoints.h).
//
// States (getStatus, updateVideoData): 0 reached end, 1 paused, 2 stopped,
// 3 playing on texture, 4 ready, 5 not ready, 6 error, 7 playing full
// screen. Media types: 0 on texture only, 1 full screen only, 2 both.
// Full screen, the movie covers the window and takes its touches: a tap on
// it leaves full screen, as the movie's end does.
//
// Threading: the main thread calls everything but `updateVideoData`, which
// runs on the thread that owns the GL context (GL calls only there; in this
// player that is the main thread too). One frame-timer thread runs per
// on-texture playback. `m_DataLock` serialises the timer's frame step with
// pause, stop, seek, position and volume; the timer only tries it and skips
// a tick when it is held. `m_LatestFrameLock` covers only the hand-over of
// one frame; the timer never takes the data lock while holding it.
// Ownership: the player owns its reader, its audio player and the
// full-screen movie player. The texture is the owner's; one the player makes
// itself when given none stays with the GL context (the player may be freed
// where no context is current).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Kits/Media/AssetReader.h"

class MovieAudioPlayer;
namespace media
{
class MoviePlayer;
}
namespace hostos
{
class View;
}

enum MediaState
{
    kMediaReachedEnd = 0,
    kMediaPaused = 1,
    kMediaStopped = 2,
    kMediaPlaying = 3,
    kMediaReady = 4,
    kMediaNotReady = 5,
    kMediaError = 6,
    kMediaPlayingFullscreen = 7,
};

enum MediaType
{
    kMediaOnTexture = 0,
    kMediaFullscreen = 1,
    kMediaOnTextureAndFullscreen = 2,
};

// A reader of the movie's frames as the player takes them: RGBA, rows
// aligned as the platform's pixel buffers, reading from `startSeconds`.
// Null when the movie cannot be read.
std::unique_ptr<media::AssetReader> OpenVideoFrameReader(const std::string& path, double startSeconds);

// Uploads one RGBA frame into `texture` at the frame's size: in one call
// when its rows are packed, else row by row. A texture whose storage is
// fixed (an OpenGL ES 3 engine's) is written into, not respecified, so it
// must have the frame's size and an RGBA format. Needs a current GL
// context; leaves no texture bound.
void UploadVideoFrame(const media::ImageBuffer& frame, unsigned texture);

class VideoPlayerHelper
{
public:
    // Frame synchronisation of the frame being examined.
    enum SyncStatus { kSyncNeedNewFrame = 0, kSyncFrameDue = 1, kSyncFrameEarly = 2, kSyncFrameLate = 3 };

    VideoPlayerHelper();
    ~VideoPlayerHelper();
    VideoPlayerHelper(const VideoPlayerHelper&) = delete;
    VideoPlayerHelper& operator=(const VideoPlayerHelper&) = delete;

    void deinit();
    // A path with "://" (or a full-screen-only type) is taken as a URL and
    // is ready at once; a local path not starting with "/" is in the app
    // bundle. Local movies become ready (4) once their sound track is, or at
    // once without one. Refused unless the state is 5 or 6.
    bool load(const std::string& path, MediaType type, bool playImmediately, float seekPosition);
    bool unload();
    bool isPlayableOnTexture() const;
    bool isPlayableFullscreen() const;
    MediaState getStatus() const { return m_MediaState.load(); }
    int getVideoWidth() const;
    int getVideoHeight() const;
    float getLength() const;
    bool play(bool fullscreen, float seekPosition);
    bool pause();
    bool stop();
    bool seekTo(float seconds);
    float getCurrentPosition();
    bool setVolume(float volume);
    // Once a frame, with the GL context current: uploads the latest frame.
    MediaState updateVideoData();
    bool setVideoTextureID(unsigned textureName);
    // The application is being paused: leaves full screen.
    void onPause();

    // The media clock, in seconds (null: the steady clock). Tests set one
    // to place the frames' due times; any thread reads it.
    static void SetMediaClock(double (*now)());

    // Seen by tests: the frame-timer's status, the texture frames go to,
    // uploads made, the full-screen movie player, the sound track's player.
    int syncStatus() const { return m_SyncStatus.load(); }
    unsigned videoTextureHandle() const { return m_VideoTextureHandle; }
    int uploadCount() const { return m_Uploads; }
    media::MoviePlayer* moviePlayer() const { return m_MoviePlayer.get(); }
    MovieAudioPlayer* audioPlayer() const { return m_Player.get(); }

private:
    void resetData();
    bool loadLocalMediaFromURL(const std::string& path);
    void prepareAssetForPlayback();
    bool prepareAssetForReading(double startSeconds);
    void prepareAVPlayer();
    void createFrameTimer();
    void frameTimerFired();
    void getNextVideoFrame();
    void doSeekAndPlayAudio();
    void waitForFrameTimerThreadToEnd();
    void updatePlayerCursorPosition(float seconds);
    bool setVolumeLevel(float volume);
    unsigned createVideoTexture();
    void moviePlayerLoadStateChanged();
    void moviePlayerExitAtPosition();
    void removeMoviePlayerObservers();
    void removeFullScreenView();
    bool hasVideoTrack() const { return m_Tracks.videoTracks > 0; }

    std::shared_ptr<MovieAudioPlayer> m_Player;  // the sound track; null without one
    double m_PlayerCursorStartPosition = 0;      // seconds; where reading and sound start
    std::shared_ptr<media::MoviePlayer> m_MoviePlayer;  // only while full screen
    std::shared_ptr<hostos::View> m_FullScreenView;     // holds its view in the window, takes the taps
    uint64_t m_MovieObservers[3] = {};
    double m_MediaStartTime = 0;                 // media-clock origin, steady seconds
    double m_PlayerCursorPosition = 0;           // seconds
    std::thread m_FrameTimerThread;
    std::atomic<bool> m_FrameTimerRunning{false};  // the platform's frame timer is not nil
    std::atomic<bool> m_StopFrameTimer{false};
    std::atomic<bool> m_TimerInvalidated{false};   // the timer thread ends after this tick
    std::string m_MediaURL;                      // a path for local files
    media::MovieTracks m_Tracks;
    std::unique_ptr<media::AssetReader> m_AssetReader;
    bool m_SeekRequested = false;
    float m_RequestedCursorPosition = -1;        // seconds; -1 none
    bool m_LocalFile = false, m_PlayImmediately = false;
    MediaType m_VideoType = kMediaOnTextureAndFullscreen;
    std::atomic<MediaState> m_MediaState{kMediaNotReady};
    std::mutex m_DataLock;
    std::shared_ptr<const media::ImageBuffer> m_LatestSampleBuffer, m_CurrentSampleBuffer;
    double m_CurrentSampleTime = 0;              // presentation time of m_CurrentSampleBuffer, seconds
    std::mutex m_LatestSampleBufferLock;
    double m_VideoWidth = 0, m_VideoHeight = 0;  // pixels
    double m_VideoLengthSeconds = 0;
    float m_VideoFrameRate = 0;                  // frames a second
    float m_CurrentVolume = 1;                   // 0 to 1
    bool m_PlayAudio = false;
    unsigned m_VideoTextureHandle = 0;
    std::atomic<int> m_SyncStatus{kSyncNeedNewFrame};
    int m_PlayerType = 0;                        // 0 on texture, 1 full screen
    int m_Uploads = 0;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);  // for the asynchronous load
};
