// The output texture of a procedural material on the recording device: the
// placeholder, baked pixels (checked against their parameters), generated
// outputs uploaded into the same device texture or a new one, the CPU copy
// of readable outputs and its read-back, and the stored form.
#include <gtest/gtest.h>

#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Procedural/Tests/ProceduralTestSupport.h"
#include "Runtime/Shaders/Textures/Tests/TextureFixtures.h"

namespace
{
// w x h RGBA32 texels, each different.
std::vector<uint8_t> Distinct(int w, int h)
{
  std::vector<uint8_t> bytes;
  // Bytes wrap at 256, but green, 255 - i, is by itself different for up to 256 texels, which
  // covers the 8 x 8 images used here. Texel 1 is {13, 254, 36, 255}.
  for (int i = 0; i < w * h; ++i)
    bytes.insert(bytes.end(), {uint8_t(i * 13), uint8_t(255 - i), uint8_t(i * 29 + 7), 255});
  return bytes;
}

// A test gets its texture from Loaded, which has already caused one upload by the time it returns,
// then attaches a material with Owner where readability matters and pushes generated pixels with
// Upload. Upload counts therefore start at one unless the test clears device.uploads first.
class ProceduralTextureTest : public ProceduralTest
{
protected:
  // A texture stored with `format` (the output's Format) and baked pixels,
  // read back from its file and awoken as the loader does.
  ProceduralTexture& Loaded(int format, std::vector<uint8_t> baked = {}, TextureParameters parameters = {})
  {
    // The source exists only to be written out. The texture under test is a second object, so its
    // name, format and pixels can have come only from the stored bytes.
    ProceduralTexture& source = New<ProceduralTexture>();
    source.SetName("Bricks_Diffuse");
    source.GetOutputInfo().format = format;
    source.SetBakedData(std::move(baked), parameters);
    const std::vector<UInt8> file = WriteObjectFixture(source);
    ProceduralTexture& texture = New<ProceduralTexture>();
    EXPECT_TRUE(ReadFixture(file, texture));
    // Awaking is the step that sends the baked pixels, or the placeholder, to the device. Tests
    // that look at device.uploads depend on it.
    texture.AwakeAfterLoad(0);
    return texture;
  }
  // A readable (or not) material owning the texture.
  ProceduralMaterial& Owner(ProceduralTexture& texture, bool readable)
  {
    ProceduralMaterial& material = New<ProceduralMaterial>();
    material.SetName("Bricks");
    // This assigns the whole flag word, so readability is the only flag the material can have
    // afterwards.
    material.GetSubstanceData().m_Flags = readable ? uint32_t(kSubstanceReadable) : 0u;
    texture.SetSubstanceMaterial(&material);
    return material;
  }
  void Upload(ProceduralTexture& texture, const std::vector<uint8_t>& pixels, int w, int h, int mips)
  {
    // The struct holds a bare pointer into the vector, so the pixels must stay alive until the
    // upload returns. The mip count is passed on as given, and 0 asks for the full chain.
    SubstanceOutputTexture output{pixels.data(), w, h, mips};
    texture.UploadSubstanceOutput(output);
  }
};

TEST_F(ProceduralTextureTest, WithoutBakedPixelsTheOneTexelPlaceholderIsShown)
{
  ProceduralTexture& texture = Loaded(1);
  ASSERT_EQ(device.uploads.size(), 1u);
  const RecordedUpload& upload = device.uploads[0];
  EXPECT_EQ(upload.id, texture.GetTextureID());
  // ARGB32 stores alpha first, so these four bytes are one opaque blue texel.
  EXPECT_EQ(upload.bytes, (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF}));
  EXPECT_EQ(upload.width, 1);
  EXPECT_EQ(upload.height, 1);
  EXPECT_EQ(upload.format, kTexFormatARGB32);
  EXPECT_EQ(upload.mipCount, 1);
  EXPECT_EQ(upload.flags, 1u);
  EXPECT_EQ(texture.GetOutputInfo().uploadState, kSubstanceUploadPlaceholder);
  EXPECT_EQ(texture.GetOutputInfo().flags, uint32_t(kSubstanceOutputUploaded));
  EXPECT_EQ(texture.GetOutputInfo().textureInstanceID, texture.GetInstanceID());
  // The output's own format is already settled as RGBA32 although the placeholder on the device is
  // ARGB32; the two are independent.
  EXPECT_EQ(texture.GetOutputInfo().textureFormat, kTexFormatRGBA32);
  // The placeholder's 1 x 1 size is not reported as the size of the texture's data.
  EXPECT_EQ(texture.GetDataWidth(), 0);
  // An upload state already set keeps what the device holds.
  texture.AwakeAfterLoad(0);
  EXPECT_EQ(device.uploads.size(), 1u);
}

