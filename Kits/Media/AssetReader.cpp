#include "Kits/Media/AssetReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace media
{
struct AssetReader::Decoder
{
    AVFormatContext* format = nullptr;
    double openDeadline = 0;  // steady seconds; 0 once the file is open (reads are not timed)
    bool openTimedOut = false;
    bool notRegular = false;  // the path names a folder, pipe or device
    AVCodecContext* codec = nullptr;
    SwsContext* scale = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    bool flushed = false;

    ~Decoder()
    {
        sws_freeContext(scale);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

namespace
{
void LogReaderError(const std::string& path, const char* what, bool still = false)
{
    std::fprintf(stderr, "%s '%s': %s\n", still ? "Image" : "Movie", path.c_str(), what);
}

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double (*gNow)() = SteadySeconds;

// The containers of movies and still images kept as local files. Demuxers
// that open further files or URLs named inside the file (playlists such as
// HLS, concatenation lists) are not among them, and only local files and
// data URLs (the bytes are in the URL) may be read, so a file cannot lead
// the reader to the network, elsewhere or into itself.
constexpr const char* kLocalFormats =
    "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mpeg,mpegts,m4v,h264,hevc,ogg,flv,image2,png_pipe,jpeg_pipe,bmp_pipe";
constexpr const char* kLocalProtocols = "file,data";

std::atomic<double> gOpenTimeLimit{2.0};

// The largest picture read, in pixels: 8K UHD's. A file's header names its
// picture's size, and a decoder sizes its buffers by it before it reads a
// pixel, so a few hundred bytes could otherwise claim gigabytes.
constexpr int64_t kMaxPicturePixels = 7680 * 4320;

// Decoder options that bound the picture a decoder accepts.
AVDictionary* BoundedDecoderOptions()
{
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "max_pixels", kMaxPicturePixels, 0);
    return options;
}

// Reads the streams' parameters, decoding a little of each (within the
// picture bound); false when FFmpeg cannot.
bool FindStreamInfo(AVFormatContext* format)
{
    std::vector<AVDictionary*> options(format->nb_streams);
    for (AVDictionary*& streamOptions : options)
        streamOptions = BoundedDecoderOptions();
    const bool found = avformat_find_stream_info(format, options.data()) >= 0;
    for (AVDictionary*& streamOptions : options)
        av_dict_free(&streamOptions);
    return found;
}

// FFmpeg asks this while it opens and probes the file: past the deadline the
// open fails instead of running on.
int InterruptAtDeadline(void* decoder)
{
    auto& d = *static_cast<AssetReader::Decoder*>(decoder);
    if (d.openDeadline == 0 || SteadySeconds() < d.openDeadline)
        return 0;
    d.openTimedOut = true;
    return 1;
}

// Opens and probes the file within the open time limit; false when it is
// not a regular file (a named pipe would block the open past any limit),
// FFmpeg refuses it or the limit passes.
bool OpenInput(const std::string& path, AssetReader::Decoder& d)
{
    struct stat status;
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
    {
        d.notRegular = true;
        return false;
    }
    d.format = avformat_alloc_context();
    if (!d.format)
        return false;
    d.openDeadline = SteadySeconds() + gOpenTimeLimit.load();
    d.format->interrupt_callback = {InterruptAtDeadline, &d};
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kLocalFormats, 0);
    av_dict_set(&options, "protocol_whitelist", kLocalProtocols, 0);
    const bool opened = avformat_open_input(&d.format, path.c_str(), nullptr, &options) >= 0 && FindStreamInfo(d.format);
    av_dict_free(&options);
    d.openDeadline = 0;
    return opened;
}
// Why OpenInput refused the file.
const char* OpenFailure(const AssetReader::Decoder& d)
{
    if (d.notRegular)
        return "is not a regular file";
    return d.openTimedOut ? "took longer than the open time limit" : "cannot be opened";
}
}  // namespace

void AssetReader::SetOpenTimeLimit(double seconds)
{
    gOpenTimeLimit.store(std::max(seconds, 0.0));
}

// Opens the file's best video stream and its decoder; null on success, else
// what went wrong.
const char* OpenDecoder(const std::string& path, bool allowStill, AssetReader::Decoder& d)
{
    if (!OpenInput(path, d))
        return OpenFailure(d);
    // FFmpeg reads a still image as a one-frame video: not a movie.
    std::string demuxer = d.format->iformat->name;
    if (!allowStill && (demuxer == "image2" || demuxer.find("_pipe") != std::string::npos))
        return "is a still image, not a movie";
    const AVCodec* codec = nullptr;
    d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (d.stream < 0 || !codec)
        return "has no video track";
    const AVCodecParameters* picture = d.format->streams[d.stream]->codecpar;
    if (int64_t(picture->width) * picture->height > kMaxPicturePixels)
        return "picture is larger than 7680 x 4320 pixels";
    d.codec = avcodec_alloc_context3(codec);
    AVDictionary* options = BoundedDecoderOptions();
    const bool opened = avcodec_parameters_to_context(d.codec, picture) >= 0 && avcodec_open2(d.codec, codec, &options) >= 0;
    av_dict_free(&options);
    if (!opened)
        return "video track cannot be decoded";
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    return nullptr;
}

namespace
{
// The quarter turns clockwise a track's display matrix asks for, in
// degrees; 0 without one. A matrix turns counter-clockwise by its angle,
// and one that is no quarter turn is taken at the nearest.
int DisplayRotation(const AVStream* stream)
{
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (matrix == nullptr || size < sizeof(int32_t) * 9)
        return 0;
    const double counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (std::isnan(counterClockwise))
        return 0;
    const int quarters = int(std::lround(-counterClockwise / 90));
    return ((quarters % 4) + 4) % 4 * 90;
}
}  // namespace

std::unique_ptr<AssetReader> AssetReader::Open(const std::string& path)
{
    std::unique_ptr<AssetReader> reader(new AssetReader());
    reader->m_Path = path;
    reader->m_Decoder = std::make_unique<Decoder>();
    Decoder& d = *reader->m_Decoder;
    if (const char* error = OpenDecoder(path, false, d))
    {
        LogReaderError(path, error);
        return nullptr;
    }
    AVStream* stream = d.format->streams[d.stream];
    for (unsigned i = 0; i < d.format->nb_streams; ++i)
        reader->m_AudioTracks += d.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
    reader->m_Width = d.codec->width;
    reader->m_Height = d.codec->height;
    reader->m_Rotation = DisplayRotation(stream);
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
        reader->m_FramesPerSecond = av_q2d(stream->avg_frame_rate);
    // How long a frame stays on screen, for the frames a start time skips:
    // the container's rate, else the rate FFmpeg makes out from the timestamps.
    const AVRational shownRate = reader->m_FramesPerSecond > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (shownRate.num > 0 && shownRate.den > 0)
        reader->m_FrameSeconds = 1 / av_q2d(shownRate);
    if (stream->duration > 0)
        reader->m_Duration = stream->duration * av_q2d(stream->time_base);
    else if (d.format->duration > 0)
        reader->m_Duration = d.format->duration / double(AV_TIME_BASE);
    return reader;
}

std::shared_ptr<const ImageBuffer> AssetReader::ReadStillImage(const std::string& path)
{
    AssetReader reader;
    reader.m_Path = path;
    reader.m_Decoder = std::make_unique<Decoder>();
    if (OpenDecoder(path, true, *reader.m_Decoder))
        return nullptr;
    reader.m_Still = reader.m_Reading = true;
    double time;
    return reader.copyNextFrame(&time);
}

AssetReader::~AssetReader() = default;

MovieTracks AssetReader::Probe(const std::string& path)
{
    MovieTracks tracks;
    Decoder d;
    if (!OpenInput(path, d))
    {
        LogReaderError(path, OpenFailure(d));
        return tracks;
    }
    tracks.opened = true;
    const int video = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    for (unsigned i = 0; i < d.format->nb_streams; ++i)
    {
        const AVMediaType type = d.format->streams[i]->codecpar->codec_type;
        tracks.videoTracks += type == AVMEDIA_TYPE_VIDEO;
        tracks.audioTracks += type == AVMEDIA_TYPE_AUDIO;
    }
    if (video >= 0)
    {
        const AVStream* stream = d.format->streams[video];
        tracks.width = stream->codecpar->width;
        tracks.height = stream->codecpar->height;
        if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
            tracks.framesPerSecond = av_q2d(stream->avg_frame_rate);
    }
    if (d.format->duration > 0)
        tracks.duration = d.format->duration / double(AV_TIME_BASE);
    return tracks;
}

namespace
{
// Converts one decoded audio frame and appends it to `out`.
bool AppendConverted(SwrContext* resample, const AVFrame* frame, AudioSamples& out)
{
    const int room = swr_get_out_samples(resample, frame ? frame->nb_samples : 0);
    if (room <= 0)
        return true;
    const size_t start = out.samples.size();
    out.samples.resize(start + size_t(room) * out.channels);
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.samples.data() + start)};
    const int made = swr_convert(resample, planes, room, frame ? const_cast<const uint8_t**>(frame->extended_data)
                                                               : nullptr,
                                 frame ? frame->nb_samples : 0);
    if (made < 0)
        return false;
    out.samples.resize(start + size_t(made) * out.channels);
    return true;
}

