/*
 * Builds and fills the Metal objects a draw reads, and maps the engine's numeric formats to
 * Metal's. A shader snippet is compiled into a library whose entry function the program keeps, or
 * the program stays unsupported. For constants, BeginBlock, AddStage for each stage and EndBlock
 * lay out a block, At finds where a value goes, BindStage points the encoder at the block and
 * CommitDraw moves on to a copy. Buffer updates refill an existing allocation or replace it. The
 * format functions are plain lookups that keep no state.
 */
#include "Runtime/GfxDevice/Metal/ResourcesMetal.h"

#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

// --- Programs ----------------------------------------------------------------

mtl::LibraryRef CompileLibraryMetal(mtl::Device& device, const std::string& source)
{
  std::shared_ptr<mtl::Error> error;
  mtl::LibraryRef library = device.newLibraryWithSource(source, &error);
  // An error does not decide the outcome, since Metal also reports warnings this way. The library
  // is returned as it came, and the program constructor tests that for null.
  if (error)
  {
    ConsolePrintf("%s\n%s\n\n", error->localizedDescription.empty() ? "<unknown>" : error->localizedDescription.c_str(),
                  error->localizedFailureReason.c_str());
    PrintLongText(source.c_str());
  }
  return library;
}

GpuProgramMetal::GpuProgramMetal(mtl::Device& device, const char* snippet)
{
  m_Stage = std::strncmp(snippet, "metal_vs", 8) == 0 ? kShaderStageVertex : kShaderStageFragment;
  m_ImplType = m_Stage;
  // Unsupported until the entry function is found, so both early returns leave the program marked
  // as such.
  m_NotSupported = true;
  // Nine characters are skipped: the eight of the stage tag and one separator. The length test
  // keeps `snippet + 9` inside the string, so a bare "metal_vs" gives an empty source.
  const std::string source = std::strlen(snippet) > 9 ? std::string(snippet + 9) : std::string();
  mtl::LibraryRef library = CompileLibraryMetal(device, source);
  if (!library)
    return;
  static const char kEntry[] = "xlatMtlMain";
  m_Function = library->newFunctionWithName(kEntry);
  if (!m_Function)
  {
    ConsolePrintf("Metal: Failed to get shader entry point '%s'\n", kEntry);
    return;
  }
  m_NotSupported = false;
}

// --- Constant ring -------------------------------------------------------------

void ConstantRingMetal::NextBuffer(mtl::Device& device, int frame, int completed)
{
  current = (current + 1) % kBufferCount;
  // With `completed` at 6, a slot taken in frame 7 gets a new buffer, while one taken in frame 6
  // is written again from its start.
  if (!buffers[current] || takenFrame[current] > completed)
  {
    buffers[current] = device.newBuffer(kBufferBytes, 0);
    buffers[current]->label = "ConstBuffer_" + std::to_string(frame);
  }
  takenFrame[current] = frame;
  contents = static_cast<uint8_t*>(buffers[current]->contents());
  // The block's size and stage offsets stay, because CommitDraw carries the same layout over into
  // the new buffer.
  blockStart = 0;
}

void ConstantRingMetal::Reset(mtl::Device& device, int frame, int completed)
{
  NextBuffer(device, frame, completed);
  std::memset(stageOffsets, 0, sizeof(stageOffsets));
  blockSize = 0;
}

void ConstantRingMetal::BeginBlock()
{
  // Steps past the previous block instead of rewriting it, since draws already encoded may read
  // it.
  blockStart += blockSize;
  blockSize = 0;
  std::memset(stageOffsets, 0, sizeof(stageOffsets));
}

void ConstantRingMetal::AddStage(int stage, int size)
{
  // Stages are packed in call order: sizes 64 and 100 give offsets 0 and 64 and a block of 164
  // bytes, which EndBlock rounds up to 192.
  stageOffsets[stage] = blockSize;
  blockSize += size;
}