TEST_F(ProceduralTextureTest, BakedPixelsUploadOnceAndAreNotKept)
{
  const std::vector<uint8_t> baked = Distinct(4, 4);
  ProceduralTexture& texture = Loaded(1, baked, {4, 4, 1, kTexFormatRGBA32});
  ASSERT_EQ(device.uploads.size(), 1u);
  EXPECT_EQ(device.uploads[0].bytes, baked);
  EXPECT_EQ(device.uploads[0].flags, 2u);
  EXPECT_EQ(device.uploads[0].format, kTexFormatRGBA32);
  EXPECT_EQ(texture.GetOutputInfo().uploadState, kSubstanceUploadBaked);
  EXPECT_EQ(texture.GetDataWidth(), 4);
  EXPECT_EQ(texture.CountMipmaps(), 1);
  EXPECT_FALSE(texture.HasMipMap());
  // The texel size is the reciprocal of the width: 1 / 4 = 0.25.
  EXPECT_FLOAT_EQ(texture.GetTexelSizeX(), 0.25f);
  EXPECT_TRUE(texture.GetBakedData().empty());
  // With the bytes gone, nothing can be read back.
  Owner(texture, true);
  // 4 x 4 texels of 4 bytes need 64 bytes, in rows of 16. The destination matches the texture in
  // size and format, so the missing pixels are the only reason left for the extraction to fail.
  std::vector<uint8_t> pixels(64);
  ImageRef dest(4, 4, 16, kTexFormatRGBA32, pixels.data());
  log->messages.clear();
  EXPECT_FALSE(texture.ExtractImage(dest));
  EXPECT_EQ(log->messages, (std::vector<std::string>{"Texture data not accessible."}));
  EXPECT_EQ(log->instanceIDs, (std::vector<int>{texture.GetInstanceID()}));
}

TEST_F(ProceduralTextureTest, BakedPixelsThatDoNotFitTheirParametersShowThePlaceholder)
{
  // Each row breaks one rule. A 4 x 4 RGBA32 image takes 64 bytes, so 63 is one short; three mips
  // take 64 + 16 + 4 = 84, so 64 is short again. The chain 4, 2, 1 has three levels, so a count of
  // four is refused even with 4096 bytes at hand.
  struct Case
  {
    const char* what;
    size_t bytes;
    TextureParameters parameters;
  } cases[] = {
      {"fewer bytes than the size", 63, {4, 4, 1, kTexFormatRGBA32}},
      {"fewer bytes than the mips", 64, {4, 4, 3, kTexFormatRGBA32}},
      {"no format", 64, {4, 4, 1, ProceduralTexture::kNoFormat}},
      {"format past the table", 64, {4, 4, 1, 200}},
      {"more mips than the size has", 4096, {4, 4, 4, kTexFormatRGBA32}},
      {"negative height", 64, {4, -4, 1, kTexFormatRGBA32}},
  };
  for (const Case& c : cases)
  {
    // Uploads and messages are cleared for each case, so the counts of one below belong to this
    // case's texture alone.
    device.uploads.clear();
    log->messages.clear();
    ProceduralTexture& texture = Loaded(1, std::vector<uint8_t>(c.bytes, 0x55), c.parameters);
    ASSERT_EQ(device.uploads.size(), 1u) << c.what;
    EXPECT_EQ(device.uploads[0].bytes, (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF})) << c.what;
    EXPECT_EQ(texture.GetOutputInfo().uploadState, kSubstanceUploadPlaceholder) << c.what;
    ASSERT_EQ(log->messages.size(), 1u) << c.what;
    EXPECT_EQ(log->modes[0], kObjectLogError);
    EXPECT_NE(log->messages[0].find("do not match their parameters"), std::string::npos) << log->messages[0];
  }
}