// A mono track played on two channels is heard on each at its own level, as
// the engine plays a mono clip, instead of at the converter's default of
// 1/sqrt(2) a channel (3 dB below the same sound from a clip). Other layouts
// keep the converter's own mapping. Before swr_init.
bool SpreadMonoAtFullLevel(SwrContext* resample, int sourceChannels, int channels)
{
    if (sourceChannels != 1 || channels != 2)
        return true;
    const double toBoth[2] = {1.0, 1.0};  // [output][input], one input
    return swr_set_matrix(resample, toBoth, 1) == 0;
}
}  // namespace

std::shared_ptr<const AudioSamples> AssetReader::ReadAudioTrack(const std::string& path, int rate, int channels)
{
    Decoder d;
    if (!OpenInput(path, d))
    {
        LogReaderError(path, OpenFailure(d));
        return nullptr;
    }
    const AVCodec* codec = nullptr;
    d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (d.stream < 0 || !codec)
    {
        LogReaderError(path, "has no audio track");
        return nullptr;
    }
    d.codec = avcodec_alloc_context3(codec);
    if (avcodec_parameters_to_context(d.codec, d.format->streams[d.stream]->codecpar) < 0 ||
        avcodec_open2(d.codec, codec, nullptr) < 0)
    {
        LogReaderError(path, "audio track cannot be decoded");
        return nullptr;
    }
    auto out = std::make_shared<AudioSamples>();
    out->rate = rate;
    out->channels = channels;
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    SwrContext* resample = nullptr;
    const bool made = swr_alloc_set_opts2(&resample, &layout, AV_SAMPLE_FMT_S16, rate, &d.codec->ch_layout,
                                          d.codec->sample_fmt, d.codec->sample_rate, 0, nullptr) == 0 &&
                      SpreadMonoAtFullLevel(resample, d.codec->ch_layout.nb_channels, channels) &&
                      swr_init(resample) == 0;
    bool ok = made;
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    while (ok)
    {
        const int read = av_read_frame(d.format, d.packet);
        if (read >= 0 && d.packet->stream_index != d.stream)
        {
            av_packet_unref(d.packet);
            continue;
        }
        avcodec_send_packet(d.codec, read >= 0 ? d.packet : nullptr);
        av_packet_unref(d.packet);
        while (ok && avcodec_receive_frame(d.codec, d.frame) == 0)
        {
            ok = AppendConverted(resample, d.frame, *out);
            av_frame_unref(d.frame);
        }
        if (read < 0)
            break;
    }
    ok = ok && AppendConverted(resample, nullptr, *out);
    swr_free(&resample);
    if (!ok)
    {
        LogReaderError(path, "audio track cannot be decoded");
        return nullptr;
    }
    return out;
}

