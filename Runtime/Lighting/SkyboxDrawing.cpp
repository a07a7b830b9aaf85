/*
 * Draws a sky by placing a generated cube or sphere around the camera and issuing the material's
 * passes over it. DrawSkybox saves the device's matrices, sets the sky's own, writes the light
 * values, draws the accepted passes and puts the matrices back; the light values stay as the sky
 * left them. The vertex buffers sit in one shared record, filled on first use and reset by
 * ReleaseSkyboxResources. The sphere's positions are kept apart from it, so they survive a
 * release.
 */
#include "Runtime/Lighting/SkyboxDrawing.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/GfxDevice/DefaultVertexFormat.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/MeshVertexFormat.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Lighting/BuiltinLightingValues.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightSetup.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
constexpr uint32_t kSkyChannels = 13; // position, colour, texture coordinate 0
// Bytes per vertex: 12 for the position, 4 for the colour, then 8 for a two-component coordinate
// (24) or 12 for a three-component one (28). The cube needs 6 faces x 2 triangles x 3 vertices =
// 36.
constexpr uint32_t kCubeStride = 24, kSphereStride = 28, kCubeVertexCount = 36;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kLightModeAlways = 0, kLightModeVertex = 1, kLightModeForwardBase = 4;

struct SkyResources
{
    VertexBuffer* cube = nullptr;
    VertexBuffer* sphere = nullptr;
    uint32_t sphereVertexCount = 0;
};

SkyResources& Resources()
{
    static SkyResources resources;
    return resources;
}

struct CubeVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
// The vertex arrays are uploaded as raw bytes, so padding in the struct would break the stride.
static_assert(sizeof(CubeVertex) == kCubeStride);

struct SphereVertex
{
    Vector3f position;
    uint32_t color;
    Vector3f uv;
};
static_assert(sizeof(SphereVertex) == kSphereStride);

