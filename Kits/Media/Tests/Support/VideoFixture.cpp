/*
 * Synthesizes small movies with FFmpeg. EncodeTestMovie has EncodeMovieFile write a temporary file
 * and then renames it. Inside, a Track for picture and one for sound are opened before the
 * container header is written, because the header describes their streams. Frames are then painted
 * or computed, encoded and muxed in time order, both encoders are drained, and the trailer closes
 * the file. The bar and frame index helpers at the end use the same arithmetic as the painting, so
 * a decoded picture can be checked against its index.
 */
#include "Kits/Media/Tests/Support/VideoFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace media
{
namespace
{
// Feeds one frame to the encoder and muxes every packet it has ready. A null frame starts
// draining: the encoder then gives up its remaining packets, and no more frames may follow. The
// result is false when the encoder refuses the frame.
bool WritePackets(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVFrame* frame)
{
    if (avcodec_send_frame(codec, frame) < 0)
        return false;
    AVPacket* packet = av_packet_alloc();
    while (avcodec_receive_packet(codec, packet) == 0)
    {
        // The encoder counts in its own ticks, while writing the header may have given the stream
        // another time base. With milliseconds there, frame 1 at 4 frames a second moves from tick
        // 1 to tick 250.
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
// Owns the encoder context and the reusable frame. The stream belongs to the format context and is
// not freed here. A track that was never opened holds nulls, which both free calls accept.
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

// Sets up the encoder, its stream and one reusable frame. All codec fields must be set before
// avcodec_open2, and the stream's parameters are copied after it so that they include what the
// encoder filled in.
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
    // Without B-frames, packets leave the encoder in display order.
    codec->max_b_frames = 0;
    // Equal limits fix the quantizer at a low value, which keeps coding loss small beside the 12
    // luma steps between frames.
    codec->qmin = codec->qmax = 2;
    // This only tags the stream. The matching sample values come from the palette picked in
    // WriteVideoFrame.
    if (movie.bt709)
    {
        codec->colorspace = AVCOL_SPC_BT709;
        codec->color_primaries = AVCOL_PRI_BT709;
        codec->color_trc = AVCOL_TRC_BT709;
    }
    // Such containers store the codec headers once for the whole file, so the encoder must put
    // them in its extradata instead of in the packets.
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const bool ok = avcodec_open2(codec, encoder, nullptr) >= 0 &&
                    avcodec_parameters_from_context(track.stream->codecpar, codec) >= 0;
    track.stream->time_base = codec->time_base;
    if (movie.rotation != 0)
    {
        // FFmpeg's setter takes the clockwise turn (its getter answers the
        // opposite): 90 writes the matrix of a phone's portrait movie.
        auto* matrix = reinterpret_cast<int32_t*>(
            av_stream_new_side_data(track.stream, AV_PKT_DATA_DISPLAYMATRIX, sizeof(int32_t) * 9));
        if (matrix == nullptr)
            return false;
        av_display_rotation_set(matrix, double(movie.rotation));
    }
    track.frame = av_frame_alloc();
    track.frame->format = codec->pix_fmt;
    track.frame->width = movie.width;
    track.frame->height = movie.height;
    return ok && av_frame_get_buffer(track.frame, 0) >= 0;
}

constexpr int kAudioRate = 44100, kAudioBlock = 1024;  // Hz, samples a packet

// The time base is one tick a sample, so a block's timestamp is simply the index of its first
// sample. PCM has no fixed frame size, which lets the last block be shorter than the rest.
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

// Limited-range YCbCr of the directional movie's colours, BT.601 and BT.709.
struct Ycc
{
    uint8_t y, cb, cr;
};
struct Palette
{
    Ycc bandBlue, barRed, textWhite;
};
constexpr Palette kBt601{{41, 240, 110}, {81, 90, 240}, {235, 128, 128}};
constexpr Palette kBt709{{32, 240, 118}, {63, 102, 240}, {235, 128, 128}};

// The text's glyphs, 5 x 7 cells a letter, one row of bits a byte (bit 4 the left column).
constexpr uint8_t kGlyphs[5][7] = {
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11},  // K
    {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04},  // Y
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04},  // V
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},  // E
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11},  // X
};

// Paints a rectangle of the frame (luma per pixel, chroma per 2 x 2 block).
void PaintRect(AVFrame* frame, int left, int top, int width, int height, Ycc colour)
{
    // Clips to the frame, so text too wide for a narrow picture is cut off at the edge.
    const int right = std::min(frame->width, left + width), bottom = std::min(frame->height, top + height);
    for (int y = std::max(0, top); y < bottom; ++y)
        for (int x = std::max(0, left); x < right; ++x)
        {
            frame->data[0][y * frame->linesize[0] + x] = colour.y;
            // Four pixels share one chroma sample, so a rectangle with an odd edge also tints the
            // pixels just outside it.
            frame->data[1][(y / 2) * frame->linesize[1] + x / 2] = colour.cb;
            frame->data[2][(y / 2) * frame->linesize[2] + x / 2] = colour.cr;
        }
}

