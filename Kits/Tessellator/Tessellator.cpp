#include "Kits/Tessellator/Tessellator.h"

#include <GL/glu.h>

#include <cstdio>
#include <cstring>
#include <deque>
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
  std::vector<std::pair<size_t, int>> contours; // first record, point count
  std::vector<TESSreal> vertices;
  std::vector<TESSindex> elements;
  bool failed = false;
};

namespace
{
void OnBegin(GLenum, void*) {}
void OnEnd(void*) {}
// Its presence alone makes GLU emit separate triangles (no fans, no strips).
void OnEdgeFlag(GLboolean, void*) {}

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
  tess->vertices.clear();
  tess->elements.clear();
  tess->failed = false;
  for (VertexRecord& record : tess->records)
    record.outputIndex = -1;
  if (polySize != 3)
  {
    Log("only triangles are produced: polygon size must be 3");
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
  if (tess->failed)
  {
    tess->vertices.clear();
    tess->elements.clear();
    return 0;
  }
  return 1;
}

int tessGetVertexCount(TESStesselator* tess) { return tess ? int(tess->vertices.size() / 2) : 0; }
const TESSreal* tessGetVertices(TESStesselator* tess) { return tess ? tess->vertices.data() : nullptr; }
int tessGetElementCount(TESStesselator* tess) { return tess ? int(tess->elements.size() / 3) : 0; }
const TESSindex* tessGetElements(TESStesselator* tess) { return tess ? tess->elements.data() : nullptr; }

void tessSetLogHandler(TessLogHandler handler) { gLogHandler = handler ? handler : DefaultLog; }
