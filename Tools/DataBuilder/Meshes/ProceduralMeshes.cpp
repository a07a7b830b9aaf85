#include "Tools/DataBuilder/Meshes/ProceduralMeshes.h"

#include <cmath>
#include <functional>
#include <map>

#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistry.h"

namespace
{
constexpr float kPi = 3.14159265358979f;

struct Geometry
{
    std::vector<Vector3f> positions;
    std::vector<float> uvs;          // 2 per vertex
    std::vector<Vector3f> normals;   // one per vertex, or none: the faces' normals are averaged
    std::vector<UInt32> triangles;   // clockwise seen from outside

    UInt32 Add(const Vector3f& p, float u, float v)
    {
        positions.push_back(p);
        uvs.push_back(u);
        uvs.push_back(v);
        return UInt32(positions.size() - 1);
    }
    UInt32 Add(const Vector3f& p, const Vector3f& normal, float u, float v)
    {
        normals.push_back(normal);
        return Add(p, u, v);
    }
    void Triangle(UInt32 a, UInt32 b, UInt32 c) { triangles.insert(triangles.end(), {a, b, c}); }
    void Quad(UInt32 a, UInt32 b, UInt32 c, UInt32 d)
    {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
};

Geometry Quad()
{
    Geometry g;
    g.Quad(g.Add({-0.5f, -0.5f, 0}, 0, 0), g.Add({-0.5f, 0.5f, 0}, 0, 1), g.Add({0.5f, 0.5f, 0}, 1, 1), g.Add({0.5f, -0.5f, 0}, 1, 0));
    return g;
}

Geometry Cube()
{
    Geometry g;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-0.5f, 0.5f})
        {
            // Two directions across the face, ordered so the face winds clockwise seen from outside.
            Vector3f u = Vector3f::zero, v = Vector3f::zero, n = Vector3f::zero;
            n[axis] = side;
            u[(axis + 1) % 3] = 0.5f;
            v[(axis + 2) % 3] = 0.5f;
            if (side > 0)
                std::swap(u, v);
            g.Quad(g.Add(n - u - v, 0, 0), g.Add(n - u + v, 0, 1), g.Add(n + u + v, 1, 1), g.Add(n + u - v, 1, 0));
        }
    return g;
}

// A point of a solid of revolution's outline: its distance from the y axis,
// its height, the outline's outward normal there (in the plane of the axis)
// and the texture's v.
struct OutlinePoint
{
    float radius;
    float y;
    float normalOut;
    float normalUp;
    float v;
};

// Turns an outline, given from the top down, about the y axis: one ring of
// segments + 1 vertices per point (the first and last of a ring meet at the
// seam, u 0 and 1), u running with the angle from +x towards +z.
void AddLathe(Geometry& g, const std::vector<OutlinePoint>& outline, int segments)
{
    const UInt32 first = UInt32(g.positions.size());
    for (const OutlinePoint& point : outline)
        for (int s = 0; s <= segments; ++s)
        {
            const float phi = 2 * kPi * float(s) / segments, c = std::cos(phi), n = std::sin(phi);
            g.Add({point.radius * c, point.y, point.radius * n}, {point.normalOut * c, point.normalUp, point.normalOut * n},
                  float(s) / segments, point.v);
        }
    for (size_t r = 0; r + 1 < outline.size(); ++r)
        for (int s = 0; s < segments; ++s)
        {
            const UInt32 a = first + UInt32(r * (segments + 1) + s), b = a + segments + 1;
            g.Quad(a, a + 1, b + 1, b);
        }
}

// A flat disc of the given radius at height y, facing up or down, its
// texture laid over it from above (u along x, v along z).
void AddDisc(Geometry& g, float radius, float y, bool up, int segments)
{
    const Vector3f normal(0, up ? 1.0f : -1.0f, 0);
    const UInt32 centre = g.Add({0, y, 0}, normal, 0.5f, 0.5f);
    for (int s = 0; s <= segments; ++s)
    {
        const float phi = 2 * kPi * float(s) / segments, c = std::cos(phi), n = std::sin(phi);
        g.Add({radius * c, y, radius * n}, normal, 0.5f + 0.5f * c, 0.5f + 0.5f * n);
    }
    for (int s = 0; s < segments; ++s)
    {
        const UInt32 a = centre + 1 + UInt32(s);
        if (up)
            g.Triangle(centre, a + 1, a);
        else
            g.Triangle(centre, a, a + 1);
    }
}

