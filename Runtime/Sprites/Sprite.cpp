/*
 * Stores a sprite's rectangle, offset, border and render data, and derives its pivot, bounds,
 * padding and UVs from them. Vertex UVs are refreshed lazily: a texture reload runs
 * MarkAllSpritesUVDirty through the callback set in InitializeClass, and the next UpdateUVs
 * recomputes them. The outer and inner UVs are not cached but worked out from the texture
 * rectangle on each call.
 */
#include "Runtime/Sprites/Sprite.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamWriteTransfer.h"

void Sprite::RegisterClass() { RegisterClassAfterBase<Sprite, NamedObject>("Sprite", false); }
void Sprite::InitializeClass() { Texture::SetTexturesReloadedCallback(MarkAllSpritesUVDirty); }
// Removes the callback so that a later texture reload no longer reaches the sprites.
void Sprite::CleanupClass() { Texture::SetTexturesReloadedCallback(nullptr); }

template<class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
  NamedObject::Transfer(transfer);
  transfer.Transfer(m_Rect, "m_Rect");
  transfer.Transfer(m_Offset, "m_Offset", kSpriteVectorMetaFlag);
  transfer.Transfer(m_Border, "m_Border", kSpriteVectorMetaFlag);
  transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
  transfer.Transfer(m_Extrude, "m_Extrude");
  transfer.Transfer(m_RD, "m_RD");
  transfer.Align();
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Sprite)

Vector2f Sprite::GetPivot() const
{
  const Rectf& tr = m_RD.textureRect;
  // The rectangle's position cancels out, leaving 0.5 plus offset over size: a width of 64 with an
  // offset of 16 gives 0.75.
  return Vector2f(((tr.x + 0.5f * tr.width + m_Offset.x) - tr.x) / tr.width,
                  ((tr.y + 0.5f * tr.height + m_Offset.y) - tr.y) / tr.height);
}

void Sprite::AwakeAfterLoad(int mode)
{
  NamedObject::AwakeAfterLoad(mode);
  m_RD.UpdateUVs(false, GetPivot(), m_Rect);
}

void Sprite::CleanupBeforeDestroy()
{
  // The wait comes before users are notified and the base cleans up, so work behind the fence is
  // finished first. Without a device the flag is simply cleared.
  if (m_FencePending)
  {
    if (IsGfxDevice())
      GetGfxDevice().WaitOnCPUFence(int(m_PendingFence));
    m_FencePending = false;
  }
  m_UserList.NotifyAndClear(ResourceUserList::kNotifyUnloaded);
  NamedObject::CleanupBeforeDestroy();
}

AABB Sprite::GetBounds() const
{
  // Pixels become units and the box moves against the offset. A 100 x 50 rectangle at 100 pixels
  // per unit with offset (10, 0) spans x from -0.6 to 0.4 and y from -0.25 to 0.25.
  const float ppu = m_PixelsToUnits;
  const float w = m_Rect.width, h = m_Rect.height;
  MinMaxAABB box;
  box.Encapsulate(Vector3f(-0.5f * w / ppu - m_Offset.x / ppu, -0.5f * h / ppu - m_Offset.y / ppu, -0.1f));
  box.Encapsulate(Vector3f(0.5f * w / ppu - m_Offset.x / ppu, 0.5f * h / ppu - m_Offset.y / ppu, 0.1f));
  return box.ToAABB();
}

Vector2f Sprite::TextureSize(const Texture2D& texture)
{
  return Vector2f(float(texture.GetGLWidth()), float(texture.GetGLHeight()));
}

Vector4f Sprite::GetPadding() const
{
  const Rectf& tr = m_RD.textureRect;
  const Vector2f& off = m_RD.textureRectOffset;
  // The order is left, bottom, right, top. A 64 wide sprite whose texture rectangle is 50 wide at
  // offset 4 has 4 on the left and 10 on the right.
  return Vector4f(off.x, off.y, m_Rect.width - (off.x + tr.width), m_Rect.height - (off.y + tr.height));
}

Vector4f Sprite::TexelRectToUV(float left, float bottom, float right, float top) const
{
  const Texture2D* texture = m_RD.texture;
  // Without a texture there is no size to divide by, so the full 0 to 1 range is returned.
  if (texture == nullptr)
    return Vector4f(0, 0, 1, 1);
  const Vector2f size = TextureSize(*texture);
  const float iw = 1.0f / size.x, ih = 1.0f / size.y;
  return Vector4f(left * iw, bottom * ih, right * iw, top * ih);
}

