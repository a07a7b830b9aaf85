#pragma once
// PropertySheet: the current values of shader properties, one per material,
// one per runtime shader (its defaults) and the process-wide global sheet.
// The pass code reads sheets on every draw, so values live in one flat byte
// buffer addressed by offsets and names are interned property names. Entries
// are grouped by kind (floats, vectors, matrices, textures, buffers; each
// kind contiguous, in insertion order) and are never removed. Lookups go
// through an index of (kind, name) to the entry's place within its kind,
// which stays put as later kinds grow; when a kind holds a name twice the
// index keeps the first, which is the one a search in order finds.
//
// A texture property is a TexEnv (which texture, its dimension, scale and
// offset, the built-in default texture used when none is bound) plus three
// vectors shaders read: "<name>_ST" (scale, offset), "<name>_TexelSize" and
// "<name>_HDR" (decode values), flagged as owned by the texture.
//
// Threading: written on the main thread; the render thread gets copies of
// values through the device. The reference count is atomic.
// Ownership: a sheet owns its texture environments.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxThreadSharedObject.h"

class Texture;
namespace Kyvex
{
class Material;
}

namespace Quillform
{
class PropertySheet;

// Texture dimensions: 0 none, 1 1D, 2 2D, 3 volume, 4 cube, 5 any.
enum TextureDimension : int32_t
{
  kTexDimNone = 0,
  kTexDim2D = 2,
  kTexDimCube = 4,
  kTexDimAnyDimension = 5,
};
constexpr int kTexDimCount = 6;
// "NONE", "1D", "2D", "3D", "cubemap", "any".
const char* GetTextureDimensionName(int dimension);

struct TexEnv
{
  int32_t boundDimension = kTexDimNone;
  int32_t expectedDimension = kTexDimAnyDimension; // any: no check
  TextureID assignedTexture = 0;                   // 0: none
  TextureID effectiveTexture = 0;                  // assigned, or the default texture's
  PropertySheet* owner = nullptr;
  int32_t valueSlot = -1;          // offset of the "_ST" vector in the owner sheet
  float uvScale[2] = {1, 1};       // usable part of the texture's storage
  float scale[2] = {1, 1};
  float offset[2] = {0, 0};
  int32_t defaultTextureName = -1; // property name of the texture used when none is assigned

  // A copy keeps the textures, dimensions and scales but has no owner yet.
  TexEnv CopyWithoutOwner() const;

  // Binds a texture ID (0: none) and works out the effective texture;
  // logs a dimension mismatch of `texture` (the binding stays).
  void SetTextureInfo(TextureID texture, int boundDim, const Texture* source, int slot);
  // Near-1 scales and near-0 offsets snap to exactly 1 and 0 (within 1e-6).
  void SetScale(float x, float y);
  void SetOffset(float x, float y);
  // 0 scale x, 1 scale y, 2 offset x, 3 offset y; written as given.
  void SetScaleOffsetComponent(int component, float value);
  // Rewrites the owner's "_ST" and marks the owner material changed.
  void SetUVScale(float x, float y);
  void InitDefault(TextureID texture, int dimension);
  // The binding the device uses: the default texture of the expected
  // dimension when nothing is assigned.
  void PrepareTextureID(int unit, int sampler, GfxTextureBinding& out);
  // The built-in texture set-up: binds `texture` (or none) and writes its
  // texel size and HDR decode values out and, for slots >= 0, into the
  // device's built-in vectors.
  void SetBuiltinTextureInfo(const Texture* texture, float texelSize[4], int texelSlot, float hdr[4], int hdrSlot);
};

class PropertySheet : public GfxThreadSharedObject
{
public:
  enum Kind
  {
    kFloat = 0,
    kVector = 1,
    kMatrix = 2,
    kTexture = 3,
    kBuffer = 4,
    kKindCount = 5,
  };
  // Entry flag bits.
  static constexpr uint8_t kFlagGammaColor = 1;
  static constexpr uint8_t kFlagTextureVector = 2;

  PropertySheet() = default;
  // A copy of `source`, each texture entry with its own environment.
  explicit PropertySheet(const PropertySheet& source);
  PropertySheet& operator=(const PropertySheet&) = delete;
  void CopyFrom(const PropertySheet& source);

  void SetFloat(int32_t name, float value);
  void SetVector(int32_t name, const float value[4]);
  void SetMatrix(int32_t name, const Matrix4x4f& value);
  void SetBuffer(int32_t name, ComputeBufferID buffer);

