// One iteration plays the whole test movie (16 frames of 64x64 MPEG-4) to
// textures through the video player, its clock stepped a frame at a time, so
// every frame is decoded, converted to BGRA and wrapped once. The baseline is
// FFmpeg's own loop on the same file: open, decode every frame, sws_scale it
// into a BGRA buffer. Textures are the CPU Metal kind (no GL context).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "Classes/Kyvex/HostRendering.h"
#include "Classes/Kyvex/VideoPlayer.h"
#include "Kits/Media/Tests/Support/VideoFixture.h"
#include "Runtime/GfxDevice/HostDisplaySurfaces.h"

namespace
{
const std::string& MoviePath()
{
    static std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "kyvex-bench-media.mkv").string();
        media::EncodeTestMovie(p);
        return p;
    }();
    return path;
}

double gNow = 0;

void PlayerMovie(benchmark::State& state)
{
    GetHostRenderingState().api = apiMetal;
    GetHostRenderingState().metalDevice = std::make_shared<mtl::Device>();
    media::PlayerClock::SetTimeSource([] { return gNow; });
    for (auto _ : state)
    {
        VideoPlayer player;
        player.loadVideo(MoviePath());
        player.playToTexture();
        for (int frame = 0; frame < 16; ++frame)
        {
            gNow += 0.25;
            benchmark::DoNotOptimize(player.curFrameTexture());
        }
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(PlayerMovie)->Iterations(200);

void FFmpegMovie(benchmark::State& state)
{
    for (auto _ : state)
    {
        AVFormatContext* format = nullptr;
        avformat_open_input(&format, MoviePath().c_str(), nullptr, nullptr);
        avformat_find_stream_info(format, nullptr);
        const AVCodec* codec = nullptr;
        int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
        avcodec_open2(context, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        SwsContext* scale = nullptr;
        std::vector<uint8_t> bgra;
        auto drain = [&] {
            while (avcodec_receive_frame(context, frame) == 0)
            {
                bgra.resize(size_t(frame->width) * frame->height * 4);
                scale = sws_getCachedContext(scale, frame->width, frame->height, AVPixelFormat(frame->format),
                                             frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                                             nullptr, nullptr);
                uint8_t* planes[1] = {bgra.data()};
                int strides[1] = {frame->width * 4};
                sws_scale(scale, frame->data, frame->linesize, 0, frame->height, planes, strides);
                benchmark::DoNotOptimize(bgra.data());
            }
        };
        while (av_read_frame(format, packet) >= 0)
        {
            if (packet->stream_index == stream)
                avcodec_send_packet(context, packet);
            av_packet_unref(packet);
            drain();
        }
        avcodec_send_packet(context, nullptr);
        drain();
        sws_freeContext(scale);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        avformat_close_input(&format);
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(FFmpegMovie)->Iterations(200);
}  // namespace

BENCHMARK_MAIN();
