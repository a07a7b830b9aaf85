#include "Kits/Media/MoviePlayer.h"

#include <algorithm>

#include "Kits/HostOS/Core/NotificationCenter.h"
#include "Kits/Media/AssetReader.h"

namespace media
{
const char* const kMoviePlaybackDidFinish = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const kMovieDidExitFullscreen = "MPMoviePlayerDidExitFullscreenNotification";
const char* const kAudioRouteChange = "AVAudioSessionRouteChangeNotification";
const char* const kMovieLoadStateDidChange = "MPMoviePlayerLoadStateDidChangeNotification";

std::shared_ptr<MoviePlayer> MoviePlayer::Create(const std::string& url)
{
    auto player = std::make_shared<MoviePlayer>();
    player->contentURL = url;
    bool network = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!network)
    {
        auto reader = AssetReader::Open(url.rfind("file://", 0) == 0 ? url.substr(7) : url);
        if (!reader)
            return nullptr;
        player->duration = reader->duration();
    }
    return player;
}

MoviePlayer::~MoviePlayer() { stop(); }

void MoviePlayer::play()
{
    if (m_Timer)
        return;
    hostos::RunLoop& loop = hostos::RunLoop::main();
    m_RunStart = loop.now();
    std::weak_ptr<MoviePlayer> weak = shared_from_this();
    m_Timer = loop.postAfter(std::max(0.0, duration - m_Played), [weak] {
        if (auto self = weak.lock())
        {
            self->m_Timer = 0;
            self->m_Played = self->duration;
            hostos::NotificationCenter::defaultCenter().post(kMoviePlaybackDidFinish, self.get());
        }
    });
}

void MoviePlayer::pause()
{
    if (!m_Timer)
        return;
    hostos::RunLoop& loop = hostos::RunLoop::main();
    loop.cancel(m_Timer);
    m_Timer = 0;
    m_Played += loop.now() - m_RunStart;
}

void MoviePlayer::stop()
{
    pause();
    m_Played = 0;
}

void MoviePlayer::prepareToPlay()
{
    std::weak_ptr<MoviePlayer> weak = shared_from_this();
    hostos::RunLoop::main().post([weak] {
        auto self = weak.lock();
        if (!self || self->loadState == 1)
            return;
        self->loadState = 1;
        hostos::NotificationCenter::defaultCenter().post(kMovieLoadStateDidChange, self.get());
        if (self->shouldAutoplay)
            self->play();
    });
}

double MoviePlayer::currentPlaybackTime() const
{
    const double played = m_Played + (m_Timer ? hostos::RunLoop::main().now() - m_RunStart : 0);
    return std::min(played, duration);
}

void MoviePlayer::setCurrentPlaybackTime(double seconds)
{
    const bool playing = isPlaying();
    pause();
    m_Played = std::clamp(seconds, 0.0, duration);
    if (playing)
        play();
}
}  // namespace media
