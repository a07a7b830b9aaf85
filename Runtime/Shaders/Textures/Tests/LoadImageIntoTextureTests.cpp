#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Image/Image.h"
#include "Runtime/Image/JpegDecoder.h"
#include "Runtime/Image/Tests/ImageFileFixtures.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/LoadImageIntoTexture.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Shaders/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
bool Load(Texture2D& texture, const std::vector<uint8_t>& bytes, bool makeNonReadable = false)
{
  return LoadImageIntoTexture(texture, bytes.empty() ? nullptr : bytes.data(), uint32_t(bytes.size()),
                              makeNonReadable);
}

const uint8_t* TexturePixel(const Texture2D& texture, int x, int y)
{
  const SharedTextureData& data = *texture.GetImageData();
  return data.GetData() + (size_t(y) * data.GetWidth() + x) * GetBytesPerPixel(data.GetFormat());
}

TEST_F(TextureTest, PngLoadsAsARGB32WithTheTopFileRowLast)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(Load(texture, fixtures::MakeGradientPng(4, 3)));
  ASSERT_EQ(texture.GetImageData()->GetFormat(), kTexFormatARGB32);
  EXPECT_EQ(texture.GetDataWidth(), 4);
  EXPECT_EQ(texture.GetDataHeight(), 3);
  for (int row = 0; row < 3; ++row)
  {
    const uint8_t* p = TexturePixel(texture, 2, 2 - row); // file row `row`
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 2 * 16);
    EXPECT_EQ(p[2], row * 16);
  }
}

TEST_F(TextureTest, JpegLoadsAsRGB24)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(Load(texture, fixtures::MakeTwoBandJpeg(16, 16)));
  ASSERT_EQ(texture.GetImageData()->GetFormat(), kTexFormatRGB24);
  EXPECT_GT(TexturePixel(texture, 3, 15)[0], 240); // the red top of the file
  EXPECT_GT(TexturePixel(texture, 3, 0)[2], 240);  // the blue bottom
}

TEST_F(TextureTest, AMatchingTextureTakesTheImageWithoutReinitialising)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(texture.InitTexture(64, 64, kTexFormatARGB32, 0));
  const SharedTextureData* before = texture.GetImageData();
  ASSERT_TRUE(Load(texture, fixtures::MakeGradientPng(64, 64)));
  EXPECT_EQ(texture.GetImageData(), before);
  EXPECT_EQ(TexturePixel(texture, 3, 63)[1], 3 * 16);
}

// Data that does not decode shows the placeholder picture and reports false.
TEST_F(TextureTest, UndecodableDataLoadsThePlaceholderAndFails)
{
  const std::vector<uint8_t> png = fixtures::MakeGradientPng(16, 16);
  const std::vector<uint8_t> cases[] = {
      {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0},
      std::vector<uint8_t>(png.begin(), png.begin() + 60),
      {},
  };
  const char* bottomRows[] = {"WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW",
                              "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW"};
  for (const std::vector<uint8_t>& bytes : cases)
  {
    Texture2D& texture = New<Texture2D>();
    EXPECT_FALSE(Load(texture, bytes)) << bytes.size();
    ASSERT_EQ(texture.GetImageData()->GetFormat(), kTexFormatRGB24);
    ASSERT_EQ(texture.GetDataWidth(), 8);
    ASSERT_EQ(texture.GetDataHeight(), 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
      {
        const uint8_t* p = TexturePixel(texture, x, y);
        const bool red = bottomRows[y][x] == 'R';
        EXPECT_EQ(p[0], 255);
        EXPECT_EQ(p[1], red ? 0 : 255) << x << "," << y;
        EXPECT_EQ(p[2], red ? 0 : 255);
      }
  }
}

// Offset of the `n`th scan's marker (from 0) of a JPEG file.
size_t ScanMarker(const std::vector<uint8_t>& jpeg, int n)
{
  for (size_t at = 2; at + 1 < jpeg.size(); ++at)
    if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA && n-- == 0)
      return at;
  ADD_FAILURE() << "no scan " << n;
  return 0;
}

std::vector<uint8_t> Cut(const std::vector<uint8_t>& bytes, size_t size)
{
  return std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(size));
}

