/*
 * Turns a rectangle of a readable texture into outlines, a triangle mesh and pixel bounds.
 * GenerateSpriteShape copies the rectangle's pixels into a block and hands it to a
 * SpriteShapeGenerator, whose Build traces, filters, simplifies and rounds the contours. Build has
 * to run first, since GetPath, Tessellate and GetBounds read the paths it leaves. The generator
 * works in pixel corners of the block; outlines and mesh are converted to world units around the
 * pivot at the end. A null texture, an invalid rectangle or a failed pixel read leaves the outputs
 * untouched.
 */
#include "Runtime/Sprites/SpriteShape.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "Kits/Tessellator/Tessellator.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
// 5/12288 as the single-precision value with bits 0x39D55555.
float AutomaticDetailScale()
{
  const uint32_t bits = 0x39D55555u;
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

// The highest index is then 65534, which fits the mesh's uint16_t indices.
const uint16_t kMaxSpriteVertices = 65535;

float DistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
  const Vector2f ab = b - a;
  const float lengthSq = Dot(ab, ab);
  // Clamping t measures to the nearer end when p lies beyond the segment; a zero-length segment
  // measures to a.
  const float t = lengthSq > 0 ? std::clamp(Dot(p - a, ab) / lengthSq, 0.0f, 1.0f) : 0.0f;
  return Magnitude(p - (a + ab * t));
}

// Measured to the segment, not to the endless line: between (0, 0) and (4, 0), point (2, 0) is
// redundant, but the tip of a spike at (6, 0) is 2 away and stays.
bool Redundant(const Vector2f& p, const Vector2f& before, const Vector2f& after)
{
  return DistanceToSegment(p, before, after) <= 0.0001f;
}

// Halves go up, also below zero: 2.5 gives 3 and -0.5 gives 0.
float Round(float v) { return std::floor(v + 0.5f); }

// Welds tessellated corners: a corner reuses the first (lowest-index)
// vertex within 0.00001 on both axes, else becomes a new vertex. Vertices
// are bucketed by position so a corner looks at its neighbourhood only.
class VertexWelder
{
public:
  explicit VertexWelder(std::vector<Vector2f>& vertices) : m_Vertices(vertices) {}

  int32_t Weld(const Vector2f& p)
  {
    const int64_t cx = Cell(p.x), cy = Cell(p.y);
    int32_t found = -1;
    // A cell is 1/1024 wide, far more than the weld distance, so a match can only lie in this cell
    // or an adjacent one.
    for (int64_t dy = -1; dy <= 1; ++dy)
      for (int64_t dx = -1; dx <= 1; ++dx)
      {
        const auto bucket = m_Buckets.find(Key(cx + dx, cy + dy));
        if (bucket == m_Buckets.end())
          continue;
        for (int32_t index : bucket->second)
        {
          const Vector2f& v = m_Vertices[size_t(index)];
          if (std::fabs(v.x - p.x) <= kWeldDistance && std::fabs(v.y - p.y) <= kWeldDistance &&
              (found < 0 || index < found))
            found = index;
        }
      }
    if (found >= 0)
      return found;
    m_Vertices.push_back(p);
    m_Buckets[Key(cx, cy)].push_back(int32_t(m_Vertices.size() - 1));
    return int32_t(m_Vertices.size() - 1);
  }

private:
  static constexpr float kWeldDistance = 0.00001f;
  static int64_t Cell(float v) { return int64_t(std::floor(double(v) * 1024.0)); }
  // Keys are unique while y fits a signed 32-bit value, that is for coordinates below about two
  // million.
  static int64_t Key(int64_t x, int64_t y) { return x * 0x100000000LL + y; }

  std::vector<Vector2f>& m_Vertices;
  std::unordered_map<int64_t, std::vector<int32_t>> m_Buckets;
};
} // namespace

