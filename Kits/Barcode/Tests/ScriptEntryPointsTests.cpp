// The decoder's entry point over images of codes the kit's writer draws:
// symbologies and layouts, what is refused, texts cut to the caller's
// buffer, and decodes on several threads at once.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "Kits/Barcode/BarcodeFormats.h"
#include "Kits/Barcode/CodeWriter.h"
#include "Kits/Barcode/ScriptEntryPoints.h"

namespace barcode
{
namespace
{
// Draws a code with 4-pixel modules and 4 quiet modules a side: "ITEM-0003" as a 14 x 14
// DataMatrix gives (14 + 8) * 4 = 88 pixels a side. A failed write is recorded, but the test goes
// on with whatever image it has.
CodeImage Code(int32_t format, const std::string& text)
{
    CodeImage image;
    std::string error;
    EXPECT_TRUE(WriteCode(format, text, 4, 4, &image, &error)) << error;
    return image;
}

// Repeats each grey level in all three channels, which the entry point's conversion to grey turns
// back into the same level.
std::vector<uint8_t> Rgb(const CodeImage& image)
{
    std::vector<uint8_t> rgb;
    for (uint8_t grey : image.pixels)
        rgb.insert(rgb.end(), {grey, grey, grey});
    return rgb;
}

// What one call left behind. The format starts at -1, which differs from kFormatNone, so a test
// can tell that the call wrote it.
struct Decoded
{
    int32_t answer = 0;
    int32_t format = -1;
    std::string text;
};

// Runs the entry point with a guarded text buffer. The capacity must not be negative here, because
// it sizes that buffer.
Decoded Decode(const std::vector<uint8_t>& pixels, int width, int height, int32_t layout, int capacity = 256)
{
    Decoded out;
    // Eight extra bytes of '#' follow the capacity that the call is told about; they reveal a
    // write past the end.
    std::vector<uint8_t> buffer(size_t(capacity) + 8, '#');
    out.answer = KyvexBarcodeDecode(pixels.data(), int32_t(pixels.size()), width, height, layout, &out.format,
                                    buffer.data(), capacity);
    // The answer is the text's whole length even when it was cut, so the smaller of the two counts
    // the bytes really written: for 9 bytes and a capacity of 4, only 4 are taken. A negative
    // status leaves the text empty.
    if (out.answer > 0)
        out.text.assign(buffer.begin(), buffer.begin() + std::min(out.answer, capacity));
    for (int i = capacity; i < capacity + 8; ++i)
        EXPECT_EQ(buffer[size_t(i)], '#') << "a byte past the capacity was written";
    return out;
}

TEST(BarcodeDecode, ReadsEachSymbologyInEachLayout)
{
    struct Case
    {
        int32_t format;
        std::string text;
        int32_t layout;
    };
    // The last literal is split before the "e" because a hex escape takes in every hex digit that
    // follows, and "e" is one. Its 9 characters are 13 bytes in UTF-8, so it also checks that the
    // length counts bytes.
    const Case cases[] = {
        {kFormatDataMatrix, "ITEM-0003", kBitmapRgb24},
        {kFormatDataMatrix, "ITEM-0003", kBitmapGray8},
        {kFormatQrCode, "ITEM-0003", kBitmapRgb24},
        {kFormatAztec, "ITEM-0003", kBitmapRgb24},
        {kFormatQrCode, "Gr\xC3\xB6\xC3\x9F" "e 5 \xE2\x82\xAC", kBitmapRgb24},  // UTF-8 kept as it is
    };
    for (const Case& c : cases)
    {
        // The writer's pixels are already 8-bit grey, so they serve as the grey layout directly
        // and are expanded only for RGB.
        const CodeImage image = Code(c.format, c.text);
        const Decoded decoded = c.layout == kBitmapRgb24 ? Decode(Rgb(image), image.width, image.height, c.layout)
                                                         : Decode(image.pixels, image.width, image.height, c.layout);
        EXPECT_EQ(decoded.answer, int32_t(c.text.size())) << c.text << " in format " << c.format;
        EXPECT_EQ(decoded.format, c.format) << c.text;
        EXPECT_EQ(decoded.text, c.text);
    }
}

TEST(BarcodeDecode, AnImageWithoutACodeReadsNothing)
{
    // The size and byte count are valid, so the call gets past the argument checks and the answer
    // comes from the search itself.
    const std::vector<uint8_t> white(64 * 48 * 3, 255);
    const Decoded decoded = Decode(white, 64, 48, kBitmapRgb24);
    EXPECT_EQ(decoded.answer, kKyvexBarcodeNoCode);
    EXPECT_EQ(decoded.format, kFormatNone);
}

TEST(BarcodeDecode, RefusesWhatItCannotRead)
{
    const CodeImage image = Code(kFormatDataMatrix, "ITEM-0003");
    const std::vector<uint8_t> rgb = Rgb(image);
    const int w = image.width, h = image.height, n = int(rgb.size());
    uint8_t text[16];
    int32_t format = -1;
    struct Case
    {
        const char* what;
        const uint8_t* pixels;
        int32_t bytes, width, height, layout;
        uint8_t* text;
        int32_t capacity;
        int32_t answer;
    };
    // Each row spoils one thing in a call that would otherwise be accepted. The width of 0 comes
    // with 0 bytes, so the byte count agrees and the size check alone must refuse it. RGB bytes
    // declared as grey are three times too many.
    const Case cases[] = {
        {"no pixels", nullptr, n, w, h, kBitmapRgb24, text, 16, kKyvexBarcodeBadImage},
        {"a byte short", rgb.data(), n - 1, w, h, kBitmapRgb24, text, 16, kKyvexBarcodeBadImage},
        {"the bytes of another layout", rgb.data(), n, w, h, kBitmapGray8, text, 16, kKyvexBarcodeBadImage},
        {"a width of 0", rgb.data(), 0, 0, h, kBitmapRgb24, text, 16, kKyvexBarcodeBadImage},
        {"a negative height", rgb.data(), n, w, -h, kBitmapRgb24, text, 16, kKyvexBarcodeBadImage},
        {"a layout of 32-bit pixels", rgb.data(), n, w, h, 3, text, 16, kKyvexBarcodeBadLayout},
        {"an unknown layout", rgb.data(), n, w, h, 0, text, 16, kKyvexBarcodeBadLayout},
        {"a negative capacity", rgb.data(), n, w, h, kBitmapRgb24, text, -1, kKyvexBarcodeBadBuffer},
        {"no buffer for a capacity", rgb.data(), n, w, h, kBitmapRgb24, nullptr, 4, kKyvexBarcodeBadBuffer},
    };
    for (const Case& c : cases)
    {
        // Reset for each case, so that the check below proves this call cleared the format and not
        // an earlier one.
        format = -1;
        EXPECT_EQ(KyvexBarcodeDecode(c.pixels, c.bytes, c.width, c.height, c.layout, &format, c.text, c.capacity),
                  c.answer)
            << c.what;
        EXPECT_EQ(format, kFormatNone) << c.what;
    }
}

TEST(BarcodeDecode, CutsTheTextToTheBufferAndTellsItsLength)
{
    const CodeImage image = Code(kFormatDataMatrix, "ITEM-0003");
    const std::vector<uint8_t> rgb = Rgb(image);
    // A capacity of 4 keeps "ITEM" while the answer stays 9, the length a caller needs for a
    // second, larger buffer.
    const Decoded cut = Decode(rgb, image.width, image.height, kBitmapRgb24, 4);
    EXPECT_EQ(cut.answer, 9);
    EXPECT_EQ(cut.text, "ITEM");
    // A null text pointer is accepted only together with capacity 0; the symbology is still
    // reported.
    int32_t format = 0;
    EXPECT_EQ(KyvexBarcodeDecode(rgb.data(), int32_t(rgb.size()), image.width, image.height, kBitmapRgb24, &format,
                                 nullptr, 0),
              9)
        << "a length query without a buffer";
    EXPECT_EQ(format, kFormatDataMatrix);
}

TEST(BarcodeDecode, DecodesOnSeveralThreadsAtOnce)
{
    const CodeImage image = Code(kFormatDataMatrix, "ITEM-0003");
    const std::vector<uint8_t> rgb = Rgb(image);
    // One counter per thread, so no two threads write the same element. The image is shared but
    // only read.
    std::array<int, 4> read{};
    std::vector<std::thread> threads;
    for (size_t t = 0; t < read.size(); ++t)
        threads.emplace_back([&, t] {
            // Each matching text adds 1, so a thread that reads the code every time ends at 10.
            for (int i = 0; i < 10; ++i)
                read[t] += Decode(rgb, image.width, image.height, kBitmapRgb24).text == "ITEM-0003";
        });
    // The counters are compared only after every thread has finished writing them.
    for (std::thread& thread : threads)
        thread.join();
    for (int count : read)
        EXPECT_EQ(count, 10);
}

// Guards the two mapping functions against drifting apart: a format sent to the decoder's value
// and back must come out unchanged. Values without a counterpart give 0 one way and kFormatNone
// the other.
TEST(BarcodeFormats, MapOntoTheDecodersOwnBothWays)
{
    EXPECT_EQ(FormatOfZXing(ZXingFormatOf(kFormatDataMatrix)), kFormatDataMatrix);
    EXPECT_EQ(FormatOfZXing(ZXingFormatOf(kFormatQrCode)), kFormatQrCode);
    EXPECT_EQ(ZXingFormatOf(12345), 0u);
    EXPECT_EQ(FormatOfZXing(0), kFormatNone);
    // Formats are single bits, so doubling visits each one up to kFormatMicroQrCode. A bit in that
    // range without a mapping fails here.
    for (int32_t bit = 1; bit <= kFormatMicroQrCode; bit <<= 1)
        EXPECT_EQ(FormatOfZXing(ZXingFormatOf(bit)), bit) << bit;
}
}  // namespace
}  // namespace barcode
