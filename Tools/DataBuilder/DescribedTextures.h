#pragma once
// The textures-and-pictures family: `texture` lines (an image file read by
// the context's texture writer, Tools/TextureImport), `pixels` lines (a
// texture of a generated pattern, Tools/DataBuilder/Pixels/PixelPatterns.h)
// and `sprite` lines (a sprite over a texture of the file), with their
// sampling options: filter point|bilinear|trilinear, wrap repeat|clamp,
// mipmaps off|on. Textures are written after the shaders, pictures and
// sprites after the animation assets. Single-threaded.
#include "Tools/DataBuilder/StatementFamily.h"

bool ParseTextureStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);
bool ParsePixelsStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);
bool ParseSpriteStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);

bool WriteDescribedTextures(FileBuild& build, std::string& error);
bool WriteDescribedPixels(FileBuild& build, std::string& error);
bool WriteDescribedSprites(FileBuild& build, std::string& error);
