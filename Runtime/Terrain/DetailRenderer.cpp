/*
 * Builds, culls and draws a terrain's detail meshes patch by patch, with a separate cache and
 * material for each render mode. Render drives the work: it advances the wind, refreshes layers
 * and materials, finds the patch range around the camera, visits patches to build and cull them,
 * then submits meshes with their mode's property block. Cache entries are keyed by column + row *
 * patchCount and stamped with m_FrameCounter; in collect mode a closing sweep erases those with an
 * old stamp. The Reload methods erase entries between draws, so the next visit builds those
 * patches again.
 */
#include "Runtime/Terrain/DetailRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/IntermediateRenderers.h"
#include "Runtime/Foundation/Geometry/PlaneSets.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Memory/MemoryPool.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"

namespace detail_renderer
{
constexpr unsigned kDetailMaterialHideFlags = 61;
constexpr uint32_t kNodeBlockSize = 128;   // bytes: one cache map node
constexpr uint32_t kNodeBubbleSize = 32768;

MemoryPool& NodePool()
{
    // A function-local static, so the pool exists from the first node on, whatever order globals
    // are constructed in.
    static MemoryPool pool(false, "mempoolalloc", kNodeBlockSize, kNodeBubbleSize);
    return pool;
}

// The interned names of the per-draw properties.
struct DetailPropertyNames
{
    int32_t maxDistanceSqr = FastPropertyName::GetOrCreateIndex("_maxDistanceSqr");
    int32_t cameraPosition = FastPropertyName::GetOrCreateIndex("_CameraPosition");
    int32_t waveAndDistance = FastPropertyName::GetOrCreateIndex("_WaveAndDistance");
    int32_t wavingTint = FastPropertyName::GetOrCreateIndex("_WavingTint");
    int32_t cameraRight = FastPropertyName::GetOrCreateIndex("_CameraRight");
    int32_t cameraUp = FastPropertyName::GetOrCreateIndex("_CameraUp");
    int32_t mainTex = FastPropertyName::GetOrCreateIndex("_MainTex");
    int32_t cutoff = FastPropertyName::GetOrCreateIndex("_Cutoff");
};

const DetailPropertyNames& Names()
{
    // The member initialisers intern the names on the first call; later calls reuse the indices,
    // so a draw looks up no strings.
    static const DetailPropertyNames names;
    return names;
}

Shader* FindDetailShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapper();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

// A float clamped into a safe integer range before it becomes one (NaN gives 0).
int ToPatchIndex(double value) { return value == value ? int(std::clamp(value, -1.0e9, 1.0e9)) : 0; }

} // namespace detail_renderer

void* AllocateDetailPatchNode(size_t bytes)
{
    // The byte count alone picks the pool or the heap, and FreeDetailPatchNode repeats the same
    // test. Both must use the same limit and be given the same size, or a block would go back to
    // the wrong place.
    if (bytes <= detail_renderer::kNodeBlockSize)
        return detail_renderer::NodePool().Allocate(uint32_t(bytes));
    return ::operator new(bytes);
}

void FreeDetailPatchNode(void* node, size_t bytes)
{
    if (bytes <= detail_renderer::kNodeBlockSize)
        detail_renderer::NodePool().Deallocate(node);
    else
        ::operator delete(node);
}

const char* const DetailRenderer::kShaderNames[kDetailRenderModeCount] = {
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass", "Hidden/TerrainEngine/Details/Vertexlit",
    "Hidden/TerrainEngine/Details/WavingDoublePass"};

DetailRenderer::DetailRenderer(int terrainDataInstanceID, const Vector3f& position)
    : m_TerrainData(terrainDataInstanceID), m_Position(position)
{
}

