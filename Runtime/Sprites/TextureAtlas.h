#pragma once
// Texture atlas packing: copies a set of Texture2D images into one atlas
// texture and gives each input its rectangle in normalised coordinates.
// The atlas grows in powers of two from the inputs' total area up to a
// maximum; inputs that still do not fit are shrunk step by step. When every
// input is DXT1 or DXT5 the blocks are copied as they are (DXT1 expanded
// into a DXT5 atlas), otherwise the images are blitted, scaled where shrunk,
// into a 16-bit or 32-bit colour atlas. Main thread.
#include <memory>
#include <vector>

#include "Runtime/Foundation/Math/Rect.h"

class Texture2D;

// A node of the packing tree: a free leaf, a used leaf or a split in two.
class TexturePackingNode
{
public:
  TexturePackingNode(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}

  // Places a w x h image with `padding` to its right and top; null when it
  // does not fit. With align4 the split offsets are multiples of 4 pixels.
  TexturePackingNode* Insert(bool align4, float w, float h, float padding);

  float x, y, width, height; // atlas pixels
  bool used = false;
  std::unique_ptr<TexturePackingNode> left, right;
};

// Packs `count` textures (nulls and repeats allowed: a null gets (0, 0, 0,
// 0), a repeat its first rectangle) into `atlas`; applies (uploads) it when
// asked. False when the atlas cannot be made or the inputs never fit.
bool PackTextures(Texture2D& atlas, int maxAtlasSize, int count, Texture2D* const* textures, Rectf* rects,
                  int padding, bool apply, bool makeNoLongerReadable);
// The packing itself, for distinct non-null textures.
bool PackUniqueTextures(Texture2D& atlas, int maxSize, const std::vector<Texture2D*>& textures,
                        std::vector<Rectf>& rects, int padding, bool forceMipmaps);
// Rebuilds an uncompressed atlas's mips, optionally drops readability (the
// atlas is then never reloaded from a file) and uploads it.
void ApplyPackedAtlas(Texture2D& atlas, bool makeNoLongerReadable);
