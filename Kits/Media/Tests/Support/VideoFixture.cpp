#include "Kits/Media/Tests/Support/VideoFixture.h"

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

bool EncodeMovieFile(const std::string& path, int frames, int size, int fps)
{
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "matroska", path.c_str()) < 0)
        return false;
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    codec->width = codec->height = size;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->time_base = AVRational{1, fps};
    codec->framerate = AVRational{fps, 1};
    codec->gop_size = 4;
    codec->max_b_frames = 0;
    codec->qmin = codec->qmax = 2;
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    bool ok = avcodec_open2(codec, encoder, nullptr) >= 0 &&
              avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
    stream->time_base = codec->time_base;
    ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(format, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    frame->format = codec->pix_fmt;
    frame->width = frame->height = size;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    for (int i = 0; ok && i < frames; ++i)
    {
        ok = av_frame_make_writable(frame) >= 0;
        for (int y = 0; y < size; ++y)
            std::memset(frame->data[0] + y * frame->linesize[0], 16 + 12 * i, size);
        for (int plane = 1; plane < 3; ++plane)
            for (int y = 0; y < size / 2; ++y)
                std::memset(frame->data[plane] + y * frame->linesize[plane], 128, size / 2);
        frame->pts = i;
        ok = ok && WritePackets(codec, format, stream, frame);
    }
    ok = ok && WritePackets(codec, format, stream, nullptr) && av_write_trailer(format) >= 0;
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (format->pb)
        avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}
}  // namespace

bool EncodeTestMovie(const std::string& path, int frames, int size, int fps)
{
    // Written beside the target and renamed over it, so that test processes
    // sharing one fixture path never read a half-written movie.
    const std::string part = path + "." + std::to_string(::getpid()) + ".part";
    const bool ok = EncodeMovieFile(part, frames, size, fps) && std::rename(part.c_str(), path.c_str()) == 0;
    if (!ok)
        std::remove(part.c_str());
    return ok;
}

int TestMovieFrameIndex(int blue)
{
    // Limited-range luma 16 + 12 i becomes full-range grey (luma - 16) * 255 / 219.
    return int(std::lround(blue * 219.0 / 255.0 / 12.0));
}
}  // namespace media
