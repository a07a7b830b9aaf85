/*
 * Decodes a movie's sound track and plays it on the engine's sound system, in step with a clock
 * that holds the true position. observeStatus queues prepare on the main run loop, and play has no
 * effect until that has succeeded. The first play creates the sound and its channel; each play
 * then sets the channel from the clock. If no channel can be made, the clock runs on alone and the
 * player is muted. Full-screen movies use the same player through followMovie, which starts,
 * pauses and advances it from the movie's own time.
 */
#include "Classes/Kyvex/MovieAudioPlayer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Kits/Media/MoviePlayer.h"
#include "Kits/Sound/Channel.h"
#include "Kits/Sound/Sound.h"
#include "Kits/Sound/System.h"

namespace
{
std::atomic<MovieSoundSystemSource> gSoundSystemSource{nullptr};
// Shared by all players, so the muted message appears once for each installed source, not once for
// each movie.
std::atomic<bool> gMutedLogged{false};

constexpr int kRate = 44100, kChannels = 2;  // the decoded track's format
}  // namespace

void SetMovieSoundSystemSource(MovieSoundSystemSource source)
{
    gSoundSystemSource.store(source);
    gMutedLogged.store(false);
}

namespace
{
// A full-screen movie's sound: a movie audio player that follows the movie.
class FullScreenMovieSound : public media::MovieSound
{
public:
    // The player must be held by a shared_ptr, because observeStatus takes a weak reference to it.
    // That call is also what starts the decoding; without it the status would stay unknown and
    // follow would never sound.
    explicit FullScreenMovieSound(const std::string& path) : m_Player(std::make_shared<MovieAudioPlayer>(path))
    {
        m_Player->observeStatus([](MovieAudioPlayer::Status, const std::string& error) {
            if (!error.empty())
                hostos::systemLog("%s", error.c_str());
        });
    }
    void follow(double seconds, bool playing) override { m_Player->followMovie(seconds, playing); }

private:
    std::shared_ptr<MovieAudioPlayer> m_Player;
};
}  // namespace

void InstallFullScreenMovieSound()
{
    media::SetMovieSoundFactory([](const std::string& path) -> std::unique_ptr<media::MovieSound> {
        return std::make_unique<FullScreenMovieSound>(path);
    });
}

MovieAudioPlayer::MovieAudioPlayer(std::string path) : m_Path(std::move(path)) {}

MovieAudioPlayer::~MovieAudioPlayer()
{
    if (m_Channel)
    {
        bool playing = false, paused = true;
        // The end of the fade is noted while the voice still answers, before stop. A voice that
        // was already paused keeps the end that pauseLocked recorded. The sound is released last,
        // after the fade has been mixed.
        if (m_Channel->isPlaying(&playing) == ksound::OK && playing && m_Channel->getPaused(&paused) == ksound::OK &&
            !paused)
            m_FadeEndsAt = mixedSeconds() + ksound::kFadeSeconds;
        m_Channel->stop();
        mixFadeOut();
    }
    delete m_Channel;
    if (m_Sound)
        m_Sound->release();
}

// The sound system cuts a fading voice short when its sound is released,
// which the ear hears as a click where the wave drops to zero; so the fade
// of the last pause or stop is mixed before the sound goes: at once on a
// system mixed by hand (the game-time WAV output, to the block that holds
// its end), else by waiting for the mixer thread, at most kFadeWaitSeconds.
void MovieAudioPlayer::mixFadeOut()
{
    constexpr double kFadeWaitSeconds = 0.05;
    unsigned block = 0;
    int blocks = 0, rate = 0;
    if (!m_System || mixedSeconds() >= m_FadeEndsAt || m_System->getDSPBufferSize(&block, &blocks) != ksound::OK ||
        m_System->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr) != ksound::OK || rate <= 0)
        return;
    // One block is added so that the block holding the fade's end is mixed too: with 1024 samples
    // at 48000 Hz, a fade ending at 2.000 s advances the clock to about 2.021 s. Any result but OK
    // leads to the wait below.
    if (m_System->advanceClockTo(m_FadeEndsAt + double(block) / rate) == ksound::OK)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kFadeWaitSeconds);
    while (mixedSeconds() < m_FadeEndsAt && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void MovieAudioPlayer::observeStatus(StatusObserver observer)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Held by shared_ptr so that prepare can copy the pointer under the lock and call the
        // observer without it, even if stopObserving runs in between.
        m_Observer = std::make_shared<StatusObserver>(std::move(observer));
    }
    (*m_Observer)(Status::kUnknown, "");
    // A weak reference lets the player be destroyed before the queued turn runs; the turn then
    // does nothing.
    std::weak_ptr<MovieAudioPlayer> weak = weak_from_this();
    hostos::RunLoop::main().post([weak] {
        if (auto self = weak.lock())
            self->prepare();
    });
}