// What the decode finds wrong with a file, for a caller that names it: a PNG
// that does not decode fails with its fault; a JPEG cut short or with coded
// data cut by a marker still decodes as far as it goes, but says what it
// completed over.
TEST_F(TextureTest, DecodingNamesTheFaultOfADamagedFile)
{
  const std::vector<uint8_t> png = fixtures::MakeGradientPng(16, 16);
  const std::vector<uint8_t> jpeg = fixtures::MakeTwoBandJpeg(64, 64);
  const std::vector<uint8_t> progressive = fixtures::MakeTwoBandJpeg(64, 64, true);
  // Noise codes to more than the source's 64 KiB block: read in several.
  std::vector<uint8_t> noise(512 * 512 * 3);
  for (size_t i = 0; i < noise.size(); ++i)
    noise[i] = uint8_t((i * 2654435761u) >> 13);
  const std::vector<uint8_t> large = fixtures::MakeJpeg(512, 512, noise);
  ASSERT_GT(large.size(), 65536u * 2);
  std::vector<uint8_t> markerInScan = jpeg;
  markerInScan[ScanMarker(jpeg, 0) + 40] = 0xFF;
  markerInScan[ScanMarker(jpeg, 0) + 41] = 0xD9;
  const std::string endsEarly = ImageDecoder::kEndsEarlyProblem;
  struct Case
  {
    const char* what;
    std::vector<uint8_t> bytes;
    int width;  // of the decoded picture; 0: it does not decode
    std::string problem;
  } cases[] = {
      {"a PNG", png, 16, ""},
      {"a JPEG", jpeg, 64, ""},
      {"a progressive JPEG", progressive, 64, ""},
      {"a JPEG of several blocks", large, 512, ""},
      {"a PNG cut in its pixels", Cut(png, png.size() / 2), 0, endsEarly},
      {"a PNG without its end chunk", Cut(png, png.size() - 12), 0, endsEarly},
      {"a JPEG cut in its scan", Cut(jpeg, ScanMarker(jpeg, 0) + 40), 64, endsEarly},
      {"a JPEG of several blocks cut in its last", Cut(large, large.size() - 100), 512, endsEarly},
      {"a JPEG of several blocks cut at a block's end", Cut(large, 65536 * 2), 512, endsEarly},
      {"a JPEG without its end marker", Cut(jpeg, jpeg.size() - 2), 64, endsEarly},
      {"a progressive JPEG cut between scans", Cut(progressive, ScanMarker(progressive, 2)), 64, endsEarly},
      {"a JPEG cut inside its header", Cut(jpeg, 30), 0, endsEarly},
      {"a JPEG with a marker in its scan", markerInScan, 64, "Corrupt JPEG data: premature end of data segment"},
      {"a GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, 0, "the data is neither PNG nor JPEG"},
      {"nothing", {}, 0, "there is no data"},
  };
  for (const Case& c : cases)
  {
    Texture2D& texture = New<Texture2D>();
    std::string problem = "left over";
    EXPECT_EQ(DecodeImageIntoTexture(texture, c.bytes.empty() ? nullptr : c.bytes.data(), uint32_t(c.bytes.size()),
                                     problem),
              c.width > 0)
        << c.what;
    EXPECT_EQ(problem, c.problem) << c.what;
    if (c.width > 0)
    {
      EXPECT_EQ(texture.GetDataWidth(), c.width) << c.what;
    }
  }
}

// A JPEG cut short keeps what arrived of it (its top band, here), and the
// load says it is not the whole picture, as it does for data that does not
// decode; a whole JPEG loads true.
TEST_F(TextureTest, ACutJpegKeepsWhatDecodedAndLoadsFalse)
{
  const std::vector<uint8_t> jpeg = fixtures::MakeTwoBandJpeg(64, 64);
  Texture2D& whole = New<Texture2D>();
  EXPECT_TRUE(Load(whole, jpeg));
  Texture2D& cut = New<Texture2D>();
  EXPECT_FALSE(Load(cut, Cut(jpeg, ScanMarker(jpeg, 0) + 40)));
  EXPECT_EQ(cut.GetDataWidth(), 64);
  EXPECT_EQ(cut.GetImageData()->GetFormat(), kTexFormatRGB24);
  // The file's first rows decoded: the texture's last row matches the whole picture's.
  for (int channel = 0; channel < 3; ++channel)
    EXPECT_NEAR(TexturePixel(cut, 4, 63)[channel], TexturePixel(whole, 4, 63)[channel], 8) << channel;
}

TEST_F(TextureTest, LoadingCanMakeTheTextureUnreadable)
{
  Texture2D& texture = New<Texture2D>();
  EXPECT_TRUE(Load(texture, fixtures::MakeGradientPng(4, 4), true));
  EXPECT_FALSE(texture.IsReadable());
  EXPECT_TRUE(texture.IsUnreloadable());
}

// A picture that does not decode still shows: its placeholder is uploaded,
// and the result tells the caller it is not the picture.
TEST_F(TextureTest, LoadAndUploadUploadsThePictureOrItsPlaceholder)
{
  Texture2D& texture = New<Texture2D>();
  const std::vector<uint8_t> gif = {'G', 'I', 'F'};
  EXPECT_FALSE(LoadImageIntoTextureAndUpload(texture, gif.data(), uint32_t(gif.size()), false));
  ASSERT_EQ(device.uploads.size(), 1u);
  EXPECT_EQ(device.uploads[0].format, kTexFormatRGB24);
  EXPECT_EQ(device.uploads[0].width, 8);
  const std::vector<uint8_t> png = fixtures::MakeGradientPng(4, 4);
  EXPECT_TRUE(LoadImageIntoTextureAndUpload(texture, png.data(), uint32_t(png.size()), false));
  ASSERT_EQ(device.uploads.size(), 2u);
  EXPECT_EQ(device.uploads[1].format, kTexFormatARGB32);
}
}  // namespace
