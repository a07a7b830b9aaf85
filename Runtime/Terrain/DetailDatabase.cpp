// The run-time side of the detail block: layer geometry, the atlas, invalid
// layers and the generation of patch meshes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Sprites/TextureAtlas.h"
#include "Runtime/Terrain/GradientNoise.h"
#include "Runtime/Terrain/TerrainData.h"

namespace detail_patches
{
constexpr unsigned kDetailHideFlags = 61;
constexpr int kClampWrap = 1;
constexpr int kMaxAtlasSize = 2048;
// About 2^-23, the step that turns a 23-bit integer into a fraction.
constexpr float kRandomScale = 1.192093e-7f;
constexpr float kTwoPi = 6.28318530718f;

// The ordered-dither matrix, indexed [x mod 8][y mod 8].
constexpr UInt8 kDither[8][8] = {
    {1, 49, 13, 61, 4, 52, 16, 64},  {33, 17, 45, 29, 36, 20, 48, 32}, {9, 57, 5, 53, 12, 60, 8, 56},
    {41, 25, 37, 21, 44, 28, 40, 24}, {3, 51, 15, 63, 2, 50, 14, 62},  {35, 19, 47, 31, 34, 18, 46, 30},
    {11, 59, 7, 55, 10, 58, 6, 54},  {43, 27, 39, 23, 42, 26, 38, 22}};

// The instances of a sample with `n` objects at density d (0..1).
inline int64_t InstanceCount(int64_t n, float d, int x, int y)
{
    // The matrix entries run from 1 to 64, so the threshold lies strictly between 0 and 1 and the
    // cast turns it into a position-dependent rounding. With n = 3 and d = 0.5 the sum is 1.5 plus
    // the threshold: entry 1 gives 1 instance, entry 64 gives 2, and over an 8 x 8 block the
    // average stays 1.5. Density 1 gives exactly n, density 0 gives none.
    const float threshold = (float(kDither[x & 7][y & 7]) - 0.5f) / 64.0f;
    return int64_t(float(n) * d + threshold);
}

// Keeps the low 23 bits, which a float holds exactly, and scales them to roughly 0..1; 0x400000
// gives about 0.5.
inline float RandomFloat(GlobalRandomState& random) { return float(random.NextU32() & 0x7FFFFFu) * kRandomScale; }

// Adding 0.5 rounds to nearest, so 0.5 becomes 128. The clamp comes first because converting an
// out-of-range float to a byte is undefined.
inline UInt8 ToByte(float value) { return UInt8(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

// healthy * t + dry * (1 - t) in 8 bits a channel.
inline ColorRGBA32 InstanceColor(const ColorRGBAf& healthy, const ColorRGBAf& dry, float t)
{
    // The weights sum to 1. A t outside 0..1 extrapolates past one of the two colours, and ToByte
    // then clamps each channel.
    const float s = 1.0f - t;
    return ColorRGBA32(ToByte(healthy.r * t + dry.r * s), ToByte(healthy.g * t + dry.g * s),
                       ToByte(healthy.b * t + dry.b * s), ToByte(healthy.a * t + dry.a * s));
}

// Densities outside 0..1 (and NaN) are taken as the nearest end.
inline float ClampDensity(float d) { return d > 0.0f ? std::min(d, 1.0f) : 0.0f; }

// Adding 1 to the instance value lets a shift replace the division by 255: instance 255 leaves the
// layer value unchanged, and a layer value of 255 gives back the instance value exactly. For
// example 160 with 127 gives 160 * 128 / 256 = 80.
inline UInt8 Tint(UInt8 layer, UInt8 instance) { return UInt8((unsigned(layer) * (unsigned(instance) + 1u)) >> 8); }

// Whether the layer takes part in the patch mesh of render mode `mode`.
inline bool LayerDraws(const DetailPrototype& layer, int mode)
{
    // Rejecting empty vertices also protects CountPatchGeometry, which divides by the layer's
    // vertex count.
    return layer.renderMode == mode && !layer.vertices.empty() && !layer.triangles.empty();
}

// Empty vertices and triangles make LayerDraws answer false, so a cleared layer gets no instances
// in any render mode.
void ClearGeometry(DetailPrototype& layer)
{
    layer.vertices.clear();
    layer.uvs.clear();
    layer.colors.clear();
    layer.triangles.clear();
}

// Copies the prefab's mesh into the layer; null on success, else why not
// (the reason is for an editor; the player drops it). `texture` gets the
// material's main texture.
const char* CopyPrefabMesh(DetailPrototype& layer, Kyvex::GameObject& prefab, Texture2D*& texture)
{
    Renderer* renderer = prefab.QueryComponent<Renderer>();
    if (renderer == nullptr)
        return "Missing renderer ";
    // One layer has one rectangle in the atlas, so a single material has to supply the texture for
    // the whole mesh.
    if (renderer->GetMaterialCount() != 1)
        return " must have exactly one material.";
    Kyvex::Material* material = PPtr<Kyvex::Material>::FromInstanceID(renderer->GetMaterial(0)).Resolve();
    if (material == nullptr)
        return "Missing material ";
    MeshFilter* filter = prefab.QueryComponent<MeshFilter>();
    if (filter == nullptr)
        return "Missing mesh filter ";
    Mesh* mesh = PPtr<Mesh>::FromInstanceID(filter->GetSharedMeshID()).Resolve();
    if (mesh == nullptr)
        return "Missing mesh ";
    const UInt32 count = mesh->GetVertexCount();
    if (count == 0)
        return "No vertices available ";
    const UInt32 channels = mesh->GetAvailableChannels();
    // From here on the layer is being overwritten. A later failure leaves it half filled, and
    // PrepareLayer has to clear it.
    layer.vertices.resize(count);
    mesh->GetVertices(layer.vertices.data());
    // White is the neutral default: Tint then returns the instance colour unchanged. The array
    // must match the vertex count even when the mesh has no colours, as BuildPatchMesh reads one
    // per vertex.
    layer.colors.assign(count, ColorRGBA32(255, 255, 255, 255));
    if (channels & (1u << kShaderChannelColor))
        mesh->GetColors32(layer.colors.data());
    layer.normals.assign(count, Vector3f(0.0f, 1.0f, 0.0f));
    if (channels & (1u << kShaderChannelNormal))
        mesh->GetNormals(layer.normals.data());
    // Texture coordinates have no usable default, unlike colours and normals, so a mesh without
    // them is refused.
    if ((channels & (1u << kShaderChannelTexCoord0)) == 0)
        return "No uvs available ";
    layer.uvs.resize(count);
    mesh->GetUv(0, &layer.uvs[0].x, 2);
    std::vector<UInt32> triangles;
    mesh->GetTriangles(triangles);
    if (triangles.empty())
        return "No triangles available ";
    // Indices are narrowed to 16 bits. A mesh with more than kMaxPatchVertices vertices could lose
    // index bits here, but it is never placed: its instance limit in CountPatchGeometry is 0.
    layer.triangles.assign(triangles.begin(), triangles.end());
    static const int32_t mainTex = FastPropertyName::GetOrCreateIndex("_MainTex");
    // A missing property or a texture of another type gives null, which is not a failure: the
    // layer keeps its mesh, and its coordinates all collapse to (0, 0) when they are mapped into
    // the atlas.
    texture = material->HasProperty(mainTex) ? dynamic_cast<Texture2D*>(material->GetTexture(mainTex)) : nullptr;
    return nullptr;
}

// The quad standing on the origin, one unit high, of a texture layer.
void MakeQuad(DetailPrototype& layer)
{
    // The corner order is bottom left, top left, top right, bottom right. The billboard corner
    // table in BuildPatchMesh uses the same order, so the two must change together or the texture
    // would be twisted on the quad.
    layer.vertices = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0), Vector3f(0.5f, 0, 0)};
    const ColorRGBA32 bottom(160, 160, 160, 0), top(255, 255, 255, 255);
    layer.colors = {bottom, top, top, bottom};
    layer.uvs = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    layer.triangles = {0, 1, 2, 2, 3, 0};
}

// The layer's geometry and its texture for the atlas (null: none).
Texture2D* PrepareLayer(DetailPrototype& layer)
{
    Texture2D* texture = nullptr;
    // The mesh flag alone decides which reference is resolved. A mesh layer without a prefab does
    // not fall back to its texture; it ends up cleared.
    Kyvex::GameObject* prefab = layer.usePrototypeMesh != 0 ? layer.prototype.Resolve() : nullptr;
    Texture2D* quadTexture = layer.usePrototypeMesh == 0 ? layer.prototypeTexture.Resolve() : nullptr;
    if (prefab != nullptr)
    {
        // The reason text is only tested for null. On failure control falls through to
        // ClearGeometry, which removes whatever was copied before the error.
        if (CopyPrefabMesh(layer, *prefab, texture) == nullptr)
            return texture;
    }
    else if (quadTexture != nullptr)
    {
        MakeQuad(layer);
        return quadTexture;
    }
    ClearGeometry(layer);
    return nullptr;
}
} // namespace detail_patches

