#pragma once
// Outline tracing of sprite pixels: the alpha of a block of RGBA32 pixels
// becomes closed polygons along pixel corners (outer boundaries counter-
// clockwise, holes clockwise, y up), each reduced to its straight runs and
// pushed outward by a fixed offset. The shape generator (SpriteShape.h)
// drives it, then simplifies and meshes the polygons.
//
// Coordinates are pixel corners of the block, origin at its bottom-left
// corner. Everything here lives for one generator run; no shared state.
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Math/Vector2.h"

// One bit per pixel corner; cell (x, y) is bit x + y * width. Coordinates
// outside the grid read clear and are ignored by writes.
class CornerGrid
{
public:
  // (w + 1) x (h + 1) corners: every pixel whose alpha is above the
  // threshold, after growing the mask by `grow` pixels (city-block
  // distance), sets its four corners. Rows are stored bottom row first.
  void Build(const uint8_t* pixels, int w, int h, int alphaThreshold, int grow);

  bool Test(int x, int y) const;
  void Toggle(int x, int y);
  void Clear(int x, int y);
  // Lowest set bit index, -1 when none is set.
  int FindFirstSet() const;
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }

private:
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }
  int m_Width = 0, m_Height = 0;
  std::vector<uint32_t> m_Bits;
};

struct CornerPoint
{
  int x, y;
  bool operator==(const CornerPoint& o) const { return x == o.x && y == o.y; }
};

// The eight neighbour steps (dx, dy), indexed 0-7.
extern const CornerPoint kOutlineDirections[8];
// Direction code of the vector from - to: 1 + its index in
// kOutlineDirections, modulo 8; -1 when the points are equal. Longer steps
// use only the signs.
int GetStepDirection(const Vector2f& from, const Vector2f& to);

// One polygon vertex; the fields after x and y belong to the simplifier.
struct OutlinePoint
{
  float x = 0, y = 0;
  float normalX = 0, normalY = 0;
  int convexity = 0;          // +1 concave (left of its chord), -1 convex
  float accumulatedCost = 0;  // cost already spent on this vertex's neighbours
  float removalCost = 0;      // -1: may not be removed
  float shift = 0;            // how far the neighbours move along their normals
  Vector2f Position() const { return Vector2f(x, y); }
};

class OutlinePath
{
public:
  enum Kind
  {
    kOuter = 43, // '+'
    kHole = 45,  // '-'
  };

  // Copies the traced corners, reduces them to straight segments moved out
  // by `offset` pixels, computes the bounds and keeps the result as the
  // reduced points every simplification starts from.
  OutlinePath(const std::vector<CornerPoint>& points, int width, int height, int kind, float area, float offset);

  // Simplification (SpriteShapeSimplify.cpp): mode 1 conservative (never
  // cuts into the opaque side), others shape-preserving; reduction is the
  // fraction of vertices to drop, 0-1.
  void Simplify(int mode, float reduction);
  // The unit vertex normal of working point i (indices are cyclic); points
  // away from the opaque side.
  Vector2f ComputeNormal(int i) const;

  std::vector<OutlinePoint>& GetPoints() { return m_Points; }
  const std::vector<OutlinePoint>& GetPoints() const { return m_Points; }
  const std::vector<OutlinePoint>& GetReducedPoints() const { return m_Reduced; }
  int GetKind() const { return m_Kind; }
  float GetArea() const { return m_Area; }
  float GetMinX() const { return m_MinX; }
  float GetMinY() const { return m_MinY; }
  float GetMaxX() const { return m_MaxX; }
  float GetMaxY() const { return m_MaxY; }

private:
  const OutlinePoint& At(int i) const;
  void ReduceToSegments(float offset);
  void SplitSegment(int a, int b, std::vector<int>& result) const;
  void ComputeBounds();
  // Simplification steps.
  void SimplifyConservative(int target);
  void SimplifyShapePreserving(int target);
  void ComputeConvexity(int i);
  void ComputeRemovalCost(int i);
  bool RemoveCheapestVertex();
  bool SegmentCrosses(const Vector2f& a, const Vector2f& c, int indexA, int indexC) const;
  void ClipToBounds();

  std::vector<OutlinePoint> m_Points;
  int m_Width, m_Height;
  int m_Kind;
  float m_Area;
  float m_MinX = 0, m_MinY = 0, m_MaxX = 0, m_MaxY = 0;
  std::vector<OutlinePoint> m_Reduced;
  std::vector<int> m_WorkList;
};

// Moore-neighbour trace of the contour through `start` on the grid, the
// previous corner taken as its left neighbour; returns the corners in order
// and the signed area they enclose (positive: counter-clockwise).
void TraceContour(const CornerGrid& grid, const CornerPoint& start, std::vector<CornerPoint>& points, float& area);
// Removes a traced contour from the working grid: the region it encloses is
// toggled (opaque corners clear, enclosed holes set, to be traced later as
// holes) and its own corners are cleared.
void RemoveContour(CornerGrid& grid, const std::vector<CornerPoint>& points);
