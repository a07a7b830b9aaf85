// A camera over a folder of still images: the images play in name order, in
// a loop, scaled to the preset's frame size; an unreadable image shows the
// test pattern for that frame; a folder without images is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "Kits/Media/Capture.h"
#include "Kits/Media/ImageFolder.h"

namespace
{
// A 24-bit BMP of one colour (rows bottom first, each padded to 4 bytes).
void WriteSolidBmp(const std::string& path, int width, int height, uint8_t blue, uint8_t green, uint8_t red)
{
    // Each row is rounded up to a multiple of 4: a width of 30 gives 90 bytes, stored as 92, while
    // 16 gives 48 and needs no padding.
    const uint32_t rowBytes = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * height;
    // Numbers are written low byte first, as BMP stores them, whatever the byte order of the host.
    auto put16 = [](std::ofstream& out, uint16_t v) { out.put(char(v & 0xff)).put(char(v >> 8)); };
    auto put32 = [&](std::ofstream& out, uint32_t v) { put16(out, uint16_t(v & 0xffff)), put16(out, uint16_t(v >> 16)); };
    std::ofstream out(path, std::ios::binary);
    out.write("BM", 2);
    // The pixels start after 54 bytes of headers, 14 for the file and 40 for the picture. A 30 x
    // 20 image has 92 * 20 = 1840 pixel bytes, 1894 in all.
    put32(out, 54 + pixelBytes), put32(out, 0), put32(out, 54);
    put32(out, 40), put32(out, uint32_t(width)), put32(out, uint32_t(height));
    put16(out, 1), put16(out, 24), put32(out, 0), put32(out, pixelBytes);
    put32(out, 2835), put32(out, 2835), put32(out, 0), put32(out, 0);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            out.put(char(blue)).put(char(green)).put(char(red));
        for (uint32_t pad = uint32_t(width) * 3; pad < rowBytes; ++pad)
            out.put(0);
    }
}

struct ImageFolderCamera : ::testing::Test
{
    std::string folder;
    void SetUp() override
    {
        folder = (std::filesystem::temp_directory_path() /
                  ("kyvex-camera-folder-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed())))
                     .string();
        // Tests of one run can get the same folder name, so leftovers go first; each test must
        // start with an empty folder.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
};

TEST_F(ImageFolderCamera, ImagesPlayInNameOrderInALoopAtTheFrameSize)
{
    WriteSolidBmp(folder + "/b.bmp", 30, 20, 10, 20, 200);
    // Written second but first by name, so creation order can't pass for name order; the capitals
    // check that the extension's case is ignored.
    WriteSolidBmp(folder + "/a.BMP", 16, 16, 100, 110, 120);
    std::ofstream(folder + "/notes.txt") << "not an image";
    EXPECT_EQ(media::ListImageFiles(folder), (std::vector<std::string>{folder + "/a.BMP", folder + "/b.bmp"}));

    media::CaptureDevice camera("Back Camera", false);
    camera.rowPadding = 16;
    ASSERT_TRUE(camera.setImageFolder(folder));
    // Red values of a.BMP, b.bmp, then a.BMP again once the list wraps.
    const int expectedRed[] = {120, 200, 120};
    for (int red : expectedRed)
    {
        std::shared_ptr<const media::ImageBuffer> frame = camera.CaptureFrame(64, 48);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->width, 64);
        EXPECT_EQ(frame->height, 48);
        EXPECT_EQ(frame->rowBytes, 64u * 4 + 16);
        // Rows are 64 * 4 + 16 = 272 bytes apart, so this pixel starts at 272 * 47 + 252 = 13036.
        // Its bytes run blue, green, red, alpha.
        const uint8_t* last = frame->bytes.data() + frame->rowBytes * 47 + 63 * 4;  // bottom-right pixel
        EXPECT_NEAR(last[2], red, 1);
        EXPECT_EQ(last[3], 0xff);
    }
    camera.setImageFolder("");
    // The test pattern again: the pixel of column 5, row 2 of the fourth frame.
    const std::shared_ptr<const media::ImageBuffer> pattern = camera.CaptureFrame(8, 8);
    // Frames taken from images count too: after three of them the pattern's frame number, in byte
    // 1, is 3.
    const uint8_t* pixel = pattern->bytes.data() + pattern->rowBytes * 2 + 5 * 4;
    EXPECT_EQ(std::vector<int>(pixel, pixel + 4), (std::vector<int>{5, 3, 2, 0xff}));
}

TEST_F(ImageFolderCamera, EmptyFoldersAreRefusedAndUnreadableImagesShowThePattern)
{
    media::CaptureDevice camera("Front Camera", true);
    // Must run before any image is written, while the folder is still empty.
    EXPECT_FALSE(camera.setImageFolder(folder));
    EXPECT_FALSE(camera.setImageFolder(folder + "/missing"));
    EXPECT_EQ(media::ListImageFiles(folder + "/missing"), std::vector<std::string>{});

    std::ofstream(folder + "/a.png") << "not a png";
    WriteSolidBmp(folder + "/b.bmp", 4, 4, 1, 2, 3);
    ASSERT_TRUE(camera.setImageFolder(folder));
    std::shared_ptr<const media::ImageBuffer> broken = camera.CaptureFrame(8, 8);
    ASSERT_NE(broken, nullptr);
    // Byte 1 would be about 2, the green of b.bmp, had the unreadable file been skipped.
    EXPECT_EQ(broken->bytes[1], 0) << "the test pattern of the first frame";
    // The next capture moves on to b.bmp, with red 3; the pattern would hold row 0 here.
    EXPECT_NEAR(camera.CaptureFrame(8, 8)->bytes[2], 3, 1);
}
}  // namespace
