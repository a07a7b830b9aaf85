#pragma once
// The data builder's `texture` line: a PNG or JPEG file decoded by the
// engine's own image loading (PNG as ARGB32, JPEG as RGB24, the file's top
// row last as the texture stores it), its mip levels rebuilt when asked, and
// the 2D texture written through the texture's own transfer. A library of its
// own (kyvex_textureimport) so that the description library stays
// free of the texture classes; the builder command hands it to building.
//
// Single-threaded (the object model's main thread).
#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Tools/DataBuilder/DataDescription.h"

// A DescribedTextureWriter: false, with the reason, for a file that cannot be
// read or is not a PNG or JPEG picture that decodes whole (the decoder's
// problem named: a file cut short, a corrupt chunk or coded data).
bool WriteTextureFromImageFile(const DescribedTexture& texture, const std::string& path, SerializedFileWriter& writer,
                               WrittenTextureSize& size, std::string& error);

// A texture made in code: `pixels` (width x height, bottom row first, as
// textures store them) written as an ARGB32 Texture2D without mip levels
// with the texture's settings (name, filter and wrap; its path is unused).
void WriteTextureFromPixels(const DescribedTexture& texture, int width, int height,
                            const std::vector<ColorRGBA32>& pixels, SerializedFileWriter& writer);
