/*
 * Checks how a mesh's channel layout and a mask of wanted channels become a vertex declaration. A
 * channel comes from the mesh's own streams, from a second layout that overrides it, from an
 * earlier texture coordinate set, or from default streams for the channels named in
 * implicitVertexChannels. The manager hands out one shared format per distinct layout, and each
 * format caches its declarations. AddDefaultVertexStreams must bind buffers in the same order in
 * which the declarations number the default streams, so one test checks both sides together.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/MeshVertexFormat.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"

namespace {

// Bit n stands for channel n, so these masks match the indices used on the channel arrays and
// declarations below.
constexpr uint32_t kPosition = 1u << 0, kNormal = 1u << 1, kColor = 1u << 2, kUV0 = 1u << 3, kUV1 = 1u << 4,
                   kTangent = 1u << 7;

// Position (3 floats) and UV0 (2 floats) in one stream of 20 bytes.
struct PositionUV0Layout
{
  ChannelInfo channels[kVertexChannelCount];
  PositionUV0Layout()
  {
    // The values are stream, byte offset, format and dimension. UV0 starts at 12, after three
    // 4-byte floats; channels not listed here stay invalid.
    channels[0] = {0, 0, 0, 3};
    channels[3] = {0, 12, 0, 2};
  }
};

// Keeps the device's default-channel mask at colour for the test, as the
// OpenGL ES device sets it.
class MeshVertexFormatTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The mask lives in the global capabilities and some tests replace it, so the old value is
    // kept for TearDown.
    saved = GetGpuCaps().implicitVertexChannels;
    GetGpuCaps().implicitVertexChannels = kColor;
  }
  void TearDown() override { GetGpuCaps().implicitVertexChannels = saved; }

  int saved = 0;
  TestGfxDevice device;
  // New for each test, so format IDs start again at 1.
  MeshVertexFormatManager manager;
};

TEST_F(MeshVertexFormatTest, MissingTexCoordReadsThePreviousSet)
{
  MeshVertexFormat* format = manager.GetVertexFormat(PositionUV0Layout().channels);
  // The layout has no UV1, so channel 4 gets UV0's place: stream 0, offset 12, two components.
  const auto& declaration = device.Declaration(format->GetVertexDeclaration(device, kPosition | kUV1));
  EXPECT_EQ(declaration[4].stream, 0);
  EXPECT_EQ(declaration[4].offset, 12);
  EXPECT_EQ(declaration[4].format, 0);
  EXPECT_EQ(declaration[4].dimension, 2);
  EXPECT_FALSE(declaration[3].IsValid()); // UV0 itself was not asked for
}

TEST_F(MeshVertexFormatTest, DefaultStreamsFollowTheLayoutsStreams)
{
  GetGpuCaps().implicitVertexChannels = kColor | kNormal | kTangent;
  MeshVertexFormat* format = manager.GetVertexFormat(PositionUV0Layout().channels);
  const auto& colorOnly = device.Declaration(format->GetVertexDeclaration(device, kPosition | kColor));
  // The layout uses stream 0 only, which makes 1 the first free stream for defaults.
  EXPECT_EQ(colorOnly[2].stream, 1);
  EXPECT_EQ(colorOnly[2].offset, 0);
  EXPECT_EQ(colorOnly[2].format, 2);
  EXPECT_EQ(colorOnly[2].dimension, 4);

  const auto& all = device.Declaration(format->GetVertexDeclaration(device, kPosition | kColor | kNormal | kTangent));
  EXPECT_EQ(all[1].stream, 1); // normal comes first and takes the first default stream
  EXPECT_EQ(all[7].stream, 1);
  // Normal and tangent share one default stream at offsets 0 and 4, while colour has another to
  // itself.
  EXPECT_EQ(all[1].offset, 0);
  EXPECT_EQ(all[7].offset, 4);
  EXPECT_EQ(all[2].stream, 2);

  MeshBuffers buffers;
  buffers.streamCount = 1;
  // The last two arguments are the wanted channels and those the mesh has. The mesh's one stream
  // plus two default streams makes three.
  ASSERT_TRUE(AddDefaultVertexStreams(device, buffers, 10, kPosition | kColor | kNormal | kTangent, kPosition | kUV0));
  ASSERT_EQ(buffers.streamCount, 3);
  // Stream numbers follow channel order, not buffer index: default buffer 1 serves the normal and
  // so comes before buffer 0 with the colour. This has to agree with the declaration above, or the
  // shader would read the wrong data.
  EXPECT_EQ(buffers.streams[1].buffer, device.GetDefaultVertexBuffer(1, 10));
  EXPECT_EQ(buffers.streams[2].buffer, device.GetDefaultVertexBuffer(0, 10));
  EXPECT_EQ(buffers.streams[2].stride, 8u);
}

TEST_F(MeshVertexFormatTest, TexCoordWithoutAnySetStaysAbsentUnlessTheDeviceSuppliesIt)
{
  ChannelInfo positionOnly[kVertexChannelCount];
  positionOnly[0] = {0, 0, 0, 3};
  MeshVertexFormat* format = manager.GetVertexFormat(positionOnly);
  EXPECT_FALSE(device.Declaration(format->GetVertexDeclaration(device, kPosition | kUV0))[3].IsValid());
  GetGpuCaps().implicitVertexChannels = kColor | kUV0;
  // A new format is needed because the first one has already cached a declaration for this mask,
  // made before the capabilities changed.
  MeshVertexFormat other(positionOnly, 99);
  const auto& declaration = device.Declaration(other.GetVertexDeclaration(device, kPosition | kUV0));
  // UV0 shares the default buffer with colour and sits behind its four bytes, even though colour
  // was not asked for.
  EXPECT_EQ(declaration[3].offset, 4);
  EXPECT_EQ(declaration[3].stream, 1);
}

TEST_F(MeshVertexFormatTest, EqualLayoutsShareOneFormatAndCachedDeclarations)
{
  // Each call passes a different temporary array, so formats can only be matched by the contents
  // of the layout.
  MeshVertexFormat* a = manager.GetVertexFormat(PositionUV0Layout().channels);
  MeshVertexFormat* b = manager.GetVertexFormat(PositionUV0Layout().channels);
  ChannelInfo positionOnly[kVertexChannelCount];
  positionOnly[0] = {0, 0, 0, 3};
  MeshVertexFormat* c = manager.GetVertexFormat(positionOnly);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->GetID(), 1);
  EXPECT_EQ(c->GetID(), 2);
  EXPECT_EQ(manager.GetFormatCount(), 2u);

  VertexDeclaration* first = a->GetVertexDeclaration(device, kPosition | kUV0);
  EXPECT_EQ(b->GetVertexDeclaration(device, kPosition | kUV0), first);
  // Both requests were served by a single declaration created on the device.
  EXPECT_EQ(device.declarations.size(), 1u);
  // The same mask with a second format is its own entry.
  VertexDeclaration* withSecond = a->GetVertexDeclaration(device, kPosition | kUV0, c);
  EXPECT_NE(withSecond, first);
  EXPECT_EQ(a->GetCachedDeclarationCount(), 2u);
}

TEST_F(MeshVertexFormatTest, SecondLayoutWinsAndTakesTheFollowingStreams)
{
  ChannelInfo extra[kVertexChannelCount];
  extra[2] = {0, 0, 2, 4};   // colours
  extra[3] = {0, 4, 0, 2};   // a second UV0 that replaces the mesh's
  MeshVertexFormat* mesh = manager.GetVertexFormat(PositionUV0Layout().channels);
  MeshVertexFormat* second = manager.GetVertexFormat(extra);
  // The second layout's stream 0 becomes stream 1, after the mesh's only stream. UV0 is in both
  // layouts, and the second one's is used.
  const auto& declaration = device.Declaration(mesh->GetVertexDeclaration(device, kPosition | kColor | kUV0, second));
  EXPECT_EQ(declaration[0].stream, 0);
  EXPECT_EQ(declaration[2].stream, 1);
  EXPECT_EQ(declaration[3].stream, 1);
  EXPECT_EQ(declaration[3].offset, 4);
}

TEST_F(MeshVertexFormatTest, DefaultStreamsNeverGoPastFour)
{
  GetGpuCaps().implicitVertexChannels = kColor | kNormal;
  MeshBuffers buffers;
  // Normal and colour need one default stream each, and 3 + 2 is over the limit of four: the call
  // fails and the count stays as it was. Colour alone fits exactly.
  buffers.streamCount = 3;
  EXPECT_FALSE(AddDefaultVertexStreams(device, buffers, 4, kPosition | kColor | kNormal, kPosition));
  EXPECT_EQ(buffers.streamCount, 3);
  EXPECT_TRUE(AddDefaultVertexStreams(device, buffers, 4, kPosition | kColor, kPosition));
  EXPECT_EQ(buffers.streamCount, 4);
}

TEST_F(MeshVertexFormatTest, StreamCountIsOnePastTheHighestStream)
{
  ChannelInfo none[kVertexChannelCount];
  // A layout without any valid channel still counts one stream.
  EXPECT_EQ(MeshVertexFormat(none).GetStreamCount(), 1);
  ChannelInfo twoStreams[kVertexChannelCount];
  twoStreams[0] = {0, 0, 0, 3};
  twoStreams[3] = {1, 0, 0, 2};
  EXPECT_EQ(MeshVertexFormat(twoStreams).GetStreamCount(), 2);
}

} // namespace
