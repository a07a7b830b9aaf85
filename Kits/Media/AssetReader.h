#pragma once
// A movie file read frame by frame: the first video track decoded with
// FFmpeg and converted to BGRA (or RGBA) by the colour matrix the file
// names (BT.709, BT.2020, ...; BT.601 when it names none), each frame with its presentation
// time, and the asset's duration, size and audio track count. Our stand-in
// for the phone's asset and asset-reader classes. Also the tracks a movie
// file holds, and its first audio track decoded whole.
//
// Threading: one thread at a time (the player's owner, the main thread).
// Ownership: the reader owns its FFmpeg contexts and frees them when deleted.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kits/Media/Capture.h"

struct AVPacket;

namespace media
{
// What a movie file holds, as its container tells it.
struct MovieTracks
{
    bool opened = false;  // false when the file cannot be opened as a movie
    int videoTracks = 0, audioTracks = 0;
    double duration = 0;                 // seconds
    int width = 0, height = 0;           // pixels of the first video track
    double framesPerSecond = 0;          // of the first video track; 0 when unknown
};

// A movie's first audio track as interleaved signed 16-bit samples.
struct AudioSamples
{
    int rate = 0, channels = 0;   // Hz; 1 or 2
    std::vector<int16_t> samples;  // frames * channels
};

enum class PixelLayout { kBGRA, kRGBA };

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
    // The tracks of a movie file (same containers and time limit as Open);
    // `opened` false, logged, when it cannot be read.
    static MovieTracks Probe(const std::string& path);
    // The first audio track decoded whole and converted to `rate` Hz and
    // `channels` (1 or 2); null, logged, without one or when it cannot be decoded.
    static std::shared_ptr<const AudioSamples> ReadAudioTrack(const std::string& path, int rate, int channels);
    ~AssetReader();

    double duration() const { return m_Duration; }  // seconds
    int width() const { return m_Width; }           // pixels
    int height() const { return m_Height; }
    int audioTrackCount() const { return m_AudioTracks; }
    double framesPerSecond() const { return m_FramesPerSecond; }  // 0 when the container gives none
    // Degrees clockwise (0, 90, 180 or 270) the picture is to be turned to
    // be shown upright, as the track's display matrix says (a phone filming
    // in portrait stores landscape frames and 90). Frames are read as stored.
    int rotation() const { return m_Rotation; }
    const std::string& path() const { return m_Path; }

    // The layout of the frames and the alignment of their rows in bytes (a
    // power of two; 4 packs the rows). BGRA, packed, unless set.
    void setOutput(PixelLayout layout, size_t rowAlignment);
    // Reading starts at `startSeconds` (frames shown before it are skipped);
    // false when the file cannot be sought.
    bool startReading(double startSeconds = 0);
    bool isReading() const { return m_Reading; }
    // Reading stopped on a read error, or at the end of a file cut short,
    // rather than at the end of the track.
    bool hasFailed() const { return !m_Error.empty(); }
    const std::string& errorDescription() const { return m_Error; }
    void cancelReading() { m_Reading = false; }
    // The next frame and its presentation time in seconds; null at the end
    // of the track or on a decoding error (logged), after which reading stops.
    std::shared_ptr<const ImageBuffer> copyNextFrame(double* presentationTime);
    // The same frame converted into the caller's buffer instead (its storage
    // reused when large enough: a buffer kept from frame to frame decodes
    // without allocating); false where copyNextFrame answers null, `frame`
    // then untouched.
    bool readNextFrame(ImageBuffer& frame, double* presentationTime);

    struct Decoder;

private:
    AssetReader() = default;
    // A buffer for the next frame: one of the last frames handed out when no
    // one holds it any more (its pixels are overwritten), else a new one.
    std::shared_ptr<ImageBuffer> frameBuffer();
    // Decodes up to the next frame to return (left in the decoder's frame);
    // false, reading stopped, at the end of the track or on an error.
    bool decodeNextFrame(double* presentationTime);
    // Converts the decoded frame into `image`, sized for it, and releases it.
    void convertFrame(ImageBuffer& image);
    // Records how far into the file the packets read, of any track, reach
    // (a sound track may outlast the picture: the file is whole if it does).
    void notePacketEnd(const AVPacket& packet);
    // The track ended well before the duration the file states: the file
    // was cut short (a copy or download that stopped part way).
    bool endsShort() const;

    static constexpr int kKeptFrames = 2;
    std::shared_ptr<ImageBuffer> m_Frames[kKeptFrames];
    int m_NextFrame = 0;
    std::unique_ptr<Decoder> m_Decoder;
    std::string m_Path;
    std::string m_Error;  // why reading failed; empty when it did not
    double m_Duration = 0;
    double m_FramesPerSecond = 0;
    double m_FrameSeconds = 0;  // how long a frame shows; 0 when no rate is known
    int m_Width = 0, m_Height = 0, m_AudioTracks = 0;
    int m_Rotation = 0;  // degrees clockwise
    PixelLayout m_Layout = PixelLayout::kBGRA;
    size_t m_RowAlignment = 4;
    double m_SkipBefore = 0;  // seconds; frames ending at or before it are not returned
    double m_ReadUpTo = 0;    // seconds; furthest end of a packet read, of any track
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
