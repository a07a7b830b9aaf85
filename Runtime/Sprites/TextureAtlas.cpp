/*
 * Packs textures into one atlas and reports where each went as fractions of its size. PackTextures
 * drops nulls and repeats and hands the rest to PackUniqueTextures, which picks a format, searches
 * for a size at which a tree of TexturePackingNode places all inputs, and fills the atlas. Inputs
 * are copied as blocks when the atlas is compressed and blitted as pixels otherwise. Their node
 * pointers belong to the tree of the last try, which must live until the filling is done.
 * ApplyPackedAtlas comes last, since it may make the atlas unreadable.
 */
#include "Runtime/Sprites/TextureAtlas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>

#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
// The choice starts at DXT1 and moves only to DXT5 or to none, never back.
enum AtlasCompression
{
  kCompressionNone,
  kCompressionDXT1,
  kCompressionDXT5,
};

// One input during packing. The tree owns the node and is rebuilt at each try, so the pointer is
// usable only after PlaceAll has returned true.
struct PackedInput
{
  Texture2D* texture;
  int w, h;                           // packing size, possibly reduced
  TexturePackingNode* node = nullptr; // where it was placed
};

// A power of two stays as it is, 38 gives 64, and zero or less gives 1.
int NextPowerOfTwo(int value) { return int(std::bit_ceil(unsigned(std::max(value, 1)))); }

// Halves an edge above the maximum (never below 5 pixels' worth of halving).
int ReduceToMaximum(int size, int max)
{
  if (size <= max || size <= 4)
    return size;
  int previous;
  do
  {
    previous = size;
    // 300 with a maximum of 128 goes to 150 and then 75.
    size = previous / 2;
  } while (size > max && previous > 9);
  return size;
}

int CpuFormat(const Texture2D& texture)
{
  // Without CPU data a texture counts as uncompressed, which sends the whole atlas through
  // BlitInput, where ExtractImage can still be tried.
  const SharedTextureData* data = texture.GetImageData();
  return data != nullptr ? data->GetFormat() : kTexFormatARGB32;
}

// Stops at the first input that does not fit. Later inputs then keep the nodes of an earlier tree,
// so after false none of them may be used.
bool PlaceAll(std::vector<PackedInput>& inputs, const std::vector<size_t>& order, TexturePackingNode& root,
              bool align4, int padding)
{
  for (size_t i : order)
  {
    inputs[i].node = root.Insert(align4, float(inputs[i].w), float(inputs[i].h), float(padding));
    if (inputs[i].node == nullptr)
      return false;
  }
  return true;
}

void CopyCompressedInput(Texture2D& atlas, const PackedInput& input, int width, int height)
{
  Texture2D& texture = *input.texture;
  const SharedTextureData* data = texture.GetImageData();
  if (data == nullptr)
  {
    ObjectLogError(ObjectFormat("Could not read texture data for texture '%s'. Make sure that Read/Write access is "
                                "enabled in the texture importer advanced settings\n",
                                texture.GetName()),
                   texture.GetInstanceID());
    // The area keeps the zeroes the atlas was cleared to, and the other inputs are still copied.
    return;
  }
  const int atlasFormat = atlas.GetTextureFormat(), format = data->GetFormat();
  const int blockBytes = atlasFormat == kTexFormatDXT1 ? 8 : 16;
  const int levels = std::min(texture.CountExpectedMipmaps(), atlas.CountExpectedMipmaps());
  int x = int(input.node->x), y = int(input.node->y), nw = int(input.node->width), nh = int(input.node->height);
  int tw = input.w, th = input.h, aw = width, ah = height;
  const uint8_t* source = data->GetLevelData(0, 0);
  uint8_t* destination = atlas.GetImageData()->GetLevelData(0, 0);
  for (int copied = 1;; ++copied)
  {
    // Counts in whole blocks: with aw = 32, x = 8 and y = 4 the offset is 32 / 4 + 2 = 10 blocks,
    // or 160 bytes in DXT5.
    uint8_t* level = destination + size_t((aw * (y / 4)) / 4 + x / 4) * blockBytes;
    if (format == atlasFormat)
      CopyCompressedBlocks(atlasFormat, source, tw, th, level, aw, ah, false);
    else
      ExpandDXT1ToDXT5(source, tw, th, level, aw);
    // The halved position must start a block again: x = 8 gives 4 and goes on, x = 4 gives 2 and
    // stops. An area under 8 pixels would fall below one block.
    if ((x / 2) % 4 != 0 || (y / 2) % 4 != 0 || nh < 8 || nw < 8 || copied >= levels)
      return;
    // Both pointers move by the size of the level just copied, so this comes before the halving.
    source += CalculateImageSize(tw, th, format);
    destination += CalculateImageSize(aw, ah, atlasFormat);
    x /= 2, y /= 2, nw /= 2, nh /= 2;
    // A block covers 4 pixels, so no edge goes lower.
    tw = std::max(tw / 2, 4), th = std::max(th / 2, 4), aw = std::max(aw / 2, 4), ah = std::max(ah / 2, 4);
  }
}

