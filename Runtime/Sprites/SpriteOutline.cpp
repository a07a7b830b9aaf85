/*
 * Turns opaque pixels into closed polygons along pixel corners. A CornerGrid is built from the
 * alpha values; its lowest set bit gives a start corner, TraceContour walks the boundary from
 * there, and RemoveContour takes that shape out of the grid so that the next search finds another
 * one. An OutlinePath then cuts the traced corners down to the ends of straight runs, offsets them
 * along their normals and takes the bounds. The direction codes of GetStepDirection steer both the
 * trace and the search for straight runs.
 */
#include "Runtime/Sprites/SpriteOutline.h"

#include <algorithm>
#include <cmath>

// The steps run counter-clockwise from left, y up; the search in TraceContour and the codes of
// GetStepDirection depend on this order.
const CornerPoint kOutlineDirections[8] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};

namespace
{
const float kNormalEpsilon = 0.00001f;

// A vector too short to have a usable direction gives zero, which avoids dividing by almost
// nothing.
Vector2f UnitOrZero(const Vector2f& v)
{
  const float length = Magnitude(v);
  return length > kNormalEpsilon ? v * (1.0f / length) : Vector2f(0, 0);
}

float Cross(const Vector2f& a, const Vector2f& b) { return a.x * b.y - a.y * b.x; }

// Distance of every pixel to the nearest set pixel (city block), two passes.
std::vector<int> DistanceToMask(const std::vector<uint8_t>& mask, int w, int h)
{
  std::vector<int> distance(size_t(w) * h);
  // w + h is more than the longest distance inside the block, (w - 1) + (h - 1), so it stands for
  // not reached yet.
  for (size_t i = 0; i < distance.size(); ++i)
    distance[i] = mask[i] ? 0 : w + h;
  // This pass carries distances up and to the right, the second one down and to the left; each
  // reads neighbours it has already updated.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      int& d = distance[size_t(y) * w + x];
      if (y > 0)
        d = std::min(d, distance[size_t(y - 1) * w + x] + 1);
      if (x > 0)
        d = std::min(d, distance[size_t(y) * w + x - 1] + 1);
    }
  for (int y = h - 1; y >= 0; --y)
    for (int x = w - 1; x >= 0; --x)
    {
      int& d = distance[size_t(y) * w + x];
      if (y < h - 1)
        d = std::min(d, distance[size_t(y + 1) * w + x] + 1);
      if (x < w - 1)
        d = std::min(d, distance[size_t(y) * w + x + 1] + 1);
    }
  return distance;
}
} // namespace

