#pragma once
// Texture uploads of the OpenGL ES device: the choice between uploading a
// texture format as it is, converting it to a format the context takes, and
// decompressing a compressed format the GPU cannot sample; the upload of
// whole mip chains (all cube faces) and of sub-regions; and the immutable
// storage allocation with its level limits.
//
// Threading: the device thread, with the texture bound on unit 0 by the
// caller. Ownership: one scratch image per call, freed before returning.
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GLES/GLIncludes.h"

class ApiLayerGLES;

// True when the format is compressed and the context cannot sample it;
// prints the family's decompression warning on every call.
bool NeedsDecompressionGLES(int format);
// The format an upload of `format` uses (RGBA32 for decompressed ones).
int PickUploadFormatGLES(int format);
// False for alpha-only internal formats unless the context stores them.
bool CanUseTextureStorageGLES(GLenum internalFormat);

// Levels of immutable storage that a chain of mipCount levels gets: the
// compressed formats with a minimum level size drop the levels below it.
int StorageLevelsForUploadGLES(int dimension, GLenum internalFormat, int width, int height, int mipCount);
// Allocates immutable storage on the bound texture unless it already has
// some; returns the number of levels to upload.
int AllocateStorageForUploadGLES(ApiLayerGLES& layer, int dimension, GLenum internalFormat, int width, int height,
                                 int depth, int mipCount);

// Converts `count` consecutive width x height images between formats.
void ConvertPixelsGLES(int fromFormat, int toFormat, int width, int height, int count, const uint8_t* source,
                       uint8_t* destination);

// Bytes of a whole chain of one face: the sum of its levels' sizes.
int64_t TextureChainBytesGLES(int format, int width, int height, int depth, int mipCount);

struct TextureUploadDescGLES
{
  int dimension = 2;        // 2 2D, 3 3D, 4 cube
  int format = 0;           // texture format of the data
  const uint8_t* data = nullptr;
  size_t dataSize = 0;      // bytes at data
  size_t faceStride = 0;    // bytes between cube faces
  int mipCount = 1;
  int width = 0, height = 0, depth = 1;
  bool sRGB = false;
};
// Uploads every level of every face into the bound texture. Refuses, with
// a logged error and no GL call, data smaller than its levels need.
// Returns the bytes consumed (0 when refused).
size_t UploadTextureGLES(ApiLayerGLES& layer, const TextureUploadDescGLES& desc);

// Uploads one region of one level of a 2D texture; refused with a logged
// error when the data is smaller than the region.
void UploadTextureSubImageGLES(ApiLayerGLES& layer, GLuint texture, int format, const uint8_t* data, size_t dataSize,
                               int level, int x, int y, int width, int height, bool sRGB);