void MovieAudioPlayer::stopObserving()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Observer.reset();
}

MovieAudioPlayer::Status MovieAudioPlayer::status() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Status;
}

// Main thread: decodes the track and reports the outcome.
void MovieAudioPlayer::prepare()
{
    // Decoding happens before the lock is taken, so other calls on the player do not wait for it.
    std::shared_ptr<const media::AudioSamples> samples = media::AssetReader::ReadAudioTrack(m_Path, kRate, kChannels);
    std::shared_ptr<StatusObserver> observer;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Samples = samples;
        m_Status = samples ? Status::kReadyToPlay : Status::kFailed;
        // The samples are interleaved, so 882000 values are 441000 stereo frames, which at 44100
        // Hz last 10 seconds.
        if (samples)
            m_Clock.duration = double(samples->samples.size() / kChannels) / kRate;
        observer = m_Observer;
    }
    // Called with the lock released: an observer that calls play from here would otherwise
    // deadlock on m_Lock, which is not recursive.
    if (observer)
        (*observer)(samples ? Status::kReadyToPlay : Status::kFailed,
                    samples ? "" : "The sound track of " + m_Path + " cannot be decoded");
}

// A voice that played the track to its end is gone (its handle answers no
// more), so a replay from the start needs a new one on the same sound.
bool MovieAudioPlayer::startChannel()
{
    bool playing = false;
    // An OK result is enough, whatever the value of playing, because it shows that the handle
    // still refers to a voice.
    if (m_Channel && m_Channel->isPlaying(&playing) == ksound::OK)
        return true;
    delete m_Channel;
    m_Channel = nullptr;
    if (!m_Sound && !createSound())
        return false;
    m_Channel = new ksound::Channel();
    // The voice starts paused, so playLocked can set volume and position before anything is heard.
    if (m_System->playSound(ksound::CHANNEL_FREE, m_Sound, true, m_Channel) != ksound::OK)
    {
        delete m_Channel;
        m_Channel = nullptr;
        return false;
    }
    return true;
}

bool MovieAudioPlayer::createSound()
{
    MovieSoundSystemSource source = gSoundSystemSource.load();
    m_System = source ? source() : nullptr;
    if (!m_System || !m_Samples || m_Samples->samples.empty())
    {
        // exchange returns the old value, so just the first caller logs, even when several players
        // get here at once.
        if (!gMutedLogged.exchange(true))
            hostos::systemLog("Movie sound is muted: no sound system is running");
        return false;
    }
    ksound::CreateSoundExInfo info{};
    info.cbsize = sizeof(info);
    // The length is in bytes: 882000 values of 16 bits make 1764000. Raw data has no header, so
    // channels, rate and format must be given here as well.
    info.length = unsigned(m_Samples->samples.size() * sizeof(int16_t));
    info.numchannels = kChannels;
    info.defaultfrequency = kRate;
    info.format = ksound::SOUND_FORMAT_PCM16;
    const auto* data = reinterpret_cast<const char*>(m_Samples->samples.data());
    if (m_System->createSound(data, ksound::MODE_OPENMEMORY | ksound::MODE_OPENRAW | ksound::MODE_2D |
                                        ksound::MODE_LOOP_OFF | ksound::MODE_CREATESAMPLE,
                              &info, &m_Sound) != ksound::OK)
    {
        hostos::systemLog("Movie sound cannot be played: the sound system refused the track of %s", m_Path.c_str());
        m_Sound = nullptr;
        return false;
    }
    return true;
}