void BlitInput(Texture2D& atlas, const PackedInput& input, int padding, Image& scratch)
{
  Texture2D& texture = *input.texture;
  const int levels = std::min(atlas.CountExpectedMipmaps(), texture.CountExpectedMipmaps());
  // A node can be larger than image plus padding, since Insert accepts small leftovers; the cap
  // keeps the image at its packing size.
  int cw = std::min(std::max(int(input.node->width) - padding, 1), input.w);
  int ch = std::min(std::max(int(input.node->height) - padding, 1), input.h);
  int x = int(input.node->x), y = int(input.node->y), tw = input.w, th = input.h;
  for (int level = 0; level < levels; ++level)
  {
    ImageRef atlasLevel;
    if (!atlas.GetWritableImageRef(atlasLevel, 0, level))
      return;
    const ImageRef destination = atlasLevel.GetSubImage(x, y, cw, ch);
    ImageRef source;
    if (!texture.GetWritableImageRef(source, 0, level) || !source.IsValidImage())
    {
      // Without readable pixels the area stays zero, as for compressed
      // inputs: the scratch image's old contents never reach the atlas.
      scratch.Reformat(tw, th, kTexFormatRGBA32);
      if (!texture.ExtractImage(scratch))
        return;
      source = scratch;
    }
    // The sizes differ when the input was reduced for packing: 300 pixels going into 75 are
    // filtered, not copied.
    const bool sameSize = cw == source.GetWidth() && ch == source.GetHeight();
    ImageRef(destination).BlitImage(source, sameSize ? kImageBlitCopy : kImageBlitBilinear);
    x /= 2, y /= 2, cw /= 2, ch /= 2;
    tw = std::max(tw / 2, 1), th = std::max(th / 2, 1);
  }
}
} // namespace

// Places an image in the free space of this subtree and returns its node, or null when nothing
// fits. A node has both children or none, and only leaves hold images. Children sit behind owning
// pointers, so a returned node keeps its address while the tree grows.
TexturePackingNode* TexturePackingNode::Insert(bool align4, float w, float h, float padding)
{
  if (left != nullptr)
  {
    if (TexturePackingNode* placed = left->Insert(align4, w, h, padding))
      return placed;
    return right->Insert(align4, w, h, padding);
  }
  // Half a pixel of slack absorbs rounding in the float sizes.
  if (used || width - padding + 0.5f < w || height - padding + 0.5f < h)
    return nullptr;
  const float dw = width - w, dh = height - h;
  // A leftover this small is not worth a cut, so the leaf is taken whole: with padding 1, a 7 x 7
  // image takes an 8 x 8 leaf.
  if ((dw <= 2 * padding && dh <= 2 * padding) || (align4 && dw < 4 && dh < 4))
  {
    used = true;
    return this;
  }
  int iw = int(w + padding), ih = int(h + padding);
  // Rounds where the right part starts, not the left part's size: 6 + 1 becomes 8, so the next
  // image begins on a block.
  if (align4)
    iw = (iw + 3) & ~3, ih = (ih + 3) & ~3;
  // Cuts across the direction with more space left, which keeps the free remainder in one large
  // piece.
  if (dw > dh)
  {
    left = std::make_unique<TexturePackingNode>(x, y, w + padding, height);
    right = std::make_unique<TexturePackingNode>(x + float(iw), y, width - float(iw), height);
  }
  else
  {
    left = std::make_unique<TexturePackingNode>(x, y, width, h + padding);
    right = std::make_unique<TexturePackingNode>(x, y + float(ih), width, height - float(ih));
  }
  // Along the cut the left part has only the padding to spare, so at most one more cut follows and
  // the image is sure to fit.
  return left->Insert(align4, w, h, padding);
}