TEST_F(ProceduralTextureTest, AnOutputOfTheSameShapeGoesIntoTheSameDeviceTexture)
{
  ProceduralTexture& texture = Loaded(1);
  const std::vector<uint8_t> small = Distinct(4, 4), large = Distinct(8, 8);
  std::vector<uint8_t> chain = Distinct(4, 4);
  // The 64 bytes of the top level are extended to the full chain, 64 + 16 + 4 = 84 bytes. The two
  // smaller levels are filled with 0x44.
  chain.resize(CalculateImageSizeWithMips(4, 4, kTexFormatRGBA32), 0x44);
  // The steps run on one texture and their order matters: whether a step recreates the device
  // texture depends on the shape the step before it left. The first replaces the 1 x 1
  // placeholder. The last passes 3 mips after a step that passed 0, and must count as the same
  // shape because 0 was resolved to 3.
  struct Step
  {
    const char* what;
    const std::vector<uint8_t>* pixels;
    int w, h, mips;
    bool recreated;
    int uploadedMips;
  } steps[] = {
      {"first output", &small, 4, 4, 1, true, 1},
      {"same shape", &small, 4, 4, 1, false, 1},
      {"larger", &large, 8, 8, 1, true, 1},
      {"mips added (0 = full chain)", &chain, 4, 4, 0, true, 3},
      {"same full chain", &chain, 4, 4, 3, false, 3},
  };
  for (const Step& s : steps)
  {
    device.calls.clear();
    device.uploads.clear();
    Upload(texture, *s.pixels, s.w, s.h, s.mips);
    // An output of unchanged shape is uploaded over the existing texture and its parameters are
    // set again. When the size or mip count changes, the old device texture has to be deleted
    // before the upload.
    std::vector<std::string> expected = {"upload2D", "params"};
    if (s.recreated)
      expected.insert(expected.begin(), "delete");
    EXPECT_EQ(device.calls, expected) << s.what;
    ASSERT_EQ(device.uploads.size(), 1u);
    // The upload flags tell the two paths apart: 2 when the texture is created anew, as for baked
    // pixels, and 0 when its contents are replaced in place.
    EXPECT_EQ(device.uploads[0].flags, s.recreated ? 2u : 0u) << s.what;
    EXPECT_EQ(device.uploads[0].mipCount, s.uploadedMips) << s.what;
    // The expected size uses the resolved mip count, not the one passed in. A 4 x 4 output gives
    // 64 bytes with one level and 84 with three; the 8 x 8 output gives 256.
    EXPECT_EQ(device.uploads[0].bytes.size(),
              size_t(CalculateImageMipMapSize(s.w, s.h, kTexFormatRGBA32, s.uploadedMips)));
    EXPECT_EQ(texture.CountMipmaps(), s.uploadedMips);
    EXPECT_EQ(texture.GetOutputInfo().uploadState, kSubstanceUploadGenerated);
  }
}

TEST_F(ProceduralTextureTest, AReadableRawOutputKeepsACopyThatReadsBack)
{
  ProceduralTexture& texture = Loaded(1);
  // The material must be attached and readable before the upload, since that is when the CPU copy
  // is kept or dropped.
  Owner(texture, true);
  const std::vector<uint8_t> pixels = Distinct(4, 2);
  Upload(texture, pixels, 4, 2, 1);
  EXPECT_EQ(texture.GetBakedData(), pixels);
  std::vector<uint8_t> rgba(32);
  ImageRef dest(4, 2, 16, kTexFormatRGBA32, rgba.data());
  ASSERT_TRUE(texture.ExtractImage(dest));
  EXPECT_EQ(rgba, pixels);
  // Another format goes through a temporary RGBA32 image.
  std::vector<uint8_t> argb(32);
  ImageRef argbDest(4, 2, 16, kTexFormatARGB32, argb.data());
  ASSERT_TRUE(texture.ExtractImage(argbDest));
  // The first texel is RGBA {0, 255, 7, 255}, so it must arrive as {255, 0, 255, 7}, with alpha
  // moved to the front.
  EXPECT_EQ((std::vector<uint8_t>(argb.begin(), argb.begin() + 4)),
            (std::vector<uint8_t>{pixels[3], pixels[0], pixels[1], pixels[2]}));
  EXPECT_TRUE(log->messages.empty());
}

