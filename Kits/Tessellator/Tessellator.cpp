/*
 * Turns contours into indexed triangles or convex polygons by driving the GLU tessellator. Added
 * points are copied into records, then fed to GLU, whose callbacks append to the vertex and
 * element lists of the TESStesselator passed as polygon data. For polygon sizes above 3,
 * tess_merge joins the triangles and the element list is rebuilt with padding. The getters expose
 * these lists directly, so their pointers hold only until the next tessTesselate or
 * tessDeleteTess.
 */
#include "Kits/Tessellator/Tessellator.h"

#include <GL/glu.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace
{
void DefaultLog(const char* message) { std::fprintf(stderr, "Tessellator: %s\n", message); }

TessLogHandler gLogHandler = DefaultLog;

void Log(const char* message) { gLogHandler(message); }

// One point the tessellator may hand back: an input point or a crossing.
// Kept in a deque so GLU may hold pointers to it until the end.
struct VertexRecord
{
  GLdouble coords[3];
  int outputIndex = -1; // -1 until a triangle uses it
};
} // namespace

struct TESStesselator
{
  GLUtesselator* glu = nullptr;
  std::deque<VertexRecord> records;
  // Contours name their points by index, so records that OnCombine appends during a run do not
  // disturb them.
  std::vector<std::pair<size_t, int>> contours; // first record, point count
  std::vector<TESSreal> vertices;
  std::vector<TESSindex> elements;
  int polySize = 3; // entries per element of the last tessellation
  bool failed = false;
};

namespace
{
void OnBegin(GLenum, void*) {}
void OnEnd(void*) {}
// Its presence alone makes GLU emit separate triangles (no fans, no strips).
void OnEdgeFlag(GLboolean, void*) {}

// Gives a record its output index on first use and repeats it afterwards, so triangles share
// vertices and unused input points are left out. With 6 floats already stored, a new record
// becomes vertex 3.
void OnVertex(void* vertexData, void* polygonData)
{
  TESStesselator& tess = *static_cast<TESStesselator*>(polygonData);
  VertexRecord& record = *static_cast<VertexRecord*>(vertexData);
  if (record.outputIndex < 0)
  {
    record.outputIndex = int(tess.vertices.size() / 2);
    tess.vertices.push_back(TESSreal(record.coords[0]));
    tess.vertices.push_back(TESSreal(record.coords[1]));
  }
  tess.elements.push_back(record.outputIndex);
}

// The new record goes back to GLU through outData and can later reach OnVertex as vertexData.
// Growing a deque at its end leaves earlier records in place, so pointers GLU already holds stay
// valid. Source vertices and weights are ignored because a record carries only a position.
void OnCombine(GLdouble coords[3], void*[4], GLfloat[4], void** outData, void* polygonData)
{
  TESStesselator& tess = *static_cast<TESStesselator*>(polygonData);
  VertexRecord& record = tess.records.emplace_back();
  std::memcpy(record.coords, coords, sizeof(record.coords));
  *outData = &record;
}

void OnError(GLenum error, void* polygonData)
{
  static_cast<TESStesselator*>(polygonData)->failed = true;
  char message[128];
  std::snprintf(message, sizeof(message), "tessellation failed (%s)",
                reinterpret_cast<const char*>(gluErrorString(error)));
  Log(message);
}

template<class Function>
void SetCallback(GLUtesselator* glu, GLenum which, Function function)
{
  gluTessCallback(glu, which, reinterpret_cast<_GLUfuncptr>(function));
}
} // namespace