void DetailRenderer::LoadMaterials()
{
    if (m_MaterialsLoaded)
        return;
    // Set before the lookups, so a project without the shaders gets the error once per renderer
    // and not on each draw.
    m_MaterialsLoaded = true;
    std::string missing;
    Shader* diffuse = nullptr;
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        Shader* shader = detail_renderer::FindDetailShader(kShaderNames[mode]);
        if (shader == nullptr)
        {
            missing += std::string(missing.empty() ? "\"" : ", \"") + kShaderNames[mode] + "\"";
            // The fallback is chosen per mode, and diffuse remembers whether it was found, which
            // picks the wording of the log below. With no shader at all the mode's material
            // pointer stays empty.
            shader = diffuse = detail_renderer::FindDetailShader("Diffuse");
        }
        if (shader == nullptr)
            continue;
        Kyvex::Material* material = Kyvex::Material::CreateMaterial(*shader, detail_renderer::kDetailMaterialHideFlags);
        material->SetFloat(detail_renderer::Names().cutoff, 0.375f);
        m_Materials[mode] = PPtr<Kyvex::Material>(material);
    }
    if (missing.empty())
        return;
    // The error every terrain lookup gives, then which shaders and what the user then sees.
    ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader "
                "in Graphics settings.");
    LogString("The terrain detail shaders " + missing + " are not in the project's shader map: " +
              (diffuse ? "those details draw with \"Diffuse\"." : "nor is \"Diffuse\", so those details are not drawn."));
}

DetailRenderer::~DetailRenderer()
{
    // A pointer that does not resolve was never filled or its material is already gone, so there
    // is nothing to destroy.
    for (PPtr<Kyvex::Material>& material : m_Materials)
        if (material.Resolve() != nullptr)
            DestroyObjectByInstanceID(material.GetInstanceID());
    ReloadAllDetails();
}

Kyvex::Material* DetailRenderer::GetMaterial(int mode) const { return m_Materials[mode].Resolve(); }

// Destroys the mesh but leaves built set, so callers must also erase the entry. An entry kept
// after this would count as built with no mesh and would not be filled again.
void DetailRenderer::DropPatch(CachedPatch& patch)
{
    if (patch.mesh.Resolve() != nullptr)
        DestroyObjectByInstanceID(patch.mesh.GetInstanceID());
    patch.mesh = PPtr<Mesh>();
}

void DetailRenderer::ReloadAllDetails()
{
    for (PatchCache& cache : m_Caches)
    {
        for (auto& entry : cache)
            DropPatch(entry.second);
        cache.clear();
    }
}

void DetailRenderer::ReloadDirtyDetails()
{
    TerrainData* data = InstanceIDToObjectOfClass<TerrainData>(m_TerrainData);
    if (data == nullptr)
        return;
    const DetailDatabase& details = data->GetDetailDatabase();
    // The same patch can have an entry in several modes, so all the caches are walked. The dirty
    // marks are read here, not cleared.
    for (PatchCache& cache : m_Caches)
        for (auto at = cache.begin(); at != cache.end();)
        {
            if (!details.IsPatchDirty(at->second.column, at->second.row))
            {
                ++at;
                continue;
            }
            DropPatch(at->second);
            at = cache.erase(at);
        }
}

// With offset 500, size 1000, distance 80 and 64 patches, the centre is floor(32 + 0.5) = 32, the
// radius is ceil(5.12) + 1 = 7 and the range is 25 to 39. The extra patch in the radius makes up
// for rounding the camera to a patch border. A camera far off the terrain still gets one edge
// patch, because both ends are clamped; the distance test in Render deals with it.
void DetailRenderer::PatchRange(float offset, float size, float distance, int patchCount, int& first, int& last)
{
    const double P = double(patchCount);
    const int centre = detail_renderer::ToPatchIndex(std::floor(P * double(offset) / double(size) + 0.5));
    const int radius = detail_renderer::ToPatchIndex(std::ceil(P * double(distance) / double(size))) + 1;
    const int top = patchCount - 1;
    // The sums are made in 64 bits and limited to int before the clamp to the patches, so extreme
    // offsets cannot overflow.
    first = std::min(top, std::max(0, int(std::max<int64_t>(int64_t(centre) - radius, INT32_MIN))));
    last = std::min(top, std::max(0, int(std::min<int64_t>(int64_t(centre) + radius, INT32_MAX))));
}

