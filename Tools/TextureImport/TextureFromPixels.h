#pragma once
// The data builder's `pixels` and `sprite` lines: a 2D texture of generated
// pixels (Tools/DataBuilder/Pixels/PixelPatterns.h) in RGBA32 or Alpha8,
// readable by scripts or not, and a sprite over a texture of the file, each
// written through its class's own transfer.
//
// Single-threaded (the object model's main thread).
#include "Tools/DataBuilder/DataDescription.h"

// A DescribedPixelsWriter.
bool WriteTextureFromPixels(const DescribedPixels& pixels, SerializedFileWriter& writer, std::string& error);

// A DescribedSpriteWriter. The sprite's texture rectangle is its rectangle
// less the padding; its mesh is the quad of that rectangle around the
// sprite rectangle's centre (its pivot), in units of pixels-per-unit pixels.
bool WriteSprite(const DescribedSprite& sprite, SerializedFileWriter& writer, std::string& error);
