#pragma once
// TextureInput: the state of one image input of a procedural material: the
// Texture2D feeding it, the image record the kit reads, the layout the kit
// asked for last, and the pixels prepared for it (an engine image, plus a
// 16-bit buffer for the 16-bit layouts).
// ApplyTextureInput answers the kit's request for an input's pixels during
// a computation: it asks the main thread to copy the texture's pixels into
// the image and converts them to the requested layout.
//
// Threading: the pixels are prepared on the procedural-texture worker
// (inside a computation); the main thread only fills the image while the
// worker waits for it. Copies made on the main thread carry the source
// texture alone.
// Ownership: the input owns its image and its buffer ("Substance" memory).
#include <cstdint>
#include <memory>

#include "Kits/Procedural/Procedural.h"
#include "Runtime/Image/Image.h"

struct SubstanceMaterialData;

class TextureInput
{
public:
  TextureInput() = default;
  explicit TextureInput(int textureID) : sourceTextureID(textureID) {}
  ~TextureInput();
  // A copy names the same texture; the prepared pixels are not shared.
  TextureInput(const TextureInput& other) : sourceTextureID(other.sourceTextureID) {}
  TextureInput& operator=(const TextureInput& other);

  // The image, made empty on first use.
  Image& GetImage();
  void ReleaseImage();
  // Converts the image's 8-bit RGB or RGBA rows in place or into the buffer.
  void ConvertPixels(bool luminance, bool sixteenBit, int bytesPerPixel);

  int sourceTextureID = 0;        // the Texture2D; 0 = none
  SubstanceTextureInput record{}; // what the kit reads
  int lastWidth = 0, lastHeight = 0;
  int lastFormat = -1;
  int lastMipmapCount = 0;
  std::unique_ptr<Image> image;
  uint8_t* buffer = nullptr; // 16-bit layouts only

private:
  void FreeBuffer();
  friend bool PrepareTextureInput(TextureInput&, const SubstanceTextureInput&, int, int, int);
};

// Answers the kit's image request for the input with kit index `inputIndex`
// of the material being computed; `request` is filled in for the kit.
void ApplyTextureInput(SubstanceMaterialData& data, unsigned int inputIndex, SubstanceTextureInput& request);
