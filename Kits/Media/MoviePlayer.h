#pragma once
// The full-screen movie player of the headless device. It shows nothing:
// it opens the movie (a local file through the asset reader, for its
// duration; a network URL is taken as given, with no duration) and, once
// playing, posts "MPMoviePlayerPlaybackDidFinishNotification" with itself as
// sender on the main run loop when the movie's duration has passed.
// `prepareToPlay` makes it playable on the next turn of the main run loop:
// it then posts "MPMoviePlayerLoadStateDidChangeNotification" and, with
// `shouldAutoplay`, starts playing.
//
// Threading: main thread only. Ownership: shared by its owner; the pending
// finish holds a weak reference.
#include <memory>
#include <string>

#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/HostOS/Views/View.h"

namespace media
{
extern const char* const kMoviePlaybackDidFinish;    // "MPMoviePlayerPlaybackDidFinishNotification"
extern const char* const kMovieDidExitFullscreen;    // "MPMoviePlayerDidExitFullscreenNotification"
extern const char* const kAudioRouteChange;          // "AVAudioSessionRouteChangeNotification"
extern const char* const kMovieLoadStateDidChange;   // "MPMoviePlayerLoadStateDidChangeNotification"

class MoviePlayer : public std::enable_shared_from_this<MoviePlayer>
{
public:
    // Null (logged) when a file URL or path names no playable movie.
    static std::shared_ptr<MoviePlayer> Create(const std::string& url);
    ~MoviePlayer();

    std::shared_ptr<hostos::View> view = std::make_shared<hostos::View>();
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

private:
    double m_Played = 0;  // seconds played before the current run
    double m_RunStart = 0;
    hostos::TimerId m_Timer = 0;
    bool m_Fullscreen = false;
};
}  // namespace media
