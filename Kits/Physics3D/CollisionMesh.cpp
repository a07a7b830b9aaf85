/*
 * Cooks meshes into a compact byte form, reads that form back and builds the Bullet shapes or
 * planes used for queries. The cooking functions check their input, then write a header followed
 * by vertices, triangles and, for triangle meshes, a source map. The reading functions take the
 * same pieces in the same order, check them, and call build only once the arrays are complete.
 * Both sides share CookedHeader, so a change of layout has to be made in writer, reader and length
 * check together. Height fields have no cooked form and are built straight from their samples.
 */
#include "Kits/Physics3D/CollisionMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h"
#include "BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h"
#include "BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h"
#include "LinearMath/btConvexHull.h"

namespace physics3d
{
namespace cooking
{
// These values are stored in the cooked bytes, so renumbering them would make existing data
// unreadable.
enum CookedKind : uint8_t
{
    kCookedTriangles = 1,
    kCookedConvex = 2,
};

// Memory form of the header. It is copied field by field to and from the stream, so compiler
// padding never reaches the data.
struct CookedHeader
{
    uint32_t magic = kCookedMagic;
    uint16_t version = kCookedVersion;
    uint8_t kind = 0;
    uint8_t flags = 0;
    uint32_t targetPlatform = 0;
    uint32_t vertexCount = 0;
    uint32_t triangleCount = 0;
};
// 4 + 2 + 1 + 1 + 4 + 4 + 4 bytes, the sum of the fields as WriteHeader lays them out.
constexpr uint32_t kHeaderBytes = 20;

// An empty write succeeds without touching the stream, and a short write counts as failure.
bool Write(OutputStream& stream, const void* data, size_t bytes)
{
    return bytes == 0 || stream.write(data, uint32_t(bytes)) == bytes;
}

// The offsets here must match those in ReadHeader. Numbers are stored in the byte order of the
// machine that cooks.
bool WriteHeader(OutputStream& stream, const CookedHeader& header)
{
    uint8_t bytes[kHeaderBytes];
    std::memcpy(bytes, &header.magic, 4);
    std::memcpy(bytes + 4, &header.version, 2);
    bytes[6] = header.kind;
    bytes[7] = header.flags;
    std::memcpy(bytes + 8, &header.targetPlatform, 4);
    std::memcpy(bytes + 12, &header.vertexCount, 4);
    std::memcpy(bytes + 16, &header.triangleCount, 4);
    return Write(stream, bytes, sizeof(bytes));
}

// The counterpart of Write: fewer bytes than asked for is a failure, and zero bytes succeed
// without a read.
bool ReadExactly(InputData& data, void* destination, size_t bytes)
{
    return bytes == 0 || data.read(destination, uint32_t(bytes)) == bytes;
}

bool Refuse(const char* message)
{
    PHYSICS3D_INVALID_PARAMETER(message);
    return false;
}

// Reads and checks the header against the data's length: the exact size
// the counts need must follow, so nothing is allocated for lying counts.
bool ReadHeader(InputData& data, uint8_t kind, CookedHeader& header)
{
    // This is compared with the whole cooked size below, so the data must hold one mesh and
    // nothing after it.
    const uint32_t length = data.getLength();
    uint8_t bytes[kHeaderBytes];
    if (length < kHeaderBytes || !ReadExactly(data, bytes, sizeof(bytes)))
        return Refuse("cooked mesh: shorter than its header");
    std::memcpy(&header.magic, bytes, 4);
    std::memcpy(&header.version, bytes + 4, 2);
    header.kind = bytes[6];
    header.flags = bytes[7];
    std::memcpy(&header.targetPlatform, bytes + 8, 4);
    std::memcpy(&header.vertexCount, bytes + 12, 4);
    std::memcpy(&header.triangleCount, bytes + 16, 4);
    if (header.magic != kCookedMagic)
        return Refuse("cooked mesh: not cooked mesh data");
    if (header.version != kCookedVersion)
        return Refuse("cooked mesh: unsupported version");
    if (header.kind != kind)
        return Refuse("cooked mesh: of the other kind");
    // The two kinds have separate vertex limits, so the kind has to be confirmed before the counts
    // are judged.
    const uint32_t vertexLimit = kind == kCookedConvex ? kMaxConvexVertices : kMaxCookedVertices;
    if (header.vertexCount < 3 || header.vertexCount > vertexLimit || header.triangleCount == 0 ||
        header.triangleCount > kMaxCookedTriangles)
        return Refuse("cooked mesh: vertex or triangle count out of range");
    // A triangle takes three 4-byte indices, plus a 4-byte source number in a triangle mesh.
    const uint64_t perTriangle = kind == kCookedTriangles ? 16 : 12;
    // In 64 bits, so that large counts cannot wrap into a matching length. A convex box with 8
    // vertices and 12 triangles needs 20 + 96 + 144 = 260 bytes; as a triangle mesh it needs 20 +
    // 96 + 192 = 308.
    const uint64_t needed = uint64_t(kHeaderBytes) + uint64_t(header.vertexCount) * 12 + header.triangleCount * perTriangle;
    if (needed != length)
        return Refuse("cooked mesh: length does not match its counts");
    return true;
}

bool AllFinite(const std::vector<float>& values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

bool IndicesBelow(const std::vector<uint32_t>& indices, uint32_t count)
{
    return std::all_of(indices.begin(), indices.end(), [count](uint32_t i) { return i < count; });
}

// Reads the vertex and triangle arrays that follow a checked header.
bool ReadArrays(InputData& data, const CookedHeader& header, std::vector<float>& vertices, std::vector<uint32_t>& triangles)
{
    // The sizes are bounded here because ReadHeader has matched both counts against the limits and
    // the length.
    vertices.resize(size_t(header.vertexCount) * 3);
    triangles.resize(size_t(header.triangleCount) * 3);
    if (!ReadExactly(data, vertices.data(), vertices.size() * sizeof(float)) ||
        !ReadExactly(data, triangles.data(), triangles.size() * sizeof(uint32_t)))
        return Refuse("cooked mesh: truncated");
    // The values are checked after reading because bounds, planes and the Bullet tree are computed
    // from them without further tests.
    if (!AllFinite(vertices))
        return Refuse("cooked mesh: vertex not finite");
    if (!IndicesBelow(triangles, header.vertexCount))
        return Refuse("cooked mesh: triangle index past the vertices");
    return true;
}

// Accepts three points, enough for a triangle mesh; the convex cooker adds its own volume test.
bool ValidPoints(const CookingMeshDesc& desc)
{
    if (!desc.points || desc.pointCount < 3)
        return false;
    for (uint32_t i = 0; i < desc.pointCount; ++i)
        if (!IsFinite(desc.points[i]))
            return false;
    return true;
}

// Whether the points span a volume: a tetrahedron of them is more than
// flat against the size of their cloud.
bool SpansVolume(const Vec3* points, uint32_t count)
{
    // Grows a tetrahedron greedily: b is farthest from the first point, c farthest from line ab,
    // and the last point farthest from plane abc. For a unit cube the size is 1.732, the normal's
    // length 1.414 and the height 0.707, far above the limit of about 0.000017. Points on one
    // plane give a height near zero and fail.
    auto at = [points](uint32_t i) { return btVector3(points[i].x, points[i].y, points[i].z); };
    auto farthest = [&](auto distance) {
        uint32_t best = 0;
        // Starting below zero lets the first point win even at distance 0. The strict comparison
        // keeps the earliest point on a tie.
        float bestDistance = -1.0f;
        for (uint32_t i = 0; i < count; ++i)
            if (const float d = distance(at(i)); d > bestDistance)
                best = i, bestDistance = d;
        return std::make_pair(best, bestDistance);
    };
    const btVector3 a = at(0);
    const btVector3 b = at(farthest([&](const btVector3& p) { return (p - a).length2(); }).first);
    const float size = (b - a).length();
    // Fails when all points coincide, before the size is used as a scale.
    if (!(size > 0.0f))
        return false;
    const btVector3 c = at(farthest([&](const btVector3& p) { return (p - a).cross(b - a).length2(); }).first);
    const btVector3 normal = (b - a).cross(c - a);
    // The cross product is an area, so it is compared with size squared. This refuses points on a
    // line and keeps the division below away from zero.
    if (!(normal.length() > 1e-6f * size * size))
        return false;
    // The normal is not of unit length, so the dot product is divided by its length to give a
    // distance.
    const float height = farthest([&](const btVector3& p) { return std::fabs((p - a).dot(normal)); }).second / normal.length();
    // Relative to the size, so a small but solid cloud passes as a large one does.
    return height > 1e-5f * size;
}

// The vertices are flat x, y, z triples, so i % 3 is the axis. An empty list would leave min at
// +infinity and max at -infinity.
void Bounds(const std::vector<float>& vertices, Vec3& min, Vec3& max)
{
    const float inf = std::numeric_limits<float>::infinity();
    float lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf};
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        lo[i % 3] = std::min(lo[i % 3], vertices[i]);
        hi[i % 3] = std::max(hi[i % 3], vertices[i]);
    }
    min = {lo[0], lo[1], lo[2]};
    max = {hi[0], hi[1], hi[2]};
}
} // namespace cooking

