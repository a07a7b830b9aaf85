// The FFmpeg asset reader on a movie the test encodes, and the player clock.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>

#include "Kits/Media/AssetReader.h"
#include "Kits/Media/Tests/Support/VideoFixture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace
{
std::string FixturePath()
{
    static std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "kyvex-media-reader-fixture.mkv").string();
        EXPECT_TRUE(media::EncodeTestMovie(p));
        return p;
    }();
    return path;
}

TEST(AssetReader, ReadsEveryFrameInOrderWithTimesThenEnds)
{
    auto reader = media::AssetReader::Open(FixturePath());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->width(), 64);
    EXPECT_EQ(reader->height(), 64);
    EXPECT_EQ(reader->audioTrackCount(), 0);
    EXPECT_NEAR(reader->duration(), 4.0, 0.3);
    for (int pass = 0; pass < 2; ++pass)  // reading again starts over
    {
        ASSERT_TRUE(reader->startReading());
        for (int i = 0; i < 16; ++i)
        {
            double time = -1;
            auto frame = reader->copyNextFrame(&time);
            ASSERT_NE(frame, nullptr) << i;
            EXPECT_DOUBLE_EQ(time, i * 0.25);
            EXPECT_EQ(frame->width, 64);
            EXPECT_EQ(frame->rowBytes, 64u * 4);
            EXPECT_EQ(media::TestMovieFrameIndex(frame->bytes[0]), i);
            EXPECT_EQ(frame->bytes[3], 0xff);
        }
        double time;
        EXPECT_EQ(reader->copyNextFrame(&time), nullptr);
        EXPECT_FALSE(reader->isReading());
    }
}

// The reader writes later frames into buffers no one holds any more: a frame
// kept by its caller keeps its pixels.
TEST(AssetReader, AKeptFrameKeepsItsPixelsWhileLaterFramesAreRead)
{
    auto reader = media::AssetReader::Open(FixturePath());
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->startReading());
    double time;
    const auto kept = reader->copyNextFrame(&time);
    ASSERT_NE(kept, nullptr);
    for (int i = 1; i < 16; ++i)
    {
        const auto frame = reader->copyNextFrame(&time);
        ASSERT_NE(frame, nullptr) << i;
        EXPECT_NE(frame, kept) << i;
        EXPECT_EQ(media::TestMovieFrameIndex(frame->bytes[0]), i);
    }
    EXPECT_EQ(media::TestMovieFrameIndex(kept->bytes[0]), 0);
}

// Frames read into the caller's buffer are the frames handed out, decoded
// into the same storage each time; at the end the buffer is left as it was.
TEST(AssetReader, ReadingIntoTheCallersBufferGivesTheSameFramesInOneStorage)
{
    auto copies = media::AssetReader::Open(FixturePath());
    auto reader = media::AssetReader::Open(FixturePath());
    ASSERT_NE(copies, nullptr);
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(copies->startReading());
    ASSERT_TRUE(reader->startReading());
    media::ImageBuffer frame;
    const uint8_t* storage = nullptr;
    for (int i = 0; i < 16; ++i)
    {
        double copyTime = -1, time = -1;
        const auto copy = copies->copyNextFrame(&copyTime);
        ASSERT_NE(copy, nullptr) << i;
        ASSERT_TRUE(reader->readNextFrame(frame, &time)) << i;
        EXPECT_DOUBLE_EQ(time, copyTime);
        EXPECT_EQ(frame.width, copy->width);
        EXPECT_EQ(frame.height, copy->height);
        EXPECT_EQ(frame.rowBytes, copy->rowBytes);
        EXPECT_EQ(frame.bytes, copy->bytes) << i;
        if (i == 0)
            storage = frame.bytes.data();
        EXPECT_EQ(frame.bytes.data(), storage) << i;
    }
    const std::vector<uint8_t> last = frame.bytes;
    double time = -1;
    EXPECT_FALSE(reader->readNextFrame(frame, &time));
    EXPECT_EQ(time, -1);
    EXPECT_EQ(frame.bytes, last);
    EXPECT_FALSE(reader->isReading());
}

TEST(AssetReader, MissingFileIsRefused)
{
    EXPECT_EQ(media::AssetReader::Open("/nonexistent/movie.mkv"), nullptr);
}