// The band across the top quarter, "KYVEX" in it from the left, the bar below.
void PaintDirection(AVFrame* frame, int index, const Palette& palette)
{
    // Rounded down to an even height so that the band's lower edge falls between chroma rows: 40
    // rows give 10.
    const int band = std::max(2, frame->height / 4) & ~1;
    PaintRect(frame, 0, 0, frame->width, band, palette.bandBlue);
    // A band of 10 rows gives 1 pixel cells, and the 7 rows of text start at row (10 - 7) / 2 = 1.
    // Each letter advances 6 cells, 5 for the glyph and 1 for the gap.
    const int cell = std::max(1, band / 10), margin = 2 * cell;  // pixels a glyph cell, before the text
    for (int letter = 0; letter < 5; ++letter)
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (kGlyphs[letter][row] & (0x10 >> column))
                    PaintRect(frame, margin + (letter * 6 + column) * cell, (band - 7 * cell) / 2 + row * cell, cell, cell,
                              palette.textWhite);
    const int barWidth = std::max(2, frame->width / 10) & ~1;
    // At 40 rows the bar starts at 10 + 30 / 4 = 17 and is 15 rows high.
    PaintRect(frame, TestMovieBarLeft(index, frame->width), band + (frame->height - band) / 4, barWidth,
              (frame->height - band) / 2, palette.barRed);
}

// Paints the grey first and the directional marks over it, since the frame still holds the
// previous picture.
bool WriteVideoFrame(AVFormatContext* format, Track& track, int index, const TestMovie& movie)
{
    AVFrame* frame = track.frame;
    // The encoder may still hold a reference to the last picture's buffer; this gives the frame a
    // private one in that case.
    if (av_frame_make_writable(frame) < 0)
        return false;
    // The index wraps at 19 because 16 + 12 * 18 = 232 is the last step within the limited-range
    // maximum of 235.
    for (int y = 0; y < frame->height; ++y)
        std::memset(frame->data[0] + y * frame->linesize[0], 16 + 12 * (index % 19), frame->width);
    // Chroma 128 is neutral. Rounding up covers the last column and row of odd sizes.
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < (frame->height + 1) / 2; ++y)
            std::memset(frame->data[plane] + y * frame->linesize[plane], 128, (frame->width + 1) / 2);
    if (movie.directional)
        PaintDirection(frame, index, movie.bt709 ? kBt709 : kBt601);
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
    // The phase comes from the sample's place in the whole track, so the sine runs on without a
    // jump between blocks.
    for (int64_t i = 0; i < count; ++i)
        samples[i] = int16_t(std::lround(16383.0 * std::sin(2 * M_PI * hz * double(first + i) / kAudioRate)));
    frame->pts = first;
    return WritePackets(track.codec, format, track.stream, frame);
}

bool EncodeMovieFile(const std::string& path, const TestMovie& movie)
{
    AVFormatContext* format = nullptr;
    // The container is named outright, since the temporary path's extension does not tell it.
    if (avformat_alloc_output_context2(&format, nullptr, movie.rotation != 0 ? "mov" : "matroska", path.c_str()) < 0)
        return false;
    bool ok = true;
    {
        // This scope frees the encoders and frames before the format context that owns their
        // streams.
        Track video, audio;
        ok = (!movie.video || OpenVideo(format, movie, video)) && (!movie.audio || OpenAudio(format, audio));
        ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
             avformat_write_header(format, nullptr) >= 0;
        // Interleaved in time: each video frame, then the sound up to its end.
        const int64_t audioLength = int64_t(movie.frames) * kAudioRate / movie.fps;
        int64_t audioWritten = 0;
        for (int i = 0; ok && i < movie.frames; ++i)
        {
            ok = !movie.video || WriteVideoFrame(format, video, i, movie);
            const int64_t until = int64_t(i + 1) * kAudioRate / movie.fps;
            // Blocks are written whole, so the sound may run ahead by less than one block. At 4
            // frames a second, frame 0 ends at sample 11025 and 11 blocks reach 11264. The last
            // frame's limit equals audioLength, so count stays above zero.
            while (ok && movie.audio && audioWritten < until)
            {
                const int64_t count = std::min<int64_t>(kAudioBlock, audioLength - audioWritten);
                ok = WriteAudioBlock(format, audio, audioWritten, count, movie.toneHz);
                audioWritten += count;
            }
        }
        // Packets still inside the encoders must reach the file before the trailer ends it.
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
    // The rename replaces an existing target in one step; on failure the target stays as it was.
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

// At width 80 the bar is 8 wide and moves 4 a frame: frame 4 starts at 16, and frame 18 reaches 72
// and wraps to 0. The width must be greater than the bar's.
int TestMovieBarLeft(int index, int width)
{
    const int barWidth = std::max(2, width / 10) & ~1, step = std::max(1, width / 20);
    return (index * step) % (width - barWidth);
}

int TestMovieFrameIndex(int blue)
{
    // Limited-range luma 16 + 12 i becomes full-range grey (luma - 16) * 255 / 219.
    return int(std::lround(blue * 219.0 / 255.0 / 12.0));
}
}  // namespace media
