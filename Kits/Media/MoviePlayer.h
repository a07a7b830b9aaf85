#pragma once
// The full-screen movie player of the headless device. It opens the movie
// (a local file through the asset reader; a network URL is taken as given,
// with no duration and no picture) and, once playing, posts
// "MPMoviePlayerPlaybackDidFinishNotification" with itself as sender on the
// main run loop when the movie's duration has passed. `prepareToPlay` makes
// it playable on the next turn of the main run loop: it then posts
// "MPMoviePlayerLoadStateDidChangeNotification" and, with `shouldAutoplay`,
// starts playing.
//
// What a user sees: while its view is in a window the player covers the
// screen, and `renderFrame` draws the screen's picture (the frame due at the
// playback time, upright: turned as the movie's display matrix asks, so a
// phone's portrait movie shows in portrait; scaled at that turned size by
// `scalingMode` over the background view's colour). What a user hears: the movie's first sound track, through the
// sound the host installs with `SetMovieSoundFactory` (none: silent).
// Playback time runs on the main run loop's clock.
//
// Threading: main thread only. Ownership: shared by its owner; the pending
// finish holds a weak reference; the player owns its reader and its sound.
#include <memory>
#include <string>

#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/HostOS/Graphics/Image.h"
#include "Kits/HostOS/Views/View.h"
#include "Kits/Media/Capture.h"

namespace media
{
extern const char* const kMoviePlaybackDidFinish;    // "MPMoviePlayerPlaybackDidFinishNotification"
extern const char* const kMovieDidExitFullscreen;    // "MPMoviePlayerDidExitFullscreenNotification"
extern const char* const kAudioRouteChange;          // "AVAudioSessionRouteChangeNotification"
extern const char* const kMovieLoadStateDidChange;   // "MPMoviePlayerLoadStateDidChangeNotification"

class AssetReader;

// A movie's sound track as the host's sound output plays it.
class MovieSound
{
public:
    virtual ~MovieSound() = default;
    // Called when the movie starts, pauses, seeks or stops, and as its time
    // moves on (each rendered frame): the track sounds from `seconds` into
    // the movie while `playing`, and is silent otherwise.
    virtual void follow(double seconds, bool playing) = 0;
};
// Makes the sound of the movie file at `path` (which has a sound track);
// null: the movie plays silent.
using MovieSoundFactory = std::unique_ptr<MovieSound> (*)(const std::string& path);
void SetMovieSoundFactory(MovieSoundFactory factory);  // null: movies are silent

class MoviePlayer : public std::enable_shared_from_this<MoviePlayer>
{
public:
    // Null (logged) when a file URL or path names no playable movie.
    static std::shared_ptr<MoviePlayer> Create(const std::string& url);
    // The player the screen shows: of those whose view is in a window, the
    // one that started playing last; null when none is.
    static MoviePlayer* OnScreen();
    ~MoviePlayer();

    // The movie's view keeps touches from the views below it and hands them
    // to the view it is in (which may end the movie).
    std::shared_ptr<hostos::View> view = NewMovieView();
    std::shared_ptr<hostos::View> backgroundView = std::make_shared<hostos::View>();
    int controlStyle = 2;  // 0 none, 1 embedded, 2 full screen
    int scalingMode = 1;   // 0 none, 1 aspect fit, 2 aspect fill, 3 fill
    double duration = 0;   // seconds
    std::string contentURL;
    bool shouldAutoplay = false;
    int loadState = 0;     // 0 unknown, 1 playable

    void prepareToPlay();
    void play();   // (re)starts the finish countdown from where it was paused
    void pause();
    void stop();
    bool isPlaying() const { return m_Timer != 0; }
    // Seconds into the movie; setting it while playing restarts the countdown from there.
    double currentPlaybackTime() const;
    void setCurrentPlaybackTime(double seconds);
    bool isFullscreen() const { return m_Fullscreen; }
    void setFullscreen(bool fullscreen) { m_Fullscreen = fullscreen; }

    // Draws the screen this movie covers, `width` x `height` pixels (> 0),
    // into the view's layer and answers it: the background view's colour
    // (its alpha over black), then the frame due at the playback time (the
    // last whose time has come; the first before playing) scaled by
    // `scalingMode` and centred. Keeps the sound in step with that time.
    const hostos::Image& renderFrame(int width, int height);

private:
    static std::shared_ptr<hostos::View> NewMovieView();
    // Reads forward to the frame due at `seconds` (reading again from there
    // first when the playback time was moved).
    void advancePictureTo(double seconds);
    void restartReadingAt(double seconds);
    void followSound();

    double m_Played = 0;  // seconds played before the current run
    double m_RunStart = 0;
    hostos::TimerId m_Timer = 0;
    bool m_Fullscreen = false;
    uint64_t m_StartedOrder = 0;  // when it last started playing, in start order; 0 never

    std::unique_ptr<AssetReader> m_Reader;  // null for a network movie
    std::unique_ptr<MovieSound> m_Sound;    // null: silent
    ImageBuffer m_Shown, m_Next;            // RGBA; the frame shown and the one after it
    double m_ShownTime = -1, m_NextTime = -1;  // seconds; -1 none
    bool m_PictureEnded = false;            // no frame after m_Shown
    bool m_PictureStale = true;             // read again from the playback time at the next render
};
}  // namespace media
