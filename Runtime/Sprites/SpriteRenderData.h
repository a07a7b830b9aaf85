#pragma once
// SpriteRenderData: the small indexed mesh a sprite draws, with the texture
// it samples and the mapping of its positions back to texture pixels, and
// the recomputation of the vertices' texture coordinates (rotation of the
// packing settings included). Plain record owned by its sprite; main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

// Stored vector values carry this type-tree meta flag.
constexpr uint32_t kSpriteVectorMetaFlag = 0x200000;

struct SpriteVertex
{
  Vector3f pos; // world units relative to the pivot; z 0 for generated meshes
  Vector2f uv;  // texture coordinates, computed at load

  static const char* GetTypeString() { return "SpriteVertex"; }
  // Only the position is stored; older data (version 1) also stored "uv".
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.SetVersion(2);
    transfer.Transfer(pos, "pos", kSpriteVectorMetaFlag);
    if (transfer.IsVersionSmallerOrEqual(1))
      transfer.Transfer(uv, "uv", kSpriteVectorMetaFlag);
  }
};

// Packing rotation, bits 2-5 of settingsRaw.
enum SpritePackingRotation
{
  kSpriteRotationNone = 0,
  kSpriteRotationFlipHorizontal = 1,
  kSpriteRotationFlipVertical = 2,
  kSpriteRotationRotate180 = 3,
  kSpriteRotationTranspose = 4,
};

struct SpriteRenderData
{
  PPtr<Texture2D> texture;
  PPtr<Texture2D> alphaTexture; // optional separate alpha source
  std::vector<SpriteVertex> vertices;
  std::vector<uint16_t> indices;  // three per triangle
  Rectf textureRect;              // texture pixels holding the sprite
  Vector2f textureRectOffset;     // textureRect's place inside the sprite's rect: trimmed left and bottom margins
  uint32_t settingsRaw = 0;       // packing settings; bits 2-5 the rotation, the rest kept as stored
  Vector4f uvTransform{1, 0, 1, 0}; // (x scale, x offset, y scale, y offset): position -> texture pixel
  bool uvsDirty = true;           // not stored: the vertices' uv must be recomputed

  int GetPackingRotation() const { return int((settingsRaw >> 2) & 0xF); }
  // Recomputes every vertex's uv when dirty (or forced) and the texture
  // resolves; `pivot` is normalised within the texture area, `rect` the
  // sprite's rectangle. Without a texture nothing changes and the flag stays.
  void UpdateUVs(bool force, const Vector2f& pivot, const Rectf& rect);

  static const char* GetTypeString() { return "SpriteRenderData"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    transfer.Transfer(vertices, "vertices");
    transfer.Transfer(indices, "indices");
    transfer.Align();
    transfer.Transfer(textureRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset", kSpriteVectorMetaFlag);
    transfer.Transfer(settingsRaw, "settingsRaw");
    transfer.Transfer(uvTransform, "uvTransform", kSpriteVectorMetaFlag);
  }
};
