#include "Classes/Kyvex/VideoPlayer.h"

#include <cctype>
#include <cmath>
#include "Kits/HostOS/Network/Url.h"
#include "Runtime/Foundation/Logging/Log.h"

namespace
{
bool gAudioRouteChanged = false;

// A URL without a scheme is a plain path.
bool IsFileURL(const std::string& url)
{
    size_t colon = url.find(':');
    bool hasScheme = colon != std::string::npos && colon > 0 && std::isalpha((unsigned char)url[0]) &&
                     url.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-") == colon;
    return !hasScheme || url.rfind("file:", 0) == 0;
}

// The path FFmpeg opens: a file URL's path, anything else as given.
std::string OpenablePath(const std::string& url) { return hostos::fileUrlPath(url); }

void ReportError(const char* text, const char* category) { ConsolePrintf("[%s]Error: %s\n", category, text); }
}  // namespace

void VideoPlayersAudioRouteChanged() { gAudioRouteChanged = true; }

bool VideoPlayer::CanPlayToTexture(const std::string& url) { return IsFileURL(url); }

bool VideoPlayer::loadVideo(const std::string& url)
{
    if (url.empty())
        return false;
    std::unique_ptr<media::AssetReader> asset = media::AssetReader::Open(OpenablePath(url));
    if (!asset)
    {
        // The asset was asked for and never becomes ready; an item loaded
        // before stays current and playable.
        ReportError("Item cannot be played", "prepareAsset");
        return true;
    }
    _url = url;
    _reader = nullptr;
    _asset = std::move(asset);
    // A new item: a new clock at its start (or the old one rewound).
    if (!_player)
        _player = std::make_shared<media::PlayerClock>();
    _player->setRate(0);
    _player->seekTo(0);
    _itemReady = true;
    _videoWidth = _asset->width();
    _videoHeight = _asset->height();
    _duration = _asset->duration();
    _player->duration = _duration;
    _assetReady = true;
    _endReported = false;
    _playerReady = true;
    if (delegate)
        delegate->onPlayerReady();
    return true;
}

bool VideoPlayer::playToView(VideoPlayerView* view) { return _play(view); }
bool VideoPlayer::playToTexture() { return _play(nullptr); }

bool VideoPlayer::_play(VideoPlayerView* view)
{
    if (!_playerReady)
        return false;
    if (view)
        view->setPlayer(_player);
    else
        prepareReader();
    _curFrameTimestamp = _lastFrameTimestamp = 0;
    _player->setRate(1);
    return true;
}

void VideoPlayer::pause()
{
    if (_playerReady && _player->rate() != 0)
        _player->setRate(0);
}

void VideoPlayer::resume()
{
    if (_playerReady && _player->rate() == 0)
        _player->setRate(1);
}

void VideoPlayer::seekTo(float seconds) { seekToTimestamp(std::trunc(seconds)); }

void VideoPlayer::seekToTimestamp(double seconds)
{
    if (!_player)
        return;
    _player->seekTo(seconds);
    _curFrameTimestamp = _lastFrameTimestamp = seconds;
    _endReported = false;
}

void VideoPlayer::prepareReader()
{
    if (!_playerReady)
        return;
    if (_reader)
        _reader->cancelReading();
    _reader = nullptr;
    if (!IsFileURL(_url))
    {
        ReportError("non-file url. no video to texture.", "prepareReader");
        return;
    }
    // The opened asset reads from its start: no second open of the file.
    if (!_asset->startReading())
    {
        ReportError("cannot start reading", "prepareReader");
        return;
    }
    _reader = _asset.get();
    cleanupCVTextureCache();
    InitVideoSampling(&_videoSampling);
}

void VideoPlayer::cleanupCVTextureCache()
{
    _cmSampleBuffer.reset();
    ReleaseVideoSampling(&_videoSampling);
}

intptr_t VideoPlayer::curFrameTexture()
{
    if (!_reader)
        return 0;
    intptr_t candidate = LastSampledTexture(&_videoSampling);
    double time = _player ? _player->currentTime() : 0;
    if (gAudioRouteChanged)
    {
        gAudioRouteChanged = false;
        if (_player && _player->rate() == 0)
            _player->setRate(1);
    }
    // The item's end: told once per run to the end.
    if (_player && _duration > 0 && time >= _duration && !_endReported)
    {
        _endReported = true;
        if (delegate)
            delegate->onPlayerDidFinishPlayingVideo();
    }
    if (time == _curTime || !_reader->isReading())
        return candidate;
    _curTime = time;
    // Frames go straight into the sampling record's buffer where its textures
    // take them without a copy.
    media::ImageBuffer* inPlace = DecodingFrame(&_videoSampling);
    while (_reader->isReading() && _curFrameTimestamp <= _curTime)
    {
        if (!readFrame(inPlace))
        {
            cleanupCVTextureCache();
            return 0;
        }
        ++_framesDecoded;
    }
    if (_lastFrameTimestamp >= _curFrameTimestamp)
        return candidate;
    _lastFrameTimestamp = _curFrameTimestamp;
    uint64_t width, height;
    intptr_t texture = inPlace ? SampleDecodedFrame(&_videoSampling, &width, &height)
                               : SampleVideoFrame(&_videoSampling, _cmSampleBuffer, &width, &height);
    _videoWidth = int(width);
    _videoHeight = int(height);
    return texture;
}

bool VideoPlayer::readFrame(media::ImageBuffer* inPlace)
{
    if (inPlace)
        return _reader->readNextFrame(*inPlace, &_curFrameTimestamp);
    _cmSampleBuffer = _reader->copyNextFrame(&_curFrameTimestamp);
    return _cmSampleBuffer != nullptr;
}

bool VideoPlayer::setAudioVolume(float volume)
{
    if (!_playerReady)
        return false;
    // The mix applies to each audio track; a movie without one records it all the same.
    _player->audioVolume = volume;
    return true;
}

void VideoPlayer::unloadPlayer()
{
    cleanupCVTextureCache();
    _reader = nullptr;
    _player.reset();
    _asset.reset();
    _videoWidth = _videoHeight = 0;
    _duration = _curTime = _curFrameTimestamp = _lastFrameTimestamp = 0;
    _playerReady = _assetReady = _itemReady = false;
}