// Corners A, B, C, D of each face; triangles A B C and A C D.
constexpr float kFaceCorners[6][4][3] = {
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
};
constexpr float kCornerUV[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

struct Triangle
{
    Vector3f a, b, c;
};

// Normalising pushes the chord's middle out to the unit sphere: (1,0,0) and (0,1,0) give about
// (0.707, 0.707, 0). Opposite points would sum to zero and have no direction, so they must not be
// passed.
Vector3f Midpoint(const Vector3f& p, const Vector3f& q) { return Normalize((p + q) * 0.5f); }

// Starts from an octahedron and splits each triangle into four, three times over: 8, 32, 128, 512.
// Two further rounds split triangles near y = 0 into three. Each split lists its corners in the
// parent's turning order, which keeps the winding.
std::vector<Triangle> BuildSphereTriangles()
{
    const Vector3f xp(1, 0, 0), xn(-1, 0, 0), yp(0, 1, 0), yn(0, -1, 0), zp(0, 0, 1), zn(0, 0, -1);
    std::vector<Triangle> triangles = {{yp, zn, xp}, {yp, xp, zp}, {yp, zp, xn}, {yp, xn, zn},
                                       {yn, xp, zn}, {yn, zp, xp}, {yn, xn, zp}, {yn, zn, xn}};
    for (int pass = 0; pass < 3; ++pass)
    {
        std::vector<Triangle> next;
        next.reserve(triangles.size() * 4);
        for (const Triangle& t : triangles)
        {
            const Vector3f ab = Midpoint(t.a, t.b), ac = Midpoint(t.a, t.c), bc = Midpoint(t.b, t.c);
            next.push_back({t.a, ab, ac});
            next.push_back({ab, t.b, bc});
            next.push_back({bc, ac, ab});
            next.push_back({t.c, ac, bc});
        }
        triangles.swap(next);
    }
    // Finer near the horizon, where sky gradients change fastest.
    for (float threshold : {0.5f, 0.25f})
    {
        std::vector<Triangle> next;
        next.reserve(triangles.size() * 2);
        for (const Triangle& t : triangles)
        {
            // One corner outside the band leaves the triangle whole; a height equal to the
            // threshold counts as inside. The 0.25 round works on the output of the 0.5 round, so
            // triangles close to the horizon are split twice.
            if (std::fabs(t.a.y) > threshold || std::fabs(t.b.y) > threshold || std::fabs(t.c.y) > threshold)
            {
                next.push_back(t);
                continue;
            }
            const float dab = std::fabs(t.a.y - t.b.y), dbc = std::fabs(t.b.y - t.c.y), dca = std::fabs(t.c.y - t.a.y);
            // The most level edge stays whole and s is the corner facing it. With height
            // differences ab 0.3, bc 0.1 and ca 0.2 the second branch keeps bc, so s = a and the
            // edges from a are halved. A tie for the least falls to the last branch, which keeps
            // ca.
            Vector3f s, r, p;
            if (dab < dbc && dab < dca)
                s = t.c, r = t.a, p = t.b;
            else if (dab > dbc && dbc < dca)
                s = t.a, r = t.b, p = t.c;
            else
                s = t.b, r = t.c, p = t.a;
            const Vector3f msr = Midpoint(s, r), msp = Midpoint(s, p);
            next.push_back({s, msr, msp});
            // Cutting off the corner s leaves the four-sided piece r, p, msp, msr. It is divided
            // along its shorter diagonal; equal lengths use the one from msp to r.
            if (Magnitude(msp - r) > Magnitude(msr - p))
            {
                next.push_back({msr, r, p});
                next.push_back({msp, msr, p});
            }
            else
            {
                next.push_back({msp, msr, r});
                next.push_back({msp, r, p});
            }
        }
        triangles.swap(next);
    }
    return triangles;
}

// An unindexed list, three entries per triangle. It is built on the first call and not changed
// again, so pointers into it stay valid.
const std::vector<Vector3f>& SpherePositions()
{
    static const std::vector<Vector3f> positions = [] {
        std::vector<Vector3f> out;
        for (const Triangle& t : BuildSphereTriangles())
            out.insert(out.end(), {t.a, t.b, t.c});
        return out;
    }();
    return positions;
}

// Fills the vertices face by face, so face f starts at vertex 6 x f, the offset DrawSkybox uses.
// When creation fails the record stays null and the next draw tries again.
VertexBuffer* CubeBuffer(GfxDevice& device)
{
    SkyResources& resources = Resources();
    if (resources.cube != nullptr)
        return resources.cube;
    CubeVertex vertices[kCubeVertexCount];
    constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < 6; ++i)
        {
            const int corner = kOrder[i];
            const float* p = kFaceCorners[face][corner];
            vertices[face * 6 + i] = {p[0], p[1], p[2], kWhite, kCornerUV[corner][0], kCornerUV[corner][1]};
        }
    resources.cube = device.CreateVertexBuffer();
    if (resources.cube != nullptr)
        device.UpdateVertexBuffer(resources.cube, 0, 0, sizeof(vertices), vertices, 0);
    return resources.cube;
}

VertexBuffer* SphereBuffer(GfxDevice& device)
{
    SkyResources& resources = Resources();
    if (resources.sphere != nullptr)
        return resources.sphere;
    const std::vector<Vector3f>& positions = SpherePositions();
    std::vector<SphereVertex> vertices;
    vertices.reserve(positions.size());
    // A point on the unit sphere is also its direction from the centre, so the position doubles as
    // the texture coordinate.
    for (const Vector3f& p : positions)
        vertices.push_back({p, kWhite, p});
    resources.sphere = device.CreateVertexBuffer();
    if (resources.sphere == nullptr)
        return nullptr;
    device.UpdateVertexBuffer(resources.sphere, 0, 0, vertices.size() * sizeof(SphereVertex), vertices.data(), 0);
    resources.sphereVertexCount = static_cast<uint32_t>(vertices.size());
    return resources.sphere;
}

// The sphere's layout: the default one of mask 13 with a three-component
// texture coordinate.
const MeshVertexFormat& SphereFormat()
{
    static const MeshVertexFormat* format = [] {
        ChannelInfo channels[kVertexChannelCount];
        BuildDefaultVertexLayout(kSkyChannels, channels);
        // Three components instead of two bring the layout to the 28 bytes of SphereVertex; the
        // cube uses the default format unchanged.
        channels[kShaderChannelTexCoord0].dimension = 3;
        return GetMeshVertexFormatManager().GetVertexFormat(channels);
    }();
    return *format;
}