// Inputs that could keep Open busy for minutes: each is refused at once,
// with its reason on the log.
TEST(AssetReader, PlaylistsPipesAndSlowOpensAreRefusedWithinTheTimeLimit)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kyvex-media-hostile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string playlist = (folder / "loop.m3u8").string();
    // A live playlist (no end tag) whose one segment is itself: FFmpeg's
    // playlist reader would reload it for as long as the caller lets it.
    std::ofstream(playlist) << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:1,\nloop.m3u8\n";
    const std::string pipe = (folder / "movie.mkv").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case
    {
        const char* what;
        std::string path;
        double timeLimit;  // seconds
        const char* logged;
    };
    const Case cases[] = {
        {"self-referencing playlist", playlist, 2, "cannot be opened"},
        {"named pipe without a writer", pipe, 2, "is not a regular file"},
        {"movie past its open time limit", FixturePath(), 0, "took longer than the open time limit"},
    };
    for (const Case& c : cases)
    {
        media::AssetReader::SetOpenTimeLimit(c.timeLimit);
        testing::internal::CaptureStderr();
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(media::AssetReader::Open(c.path), nullptr) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << c.what;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Movie '" + c.path + "': " + c.logged), std::string::npos) << c.what << ": " << log;
    }
    media::AssetReader::SetOpenTimeLimit(2);
    // The other readers of a movie file refuse the pipe the same way.
    testing::internal::CaptureStderr();
    EXPECT_EQ(media::AssetReader::ReadAudioTrack(pipe, 44100, 2), nullptr);
    EXPECT_FALSE(media::AssetReader::Probe(pipe).opened);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Movie '" + pipe + "': is not a regular file"),
              std::string::npos);
    EXPECT_NE(media::AssetReader::Open(FixturePath()), nullptr);
    std::filesystem::remove_all(folder);
}

std::string VariantPath(const char* name, const media::TestMovie& movie)
{
    std::string path = (std::filesystem::temp_directory_path() / name).string();
    EXPECT_TRUE(media::EncodeTestMovie(path, movie));
    return path;
}

// RGBA with rows aligned as pixel buffers align theirs (322 * 4 bytes pad
// to 1344), and reading from a start time.
TEST(AssetReader, ReadsRgbaIntoAlignedRowsFromAStartTime)
{
    media::TestMovie movie;
    movie.width = 322;
    movie.height = 16;
    auto reader = media::AssetReader::Open(VariantPath("kyvex-media-reader-322.mkv", movie));
    ASSERT_NE(reader, nullptr);
    reader->setOutput(media::PixelLayout::kRGBA, 64);
    ASSERT_TRUE(reader->startReading(1.0));
    double time = -1;
    auto frame = reader->copyNextFrame(&time);
    ASSERT_NE(frame, nullptr);
    EXPECT_DOUBLE_EQ(time, 1.0);
    EXPECT_EQ(frame->width, 322);
    EXPECT_EQ(frame->rowBytes, 1344u);
    ASSERT_EQ(frame->bytes.size(), 1344u * 16);
    const uint8_t* last = &frame->bytes[15 * 1344 + 321 * 4];  // the last pixel of the last row
    EXPECT_EQ(media::TestMovieFrameIndex(last[0]), 4);
    EXPECT_EQ(last[0], last[2]);
    EXPECT_EQ(last[3], 0xff);
    // Between frames: the frame still shown at 1.1 s comes first.
    ASSERT_TRUE(reader->startReading(1.1));
    ASSERT_NE(reader->copyNextFrame(&time), nullptr);
    EXPECT_DOUBLE_EQ(time, 1.0);
    EXPECT_FALSE(reader->hasFailed());
}

// A movie with a sound track, whose container gives no frame rate: a start
// time still finds the frame on screen then, by the rate the timestamps
// show.
TEST(AssetReader, AStartTimeFindsTheFrameOnScreenWithoutAContainerRate)
{
    media::TestMovie movie;
    movie.frames = 30;
    movie.fps = 10;
    movie.audio = true;
    auto reader = media::AssetReader::Open(VariantPath("kyvex-media-reader-sound-10.mkv", movie));
    ASSERT_NE(reader, nullptr);
    const std::pair<double, double> cases[] = {{0.01, 0}, {0.099, 0}, {0.1, 0.1}, {0.55, 0.5}, {2.01, 2}};
    for (auto [start, first] : cases)
    {
        ASSERT_TRUE(reader->startReading(start));
        double time = -1;
        ASSERT_NE(reader->copyNextFrame(&time), nullptr) << start;
        EXPECT_NEAR(time, first, 1e-6) << start;
    }
}