void DetailRenderer::ComputeCameraVectors(const Matrix4x4f& worldToCamera, const Matrix4x4f& cameraToWorld,
                                          Vector3f& up, Vector3f& right)
{
    // World up in camera space. Dropping z leaves the part lying in the view plane, which is then
    // turned back to world space. For a camera pitched down by 30 degrees without roll, a y of
    // 0.87 remains and normalises to the camera's own up.
    Vector3f cameraUp = worldToCamera.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f));
    cameraUp.z = 0.0f;
    up = NormalizeSafe(cameraToWorld.MultiplyVector3(cameraUp));
    const Vector3f forward = cameraToWorld.MultiplyVector3(Vector3f(0.0f, 0.0f, -1.0f));
    right = NormalizeSafe(Cross(forward, up));
}

void DetailRenderer::FillModeProperties(const Vector3f& d, float distanceSqr, const DetailDatabase& details,
                                        const Vector3f& up, const Vector3f& right)
{
    const detail_renderer::DetailPropertyNames& names = detail_renderer::Names();
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        ShaderPropertyBlock& block = m_ModeProperties[mode];
        // The blocks live as long as the renderer, so each is emptied before it is refilled for
        // this draw.
        block.Clear();
        block.AddFloat(names.maxDistanceSqr, distanceSqr);
        // The camera relative to the terrain origin, with the inverse squared distance in w: a
        // distance of 80 gives 1 / 6400 = 0.00015625.
        const float camera[4] = {d.x, d.y, d.z, 1.0f / distanceSqr};
        block.AddVector(names.cameraPosition, camera);
        // Vertex-lit details get a wave amount of zero, while the other modes scale the setting:
        // 0.5 becomes 3.
        const float amount = mode == kDetailVertexLit ? 0.0f : details.wavingGrassAmount * 6.0f;
        const float wave[4] = {m_WavePhase, details.wavingGrassSpeed * 0.4f, amount, distanceSqr};
        block.AddVector(names.waveAndDistance, wave);
        const ColorRGBAf& tint = details.wavingGrassTint;
        const float tintValues[4] = {tint.r, tint.g, tint.b, tint.a};
        block.AddColor(names.wavingTint, tintValues);
        const float rightValues[4] = {right.x, right.y, right.z, 0.0f};
        block.AddVector(names.cameraRight, rightValues);
        const float upValues[4] = {up.x, up.y, up.z, 0.0f};
        block.AddVector(names.cameraUp, upValues);
    }
}