void RemoveCollinearPoints(std::vector<Vector2f>& points)
{
  for (size_t i = 0; i < points.size(); ++i)
    while (i + 2 < points.size() && Redundant(points[i + 1], points[i], points[i + 2]))
      points.erase(points.begin() + std::ptrdiff_t(i + 1));
  if (points.size() < 3)
    return;
  // The loop never tests the first and last points, whose neighbours lie across the seam. The size
  // is checked again below because this removal may leave only two points.
  if (Redundant(points.front(), points.back(), points[1]))
    points.erase(points.begin());
  if (points.size() >= 3 && Redundant(points.back(), points[points.size() - 2], points.front()))
    points.pop_back();
}

// m_Working loses each contour once it is traced, while m_Reference keeps the mask as built. A
// start corner set in the reference is opaque; otherwise RemoveContour has set it as part of a
// hole. An island in a hole is toggled back and found as an outer contour.
bool SpriteShapeGenerator::TraceNextContour(std::vector<CornerPoint>& points, int& kind, float& area)
{
  for (;;)
  {
    points.clear();
    const int first = m_Working.FindFirstSet();
    if (first < 0)
      return false;
    const CornerPoint start{first % m_Working.GetWidth(), first / m_Working.GetWidth()};
    kind = m_Reference.Test(start.x, start.y) ? OutlinePath::kOuter : OutlinePath::kHole;
    TraceContour(m_Working, start, points, area);
    RemoveContour(m_Working, points);
    // Tiny shapes are dropped: a 1 x 1 outline has area 1, while a 2 x 2 one has 4 and stays. The
    // contour has already left the grid, so the search moves on.
    if (std::fabs(area) < 4.0f)
      continue;
    // Reversing a hole traced counter-clockwise makes its normals point into the hole and lets the
    // winding rule in Tessellate cut it out.
    if ((area < 0 && kind == OutlinePath::kOuter) || (area > 0 && kind == OutlinePath::kHole))
      std::reverse(points.begin(), points.end());
    area = std::fabs(area);
    return true;
  }
}

void SpriteShapeGenerator::Build(const uint8_t* pixels, int w, int h, int alphaThreshold, int holeDetection, int grow,
                                 int mode, float reduction, float offset)
{
  m_Reference.Build(pixels, w, h, alphaThreshold, grow);
  m_Working = m_Reference;
  m_Paths.clear();
  const float quarter = float(w) * float(h) * 0.25f;
  float total = 0;
  std::vector<CornerPoint> points;
  int kind;
  float area;
  while (TraceNextContour(points, kind, area))
  {
    // Bit 0 of holeDetection enables holes. With automatic detail, a hole smaller than a quarter
    // of the block is filled too, which means under 1024 pixels in a 64 x 64 block. Islands inside
    // a skipped hole still become outer paths.
    if (kind == OutlinePath::kHole && ((holeDetection & 1) == 0 || (reduction < 0 && area < quarter)))
      continue;
    m_Paths.emplace_back(points, w, h, kind, area, offset);
    total += kind == OutlinePath::kOuter ? area : -area;
  }
  // The automatic reduction depends on the area and point counts of all paths, so none can be
  // simplified before this.
  if (reduction < 0)
  {
    float weight = 0;
    for (const OutlinePath& path : m_Paths)
      weight += path.GetKind() == OutlinePath::kHole ? 2.0f : float(path.GetReducedPoints().size()) - 2.0f;
    // An outer path of n points weighs n - 2, the triangles of a simple polygon. One such path
    // with 22 points and area 12288 gives 5 / 20 = 0.25, a reduction of 0.75.
    reduction = weight > 0 ? std::clamp(1.0f - AutomaticDetailScale() * total / weight, 0.0f, 1.0f) : 0.0f;
  }
  for (OutlinePath& path : m_Paths)
  {
    path.Simplify(mode, reduction);
    for (OutlinePoint& p : path.GetPoints())
      p.x = Round(p.x), p.y = Round(p.y);
  }
}

std::vector<Vector2f> SpriteShapeGenerator::GetPath(int i) const
{
  std::vector<Vector2f> points;
  for (const OutlinePoint& p : m_Paths[size_t(i)].GetPoints())
    points.push_back(p.Position());
  // Rounding in Build can line up points that were not collinear before, so they are removed here,
  // from the copy.
  RemoveCollinearPoints(points);
  return points;
}