bool PackUniqueTextures(Texture2D& atlas, int maxSize, const std::vector<Texture2D*>& textures,
                        std::vector<Rectf>& rects, int padding, bool forceMipmaps)
{
  const int max = std::max(maxSize, 8);
  AtlasCompression compression = kCompressionDXT1;
  bool sixteenBit = true, anyMips = false, allMips = true;
  std::vector<PackedInput> inputs;
  for (Texture2D* texture : textures)
  {
    PackedInput input{texture, ReduceToMaximum(texture->GetDataWidth(), max),
                      ReduceToMaximum(texture->GetDataHeight(), max)};
    if (input.w != texture->GetDataWidth() || input.h != texture->GetDataHeight())
      compression = kCompressionNone;
    const int format = CpuFormat(*texture);
    sixteenBit &= texture->GetImageData() != nullptr && (format == kTexFormatARGB4444 || format == kTexFormatRGBA4444);
    if (format != kTexFormatDXT1 && format != kTexFormatDXT5)
      compression = kCompressionNone;
    else if (format == kTexFormatDXT5 && compression == kCompressionDXT1)
      compression = kCompressionDXT5;
    anyMips |= texture->HasMipMap();
    allMips &= texture->HasMipMap();
    inputs.push_back(input);
  }
  // Blocks are only copied, so levels that one input lacks could not be filled in. An uncompressed
  // atlas can have them rebuilt by ApplyPackedAtlas.
  if (anyMips && !allMips)
    compression = kCompressionNone;

  std::vector<size_t> order(inputs.size());
  std::iota(order.begin(), order.end(), size_t(0));
  // Large images go first, while the free space is still in big pieces.
  std::sort(order.begin(), order.end(),
            [&inputs](size_t a, size_t b) { return inputs[a].w * inputs[a].h > inputs[b].w * inputs[b].h; });
  int area = 0;
  for (const PackedInput& input : inputs)
    area += input.w * input.h;
  // A first guess from the area alone: 1500 pixels give the root 38 and width 64, then 1500 / 64 =
  // 23 and height 32. Padding and shape are not counted, so the loop below may have to enlarge it.
  int width = std::min(max, NextPowerOfTwo(int(std::floor(std::sqrt(double(area))))));
  int height = std::min(max, NextPowerOfTwo(area / width));

  std::unique_ptr<TexturePackingNode> root;
  for (int shrinks = 0;;)
  {
    // A failed try leaves cuts and used leaves behind, so each one starts from an empty tree.
    root = std::make_unique<TexturePackingNode>(0.0f, 0.0f, float(width), float(height));
    if (PlaceAll(inputs, order, *root, compression != kCompressionNone, padding))
      break;
    if (width == max && height == max)
    {
      // The atlas cannot grow further, so the images shrink, 64 x 32 to 48 x 24, except those with
      // an edge of 4 or less. The new sizes need not be whole blocks, so compression is given up.
      // After 100 rounds packing fails.
      for (PackedInput& input : inputs)
        if (input.w > 4 && input.h > 4)
          input.w = input.w * 3 / 4, input.h = input.h * 3 / 4;
      compression = kCompressionNone;
      if (++shrinks >= 100)
        return false;
    }
    else if (width == max)
      height *= 2;
    else if (height == max)
      width *= 2;
    else if (width >= height)
      height *= 2;
    else
      width *= 2;
  }

  rects.resize(inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i)
  {
    const float x = inputs[i].node->x, y = inputs[i].node->y;
    const float fw = float(width), fh = float(height);
    // Covers the image without its padding. The width is the right edge's fraction minus the
    // left's, so adding it to x leads back to the right edge.
    rects[i] = Rectf(x / fw, y / fh, (float(inputs[i].w) + x) / fw - x / fw, (float(inputs[i].h) + y) / fh - y / fh);
  }

  const GpuCaps& caps = GetGpuCaps();
  int format = kTexFormatARGB32;
  if (compression == kCompressionDXT1)
    format = kTexFormatDXT1;
  else if (compression == kCompressionDXT5)
    format = kTexFormatDXT5;
  else if (sixteenBit && caps.supportsTextureFormat[kTexFormatARGB4444])
    format = kTexFormatARGB4444;
  else if (sixteenBit && caps.supportsTextureFormat[kTexFormatRGBA4444])
    format = kTexFormatRGBA4444;
  if (!atlas.InitTexture(width, height, format, anyMips || forceMipmaps ? kTextureInitMipMaps : 0, 1, -1, 0))
  {
    ObjectLogError("Unable to init atlas texture", atlas.GetInstanceID());
    return false;
  }
  // Has to come before the clearing and copying, which write straight into the image data.
  atlas.MakeImageDataUnique();
  const SharedTextureData* data = atlas.GetImageData();
  // Padding and inputs without readable pixels keep these zeroes.
  std::memset(data->GetData(), 0, data->GetImageSize());
  if (compression != kCompressionNone)
  {
    for (size_t i : order)
      CopyCompressedInput(atlas, inputs[i], width, height);
    return true;
  }
  Image scratch;
  for (size_t i : order)
    BlitInput(atlas, inputs[i], padding, scratch);
  return true;
}

