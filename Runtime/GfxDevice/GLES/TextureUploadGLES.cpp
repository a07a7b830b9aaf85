/*
 * Uploads textures to OpenGL ES, turning formats that the device cannot take into ones it can.
 * UploadTextureGLES checks the data size, picks an upload format, allocates immutable storage
 * where possible, then walks faces and levels, sending each directly or through a scratch buffer.
 * UploadTextureSubImageGLES does the same for one 2D region without touching storage. Format
 * choice rests on the shared GPU capabilities, and the GL calls on the layer passed in.
 */
#include "Runtime/GfxDevice/GLES/TextureUploadGLES.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"
#include "Runtime/GfxDevice/GLES/TranslationTablesGLES.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/PVRTCDecompressor.h"

namespace {
constexpr int kDimension3D = 3;
constexpr int kDimensionCube = 4;

// Tests inclusive ranges of the format enum, so it depends on the order of its values: a new
// format placed within a range counts as compressed.
bool IsCompressedFormat(int format)
{
  return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) ||
         (format >= kTexFormatPVRTC_RGB_2BPP && format <= kTexFormatATC_RGBA) ||
         (format >= kTexFormatEAC_R11 && format <= kTexFormatASTC_RGBA_12x12);
}

void PrintDecompressionWarning(int format)
{
  const char* family = nullptr;
  if (IsPVRTCTextureFormat(format))
    family = "PVRTC";
  else if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
    family = "DXT";
  else if (format == kTexFormatETC1_RGB)
    family = "ETC";
  else if (format >= kTexFormatETC2_RGB8 && format <= kTexFormatETC2_RGBA8)
    family = "ETC2";
  else if (format == kTexFormatATC_RGB || format == kTexFormatATC_RGBA)
    family = "ATC";
  if (family)
    ConsolePrintf("WARNING: %s texture format is not supported, decompressing texture\n", family);
  else
    ConsolePrintf("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n", format);
}

// Smallest level side that GL accepts for a compressed internal format.
int MinimumLevelSize(int dimension, GLenum internalFormat)
{
  switch (internalFormat)
  {
    case GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG: case GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG:
    case GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT: case GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT:
      // The minimum depends on the dimension here: 8 for 2D textures, 16 for the others.
      return dimension == 2 ? 8 : 16;
    case GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG: case GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG:
    case GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT: case GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT:
      return 16;
    case GL_ETC1_RGB8_OES: case GL_COMPRESSED_R11_EAC: case GL_COMPRESSED_SIGNED_R11_EAC: case GL_COMPRESSED_RG11_EAC:
    case GL_COMPRESSED_SIGNED_RG11_EAC: case GL_COMPRESSED_RGB8_ETC2: case GL_COMPRESSED_SRGB8_ETC2:
    case GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2: case GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2:
    case GL_COMPRESSED_RGBA8_ETC2_EAC: case GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC:
      return 4;
    // 1 stands for no limit, and StorageLevelsForUploadGLES then keeps the full chain.
    default:
      return 1;
  }
}

// Sides halve per level but stop at 1: level 3 of a 16 x 4 image is 2 x 1. Depth halves too, and
// the size of one slice is multiplied by it.
int64_t LevelBytes(int format, int width, int height, int depth, int level)
{
  const int w = std::max(1, width >> level), h = std::max(1, height >> level), d = std::max(1, depth >> level);
  return CalculateImageSize(w, h, format) * d;
}

// Decodes one level into RGBA32 rows of levelWidth pixels. Only PVRTC has a
// decoder here; every other family uploads the zeroed image, never the
// scratch block's previous contents.
void DecompressLevel(int format, int width, int height, const uint8_t* source, uint8_t* scratch, size_t scratchBytes)
{
  std::memset(scratch, 0, scratchBytes);
  if (!IsPVRTCTextureFormat(format))
    return;
  const int block = std::max(1, GetTextureBlockSize(format));
  // A level smaller than a block is still stored as a whole block, so it is decoded at block size
  // and cut down afterwards.
  const int decodedWidth = std::max(width, block), decodedHeight = std::max(height, block);
  // At equal width the rows are already packed, and surplus rows from a padded height just follow
  // the kept ones. Otherwise rows move up in ascending order: for width 2 decoded at 8, row 1
  // moves from byte 32 to byte 8, where no unread row is overwritten.
  if (!DecompressPVRTC(format, decodedWidth, decodedHeight, source, decodedWidth, scratch) || decodedWidth == width)
    return;
  // Pack the rows the level keeps tightly (the decode is wider than the level).
  for (int y = 0; y < height; ++y)
    std::memmove(scratch + size_t(y) * width * 4, scratch + size_t(y) * decodedWidth * 4, size_t(width) * 4);
}