using namespace cooking;

// Writes only after all checks have passed, so refused input leaves the stream untouched. A false
// from the stream itself can leave part of the data written.
bool CookTriangleMesh(const CookingParams& params, const CookingMeshDesc& desc, OutputStream& stream)
{
    if (!ValidPoints(desc) || !desc.triangles || desc.triangleCount == 0)
        return Refuse("CookTriangleMesh: no points or no triangles");
    for (uint32_t i = 0; i < desc.triangleCount * 3; ++i)
        if (desc.triangles[i] >= desc.pointCount)
            return Refuse("CookTriangleMesh: triangle index past the points");
    // Triangles with two equal corners (welding makes them) are dropped;
    // the source map keeps naming the survivors' source triangles.
    std::vector<uint32_t> triangles;
    // Grows in step with triangles, one entry per kept triangle. If the middle one of three
    // triangles with sources 5, 6, 7 is dropped, the map becomes 5, 7. Without a source map the
    // entries are -1.
    std::vector<int32_t> sources;
    for (uint32_t t = 0; t < desc.triangleCount; ++t)
    {
        uint32_t a = desc.triangles[3 * t], b = desc.triangles[3 * t + 1], c = desc.triangles[3 * t + 2];
        if (a == b || b == c || a == c)
            continue;
        // Swapping two corners reverses the winding, which turns the face normal round.
        if (desc.flags & kCookFlipNormals)
            std::swap(b, c);
        triangles.insert(triangles.end(), {a, b, c});
        sources.push_back(desc.sourceTriangles ? desc.sourceTriangles[t] : -1);
    }
    if (triangles.empty())
        return Refuse("CookTriangleMesh: every triangle is degenerate");
    CookedHeader header;
    header.kind = kCookedTriangles;
    header.targetPlatform = params.targetPlatform;
    // All points are written, also those that no kept triangle uses, so the indices need no
    // renumbering.
    header.vertexCount = desc.pointCount;
    header.triangleCount = uint32_t(sources.size());
    return WriteHeader(stream, header) && Write(stream, desc.points, size_t(desc.pointCount) * 12) &&
           Write(stream, triangles.data(), triangles.size() * 4) && Write(stream, sources.data(), sources.size() * 4);
}

