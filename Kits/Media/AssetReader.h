#pragma once
// A movie file read frame by frame: the first video track decoded with
// FFmpeg and converted to BGRA, each frame with its presentation time, and
// the asset's duration, size and audio track count. Our stand-in for the
// phone's asset and asset-reader classes.
//
// Threading: one thread at a time (the player's owner, the main thread).
// Ownership: the reader owns its FFmpeg contexts and frees them when deleted.
#include <memory>
#include <string>

#include "Kits/Media/Capture.h"

namespace media
{
class AssetReader
{
public:
    // Null (and logged) when FFmpeg cannot open the file or it has no video
    // track. Only regular files and data URLs in the containers of local
    // movies and images open (no playlists, no network), and opening with
    // probing must end within the open time limit.
    static std::unique_ptr<AssetReader> Open(const std::string& path);
    // Seconds an open may take (default 2; 0 lets nothing open). Any thread.
    static void SetOpenTimeLimit(double seconds);
    // The one frame of a still image (.png, .jpg, .bmp, ...) decoded the same
    // way; null (not logged: the caller says what it was for) when unreadable.
    static std::shared_ptr<const ImageBuffer> ReadStillImage(const std::string& path);
    ~AssetReader();

    double duration() const { return m_Duration; }  // seconds
    int width() const { return m_Width; }           // pixels
    int height() const { return m_Height; }
    int audioTrackCount() const { return m_AudioTracks; }
    double framesPerSecond() const { return m_FramesPerSecond; }  // 0 when the container gives none
    const std::string& path() const { return m_Path; }

    // Reading starts at the beginning; false when the file cannot be rewound.
    bool startReading();
    bool isReading() const { return m_Reading; }
    void cancelReading() { m_Reading = false; }
    // The next frame and its presentation time in seconds; null at the end
    // of the track or on a decoding error (logged), after which reading stops.
    std::shared_ptr<const ImageBuffer> copyNextFrame(double* presentationTime);

    struct Decoder;

private:
    AssetReader() = default;
    // A buffer for the next frame: one of the last frames handed out when no
    // one holds it any more (its pixels are overwritten), else a new one.
    std::shared_ptr<ImageBuffer> frameBuffer(int width, int height);

    static constexpr int kKeptFrames = 2;
    std::shared_ptr<ImageBuffer> m_Frames[kKeptFrames];
    int m_NextFrame = 0;
    std::unique_ptr<Decoder> m_Decoder;
    std::string m_Path;
    double m_Duration = 0;
    double m_FramesPerSecond = 0;
    int m_Width = 0, m_Height = 0, m_AudioTracks = 0;
    bool m_Reading = false;
    bool m_Rewound = true;  // nothing read since the file was opened or rewound
    bool m_Still = false;  // a still image read as one frame
};

// The playback clock of a player item: the position advances at the rate
// while playing. Time comes from the steady clock unless a test sets its own.
class PlayerClock
{
public:
    double currentTime() const;  // seconds, within [0, duration]
    void setRate(float rate);    // 0 pauses
    float rate() const { return m_Rate; }
    void seekTo(double seconds);
    double duration = 0;  // seconds
    float audioVolume = 1;  // recorded audio-mix volume

    static void SetTimeSource(double (*now)());  // null: the steady clock

private:
    double m_Base = 0;       // position at m_Start
    double m_Start = 0;      // time source reading when the rate or position last changed
    float m_Rate = 0;
};
}  // namespace media
