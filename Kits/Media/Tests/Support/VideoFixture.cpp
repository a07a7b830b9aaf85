#include "Kits/Media/Tests/Support/VideoFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace media
{
namespace
{
bool WritePackets(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVFrame* frame)
{
    if (avcodec_send_frame(codec, frame) < 0)
        return false;
    AVPacket* packet = av_packet_alloc();
    while (avcodec_receive_packet(codec, packet) == 0)
    {
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        av_interleaved_write_frame(format, packet);
    }
    av_packet_free(&packet);
    return true;
}
}  // namespace

namespace
{
struct Track
{
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    ~Track()
    {
        av_frame_free(&frame);
        avcodec_free_context(&codec);
    }
};

bool OpenVideo(AVFormatContext* format, const TestMovie& movie, Track& track)
{
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    track.stream = avformat_new_stream(format, nullptr);
    track.codec = avcodec_alloc_context3(encoder);
    AVCodecContext* codec = track.codec;
    codec->width = movie.width;
    codec->height = movie.height;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->time_base = AVRational{1, movie.fps};
    codec->framerate = AVRational{movie.fps, 1};
    codec->gop_size = 4;
    codec->max_b_frames = 0;
    codec->qmin = codec->qmax = 2;
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const bool ok = avcodec_open2(codec, encoder, nullptr) >= 0 &&
                    avcodec_parameters_from_context(track.stream->codecpar, codec) >= 0;
    track.stream->time_base = codec->time_base;
    track.frame = av_frame_alloc();
    track.frame->format = codec->pix_fmt;
    track.frame->width = movie.width;
    track.frame->height = movie.height;
    return ok && av_frame_get_buffer(track.frame, 0) >= 0;
}

constexpr int kAudioRate = 44100, kAudioBlock = 1024;  // Hz, samples a packet

bool OpenAudio(AVFormatContext* format, Track& track)
{
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    track.stream = avformat_new_stream(format, nullptr);
    track.codec = avcodec_alloc_context3(encoder);
    AVCodecContext* codec = track.codec;
    codec->sample_fmt = AV_SAMPLE_FMT_S16;
    codec->sample_rate = kAudioRate;
    av_channel_layout_default(&codec->ch_layout, 1);
    codec->time_base = AVRational{1, kAudioRate};
    const bool ok = avcodec_open2(codec, encoder, nullptr) >= 0 &&
                    avcodec_parameters_from_context(track.stream->codecpar, codec) >= 0;
    track.stream->time_base = codec->time_base;
    track.frame = av_frame_alloc();
    track.frame->format = codec->sample_fmt;
    track.frame->sample_rate = kAudioRate;
    av_channel_layout_default(&track.frame->ch_layout, 1);
    track.frame->nb_samples = kAudioBlock;
    return ok && av_frame_get_buffer(track.frame, 0) >= 0;
}

bool WriteVideoFrame(AVFormatContext* format, Track& track, int index)
{
    AVFrame* frame = track.frame;
    if (av_frame_make_writable(frame) < 0)
        return false;
    for (int y = 0; y < frame->height; ++y)
        std::memset(frame->data[0] + y * frame->linesize[0], 16 + 12 * (index % 19), frame->width);
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < frame->height / 2; ++y)
            std::memset(frame->data[plane] + y * frame->linesize[plane], 128, frame->width / 2);
    frame->pts = index;
    return WritePackets(track.codec, format, track.stream, frame);
}

bool WriteAudioBlock(AVFormatContext* format, Track& track, int64_t first, int64_t count, double hz)
{
    AVFrame* frame = track.frame;
    if (av_frame_make_writable(frame) < 0)
        return false;
    frame->nb_samples = int(count);
    auto* samples = reinterpret_cast<int16_t*>(frame->data[0]);
    for (int64_t i = 0; i < count; ++i)
        samples[i] = int16_t(std::lround(16383.0 * std::sin(2 * M_PI * hz * double(first + i) / kAudioRate)));
    frame->pts = first;
    return WritePackets(track.codec, format, track.stream, frame);
}

bool EncodeMovieFile(const std::string& path, const TestMovie& movie)
{
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "matroska", path.c_str()) < 0)
        return false;
    bool ok = true;
    {
        Track video, audio;
        ok = (!movie.video || OpenVideo(format, movie, video)) && (!movie.audio || OpenAudio(format, audio));
        ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
             avformat_write_header(format, nullptr) >= 0;
        // Interleaved in time: each video frame, then the sound up to its end.
        const int64_t audioLength = int64_t(movie.frames) * kAudioRate / movie.fps;
        int64_t audioWritten = 0;
        for (int i = 0; ok && i < movie.frames; ++i)
        {
            ok = !movie.video || WriteVideoFrame(format, video, i);
            const int64_t until = int64_t(i + 1) * kAudioRate / movie.fps;
            while (ok && movie.audio && audioWritten < until)
            {
                const int64_t count = std::min<int64_t>(kAudioBlock, audioLength - audioWritten);
                ok = WriteAudioBlock(format, audio, audioWritten, count, movie.toneHz);
                audioWritten += count;
            }
        }
        ok = ok && (!movie.video || WritePackets(video.codec, format, video.stream, nullptr)) &&
             (!movie.audio || WritePackets(audio.codec, format, audio.stream, nullptr)) &&
             av_write_trailer(format) >= 0;
    }
    if (format->pb)
        avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}
}  // namespace

bool EncodeTestMovie(const std::string& path, const TestMovie& movie)
{
    // Written beside the target and renamed over it, so that test processes
    // sharing one fixture path never read a half-written movie.
    const std::string part = path + "." + std::to_string(::getpid()) + ".part";
    const bool ok = EncodeMovieFile(part, movie) && std::rename(part.c_str(), path.c_str()) == 0;
    if (!ok)
        std::remove(part.c_str());
    return ok;
}

bool EncodeTestMovie(const std::string& path, int frames, int size, int fps)
{
    TestMovie movie;
    movie.frames = frames;
    movie.width = movie.height = size;
    movie.fps = fps;
    return EncodeTestMovie(path, movie);
}

int TestMovieFrameIndex(int blue)
{
    // Limited-range luma 16 + 12 i becomes full-range grey (luma - 16) * 255 / 219.
    return int(std::lround(blue * 219.0 / 255.0 / 12.0));
}
}  // namespace media
