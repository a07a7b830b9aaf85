/*
 * Answers a kit request for the pixels of one image input. The kit index is turned into a position
 * among the image inputs, the requested code is looked up in a layout table, and storage is
 * prepared or reused. The pixels then come from the source texture and are converted, or are set
 * to zero when there is no texture or no system. The record is copied to the request last, because
 * conversion can replace the image it points to; the error paths return before that and leave the
 * request as it was.
 */
#include "Runtime/Procedural/TextureInput.h"

#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Procedural/SubstanceLinkedData.h"
#include "Runtime/Procedural/SubstanceMaterialData.h"
#include "Runtime/Procedural/SubstanceSystem.h"

namespace
{
// The image format and the record's pixel size can differ: luminance is filled as RGB24, so that
// ConvertPixels has three components to average.
struct InputLayout
{
  int code;
  int imageFormat;   // what the main thread fills
  int bytesPerPixel; // in the kit record
};

// The pixel layouts a request may ask for.
constexpr InputLayout kLayouts[] = {
    {Substance_PF_RGBA, kTexFormatRGBA32, 4},
    {Substance_PF_RGB, kTexFormatRGB24, 3},
    {Substance_PF_L, kTexFormatRGB24, 1},
    {Substance_PF_RGBA | Substance_PF_16b, kTexFormatRGBA32, 8},
    {Substance_PF_RGB | Substance_PF_16b, kTexFormatRGB24, 6},
    {Substance_PF_L | Substance_PF_16b, kTexFormatRGB24, 2},
};

const InputLayout* FindLayout(int code)
{
  for (const InputLayout& layout : kLayouts)
    if (layout.code == code)
      return &layout;
  return nullptr;
}

// Both bits of the mask must be set; one alone is not luminance.
bool IsLuminance(int code) { return (code & 0xC) == 0xC; }
bool IsSixteenBit(int code) { return (code & Substance_PF_16b) != 0; }

// The index among the material's image inputs of the one the kit calls
// `inputIndex`; -1 when none is.
int FindImageInput(const SubstanceMaterialData& data, unsigned int inputIndex)
{
  // Counts the image inputs passed before the match. With image 7, number 0 and image 3 in that
  // order, index 3 gives 1 and index 0 gives -1.
  int count = 0;
  for (const SubstanceInput& input : data.m_Inputs)
  {
    if (input.internalIndex == inputIndex)
      return input.internalType == kSubstanceInternalTypeImage ? count : -1;
    if (input.internalType == kSubstanceInternalTypeImage)
      ++count;
  }
  return -1;
}

// The pointer refers to the name stored in `data`, so it lasts only as long as that string is
// unchanged.
const char* InputName(const SubstanceMaterialData& data, unsigned int inputIndex)
{
  for (const SubstanceInput& input : data.m_Inputs)
    if (input.internalIndex == inputIndex)
      return input.name.c_str();
  return "";
}

void PostInputError(const SubstanceMaterialData& data, const char* message)
{
  if (SubstanceSystem* system = GetSubstanceSystem())
    system->PostError(message, data.ownerInstanceID, 0);
  else
    ObjectLogError(message, data.ownerInstanceID);
}
} // namespace

// Reuses the storage when size, code and image format still match. After an 8-bit luminance
// conversion the image is Alpha8 instead of RGB24, so the next such request prepares it again.
bool PrepareTextureInput(TextureInput& input, const SubstanceTextureInput& request, int code, int imageFormat,
                         int bytesPerPixel)
{
  Image& image = input.GetImage();
  if (input.lastWidth == request.width && input.lastHeight == request.height && input.lastFormat == code &&
      image.GetFormat() == imageFormat && image.IsValidImage())
    return true;
  input.lastWidth = request.width;
  input.lastHeight = request.height;
  input.lastFormat = code;
  input.lastMipmapCount = request.mipmapCount;
  input.record = {nullptr, request.width, request.height, uint8_t(code), 0, request.mipmapCount, 0};
  image.Reformat(request.width, request.height, imageFormat, true);
  // The old buffer may have another size. For 8-bit layouts it stays null, which later tells
  // ApplyTextureInput that there is no buffer to clear.
  input.FreeBuffer();
  if (IsSixteenBit(code))
  {
    // Widening the first factor makes the whole product size_t; two 16-bit sides multiplied as int
    // could overflow.
    const size_t bytes = size_t(request.width) * request.height * size_t(bytesPerPixel);
    input.buffer = static_cast<uint8_t*>(KYVEX_MALLOC_NULL(kMemSubstance, bytes));
    if (input.buffer == nullptr)
      return false;
    input.record.pixels = input.buffer;
  }
  else
    input.record.pixels = image.GetImageData();
  return true;
}