TEST_F(ProceduralTextureTest, ReadingPixelsWarnsWhenTheOutputIsNotRawOrTheMaterialNotReadable)
{
  // Format 1 is the raw one. The first two rows fail on the format although the material is
  // readable, and the third fails on readability although the format is raw, so each warning is
  // reached by its own condition.
  struct Case
  {
    int format;
    bool readable;
    const char* warning;
  } cases[] = {
      {0, true, "Substance Bricks should be set to RAW in order to use GetPixels32 on its texture outputs."},
      {3, true, "Substance Bricks should be set to RAW in order to use GetPixels32 on its texture outputs."},
      {1, false, "The isReadable property of Substance Bricks should be set to true in order to use GetPixels32 on "
                 "its texture outputs."},
  };
  for (const Case& c : cases)
  {
    ProceduralTexture& texture = Loaded(c.format);
    Owner(texture, c.readable);
    // The byte count follows the texture format the output was given, because format 0 is
    // compressed and takes fewer bytes than RGBA32.
    const std::vector<uint8_t> pixels(CalculateImageSize(4, 4, texture.GetOutputInfo().textureFormat), 0x20);
    Upload(texture, pixels, 4, 4, 1);
    // A compressed output keeps no CPU copy even when the material is readable.
    EXPECT_EQ(texture.GetBakedData().empty(), c.format != 3 || !c.readable) << c.format;
    // Cleared after loading and uploading, so that only what the read itself logs is compared.
    log->messages.clear();
    log->modes.clear();
    std::vector<uint8_t> rgba(64);
    ImageRef dest(4, 4, 16, kTexFormatRGBA32, rgba.data());
    // Format 3 with a readable material does keep its bytes, as checked above, yet the read is
    // still refused. The refusal therefore rests on the format and not just on whether a copy
    // exists.
    EXPECT_FALSE(texture.ReadBakedPixels32(dest));
    EXPECT_EQ(log->messages, (std::vector<std::string>{c.warning}));
    EXPECT_EQ(log->modes, (std::vector<int>{kObjectLogScriptWarning}));
  }
}

TEST_F(ProceduralTextureTest, TheOutputFormatFollowsFormatAndUsage)
{
  // Formats 0 and 2 select PVRTC with and without alpha, while 1 and 3 give RGBA32. The last row
  // shows usage taking precedence: format 0 with usage 3 becomes RGBA32 instead of PVRTC.
  struct Case
  {
    int format, usage, textureFormat;
  } cases[] = {{0, 0, kTexFormatPVRTC_RGBA_4BPP}, {2, 0, kTexFormatPVRTC_RGB_4BPP}, {1, 0, kTexFormatRGBA32},
               {3, 0, kTexFormatRGBA32}, {0, 3, kTexFormatRGBA32}};
  for (const Case& c : cases)
  {
    ProceduralTexture& texture = New<ProceduralTexture>();
    texture.GetOutputInfo().format = c.format;
    texture.SetUsageMode(c.usage);
    // The threaded half of awaking is enough to settle the texture format; the main-thread half is
    // not called here.
    texture.AwakeAfterLoadThreaded();
    EXPECT_EQ(texture.GetOutputInfo().textureFormat, c.textureFormat) << c.format << " " << c.usage;
    EXPECT_EQ(texture.GetOutputInfo().usageMode, c.usage);
  }
}

