// A 2048 x 2048 picture (smooth gradients with a little noise, as a photo or
// a painted texture has) as PNG and as JPEG, decoded two ways in the same
// run: into a Texture2D through LoadImageIntoTexture (the texture already
// has the picture's size and format, so no upload and no allocation is
// timed) and by libpng (png_read_rows) or libjpeg-turbo
// (jpeg_read_scanlines) straight into a buffer of the same layout.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Image/Tests/ImageFileFixtures.h"
#include "Runtime/Shaders/Textures/LoadImageIntoTexture.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/TextureClasses.h"

namespace
{
constexpr int kSize = 2048;

// The generator starts from a fixed seed, so each run encodes the same pixels and timings stay
// comparable.
std::vector<uint8_t> PictureRGB()
{
    std::vector<uint8_t> rgb(size_t(kSize) * kSize * 3);
    uint32_t noise = 12345;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            // Unsigned arithmetic wraps modulo 2^32, which is well defined, so the sequence needs
            // no explicit reduction.
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = &rgb[(size_t(y) * kSize + x) * 3];
            // The noise comes from the high bits: 0 to 7 on red, and 0 to 3 on green, where the
            // shift binds before the mask. Blue has none and peaks at (2047 + 2047) / 16 = 255.
            p[0] = uint8_t(x / 8 + (noise >> 29));
            p[1] = uint8_t(y / 8 + (noise >> 28 & 3));
            p[2] = uint8_t((x + y) / 16);
        }
    return rgb;
}

const std::vector<uint8_t>& PngBytes()
{
    // Built on the first call and kept for the whole process. Callers fetch the reference before
    // their timing loop, so encoding is not timed.
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> rgb = PictureRGB();
        std::vector<std::vector<uint8_t>> rows(kSize);
        for (int y = 0; y < kSize; ++y)
            rows[y].assign(rgb.begin() + size_t(y) * kSize * 3, rgb.begin() + size_t(y + 1) * kSize * 3);
        fixtures::PngLayout layout;
        layout.width = layout.height = kSize;
        return fixtures::MakePng(layout, rows);
    }();
    return bytes;
}

const std::vector<uint8_t>& JpegBytes()
{
    static const std::vector<uint8_t> bytes = fixtures::MakeJpeg(kSize, kSize, PictureRGB(), 90);
    return bytes;
}

void LoadIntoTexture(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    Texture2D& texture = *static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemBaseObject));
    // This first call stays outside the loop so that the timed calls find the texture already
    // sized.
    LoadImageIntoTexture(texture, bytes.data(), uint32_t(bytes.size()), false); // sizes the texture
    for (auto _ : state)
        if (!LoadImageIntoTexture(texture, bytes.data(), uint32_t(bytes.size()), false))
            state.SkipWithError("decode failed");
    DestroyObjectByInstanceID(texture.GetInstanceID());
    // One iteration is 2048 * 2048 * 1e-6 = 4.19 Mpixel; kIsRate divides the total by the measured
    // time.
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(kSize) * kSize * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LoadPngIntoTexture(benchmark::State& state) { LoadIntoTexture(state, PngBytes()); }
BENCHMARK(BM_LoadPngIntoTexture)->Unit(benchmark::kMillisecond);

void BM_LoadJpegIntoTexture(benchmark::State& state) { LoadIntoTexture(state, JpegBytes()); }
BENCHMARK(BM_LoadJpegIntoTexture)->Unit(benchmark::kMillisecond);

// A read cursor over bytes it does not own; the buffer must outlive the decode.
struct MemoryReader
{
    const uint8_t* bytes;
    size_t remaining;
};

// libpng expects exactly count bytes. When too few remain, png_error does not return but jumps to
// the setjmp point in the caller, so the copy never runs past the buffer.
void ReadMemory(png_structp png, png_bytep out, size_t count)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->remaining)
        png_error(png, "Read Error");
    std::memcpy(out, reader->bytes, count);
    reader->bytes += count;
    reader->remaining -= count;
}

void Rate(benchmark::State& state)
{
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(kSize) * kSize * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The same output as the texture: 4 bytes a pixel, alpha filled first.
void BM_LibpngReadRows(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = PngBytes();
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    std::vector<png_bytep> rows(kSize);
    // Rows are stored bottom-up: file row 0 goes to offset 2047 * 8192 and row 2047 to offset 0.
    // The pointers hold because pixels is never resized.
    for (int y = 0; y < kSize; ++y)
        rows[y] = &pixels[size_t(kSize - 1 - y) * kSize * 4];
    for (auto _ : state)
    {
        // Decoding consumes the reader, so each iteration starts a new one at the first byte.
        MemoryReader reader{bytes.data(), bytes.size()};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // Must precede the calls below that can fail, since their errors land here. png and info
        // are assigned before it and unchanged until then, so they can still be destroyed.
        if (setjmp(png_jmpbuf(png)))
        {
            state.SkipWithError("libpng failed");
            png_destroy_read_struct(&png, &info, nullptr);
            break;
        }
        png_set_read_fn(png, &reader, &ReadMemory);
        png_read_info(png, info);
        // Has to come before png_read_update_info, which settles the row layout: 3 bytes a pixel
        // become 4, matching the 8192-byte spacing of rows.
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
        png_read_update_info(png, info);
        png_read_rows(png, rows.data(), nullptr, kSize);
        png_read_end(png, info);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    Rate(state);
}
BENCHMARK(BM_LibpngReadRows)->Unit(benchmark::kMillisecond);

void BM_LibjpegReadScanlines(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = JpegBytes();
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 3);
    for (auto _ : state)
    {
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        // The error manager must be in place before jpeg_create_decompress, which may already
        // report through it.
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes.data(), bytes.size());
        jpeg_read_header(&info, TRUE);
        // Set after jpeg_read_header, which fills in defaults, and before jpeg_start_decompress,
        // which uses the choice.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height)
        {
            // The library advances output_scanline with each row read, so the target is recomputed
            // every time: scanline 0 goes to offset 2047 * 6144, the bottom-up order again.
            JSAMPROW row = &pixels[size_t(kSize - 1 - info.output_scanline) * kSize * 3];
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
    Rate(state);
}
BENCHMARK(BM_LibjpegReadScanlines)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    // Classes are registered before the registry is initialized, and both precede the benchmarks,
    // which create textures by class ID.
    RegisterObjectModelClasses();
    RegisterTextureClasses();
    InitializeClassRegistry();
    CallClassInitCallbacks();
    TestGfxDevice device;
    SetGfxDevice(&device);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The device is a local of main, so the global pointer is cleared before it goes out of scope.
    SetGfxDevice(nullptr);
    CallClassCleanupCallbacks();
    return 0;
}