void CornerGrid::Build(const uint8_t* pixels, int w, int h, int alphaThreshold, int grow)
{
  std::vector<uint8_t> mask(size_t(w) * h);
  for (size_t i = 0; i < mask.size(); ++i)
    mask[i] = int(pixels[i * 4 + 3]) > alphaThreshold;
  if (grow != 0)
  {
    const std::vector<int> distance = DistanceToMask(mask, w, h);
    for (size_t i = 0; i < mask.size(); ++i)
      mask[i] = distance[i] <= grow;
  }
  m_Width = w + 1;
  m_Height = h + 1;
  m_Bits.assign((size_t(m_Width) * m_Height + 31) / 32, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (mask[size_t(y) * w + x])
        for (int corner = 0; corner < 4; ++corner)
        {
          // Pixel (2, 1) of a block 4 pixels wide sets bits 7, 8, 12 and 13, at 5 corners a row.
          // Neighbouring pixels share corners, hence the OR.
          const size_t bit = size_t(x + (corner & 1)) + size_t(y + (corner >> 1)) * m_Width;
          m_Bits[bit / 32] |= 1u << (bit % 32);
        }
}

bool CornerGrid::Test(int x, int y) const
{
  if (!Inside(x, y))
    return false;
  const size_t bit = size_t(x) + size_t(y) * m_Width;
  return (m_Bits[bit / 32] >> (bit % 32)) & 1u;
}

void CornerGrid::Toggle(int x, int y)
{
  if (!Inside(x, y))
    return;
  const size_t bit = size_t(x) + size_t(y) * m_Width;
  m_Bits[bit / 32] ^= 1u << (bit % 32);
}

void CornerGrid::Clear(int x, int y)
{
  if (!Inside(x, y))
    return;
  const size_t bit = size_t(x) + size_t(y) * m_Width;
  m_Bits[bit / 32] &= ~(1u << (bit % 32));
}

// The lowest index is the leftmost set corner of the lowest occupied row, so its left neighbour is
// clear, as TraceContour assumes for its start. Zero words are skipped because __builtin_ctz is
// undefined for 0.
int CornerGrid::FindFirstSet() const
{
  for (size_t word = 0; word < m_Bits.size(); ++word)
    if (m_Bits[word] != 0)
      return int(word * 32 + size_t(__builtin_ctz(m_Bits[word])));
  return -1;
}

// A step to the right, (0, 0) to (1, 0), has sx = -1 and sy = 0, so entry 1 gives code 1: the way
// back, left, is index 0, and the code is the next index counter-clockwise.
int GetStepDirection(const Vector2f& from, const Vector2f& to)
{
  static const int kCodes[9] = {0, 1, 2, 7, -1, 3, 6, 5, 4};
  const float dx = from.x - to.x, dy = from.y - to.y;
  const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
  const int sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
  return kCodes[(sx > 0 ? 7 : (sx < 0 ? 1 : 4)) - sy];
}

// Each step searches counter-clockwise from just past the corner it came from and takes the first
// set neighbour. A lone pixel at the origin gives (0, 0), (1, 0), (1, 1), (0, 1) and area 1.
void TraceContour(const CornerGrid& grid, const CornerPoint& start, std::vector<CornerPoint>& points, float& area)
{
  points.clear();
  area = 0;
  CornerPoint prev{start.x - 1, start.y};
  CornerPoint cur = start;
  for (;;)
  {
    points.push_back(cur);
    const int code = GetStepDirection(Vector2f(float(prev.x), float(prev.y)), Vector2f(float(cur.x), float(cur.y)));
    if (code < 0)
      return;
    const CornerPoint* next = nullptr;
    CornerPoint candidate{};
    for (int k = 0; k < 8 && next == nullptr; ++k)
    {
      const CornerPoint& d = kOutlineDirections[(code + k) % 8];
      candidate = {cur.x + d.x, cur.y + d.y};
      if (grid.Test(candidate.x, candidate.y))
        next = &candidate;
    }
    // An isolated corner comes back as a single point with area 0.
    if (next == nullptr)
      return;
    // Shoelace term; it is added before the test for the start so that the closing edge counts
    // too.
    area += float(cur.x * next->y - cur.y * next->x) * 0.5f;
    if (*next == start)
      return;
    prev = cur;
    cur = *next;
  }
}

void RemoveContour(CornerGrid& grid, const std::vector<CornerPoint>& points)
{
  // Even-odd fill: an edge between rows y and y + 1 crosses row y at its
  // lower end. Corners strictly between paired crossings lie inside; the
  // crossings themselves are contour corners, cleared below.
  int minY = points[0].y, maxY = points[0].y;
  for (const CornerPoint& p : points)
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  std::vector<std::vector<int>> crossings(size_t(maxY - minY + 1));
  for (size_t i = 0; i < points.size(); ++i)
  {
    const CornerPoint& a = points[i];
    const CornerPoint& b = points[(i + 1) % points.size()];
    if (a.y != b.y)
    {
      const CornerPoint& lower = a.y < b.y ? a : b;
      crossings[size_t(lower.y - minY)].push_back(lower.x);
    }
  }
  for (size_t row = 0; row < crossings.size(); ++row)
  {
    std::vector<int>& xs = crossings[row];
    std::sort(xs.begin(), xs.end());
    // A corner passed twice on a thin line gives two equal crossings, with nothing between them to
    // toggle.
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      for (int x = xs[i] + 1; x < xs[i + 1]; ++x)
        grid.Toggle(x, minY + int(row));
  }
  // This comes last because a corner within a horizontal edge is no crossing and may just have
  // been toggled.
  for (const CornerPoint& p : points)
    grid.Clear(p.x, p.y);
}

OutlinePath::OutlinePath(const std::vector<CornerPoint>& points, int width, int height, int kind, float area,
                         float offset)
    : m_Width(width), m_Height(height), m_Kind(kind), m_Area(area)
{
  m_Points.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i)
    m_Points[i].x = float(points[i].x), m_Points[i].y = float(points[i].y);
  ReduceToSegments(offset);
  ComputeBounds();
  m_Reduced = m_Points;
}

// The double modulo also wraps negative indices: with 4 points, -1 gives 3. The path must not be
// empty.
const OutlinePoint& OutlinePath::At(int i) const
{
  const int n = int(m_Points.size());
  return m_Points[size_t(((i % n) + n) % n)];
}