DetailDatabase::~DetailDatabase()
{
    // Only an unregistered atlas is destroyed here; a registered one is left to
    // CleanupBeforeDestroy.
    if (!m_Atlas.IsRegistered())
        m_Atlas.Destroy();
}

void DetailDatabase::AwakeAfterLoadThreaded()
{
    m_LayersDirty = true;
    // With no preload list, or with an atlas already held, there is nothing to pack here. The
    // dirty flag is set before this test, so the layers are still refreshed later.
    if (preloadTextureAtlasData.empty() || m_Atlas.Get() != nullptr)
        return;
    std::vector<Texture2D*> textures;
    for (const PPtr<Texture2D>& entry : preloadTextureAtlasData)
    {
        auto* texture = dynamic_cast<Texture2D*>(
            InstanceIDToObjectThreadSafe(entry.GetInstanceID(), kInstanceIDThreadSafeLookup));
        // One unresolved entry abandons the whole pack, since the rectangles are matched to layers
        // by position and a gap cannot be filled in later.
        if (texture == nullptr)
            return; // the main thread packs the atlas
        textures.push_back(texture);
    }
    Texture2D* atlas = NewUnregisteredTerrainTexture();
    if (atlas == nullptr)
        return;
    atlas->SetHideFlags(detail_patches::kDetailHideFlags);
    std::vector<Rectf> rects(textures.size());
    const int count = int(textures.size());
    // Upload is switched off here; RefreshLayers does it through ApplyPackedAtlas once it has
    // registered the atlas.
    if (!PackTextures(*atlas, detail_patches::kMaxAtlasSize, count, textures.data(), rects.data(), 0, false, false))
    {
        // The atlas has not been stored in m_Atlas yet, so it must be deleted here. RefreshLayers
        // then finds no atlas and packs one itself.
        DeleteSingleObject(atlas);
        return;
    }
    m_Atlas.Set(atlas);
    // The rectangles are kept because the layers have no geometry from this path yet.
    // RefreshLayers applies rectangle i to prototype i, so the preload list must be in prototype
    // order.
    m_AtlasRects = std::move(rects);
}