void MovieAudioPlayer::play()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    playLocked();
}

// The Locked variants expect m_Lock to be held, which lets followMovie use them without locking
// twice.
void MovieAudioPlayer::playLocked()
{
    if (m_Status != Status::kReadyToPlay)
        return;
    // The clock starts before the channel is tried, so the position advances even when the player
    // is muted.
    m_Clock.setRate(1);
    if (!startChannel())
        return;
    m_Channel->setVolume(m_Volume);
    // The channel takes its position from the clock, never the reverse: 2.5 s becomes 2500 ms.
    // This also places a new voice correctly after the old one has ended.
    m_Channel->setPosition(unsigned(std::lround(m_Clock.currentTime() * 1000)), ksound::TIMEUNIT_MS);
    m_Channel->setPaused(false);
}

void MovieAudioPlayer::pause()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    pauseLocked();
}

void MovieAudioPlayer::pauseLocked()
{
    m_Clock.setRate(0);
    bool paused = true;
    // Only a voice that is not yet paused starts a fade, so a repeated pause does not move the
    // recorded end later.
    if (m_Channel && m_Channel->getPaused(&paused) == ksound::OK && !paused)
        m_FadeEndsAt = mixedSeconds() + ksound::kFadeSeconds;
    if (m_Channel)
        m_Channel->setPaused(true);
}

void MovieAudioPlayer::followMovie(double seconds, bool playing)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!playing)
    {
        pauseLocked();
        m_Following = false;
        return;
    }
    if (!m_Following)
    {
        if (m_Status != Status::kReadyToPlay)
            return;  // decoded on a later turn: it starts then, from where the movie is
        m_Clock.seekTo(seconds);
        playLocked();
        m_Following = true;
        m_FollowMixStart = mixedSeconds();
        m_FollowMovieStart = seconds;
    }
    // Movie time is mapped to mixer time from the two start points: if the movie was at 3.0 s when
    // the mix was at 10.0 s, movie time 3.5 s asks for a mix up to 10.5 s.
    if (m_System && m_Channel)
        m_System->advanceClockTo(m_FollowMixStart + (seconds - m_FollowMovieStart));
}

double MovieAudioPlayer::mixedSeconds() const
{
    unsigned high = 0, low = 0;
    int rate = 0;
    if (!m_System || m_System->getDSPClock(&high, &low) != ksound::OK ||
        m_System->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr) != ksound::OK || rate <= 0)
        return 0;
    // The clock counts samples in two 32-bit halves. The low half alone would wrap after
    // 4294967296 samples, about 24.9 hours at 48000 Hz.
    return double((uint64_t(high) << 32) | low) / rate;
}

void MovieAudioPlayer::seekTo(double seconds)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Clock.seekTo(seconds);
    // The position is read back from the clock, so the channel gets the value the clock settled
    // on, not the raw argument.
    if (m_Channel)
        m_Channel->setPosition(unsigned(std::lround(m_Clock.currentTime() * 1000)), ksound::TIMEUNIT_MS);
}

void MovieAudioPlayer::setVolume(float volume)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Out-of-range values are pulled in, so 1.5 becomes 1. The result is kept for a channel that
    // does not exist yet; playLocked applies it.
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    m_Clock.audioVolume = m_Volume;
    if (m_Channel)
        m_Channel->setVolume(m_Volume);
}

double MovieAudioPlayer::currentTime() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Clock.currentTime();
}

bool MovieAudioPlayer::isPlaying() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Follows the clock alone, so a muted player also counts as playing; audible needs a live
    // voice as well.
    return m_Clock.rate() != 0;
}

bool MovieAudioPlayer::audible() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    bool playing = false;
    return m_Channel && m_Channel->isPlaying(&playing) == ksound::OK && playing && m_Clock.rate() != 0;
}
