/*
 * Turns text rows into small RGBA blocks, copies them into textures and measures polygons, so a
 * sprite test can state its input and check an outline by numbers. Ring and Disc draw text rows
 * first and leave the rest to Picture, which alone decides alpha values and row order.
 */
#include "Runtime/Sprites/Tests/SpriteTestSupport.h"

#include <cmath>

#include "Runtime/Image/Image.h"

PixelBlock Picture(const std::vector<std::string>& rows)
{
  PixelBlock block;
  block.height = int(rows.size());
  block.width = int(rows[0].size());
  block.rgba.assign(size_t(block.width) * block.height * 4, 0xFF);
  for (int y = 0; y < block.height; ++y)
    for (int x = 0; x < block.width; ++x)
    {
      // Text runs top to bottom and the block bottom to top: with three rows, y = 0 reads rows[2].
      // No row may be shorter than rows[0].
      const char c = rows[size_t(block.height - 1 - y)][size_t(x)];
      // Only alpha is set here, the colour stays white; '9' gives 252.
      block.rgba[(size_t(y) * block.width + x) * 4 + 3] = c == '#' ? 255 : c == '.' ? 0 : uint8_t((c - '0') * 28);
    }
  return block;
}

PixelBlock Ring(int size, int hole, int margin)
{
  const int total = size + 2 * margin;
  std::vector<std::string> rows(size_t(total), std::string(size_t(total), '.'));
  // Ring(8, 4, 2) is 12 pixels wide with its hole at 4 to 7.
  const int holeStart = margin + (size - hole) / 2;
  for (int y = margin; y < margin + size; ++y)
    for (int x = margin; x < margin + size; ++x)
    {
      const bool inHole = x >= holeStart && x < holeStart + hole && y >= holeStart && y < holeStart + hole;
      rows[size_t(y)][size_t(x)] = inHole ? '.' : '#';
    }
  return Picture(rows);
}

PixelBlock Disc(int size, float radius)
{
  std::vector<std::string> rows(size_t(size), std::string(size_t(size), '.'));
  const float centre = size * 0.5f;
  // Distances go to pixel centres, so Disc(4, 2) leaves out the corners, which are 2.12 away.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (std::hypot(x + 0.5f - centre, y + 0.5f - centre) <= radius)
        rows[size_t(y)][size_t(x)] = '#';
  return Picture(rows);
}

void FillTexture(Texture2D& texture, const PixelBlock& block)
{
  texture.InitTexture(block.width, block.height, kTexFormatRGBA32, 0);
  ImageRef level;
  texture.GetWritableImageRef(level, 0, 0);
  for (int y = 0; y < block.height; ++y)
    std::copy_n(&block.rgba[size_t(y) * block.width * 4], size_t(block.width) * 4, level.GetRowPtr(y));
}

double PolygonArea(const std::vector<Vector2f>& polygon)
{
  double area = 0;
  for (size_t i = 0; i < polygon.size(); ++i)
  {
    const Vector2f& a = polygon[i];
    const Vector2f& b = polygon[(i + 1) % polygon.size()];
    area += double(a.x) * b.y - double(a.y) * b.x;
  }
  return area * 0.5;
}

bool PolygonContains(const std::vector<Vector2f>& polygon, const Vector2f& point)
{
  bool inside = false;
  // For an empty polygon j wraps round, but the loop body never runs and the answer is false.
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
  {
    const Vector2f& a = polygon[i];
    const Vector2f& b = polygon[j];
    // The first test skips level edges, so the division never meets a zero height.
    if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}