// Outline points of an arc of radius 0.5 about height centreY, from the
// angle first to last (0 straight up, pi/2 sideways, pi straight down), the
// texture's v running from vFirst to vLast with the angle.
void AddArc(std::vector<OutlinePoint>& outline, float centreY, float first, float last, int steps, float vFirst,
            float vLast)
{
    for (int i = 0; i <= steps; ++i)
    {
        const float along = float(i) / steps, theta = first + (last - first) * along;
        outline.push_back({0.5f * std::sin(theta), centreY + 0.5f * std::cos(theta), std::sin(theta), std::cos(theta),
                           vFirst + (vLast - vFirst) * along});
    }
}

// Radius 0.5 about the origin: 24 segments around, 16 rings from pole to
// pole, the texture's v by latitude (a world map fits it).
Geometry Sphere()
{
    Geometry g;
    std::vector<OutlinePoint> outline;
    AddArc(outline, 0.0f, 0.0f, kPi, 16, 1.0f, 0.0f);
    AddLathe(g, outline, 24);
    return g;
}

// Height 2 along y (-1..1), radius 0.5: two half spheres about y = +-0.5 and
// the side between them; v runs from the bottom (0) to the top (1), the side
// taking its middle half.
Geometry Capsule()
{
    Geometry g;
    std::vector<OutlinePoint> outline;
    AddArc(outline, 0.5f, 0.0f, kPi / 2, 8, 1.0f, 0.75f);
    AddArc(outline, -0.5f, kPi / 2, kPi, 8, 0.25f, 0.0f);
    AddLathe(g, outline, 24);
    return g;
}

// Height 2 along y (-1..1), radius 0.5, closed by two flat caps whose
// edges are sharp (the caps keep vertices of their own).
Geometry ClosedCylinder()
{
    Geometry g;
    AddLathe(g, {{0.5f, 1.0f, 1.0f, 0.0f, 1.0f}, {0.5f, -1.0f, 1.0f, 0.0f, 0.0f}}, 24);
    AddDisc(g, 0.5f, 1.0f, true, 24);
    AddDisc(g, 0.5f, -1.0f, false, 24);
    return g;
}

// The 10-unit ground plane (x and z in -5..5, y = 0, facing +y) of 10 x 10
// squares, laid out as platform planes lay theirs out: the texture's first
// column at +x and its first row at +z. A plane mirrored in x (as video
// planes are) shows a picture uploaded top row first upright, and one
// stored bottom row first upright through a texture scale of (1, -1).
Geometry Plane()
{
    Geometry g;
    const int squares = 10;
    for (int j = 0; j <= squares; ++j)
        for (int i = 0; i <= squares; ++i)
            g.Add({float(i) - 5.0f, 0, float(j) - 5.0f}, {0, 1, 0}, 1.0f - float(i) / squares, 1.0f - float(j) / squares);
    for (int j = 0; j < squares; ++j)
        for (int i = 0; i < squares; ++i)
        {
            const UInt32 a = UInt32(j * (squares + 1) + i), b = a + squares + 1;
            g.Quad(a, b, b + 1, a + 1);
        }
    return g;
}