void DetailDatabase::RefreshLayersIfDirty()
{
    if (m_LayersDirty)
        RefreshLayers();
}

// The result has one entry per prototype, with nulls kept, so that texture i and later rectangle i
// belong to prototype i.
std::vector<Texture2D*> DetailDatabase::SetupLayers()
{
    std::vector<Texture2D*> textures;
    for (DetailPrototype& layer : prototypes)
        textures.push_back(detail_patches::PrepareLayer(layer));
    return textures;
}

// Maps coordinates from 0..1 into each layer's rectangle, in place. It must run once per
// SetupLayers, because a second run would map coordinates that are already in the atlas. With the
// rectangle (0.5, 0, 0.25, 0.5), the corner (1, 1) becomes (0.75, 0.5).
void DetailDatabase::RemapTexCoords(const std::vector<Rectf>& rects)
{
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        // A layer beyond the end of the list gets a zero rectangle, which moves all its
        // coordinates to (0, 0).
        const Rectf rect = i < rects.size() ? rects[i] : Rectf(0, 0, 0, 0);
        for (Vector2f& uv : prototypes[i].uvs)
            uv = Vector2f(rect.x + rect.width * uv.x, rect.y + rect.height * uv.y);
    }
}

// Needs a non-null m_Atlas and layers whose coordinates are fresh from SetupLayers, since it ends
// by remapping them.
void DetailDatabase::PackAtlas(const std::vector<Texture2D*>& textures)
{
    Texture2D* atlas = m_Atlas.Get();
    // The atlas has a single colour space, so one texture stored with space 1 is enough to choose
    // it for all. It is set before packing, which also uploads the atlas.
    const bool sRGB = std::any_of(textures.begin(), textures.end(),
                                  [](const Texture2D* t) { return t != nullptr && t->GetStoredColorSpace() == 1; });
    atlas->SetStoredColorSpace(sRGB ? 1 : 0);
    std::vector<Rectf> rects(textures.size());
    const bool packed = !textures.empty() && PackTextures(*atlas, detail_patches::kMaxAtlasSize, int(textures.size()),
                                                          textures.data(), rects.data(), 0, true, false);
    if (!packed)
    {
        // Nothing to pack (or it did not fit): the atlas is uploaded as it is.
        rects.assign(textures.size(), Rectf(0, 0, 0, 0));
        ApplyPackedAtlas(*atlas, false);
    }
    RemapTexCoords(rects);
}