void AssetReader::setOutput(PixelLayout layout, size_t rowAlignment)
{
    m_Layout = layout;
    m_RowAlignment = rowAlignment < 4 ? 4 : rowAlignment;
}

bool AssetReader::startReading(double startSeconds)
{
    Decoder& d = *m_Decoder;
    const double skipBefore = startSeconds > 0 ? startSeconds : 0;
    // A reader that has read nothing since it opened or went back to the
    // start is at the start: the probe's packets come first.
    if (!m_Rewound || skipBefore > 0)
    {
        const AVRational base = d.format->streams[d.stream]->time_base;
        const int64_t target = skipBefore > 0 ? int64_t(skipBefore / av_q2d(base)) : 0;
        if (av_seek_frame(d.format, d.stream, target, AVSEEK_FLAG_BACKWARD) < 0)
        {
            LogReaderError(m_Path, "cannot be rewound");
            return false;
        }
        avcodec_flush_buffers(d.codec);
        d.flushed = false;
    }
    m_Error.clear();
    m_SkipBefore = skipBefore;
    m_Rewound = skipBefore == 0;
    m_Reading = true;
    return true;
}

std::shared_ptr<ImageBuffer> AssetReader::frameBuffer()
{
    std::shared_ptr<ImageBuffer> image;
    for (const std::shared_ptr<ImageBuffer>& kept : m_Frames)
        if (kept && kept.use_count() == 1)
            image = kept;
    if (!image)
    {
        image = std::make_shared<ImageBuffer>();
        m_Frames[m_NextFrame] = image;
        m_NextFrame = (m_NextFrame + 1) % kKeptFrames;
    }
    return image;
}