Geometry Icosahedron()
{
    Geometry g;
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    const Vector3f corners[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                  {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (const Vector3f& c : corners)
        g.Add(Normalize(c), 0, 0);
    const UInt32 faces[60] = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8,
                              3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
    for (int f = 0; f < 60; f += 3)
        g.Triangle(faces[f], faces[f + 1], faces[f + 2]);
    return g;
}

// Each triangle split in four, new corners pushed out to the unit sphere.
Geometry Subdivide(const Geometry& in)
{
    Geometry g;
    g.positions = in.positions;
    g.uvs = in.uvs;
    std::map<std::pair<UInt32, UInt32>, UInt32> middles;
    auto middle = [&](UInt32 a, UInt32 b) {
        auto key = std::minmax(a, b);
        auto found = middles.find(key);
        if (found != middles.end())
            return found->second;
        UInt32 index = g.Add(Normalize(g.positions[a] + g.positions[b]), 0, 0);
        middles[key] = index;
        return index;
    };
    for (size_t t = 0; t < in.triangles.size(); t += 3)
    {
        const UInt32 a = in.triangles[t], b = in.triangles[t + 1], c = in.triangles[t + 2];
        const UInt32 ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
        g.Triangle(a, ab, ca);
        g.Triangle(b, bc, ab);
        g.Triangle(c, ca, bc);
        g.Triangle(ab, bc, ca);
    }
    return g;
}

// Scales a closed convex shape around the origin so that its nearest face
// plane lies at distance 1.
Geometry EncloseUnitSphere(Geometry g)
{
    float nearest = INFINITY;
    for (size_t t = 0; t < g.triangles.size(); t += 3)
    {
        const Vector3f& a = g.positions[g.triangles[t]];
        const Vector3f n = Normalize(Cross(g.positions[g.triangles[t + 1]] - a, g.positions[g.triangles[t + 2]] - a));
        nearest = std::min(nearest, std::fabs(Dot(n, a)));
    }
    for (Vector3f& p : g.positions)
        p = p / nearest;
    for (size_t v = 0; v < g.positions.size(); ++v)
    {
        const Vector3f d = Normalize(g.positions[v]);
        g.uvs[2 * v] = 0.5f + std::atan2(d.z, d.x) / (2 * kPi);
        g.uvs[2 * v + 1] = 0.5f + std::asin(d.y) / kPi;
    }
    return g;
}

Geometry Pyramid()
{
    Geometry g;
    const UInt32 apex = g.Add({0, 0, 0}, 0.5f, 0.5f);
    const UInt32 a = g.Add({-1, -1, 1}, 0, 0), b = g.Add({-1, 1, 1}, 0, 1), c = g.Add({1, 1, 1}, 1, 1), d = g.Add({1, -1, 1}, 1, 0);
    g.Triangle(apex, a, b);
    g.Triangle(apex, b, c);
    g.Triangle(apex, c, d);
    g.Triangle(apex, d, a);
    g.Quad(a, d, c, b);
    return g;
}

// Rings of a cylinder of radius 0.5 and height 2 along y.
Geometry Cylinder()
{
    Geometry g;
    const int segments = 12, rings = 5;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s <= segments; ++s)
        {
            const float phi = 2 * kPi * float(s) / segments;
            g.Add({0.5f * std::cos(phi), 2.0f * float(r) / (rings - 1), 0.5f * std::sin(phi)}, float(s) / segments,
                  float(r) / (rings - 1));
        }
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s)
        {
            const UInt32 a = UInt32(r * (segments + 1) + s), b = a + segments + 1;
            g.Quad(a, b, b + 1, a + 1);
        }
    return g;
}

// Per vertex, the direction in which the texture's u grows, made square to
// the normal, and in w the sign that turns cross(normal, tangent) into the
// direction in which v grows: what normal maps need.
std::vector<float> Tangents(const Geometry& g, const std::vector<Vector3f>& normals)
{
    std::vector<Vector3f> alongU(g.positions.size(), Vector3f::zero), alongV(g.positions.size(), Vector3f::zero);
    for (size_t t = 0; t < g.triangles.size(); t += 3)
    {
        const UInt32 a = g.triangles[t], b = g.triangles[t + 1], c = g.triangles[t + 2];
        const Vector3f e1 = g.positions[b] - g.positions[a], e2 = g.positions[c] - g.positions[a];
        const float u1 = g.uvs[2 * b] - g.uvs[2 * a], v1 = g.uvs[2 * b + 1] - g.uvs[2 * a + 1];
        const float u2 = g.uvs[2 * c] - g.uvs[2 * a], v2 = g.uvs[2 * c + 1] - g.uvs[2 * a + 1];
        const float area = u1 * v2 - u2 * v1;
        if (std::fabs(area) < 1e-12f)
            continue;
        const Vector3f u = (e1 * v2 - e2 * v1) / area, v = (e2 * u1 - e1 * u2) / area;
        for (UInt32 corner : {a, b, c})
        {
            alongU[corner] += u;
            alongV[corner] += v;
        }
    }
    std::vector<float> tangents;
    tangents.reserve(4 * g.positions.size());
    for (size_t i = 0; i < g.positions.size(); ++i)
    {
        const Vector3f& n = normals[i];
        Vector3f t = alongU[i] - n * Dot(n, alongU[i]);
        if (SqrMagnitude(t) < 1e-12f) // no u direction here (a pole): any direction square to the normal
            t = Cross(std::fabs(n.y) < 0.9f ? Vector3f(0, 1, 0) : Vector3f(1, 0, 0), n);
        t = Normalize(t);
        tangents.insert(tangents.end(), {t.x, t.y, t.z, Dot(Cross(n, t), alongV[i]) < 0 ? -1.0f : 1.0f});
    }
    return tangents;
}