// Unit edges keep a long edge from outweighing a short one. Their sum is turned clockwise, to the
// right of travel. A corner entered going down and left going right has the sum (1, -1) and the
// normal (-0.71, -0.71); an exact reversal gives zero.
Vector2f OutlinePath::ComputeNormal(int i) const
{
  const Vector2f u1 = UnitOrZero(At(i).Position() - At(i - 1).Position());
  const Vector2f u2 = UnitOrZero(At(i + 1).Position() - At(i).Position());
  const Vector2f s = u1 + u2;
  return UnitOrZero(Vector2f(s.y, -s.x));
}

// A run holds at most two neighbouring directions, as the staircase of a straight line does: codes
// 1, 1, 2, 1 (right and up-right) form one run, and a following 3 (up) ends it. SplitSegment then
// refines between the run ends. Fewer than three points stay as they are, without normals or
// offset.
void OutlinePath::ReduceToSegments(float offset)
{
  const int n = int(m_Points.size());
  if (n < 3)
    return;
  std::vector<int> corners{0};
  int run = -1;
  std::vector<int> seen;
  for (int i = 0; i < n; ++i)
  {
    const int k = GetStepDirection(At(i).Position(), At(i + 1).Position());
    if (k < 0)
      continue;
    if (std::find(seen.begin(), seen.end(), k) == seen.end())
      seen.push_back(k);
    if (run < 0)
    {
      run = k;
      continue;
    }
    const bool neighbour = k == run || k == (run + 1) % 8 || k == (run + 7) % 8;
    if (!neighbour || seen.size() > 2)
    {
      // The step that ended the run is not counted; the next one opens the new run.
      seen.clear();
      corners.push_back(i);
      run = -1;
    }
  }
  std::vector<int> result;
  for (size_t c = 0; c < corners.size(); ++c)
  {
    const int a = corners[c];
    int b = corners[(c + 1) % corners.size()];
    // The last segment wraps to the first corner: with n = 20, corners 15 and 0 become 15 to 20.
    if (b <= a)
      b += n;
    SplitSegment(a, b, result);
  }
  std::vector<OutlinePoint> reduced;
  reduced.reserve(result.size());
  for (int index : result)
    reduced.push_back(At(index));
  m_Points = std::move(reduced);
  for (int i = 0; i < int(m_Points.size()); ++i)
  {
    const Vector2f normal = ComputeNormal(i);
    m_Points[i].normalX = normal.x, m_Points[i].normalY = normal.y;
  }
  // Offsets need their own loop, since a moved point would bend the normals of neighbours still to
  // be computed.
  for (OutlinePoint& p : m_Points)
    p.x += p.normalX * offset, p.y += p.normalY * offset;
}

// Indices may run past the end (b > n); they are taken cyclically.
void OutlinePath::SplitSegment(int a, int b, std::vector<int>& result) const
{
  const int n = int(m_Points.size());
  while (b != a && b != a + 1)
  {
    const Vector2f pa = At(a).Position(), pb = At(b).Position();
    const Vector2f chord = pb - pa;
    int far = -1;
    float farthest = -1.0f;
    for (int i = a + 1; i <= b; ++i)
    {
      const float d = std::fabs(Cross(chord, At(i).Position() - pa));
      if (d > farthest)
        farthest = d, far = i;
    }
    // The cross product is distance times chord length, so the limit is half a pixel along the
    // chord's shorter axis. For the chord (10, 4), point (5, 3) gives 10 > 5 and splits; (5, 2)
    // gives 0.
    if (farthest <= 0.5f * std::max(std::fabs(chord.x), std::fabs(chord.y)))
      break;
    SplitSegment(a, far, result);
    a = far;
  }
  // Only the end is stored; the start was already stored as the end of the segment before it.
  result.push_back(b % n);
}

void OutlinePath::ComputeBounds()
{
  if (m_Points.empty())
    return;
  m_MinX = m_MaxX = m_Points[0].x;
  m_MinY = m_MaxY = m_Points[0].y;
  for (const OutlinePoint& p : m_Points)
  {
    m_MinX = std::min(m_MinX, p.x), m_MaxX = std::max(m_MaxX, p.x);
    m_MinY = std::min(m_MinY, p.y), m_MaxY = std::max(m_MaxY, p.y);
  }
  // The offset can push points off the block, such as (0, 0) to (-0.71, -0.71); the bounds stay on
  // it.
  m_MinX = std::clamp(m_MinX, 0.0f, float(m_Width));
  m_MaxX = std::clamp(m_MaxX, 0.0f, float(m_Width));
  m_MinY = std::clamp(m_MinY, 0.0f, float(m_Height));
  m_MaxY = std::clamp(m_MaxY, 0.0f, float(m_Height));
}