void ApplyPackedAtlas(Texture2D& atlas, bool makeNoLongerReadable)
{
  // Levels of a compressed atlas were copied as blocks and stay; others are rebuilt from level 0,
  // while the pixels are still readable.
  if (atlas.GetImageData() == nullptr || !IsCompressedTextureFormat(atlas.GetTextureFormat()))
    atlas.RebuildMipMap();
  if (makeNoLongerReadable)
  {
    // The atlas exists only in memory: after a context loss it must be
    // rebuilt by its owner, never reloaded from a file it is not in.
    atlas.SetIsReadable(false);
    atlas.SetIsUnreloadable(true);
  }
  // Comes after the flags, so the atlas wakes in its final state.
  atlas.AwakeAfterLoad(0);
}

bool PackTextures(Texture2D& atlas, int maxAtlasSize, int count, Texture2D* const* textures, Rectf* rects,
                  int padding, bool apply, bool makeNoLongerReadable)
{
  const int cap = std::min(maxAtlasSize, GetGpuCaps().maxTextureSize);
  std::vector<Texture2D*> unique;
  // Maps each input to its place in unique: {a, null, b, a} gives unique {a, b} and slots {0, -1,
  // 1, 0}.
  std::vector<int> slot(size_t(count), -1);
  for (int i = 0; i < count; ++i)
  {
    if (textures[i] == nullptr)
    {
      rects[i] = Rectf(0, 0, 0, 0);
      continue;
    }
    const auto found = std::find(unique.begin(), unique.end(), textures[i]);
    slot[size_t(i)] = int(found - unique.begin());
    if (found == unique.end())
      unique.push_back(textures[i]);
  }
  // With nothing but nulls the atlas is not packed, yet the apply step still runs if asked for and
  // the result is true.
  if (!unique.empty())
  {
    std::vector<Rectf> packed;
    // On failure only the rectangles of null inputs have been written.
    if (!PackUniqueTextures(atlas, cap, unique, packed, padding, false))
      return false;
    for (int i = 0; i < count; ++i)
      if (slot[size_t(i)] >= 0)
        rects[i] = packed[size_t(slot[size_t(i)])];
  }
  if (apply)
    ApplyPackedAtlas(atlas, makeNoLongerReadable);
  return true;
}
