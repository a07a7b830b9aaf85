/*
 * Checks the binary image half of a data set by writing images with FormatDataSetData and reading
 * them back with ParseDataSetData, then by feeding the parser bytes that are cut, altered or built
 * by hand. Inputs that must fail go through ParseError, which also demands that no images come
 * out. Hand-built bodies go through Resealed first, because a wrong checksum would otherwise hide
 * the field check under test.
 */
#include <gtest/gtest.h>

#include "Kits/Tracking/DataSets/DataSetData.h"

namespace tracking
{
namespace
{
// The pixels step by 7 and wrap at 256, so pixel 36 holds 252 and pixel 37 holds 3; neighbours
// differ and a read shifted by a few bytes shows up.
TargetImage GreyTarget(const std::string& name, int w, int h)
{
    TargetImage image{name, w, h, std::vector<std::uint8_t>(size_t(w) * h)};
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = std::uint8_t(i * 7);
    return image;
}

std::string ParseError(const std::vector<std::uint8_t>& bytes)
{
    std::vector<TargetImage> images;
    std::string error;
    EXPECT_FALSE(ParseDataSetData(bytes, &images, &error));
    // The list starts empty, so this catches a parser that hands over images before it finds the
    // fault.
    EXPECT_TRUE(images.empty());
    return error;
}

// Rewrites the trailing checksum so that a deliberately bad body reaches the field checks.
std::vector<std::uint8_t> Resealed(std::vector<std::uint8_t> body)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t byte : body)
    {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    // The checksum goes last, lowest byte first, and covers everything before it but not itself.
    for (int i = 0; i < 4; ++i)
        body.push_back(std::uint8_t(crc >> (8 * i)));
    return body;
}

TEST(DataSetData, ImagesReadBackByteForByte)
{
    std::vector<TargetImage> written = {GreyTarget("cover", 40, 30), GreyTarget("back", 16, 64)};
    std::vector<TargetImage> read;
    std::string error;
    ASSERT_TRUE(ParseDataSetData(FormatDataSetData(written), &read, &error)) << error;
    ASSERT_EQ(read.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(read[i].name, written[i].name);
        EXPECT_EQ(read[i].width, written[i].width);
        EXPECT_EQ(read[i].height, written[i].height);
        EXPECT_EQ(read[i].pixels, written[i].pixels);
    }
}

TEST(DataSetData, TruncatedOrDamagedFilesAreRefused)
{
    const std::vector<std::uint8_t> good = FormatDataSetData({GreyTarget("cover", 40, 30)});
    // The magic is 8 bytes, so 7 cuts into it; 20 ends two bytes into the name, which starts after
    // 8 + 4 + 4 + 2 = 18 bytes.
    for (size_t keep : {size_t(0), size_t(7), size_t(20), good.size() / 2, good.size() - 1})
    {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + keep);
        std::string error = ParseError(cut);
        EXPECT_FALSE(error.empty()) << "kept " << keep;
    }
    std::vector<std::uint8_t> flipped = good;
    // The middle of this file is pixel data, where any value is legal, so only the checksum can
    // notice the flipped bit.
    flipped[good.size() / 2] ^= 0x10;
    EXPECT_NE(ParseError(flipped).find("checksum"), std::string::npos);
    std::vector<std::uint8_t> wrongMagic = good;
    wrongMagic[0] = 'X';
    // The checksum no longer fits either, so this also pins that the magic is checked first.
    EXPECT_NE(ParseError(wrongMagic).find("magic"), std::string::npos);
}

TEST(DataSetData, SizesAndCountsAreCheckedBeforeAllocating)
{
    // Well-sealed files whose fields lie: each must fail on its field, not by allocating.
    auto body = [](std::uint32_t version, std::uint32_t count, std::uint16_t nameLength, std::uint32_t w, std::uint32_t h) {
        std::vector<std::uint8_t> b = {'K', 'Y', 'V', 'X', 'T', 'G', 'T', '1'};
        auto put = [&](std::uint64_t v, int n) {
            for (int i = 0; i < n; ++i)
                b.push_back(std::uint8_t(v >> (8 * i)));
        };
        put(version, 4);
        put(count, 4);
        put(nameLength, 2);
        // At most 8 name bytes are written whatever nameLength claims, so 60000 promises far more
        // than the body holds.
        for (int i = 0; i < nameLength && i < 8; ++i)
            b.push_back('n');
        put(w, 4);
        put(h, 4);
        return b;
    };
    struct Case
    {
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    // No pixels follow the height. 4096 x 4096 is an accepted size that needs 16 MB, so it must be
    // refused by comparing with the bytes left.
    const Case cases[] = {
        {Resealed(body(2, 1, 1, 16, 16)), "version"},
        {Resealed(body(1, 0, 1, 16, 16)), "target count"},
        {Resealed(body(1, 0xFFFFFFFFu, 1, 16, 16)), "target count"},
        {Resealed(body(1, 1, 0, 16, 16)), "target name"},
        {Resealed(body(1, 1, 60000, 16, 16)), "target name"},
        {Resealed(body(1, 1, 1, 0x7FFFFFFF, 0x7FFFFFFF)), "unsupported size"},
        {Resealed(body(1, 1, 1, 8, 16)), "unsupported size"},
        {Resealed(body(1, 1, 1, 4096, 4096)), "truncated image"},
        {Resealed(body(1, 2, 1, 16, 16)), "truncated image"},
    };
    for (const Case& c : cases)
    {
        std::string error = ParseError(c.bytes);
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.reason << " gave: " << error;
    }

    std::vector<std::uint8_t> twice = FormatDataSetData({GreyTarget("same", 16, 16), GreyTarget("same", 16, 16)});
    EXPECT_NE(ParseError(twice).find("duplicate"), std::string::npos);
}
}  // namespace
}  // namespace tracking