// Reverses the four bytes of each pixel in place: 1, 2, 3, 4 becomes 4, 3, 2, 1. The count is in
// pixels, not bytes.
void SwapDXTAlphaBytes(uint8_t* pixels, size_t count)
{
  for (size_t i = 0; i < count; ++i, pixels += 4)
  {
    std::swap(pixels[0], pixels[3]);
    std::swap(pixels[1], pixels[2]);
  }
}
}  // namespace

// True for a compressed format the device does not support. Each true answer also prints a
// warning, so ask once per upload.
bool NeedsDecompressionGLES(int format)
{
  if (!IsCompressedFormat(format) || GetGpuCaps().supportsTextureFormat[format])
    return false;
  PrintDecompressionWarning(format);
  return true;
}

// Returns the format whose layout the data must have when it reaches GL; if it differs from the
// argument, the caller has to decode or convert first.
int PickUploadFormatGLES(int format)
{
  const GpuCaps& caps = GetGpuCaps();
  if (NeedsDecompressionGLES(format))
    return kTexFormatRGBA32;
  switch (format)
  {
    case kTexFormatAlpha8:
      // Alpha8 is widened on desktop GL unless swizzle support is 2, in which case
      // UploadTextureGLES sets a swizzle for it.
      return caps.isDesktopGL && caps.gl.textureSwizzleSupport != 2 ? kTexFormatRGBA32 : format;
    case kTexFormatARGB4444: return kTexFormatRGBA4444;
    case kTexFormatARGB32: return kTexFormatRGBA32;
    case kTexFormatARGBFloat: return caps.supportsTextureFormat[format] ? format : kTexFormatRGBA32;
    case kTexFormatBGR24: return kTexFormatRGB24;
    case kTexFormatBGRA32: return caps.supportsTextureFormat[format] ? format : kTexFormatRGBA32;
    default: return format;
  }
}

bool CanUseTextureStorageGLES(GLenum internalFormat)
{
  // The alpha formats are not among the core sized storage formats, so they depend on a capability
  // of their own.
  if (internalFormat == GL_ALPHA || internalFormat == GL_ALPHA8_EXT)
    return GetGpuCaps().gl.hasES2TextureStorage;
  return true;
}

// Counts the levels to allocate, leaving out those below the format's minimum side. For ETC2 the
// minimum is 4, whose own chain has 3 levels (4, 2, 1): a 64 x 64 texture with 7 levels keeps 7 -
// 3 + 1 = 5, ending at 4 x 4. A chain shorter than that keeps one level.
int StorageLevelsForUploadGLES(int dimension, GLenum internalFormat, int width, int height, int mipCount)
{
  const int minimum = MinimumLevelSize(dimension, internalFormat);
  if (minimum <= 1 || mipCount < 2)
    return mipCount;
  const int dropped = CalculateMipMapCount(minimum, minimum, 1);
  return mipCount < dropped ? 1 : mipCount - dropped + 1;
}

