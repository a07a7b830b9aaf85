#pragma once
// The Metal device's resource records: GPU programs (Metal functions built
// from "metal_vs"/"metal_fs" snippets), the constant ring every draw takes
// its constant block from, index and vertex buffers (one MTLBuffer, or
// three for dynamic data), vertex declarations, texture records and the
// format tables that map engine formats to Metal pixel formats.
//
// Threading: the device's thread; only the last-completed frame number is
// written from the kit's completion thread (atomic).
// Ownership: the device creates and frees all of these.
#include <atomic>
#include <cstdint>
#include <string>

#include "Kits/Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

// --- Programs ----------------------------------------------------------------

class GpuProgramMetal : public GpuProgram
{
public:
  // `snippet` starts with "metal_vs" (vertex) or anything else (fragment),
  // one separator, then Metal source whose entry function is "xlatMtlMain".
  GpuProgramMetal(mtl::Device& device, const char* snippet);
  const uint8_t* ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer) override;
  int GetStage() const { return m_Stage; }
  const mtl::FunctionRef& GetFunction() const { return m_Function; }
  std::string name;  // pipeline label when set
private:
  mtl::FunctionRef m_Function;
  int m_Stage = 2;  // ShaderStage: 1 vertex, 2 fragment
};

// Compiles Metal source; errors (and warnings) are printed with the source.
mtl::LibraryRef CompileLibraryMetal(mtl::Device& device, const std::string& source);

// --- Constant ring -------------------------------------------------------------

// Constants of each draw live in a block of one of four shared buffers.
// A buffer slot is reused only once the frame that last took it completed;
// otherwise the slot gets a fresh buffer, so the GPU never reads memory the
// CPU is rewriting.
struct ConstantRingMetal
{
  static constexpr int kBufferBytes = 524288;
  static constexpr int kBufferCount = 4;
  static constexpr int kBlockAlignment = 64;

  int32_t blockStart = 0;               // bytes into the current buffer
  int32_t stageOffsets[kShaderStageCount] = {};
  int32_t blockSize = 0;                // bytes
  mtl::BufferRef buffers[kBufferCount];
  uint8_t* contents = nullptr;
  int32_t current = -1;                 // buffer index
  int32_t takenFrame[kBufferCount] = {};

  // frame: the device's frame counter; completed: the last completed frame.
  void NextBuffer(mtl::Device& device, int frame, int completed);
  void Reset(mtl::Device& device, int frame, int completed);
  void BeginBlock();
  void AddStage(int stage, int size);
  void EndBlock(mtl::Device& device, int frame, int completed);
  void BindStage(mtl::RenderCommandEncoder& encoder, int stage) const;
  // Freezes the draw's block; the next block starts as a copy of it.
  void CommitDraw(mtl::Device& device, int frame, int completed);
  uint8_t* StageBase(int stage) const { return contents + blockStart + stageOffsets[stage]; }
  // Where `bytes` bytes at `offset` of a stage's constants go; null when
  // they would fall outside the current block (offsets come from assets).
  uint8_t* At(int stage, int offset, int bytes) const;
};

// One value written into constant memory: `components` floats converted to
// the parameter's type (float, int, bool, half, short).
void WriteConstantMetal(uint8_t* destination, int type, int components, const float* source);
// Bytes one component of the type takes in constant memory.
int ConstantComponentBytes(int type);
// Mantissa-truncating half conversion.
uint16_t FloatToHalfMetal(float value);

// --- Buffers and declarations ----------------------------------------------------

// Dynamic data (usage not 0) keeps three MTLBuffers and advances to the next
// at the first write of each frame. Caller contract: after an advance the
// new current copy holds the bytes it had when it was last current (or the
// last Update's data), not the latest write; callers that write part of a
// dynamic buffer per frame must rewrite every byte the draw reads.
template <class Base>
struct BufferMetal : Base
{
  mtl::BufferRef copies[3];
  bool dynamic = false;
  int32_t current = 0;
  int32_t advancedFrame = -1;
  const mtl::BufferRef& Current() const { return copies[current]; }
  void Update(mtl::Device& device, uint32_t usage, uint32_t mode, const void* data, size_t size);
  void* BeginWrite(size_t offset, int frame);
};
using IndexBufferMetal = BufferMetal<IndexBuffer>;
using VertexBufferMetal = BufferMetal<VertexBuffer>;

class VertexDeclarationCacheMetal : public VertexDeclarationCache
{
public:
  ~VertexDeclarationCacheMetal() override { Clear(); }
protected:
  VertexDeclaration* CreateVertexDeclaration(const ChannelInfo (&channels)[kVertexChannelCount]) override
  {
    return new VertexDeclaration(channels);
  }
  void DestroyVertexDeclaration(VertexDeclaration* declaration) override { delete declaration; }
};

// --- Textures ------------------------------------------------------------------

// What the device keeps under a texture ID: the texture and its sampler key.
struct TextureRecordMetal
{
  mtl::TextureRef texture;
  uint8_t filter = 0;      // 0 point, 1 bilinear, 2 trilinear
  uint8_t wrap = 0;        // 0 repeat, 1 clamp
  uint8_t anisotropy = 0;
  uint8_t flags = 0;       // bit 0 has mipmaps
  uint64_t SamplerKey() const { return uint64_t(filter) << 32 | uint64_t(wrap) << 40 | uint64_t(anisotropy) << 48 | uint64_t(flags) << 56; }
};

struct TextureFormatMetal
{
  mtl::PixelFormat pixelFormat;
  int uploadFormat;  // TextureFormat the bytes are converted to first
};
TextureFormatMetal GetTextureFormatMetal(int format, bool sRGB);
mtl::PixelFormat GetRenderTextureFormatMetal(int format, bool sRGB);
// TextureFormat of pixels read back from a texture of `pixelFormat`.
int GetReadbackFormatMetal(mtl::PixelFormat pixelFormat);
// The image format a grab writes into a destination of another pixel format:
// its own layout for 8-bit RGBA, BGRA and float RGBA textures, half-float
// RGBA (what HDR grab textures hold) for the rest.
int GetGrabFormatMetal(mtl::PixelFormat destination);
