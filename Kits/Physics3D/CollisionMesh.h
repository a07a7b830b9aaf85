#pragma once
// Collision meshes of the kit: triangle meshes (one shared bounding-volume
// tree, scaled per shape), convex hulls (at most kMaxConvexVertices
// vertices) and height fields, with the cooking that turns gathered
// vertices and triangles into the kit's own cooked bytes and the checked
// reading of those bytes back into meshes.
//
// Cooked layout (little-endian, version kCookedVersion): magic "KYCM",
// version (u16), kind (u8: 1 triangles, 2 convex), flags (u8, 0), target
// platform (u32), vertex count (u32), triangle count (u32), then the
// vertices (3 floats each), the triangles (3 u32 vertex indices each) and,
// for triangle meshes, the source triangle of every cooked triangle (i32,
// -1 when none). Readers check every count and index against the length
// before they allocate anything.
//
// Ownership: a mesh is made with one reference for its creator; each shape
// that uses it holds another; release() drops one and the last frees it.
// Threading: cooking is a pure function of its arguments (any thread, at
// once); meshes are made and released on the main thread, or on a loading
// thread while no shape uses them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Kits/Physics3D/Foundation.h"
#include "Kits/Physics3D/Physics3DTypes.h"

class btBvhTriangleMeshShape;
class btHeightfieldTerrainShape;
class btTriangleIndexVertexArray;

namespace physics3d
{
constexpr uint32_t kCookedMagic = 0x4D43594Bu;  // "KYCM"
constexpr uint16_t kCookedVersion = 1;
constexpr uint32_t kMaxConvexVertices = 256;
// Counts above these are refused when reading: no real mesh comes near.
constexpr uint32_t kMaxCookedVertices = 1u << 24;
constexpr uint32_t kMaxCookedTriangles = 1u << 25;

// Where cooking writes; answers the bytes taken.
class OutputStream
{
public:
    virtual ~OutputStream() = default;
    virtual uint32_t write(const void* source, uint32_t count) = 0;
};

// Where meshes are read from: a byte source of a known length; read
// answers the bytes copied (fewer at the end).
class InputData
{
public:
    virtual ~InputData() = default;
    virtual uint32_t read(void* destination, uint32_t count) = 0;
    virtual uint32_t getLength() const = 0;
};

// Per-call cooking parameters (nothing global: cooking runs on several
// threads at once).
struct CookingParams
{
    uint32_t targetPlatform = 0;  // written into the cooked header
    uint32_t convexVertexLimit = kMaxConvexVertices;  // 4..kMaxConvexVertices
};

enum CookingFlag : uint32_t
{
    kCookFlipNormals = 1,  // reverse every triangle's winding
};

// What to cook: points and, for triangle meshes, vertex-index triples with
// the source triangle of each (null: none known).
struct CookingMeshDesc
{
    const Vec3* points = nullptr;
    uint32_t pointCount = 0;
    const uint32_t* triangles = nullptr;   // 3 per triangle
    uint32_t triangleCount = 0;
    const int32_t* sourceTriangles = nullptr;
    uint32_t flags = 0;                     // CookingFlag bits
};

// False (reported) for empty or invalid input: non-finite points, indices
// past the points, only degenerate triangles, or (convex) points that span
// no volume. Triangle meshes drop triangles with two equal corners.
bool CookTriangleMesh(const CookingParams& params, const CookingMeshDesc& desc, OutputStream& stream);
bool CookConvexMesh(const CookingParams& params, const CookingMeshDesc& desc, OutputStream& stream);

// A mesh's reference count: made with one.
class SharedKitMesh : public KitObject
{
public:
    void acquireReference() { ++m_References; }
    uint32_t getReferenceCount() const { return m_References; }
    // Drops one reference; the last one frees the mesh.
    void release();

protected:
    virtual ~SharedKitMesh() = default;

private:
    uint32_t m_References = 1;
};

class TriangleMesh : public SharedKitMesh
{
public:
    uint32_t getNbVertices() const { return uint32_t(m_Vertices.size() / 3); }
    const float* getVertices() const { return m_Vertices.data(); }
    uint32_t getNbTriangles() const { return uint32_t(m_Triangles.size() / 3); }
    const uint32_t* getTriangles() const { return m_Triangles.data(); }
    // The source triangle of a cooked triangle; -1 when none is known or
    // the index is out of range.
    int32_t getSourceTriangle(uint32_t cookedTriangle) const;
    // Unscaled bounds of the vertices.
    Vec3 getLocalMin() const { return m_Min; }
    Vec3 getLocalMax() const { return m_Max; }
    btBvhTriangleMeshShape& bulletShape() const { return *m_Shape; }

private:
    friend TriangleMesh* ReadTriangleMesh(InputData&);
    TriangleMesh() = default;
    ~TriangleMesh() override;
    void build();