void SpriteShapeGenerator::Tessellate(std::vector<Vector2f>& vertices, std::vector<int32_t>& indices) const
{
  // Without paths the caller's vectors keep their old contents.
  if (m_Paths.empty())
    return;
  vertices.clear();
  indices.clear();
  TESStesselator* tess = tessNewTess(nullptr);
  if (tess == nullptr)
    return;
  for (int i = 0; i < GetPathCount(); ++i)
  {
    const std::vector<Vector2f> path = GetPath(i);
    if (!path.empty())
      tessAddContour(tess, 2, path.data(), int(sizeof(Vector2f)), int(path.size()));
  }
  // Outer paths wind +1 and holes -1, so the inside of a hole sums to 0 and is left out, while an
  // island in it is back at 1.
  tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr);
  const TESSreal* points = tessGetVertices(tess);
  const TESSindex* elements = tessGetElements(tess);
  VertexWelder welder(vertices);
  for (int corner = 0; corner < tessGetElementCount(tess) * 3; ++corner)
    indices.push_back(welder.Weld(Vector2f(points[elements[corner] * 2], points[elements[corner] * 2 + 1])));
  // The tessellator can add fractional vertices where contours cross. Rounding after the welding
  // leaves the indices valid; vertices that meet only once rounded stay separate.
  for (Vector2f& v : vertices)
    v = Vector2f(Round(v.x), Round(v.y));
  // points and elements belong to the tessellator, so it goes after their last use.
  tessDeleteTess(tess);
}

bool SpriteShapeGenerator::GetBounds(Rectf& bounds) const
{
  if (m_Paths.empty())
    return false;
  float minX = m_Paths[0].GetMinX(), minY = m_Paths[0].GetMinY();
  float maxX = m_Paths[0].GetMaxX(), maxY = m_Paths[0].GetMaxY();
  for (const OutlinePath& path : m_Paths)
  {
    minX = std::min(minX, path.GetMinX()), minY = std::min(minY, path.GetMinY());
    maxX = std::max(maxX, path.GetMaxX()), maxY = std::max(maxY, path.GetMaxY());
  }
  bounds = Rectf(minX, minY, maxX - minX, maxY - minY);
  return true;
}

// Rounds outwards so that partly covered texels count. One texel of overshoot is accepted and then
// cut off, so the check must precede the clamp: in a texture 64 wide, a right edge at 64.3 becomes
// 65, passes, and ends as 64.
SpritePixelBounds GetSpritePixelBounds(int textureWidth, int textureHeight, const Rectf& rect)
{
  SpritePixelBounds b;
  b.x0 = int(std::floor(rect.x));
  b.y0 = int(std::floor(rect.y));
  b.x1 = int(std::ceil(rect.x + rect.width));
  b.y1 = int(std::ceil(rect.y + rect.height));
  b.invalid = b.x0 < 0 || b.y0 < 0 || b.x1 > textureWidth + 1 || b.y1 > textureHeight + 1;
  b.x1 = std::min(b.x1, textureWidth);
  b.y1 = std::min(b.y1, textureHeight);
  // An empty or inverted rectangle has no pixels to trace.
  b.invalid = b.invalid || b.x1 <= b.x0 || b.y1 <= b.y0;
  return b;
}