namespace
{
// FFmpeg's full-range ("J") YUV formats, which JPEG images and photo
// movies decode to, are their limited-range twins with the range told
// apart: the scaler takes the twin and the range, as it warns on every
// frame about the J formats otherwise.
AVPixelFormat ScalableFormat(AVPixelFormat format, bool* fullRange)
{
    switch (format)
    {
    case AV_PIX_FMT_YUVJ420P: *fullRange = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: *fullRange = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: *fullRange = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: *fullRange = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: *fullRange = true; return AV_PIX_FMT_YUV411P;
    default: return format;
    }
}

// Bytes the scaler may write past a converted picture (its widest vectors).
constexpr size_t kScalerSlackBytes = 256;

// The scaler's coefficients for the matrix a frame names; BT.601 for a frame
// that names none (the convention for untagged movies) or one it lacks.
const int* MatrixCoefficients(AVColorSpace matrix)
{
    switch (matrix)
    {
    case AVCOL_SPC_BT709: return sws_getCoefficients(SWS_CS_ITU709);
    case AVCOL_SPC_FCC: return sws_getCoefficients(SWS_CS_FCC);
    case AVCOL_SPC_SMPTE240M: return sws_getCoefficients(SWS_CS_SMPTE240M);
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return sws_getCoefficients(SWS_CS_BT2020);
    default: return sws_getCoefficients(SWS_CS_ITU601);
    }
}
}  // namespace