namespace tess_merge
{
using Polygon = std::vector<TESSindex>;

// Twice the signed area of triangle a, b, c: positive for a left turn at b, zero when the three
// are in line.
double Cross(const TESSreal* v, TESSindex a, TESSindex b, TESSindex c)
{
  const double ax = v[a * 2], ay = v[a * 2 + 1];
  return (double(v[b * 2]) - ax) * (double(v[c * 2 + 1]) - ay) - (double(v[b * 2 + 1]) - ay) * (double(v[c * 2]) - ax);
}

// Counter-clockwise with no reflex corner (straight corners allowed).
bool IsConvex(const TESSreal* vertices, const Polygon& polygon)
{
  const size_t n = polygon.size();
  for (size_t i = 0; i < n; ++i)
    if (Cross(vertices, polygon[i], polygon[(i + 1) % n], polygon[(i + 2) % n]) < 0.0)
      return false;
  return true;
}

// The polygon made of `first` and `second` across their shared edge
// first[k] -> first[k + 1] (which `second` runs the other way).
Polygon Join(const Polygon& first, size_t k, const Polygon& second)
{
  // With first {0, 1, 2}, k = 1 and second {2, 1, 3}, the loops below give 2, 0, 1 and then 3.
  const size_t n = first.size(), m = second.size();
  const TESSindex a = first[k];
  size_t start = 0;
  // The search has no end test: `second` must contain first[k], which MergeConvex ensures by
  // finding it through the reversed edge.
  while (second[start] != a)
    ++start;
  Polygon joined;
  joined.reserve(n + m - 2);
  for (size_t i = 1; i <= n; ++i)
    joined.push_back(first[(k + i) % n]); // from the edge's end round to its start
  for (size_t i = 1; i + 1 < m; ++i)
    joined.push_back(second[(start + i) % m]); // the other side's vertices between them
  return joined;
}

// Merges neighbouring counter-clockwise triangles into convex polygons of
// at most maxSize vertices, greedily in triangle order. Each merge removes
// one shared edge, so the loop ends.
std::vector<Polygon> MergeConvex(const TESSreal* vertices, const std::vector<TESSindex>& triangles, int maxSize)
{
  std::vector<Polygon> polygons;
  for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    polygons.push_back({triangles[t], triangles[t + 1], triangles[t + 2]});
  // Neighbours of the same orientation run a shared edge in opposite directions, so looking up the
  // reversed edge finds the polygon on the other side.
  std::map<std::pair<TESSindex, TESSindex>, size_t> owner; // directed edge -> polygon
  for (size_t p = 0; p < polygons.size(); ++p)
    for (size_t k = 0; k < polygons[p].size(); ++k)
      owner[{polygons[p][k], polygons[p][(k + 1) % polygons[p].size()]}] = p;
  // Absorbed polygons keep their slot until the end, because owner stores positions in this
  // vector.
  std::vector<bool> alive(polygons.size(), true);
  for (bool merged = true; merged;)
  {
    merged = false;
    for (size_t p = 0; p < polygons.size(); ++p)
    {
      for (size_t k = 0; alive[p] && k < polygons[p].size(); ++k)
      {
        const Polygon& first = polygons[p];
        const auto other = owner.find({first[(k + 1) % first.size()], first[k]});
        if (other == owner.end() || other->second == p || !alive[other->second])
          continue;
        const size_t q = other->second;
        // Both ends of the shared edge are counted twice: two triangles make 3 + 3 - 2 = 4
        // vertices.
        if (int(first.size() + polygons[q].size() - 2) > maxSize)
          continue;
        Polygon joined = Join(first, k, polygons[q]);
        if (!IsConvex(vertices, joined))
          continue;
        // Must come before polygons[p] is replaced, since `first` refers to that polygon.
        owner.erase({first[k], first[(k + 1) % first.size()]});
        owner.erase(other);
        alive[q] = false;
        polygons[p] = std::move(joined);
        // Edges taken over from q still name q in the map, so the joined polygon's edges are
        // entered again under p.
        for (size_t j = 0; j < polygons[p].size(); ++j)
          owner[{polygons[p][j], polygons[p][(j + 1) % polygons[p].size()]}] = p;
        merged = true;
        k = size_t(-1); // the polygon changed: look at its edges again
      }
    }
  }
  std::vector<Polygon> result;
  for (size_t p = 0; p < polygons.size(); ++p)
    if (alive[p])
      result.push_back(std::move(polygons[p]));
  return result;
}
} // namespace tess_merge

TESStesselator* tessNewTess(TESSalloc*)
{
  GLUtesselator* glu = gluNewTess();
  if (glu == nullptr)
  {
    Log("could not create a tessellator");
    return nullptr;
  }
  TESStesselator* tess = new TESStesselator();
  tess->glu = glu;
  SetCallback(glu, GLU_TESS_BEGIN_DATA, OnBegin);
  SetCallback(glu, GLU_TESS_VERTEX_DATA, OnVertex);
  SetCallback(glu, GLU_TESS_END_DATA, OnEnd);
  SetCallback(glu, GLU_TESS_EDGE_FLAG_DATA, OnEdgeFlag);
  SetCallback(glu, GLU_TESS_COMBINE_DATA, OnCombine);
  SetCallback(glu, GLU_TESS_ERROR_DATA, OnError);
  // A fixed +z normal keeps GLU from deriving one from the points, so output is counter-clockwise
  // even for a clockwise contour.
  gluTessNormal(glu, 0.0, 0.0, 1.0);
  return tess;
}