void DetailRenderer::Render(Camera& camera, int layer, bool collect, float distance, float density)
{
    // Written so that NaN fails the comparison and becomes 0. Density matters only when a patch
    // mesh is built, so a changed value leaves cached patches as they are until they are dropped.
    density = density > 0.0f ? std::min(density, 1.0f) : 0.0f;
    TerrainData* data = InstanceIDToObjectOfClass<TerrainData>(m_TerrainData);
    if (data == nullptr)
        return;
    DetailDatabase& details = data->GetDetailDatabase();
    const TimeManager* time = GetTimeManagerPtr();
    // The phase is accumulated and not computed from the total time, so changing the strength
    // alters the pace without a jump. A 0.02 s step at strength 0.5 adds 0.0005.
    m_WavePhase += (time != nullptr ? time->GetDeltaTime() : 0.0f) * details.wavingGrassStrength * 0.05f;
    ++m_FrameCounter;
    m_TerrainSize = data->GetHeightmap().GetSize();
    const int P = details.patchCount;
    if (P <= 0 || details.prototypes.empty())
        return;
    // Layers come first, since the atlas, the empty-patch test and the mesh builds below read the
    // same database.
    details.RefreshLayersIfDirty();
    LoadMaterials();
    const int32_t mainTex = detail_renderer::Names().mainTex;
    // Assigned on each draw, so the materials follow an atlas that has been replaced since the
    // last one.
    if (Texture2D* atlas = details.GetAtlas())
        for (PPtr<Kyvex::Material>& pointer : m_Materials)
            if (Kyvex::Material* material = pointer.Resolve(); material != nullptr && material->HasProperty(mainTex))
                material->SetTexture(mainTex, atlas);

    Vector3f cameraPosition;
    Quaternionf cameraRotation;
    camera.GetWorldPose(cameraPosition, cameraRotation);
    // The range and distance tests work relative to the terrain, as the patch bounds do; the
    // frustum test needs world space.
    const Vector3f d = cameraPosition - m_Position;
    int firstColumn, lastColumn, firstRow, lastRow;
    PatchRange(d.x, m_TerrainSize.x, distance, P, firstColumn, lastColumn);
    PatchRange(d.z, m_TerrainSize.z, distance, P, firstRow, lastRow);
    Plane planes[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);
    Kyvex::Material* billboard = m_Materials[kDetailBillboard].Resolve();
    // Without a usable billboard shader the visit starts at mode 1, so no billboard meshes are
    // built.
    const bool billboards = billboard != nullptr && billboard->GetShader() != nullptr &&
                            billboard->GetShader()->IsSupported();
    const float distanceSqr = distance * distance;

    auto visit = [&](int c, int r) {
        if (details.IsPatchEmpty(c, r))
            return;
        // This matters when collect is off: the visit then covers the whole terrain and builds
        // distant patches too, which must not be shown.
        const bool inRange = c >= firstColumn && c <= lastColumn && r >= firstRow && r <= lastRow;
        for (int mode = billboards ? 0 : 1; mode < kDetailRenderModeCount; ++mode)
        {
            // The lookup creates the entry on first sight. A null build result is cached as well,
            // with built set, so a patch with nothing for this mode is not built again on each
            // draw.
            CachedPatch& patch = m_Caches[mode][uint32_t(c + r * P)];
            if (!patch.built)
            {
                Mesh* mesh = details.BuildPatchMesh(c, r, mode, m_TerrainSize, density);
                patch.mesh = PPtr<Mesh>(mesh);
                patch.empty = mesh == nullptr;
                patch.built = true;
                patch.column = c;
                patch.row = r;
            }
            // Stamped before the visibility tests, so in collect mode a patch in range but behind
            // the camera keeps its mesh and turning round costs no rebuild.
            patch.lastUsedFrame = m_FrameCounter;
            Mesh* mesh = patch.mesh.Resolve();
            patch.visible = false;
            if (mesh == nullptr || !inRange || AABB::SqrDistanceToPoint(d, mesh->GetBounds()) > distanceSqr)
                continue;
            AABB world = mesh->GetBounds();
            world.m_Center += m_Position;
            patch.visible = IntersectAABBFrustum(world, planes);
        }
    };
    if (collect)
    {
        for (int r = firstRow; r <= lastRow; ++r)
            for (int c = firstColumn; c <= lastColumn; ++c)
                visit(c, r);
    }
    else
    {
        for (int r = 0; r < P; ++r)
            for (int c = 0; c < P; ++c)
                visit(c, r);
    }

    Vector3f up, right;
    ComputeCameraVectors(camera.GetWorldToCameraMatrix(), camera.GetCameraToWorldMatrix(), up, right);
    FillModeProperties(d, distanceSqr, details, up, right);
    Matrix4x4f matrix;
    // Translation only: the meshes are already in terrain units and a terrain has no rotation
    // here.
    matrix.SetTranslate(m_Position);
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        const Kyvex::Material* material = m_Materials[mode].Resolve();
        for (auto& entry : m_Caches[mode])
        {
            Mesh* mesh = entry.second.mesh.Resolve();
            if (!entry.second.visible || mesh == nullptr)
                continue;
            MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(
                matrix, mesh, material != nullptr ? material->GetInstanceID() : 0, layer, 0, true, 0, &camera);
            // Each renderer gets its own copy of the mode's values. The hash comes after the copy,
            // because it has to describe the final contents.
            ShaderPropertyBlock& properties = renderer->GetOrCreateCustomProperties();
            properties.CopyFrom(m_ModeProperties[mode]);
            properties.ComputeHash();
            for (int which = 0; which < 2; ++which)
            {
                renderer->SetLightmapIndex(m_LightmapIndex[which], which);
                renderer->SetLightmapST(m_LightmapST[which], which);
            }
        }
    }
    if (!collect)
        return;
    for (PatchCache& cache : m_Caches)
        for (auto at = cache.begin(); at != cache.end();)
        {
            // Entries visited by this draw carry the current counter. At counter 10 an entry
            // stamped 9 was passed over, for instance because the camera moved away, and its mesh
            // is destroyed.
            if (at->second.lastUsedFrame >= m_FrameCounter)
            {
                ++at;
                continue;
            }
            DropPatch(at->second);
            at = cache.erase(at);
        }
}