void AssetReader::convertFrame(ImageBuffer& image)
{
    Decoder& d = *m_Decoder;
    image.width = d.frame->width;
    image.height = d.frame->height;
    image.rowBytes = (size_t(image.width) * 4 + m_RowAlignment - 1) / m_RowAlignment * m_RowAlignment;
    // The scaler's vector code writes up to a vector's width past the last
    // pixel of a narrow picture (60 bytes for a 1 x 2 movie): it writes into
    // a buffer that long, cut back to the picture after.
    const size_t pictureBytes = image.rowBytes * image.height;
    image.bytes.resize(pictureBytes + kScalerSlackBytes);
    const AVPixelFormat layout = m_Layout == PixelLayout::kRGBA ? AV_PIX_FMT_RGBA : AV_PIX_FMT_BGRA;
    bool fullRange = d.frame->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat source = ScalableFormat(AVPixelFormat(d.frame->format), &fullRange);
    d.scale = sws_getCachedContext(d.scale, d.frame->width, d.frame->height, source, d.frame->width, d.frame->height,
                                   layout, SWS_BILINEAR, nullptr, nullptr, nullptr);
    const int* coefficients = MatrixCoefficients(d.frame->colorspace);
    sws_setColorspaceDetails(d.scale, coefficients, fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    uint8_t* planes[1] = {image.bytes.data()};
    int strides[1] = {int(image.rowBytes)};
    sws_scale(d.scale, d.frame->data, d.frame->linesize, 0, d.frame->height, planes, strides);
    image.bytes.resize(pictureBytes);
    av_frame_unref(d.frame);
}

std::shared_ptr<const ImageBuffer> AssetReader::copyNextFrame(double* presentationTime)
{
    if (!decodeNextFrame(presentationTime))
        return nullptr;
    std::shared_ptr<ImageBuffer> image = frameBuffer();
    convertFrame(*image);
    return image;
}

bool AssetReader::readNextFrame(ImageBuffer& frame, double* presentationTime)
{
    if (!decodeNextFrame(presentationTime))
        return false;
    convertFrame(frame);
    return true;
}

bool AssetReader::decodeNextFrame(double* presentationTime)
{
    Decoder& d = *m_Decoder;
    while (m_Reading)
    {
        m_Rewound = false;
        int received = avcodec_receive_frame(d.codec, d.frame);
        if (received == 0)
        {
            int64_t pts = d.frame->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : d.frame->best_effort_timestamp;
            const double time = pts * av_q2d(d.format->streams[d.stream]->time_base);
            // A frame still on screen at the start time is the first one returned.
            if (m_SkipBefore > 0 && time + m_FrameSeconds <= m_SkipBefore + 1e-6)
            {
                av_frame_unref(d.frame);
                continue;
            }
            *presentationTime = time;
            return true;
        }
        if (received != AVERROR(EAGAIN) || d.flushed)
            break;
        int read = av_read_frame(d.format, d.packet);
        if (read < 0)
        {
            if (read != AVERROR_EOF)
            {
                char text[AV_ERROR_MAX_STRING_SIZE] = {};
                av_strerror(read, text, sizeof(text));
                m_Error = text;
            }
            else if (endsShort())
            {
                m_Error = "the file ends before its stated duration (cut short)";
                LogReaderError(m_Path, m_Error.c_str(), m_Still);
            }
            d.flushed = true;
            avcodec_send_packet(d.codec, nullptr);
            continue;
        }
        notePacketEnd(*d.packet);
        if (d.packet->stream_index == d.stream && avcodec_send_packet(d.codec, d.packet) < 0)
            LogReaderError(m_Path, "frame cannot be decoded", m_Still);
        av_packet_unref(d.packet);
    }
    m_Reading = false;
    return false;
}

void AssetReader::notePacketEnd(const AVPacket& packet)
{
    if (packet.pts == AV_NOPTS_VALUE)
        return;
    const double base = av_q2d(m_Decoder->format->streams[packet.stream_index]->time_base);
    m_ReadUpTo = std::max(m_ReadUpTo, (packet.pts + std::max<int64_t>(packet.duration, 0)) * base);
}

bool AssetReader::endsShort() const
{
    // A second's slack, and two frames', for containers that round their
    // duration or leave a last packet's duration out.
    const double slack = 1 + 2 * m_FrameSeconds;
    return !m_Still && m_ReadUpTo > 0 && m_Duration > 0 && m_SkipBefore < m_Duration - slack &&
           m_ReadUpTo < m_Duration - slack;
}

double PlayerClock::currentTime() const
{
    double time = m_Base + m_Rate * (gNow() - m_Start);
    return std::clamp(time, 0.0, std::max(duration, 0.0));
}

void PlayerClock::setRate(float rate)
{
    m_Base = currentTime();
    m_Start = gNow();
    m_Rate = rate;
}

void PlayerClock::seekTo(double seconds)
{
    m_Base = std::clamp(seconds, 0.0, std::max(duration, 0.0));
    m_Start = gNow();
}

void PlayerClock::SetTimeSource(double (*now)()) { gNow = now ? now : SteadySeconds; }
}  // namespace media
