#pragma once
// Sprite: the asset for a 2D image cut out of a Texture2D: a rectangle of
// the texture, a pivot, nine-slice borders, a pixels-per-unit scale and a
// small indexed mesh (SpriteRenderData) in world units relative to the
// pivot. Loaded from files; the sprite renderer draws its mesh, 2D polygon
// colliders ask it for outlines traced from the texture's alpha, the UI
// reads its rectangles and texture-space measures.
//
// Threading: main thread, except that the device (or its worker thread)
// reads the vertices and indices after the sprite renderer handed them
// over; the renderer then stores the device's next CPU fence here, and the
// sprite waits on it before its arrays are freed.
// Ownership: the sprite owns its render data; textures are referenced.
#include <cstdint>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Objects/ResourceUserList.h"
#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Sprites/SpriteRenderData.h"
#include "Runtime/Sprites/SpriteShape.h"

class Sprite : public NamedObject
{
public:
  static constexpr int kClassID = 213;

  Sprite(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}
  int GetClassID() const override { return kClassID; }
  KYVEX_DECLARE_OBJECT_TRANSFERS

  // Computes the pivot and the vertices' texture coordinates.
  void AwakeAfterLoad(int mode) override;
  // Waits for the device's pending read of the geometry, then tells the
  // users that the sprite is gone.
  void CleanupBeforeDestroy() override;

  SpriteRenderData& GetRenderData() { return m_RD; }
  const SpriteRenderData& GetRenderData() const { return m_RD; }
  const Rectf& GetRect() const { return m_Rect; }
  void SetRect(const Rectf& rect) { m_Rect = rect; }
  const Vector2f& GetOffset() const { return m_Offset; }
  void SetOffset(const Vector2f& offset) { m_Offset = offset; }
  const Vector4f& GetBorder() const { return m_Border; }
  void SetBorder(const Vector4f& border) { m_Border = border; }
  float GetPixelsToUnits() const { return m_PixelsToUnits; }
  void SetPixelsToUnits(float pixelsToUnits) { m_PixelsToUnits = pixelsToUnits; }
  uint32_t GetExtrude() const { return m_Extrude; }
  void SetExtrude(uint32_t extrude) { m_Extrude = extrude; }

  // The pivot normalised within the texture area.
  Vector2f GetPivot() const;
  // Local bounds; the z extent is always 0.1.
  AABB GetBounds() const;
  // Trimmed transparent margins: left, bottom, right, top (pixels).
  Vector4f GetPadding() const;
  // (0, 0, 1, 1) without a texture.
  Vector4f GetOuterUV() const;
  Vector4f GetInnerUV() const;
  // Outlines of the opaque parts in world units (conservative mode); a
  // negative extrude takes the sprite's own.
  void GenerateOutline(int alphaThreshold, int holeDetection, SpriteOutlines& outlines, int extrude, float detail);

  // Called by the sprite renderer when it hands the geometry to the device.
  void SetPendingFence(uint32_t fence)
  {
    m_PendingFence = fence;
    m_FencePending = true;
  }
  bool IsFencePending() const { return m_FencePending; }
  ResourceUserList& GetUserList() { return m_UserList; }

  static void RegisterClass();
  // Hooks MarkAllSpritesUVDirty to the textures' reload; cleanup unhooks it.
  static void InitializeClass();
  static void CleanupClass();

private:
  // The device size of the texture (1 x 1 when it has none yet).
  static Vector2f TextureSize(const Texture2D& texture);
  // A texel rectangle of the sprite's texture as UVs; (0, 0, 1, 1) without a texture.
  Vector4f TexelRectToUV(float left, float bottom, float right, float top) const;

  Rectf m_Rect;
  Vector2f m_Offset;
  Vector4f m_Border;
  SpriteRenderData m_RD;
  float m_PixelsToUnits = 100.0f;
  uint32_t m_Extrude = 0;
  uint32_t m_PendingFence = 0;
  bool m_FencePending = false;
  ResourceUserList m_UserList;
};

// Marks the texture coordinates of every loaded sprite for recomputation
// (after the textures were re-uploaded at another size).
void MarkAllSpritesUVDirty();

// The vertex channels sprite geometry feeds for a pass's bindings:
// normal and tangent when used, always position, colour and uv 0.
uint32_t GetSpriteChannelMask(const VertexChannelBindings& bindings);
