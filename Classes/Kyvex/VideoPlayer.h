#pragma once
// Plays a movie into a texture: the media kit's player clock runs the
// playback position and its asset reader decodes only as far as the clock
// has reached, each new frame wrapped as a texture through the video
// sampling record shared with camera capture. With CPU (Metal) textures
// frames are decoded straight into the record's buffer, which becomes the
// texture's storage without a copy, so the texture handle stays from frame
// to frame. The owner asks for the current frame's texture once per
// rendered frame.
//
// Loading opens the asset at once and tells the delegate it is ready before
// loadVideo returns (the phone loads asynchronously, then reports on the main
// queue; here opening a local file is quick enough to do in place).
//
// Playing to a view instead hands the player's clock to a VideoPlayerView
// (the view shows what the platform's player layer would; the headless
// device draws no picture for it).
//
// Threading: main thread only. Ownership: the player owns its reader and
// sampling record and shares its clock with the view it plays to; the
// delegate is not owned.
#include <cstdint>
#include <memory>
#include <string>

#include "Classes/Kyvex/CameraCapture.h"
#include "Kits/HostOS/Views/View.h"
#include "Kits/Media/AssetReader.h"

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
};

// The audio route changed (headphones unplugged): the next frame fetch of
// any texture player resumes playback once.
void VideoPlayersAudioRouteChanged();

// A view whose layer plays a player: `player` reads and writes it.
class VideoPlayerView : public hostos::View
{
public:
    using hostos::View::View;
    const std::shared_ptr<media::PlayerClock>& player() const { return m_Player; }
    void setPlayer(std::shared_ptr<media::PlayerClock> player) { m_Player = std::move(player); }

private:
    std::shared_ptr<media::PlayerClock> m_Player;
};

class VideoPlayer
{
public:
    ~VideoPlayer() { unloadPlayer(); }
    // A file URL ("file://...") or a plain path.
    static bool CanPlayToTexture(const std::string& url);
    bool loadVideo(const std::string& url);
    bool readyToPlay() const { return _playerReady; }
    int videoWidth() const { return _videoWidth; }
    int videoHeight() const { return _videoHeight; }
    float durationSeconds() const { return float(_duration); }
    // Both false unless the player is ready.
    bool playToView(VideoPlayerView* view);
    bool playToTexture();
    bool isPlaying() const { return _playerReady && _player && _player->rate() != 0; }
    void pause();
    void resume();
    void rewind() { seekToTimestamp(0); }
    void seekTo(float seconds);  // whole seconds (timescale 1)
    void seekToTimestamp(double seconds);
    // The texture of the frame for the clock's position; 0 without a reader
    // or once the reader is out of frames.
    intptr_t curFrameTexture();
    bool setAudioVolume(float volume);
    void unloadPlayer();
    float audioVolume() const { return _player ? _player->audioVolume : 0; }
    int framesDecoded() const { return _framesDecoded; }
    double currentTime() const { return _player ? _player->currentTime() : 0; }

    VideoPlayerDelegate* delegate = nullptr;

private:
    bool _play(VideoPlayerView* view);
    void prepareReader();
    void cleanupCVTextureCache();
    // The next frame into `inPlace` where given, else into _cmSampleBuffer;
    // false once the reader is out of frames.
    bool readFrame(media::ImageBuffer* inPlace);

    std::string _url;
    std::unique_ptr<media::AssetReader> _asset;  // the opened movie (size, duration, tracks)
    media::AssetReader* _reader = nullptr;       // the asset while it reads for texture playback
    std::shared_ptr<media::PlayerClock> _player;
    VideoSampling _videoSampling;
    std::shared_ptr<const media::ImageBuffer> _cmSampleBuffer;  // the frame read last, unless read in place
    int _videoWidth = 0, _videoHeight = 0;  // pixels
    double _duration = 0, _curTime = 0, _curFrameTimestamp = 0, _lastFrameTimestamp = 0;  // seconds
    bool _playerReady = false, _assetReady = false, _itemReady = false, _endReported = false;
    int _framesDecoded = 0;
};