void DetailDatabase::RefreshLayers()
{
    // The geometry is rebuilt in every case, which also resets the coordinates to those of the
    // source quad or mesh before they are mapped into the atlas.
    const std::vector<Texture2D*> textures = SetupLayers();
    Texture2D* atlas = m_Atlas.Get();
    if (atlas == nullptr)
    {
        atlas = NewUnregisteredTerrainTexture();
        if (atlas != nullptr)
        {
            // The small initial image gives the atlas valid contents to upload if there is nothing
            // to pack or packing fails.
            atlas->InitTexture(2, 2, kTexFormatARGB32, kTextureInitMipMaps);
            m_Atlas.Set(atlas);
            m_Atlas.Register();
            atlas->SetHideFlags(detail_patches::kDetailHideFlags);
            atlas->SetWrapMode(detail_patches::kClampWrap);
            PackAtlas(textures);
        }
    }
    else if (!m_Atlas.IsRegistered())
    {
        // The loading thread has already packed this atlas. It only needs registering, its saved
        // rectangles applied and its upload; the textures gathered above are not packed again.
        m_Atlas.Register();
        atlas->SetWrapMode(detail_patches::kClampWrap);
        RemapTexCoords(m_AtlasRects);
        // Swapping with an empty vector releases the memory, which clear() would keep. The
        // rectangles are needed only once.
        std::vector<Rectf>().swap(m_AtlasRects);
        ApplyPackedAtlas(*atlas, false);
    }
    else
        PackAtlas(textures);
    m_LayersDirty = false;
}

void DetailDatabase::RemoveInvalidLayers()
{
    // A set shared by all patches, so that a layer missing from many patches is logged only once.
    std::set<int> removed;
    const size_t samples = size_t(std::max(patchSamples, 0)) * size_t(std::max(patchSamples, 0));
    for (DetailPatch& patch : patches)
        for (size_t i = 0; i < patch.layerIndices.size();)
        {
            if (patch.layerIndices[i] < prototypes.size())
            {
                ++i;
                continue;
            }
            removed.insert(patch.layerIndices[i]);
            // Entry i and block i of the counts are erased together, or the later layers would
            // read the wrong counts. With 8 samples per side a block is 64 counts, so removing
            // position 1 erases counts 64 to 127. The index is not advanced, as the next entry has
            // moved into its place.
            patch.layerIndices.erase(patch.layerIndices.begin() + std::ptrdiff_t(i));
            // Both ends are limited to the array's size, so a count array that is too short loses
            // only what it has.
            const size_t first = std::min(i * samples, patch.numberOfObjects.size());
            const size_t last = std::min(first + samples, patch.numberOfObjects.size());
            patch.numberOfObjects.erase(patch.numberOfObjects.begin() + std::ptrdiff_t(first),
                                        patch.numberOfObjects.begin() + std::ptrdiff_t(last));
        }
    for (int layer : removed)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "Detail removed: invalid detail layer %d", layer);
        ErrorStringObject(text, m_Owner != nullptr ? m_Owner->GetInstanceID() : 0);
    }
}

void DetailDatabase::CleanupBeforeDestroy()
{
    m_Atlas.Destroy();
    std::vector<Rectf>().swap(m_AtlasRects);
}

const DetailPatch* DetailDatabase::FindPatch(int c, int r) const
{
    if (c < 0 || r < 0 || c >= patchCount || r >= patchCount)
        return nullptr;
    // Patches are stored row by row: with 4 patches per side, (1, 2) is index 9. The size test
    // that follows covers an array shorter than the grid.
    const size_t index = size_t(c) + size_t(r) * size_t(patchCount);
    return index < patches.size() ? &patches[index] : nullptr;
}