bool CookConvexMesh(const CookingParams& params, const CookingMeshDesc& desc, OutputStream& stream)
{
    if (!ValidPoints(desc))
        return Refuse("CookConvexMesh: fewer than 3 finite points");
    // Tested first because the hull builder is meant for points with a volume; flat input is
    // refused here with a clear report.
    if (!SpansVolume(desc.points, desc.pointCount))
        return Refuse("CookConvexMesh: the points span no volume");
    // The stride of 12 tells Bullet that the points are packed float triples, although the pointer
    // type is btVector3. QF_TRIANGLES makes each face three plain indices.
    HullDesc hullDesc(QF_TRIANGLES, desc.pointCount, reinterpret_cast<const btVector3*>(desc.points), 12);
    // Four is the least a solid can have, so a limit of 0 becomes 4. The upper bound matches what
    // ReadHeader accepts.
    hullDesc.mMaxVertices = std::clamp(params.convexVertexLimit, 4u, kMaxConvexVertices);
    hullDesc.mMaxFaces = 4096;
    HullLibrary library;
    HullResult result;
    if (library.CreateConvexHull(hullDesc, result) != QE_OK || result.mNumOutputVertices < 4 ||
        result.mNumOutputVertices > kMaxConvexVertices || result.mNumFaces == 0)
    {
        // The result is released on this path too, as it may already hold buffers.
        library.ReleaseResult(result);
        return Refuse("CookConvexMesh: the points span no volume");
    }
    // Copied out before ReleaseResult frees the hull's buffers. Only three components are taken,
    // since btVector3 carries a fourth.
    std::vector<float> vertices;
    for (unsigned i = 0; i < result.mNumOutputVertices; ++i)
        for (int axis = 0; axis < 3; ++axis)
            vertices.push_back(result.m_OutputVertices[int(i)][axis]);
    std::vector<uint32_t> triangles(result.mNumIndices);
    for (unsigned i = 0; i < result.mNumIndices; ++i)
        triangles[i] = result.m_Indices[int(i)];
    library.ReleaseResult(result);
    CookedHeader header;
    header.kind = kCookedConvex;
    header.targetPlatform = params.targetPlatform;
    header.vertexCount = uint32_t(vertices.size() / 3);
    header.triangleCount = uint32_t(triangles.size() / 3);
    return WriteHeader(stream, header) && Write(stream, vertices.data(), vertices.size() * 4) &&
           Write(stream, triangles.data(), triangles.size() * 4);
}