    std::vector<float> m_Vertices;
    std::vector<uint32_t> m_Triangles;
    std::vector<int32_t> m_SourceTriangles;
    Vec3 m_Min, m_Max;
    btTriangleIndexVertexArray* m_Array = nullptr;
    btBvhTriangleMeshShape* m_Shape = nullptr;
};

class ConvexMesh : public SharedKitMesh
{
public:
    uint32_t getNbVertices() const { return uint32_t(m_Vertices.size() / 3); }
    const float* getVertices() const { return m_Vertices.data(); }
    uint32_t getNbTriangles() const { return uint32_t(m_Triangles.size() / 3); }
    const uint32_t* getTriangles() const { return m_Triangles.data(); }
    Vec3 getLocalMin() const { return m_Min; }
    Vec3 getLocalMax() const { return m_Max; }
    // Whether an unscaled point lies inside or on the hull.
    bool contains(const Vec3& point) const;

private:
    friend ConvexMesh* ReadConvexMesh(InputData&);
    ConvexMesh() = default;
    ~ConvexMesh() override = default;
    void build();

    std::vector<float> m_Vertices;
    std::vector<uint32_t> m_Triangles;
    std::vector<float> m_Planes;  // outward unit normal and offset per triangle
    Vec3 m_Min, m_Max;
};

// A height field to build: nbRows x nbColumns samples, sample (row,
// column) at samples + (row x nbColumns + column) x sampleStride: a signed
// 16-bit height, then two material bytes. The samples are copied.
struct HeightFieldDesc
{
    uint32_t nbRows = 0;     // along x, >= 2
    uint32_t nbColumns = 0;  // along z, >= 2
    const void* samples = nullptr;
    uint32_t sampleStride = 4;  // bytes, >= 2
    float thickness = -1.0f;
    float convexEdgeThreshold = 0.0f;
    uint32_t flags = 0;
};

// Quads split along the diagonal from (row, column) to (row + 1, column + 1).
class HeightField : public SharedKitMesh
{
public:
    uint32_t getNbRows() const { return m_Rows; }
    uint32_t getNbColumns() const { return m_Columns; }
    int16_t getHeight(uint32_t row, uint32_t column) const { return m_Heights[size_t(column) * m_Rows + row]; }
    int16_t getMinHeight() const { return m_MinHeight; }
    int16_t getMaxHeight() const { return m_MaxHeight; }
    float getThickness() const { return m_Thickness; }
    // Heights stored column by column (index column x rows + row), as the
    // Bullet shapes over this field read them.
    const int16_t* heights() const { return m_Heights.data(); }
    // An unscaled Bullet shape for queries (centred as Bullet centres it).
    btHeightfieldTerrainShape& queryShape() const { return *m_QueryShape; }
    // A new Bullet shape over these heights; the caller owns it.
    btHeightfieldTerrainShape* newBulletShape() const;

private:
    friend HeightField* CreateHeightField(const HeightFieldDesc&);
    HeightField() = default;
    ~HeightField() override;

    uint32_t m_Rows = 0, m_Columns = 0;
    std::vector<int16_t> m_Heights;
    int16_t m_MinHeight = 0, m_MaxHeight = 0;
    float m_Thickness = -1.0f;
    btHeightfieldTerrainShape* m_QueryShape = nullptr;
};

// Null (reported) for bytes that are not a valid cooked mesh of that kind.
TriangleMesh* ReadTriangleMesh(InputData& data);
ConvexMesh* ReadConvexMesh(InputData& data);
// Null (reported) for an invalid description.
HeightField* CreateHeightField(const HeightFieldDesc& desc);
} // namespace physics3d