// A position outside the grid counts as empty. Only the presence of counts is tested, so a patch
// whose counts are all zero is not empty.
bool DetailDatabase::IsPatchEmpty(int c, int r) const
{
    const DetailPatch* patch = FindPatch(c, r);
    return patch == nullptr || patch->numberOfObjects.empty();
}

bool DetailDatabase::IsPatchDirty(int c, int r) const
{
    const DetailPatch* patch = FindPatch(c, r);
    return patch != nullptr && patch->dirty;
}

// Applies the vertex budget in the order of the patch's layer list, so earlier layers take their
// share first. BuildPatchMesh sizes its arrays from this result and uses the instance numbers as
// upper bounds.
DetailDatabase::PatchGeometry DetailDatabase::CountPatchGeometry(int c, int r, int mode, float d) const
{
    PatchGeometry geometry;
    d = detail_patches::ClampDensity(d);
    const DetailPatch* patch = FindPatch(c, r);
    if (patch == nullptr)
        return geometry;
    const int S = std::max(patchSamples, 0);
    const size_t samples = size_t(S) * size_t(S);
    geometry.instances.assign(patch->layerIndices.size(), 0);
    for (size_t i = 0; i < patch->layerIndices.size(); ++i)
    {
        const size_t layerIndex = patch->layerIndices[i];
        // A skipped layer keeps its 0 in the instance list, which leaves the list aligned with the
        // patch's layer positions. The last test ensures that the whole block of counts can be
        // read.
        if (layerIndex >= prototypes.size() || !detail_patches::LayerDraws(prototypes[layerIndex], mode) ||
            patch->numberOfObjects.size() < (i + 1) * samples)
            continue;
        const DetailPrototype& layer = prototypes[layerIndex];
        const UInt8* counts = patch->numberOfObjects.data() + i * samples;
        int64_t sum = 0;
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x)
                if (const int n = counts[size_t(y) * size_t(S) + size_t(x)]; n > 0)
                    sum += detail_patches::InstanceCount(n, d, x, y);
        // What the earlier layers left of the budget, in whole instances. A quad layer that comes
        // first may have 65000 / 4 = 16250 instances.
        const int64_t limit = (kMaxPatchVertices - geometry.vertices) / int64_t(layer.vertices.size());
        if (sum > limit)
        {
            WarningString("The combined number of detail object vertices in one single patch is exceeding the limit "
                          "(65k). Try decreasing detail density or detail resolution per patch.");
            sum = limit;
        }
        geometry.instances[i] = int(sum);
        geometry.vertices += int(sum * int64_t(layer.vertices.size()));
        geometry.indices += int(sum * int64_t(layer.triangles.size()));
    }
    return geometry;
}

// The arrays of one patch mesh, filled instance by instance.
struct DetailDatabase::Generator
{
    std::vector<Vector3f> positions, normals;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uv0, uv1;
    std::vector<float> tangents; // four per vertex, billboards only
    std::vector<UInt16> indices;
    // Write positions into the arrays, moved on after each complete instance; at the end they give
    // the sizes handed to the mesh.
    size_t vertices = 0, indexCount = 0;
    float widest = 0.0f, tallest = 0.0f; // billboards: the largest half width and height

    Generator(const PatchGeometry& geometry, bool billboard)
        : positions(size_t(geometry.vertices)), normals(size_t(geometry.vertices)), colors(size_t(geometry.vertices)),
          uv0(size_t(geometry.vertices)), uv1(size_t(geometry.vertices)),
          tangents(billboard ? size_t(geometry.vertices) * 4 : 0), indices(size_t(geometry.indices))
    {
    }
};

