#pragma once
// Pixel pictures for the sprite tests: '#' opaque, '.' transparent, any
// digit d an alpha of d * 28; the first text row is the top row. Textures
// drawn in code, never loaded.
#include <string>
#include <vector>

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

struct PixelBlock
{
  int width = 0, height = 0;
  std::vector<uint8_t> rgba; // bottom row first

  uint8_t Alpha(int x, int y) const { return rgba[(size_t(y) * width + x) * 4 + 3]; }
};

PixelBlock Picture(const std::vector<std::string>& rows);
// An opaque square ring: outer edge `size`, a transparent hole of `hole`
// pixels in its middle, `margin` transparent pixels around it.
PixelBlock Ring(int size, int hole, int margin);
// An opaque disc of the given radius centred in a square block.
PixelBlock Disc(int size, float radius);
// Fills a new RGBA32 texture with the block (no mips).
void FillTexture(Texture2D& texture, const PixelBlock& block);

// Signed area of a polygon (positive: counter-clockwise).
double PolygonArea(const std::vector<Vector2f>& polygon);
// Even-odd inside test; points on an edge may go either way.
bool PolygonContains(const std::vector<Vector2f>& polygon, const Vector2f& point);