void DrawVertices(GfxDevice& device, VertexBuffer* buffer, uint32_t stride, const MeshVertexFormat& format,
                  uint32_t first, uint32_t count, const VertexChannelBindings& bindings)
{
    MeshBuffers buffers;
    buffers.streams[0] = {buffer, stride, 0};
    buffers.streamCount = 1;
    DrawBuffersRange range;
    range.firstVertex = first;
    range.vertexCount = count;
    // Comes before the draw, which takes its stream list and count from the same `buffers`.
    AddDefaultVertexStreamsForDrawRange(device, buffers, range, bindings.sourceMask, kSkyChannels);
    VertexDeclaration* declaration = format.GetVertexDeclaration(device, bindings.sourceMask);
    device.DrawBuffers(nullptr, buffers.streams, buffers.streamCount, &range, 1, declaration, bindings);
}

// The projection without a far plane: every sky point lands just inside it.
void MakeFarPlaneInfinite(Matrix4x4f& projection, float nearPlane)
{
    // For a point at depth d (view z = -d) and near plane n, the depth after dividing by w = d is
    // 0.999999 - 1.999999 x n / d: -1 at d = n, rising towards 0.999999 without reaching 1. The
    // first two rows are left as the caller set them.
    projection.Get(2, 2) = -0.999999f;
    projection.Get(2, 3) = -1.999999f * nearPlane;
    projection.Get(3, 2) = -1.0f;
    projection.Get(3, 3) = 0.0f;
}

Matrix4x4f SkyWorldMatrix(const Vector3f& position, float scale)
{
    // Scale and offset but no rotation, so a vertex's direction from the camera is a world
    // direction.
    Matrix4x4f world;
    world.SetScale(Vector3f(scale, scale, scale));
    world.Get(0, 3) = position.x;
    world.Get(1, 3) = position.y;
    world.Get(2, 3) = position.z;
    return world;
}
} // namespace