void GenerateSpriteShape(PPtr<Texture2D> texturePtr, const Rectf& rect, const Vector2f& pivotOffset,
                         int alphaThreshold, int holeDetection, int extrude, int mode, SpriteOutlines* outlines,
                         float pixelsToUnits, float detail, std::vector<SpriteVertex>* vertices,
                         std::vector<uint16_t>* indices, Rectf* bounds, Vector4f* uvTransform)
{
  Texture2D* texture = texturePtr;
  if (texture == nullptr)
    return;
  const int W = texture->GetDataWidth(), H = texture->GetDataHeight();
  const SpritePixelBounds pixelBounds = GetSpritePixelBounds(W, H, rect);
  if (pixelBounds.invalid)
    return;
  const int x0 = pixelBounds.x0, y0 = pixelBounds.y0;
  const int bw = pixelBounds.x1 - x0, bh = pixelBounds.y1 - y0;
  std::vector<ColorRGBA32> image(size_t(W) * H);
  if (!texture->GetPixels32(0, image.data(), int(image.size())))
  {
    ObjectLogError("Sprite outline generation failed - could not read texture pixel data. Did you forget to make "
                   "the texture readable?",
                   texture->GetInstanceID());
    return;
  }
  // From here on coordinates are relative to (x0, y0), the block's bottom-left corner.
  std::vector<uint8_t> block(size_t(bw) * bh * 4);
  for (int row = 0; row < bh; ++row)
    std::memcpy(&block[size_t(row) * bw * 4], &image[size_t(y0 + row) * W + x0], size_t(bw) * 4);
  image = {};

  // The unsigned cast sends negative values to the upper limit: 0 grows the mask by 1 pixel, 5 by
  // 5, and both 100 and -1 by 32.
  const int grow = extrude == 0 ? 1 : int(std::min(unsigned(extrude), 32u));
  // A detail of 0.25 becomes a reduction of 0.75; a negative detail passes through and selects the
  // automatic reduction in Build.
  const float reduction = detail >= 0 ? 1.0f - std::clamp(detail, 0.0f, 1.0f) : detail;
  SpriteShapeGenerator generator;
  generator.Build(block.data(), bw, bh, alphaThreshold, holeDetection, grow, mode, reduction, 1.0f);

  // px and py are the pivot in block pixels. A block 64 wide without pivot offset has px = 32, so
  // at 100 pixels per unit its right edge lies at 0.32.
  const float px = 0.5f * float(bw) + pivotOffset.x - (rect.x - float(x0));
  const float py = 0.5f * float(bh) + pivotOffset.y - (rect.y - float(y0));
  auto convert = [=](const Vector2f& p) { return Vector2f((p.x - px) / pixelsToUnits, (p.y - py) / pixelsToUnits); };
  // The way back from position to texture pixel: with rect.x = 16, the edge at 0.32 gives 0.32 *
  // 100 + 32 + 16 = 80, which is 16 + 64.
  if (uvTransform != nullptr)
    *uvTransform = Vector4f(pixelsToUnits, px + rect.x, pixelsToUnits, py + rect.y);
  if (outlines != nullptr)
  {
    outlines->resize(size_t(generator.GetPathCount()));
    for (int i = 0; i < generator.GetPathCount(); ++i)
    {
      std::vector<Vector2f>& outline = (*outlines)[size_t(i)];
      outline.clear();
      for (const Vector2f& p : generator.GetPath(i))
        outline.push_back(convert(p));
    }
  }
  if (vertices != nullptr && indices != nullptr)
  {
    std::vector<Vector2f> meshVertices;
    std::vector<int32_t> meshIndices;
    generator.Tessellate(meshVertices, meshIndices);
    // Checked before the indices are narrowed to 16 bits. Too many vertices, or no triangles,
    // leave the old mesh in place.
    if (meshVertices.size() > kMaxSpriteVertices)
      ObjectLogError(ObjectFormat("Sprite mesh generation failed - %d vertices are more than the %d a sprite mesh "
                                  "can index.",
                                  int(meshVertices.size()), int(kMaxSpriteVertices)),
                     texture->GetInstanceID());
    else if (!meshIndices.empty())
    {
      vertices->clear();
      // Reading the indices backwards flips the winding of each triangle: a, b, c becomes c, b, a.
      indices->assign(meshIndices.rbegin(), meshIndices.rend());
      for (const Vector2f& v : meshVertices)
        vertices->push_back(SpriteVertex{Vector3f(convert(v).x, convert(v).y, 0), Vector2f(0, 0)});
    }
  }
  // The bounds stay in block pixels; when no path was kept, they cover the whole block.
  if (bounds != nullptr && !generator.GetBounds(*bounds))
    *bounds = Rectf(0, 0, float(bw), float(bh));
}
