/*
 * Checks that textures survive being written to a serialized file and read back, in both byte
 * orders, and that damaged records are refused. A test fills in a stored record or a live texture,
 * turns it into file bytes with the fixture writers, reads those into a new texture through
 * ReadFixture, and compares fields, pixels or the rewritten bytes. ReadFixture succeeds whenever
 * the file opens, so a refused record has to be detected through the log and the state of the
 * texture.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Shaders/Textures/Tests/TextureFixtures.h"
#include "Runtime/Shaders/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
std::vector<uint8_t> ImageBytes(const Texture2D& texture)
{
  // The data is used without a null check, so a test whose record may be refused has to look at
  // GetImageData() first.
  const SharedTextureData* data = texture.GetImageData();
  return std::vector<uint8_t>(data->GetData(), data->GetData() + data->GetDataSize());
}

TEST_F(TextureTest, AStoredTextureRoundTripsByteForByte)
{
  Texture2D& source = New<Texture2D>();
  source.SetName("Checker");
  ASSERT_TRUE(source.InitTexture(8, 4, kTexFormatRGBA32, kTextureInitMipMaps));
  ImageRef top;
  ASSERT_TRUE(source.GetWritableImageRef(top, 0, 0));
  for (int i = 0; i < 8 * 4 * 4; ++i)
    top.GetImageData()[i] = uint8_t(i);
  source.SetWrapMode(1);
  source.SetAnisoLevel(3);
  const std::vector<UInt8> file = WriteObjectFixture(source);

  Texture2D& copy = New<Texture2D>();
  ASSERT_TRUE(ReadFixture(file, copy));
  EXPECT_EQ(ImageBytes(copy), ImageBytes(source));
  // 8x4 halves to 4x2, 2x1 and 1x1. The loop above wrote only the 128 bytes of the top level, so
  // the lower ones still hold their initial fill.
  EXPECT_EQ(copy.CountMipmaps(), 4);
  EXPECT_EQ(copy.GetWrapMode(), 1);
  EXPECT_EQ(WriteObjectFixture(copy), file);
}

TEST_F(TextureTest, AVersion1TextureTakesItsMipCountFromTheMipMapSwitch)
{
  struct Case
  {
    bool mipMap;
    // With the switch on, a 4x4 texture gets its full chain of three levels. With it off the count
    // is 1, yet all 84 stored bytes are still kept.
    int expected;
  } cases[] = {{true, 3}, {false, 1}};
  for (const Case& c : cases)
  {
    StoredTexture2D stored;
    stored.version = 1;
    stored.mipMap = c.mipMap;
    stored.completeImageSize = 84; // 4 x 4, 2 x 2 and 1 x 1 RGBA32
    stored.bytes.assign(84, 0x33);
    Texture2D& texture = New<Texture2D>();
    ASSERT_TRUE(ReadFixture(WriteRecordFixture(stored, Texture2D::kClassID, "Texture2D"), texture));
    ASSERT_NE(texture.GetImageData(), nullptr);
    EXPECT_EQ(texture.CountMipmaps(), c.expected);
    EXPECT_EQ(ImageBytes(texture), std::vector<uint8_t>(84, 0x33));
  }
}

TEST_F(TextureTest, AByteSwappedFileSwapsSixteenAndThirtyTwoBitUnits)
{
  struct Case
  {
    // The bytes count up from 0, so a swap is visible: a two-byte unit turns 00 01 02 03 into 01
    // 00 03 02. Formats made of single bytes have no order to change.
    int format;
    int unit; // 0: taken as stored
  } cases[] = {{kTexFormatARGB4444, 2}, {kTexFormatRGB565, 2}, {kTexFormatRGBA4444, 2}, {kTexFormatARGBFloat, 4},
               {kTexFormatRGBA32, 0}, {kTexFormatRGB24, 0}};
  for (const Case& c : cases)
  {
    const int size = int(CalculateImageSize(2, 2, c.format));
    StoredTexture2D stored;
    stored.width = stored.height = 2;
    stored.format = c.format;
    stored.completeImageSize = size;
    stored.bytes.resize(size);
    for (int i = 0; i < size; ++i)
      stored.bytes[i] = UInt8(i);
    Texture2D& texture = New<Texture2D>();
    ASSERT_TRUE(ReadFixture(WriteRecordFixture(stored, Texture2D::kClassID, "Texture2D", true), texture));
    std::vector<uint8_t> expected = stored.bytes;
    // The test for a unit of 0 belongs in the loop condition: without it, i would never advance.
    for (int i = 0; c.unit != 0 && i < size; i += c.unit)
      std::reverse(expected.begin() + i, expected.begin() + i + c.unit);
    EXPECT_EQ(ImageBytes(texture), expected) << "format " << c.format;
    // Written big-endian again, the object's bytes are the ones it was read from.
    ObjectTransferTarget written(texture);
    TransferTargetFor<StoredTexture2D> original(stored, Texture2D::kClassID, "Texture2D");
    // Equal bytes here mean that writing undoes the swap made on reading.
    EXPECT_EQ(WriteObjectBytes(written, 0, true, nullptr), WriteObjectBytes(original, 0, true, nullptr));
  }
}

TEST_F(TextureTest, DamagedTexturesAreRefusedAndTheTextureIsKept)
{
  struct Case
  {
    const char* what;
    // Each function damages a default record, which is otherwise a valid 4x4 RGBA32 texture of 64
    // bytes. The 16384 cases use an image size that does match their edges, 16384 * 16384 * 4 =
    // 0x40000000, so that the total over six images or the absent bytes are what is wrong.
    void (*damage)(StoredTexture2D&);
  } cases[] = {
      {"format 200", [](StoredTexture2D& s) { s.format = 200; }},
      {"no images", [](StoredTexture2D& s) { s.imageCount = 0; }},
      {"seven images", [](StoredTexture2D& s) { s.imageCount = 7; }},
      {"image size below its pixels", [](StoredTexture2D& s) { s.completeImageSize = 48; }},
      {"images past 32 bits",
       [](StoredTexture2D& s) { s.width = s.height = 16384, s.completeImageSize = 0x40000000, s.imageCount = 6; }},
      {"image size above its levels", [](StoredTexture2D& s) { s.completeImageSize = 0x40000000; }},
      // A record of a few bytes declaring a gigabyte: refused before anything is allocated.
      {"images without their bytes",
       [](StoredTexture2D& s) { s.width = s.height = 16384, s.completeImageSize = 0x40000000, s.bytes.clear(); }},
      {"more bytes than images", [](StoredTexture2D& s) { s.bytes.resize(200, 0x11); }},
      {"negative width", [](StoredTexture2D& s) { s.width = -4; }},
      {"mips beyond the size", [](StoredTexture2D& s) { s.mipCount = 9; }},
  };
  for (const Case& c : cases)
  {
    Texture2D& texture = New<Texture2D>();
    // The starting texture differs from the record in both size and format, so a field taken over
    // from a refused record would show in the checks below.
    ASSERT_TRUE(texture.InitTexture(2, 2, kTexFormatAlpha8, 0));
    log->messages.clear();
    log->instanceIDs.clear();
    StoredTexture2D stored;
    c.damage(stored);
    ASSERT_TRUE(ReadFixture(WriteRecordFixture(stored, Texture2D::kClassID, "Texture2D"), texture));
    ASSERT_EQ(log->messages.size(), 1u) << c.what;
    EXPECT_NE(log->messages[0].find("damaged"), std::string::npos) << log->messages[0];
    EXPECT_EQ(log->instanceIDs[0], texture.GetInstanceID());
    EXPECT_EQ(texture.GetDataWidth(), 2) << c.what;
    EXPECT_EQ(texture.GetImageData()->GetFormat(), kTexFormatAlpha8) << c.what;
  }
}

// A short record is read with the rest of its images filled, as long as
// what it leaves out stays within the shortfall limit.
TEST_F(TextureTest, FewerStoredBytesThanImagesLeaveTheRestFilled)
{
  const struct
  {
    // 16 of 64 bytes are stored, so 48 are missing. A limit of 48 still allows that and 47 does
    // not, which makes the limit inclusive.
    uint64_t limit;
    bool read;
  } cases[] = {{kDefaultStoredImageShortfallLimit, true}, {48, true}, {47, false}};
  // The limit is shared by all reads, so the value found here is put back at the end.
  const uint64_t saved = GetStoredImageShortfallLimit();
  for (const auto& c : cases)
  {
    SetStoredImageShortfallLimit(c.limit);
    log->messages.clear();
    StoredTexture2D stored;
    stored.bytes.resize(16); // of 64
    Texture2D& texture = New<Texture2D>();
    ASSERT_TRUE(ReadFixture(WriteRecordFixture(stored, Texture2D::kClassID, "Texture2D"), texture));
    ASSERT_EQ(texture.GetImageData() != nullptr, c.read) << c.limit;
    if (!c.read)
    {
      ASSERT_EQ(log->messages.size(), 1u);
      EXPECT_NE(log->messages[0].find("image bytes missing from the file"), std::string::npos) << log->messages[0];
      // There is no image data in this case, and ImageBytes would dereference null.
      continue;
    }
    const std::vector<uint8_t> bytes = ImageBytes(texture);
    EXPECT_EQ(bytes[15], 0x11);
    // Byte 15 is the last one stored, and byte 16 is the first to hold the fill.
    EXPECT_EQ(bytes[16], 0xCD);
    EXPECT_TRUE(log->messages.empty());
  }
  SetStoredImageShortfallLimit(saved);
}
} // namespace

namespace
{
// A RenderTexture as stored: the depth format comes before the colour format.
struct StoredRenderTexture
{
  std::string name = "Stored";
  // The two formats have different values, so reading them in the wrong order would fail the test.
  int width = 320, height = 200, antiAliasing = 4, depthFormat = 1, colorFormat = 2;
  bool mipMap = false, generateMips = true, sRGB = true;
  GLTextureSettings settings;

  static const char* GetTypeString() { return "RenderTexture"; }
  template<class T>
  void Transfer(T& transfer)
  {
    transfer.Transfer(name, "m_Name", 0x1);
    transfer.Transfer(width, "m_Width");
    transfer.Transfer(height, "m_Height");
    transfer.Transfer(antiAliasing, "m_AntiAliasing");
    transfer.Transfer(depthFormat, "m_DepthFormat");
    transfer.Transfer(colorFormat, "m_ColorFormat");
    transfer.Transfer(mipMap, "m_MipMap");
    transfer.Transfer(generateMips, "m_GenerateMips");
    transfer.Transfer(sRGB, "m_SRGB");
    // Pads after the three bools, so the settings start on an aligned offset. The calls in this
    // method define the layout, and their order must match what RenderTexture reads.
    transfer.Align();
    transfer.Transfer(settings, "m_TextureSettings");
  }
};

TEST_F(TextureTest, AStoredRenderTextureRoundTripsInBothByteOrders)
{
  for (bool bigEndian : {false, true})
  {
    StoredRenderTexture stored;
    // Three different values, so that settings read into each other's place are noticed.
    stored.settings.m_FilterMode = 2;
    stored.settings.m_Aniso = 3;
    stored.settings.m_WrapMode = 1;
    const std::vector<UInt8> file = WriteRecordFixture(stored, RenderTexture::kClassID, "RenderTexture", bigEndian);
    RenderTexture& texture = New<RenderTexture>();
    ASSERT_TRUE(ReadFixture(file, texture));
    EXPECT_STREQ(texture.GetName(), "Stored");
    EXPECT_EQ(texture.GetWidth(), 320);
    EXPECT_EQ(texture.GetHeight(), 200);
    EXPECT_EQ(texture.GetAntiAliasing(), 4);
    EXPECT_EQ(texture.GetDepthFormat(), 1);
    EXPECT_EQ(texture.GetColorFormat(), 2);
    EXPECT_FALSE(texture.GetMipMap());
    EXPECT_TRUE(texture.GetSRGBReadWrite());
    EXPECT_EQ(texture.GetFilterMode(), 2);
    EXPECT_EQ(texture.GetAnisoLevel(), 3);
    // Comparing whole files also covers generateMips, which none of the getters above check.
    EXPECT_EQ(WriteObjectFixture(texture, bigEndian), file) << bigEndian;
  }
}
} // namespace