TEST_F(ProceduralTextureTest, StoredFieldsRoundTripAndAFormatAboveThreeReadsAsZero)
{
  ProceduralTexture& source = New<ProceduralTexture>();
  // This is a reference into the source, so the assignments below change what gets written, and
  // the effect of writing on the format can be seen through it.
  SubstanceOutputInfo& info = source.GetOutputInfo();
  info.linkedUID = 0x11111111;
  info.storedUID = 0xC0000002;
  info.linkedAlphaSourceUID = 5;
  info.storedAlphaSourceUID = 6;
  info.type = 3;
  info.alphaSource = 2;
  info.alphaSourceIsGrayscale = false;
  info.alphaSourceIsInverted = true;
  info.mipmaps = 4;
  info.format = 7;
  source.SetSubstanceMaterialReference(PPtr<ProceduralMaterial>::FromInstanceID(0));
  source.SetBakedData(Distinct(2, 2), {2, 2, 1, kTexFormatRGBA32});
  source.SetUsageMode(2);
  for (bool bigEndian : {false, true})
  {
    // Writing resets the format to 0, so it is set to 7 again; otherwise the second byte order
    // would store a plain 0 and prove nothing.
    info.format = 7;
    const std::vector<UInt8> file = WriteObjectFixture(source, bigEndian);
    EXPECT_EQ(info.format, 0); // written as 7, cleared afterwards
    ProceduralTexture& read = New<ProceduralTexture>();
    ASSERT_TRUE(ReadFixture(file, read));
    const SubstanceOutputInfo& got = read.GetOutputInfo();
    EXPECT_EQ(got.format, 0) << bigEndian;
    EXPECT_EQ(got.linkedUID, 0x11111111u);
    EXPECT_EQ(got.storedUID, 0xC0000002u);
    EXPECT_EQ(got.linkedAlphaSourceUID, 5u);
    EXPECT_EQ(got.storedAlphaSourceUID, 6u);
    EXPECT_EQ(got.type, 3);
    EXPECT_EQ(got.alphaSource, 2);
    EXPECT_FALSE(got.alphaSourceIsGrayscale);
    EXPECT_TRUE(got.alphaSourceIsInverted);
    EXPECT_EQ(got.mipmaps, 4);
    // The texture was read but not awoken, so the baked bytes are still there. Awaking would
    // upload and drop them.
    EXPECT_EQ(read.GetBakedData(), Distinct(2, 2));
    EXPECT_EQ(read.GetBakedParameters().width, 2);
    EXPECT_EQ(read.GetUsageMode(), 2);
  }
  EXPECT_EQ(FindRunningField(source, "m_SubstanceTextureUID").type, "UInt64");
  EXPECT_EQ(FindRunningField(source, "m_SubstanceMaterial").type, "PPtr<ProceduralMaterial>");
}

TEST_F(ProceduralTextureTest, AClonePointsAtItsMaterialAndRebindsAfterItsFirstOutput)
{
  ProceduralTexture& source = Loaded(1);
  source.SetUsageMode(2);
  ProceduralMaterial& material = New<ProceduralMaterial>();
  ProceduralTexture* clone = ProceduralTexture::CloneForMaterial(source, &material);
  ASSERT_NE(clone, nullptr);
  ProceduralTexture& texture = *clone;
  // The source is destroyed before anything is compared, so the clone must hold its own name and
  // usage and cannot lean on the source object.
  Destroy(source);
  EXPECT_STREQ(texture.GetName(), "Bricks_Diffuse");
  EXPECT_EQ(texture.GetSubstanceMaterial().GetInstanceID(), material.GetInstanceID());
  EXPECT_EQ(texture.GetCachedMaterial(), &material);
  EXPECT_EQ(texture.GetUsageMode(), 2);
  EXPECT_NE(texture.GetSourceTextureID(), 0u);
  // The clone starts with the rebind flag set. The first generated output clears it, so the
  // rebinding is asked for once and not on each later upload.
  EXPECT_NE(texture.GetOutputInfo().flags & kSubstanceOutputRebindAfterUpload, 0u);
  Upload(texture, Distinct(2, 2), 2, 2, 1);
  EXPECT_EQ(texture.GetOutputInfo().flags & kSubstanceOutputRebindAfterUpload, 0u);
  // The clone was made by CloneForMaterial and not by the fixture's New, so the test destroys it
  // itself.
  DestroyObjectByInstanceID(texture.GetInstanceID());
}
} // namespace