Mesh* DetailDatabase::BuildPatchMesh(int c, int r, int mode, const Vector3f& size, float d)
{
    d = detail_patches::ClampDensity(d);
    const PatchGeometry geometry = CountPatchGeometry(c, r, mode, d);
    // Past this test the patch exists and both grid dimensions are positive, so the dereference
    // and the divisions below are valid.
    if (geometry.vertices == 0 || geometry.indices == 0)
        return nullptr;
    const bool billboard = mode == kDetailBillboard;
    Generator out(geometry, billboard);
    const DetailPatch& patch = *FindPatch(c, r);
    const int P = patchCount, S = patchSamples;
    const size_t samples = size_t(S) * size_t(S);
    // The side of one sample as a fraction of the terrain: 4 patches of 8 samples give 1/32.
    const float cell = 1.0f / (float(P) * float(S));
    const Heightmap* heightmap = m_Owner != nullptr ? &m_Owner->GetHeightmap() : nullptr;
    const bool hasHeights = heightmap != nullptr && !heightmap->GetHeights().empty();
    for (size_t i = 0; i < patch.layerIndices.size(); ++i)
    {
        if (geometry.instances[i] == 0)
            continue;
        const DetailPrototype& layer = prototypes[patch.layerIndices[i]];
        const size_t m = layer.vertices.size(), k = layer.triangles.size();
        // Generation never places more of a layer than counting gave it, so
        // the arrays sized by the count always hold what is written.
        int64_t remaining = geometry.instances[i];
        const UInt8* counts = patch.numberOfObjects.data() + i * samples;
        for (int y = 0; y < S && remaining > 0; ++y)
            for (int x = 0; x < S && remaining > 0; ++x)
            {
                const int n = counts[size_t(y) * size_t(S) + size_t(x)];
                if (n == 0)
                    continue;
                // The sample's seed, modulo 2^32 as the grid may be large.
                m_Random.Seed((UInt32(r) + UInt32(c) * UInt32(P)) * 1013u + UInt32(i * samples) +
                              UInt32(y) * UInt32(S) + UInt32(x));
                // The object count is capped before density is applied, so near the budget a
                // sample may place fewer instances than were counted; the minimum with `remaining`
                // prevents more.
                const int64_t room = int64_t(kMaxPatchVertices - out.vertices) / int64_t(m);
                const int64_t instances =
                    std::min(detail_patches::InstanceCount(std::min<int64_t>(n, room), d, x, y), remaining);
                remaining -= std::max<int64_t>(instances, 0);
                const float ua = float(c) / float(P) + float(x) * cell, va = float(r) / float(P) + float(y) * cell;
                for (int64_t j = 0; j < instances; ++j)
                {
                    // The order of random draws is part of the result: first u, then v, then the
                    // rotation for mesh modes. Adding or swapping a draw changes the existing
                    // placement.
                    const float u = ua + cell * detail_patches::RandomFloat(m_Random);
                    const float v = va + cell * detail_patches::RandomFloat(m_Random);
                    const float height = hasHeights ? heightmap->GetInterpolatedHeight(u, v) : 0.0f;
                    const Vector3f p(size.x * u, height, size.z * v);
                    // Maps noise from -0.69..0.793 to 0..1; a noise value of 0 gives about 0.465.
                    // The same t drives colour and size, so instances near the healthy colour are
                    // also near the maximum size.
                    const float t =
                        (GradientNoise2D(layer.noiseSpread * size.x * u, layer.noiseSpread * size.z * v) + 0.69f) /
                        1.483f;
                    const ColorRGBA32 tint = detail_patches::InstanceColor(layer.healthyColor, layer.dryColor, t);
                    const size_t first = out.vertices;
                    const Vector3f terrainNormal =
                        hasHeights ? heightmap->GetInterpolatedNormal(u, v) : Vector3f(0.0f, 1.0f, 0.0f);
                    if (billboard)
                    {
                        // Half the width: a minimum of 1, a maximum of 2 and t = 0.5 give 0.75,
                        // for a quad 1.5 wide.
                        const float hw = layer.minWidth / 2.0f + (layer.maxWidth - layer.minWidth) / 2.0f * t;
                        const float h = layer.minHeight + (layer.maxHeight - layer.minHeight) * t;
                        const float corners[4][2] = {{-hw, 0.0f}, {-hw, h}, {hw, h}, {hw, 0.0f}};
                        for (size_t q = 0; q < m; ++q)
                        {
                            // All vertices of a billboard share the root position, and the offset
                            // of each corner travels in the tangent's x and y. Until that offset
                            // is applied the quad has no area.
                            out.positions[first + q] = p;
                            out.normals[first + q] = terrainNormal;
                            float* tangent = &out.tangents[(first + q) * 4];
                            // The mask keeps the lookup inside the table when a billboard layer
                            // uses a prefab mesh with more than four vertices.
                            tangent[0] = corners[q & 3][0];
                            tangent[1] = corners[q & 3][1];
                            tangent[2] = tangent[3] = 0.0f;
                        }
                        out.widest = std::max(out.widest, hw);
                        out.tallest = std::max(out.tallest, h);
                    }
                    else
                    {
                        const float a = detail_patches::RandomFloat(m_Random) * detail_patches::kTwoPi;
                        // A rotation by angle a about the vertical axis; a quaternion holds the
                        // sine and cosine of half the angle.
                        const Quaternionf rotation(0.0f, std::sin(a / 2.0f), 0.0f, std::cos(a / 2.0f));
                        const float w = (1.0f - t) * layer.minWidth + t * layer.maxWidth;
                        const float h = (1.0f - t) * layer.minHeight + t * layer.maxHeight;
                        Matrix4x4f transform;
                        // The width scales both x and z, so a mesh keeps its horizontal
                        // proportions.
                        transform.SetTRS(p, rotation, Vector3f(w, h, w));
                        for (size_t q = 0; q < m; ++q)
                        {
                            out.positions[first + q] = transform.MultiplyPoint3(layer.vertices[q]);
                            // A quad layer has no normals of its own: it stands upright.
                            const Vector3f own = q < layer.normals.size() ? layer.normals[q] : Vector3f(0, 1, 0);
                            // Vertex-lit meshes turn their own normals with the instance; waving
                            // grass takes the normal of the ground beneath it.
                            out.normals[first + q] =
                                mode == kDetailVertexLit ? RotateVectorByQuat(rotation, own) : terrainNormal;
                        }
                    }
                    for (size_t q = 0; q < m; ++q)
                    {
                        out.uv0[first + q] = layer.uvs[q];
                        // The second set holds the instance's place on the terrain in 0..1, the
                        // same for all its vertices.
                        out.uv1[first + q] = Vector2f(u, v);
                        const ColorRGBA32 base = layer.colors[q];
                        using detail_patches::Tint;
                        out.colors[first + q] = ColorRGBA32(Tint(base.r, tint.r), Tint(base.g, tint.g),
                                                            Tint(base.b, tint.b), Tint(base.a, tint.a));
                    }
                    // Layer indices are local to one instance and are shifted to its first vertex.
                    // The 65000-vertex budget keeps the sum within 16 bits.
                    for (size_t q = 0; q < k; ++q)
                        out.indices[out.indexCount + q] = UInt16(layer.triangles[q] + first);
                    out.vertices += m;
                    out.indexCount += k;
                }
            }
    }
    // Only what was generated goes into the mesh (at most what was counted).
    const UInt32 vertexCount = UInt32(out.vertices);
    if (vertexCount == 0 || out.indexCount == 0)
        return nullptr;
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemBaseObject));
    mesh->ResetToDefaults();
    mesh->AwakeAfterLoad(kDidLoadFilledByCode);
    mesh->SetHideFlags(detail_patches::kDetailHideFlags);
    mesh->Clear(false);
    // The same mask must go to ResizeVertices and SetChannelsDirty. Billboards have one bit more,
    // and they alone fill the tangents.
    const UInt32 channels = billboard ? 159u : 31u;
    mesh->ResizeVertices(vertexCount, channels);
    mesh->SetVertices(out.positions.data(), vertexCount);
    mesh->SetNormals(out.normals.data(), vertexCount);
    mesh->SetColors32(out.colors.data(), vertexCount);
    mesh->SetUv(0, &out.uv0[0].x, 2, vertexCount);
    mesh->SetUv(1, &out.uv1[0].x, 2, vertexCount);
    if (billboard)
        mesh->SetTangents(out.tangents.data(), vertexCount);
    mesh->SetIndices(out.indices.data(), UInt32(out.indexCount), 0, kPrimitiveTriangles, Mesh::kIndices16Bit);
    mesh->SetChannelsDirty(channels, true);
    // These bounds come from the positions alone, which for billboards are just the roots; hence
    // the enlargement below.
    mesh->RecalculateBoundsInternal();
    if (billboard)
    {
        AABB bounds = mesh->GetBounds();
        const float sideways = std::max(out.widest, out.tallest);
        // Raising the centre and the extent by half the height moves the top up and leaves the
        // bottom in place: roots from 0 to 2 with a tallest quad of 2 give 0 to 4.
        bounds.m_Center.y += out.tallest / 2.0f;
        bounds.m_Extent.x += sideways;
        bounds.m_Extent.y += out.tallest / 2.0f;
        bounds.m_Extent.z += sideways;
        mesh->SetBounds(bounds);
    }
    return mesh;
}