void SetupSkyboxLighting(GfxDevice& device)
{
    static const int lightPos = BuiltinVectorIndexOf("_WorldSpaceLightPos0");
    static const int lightColor = BuiltinVectorIndexOf("_LightColor0");
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const RenderSettings* settings = GetRenderSettings();
    const Light* sun = settings != nullptr ? settings->GetSun() : nullptr;
    if (sun != nullptr)
    {
        // Light travels along the forward axis, so the way to the sun is its opposite. The w of 0
        // written below marks a direction, not a point.
        const Vector3f toSun = -sun->GetWorldForward();
        // A reflection probe's capture holds the sky without the sun's light.
        const ColorRGBAf color = gReflectionProbeRendering == 0 ? sun->GetFinalColor() : ColorRGBAf(0, 0, 0, 0);
        SetBuiltinVectorValue(values, lightPos, toSun.x, toSun.y, toSun.z, 0.0f);
        SetBuiltinVectorValue(values, lightColor, color.r, color.g, color.b, color.a);
    }
    else
    {
        SetBuiltinVectorValue(values, lightPos, 0.0f, 0.0f, -1.0f, 0.0f);
        SetBuiltinVectorValue(values, lightColor, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    WriteVertexLights(device, GetGlobalShaderState().keywords, 0, nullptr);
    for (const char* name : {"kyvex_SHAr", "kyvex_SHAg", "kyvex_SHAb", "kyvex_SHBr", "kyvex_SHBg", "kyvex_SHBb"})
        SetBuiltinVectorValue(values, BuiltinVectorIndexOf(name), 0.0f, 0.0f, 0.0f, 0.0f);
    static const int shc = BuiltinVectorIndexOf("kyvex_SHC");
    SetBuiltinVectorValue(values, shc, 0.0f, 0.0f, 0.0f, 1.0f);
}

Matrix4x4f SkyboxProjection(const SkyboxView& view)
{
    Matrix4x4f projection;
    // The identity's first two rows with w = d give x / d and y / d, so x = d lies on the
    // frustum's edge, 45 degrees off the axis. For a perspective camera the near plane below must
    // equal the one projectionWithNear was built for: nearClip 0.3 gives 0.003.
    if (view.orthographic)
        projection.SetIdentity();
    else
        projection = view.projectionWithNear;
    MakeFarPlaneInfinite(projection, 0.01f * view.nearClip);
    return projection;
}

void DrawSkybox(Kyvex::Material* material, const SkyboxView& view, int onlySide)
{
    if (material == nullptr)
        return;
    Shader* shader = material->GetShader();
    const Quillform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const Quillform::SubShader* subShader = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
    if (subShader == nullptr)
        return;
    const int subShaderIndex = shader->GetActiveSubShaderIndex();
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix(), savedView = device.GetViewMatrix(),
                     savedProjection = device.GetProjectionMatrix();
    // The eyes keep their own far plane, so the shape has to fit inside it. 0.57735026 is 1 /
    // sqrt(3): with farClip 1000 the cube's half edge is about 571.6 and its corners lie 990 away.
    if (view.stereo)
        device.SetWorldMatrix(SkyWorldMatrix(view.position, view.farClip * 0.99f * 0.57735026f));
    else
    {
        device.SetWorldMatrix(SkyWorldMatrix(view.position, 10.0f * view.farClip));
        device.SetProjectionMatrix(SkyboxProjection(view));
    }
    SetupSkyboxLighting(device);
    // Has to follow SetupSkyboxLighting, which writes the sun's colour; the direction it wrote is
    // kept.
    if (view.blackSun)
    {
        static const int lightColor = BuiltinVectorIndexOf("_LightColor0");
        SetBuiltinVectorValue(device.GetBuiltinParamValues(), lightColor, 0.0f, 0.0f, 0.0f, 0.0f);
    }

    GlobalShaderState& state = GetGlobalShaderState();
    const int passCount = subShader->GetPassCount();
    if (passCount == 6)
    {
        VertexBuffer* cube = CubeBuffer(device);
        // A missing buffer ends the loop instead of returning, so the matrices are still put back
        // below.
        for (int face = 0; face < 6 && cube != nullptr; ++face)
        {
            // Pass and face share one number: onlySide 2 sets pass 2 and draws vertices 12 to 17.
            if (subShader->passes[size_t(face)]->kind != Quillform::kPassNormal ||
                (onlySide >= 0 && onlySide < 6 && face != onlySide))
                continue;
            if (const VertexChannelBindings* bindings = material->SetPass(face, state, subShaderIndex))
                DrawVertices(device, cube, kCubeStride, GetDefaultVertexFormat(kSkyChannels), 6u * face, 6, *bindings);
        }
    }
    else if (VertexBuffer* sphere = SphereBuffer(device))
    {
        // `onlySide` has no effect here, as each accepted pass covers the whole sphere.
        for (int pass = 0; pass < passCount; ++pass)
        {
            const Quillform::Pass& record = *subShader->passes[size_t(pass)];
            const int mode = record.GetLightMode();
            if (record.kind != Quillform::kPassNormal ||
                (mode != kLightModeAlways && mode != kLightModeVertex && mode != kLightModeForwardBase))
                continue;
            if (const VertexChannelBindings* bindings = material->SetPass(pass, state, subShaderIndex))
                DrawVertices(device, sphere, kSphereStride, SphereFormat(), 0, Resources().sphereVertexCount,
                             *bindings);
        }
    }
    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
}

void ReleaseSkyboxResources()
{
    SkyResources& resources = Resources();
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.DeleteVertexBuffer(resources.cube);
        device.DeleteVertexBuffer(resources.sphere);
    }
    // Resetting the whole record also clears the vertex count and lets CubeBuffer and SphereBuffer
    // build again.
    resources = SkyResources();
}

// The count is in vertices, so the pointer covers 3 x vertexCount floats. This works without a
// graphics device and makes no vertex buffer.
const float* GetSkyboxSphereVertices(uint32_t& vertexCount)
{
    const std::vector<Vector3f>& positions = SpherePositions();
    vertexCount = static_cast<uint32_t>(positions.size());
    return &positions.front().x;
}

bool HasSkyboxResources() { return Resources().cube != nullptr || Resources().sphere != nullptr; }