void ConstantRingMetal::EndBlock(mtl::Device& device, int frame, int completed)
{
  // A refused block becomes empty: At then returns null for a write of one byte or more, and
  // CommitDraw does nothing.
  if (blockSize < 0 || blockSize > kBufferBytes)
  {
    ErrorString(FormatString("Metal: constant block of %d bytes does not fit a %d-byte constant buffer", blockSize,
                             kBufferBytes));
    blockSize = 0;
    std::memset(stageOffsets, 0, sizeof(stageOffsets));
  }
  // Rounding comes before the fit test, so the padded size is what must fit. The buffer size is
  // itself a multiple of 64, so rounding cannot push an accepted block past it.
  blockSize = (blockSize + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
  if (blockStart + blockSize > kBufferBytes)
    NextBuffer(device, frame, completed);
}

void ConstantRingMetal::BindStage(mtl::RenderCommandEncoder& encoder, int stage) const
{
  if (stage == kShaderStageVertex)
    encoder.setVertexBuffer(buffers[current], size_t(blockStart + stageOffsets[kShaderStageVertex]), 0);
  else
    encoder.setFragmentBuffer(buffers[current], size_t(blockStart + stageOffsets[kShaderStageFragment]), 0);
}

void ConstantRingMetal::CommitDraw(mtl::Device& device, int frame, int completed)
{
  if (blockSize <= 0)
    return;
  mtl::BufferRef previous = buffers[current];  // kept alive until the copy is done
  const uint8_t* block = contents + blockStart;
  blockStart += blockSize;
  if (blockStart + blockSize > kBufferBytes)
    NextBuffer(device, frame, completed);
  // The new block starts with the old values, so a caller that changes one constant between draws
  // writes just that one.
  std::memmove(contents + blockStart, block, size_t(blockSize));
}

uint8_t* ConstantRingMetal::At(int stage, int offset, int bytes) const
{
  // Widened to 64 bits, so a huge offset cannot wrap round and pass the test.
  const int64_t start = int64_t(stageOffsets[stage]) + offset;
  if (offset < 0 || start + bytes > blockSize)
    return nullptr;
  return contents + blockStart + start;
}

int ConstantComponentBytes(int type)
{
  // These sizes are the strides WriteConstantMetal steps by; the two must change together.
  switch (type)
  {
  case kGpuParamBool: return 1;
  case kGpuParamHalf:
  case kGpuParamShort: return 2;
  default: return 4;
  }
}

uint16_t FloatToHalfMetal(float value)
{
  // Table-free form of the base/shift tables: the mantissa is truncated.
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  const uint32_t sign = (bits >> 16) & 0x8000u;
  const int e = int((bits >> 23) & 0xFF);
  const uint32_t mantissa = bits & 0x7FFFFFu;
  // Infinity keeps an empty mantissa; NaN gets one mantissa bit so that it stays NaN.
  if (e == 255)
    return uint16_t(sign | 0x7C00u | (mantissa ? 0x200u : 0));
  // Moves the exponent from a bias of 127 to one of 15. For 65536, `e` is 143 and the result 31,
  // past the largest finite half, so it becomes infinity.
  const int exponent = e - 127 + 15;
  if (exponent >= 31)
    return uint16_t(sign | 0x7C00u);
  if (exponent <= 0)
  {
    if (exponent < -10)
      return uint16_t(sign);
    // Subnormal result, with the implicit leading one made explicit. For 2^-15 the exponent is 0,
    // and 0x800000 >> 14 gives 0x200, which is 512 steps of 2^-24.
    return uint16_t(sign | ((mantissa | 0x800000u) >> (14 - exponent)));
  }
  return uint16_t(sign | uint32_t(exponent) << 10 | mantissa >> 13);
}

void WriteConstantMetal(uint8_t* destination, int type, int components, const float* source)
{
  for (int i = 0; i < components; ++i)
  {
    const float v = source[i];
    switch (type)
    {
    case kGpuParamFloat: std::memcpy(destination + i * 4, &v, 4); break;
    case kGpuParamInt:
    {
      const int32_t n = int32_t(v);
      std::memcpy(destination + i * 4, &n, 4);
      break;
    }
    case kGpuParamBool: destination[i] = v != 0.0f ? 1 : 0; break;
    case kGpuParamHalf:
    {
      const uint16_t h = FloatToHalfMetal(v);
      std::memcpy(destination + i * 2, &h, 2);
      break;
    }
    case kGpuParamShort:
    {
      // Goes through int32_t because converting a negative float straight to an unsigned type is
      // undefined; -1 becomes 0xFFFF.
      const uint16_t s = uint16_t(int32_t(v));
      std::memcpy(destination + i * 2, &s, 2);
      break;
    }
    default: break;
    }
  }
}

// --- Buffers -------------------------------------------------------------------

namespace {

mtl::BufferRef ReuseOrMakeBufferMetal(mtl::Device& device, const mtl::BufferRef& buffer, bool forceNew,
                                      const void* bytes, size_t length)
{
  if (buffer && buffer->length() == length && !forceNew)
  {
    if (bytes && length)
      std::memcpy(buffer->contents(), bytes, length);
    return buffer;
  }
  return bytes ? device.newBuffer(bytes, length, 0) : device.newBuffer(length, 0);
}

}  // namespace

template <class Base>
void BufferMetal<Base>::Update(mtl::Device& device, uint32_t usage, uint32_t mode, const void* data, size_t size)
{
  const bool isDynamic = usage != 0;
  const int copyCount = isDynamic ? 3 : 1;
  // Compared before `usage` is overwritten below. Usages 1 and 2 may refill buffers of equal
  // length in place; anything else, including 0, takes new ones at each update.
  const bool forceNew = usage != this->usage || (usage != 1 && usage != 2);
  for (int i = 0; i < copyCount; ++i)
    copies[i] = ReuseOrMakeBufferMetal(device, copies[i], forceNew, data, size);
  for (int i = copyCount; i < 3; ++i)
    copies[i].reset();
  if (!isDynamic)
    current = 0;
  dynamic = isDynamic;
  this->size = copies[0]->length();
  this->usage = usage;
  this->mode = mode;
}

template <class Base>
void* BufferMetal<Base>::BeginWrite(size_t offset, int frame)
{
  // The first write of a frame moves on, and later writes in that frame land in the same copy.
  // `advancedFrame` starts at -1 so that the first frame counts as new.
  if (dynamic && frame != advancedFrame)
  {
    advancedFrame = frame;
    current = (current + 1) % 3;
  }
  if (!copies[current] || offset > copies[current]->length())
    return nullptr;
  return static_cast<uint8_t*>(copies[current]->contents()) + offset;
}

// The template's bodies are visible only here, so other sources link against these two
// instantiations; another base needs its own line.
template struct BufferMetal<IndexBuffer>;
template struct BufferMetal<VertexBuffer>;

// --- Formats -------------------------------------------------------------------

TextureFormatMetal GetTextureFormatMetal(int format, bool sRGB)
{
  using namespace mtl;
  auto pick = [&](PixelFormat linear, PixelFormat srgb) { return sRGB ? srgb : linear; };
  switch (format)
  {
  case 1: return {PixelFormatA8Unorm, 1};
  case 2: case 13: return {PixelFormatABGR4Unorm, 13};
  case 3: case 4: case 5: case 8: return {pick(PixelFormatRGBA8Unorm, PixelFormatRGBA8Unorm_sRGB), 4};
  case 6: case 20: return {PixelFormatRGBA32Float, format};
  case 7: return {PixelFormatB5G6R5Unorm, 7};
  case 9: return {PixelFormatR16Unorm, 9};
  case 14: return {pick(PixelFormatBGRA8Unorm, PixelFormatBGRA8Unorm_sRGB), 14};
  case 15: return {PixelFormatR16Float, 15};
  case 16: return {PixelFormatRG16Float, 16};
  case 17: return {PixelFormatRGBA16Float, 17};
  case 18: return {PixelFormatR32Float, 18};
  case 19: return {PixelFormatRG32Float, 19};
  case 30: return {pick(PixelFormatPVRTC_RGB_2BPP, PixelFormatPVRTC_RGB_2BPP_sRGB), 30};
  case 31: return {pick(PixelFormatPVRTC_RGBA_2BPP, PixelFormatPVRTC_RGBA_2BPP_sRGB), 31};
  case 32: return {pick(PixelFormatPVRTC_RGB_4BPP, PixelFormatPVRTC_RGB_4BPP_sRGB), 32};
  case 33: return {pick(PixelFormatPVRTC_RGBA_4BPP, PixelFormatPVRTC_RGBA_4BPP_sRGB), 33};
  case 41: return {PixelFormatEAC_R11Unorm, 41};
  case 42: return {PixelFormatEAC_R11Snorm, 42};
  case 43: return {PixelFormatEAC_RG11Unorm, 43};
  case 44: return {PixelFormatEAC_RG11Snorm, 44};
  case 45: return {pick(PixelFormatETC2_RGB8, PixelFormatETC2_RGB8_sRGB), 45};
  case 46: return {pick(PixelFormatETC2_RGB8A1, PixelFormatETC2_RGB8A1_sRGB), 46};
  case 47: return {pick(PixelFormatEAC_RGBA8, PixelFormatEAC_RGBA8_sRGB), 47};
  default: return {PixelFormatInvalid, format};
  }
}

mtl::PixelFormat GetRenderTextureFormatMetal(int format, bool sRGB)
{
  using namespace mtl;
  static const PixelFormat kLinear[22] = {
      PixelFormatBGRA8Unorm, PixelFormatInvalid, PixelFormatRGBA16Float, PixelFormatInvalid,
      PixelFormatB5G6R5Unorm, PixelFormatABGR4Unorm, PixelFormatA1BGR5Unorm, PixelFormatRGBA8Unorm,
      PixelFormatRGB10A2Unorm, PixelFormatRG11B10Float, PixelFormatInvalid, PixelFormatRGBA32Float,
      PixelFormatRG32Float, PixelFormatRG16Float, PixelFormatR32Float, PixelFormatR16Float, PixelFormatR8Unorm,
      PixelFormatRGBA32Uint, PixelFormatRG32Uint, PixelFormatR32Uint, PixelFormatBGRA8Unorm, PixelFormatInvalid};
  if (format < 0 || format >= 22)
    return PixelFormatInvalid;
  const PixelFormat linear = kLinear[format];
  if (!sRGB)
    return linear;
  // A format without an sRGB variant falls back to its linear one instead of failing.
  switch (linear)
  {
  case PixelFormatBGRA8Unorm: return PixelFormatBGRA8Unorm_sRGB;
  case PixelFormatRGBA8Unorm: return PixelFormatRGBA8Unorm_sRGB;
  case PixelFormatR8Unorm: return PixelFormatR8Unorm_sRGB;
  default: return linear;
  }
}

int GetReadbackFormatMetal(mtl::PixelFormat pixelFormat)
{
  switch (pixelFormat)
  {
  case mtl::PixelFormatRGBA8Unorm:
  case mtl::PixelFormatRGBA8Unorm_sRGB: return 4;
  case mtl::PixelFormatRGBA16Float: return 17;
  case mtl::PixelFormatRGBA32Float: return 20;
  default: return 14;
  }
}

int GetGrabFormatMetal(mtl::PixelFormat destination)
{
  switch (destination)
  {
  case mtl::PixelFormatRGBA8Unorm:
  case mtl::PixelFormatRGBA8Unorm_sRGB: return 4;
  case mtl::PixelFormatBGRA8Unorm:
  case mtl::PixelFormatBGRA8Unorm_sRGB: return 14;
  case mtl::PixelFormatRGBA32Float: return 20;
  default: return 17;
  }
}