void tessDeleteTess(TESStesselator* tess)
{
  if (tess == nullptr)
    return;
  gluDeleteTess(tess->glu);
  delete tess;
}

// Copies the points, so the caller's buffer is not needed afterwards. A third coordinate is
// accepted but dropped: every point lies at z = 0.
void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count)
{
  if (tess == nullptr || count <= 0 || pointer == nullptr)
    return;
  if (size != 2 && size != 3)
  {
    Log("a contour point must have 2 or 3 coordinates");
    return;
  }
  const size_t first = tess->records.size();
  const unsigned char* bytes = static_cast<const unsigned char*>(pointer);
  for (int i = 0; i < count; ++i, bytes += stride)
  {
    const TESSreal* point = reinterpret_cast<const TESSreal*>(bytes);
    VertexRecord& record = tess->records.emplace_back();
    record.coords[0] = point[0];
    record.coords[1] = point[1];
    record.coords[2] = 0.0;
  }
  tess->contours.emplace_back(first, count);
}

int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize,
                  const TESSreal* normal)
{
  if (tess == nullptr)
    return 0;
  // Reset before the arguments are checked, so a refused call leaves empty results. Clearing the
  // output indices lets the same contours be tessellated again.
  tess->vertices.clear();
  tess->elements.clear();
  tess->failed = false;
  for (VertexRecord& record : tess->records)
    record.outputIndex = -1;
  tess->polySize = 3;
  if (polySize < 3)
  {
    Log("polygon size must be at least 3");
    return 0;
  }
  if (elementType != TESS_POLYGONS || vertexSize != 2 || normal != nullptr ||
      (windingRule != TESS_WINDING_ODD && windingRule != TESS_WINDING_NONZERO))
  {
    Log("unsupported tessellation arguments");
    return 0;
  }
  gluTessProperty(tess->glu, GLU_TESS_WINDING_RULE,
                  windingRule == TESS_WINDING_NONZERO ? GLU_TESS_WINDING_NONZERO : GLU_TESS_WINDING_ODD);
  gluTessBeginPolygon(tess->glu, tess);
  for (const auto& [first, count] : tess->contours)
  {
    gluTessBeginContour(tess->glu);
    for (int i = 0; i < count; ++i)
    {
      VertexRecord& record = tess->records[first + i];
      gluTessVertex(tess->glu, record.coords, &record);
    }
    gluTessEndContour(tess->glu);
  }
  gluTessEndPolygon(tess->glu);
  // Triangles may have arrived before the error, so partial output is dropped.
  if (tess->failed)
  {
    tess->vertices.clear();
    tess->elements.clear();
    return 0;
  }
  if (polySize > 3)
  {
    const std::vector<tess_merge::Polygon> polygons =
        tess_merge::MergeConvex(tess->vertices.data(), tess->elements, polySize);
    // Each polygon gets a full slot of polySize entries. A square at size 8 becomes four indices
    // followed by four -1.
    tess->elements.assign(polygons.size() * size_t(polySize), -1);
    for (size_t p = 0; p < polygons.size(); ++p)
      std::copy(polygons[p].begin(), polygons[p].end(), tess->elements.begin() + p * size_t(polySize));
    tess->polySize = polySize;
  }
  return 1;
}

int tessGetVertexCount(TESStesselator* tess) { return tess ? int(tess->vertices.size() / 2) : 0; }
const TESSreal* tessGetVertices(TESStesselator* tess) { return tess ? tess->vertices.data() : nullptr; }
// Counts slots, not indices: 6 entries at size 3 are 2 elements, and 8 entries at size 8 are 1.
int tessGetElementCount(TESStesselator* tess) { return tess ? int(tess->elements.size() / size_t(tess->polySize)) : 0; }
const TESSindex* tessGetElements(TESStesselator* tess) { return tess ? tess->elements.data() : nullptr; }

void tessSetLogHandler(TessLogHandler handler) { gLogHandler = handler ? handler : DefaultLog; }
