// Outline simplification: the conservative vertex removal that never cuts
// into the opaque side (with clipping to the path's bounds), and the
// shape-preserving choice of the farthest vertices.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Sprites/SpriteOutline.h"

namespace
{
// Positive when b points to the left of a (y up); the value is twice the signed area of the
// triangle the two vectors span.
float Cross(const Vector2f& a, const Vector2f& b) { return a.x * b.y - a.y * b.x; }

// Copying the bytes reads the bit pattern without breaking the aliasing rules. Neighbouring floats
// of one sign have neighbouring patterns, so a difference of patterns counts the steps between
// them.
uint32_t Bits(float value)
{
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

// Within 10 units in the last place of +0, or negative zero.
bool NearZero(float value) { return Bits(value) <= 10u || Bits(value) == 0x80000000u; }

bool NearOne(float value)
{
  // Done in 64 bits, as the patterns can lie too far apart for 32: that of -1 is 2^31 above that
  // of 1.
  const int64_t difference = int64_t(Bits(value)) - int64_t(Bits(1.0f));
  return difference >= -10 && difference <= 10;
}

Vector2f Normal(const OutlinePoint& p) { return Vector2f(p.normalX, p.normalY); }

// A span of the shape-preserving split: vertices from `from` up to but not
// including `to`, cyclically.
struct OutlineSpan
{
  // `farthest` is an index into the point list, or -1 for an empty span; `length` counts the
  // vertices, `from` included.
  int from, to, farthest, length;
};

OutlineSpan MakeSpan(const std::vector<OutlinePoint>& points, int from, int to)
{
  const int n = int(points.size());
  OutlineSpan span{from, to, -1, 0};
  float best = -1.0f;
  for (int i = from; i != to; i = (i + 1) % n, ++span.length)
  {
    const float d = DistanceToSegment(points[i].Position(), points[from].Position(), points[to].Position());
    // Ties go to the later vertex, so a flat span of two or more vertices still yields one other
    // than `from`, which itself has distance 0.
    if (d >= best)
      best = d, span.farthest = i;
  }
  return span;
}

// A binary max-heap by span length with the textbook sift rules.
class SpanHeap
{
public:
  bool Empty() const { return m_Items.empty(); }
  void Push(const OutlineSpan& span)
  {
    m_Items.push_back(span);
    for (size_t i = m_Items.size() - 1; i > 0;)
    {
      const size_t parent = (i - 1) / 2;
      if (m_Items[parent].length >= m_Items[i].length)
        break;
      std::swap(m_Items[parent], m_Items[i]);
      i = parent;
    }
  }
  // The heap must not be empty. The last item takes the root's place and sinks; of two equally
  // long children the left one moves up.
  OutlineSpan Pop()
  {
    const OutlineSpan top = m_Items.front();
    m_Items.front() = m_Items.back();
    m_Items.pop_back();
    for (size_t i = 0;;)
    {
      size_t largest = i;
      const size_t left = 2 * i + 1, right = left + 1;
      if (left < m_Items.size() && m_Items[left].length > m_Items[largest].length)
        largest = left;
      if (right < m_Items.size() && m_Items[right].length > m_Items[largest].length)
        largest = right;
      if (largest == i)
        break;
      std::swap(m_Items[i], m_Items[largest]);
      i = largest;
    }
    return top;
  }

private:
  std::vector<OutlineSpan> m_Items;
};

// Solves a + t * d1 = e0 + u * d2; touching at an end counts. Nearly parallel segments report no
// intersection. From (0,0)-(2,2) and (0,2)-(2,0) the denominator is -8 and both t and u are -4 /
// -8 = 0.5.
bool SegmentsIntersect(const Vector2f& a, const Vector2f& c, const Vector2f& e0, const Vector2f& e1)
{
  const Vector2f d1 = c - a, d2 = e1 - e0;
  const float denominator = Cross(d1, d2);
  if (std::fabs(denominator) < 0.00001f)
    return false;
  const float t = Cross(e0 - a, d2) / denominator;
  const float u = Cross(e0 - a, d1) / denominator;
  return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

// Intersection of the edge from the inside point to the outside point with
// a boundary, in the single and double precision mix the meshes rely on.
OutlinePoint IntersectX(const OutlinePoint& in, const OutlinePoint& out, float boundary)
{
  // The points lie on different sides of the boundary, so their x differ and the slope is finite.
  const float slope = (out.y - in.y) / (out.x - in.x);
  const double intercept = double(in.y) - double(in.x) * double(slope);
  OutlinePoint p;
  p.x = boundary;
  p.y = float(intercept + double(slope) * double(boundary));
  return p;
}

OutlinePoint IntersectY(const OutlinePoint& in, const OutlinePoint& out, float boundary)
{
  const float slope = (out.y - in.y) / (out.x - in.x);
  const double intercept = double(in.y) - double(in.x) * double(slope);
  OutlinePoint p;
  p.y = boundary;
  // A vertical edge has an infinite slope and no usable intercept; its x is the same all along.
  p.x = std::isfinite(slope) ? float((double(boundary) - intercept) / double(slope)) : in.x;
  return p;
}

// One pass of polygon clipping against a half-plane. Each edge adds its crossing, if there is one,
// and then its end point if that is inside, so the order is kept but starts one vertex later.
// `intersect` gets the inside point first in both directions. The result may be empty, and empty
// input is fine.
template<class Inside, class Intersect>
std::vector<OutlinePoint> ClipPass(const std::vector<OutlinePoint>& points, Inside inside, Intersect intersect)
{
  std::vector<OutlinePoint> result;
  for (size_t i = 0; i < points.size(); ++i)
  {
    const OutlinePoint& cur = points[i];
    const OutlinePoint& next = points[(i + 1) % points.size()];
    if (inside(next))
    {
      if (!inside(cur))
        result.push_back(intersect(next, cur));
      result.push_back(next);
    }
    else if (inside(cur))
      result.push_back(intersect(cur, next));
  }
  return result;
}
} // namespace

// Starts again from the reduced points, so repeated calls don't build on each other. Paths under
// five vertices are not thinned.
void OutlinePath::Simplify(int mode, float reduction)
{
  m_Points = m_Reduced;
  const int n = int(m_Points.size());
  if (n >= 5)
  {
    // Rounds down: 15 vertices at a reduction of 0.5 give a target of 7.
    const int target = int(float(n) * (1.0f - std::clamp(reduction, 0.0f, 1.0f)));
    if (mode == 1)
      SimplifyConservative(target);
    else
      SimplifyShapePreserving(target);
  }
  // Vertices can lie outside the bounds even when nothing was removed, so this also runs for paths
  // that skipped the thinning.
  if (mode == 1 && m_Kind == kOuter)
    ClipToBounds();
}

// Removes the cheapest vertex per round and then recomputes the vertices in the work list; the
// others keep their stored costs.
void OutlinePath::SimplifyConservative(int target)
{
  target = std::max(target, 5);
  m_WorkList.clear();
  for (int i = 0; i < int(m_Points.size()); ++i)
    m_WorkList.push_back(i);
  for (;;)
  {
    const int count = int(m_Points.size());
    for (int i : m_WorkList)
    {
      const Vector2f normal = ComputeNormal(i);
      m_Points[i].normalX = normal.x, m_Points[i].normalY = normal.y;
      ComputeConvexity(i);
    }
    // A second loop, because a cost reads the normals of both neighbours, which must all be up to
    // date first.
    for (int i : m_WorkList)
      ComputeRemovalCost(i);
    m_WorkList.clear();
    const bool removed = RemoveCheapestVertex();
    // `count` is from before the removal, so the loop ends one below the target if it can: 16
    // vertices with target 16 end at 15. With the minimum target of 5 no fewer than four remain.
    if (count <= target || !removed)
      return;
  }
}

// 1 means the vertex lies left of the line from its predecessor to its successor. On a
// counter-clockwise path that is a notch, which can be bridged without losing area; -1 is a corner
// that sticks out.
void OutlinePath::ComputeConvexity(int i)
{
  const Vector2f p = At(i - 1).Position(), q = At(i).Position(), n = At(i + 1).Position();
  const float c = Cross(n - p, q - p);
  bool left = c > 0;
  // A vertex exactly on the line has no side, so the direction of travel decides: 1 when running
  // towards -x or +y, otherwise -1.
  if (c == 0)
    left = p.y == n.y ? n.x - p.x < 0 : p.y - n.y < 0;
  m_Points[i].convexity = left ? 1 : -1;
}

void OutlinePath::ComputeRemovalCost(int i)
{
  OutlinePoint& q = m_Points[i];
  // A negative cost marks a vertex that can't be removed; it stays so on each early return below.
  q.removalCost = -1.0f;
  q.shift = 0.0f;
  const int count = int(m_Points.size());
  const Vector2f P = At(i - 1).Position(), Q = q.Position(), N = At(i + 1).Position();
  if (q.convexity > 0)
  {
    if (count < 3)
      return;
    const float c = Cross(N - P, Q - P);
    if (c > 0 || NearZero(c))
      q.removalCost = c;
    return;
  }
  // Two neighbours on either side are needed, and below five vertices these would coincide.
  if (count < 5)
    return;
  const Vector2f np = Normal(At(i - 1)), nn = Normal(At(i + 1));
  const float dot = Dot(np, nn);
  // The neighbours are to slide along their normals until their connection passes through Q.
  // Normals a right angle or more apart, or the same, rule that out.
  if (dot < 0 || NearZero(dot) || NearOne(dot))
    return;
  // P + np * k, Q and N + nn * k lie on one line when G * k * k - H * k + I = 0.
  const float G = np.y * nn.x - nn.y * np.x;
  const float H = np.y * (P.x - N.x) - (P.y - N.y) * np.x +
                  ((nn.x - np.x) * (Q.y - P.y) - (nn.y - np.y) * (Q.x - P.x));
  const float I = (P.x - N.x) * (Q.y - P.y) - (P.y - N.y) * (Q.x - P.x);
  float k;
  if (std::fabs(G) < 0.00001f)
  {
    if (std::fabs(H) <= 0.00001f)
      return;
    k = I / H;
    if (!(k > -1.0f))
      k = -1.0f;
  }
  else
  {
    // For P (-2,0), Q (0,-1), N (2,0) with normals (-0.6,-0.8) and (0.6,-0.8), G is -0.96, H 2 and
    // I 4. The root is 4.4 and the solutions are -3.33 and 1.25; a shift of 1.25 lowers both
    // neighbours to y = -1, level with Q.
    const float disc = H * H - 4.0f * G * I;
    if (disc < 0)
      return;
    const float root = std::sqrt(disc);
    const float k1 = (0.5f / G) * (H + root), k2 = (0.5f / G) * (H - root);
    // The smallest shift outward that works; if neither is positive, the larger one is left for
    // the sign check below.
    k = k1 > 0 && k2 > 0 ? std::min(k1, k2) : std::max(k1, k2);
  }
  if (k < 0)
    return;
  const Vector2f P2 = At(i - 2).Position(), N2 = At(i + 2).Position();
  const Vector2f P1 = P + np * k, N1 = N + nn * k;
  // Twice the area of the four triangles between the old and the new edges, the same measure as
  // for a notch, so both kinds can be compared.
  q.removalCost = Cross(N1 - Q, N - Q) + Cross(Q - P1, P - P1) + Cross(P1 - P2, P - P2) + Cross(N2 - N1, N - N1);
  q.shift = k;
}

bool OutlinePath::RemoveCheapestVertex()
{
  const int count = int(m_Points.size());
  auto index = [count](int i) { return ((i % count) + count) % count; };
  // Each failed attempt disqualifies one vertex, so count + 1 rounds are enough to find a
  // removable one or none.
  for (int attempt = 0; attempt <= count; ++attempt)
  {
    int chosen = -1;
    for (int i = 0; i < count; ++i)
    {
      const OutlinePoint& p = m_Points[i];
      if (p.removalCost >= 0 &&
          (chosen < 0 || p.removalCost + p.accumulatedCost <
                             m_Points[chosen].removalCost + m_Points[chosen].accumulatedCost))
        chosen = i;
    }
    if (chosen < 0)
      return false;
    OutlinePoint& q = m_Points[chosen];
    const int p = index(chosen - 1), n = index(chosen + 1), p2 = index(chosen - 2), n2 = index(chosen + 2);
    if (q.convexity < 0)
    {
      const Vector2f P1 = m_Points[p].Position() + Normal(m_Points[p]) * q.shift;
      const Vector2f N1 = m_Points[n].Position() + Normal(m_Points[n]) * q.shift;
      // All three new edges are tested while the points are still in their old places; they move
      // only if none crosses.
      if (SegmentCrosses(m_Points[p2].Position(), P1, p2, p) || SegmentCrosses(P1, N1, p, n) ||
          SegmentCrosses(N1, m_Points[n2].Position(), n, n2))
      {
        // Out of the choice until a removal nearby puts it on the work list again.
        q.removalCost = -1.0f;
        continue;
      }
      m_Points[p].x = P1.x, m_Points[p].y = P1.y;
      m_Points[n].x = N1.x, m_Points[n].y = N1.y;
      m_WorkList = {p2, p, n, n2};
    }
    else
    {
      if (SegmentCrosses(m_Points[p].Position(), m_Points[n].Position(), p, n))
      {
        q.removalCost = -1.0f;
        continue;
      }
      m_WorkList = {p, n};
    }
    // Neighbours inherit the cost, which makes further removals at the same place dearer. This
    // must come before the erase, after which q and the indices refer to other vertices.
    m_Points[p].accumulatedCost += q.removalCost;
    m_Points[n].accumulatedCost += q.removalCost;
    m_Points.erase(m_Points.begin() + chosen);
    // With vertex 3 erased, the list 1, 2, 4, 5 becomes 1, 2, 3, 4.
    for (int& i : m_WorkList)
      if (i > chosen)
        --i;
    return true;
  }
  return false;
}

// Whether segment a -> c meets an edge of the polygon other than the edges
// at the vertices it replaces (indexA, indexC).
bool OutlinePath::SegmentCrosses(const Vector2f& a, const Vector2f& c, int indexA, int indexC) const
{
  const int count = int(m_Points.size());
  for (int i = 0; i < count; ++i)
  {
    const int j = (i + 1) % count;
    // These edges share an end with the segment or are about to be replaced; as touching counts,
    // they would report a crossing every time.
    if (i == indexA || i == indexC || j == indexA || j == indexC)
      continue;
    if (SegmentsIntersect(a, c, m_Points[i].Position(), m_Points[j].Position()))
      return true;
  }
  return false;
}

// Keeps two vertices far apart, then repeatedly splits the longest span at its farthest vertex. No
// vertex is moved.
void OutlinePath::SimplifyShapePreserving(int target)
{
  const int n = int(m_Points.size());
  auto farthestFrom = [this, n](int from) {
    int best = 0;
    float bestDistance = -1.0f;
    for (int i = 0; i < n; ++i)
    {
      const float d = Magnitude(m_Points[i].Position() - m_Points[from].Position());
      if (d >= bestDistance)
        bestDistance = d, best = i;
    }
    return best;
  };
  const int a = farthestFrom(0);
  const int b = farthestFrom(a);
  std::vector<bool> kept(size_t(n), false);
  kept[a] = kept[b] = true;
  SpanHeap heap;
  auto push = [&](int from, int to) {
    const OutlineSpan span = MakeSpan(m_Points, from, to);
    if (span.farthest != -1)
      heap.Push(span);
  };
  push(a, b);
  push(b, a);
  // Two vertices are already kept, so target 8 takes six splits; targets below 5 give four
  // vertices. The counter ends the loop: a split span puts at least one span back, so the heap
  // doesn't run empty.
  for (int k = target < 5 ? 2 : target - 2; !heap.Empty(); --k)
  {
    const OutlineSpan span = heap.Pop();
    kept[span.farthest] = true;
    if (k == 1)
      break;
    push(span.from, span.farthest);
    push(span.farthest, span.to);
  }
  std::vector<OutlinePoint> result;
  for (int i = 0; i < n; ++i)
    if (kept[i])
      result.push_back(m_Points[i]);
  m_Points = std::move(result);
}

// Four passes, each clipping the result of the one before; points on a boundary count as inside.
void OutlinePath::ClipToBounds()
{
  const float minX = m_MinX, maxX = m_MaxX, minY = m_MinY, maxY = m_MaxY;
  m_Points = ClipPass(m_Points, [minX](const OutlinePoint& p) { return p.x >= minX; },
                      [minX](const OutlinePoint& in, const OutlinePoint& out) { return IntersectX(in, out, minX); });
  m_Points = ClipPass(m_Points, [maxX](const OutlinePoint& p) { return p.x <= maxX; },
                      [maxX](const OutlinePoint& in, const OutlinePoint& out) { return IntersectX(in, out, maxX); });
  m_Points = ClipPass(m_Points, [minY](const OutlinePoint& p) { return p.y >= minY; },
                      [minY](const OutlinePoint& in, const OutlinePoint& out) { return IntersectY(in, out, minY); });
  m_Points = ClipPass(m_Points, [maxY](const OutlinePoint& p) { return p.y <= maxY; },
                      [maxY](const OutlinePoint& in, const OutlinePoint& out) { return IntersectY(in, out, maxY); });
}
