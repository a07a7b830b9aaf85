// One iteration takes one frame of a 320x240 MPEG-4 test movie the way the
// app's video player does on its frame timer and render step: decode,
// convert to RGBA into pixel-buffer-aligned rows, upload into a GL texture
// (Mesa llvmpipe, OpenGL ES 3). The baseline is a plain loop over the same
// file in the same run: libavcodec decode, sws_scale to packed RGBA, the
// same glTexImage2D. Both start the movie over at its end.

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <filesystem>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "Classes/Kyvex/VideoPlayerHelper.h"
#include "Kits/HostOS/Graphics/EaglContext.h"
#include "Kits/Media/Tests/Support/VideoFixture.h"

namespace video_frame_bench
{
const std::string& ClipPath()
{
    static std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "kyvex-bench-video-frame.mkv").string();
        media::TestMovie movie;
        movie.frames = 50;
        movie.fps = 25;
        movie.width = 320;
        movie.height = 240;
        media::EncodeTestMovie(p, movie);
        return p;
    }();
    return path;
}

// A current GLES 3 context and one texture, for the whole run.
GLuint Texture()
{
    static std::shared_ptr<hostos::EaglContext> context = hostos::EaglContext::create(hostos::RenderingApi::GLES3);
    static GLuint texture = [] {
        hostos::EaglContext::setCurrentContext(context.get());
        GLuint name = 0;
        glGenTextures(1, &name);
        return name;
    }();
    return texture;
}

void PlayerVideoFrame(benchmark::State& state)
{
    const GLuint texture = Texture();
    std::unique_ptr<media::AssetReader> reader = OpenVideoFrameReader(ClipPath(), 0);
    if (!reader)
    {
        state.SkipWithError("the clip cannot be read");
        return;
    }
    for (auto _ : state)
    {
        double time = 0;
        std::shared_ptr<const media::ImageBuffer> frame = reader->copyNextFrame(&time);
        if (!frame)
        {
            reader->startReading(0);
            frame = reader->copyNextFrame(&time);
        }
        UploadVideoFrame(*frame, texture);
    }
    glFinish();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PlayerVideoFrame)->Iterations(500);

void FFmpegVideoFrame(benchmark::State& state)
{
    const GLuint texture = Texture();
    AVFormatContext* format = nullptr;
    avformat_open_input(&format, ClipPath().c_str(), nullptr, nullptr);
    avformat_find_stream_info(format, nullptr);
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scale = nullptr;
    std::vector<uint8_t> rgba;
    // The next decoded frame, the movie started over at its end.
    auto next = [&] {
        while (avcodec_receive_frame(context, frame) != 0)
        {
            if (av_read_frame(format, packet) < 0)
            {
                av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD);
                avcodec_flush_buffers(context);
                continue;
            }
            if (packet->stream_index == stream)
                avcodec_send_packet(context, packet);
            av_packet_unref(packet);
        }
    };
    for (auto _ : state)
    {
        next();
        rgba.resize(size_t(frame->width) * frame->height * 4);
        scale = sws_getCachedContext(scale, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                     frame->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        uint8_t* planes[1] = {rgba.data()};
        int strides[1] = {frame->width * 4};
        sws_scale(scale, frame->data, frame->linesize, 0, frame->height, planes, strides);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frame->width, frame->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        av_frame_unref(frame);
    }
    glFinish();
    state.SetItemsProcessed(state.iterations());
    sws_freeContext(scale);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
}
BENCHMARK(FFmpegVideoFrame)->Iterations(500);
}  // namespace video_frame_bench