// The caller gives up its reference and must not use the mesh afterwards, as this may have been
// the last one.
void SharedKitMesh::release()
{
    if (--m_References == 0)
        delete this;
}

TriangleMesh::~TriangleMesh()
{
    // The shape goes first because it refers to the vertex array.
    delete m_Shape;
    delete m_Array;
}

// Bullet keeps pointers into m_Vertices and m_Triangles instead of copying them, so neither vector
// may be resized once this has run.
void TriangleMesh::build()
{
    Bounds(m_Vertices, m_Min, m_Max);
    btIndexedMesh part;
    part.m_numTriangles = int(getNbTriangles());
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m_Triangles.data());
    part.m_triangleIndexStride = 3 * sizeof(uint32_t);
    part.m_numVertices = int(getNbVertices());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(m_Vertices.data());
    part.m_vertexStride = 3 * sizeof(float);
    part.m_indexType = PHY_INTEGER;
    // States that the vertices are floats whatever precision btScalar has.
    part.m_vertexType = PHY_FLOAT;
    m_Array = new btTriangleIndexVertexArray();
    m_Array->addIndexedMesh(part, PHY_INTEGER);
    // The constructor builds the bounding volume tree from the array, so the part must be added
    // before. The flag asks for quantized tree nodes, which take less memory.
    m_Shape = new btBvhTriangleMeshShape(m_Array, true);
}

// -1 stands both for an index past the end and for a triangle cooked without a source.
int32_t TriangleMesh::getSourceTriangle(uint32_t cookedTriangle) const
{
    return cookedTriangle < m_SourceTriangles.size() ? m_SourceTriangles[cookedTriangle] : -1;
}

TriangleMesh* ReadTriangleMesh(InputData& data)
{
    CookedHeader header;
    if (!ReadHeader(data, kCookedTriangles, header))
        return nullptr;
    TriangleMesh* mesh = new TriangleMesh();
    mesh->m_SourceTriangles.resize(header.triangleCount);
    // Refuse returns false, so each "or Refuse" reports the failure and also makes the result
    // false. The source map is read last because it follows the two arrays in the data.
    bool valid = ReadArrays(data, header, mesh->m_Vertices, mesh->m_Triangles) &&
                 (ReadExactly(data, mesh->m_SourceTriangles.data(), size_t(header.triangleCount) * 4) ||
                  Refuse("cooked mesh: truncated"));
    // -1 is allowed because the cooker writes it when it has no source map.
    valid = valid && (std::all_of(mesh->m_SourceTriangles.begin(), mesh->m_SourceTriangles.end(),
                                  [](int32_t source) { return source >= -1; }) ||
                      Refuse("cooked mesh: invalid source triangle"));
    if (!valid)
    {
        mesh->release();
        return nullptr;
    }
    mesh->build();
    return mesh;
}

// Derives one plane per triangle, stored as four floats: a unit outward normal and its offset
// along that normal. For a unit cube at the origin the face x = 1 becomes (1, 0, 0, 1).
void ConvexMesh::build()
{
    Bounds(m_Vertices, m_Min, m_Max);
    btVector3 centre(0, 0, 0);
    for (uint32_t i = 0; i < getNbVertices(); ++i)
        centre += btVector3(m_Vertices[3 * i], m_Vertices[3 * i + 1], m_Vertices[3 * i + 2]);
    // The average of a hull's vertices lies inside it, so it can tell which side of a face is out.
    // The winding of the cooked triangles therefore does not matter.
    centre /= btScalar(getNbVertices());
    auto vertex = [this](uint32_t i) { return btVector3(m_Vertices[3 * i], m_Vertices[3 * i + 1], m_Vertices[3 * i + 2]); };
    for (size_t t = 0; t < m_Triangles.size(); t += 3)
    {
        const btVector3 a = vertex(m_Triangles[t]), b = vertex(m_Triangles[t + 1]), c = vertex(m_Triangles[t + 2]);
        btVector3 normal = (b - a).cross(c - a);
        // A triangle without area has no direction to normalize and adds no plane.
        if (normal.length2() <= 0.0f)
            continue;
        normal.normalize();
        // Outward: away from the hull's centre.
        if (normal.dot(a - centre) < 0.0f)
            normal = -normal;
        m_Planes.insert(m_Planes.end(), {normal.x(), normal.y(), normal.z(), normal.dot(a)});
    }
}