Vector4f Sprite::GetOuterUV() const
{
  const Rectf& tr = m_RD.textureRect;
  return TexelRectToUV(tr.x, tr.y, tr.x + tr.width, tr.y + tr.height);
}

Vector4f Sprite::GetInnerUV() const
{
  const Rectf& tr = m_RD.textureRect;
  const Vector2f& off = m_RD.textureRectOffset;
  const Vector4f padding = GetPadding();
  const Vector4f& b = m_Border;
  // Borders are measured from the full rectangle, so the padding is taken off first. A left border
  // of 10 with a left padding of 4 lies 6 texels inside the texture rectangle.
  return TexelRectToUV(tr.x + b.x - off.x, tr.y + b.y - off.y, tr.x + tr.width - (b.z - padding.z),
                       tr.y + tr.height - (b.w - padding.w));
}

void Sprite::GenerateOutline(int alphaThreshold, int holeDetection, SpriteOutlines& outlines, int extrude,
                             float detail)
{
  // A negative extrude means the sprite's own value.
  if (extrude < 0)
    extrude = int(m_Extrude);
  GenerateSpriteShape(m_RD.texture, m_Rect, m_Offset, alphaThreshold, holeDetection, extrude, 1, &outlines,
                      m_PixelsToUnits, detail, nullptr, nullptr, nullptr, nullptr);
}

void SpriteRenderData::UpdateUVs(bool force, const Vector2f& pivot, const Rectf& rect)
{
  if (!uvsDirty && !force)
    return;
  const Texture2D* tex = texture;
  // Returns with uvsDirty still set, so a later call tries again once there is a texture.
  if (tex == nullptr)
    return;
  const float W = float(tex->GetGLWidth()), H = float(tex->GetGLHeight());
  const float sx = uvTransform.x, ox = uvTransform.y, sy = uvTransform.z, oy = uvTransform.w;
  // These four edges serve the flips, which mirror a coordinate inside the sprite's area: with
  // left 0.25 and right 0.75, u = 0.3 becomes 0.7.
  const float left = (ox - rect.width * pivot.x) / W;
  const float right = (ox - rect.width * pivot.x + textureRect.width) / W;
  const float bottom = (oy - rect.height * pivot.y) / H;
  const float top = (oy - rect.height * pivot.y + textureRect.height) / H;
  const int rotation = GetPackingRotation();
  for (SpriteVertex& v : vertices)
  {
    const float u = (v.pos.x * sx + ox) / W, t = (v.pos.y * sy + oy) / H;
    switch (rotation)
    {
    case kSpriteRotationNone: v.uv = Vector2f(u, t); break;
    case kSpriteRotationFlipHorizontal: v.uv = Vector2f(left + right - u, t); break;
    case kSpriteRotationFlipVertical: v.uv = Vector2f(u, bottom + top - t); break;
    case kSpriteRotationRotate180: v.uv = Vector2f(left + right - u, bottom + top - t); break;
    // The position's x and y are swapped before scaling, so this case cannot reuse u and t.
    case kSpriteRotationTranspose: v.uv = Vector2f((v.pos.y * sx + ox) / W, (v.pos.x * sy + oy) / H); break;
    default: break;
    }
  }
  uvsDirty = false;
}

// Sets flags only; each sprite's UVs stay old until its UpdateUVs runs.
void MarkAllSpritesUVDirty()
{
  std::vector<Object*> sprites;
  Object::FindObjectsOfType(Sprite::kClassID, sprites, false);
  for (Object* object : sprites)
    static_cast<Sprite*>(object)->GetRenderData().uvsDirty = true;
}

uint32_t GetSpriteChannelMask(const VertexChannelBindings& bindings)
{
  const uint32_t kNormalAndTangent = (1u << 1) | (1u << 7);
  const uint32_t kPositionColorUV0 = 0x0D;
  // Bits 0, 2 and 3 are always set, while bits 1 and 7 pass only if the bindings have them: 0x82
  // gives 0x8F and 0x10 gives 0x0D.
  return (bindings.sourceMask & kNormalAndTangent) | kPositionColorUV0;
}