// Works on the texture bound to the target and returns how many levels the caller may fill.
int AllocateStorageForUploadGLES(ApiLayerGLES& layer, int dimension, GLenum internalFormat, int width, int height,
                                 int depth, int mipCount)
{
  const int levels = StorageLevelsForUploadGLES(dimension, internalFormat, width, height, mipCount);
  const GLenum target = layer.tables->GetTextureTarget(dimension);
  GLint immutable = 0;
  GLES_CALL(layer, glGetTexParameteriv)(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
  // Immutable storage cannot be allocated twice, so a repeated upload reuses what is there.
  if (immutable == 1)
    return levels;
  if (dimension == kDimension3D)
    GLES_CALL(layer, glTexStorage3D)(target, levels, internalFormat, width, height, depth);
  else
    GLES_CALL(layer, glTexStorage2D)(target, levels, internalFormat, width, height);
  // Limits sampling to the allocated levels; the parameter is the index of the last one, hence the
  // minus 1.
  if (GetGpuCaps().hasMipMaxLevel)
    GLES_CALL(layer, glTexParameteri)(target, GL_TEXTURE_MAX_LEVEL, levels - 1);
  return levels;
}

// Converts count slices stored one after another, each with tightly packed rows. The destination
// must hold count slices in the target format.
void ConvertPixelsGLES(int fromFormat, int toFormat, int width, int height, int count, const uint8_t* source,
                       uint8_t* destination)
{
  const int fromPitch = int(GetRowBytesFromWidthAndFormat(width, fromFormat));
  const int toPitch = int(GetRowBytesFromWidthAndFormat(width, toFormat));
  for (int i = 0; i < count; ++i)
  {
    // The image type takes a writable pointer, hence the cast; this image serves only as the
    // source of the blit.
    const ImageRef from(width, height, fromPitch, fromFormat, const_cast<uint8_t*>(source));
    ImageRef to(width, height, toPitch, toFormat, destination);
    to.BlitImage(from, kImageBlitCopy);
    source += int64_t(fromPitch) * height;
    destination += int64_t(toPitch) * height;
  }
}

// The bytes of one face with its levels back to back: 4 x 4 RGBA32 with 3 levels is 64 + 16 + 4 =
// 84. A level count of 0 gives 0, which UploadTextureGLES refuses.
int64_t TextureChainBytesGLES(int format, int width, int height, int depth, int mipCount)
{
  int64_t total = 0;
  for (int level = 0; level < mipCount; ++level)
    total += LevelBytes(format, width, height, depth, level);
  return total;
}

// Expects the texture to be bound already. Returns the source bytes of one face's chain, or 0 if
// the upload was refused.
size_t UploadTextureGLES(ApiLayerGLES& layer, const TextureUploadDescGLES& desc)
{
  const GpuCaps& caps = GetGpuCaps();
  const int faces = desc.dimension == kDimensionCube ? 6 : 1;
  const int64_t chainBytes = TextureChainBytesGLES(desc.format, desc.width, desc.height, desc.depth, desc.mipCount);
  // The last face needs no padding up to the stride: a cube with stride 100 and a chain of 84
  // bytes needs 5 * 100 + 84 = 584.
  const int64_t needed = int64_t(desc.faceStride) * (faces - 1) + chainBytes;
  // Refuses before any GL call, so a bad description leaves the texture as it was. A stride
  // shorter than the chain would make faces overlap.
  if (desc.mipCount < 1 || desc.width < 1 || desc.height < 1 || chainBytes <= 0 || needed > int64_t(desc.dataSize) ||
      (faces > 1 && int64_t(desc.faceStride) < chainBytes))
  {
    ErrorString(FormatString("Texture upload refused: %d x %d format %d with %d levels needs %lld bytes, got %zu",
                             desc.width, desc.height, desc.format, desc.mipCount, (long long)needed, desc.dataSize));
    return 0;
  }
  const TextureFormatDescGLES& row = layer.tables->GetTextureFormatDesc(desc.format);
  if (caps.gl.textureSwizzleSupport == 2 &&
      (desc.format == kTexFormatAlpha8 || desc.format == kTexFormatBGR24 || desc.format == kTexFormatTwoByteWithAlpha ||
       desc.format == kTexFormatBGRA32))
    layer.SetTextureSwizzle(desc.dimension, int(row.swizzle));
  // Kept in a variable so that PickUploadFormatGLES, which asks the same question, runs only when
  // the answer is no and the warning appears once.
  const bool decompress = NeedsDecompressionGLES(desc.format);
  const int upload = decompress ? int(kTexFormatRGBA32) : PickUploadFormatGLES(desc.format);
  const TextureFormatDescGLES& uploadRow = layer.tables->GetTextureFormatDesc(upload);
  int levels = desc.mipCount;
  GLenum storageFormat = desc.sRGB ? uploadRow.srgbInternalFormat : uploadRow.sizedInternalFormat;
  // With texture swizzles the BGRA row uploads its bytes as RGBA and reads
  // them back through the swizzle: the storage must then be RGBA8 too (a
  // BGRA8 store takes no RGBA data and the texture would stay empty).
  if (storageFormat == GL_BGRA8_EXT && caps.gl.textureSwizzleSupport == 2)
    storageFormat = GL_RGBA8;
  // The level count shrinks only on this path; without immutable storage the full chain is
  // uploaded.
  if (caps.gl.hasTexStorage && (uploadRow.flags & kTexFormatFlagStorage) && CanUseTextureStorageGLES(storageFormat))
    levels = std::min(levels, AllocateStorageForUploadGLES(layer, desc.dimension, storageFormat, desc.width,
                                                           desc.height, desc.depth, desc.mipCount));

  std::unique_ptr<uint8_t[]> scratch;
  size_t scratchBytes = 0;
  if (decompress || upload != desc.format)
  {
    const int block = std::max(1, GetTextureBlockSize(upload));
    // Sized for level 0, the largest, so one buffer serves each level and face.
    scratchBytes = size_t(CalculateImageSize(std::max(desc.width, block), std::max(desc.height, block), upload)) *
                   std::max(1, desc.depth);
    scratch.reset(new uint8_t[scratchBytes]());
  }
  const GLenum baseTarget = layer.tables->GetTextureTarget(desc.dimension);
  for (int face = 0; face < faces; ++face)
  {
    // Starts from the face's stride and not from where the last face ended, since levels may have
    // been left out and faces may be padded.
    const uint8_t* data = desc.data + size_t(face) * desc.faceStride;
    const GLenum target = faces > 1 ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : baseTarget;
    for (int level = 0; level < levels; ++level)
    {
      const int w = std::max(1, desc.width >> level), h = std::max(1, desc.height >> level);
      const int d = std::max(1, desc.depth >> level);
      const void* pixels = data;
      // The size in the source format. It moves data forward below, even when converted pixels are
      // what is sent.
      size_t bytes = size_t(LevelBytes(desc.format, desc.width, desc.height, desc.depth, level));
      if (decompress)
      {
        DecompressLevel(desc.format, w, h, data, scratch.get(), scratchBytes);
        if (desc.format == kTexFormatDXT3 || desc.format == kTexFormatDXT5)
          SwapDXTAlphaBytes(scratch.get(), size_t(w) * h);
        pixels = scratch.get();
      }
      else if (upload != desc.format)
      {
        ConvertPixelsGLES(desc.format, upload, w, h, d, data, scratch.get());
        pixels = scratch.get();
      }
      // Pixels that went through scratch are in the upload format, so their size is computed anew.
      const size_t uploadBytes = pixels == data ? bytes : size_t(LevelBytes(upload, desc.width, desc.height,
                                                                            desc.depth, level));
      layer.UploadTextureLevel(desc.dimension, target, upload, desc.sRGB, level, w, h, d, pixels, uploadBytes);
      data += bytes;
    }
  }
  return size_t(chainBytes);
}

void UploadTextureSubImageGLES(ApiLayerGLES& layer, GLuint texture, int format, const uint8_t* data, size_t dataSize,
                               int level, int x, int y, int width, int height, bool sRGB)
{
  const int64_t bytes = CalculateImageSize(width, height, format);
  if (width < 1 || height < 1 || bytes <= 0 || bytes > int64_t(dataSize))
  {
    ErrorString(FormatString("Texture region upload refused: %d x %d format %d needs %lld bytes, got %zu", width,
                             height, format, (long long)bytes, dataSize));
    return;
  }
  // Unlike the full upload, this sets no swizzle and allocates no storage; the texture must have
  // been created with the format chosen here.
  const int upload = PickUploadFormatGLES(format);
  if (upload == format)
  {
    layer.UploadTextureRegion(texture, 2, level, format, sRGB, x, y, 0, width, height, 1, data, dataSize);
    return;
  }
  const int block = std::max(1, GetTextureBlockSize(upload));
  const size_t scratchBytes = size_t(CalculateImageSize(std::max(width, block), std::max(height, block), upload));
  std::unique_ptr<uint8_t[]> scratch(new uint8_t[scratchBytes]());
  // A supported compressed format has left by the direct path above, so one that arrives here
  // needs decoding.
  if (IsCompressedFormat(format))
    DecompressLevel(format, width, height, data, scratch.get(), scratchBytes);
  else
    ConvertPixelsGLES(format, upload, width, height, 1, data, scratch.get());
  // Passes the size of the region, not of the scratch buffer, which may be padded to a whole
  // block.
  layer.UploadTextureRegion(texture, 2, level, upload, sRGB, x, y, 0, width, height, 1, scratch.get(),
                            size_t(CalculateImageSize(width, height, upload)));
}