// A point is inside when it is in front of no plane. Against the plane (1, 0, 0, 1), x = 1.2 gives
// 0.2 and is outside, while x = 1 gives 0 and counts as inside. The tolerance is an absolute
// distance, as the normals have unit length.
bool ConvexMesh::contains(const Vec3& point) const
{
    constexpr float kTolerance = 1e-5f;
    for (size_t p = 0; p < m_Planes.size(); p += 4)
        if (m_Planes[p] * point.x + m_Planes[p + 1] * point.y + m_Planes[p + 2] * point.z - m_Planes[p + 3] > kTolerance)
            return false;
    return true;
}

// The same path as for triangle meshes, but without a source map, which the convex form does not
// carry.
ConvexMesh* ReadConvexMesh(InputData& data)
{
    CookedHeader header;
    if (!ReadHeader(data, kCookedConvex, header))
        return nullptr;
    ConvexMesh* mesh = new ConvexMesh();
    if (!ReadArrays(data, header, mesh->m_Vertices, mesh->m_Triangles))
    {
        mesh->release();
        return nullptr;
    }
    mesh->build();
    return mesh;
}

HeightField::~HeightField()
{
    delete m_QueryShape;
}

// The new shape belongs to the caller and reads m_Heights in place, so it must not outlive the
// field. Bullet centres a height field on its grid and on the middle of the given height range, so
// its local origin is not the first sample.
btHeightfieldTerrainShape* HeightField::newBulletShape() const
{
    // Up axis y; quads split from (row, column) to (row + 1, column + 1).
    return new btHeightfieldTerrainShape(int(m_Rows), int(m_Columns), m_Heights.data(), 1.0f, float(m_MinHeight),
                                         float(m_MaxHeight), 1, true);
}

HeightField* CreateHeightField(const HeightFieldDesc& desc)
{
    // Two full sides give 2^30 samples, so the products of rows and columns stay within 32 bits.
    constexpr uint32_t kMaxSide = 1u << 15;
    if (desc.nbRows < 2 || desc.nbColumns < 2 || desc.nbRows > kMaxSide || desc.nbColumns > kMaxSide || !desc.samples ||
        desc.sampleStride < 2 || !IsFinite(desc.thickness))
    {
        PHYSICS3D_INVALID_PARAMETER("createHeightField: invalid description");
        return nullptr;
    }
    HeightField* field = new HeightField();
    field->m_Rows = desc.nbRows;
    field->m_Columns = desc.nbColumns;
    field->m_Thickness = desc.thickness;
    field->m_Heights.resize(size_t(desc.nbRows) * desc.nbColumns);
    const auto* samples = static_cast<const uint8_t*>(desc.samples);
    // Started at the opposite extremes so that the first sample replaces both.
    int16_t lowest = std::numeric_limits<int16_t>::max(), highest = std::numeric_limits<int16_t>::min();
    // Rows are given one after the other; Bullet reads columns of rows.
    for (uint32_t row = 0; row < desc.nbRows; ++row)
        for (uint32_t column = 0; column < desc.nbColumns; ++column)
        {
            int16_t height;
            // The stride may be larger than a height, so only the first two bytes of each sample
            // are read. memcpy also allows unaligned samples.
            std::memcpy(&height, samples + (size_t(row) * desc.nbColumns + column) * desc.sampleStride, sizeof(height));
            // Swaps the storage order. With 3 rows and 2 columns, the sample at row 1, column 1 is
            // read from position 1 * 2 + 1 = 3 and stored at 1 * 3 + 1 = 4.
            field->m_Heights[size_t(column) * desc.nbRows + row] = height;
            lowest = std::min(lowest, height);
            highest = std::max(highest, height);
        }
    field->m_MinHeight = lowest;
    field->m_MaxHeight = highest;
    // Made last because it takes the heights, the sides and the height range from the finished
    // field.
    field->m_QueryShape = field->newBulletShape();
    return field;
}
} // namespace physics3d