TextureInput::~TextureInput() { FreeBuffer(); }

// The target keeps its own image, buffer and record; just the texture ID is taken over.
TextureInput& TextureInput::operator=(const TextureInput& other)
{
  sourceTextureID = other.sourceTextureID;
  return *this;
}

Image& TextureInput::GetImage()
{
  if (image == nullptr)
    image = std::make_unique<Image>();
  return *image;
}

void TextureInput::ReleaseImage()
{
  image.reset();
  // No layout has the code -1, so the next request has to prepare the image again.
  lastFormat = -1;
}

void TextureInput::FreeBuffer()
{
  KYVEX_FREE(kMemSubstance, buffer);
  buffer = nullptr;
}

// Has three outcomes: 8-bit colour stays as the image holds it, 8-bit luminance replaces the
// image, and 16-bit layouts are written to the buffer.
void TextureInput::ConvertPixels(bool luminance, bool sixteenBit, int bytesPerPixel)
{
  Image& source = GetImage();
  const int width = source.GetWidth(), height = source.GetHeight();
  const int sourceBytes = source.GetFormat() == kTexFormatRGBA32 ? 4 : 3;
  if (luminance && !sixteenBit)
  {
    auto grey = std::make_unique<Image>(width, height, kTexFormatAlpha8);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
      {
        const uint8_t* p = source.GetRowPtr(y) + x * sourceBytes;
        grey->GetRowPtr(y)[x] = uint8_t((p[0] + p[1] + p[2]) / 3);
      }
    // This frees the image that `source` refers to, so the record is pointed at the new pixels and
    // the method returns without touching `source` again.
    image = std::move(grey);
    record.pixels = image->GetImageData();
    return;
  }
  if (!sixteenBit || buffer == nullptr)
    return;
  auto* out = reinterpret_cast<uint16_t*>(buffer);
  const int components = bytesPerPixel / 2;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
    {
      const uint8_t* p = source.GetRowPtr(y) + x * sourceBytes;
      // Multiplying before dividing keeps the fraction of the mean: a sum of 764 gives 65194,
      // where 254 * 256 would give 65024. Colour uses 257, which maps 255 to 65535.
      if (luminance)
        *out++ = uint16_t((p[0] + p[1] + p[2]) * 256 / 3);
      else
        for (int c = 0; c < components; ++c)
          *out++ = uint16_t(p[c] * 257);
    }
}

void ApplyTextureInput(SubstanceMaterialData& data, unsigned int inputIndex, SubstanceTextureInput& request)
{
  const int k = FindImageInput(data, inputIndex);
  // The texture list may be shorter than the list of image inputs, so the position is checked too.
  if (k < 0 || size_t(k) >= data.textureInputs.size())
  {
    PostInputError(data, "Failed to push Substance texture input : unexpected error");
    return;
  }
  const int code = request.pixelFormat;
  const InputLayout* layout = FindLayout(code);
  if (layout == nullptr)
  {
    ObjectLogError(ObjectFormat("Failed to push Substance texture input : unsupported format %d for input %s", code,
                                InputName(data, inputIndex)));
    return;
  }
  TextureInput& input = data.textureInputs[size_t(k)];
  if (!PrepareTextureInput(input, request, code, layout->imageFormat, layout->bytesPerPixel))
  {
    PostInputError(data, "Could not allocate memory for textureInput.buffer (ApplyTextureInput)");
    return;
  }
  SubstanceSystem* system = GetSubstanceSystem();
  if (input.sourceTextureID != 0 && system != nullptr)
  {
    // The worker waits here until the main thread has filled the image; converting earlier would
    // read old pixels.
    system->RequestTextureInput(data.ownerInstanceID, input.sourceTextureID, input.GetImage());
    input.ConvertPixels(IsLuminance(code), IsSixteenBit(code), layout->bytesPerPixel);
  }
  else
  {
    // Zeros need no conversion. For 8-bit luminance the record keeps pointing at the larger RGB24
    // image, whose leading bytes serve as grey zeros.
    input.GetImage().ClearImage(ColorRGBA32(0, 0, 0, 0));
    // The kit would otherwise read whatever the new buffer held.
    if (input.buffer != nullptr)
      std::memset(input.buffer, 0, size_t(input.record.width) * input.record.height * size_t(layout->bytesPerPixel));
  }
  // The kit receives a pointer, not a copy, so the input must keep its image and buffer while the
  // kit reads them.
  request = input.record;
  if (system != nullptr && data.linkedData != nullptr)
    system->RegisterTextureInputUser(data.linkedData->engineHandle, data.ownerInstanceID);
}