void Fill(Mesh& mesh, const Geometry& g)
{
    const UInt32 count = UInt32(g.positions.size());
    mesh.SetVertices(g.positions.data(), count);
    mesh.SetUv(0, g.uvs.data(), 2, count);
    mesh.SetIndices(g.triangles.data(), UInt32(g.triangles.size()), 0, kPrimitiveTriangles, 0);
    if (g.normals.empty())
        mesh.RecalculateNormals();
    else
        mesh.SetNormals(g.normals.data(), count);
    std::vector<Vector3f> normals(count);
    mesh.GetNormals(normals.data());
    mesh.SetTangents(Tangents(g, normals).data(), count);
    mesh.NotifyBoundsChanged();
}

// Two bones (bottom and top), weights blended by height, and one blend
// shape that bulges the middle rings outward.
void AddSkinAndBlendShape(Mesh& mesh, const Geometry& g)
{
    std::vector<BoneInfluence> skin(g.positions.size());
    BlendShapeData& shapes = mesh.GetBlendShapeData();
    for (size_t v = 0; v < g.positions.size(); ++v)
    {
        const float top = g.positions[v].y / 2.0f;
        skin[v].weight[0] = 1.0f - top;
        skin[v].weight[1] = top;
        skin[v].boneIndex[1] = 1;
        if (top > 0.0f && top < 1.0f)
        {
            BlendShapeVertex bulge;
            bulge.vertex = Vector3f(g.positions[v].x, 0, g.positions[v].z) * 0.5f;
            bulge.index = UInt32(v);
            shapes.vertices.push_back(bulge);
        }
    }
    shapes.shapes.push_back(MeshBlendShape{0, UInt32(shapes.vertices.size()), false, false});
    shapes.channels.push_back(MeshBlendShapeChannel{"bulge", CRC32OfText("bulge"), 0, 1});
    shapes.fullWeights.push_back(100.0f);
    Matrix4x4f top;
    top.Get(1, 3) = -2.0f;
    mesh.SetBindPoses({Matrix4x4f(), top});
    mesh.SetBoneWeights(skin);
    mesh.GetBoneNameHashes() = {0x11, 0x22};
    // The layout follows the skin: two streams.
    mesh.ResizeVerticesWithLayout(mesh.GetVertexCount(), mesh.GetAvailableChannels(), mesh.GetAvailableChannels(),
                                  mesh.GetVertexData().GetChannelFormatsAndDimensions(), mesh.GetStreamsLayout());
    mesh.NotifyBoundsChanged();
}

const std::map<std::string, std::function<Geometry()>>& Shapes()
{
    static const std::map<std::string, std::function<Geometry()>> shapes = {
        {"quad", Quad},
        {"plane", Plane},
        {"cube", Cube},
        {"sphere", Sphere},
        {"icosahedron", [] { return EncloseUnitSphere(Icosahedron()); }},
        {"icosphere", [] { return EncloseUnitSphere(Subdivide(Icosahedron())); }},
        {"pyramid", Pyramid},
        {"skinned-cylinder", Cylinder},
        {"capsule", Capsule},
        {"cylinder", ClosedCylinder},
    };
    return shapes;
}
}

void MeshObjectDeleter::operator()(Mesh* mesh) const { DestroyAndFreeObject(mesh); }

const std::vector<std::string>& ProceduralMeshShapes()
{
    static const std::vector<std::string> names = {"quad",     "plane",   "cube",    "sphere",  "icosahedron",
                                                   "icosphere", "pyramid", "capsule", "cylinder", "skinned-cylinder"};
    return names;
}

BuiltMesh MakeProceduralMesh(const std::string& shape, int compression)
{
    auto found = Shapes().find(shape);
    if (found == Shapes().end())
        return nullptr;
    if (FindClassInfo(Mesh::kClassID) == nullptr)
        Mesh::RegisterClass();
    BuiltMesh mesh(NewObject<Mesh>(kMemDefault, 0));
    mesh->SetName(shape.c_str());
    const Geometry geometry = found->second();
    Fill(*mesh, geometry);
    if (shape == "skinned-cylinder")
        AddSkinAndBlendShape(*mesh, geometry);
    mesh->SetMeshCompression(UInt8(compression));
    return mesh;
}