// A JPEG image, 16 x 16 of the full-range grey `luma`, as a camera's photo
// or frame is: encoded by FFmpeg's MJPEG encoder, whose one packet is the file.
std::string WriteGreyJpeg(const std::string& name, int luma)
{
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    codec->width = codec->height = 16;
    codec->pix_fmt = AV_PIX_FMT_YUVJ420P;
    codec->time_base = AVRational{1, 1};
    AVFrame* frame = av_frame_alloc();
    frame->format = codec->pix_fmt;
    frame->width = frame->height = 16;
    AVPacket* packet = av_packet_alloc();
    bool written = false;
    if (avcodec_open2(codec, encoder, nullptr) >= 0 && av_frame_get_buffer(frame, 0) >= 0)
    {
        for (int plane = 0; plane < 3; ++plane)
            for (int y = 0; y < (plane ? 8 : 16); ++y)
                std::memset(frame->data[plane] + y * frame->linesize[plane], plane ? 128 : luma, plane ? 8 : 16);
        frame->pts = 0;
        if (avcodec_send_frame(codec, frame) >= 0 && avcodec_send_frame(codec, nullptr) >= 0 &&
            avcodec_receive_packet(codec, packet) >= 0)
        {
            std::ofstream file(path, std::ios::binary);
            file.write(reinterpret_cast<const char*>(packet->data), packet->size);
            file.write("\xff\xd9", 2);  // the end-of-image marker the encoder's packet leaves out
            written = true;
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    EXPECT_TRUE(written);
    return path;
}

int s_PixelFormatWarnings = 0;

void CountPixelFormatWarnings(void* object, int level, const char* format, va_list arguments)
{
    if (std::strstr(format, "deprecated pixel format"))
        ++s_PixelFormatWarnings;
    av_log_default_callback(object, level, format, arguments);
}

// A full-range picture (JPEG camera frames, photo movies) keeps its levels,
// without the scaler's warning on every frame.
TEST(AssetReader, FullRangePicturesKeepTheirLevelsQuietly)
{
    const std::string path = WriteGreyJpeg("kyvex-media-reader-grey.jpg", 200);
    s_PixelFormatWarnings = 0;
    av_log_set_callback(CountPixelFormatWarnings);
    auto frame = media::AssetReader::ReadStillImage(path);
    av_log_set_callback(av_log_default_callback);
    ASSERT_NE(frame, nullptr);
    EXPECT_NEAR(frame->bytes[8 * frame->rowBytes + 8 * 4], 200, 2) << "full-range 200 stays 200, not (200 - 16) * 255 / 219";
    EXPECT_EQ(s_PixelFormatWarnings, 0);
}

// A movie's colours come out as coded, by the matrix its file names: HD
// cameras and encoders code BT.709, older and untagged files BT.601.
TEST(AssetReader, ColoursFollowTheMatrixTheFileNames)
{
    for (const bool bt709 : {false, true})
    {
        media::TestMovie movie;
        movie.frames = 1;
        movie.width = 128;
        movie.height = 96;
        movie.directional = true;
        movie.bt709 = bt709;
        const std::string path = (std::filesystem::temp_directory_path() /
                                  (bt709 ? "kyvex-media-reader-709.mkv" : "kyvex-media-reader-601.mkv"))
                                     .string();
        ASSERT_TRUE(media::EncodeTestMovie(path, movie));
        auto reader = media::AssetReader::Open(path);
        ASSERT_NE(reader, nullptr);
        reader->setOutput(media::PixelLayout::kRGBA, 4);
        ASSERT_TRUE(reader->startReading());
        double time;
        auto frame = reader->copyNextFrame(&time);
        ASSERT_NE(frame, nullptr);
        const struct
        {
            const char* what;
            int x, y;
            int r, g, b;
        } points[] = {{"the band's blue", 110, 6, 0, 0, 255}, {"the bar's red", 5, 60, 255, 0, 0}};
        for (const auto& p : points)
        {
            const uint8_t* pixel = &frame->bytes[size_t(p.y) * frame->rowBytes + size_t(p.x) * 4];
            EXPECT_NEAR(pixel[0], p.r, 4) << p.what << (bt709 ? " (BT.709)" : " (BT.601)");
            EXPECT_NEAR(pixel[1], p.g, 4) << p.what << (bt709 ? " (BT.709)" : " (BT.601)");
            EXPECT_NEAR(pixel[2], p.b, 4) << p.what << (bt709 ? " (BT.709)" : " (BT.601)");
        }
        std::remove(path.c_str());
    }
}

// A narrow movie (a thumbnail, a one-pixel strip) converts within its own
// frame's memory: the scaler's vector code writes past such a picture. Odd
// sizes keep their last column and row.
TEST(AssetReader, NarrowAndOddSizedMoviesConvertWithinTheirFrames)
{
    for (const auto& [width, height] :
         {std::pair{2, 2}, std::pair{6, 2}, std::pair{14, 2}, std::pair{2, 18}, std::pair{33, 17}, std::pair{1, 1}})
    {
        const std::string path =
            (std::filesystem::temp_directory_path() / "kyvex-media-reader-narrow.mkv").string();
        media::TestMovie movie;
        movie.frames = 3;
        movie.width = width;
        movie.height = height;
        ASSERT_TRUE(media::EncodeTestMovie(path, movie));
        for (size_t alignment : {size_t(4), size_t(64)})
        {
            auto reader = media::AssetReader::Open(path);
            ASSERT_NE(reader, nullptr) << width << "x" << height;
            reader->setOutput(media::PixelLayout::kBGRA, alignment);
            ASSERT_TRUE(reader->startReading());
            media::ImageBuffer frame;
            for (int i = 0; i < 3; ++i)
            {
                double time;
                ASSERT_TRUE(reader->readNextFrame(frame, &time)) << width << "x" << height << " frame " << i;
                EXPECT_EQ(frame.bytes.size(), frame.rowBytes * height);
                const uint8_t* last = &frame.bytes[(height - 1) * frame.rowBytes + (width - 1) * 4];
                EXPECT_EQ(media::TestMovieFrameIndex(last[0]), i) << width << "x" << height;
            }
        }
        std::remove(path.c_str());
    }
}

TEST(AssetReader, ProbesTracksAndDecodesTheSoundTrack)
{
    media::TestMovie withSound;
    withSound.audio = true;
    media::TestMovie soundOnly = withSound;
    soundOnly.video = false;
    struct Case
    {
        const char* what;
        std::string path;
        int videoTracks, audioTracks;
    };
    const Case cases[] = {
        {"pictures only", FixturePath(), 1, 0},
        {"pictures and sound", VariantPath("kyvex-media-reader-sound.mkv", withSound), 1, 1},
        {"sound only", VariantPath("kyvex-media-reader-sound-only.mkv", soundOnly), 0, 1},
    };
    for (const Case& c : cases)
    {
        const media::MovieTracks tracks = media::AssetReader::Probe(c.path);
        EXPECT_TRUE(tracks.opened) << c.what;
        EXPECT_EQ(tracks.videoTracks, c.videoTracks) << c.what;
        EXPECT_EQ(tracks.audioTracks, c.audioTracks) << c.what;
        EXPECT_NEAR(tracks.duration, 4.0, 0.3) << c.what;
        EXPECT_EQ(media::AssetReader::Open(c.path) != nullptr, c.videoTracks > 0) << c.what;
        testing::internal::CaptureStderr();
        auto sound = media::AssetReader::ReadAudioTrack(c.path, 44100, 2);
        const std::string log = testing::internal::GetCapturedStderr();
        if (c.audioTracks == 0)
        {
            EXPECT_EQ(sound, nullptr) << c.what;
            EXPECT_NE(log.find("has no audio track"), std::string::npos) << log;
            continue;
        }
        ASSERT_NE(sound, nullptr) << c.what;
        ASSERT_EQ(sound->channels, 2);
        const size_t frames = sound->samples.size() / 2;
        EXPECT_NEAR(double(frames) / 44100, 4.0, 0.05) << c.what;
        // A 1000 Hz sine of amplitude 0.5 on both channels: 2000 zero crossings a second.
        size_t crossings = 0;
        int16_t peak = 0;
        for (size_t i = 1; i < frames; ++i)
        {
            crossings += (sound->samples[2 * i] >= 0) != (sound->samples[2 * i - 2] >= 0);
            peak = std::max<int16_t>(peak, sound->samples[2 * i + 1]);
        }
        EXPECT_NEAR(double(crossings) / 4.0, 2000, 20) << c.what;
        // Mono is heard on both channels at its own level, as a mono clip is.
        EXPECT_NEAR(peak, 16383, 400) << c.what;
    }
    EXPECT_FALSE(media::AssetReader::Probe("/nonexistent/movie.mkv").opened);
}

double gNow = 0;

TEST(PlayerClock, AdvancesAtRateAndStaysWithinDuration)
{
    media::PlayerClock::SetTimeSource([] { return gNow; });
    media::PlayerClock clock;
    clock.duration = 4;
    EXPECT_EQ(clock.currentTime(), 0);
    clock.setRate(1);
    gNow += 1.5;
    EXPECT_DOUBLE_EQ(clock.currentTime(), 1.5);
    clock.setRate(0);
    gNow += 1;
    EXPECT_DOUBLE_EQ(clock.currentTime(), 1.5);
    clock.seekTo(3);
    clock.setRate(2);
    gNow += 5;
    EXPECT_DOUBLE_EQ(clock.currentTime(), 4);
    media::PlayerClock::SetTimeSource(nullptr);
}

// Damaged copies of a good movie: whatever part of it survives is read,
// reading ends, and nothing reads outside the file's bytes or loops. A file
// cut short fails at its end, named on the log, instead of passing for a
// movie played to its end.
TEST(AssetReader, DamagedMoviesEndReadingWithoutHarm)
{
    media::TestMovie sounding;
    sounding.audio = true;
    const std::string good = VariantPath("kyvex-media-damage-source.mkv", sounding);
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string scrambled = bytes;
    for (size_t i = scrambled.size() / 3; i < scrambled.size(); i += 37)
        scrambled[i] = char(scrambled[i] * 31 + 7);
    std::string noise(bytes.size(), '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    struct Case
    {
        const char* what;
        std::string bytes;
        bool cutShort;
    };
    const Case cases[] = {
        {"zero-length file", "", false},
        {"header only", bytes.substr(0, 200), false},
        {"cut in half", bytes.substr(0, bytes.size() / 2), true},
        {"last byte gone", bytes.substr(0, bytes.size() - 1), false},
        {"scrambled after its header", scrambled, false},
        {"noise", noise, false},
    };
    const std::string path = (std::filesystem::temp_directory_path() / "kyvex-media-damaged.mkv").string();
    for (const Case& c : cases)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        media::AssetReader::Probe(path);
        media::AssetReader::ReadAudioTrack(path, 44100, 2);
        std::unique_ptr<media::AssetReader> reader = media::AssetReader::Open(path);
        if (!reader)
            continue;
        ASSERT_TRUE(reader->startReading()) << c.what;
        double time = 0;
        int frames = 0;
        testing::internal::CaptureStderr();
        while (reader->copyNextFrame(&time))
            ASSERT_LE(++frames, 16) << c.what;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(reader->hasFailed(), c.cutShort) << c.what << ": " << reader->errorDescription();
        if (c.cutShort)
        {
            EXPECT_NE(log.find("Movie '" + path + "': the file ends before"), std::string::npos) << log;
        }
    }
    std::filesystem::remove(path);
}

// Peak resident memory of this process, in megabytes.
long PeakMegabytes()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// A 69-byte image whose header claims 16000 x 16000 pixels: refused before
// a decoder sizes its buffers by the claim (some 770 MB before the bound).
TEST(AssetReader, APictureClaimingAHugeSizeIsRefusedBeforeItIsDecoded)
{
    const char* hex =
        "89504e470d0a1a0a0000000d4948445200003e8000003e800802000000ce1c48890000000c49444154789c6360a00c0000004000"
        "01b7347cef0000000049454e44ae426082";
    std::string bytes;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        bytes += char(std::stoi(std::string(hex + i, 2), nullptr, 16));
    const std::string path = (std::filesystem::temp_directory_path() / "kyvex-media-huge.png").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const long before = PeakMegabytes();
    testing::internal::CaptureStderr();
    EXPECT_EQ(media::AssetReader::ReadStillImage(path), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_LT(PeakMegabytes() - before, 200);
    std::filesystem::remove(path);
}
}  // namespace
