// The code writer: the smallest code for the text, scaled modules in a
// quiet zone, and what it refuses.
#include <gtest/gtest.h>

#include <string>

#include "Kits/Barcode/BarcodeFormats.h"
#include "Kits/Barcode/CodeWriter.h"

namespace barcode
{
namespace
{
TEST(CodeWriter, DrawsScaledModulesInsideAQuietZone)
{
    CodeImage image;
    std::string error;
    ASSERT_TRUE(WriteCode(kFormatDataMatrix, "ITEM-0003", 3, 2, &image, &error)) << error;
    // Nine characters fit a DataMatrix of 14 x 14 modules.
    EXPECT_EQ(image.width, (14 + 2 * 2) * 3);
    EXPECT_EQ(image.height, image.width);
    ASSERT_EQ(image.pixels.size(), size_t(image.width) * image.height);
    auto at = [&](int x, int y) { return image.pixels[size_t(y) * image.width + x]; };
    for (int i = 0; i < image.width; ++i)
    {
        EXPECT_EQ(at(i, 0), 255) << "the quiet zone's top row";
        EXPECT_EQ(at(5, i), 255) << "the quiet zone's left columns";
    }
    // A DataMatrix's left column and bottom row are solid: its finder pattern.
    for (int m = 0; m < 14; ++m)
    {
        EXPECT_EQ(at(6 + 1, 6 + 3 * m + 1), 0) << "left column, module " << m;
        EXPECT_EQ(at(6 + 3 * m + 1, 6 + 3 * 13 + 1), 0) << "bottom row, module " << m;
    }
}

TEST(CodeWriter, RefusesWhatItCannotWrite)
{
    CodeImage image;
    std::string error;
    struct Case
    {
        const char* what;
        int32_t format;
        const char* text;
        int moduleSize, quietModules;
    };
    const std::string tooLong(4001, '7');  // a DataMatrix holds 3116 digits at most
    const Case cases[] = {
        {"a linear code", kFormatCode128, "ITEM-0003", 3, 2},
        {"an unknown format", 3, "ITEM-0003", 3, 2},
        {"modules of no size", kFormatQrCode, "ITEM-0003", 0, 2},
        {"a negative quiet zone", kFormatQrCode, "ITEM-0003", 3, -1},
        {"more than a DataMatrix holds", kFormatDataMatrix, tooLong.c_str(), 1, 0},
    };
    for (const Case& c : cases)
    {
        error.clear();
        EXPECT_FALSE(WriteCode(c.format, c.text, c.moduleSize, c.quietModules, &image, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}
}  // namespace
}  // namespace barcode
