#pragma once
// Plays the sound track of a movie file: our stand-in for the phone's media
// player as the video-on-texture player uses it (an item with a status, a
// position, play, pause, seek and a volume). The track is decoded whole when
// the player is made; it sounds through the sound system the engine's audio
// manager runs (or the one a test installs). Without a sound system the
// player still keeps its position on the wall clock, muted, and says so
// once in the log.
//
// The item's status (unknown, then ready or failed) is reported to the
// observer on the main run loop, as the platform's key-value observation of
// "status" would, with the initial value at once.
//
// Threading: any thread, one call at a time per player (an internal lock);
// the observer runs on the main thread. Ownership: the player owns its
// decoded samples, its sound and its channel; the observer is not owned and
// is cleared by `stopObserving`.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Kits/Media/AssetReader.h"

namespace ksound
{
class System;
class Sound;
class Channel;
}  // namespace ksound

// The sound system movie sound plays through; null: none (muted).
using MovieSoundSystemSource = ksound::System* (*)();
void SetMovieSoundSystemSource(MovieSoundSystemSource source);
// Full-screen movies (the media kit's movie player) sound through movie
// audio players on that system.
void InstallFullScreenMovieSound();

class MovieAudioPlayer : public std::enable_shared_from_this<MovieAudioPlayer>
{
public:
    enum class Status { kUnknown, kReadyToPlay, kFailed };
    using StatusObserver = std::function<void(Status status, const std::string& error)>;

    explicit MovieAudioPlayer(std::string path);
    ~MovieAudioPlayer();

    // Starts decoding the track; `observer` hears the initial status now and
    // the outcome on a later turn of the main run loop.
    void observeStatus(StatusObserver observer);
    void stopObserving();
    Status status() const;

    void play();
    void pause();
    void seekTo(double seconds);  // clamped to the track
    void setVolume(float volume);  // 0 to 1
    double currentTime() const;    // seconds
    bool isPlaying() const;
    bool audible() const;  // playing through a sound system (not muted)
    // Keeps the track in step with a movie that is `seconds` in and playing
    // or not: it starts from there when the movie starts, and on a system
    // mixed by hand (the game-time WAV output) the output is mixed up to that
    // point, as the engine, paused behind a full-screen movie, does not.
    void followMovie(double seconds, bool playing);

private:
    void prepare();
    bool startChannel();  // under m_Lock
    bool createSound();   // under m_Lock; the track as a sound of the system
    void playLocked();
    void pauseLocked();
    double mixedSeconds() const;  // the system's DSP clock; under m_Lock
    void mixFadeOut();            // mixes the last pause's or stop's fade before the sound goes

    mutable std::mutex m_Lock;
    std::string m_Path;
    std::shared_ptr<const media::AudioSamples> m_Samples;
    Status m_Status = Status::kUnknown;
    std::shared_ptr<StatusObserver> m_Observer;
    media::PlayerClock m_Clock;
    float m_Volume = 1;
    ksound::System* m_System = nullptr;
    ksound::Sound* m_Sound = nullptr;
    ksound::Channel* m_Channel = nullptr;
    double m_FadeEndsAt = 0;  // seconds of the system's DSP clock: where the last pause's or stop's fade ends
    // While following a movie: where the mix and the movie were when it started.
    bool m_Following = false;
    double m_FollowMixStart = 0, m_FollowMovieStart = 0;  // seconds
};
