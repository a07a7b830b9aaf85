/*
 * Checks a sprite's defaults, bounds, texture coordinates, outlines, stored form and destruction
 * against numbers worked out by hand. The fixture's SpriteOf gives a sprite whose units map to
 * pixels in a known way. AwakeAfterLoad turns vertex positions into texture coordinates and clears
 * the dirty flag, so tests set texture, transform and vertices before calling it. Structs with the
 * older field layout write version 1 records, which Sprite must still read. Destruction is
 * observed through a device and users that append to one shared list of calls.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Sprites/Tests/SpriteTestSupport.h"
#include "Runtime/Shaders/Textures/Tests/TextureFixtures.h"
#include "Runtime/Shaders/Textures/Tests/TextureTestSupport.h"

namespace
{
class SpriteTest : public TextureTest
{
protected:
  // A sprite showing the whole texture, pivot in the middle, 4 pixels per unit.
  Sprite& SpriteOf(Texture2D& texture)
  {
    Sprite& sprite = New<Sprite>();
    const Rectf rect(0, 0, float(texture.GetDataWidth()), float(texture.GetDataHeight()));
    sprite.SetRect(rect);
    sprite.SetPixelsToUnits(4.0f);
    SpriteRenderData& rd = sprite.GetRenderData();
    rd.texture = &texture;
    rd.textureRect = rect;
    // Scale and shift from units to pixels, x pair first. An 8 x 4 texture gets (4, 4, 4, 2), so
    // the vertex (-0.5, 0.25) lands on pixel (2, 3).
    rd.uvTransform = Vector4f(4.0f, rect.width * 0.5f, 4.0f, rect.height * 0.5f);
    return sprite;
  }
};

TEST_F(SpriteTest, AFreshSpriteHasItsDefaults)
{
  Sprite& sprite = New<Sprite>();
  EXPECT_EQ(sprite.GetPixelsToUnits(), 100.0f);
  EXPECT_EQ(sprite.GetRenderData().uvTransform, Vector4f(1, 0, 1, 0));
  EXPECT_TRUE(sprite.GetRenderData().vertices.empty());
  EXPECT_TRUE(sprite.GetRenderData().uvsDirty);
  const AABB bounds = sprite.GetBounds();
  EXPECT_EQ(bounds.m_Center, Vector3f(0, 0, 0));
  EXPECT_EQ(bounds.m_Extent, Vector3f(0, 0, 0.1f));
  EXPECT_EQ(sprite.GetOuterUV(), Vector4f(0, 0, 1, 1));
  EXPECT_EQ(sprite.GetInnerUV(), Vector4f(0, 0, 1, 1));
}

TEST_F(SpriteTest, BoundsFollowTheRectangleScaleAndPivot)
{
  Sprite& sprite = New<Sprite>();
  sprite.SetRect(Rectf(10, 10, 40, 20));
  sprite.SetOffset(Vector2f(4, -2));
  sprite.SetPixelsToUnits(10);
  // Half the size is 20 x 10 pixels and the pivot is moved by (4, -2): x runs from -(20 + 4) / 10
  // to (20 - 4) / 10, y from -(10 - 2) / 10 to (10 + 2) / 10.
  const AABB bounds = sprite.GetBounds();
  EXPECT_FLOAT_EQ(bounds.GetMin().x, -2.4f);
  EXPECT_FLOAT_EQ(bounds.GetMax().x, 1.6f);
  EXPECT_FLOAT_EQ(bounds.GetMin().y, -0.8f);
  EXPECT_FLOAT_EQ(bounds.GetMax().y, 1.2f);
  EXPECT_FLOAT_EQ(bounds.m_Extent.z, 0.1f);
}

TEST_F(SpriteTest, UVsNeedATextureAndFollowThePackingRotation)
{
  Sprite& untextured = New<Sprite>();
  // (9, 9) serves as a mark: finding it again after UpdateUVs shows that nothing was written
  // without a texture. The flag stays dirty, so a later update still has its work to do.
  untextured.GetRenderData().vertices.push_back(SpriteVertex{Vector3f(1, 1, 0), Vector2f(9, 9)});
  untextured.GetRenderData().UpdateUVs(true, Vector2f(0.5f, 0.5f), Rectf(0, 0, 8, 8));
  EXPECT_TRUE(untextured.GetRenderData().uvsDirty);
  EXPECT_EQ(untextured.GetRenderData().vertices[0].uv, Vector2f(9, 9));

  Texture2D& texture = New<Texture2D>();
  FillTexture(texture, Picture({"########", "########", "########", "########"}));
  // Rotation 1 mirrors u (0.25 becomes 0.75), 2 mirrors v, 3 does both, and 4 swaps the position's
  // x and y before the transform, giving u = 5 / 8 and v = 0. Value 7 leaves the coordinates as
  // they were, yet the flag is still cleared.
  struct Case
  {
    uint32_t rotation;
    Vector2f uv; // of the vertex at (-0.5, 0.25) units: pixel (2, 3) of an 8 x 4 texture
  } cases[] = {{0, {0.25f, 0.75f}}, {1, {0.75f, 0.75f}}, {2, {0.25f, 0.25f}},
               {3, {0.75f, 0.25f}}, {4, {(0.25f * 4 + 4) / 8, (-0.5f * 4 + 2) / 4}}, {7, {9, 9}}};
  for (const Case& c : cases)
  {
    Sprite& sprite = SpriteOf(texture);
    SpriteRenderData& rd = sprite.GetRenderData();
    rd.settingsRaw = (c.rotation << 2) | 0x3; // the other bits are kept as they are
    rd.vertices = {SpriteVertex{Vector3f(-0.5f, 0.25f, 0), Vector2f(9, 9)}};
    sprite.AwakeAfterLoad(0);
    EXPECT_FALSE(rd.uvsDirty) << c.rotation;
    EXPECT_FLOAT_EQ(rd.vertices[0].uv.x, c.uv.x) << c.rotation;
    EXPECT_FLOAT_EQ(rd.vertices[0].uv.y, c.uv.y) << c.rotation;
    EXPECT_EQ(rd.settingsRaw & 0x3, 0x3u);
  }
}

TEST_F(SpriteTest, TextureSpaceMeasuresTakeTrimmedMarginsOut)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(texture.InitTexture(64, 32, kTexFormatRGBA32, 0));
  Sprite& sprite = New<Sprite>();
  sprite.SetRect(Rectf(0, 0, 20, 10));
  sprite.SetBorder(Vector4f(3, 2, 4, 1));
  SpriteRenderData& rd = sprite.GetRenderData();
  rd.texture = &texture;
  rd.textureRect = Rectf(16, 8, 16, 8);
  rd.textureRectOffset = Vector2f(1, 1);
  // The texture holds 16 x 8 of the 20 x 10 pixels, starting at (1, 1), so 20 - 16 - 1 = 3 are
  // missing on the right and one on each other side.
  EXPECT_EQ(sprite.GetPadding(), Vector4f(1, 1, 3, 1));
  EXPECT_EQ(sprite.GetOuterUV(), Vector4f(16 / 64.0f, 8 / 32.0f, 32 / 64.0f, 16 / 32.0f));
  // Borders count from the untrimmed edge, so the padding comes off first: left 3 - 1 = 2 gives 16
  // + 2 = 18, right 4 - 3 = 1 gives 32 - 1 = 31, and top 1 - 1 = 0 leaves 16.
  EXPECT_EQ(sprite.GetInnerUV(), Vector4f(18 / 64.0f, 9 / 32.0f, 31 / 64.0f, 16 / 32.0f));
}

TEST_F(SpriteTest, OutlinesUseTheSpritesOwnExtrudeWhenAskedFor)
{
  // One opaque pixel with 20 empty ones on each side gives the outline room to grow by 10 without
  // reaching the texture's edge.
  std::vector<std::string> rows(41, std::string(41, '.'));
  rows[20][20] = '#';
  Texture2D& texture = New<Texture2D>();
  FillTexture(texture, Picture(rows));
  Sprite& sprite = SpriteOf(texture);
  // At one pixel per unit the widths below can be read as pixels.
  sprite.SetPixelsToUnits(1.0f);
  sprite.SetExtrude(10);
  auto width = [](const SpriteOutlines& outlines) {
    float minX = 1e9f, maxX = -1e9f;
    // at() throws when no outline was made, so the test fails instead of reading past the end.
    for (const Vector2f& p : outlines.at(0))
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    return maxX - minX;
  };
  SpriteOutlines own, zero, explicitFive;
  // An extrude of -1 selects the sprite's own value: one pixel plus 10 on both sides makes 21.
  // Zero is a real value and not another way to ask for the sprite's own.
  sprite.GenerateOutline(0, 1, own, -1, 1.0f);
  sprite.GenerateOutline(0, 1, zero, 0, 1.0f);
  sprite.GenerateOutline(0, 1, explicitFive, 5, 1.0f);
  EXPECT_GE(width(own), 21.0f); // grown by 10
  EXPECT_LE(width(zero), 5.0f); // grown by 1
  EXPECT_GT(width(explicitFive), width(zero));
  EXPECT_LT(width(explicitFive), width(own));
}

// Gives the stored fields values a fresh sprite does not have, so that one lost in a transfer
// shows up. The uvs get none, because the current form does not store them.
void FillStored(Sprite& sprite, Texture2D& texture)
{
  sprite.SetName("Hero");
  sprite.SetRect(Rectf(1, 2, 30, 40));
  sprite.SetOffset(Vector2f(0.5f, -1));
  sprite.SetBorder(Vector4f(1, 2, 3, 4));
  sprite.SetPixelsToUnits(32);
  sprite.SetExtrude(3);
  SpriteRenderData& rd = sprite.GetRenderData();
  rd.texture = &texture;
  rd.vertices = {SpriteVertex{Vector3f(-1, -1, 0), {}}, SpriteVertex{Vector3f(1, -1, 0), {}},
                 SpriteVertex{Vector3f(0, 1, 0), {}}};
  rd.indices = {2, 1, 0};
  rd.textureRect = Rectf(1, 2, 29, 38);
  rd.textureRectOffset = Vector2f(0, 1);
  rd.settingsRaw = 0x11;
  rd.uvTransform = Vector4f(32, 16, 32, 21);
}

TEST_F(SpriteTest, TransfersRoundTripInBothByteOrders)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(texture.InitTexture(32, 64, kTexFormatRGBA32, 0));
  for (bool bigEndian : {false, true})
  {
    Sprite& source = New<Sprite>();
    FillStored(source, texture);
    const std::vector<UInt8> file = WriteObjectFixture(source, bigEndian);
    Sprite& copy = New<Sprite>();
    ASSERT_TRUE(ReadFixture(file, copy));
    EXPECT_STREQ(copy.GetName(), "Hero");
    EXPECT_EQ(copy.GetRect(), source.GetRect());
    EXPECT_EQ(copy.GetOffset(), source.GetOffset());
    EXPECT_EQ(copy.GetBorder(), source.GetBorder());
    EXPECT_EQ(copy.GetPixelsToUnits(), 32.0f);
    EXPECT_EQ(copy.GetExtrude(), 3u);
    const SpriteRenderData& rd = copy.GetRenderData();
    EXPECT_EQ(rd.vertices.size(), 3u);
    EXPECT_EQ(rd.vertices[2].pos, Vector3f(0, 1, 0));
    EXPECT_EQ(rd.indices, (std::vector<uint16_t>{2, 1, 0}));
    EXPECT_EQ(rd.textureRect, Rectf(1, 2, 29, 38));
    EXPECT_EQ(rd.settingsRaw, 0x11u);
    EXPECT_EQ(rd.uvTransform, Vector4f(32, 16, 32, 21));
    // Writing the copy again must give the same bytes, which also covers fields not compared
    // above, such as textureRectOffset.
    EXPECT_EQ(WriteObjectFixture(copy, bigEndian), file) << bigEndian;
  }
}

TEST_F(SpriteTest, StoredLayout)
{
  Sprite& sprite = New<Sprite>();
  EXPECT_EQ(FindRunningField(sprite, "m_Rect").version, 2);
  EXPECT_EQ(FindRunningField(sprite, "m_Offset").metaFlags, 0x200000u);
  EXPECT_EQ(FindRunningField(sprite, "m_RD.vertices.Array.data").version, 2);
  EXPECT_EQ(FindRunningField(sprite, "m_RD.vertices.Array.data.pos").type, "Vector3f");
  // The uv must be absent: it is worked out after loading from position, texture and transform.
  EXPECT_FALSE(FindRunningField(sprite, "m_RD.vertices.Array.data.uv").found);
  EXPECT_EQ(FindRunningField(sprite, "m_RD.indices.Array.data").type, "UInt16");
  EXPECT_EQ(FindRunningField(sprite, "m_RD.textureRect").version, 2);
  EXPECT_EQ(FindRunningField(sprite, "m_Extrude").type, "unsigned int");
}

// Older data stored the vertices' texture coordinates (vertex version 1).
struct StoredVertexV1
{
  Vector3f pos;
  Vector2f uv;
  // The old layout goes under the current type's name, so the reader takes it for a SpriteVertex
  // of another version.
  static const char* GetTypeString() { return "SpriteVertex"; }
  template<class T>
  void Transfer(T& transfer)
  {
    transfer.SetVersion(1);
    transfer.Transfer(pos, "pos", kSpriteVectorMetaFlag);
    transfer.Transfer(uv, "uv", kSpriteVectorMetaFlag);
  }
};

// Render data as stored around version 1 vertices. Its numbers fit a sprite of 8 x 4 pixels at 4
// pixels per unit.
struct StoredRenderDataV1
{
  PPtr<Texture2D> texture, alphaTexture;
  // This uv disagrees with the (0.25, 0.75) that the transform gives, so the test can tell a value
  // that was read from one that was computed.
  std::vector<StoredVertexV1> vertices{{Vector3f(-0.5f, 0.25f, 0), Vector2f(0.9f, 0.8f)}};
  std::vector<UInt16> indices{0, 0, 0};
  Rectf textureRect{0, 0, 8, 4};
  Vector2f textureRectOffset;
  UInt32 settingsRaw = 0;
  Vector4f uvTransform{4, 4, 4, 2};

  static const char* GetTypeString() { return "SpriteRenderData"; }
  template<class T>
  void Transfer(T& transfer)
  {
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    transfer.Transfer(vertices, "vertices");
    transfer.Transfer(indices, "indices");
    // Three 16-bit indices end after six bytes, so the stream is aligned again before the floats
    // that follow.
    transfer.Align();
    transfer.Transfer(textureRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset", kSpriteVectorMetaFlag);
    transfer.Transfer(settingsRaw, "settingsRaw");
    transfer.Transfer(uvTransform, "uvTransform", kSpriteVectorMetaFlag);
  }
};

struct StoredSpriteV1
{
  std::string name = "Old";
  Rectf rect{0, 0, 8, 4};
  Vector2f offset;
  Vector4f border;
  float pixelsToUnits = 4;
  UInt32 extrude = 0;
  StoredRenderDataV1 rd;

  static const char* GetTypeString() { return "Sprite"; }
  template<class T>
  void Transfer(T& transfer)
  {
    transfer.Transfer(name, "m_Name", 1);
    transfer.Transfer(rect, "m_Rect");
    transfer.Transfer(offset, "m_Offset", kSpriteVectorMetaFlag);
    transfer.Transfer(border, "m_Border", kSpriteVectorMetaFlag);
    transfer.Transfer(pixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(extrude, "m_Extrude");
    transfer.Transfer(rd, "m_RD");
    transfer.Align();
  }
};

TEST_F(SpriteTest, VersionOneVerticesReadTheirUVsWhichAwakeOverwrites)
{
  StoredSpriteV1 stored;
  Sprite& sprite = New<Sprite>();
  ASSERT_TRUE(ReadFixture(WriteRecordFixture(stored, Sprite::kClassID, "Sprite"), sprite));
  ASSERT_EQ(sprite.GetRenderData().vertices.size(), 1u);
  // Until AwakeAfterLoad runs, the sprite holds just what the record held.
  EXPECT_EQ(sprite.GetRenderData().vertices[0].uv, Vector2f(0.9f, 0.8f));
  EXPECT_EQ(sprite.GetRenderData().vertices[0].pos, Vector3f(-0.5f, 0.25f, 0));
  EXPECT_EQ(sprite.GetRenderData().uvTransform, Vector4f(4, 4, 4, 2));
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(texture.InitTexture(8, 4, kTexFormatRGBA32, 0));
  // The record names no texture, and without one the update would leave the old uvs alone.
  sprite.GetRenderData().texture = &texture;
  sprite.AwakeAfterLoad(0);
  EXPECT_EQ(sprite.GetRenderData().vertices[0].uv, Vector2f(0.25f, 0.75f));
}

// A device that records its fence waits with what the sprite still holds.
class FenceDevice : public RecordingTextureDevice
{
public:
  // Notes the vertex count at the moment of the wait; a sprite that freed its vertices first would
  // show 0 and not 3.
  void WaitOnCPUFence(int fence) override
  {
    calls.push_back("wait " + std::to_string(fence) + " vertices " +
                    std::to_string(watched ? watched->GetRenderData().vertices.size() : 0));
  }
  // Not owned and read during each wait, so it must be null or point to a living sprite.
  Sprite* watched = nullptr;
};

// Appends to the same list as the device, which puts waits and notices in one order. The list is
// held by reference and must outlive the user.
struct RecordingUser : ResourceUser
{
  explicit RecordingUser(std::vector<std::string>& calls) : calls(calls) {}
  void OnResourceUnloaded() override { calls.push_back("unloaded"); }
  std::vector<std::string>& calls;
  ResourceUserNode node{this};
};

TEST_F(SpriteTest, DestroyingWaitsForThePendingFenceBeforeFreeingAndTellsTheUsers)
{
  FenceDevice fenceDevice;
  SetGfxDevice(&fenceDevice);
  Sprite& sprite = New<Sprite>();
  sprite.GetRenderData().vertices.resize(3);
  sprite.SetPendingFence(42);
  fenceDevice.watched = &sprite;
  RecordingUser first(fenceDevice.calls), second(fenceDevice.calls);
  sprite.GetUserList().Add(first.node);
  sprite.GetUserList().Add(second.node);
  Destroy(sprite);
  EXPECT_EQ(fenceDevice.calls, (std::vector<std::string>{"wait 42 vertices 3", "unloaded", "unloaded"}));
  // The node has left the list as well, so it keeps no link to the destroyed sprite.
  EXPECT_FALSE(first.node.IsInList());

  // Without a pending fence there is nothing to wait for.
  fenceDevice.calls.clear();
  // The first sprite is gone, and a wait would read through this pointer.
  fenceDevice.watched = nullptr;
  Sprite& idle = New<Sprite>();
  Destroy(idle);
  EXPECT_TRUE(fenceDevice.calls.empty());
  // fenceDevice ends with this scope, so the fixture's own device goes back in. The checks above
  // are EXPECTs, so a failed one still gets here.
  SetGfxDevice(&device);
}

TEST_F(SpriteTest, ReloadingTexturesMarksEverySpritesUVsDirty)
{
  Texture2D& texture = New<Texture2D>();
  FillTexture(texture, Picture({"####", "####"}));
  Sprite& sprite = SpriteOf(texture);
  // Clears the flag first; otherwise the last check would pass even if the reload did nothing.
  sprite.AwakeAfterLoad(0);
  ASSERT_FALSE(sprite.GetRenderData().uvsDirty);
  Texture::ReloadAll(true, true, false);
  EXPECT_TRUE(sprite.GetRenderData().uvsDirty);
}

TEST(SpriteChannelMask, KeepsNormalAndTangentAndAddsPositionColourAndUV)
{
  VertexChannelBindings bindings;
  bindings.sourceMask = 0xFF;
  // 0x0D is added whatever the source holds, and only 0x82 of the source passes through: 0x82 |
  // 0x0D = 0x8F, with 0x70 dropped.
  EXPECT_EQ(GetSpriteChannelMask(bindings), 0x8Fu);
  bindings.sourceMask = 0;
  EXPECT_EQ(GetSpriteChannelMask(bindings), 0x0Du);
}
} // namespace