  // Value offsets, or -1.
  int FindFloat(int32_t name) const { return FindOffset(kFloat, name); }
  int FindVector(int32_t name) const { return FindOffset(kVector, name); }
  int FindMatrix(int32_t name) const { return FindOffset(kMatrix, name); }
  int FindTexture(int32_t name) const { return FindOffset(kTexture, name); }
  int FindBuffer(int32_t name) const { return FindOffset(kBuffer, name); }
  // Entry index over all kinds, or -1.
  int FindProperty(int32_t name) const;

  const float* GetFloat(int offset) const { return reinterpret_cast<const float*>(m_Values.data() + offset); }
  const float* GetVector(int offset) const { return GetFloat(offset); }
  const Matrix4x4f* GetMatrix(int offset) const { return reinterpret_cast<const Matrix4x4f*>(m_Values.data() + offset); }
  ComputeBufferID GetBuffer(int offset) const;
  TexEnv* GetTexEnv(int offset) const;

  void SetTexture(int32_t name, const Texture* texture);
  void SetTextureWithScaleOffset(int32_t name, const Texture* texture, float scaleX, float scaleY, float offsetX,
                                 float offsetY);
  void SetTextureFromID(int32_t name, TextureID texture, int width, int height, float texelWidth, float texelHeight,
                        float uvScaleX, float uvScaleY);
  void SetTextureScale(int32_t name, float x, float y);
  void SetTextureOffset(int32_t name, float x, float y);
  void SetTextureScaleOffsetComponent(int32_t name, int component, float value);
  // The texture entry's value offset (created with its vectors when new).
  int GetOrCreateTexEnv(int32_t name);
  // Takes `env` (the sheet owns it from now on); returns the entry's offset.
  int AddTextureProperty(int32_t name, TexEnv* env);

  void MarkGammaProperty(int entryIndex) { m_Flags[entryIndex] |= kFlagGammaColor; }

  int GetEntryCount() const { return m_Bounds[kKindCount]; }
  // First entry and end of a kind.
  int KindBegin(Kind kind) const { return m_Bounds[kind]; }
  int KindEnd(Kind kind) const { return m_Bounds[kind + 1]; }
  int32_t GetName(int entry) const { return m_Names[entry]; }
  int GetOffset(int entry) const { return m_Offsets[entry]; }
  uint8_t GetFlags(int entry) const { return m_Flags[entry]; }
  size_t GetMemorySize() const;

  Kyvex::Material* GetOwnerMaterial() const { return m_OwnerMaterial; }
  void SetOwnerMaterial(Kyvex::Material* material) { m_OwnerMaterial = material; }

  // The "_ST" vector of an environment as its scale, UV scale and offset give it.
  void WriteScaleOffset(const TexEnv& env);

protected:
  ~PropertySheet() override;

private:
  // The texture entry record in the value buffer.
  struct TextureValue
  {
    TexEnv* env;
    int32_t scaleOffset, texelSize, hdr; // vector offsets
  };

  int FindOffset(Kind kind, int32_t name) const;
  // Place of the first entry of (kind, name) within its kind, or -1.
  int FindInKind(Kind kind, int32_t name) const;
  static uint64_t IndexKey(Kind kind, int32_t name) { return uint64_t(kind) << 32 | uint32_t(name); }
  uint8_t* AddProperty(int32_t name, Kind kind, size_t size, size_t alignment);
  float* VectorAt(int offset) { return reinterpret_cast<float*>(m_Values.data() + offset); }
  TextureValue& TextureAt(int offset) { return *reinterpret_cast<TextureValue*>(m_Values.data() + offset); }
  const TextureValue& TextureAt(int offset) const
  {
    return *reinterpret_cast<const TextureValue*>(m_Values.data() + offset);
  }
  int SetFlaggedVector(int32_t name, const float value[4]);
  void DestroyTexEnvs();
  void BindTexture(int32_t name, const Texture* texture, bool withScaleOffset, const float scaleOffset[4]);

  int32_t m_Bounds[kKindCount + 1] = {0, 0, 0, 0, 0, 0};
  std::vector<int32_t> m_Names;
  std::vector<int32_t> m_Offsets;
  std::vector<uint8_t> m_Values; // 8-byte aligned storage (texture records hold pointers)
  std::vector<uint8_t> m_Flags;
  std::unordered_map<uint64_t, int32_t> m_Index; // IndexKey -> place within the kind
  Kyvex::Material* m_OwnerMaterial = nullptr;
};

// The texture the device uses for a property of `dimension` that has none:
// the built-in default texture of that dimension (2D for any; none for 1D
// and, without volume support, 3D); 0 until the built-in textures exist.
// Defined with the built-in textures.
TextureID GetDefaultTextureIDForDimension(int dimension);
} // namespace Quillform
