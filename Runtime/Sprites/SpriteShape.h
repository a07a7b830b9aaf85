#pragma once
// Sprite shapes from pixel alpha: which traced contours stay, their
// simplification to a requested detail, and their conversion into outlines
// in world units (2D polygon colliders) or a triangle mesh with bounds and
// the uv transform of a sprite's render data. Triangulation goes through the
// Tessellator kit. Main thread; everything lives for one call.
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Sprites/SpriteOutline.h"
#include "Runtime/Sprites/SpriteRenderData.h"

class Texture2D;

using SpriteOutlines = std::vector<std::vector<Vector2f>>;

// The contours of one pixel block: a reference grid, a working grid the
// traced contours are removed from, and the kept paths.
class SpriteShapeGenerator
{
public:
  // holeDetection bit 0 keeps holes; a negative reduction chooses it from
  // the contour areas (and drops holes under a quarter of the block).
  void Build(const uint8_t* pixels, int w, int h, int alphaThreshold, int holeDetection, int grow, int mode,
             float reduction, float offset);
  // The next contour of area 4 or more, oriented, with its kind and
  // absolute area; false when none is left.
  bool TraceNextContour(std::vector<CornerPoint>& points, int& kind, float& area);

  int GetPathCount() const { return int(m_Paths.size()); }
  const OutlinePath& GetOutlinePath(int i) const { return m_Paths[size_t(i)]; }
  // Path i's working points without collinear points.
  std::vector<Vector2f> GetPath(int i) const;
  // Triangles of all paths (non-zero winding), welded and rounded; outputs
  // untouched when there are no paths.
  void Tessellate(std::vector<Vector2f>& vertices, std::vector<int32_t>& indices) const;
  // The union of the paths' bounds; false when there are no paths.
  bool GetBounds(Rectf& bounds) const;

private:
  CornerGrid m_Reference;
  CornerGrid m_Working;
  std::vector<OutlinePath> m_Paths;
};

// Removes points within 0.0001 of the segment joining their neighbours.
void RemoveCollinearPoints(std::vector<Vector2f>& points);

struct SpritePixelBounds
{
  int x0, y0, x1, y1;
  bool invalid;
};
// The pixel rectangle of `rect` in a texture of the given size; the right
// and top edges may overshoot by one pixel (clamped). Empty or inverted
// rectangles are invalid.
SpritePixelBounds GetSpritePixelBounds(int textureWidth, int textureHeight, const Rectf& rect);

// Every output is optional (null); vertices and indices come as a pair.
// Silent return (outputs untouched) without a texture or for a rectangle
// outside it; unreadable pixels and meshes beyond 16-bit indices log an
// error and leave the outputs untouched.
void GenerateSpriteShape(PPtr<Texture2D> texture, const Rectf& rect, const Vector2f& pivotOffset, int alphaThreshold,
                         int holeDetection, int extrude, int mode, SpriteOutlines* outlines, float pixelsToUnits,
                         float detail, std::vector<SpriteVertex>* vertices, std::vector<uint16_t>* indices,
                         Rectf* bounds, Vector4f* uvTransform);
