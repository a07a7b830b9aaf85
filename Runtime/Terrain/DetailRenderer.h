#pragma once
// The detail patches (grass and small meshes) of one terrain for one camera.
// Keeps the built patch meshes per render mode, decides each frame which
// patches are near and visible, sets the waving-grass shader values and
// hands one mesh draw per visible patch and mode to the camera as one-frame
// renderers. With the collect flag only the patches around the camera are
// built and a patch left out of a frame is forgotten; without it every
// non-empty patch is built once and kept.
//
// Threading: main thread only. Ownership: owned by its terrain's per-camera
// renderer set; owns its three materials (made on its first draw with
// detail layers) and every cached patch mesh (map
// nodes come from one pool shared by all detail renderers); the TerrainData
// is resolved by instance ID on each use.
#include <cstdint>
#include <map>

#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Terrain/DetailDatabase.h"

class Camera;
class Mesh;
class Matrix4x4f;
namespace Kyvex
{
class Material;
}

// One map node of the patch caches from the "mempoolalloc" pool shared by
// every detail renderer (made on first use, kept for the process); larger
// requests go to the heap.
void* AllocateDetailPatchNode(size_t bytes);
void FreeDetailPatchNode(void* node, size_t bytes);

template<class T>
struct DetailPatchNodeAllocator
{
    using value_type = T;
    DetailPatchNodeAllocator() = default;
    template<class U>
    DetailPatchNodeAllocator(const DetailPatchNodeAllocator<U>&)
    {
    }
    T* allocate(size_t n) { return static_cast<T*>(AllocateDetailPatchNode(n * sizeof(T))); }
    void deallocate(T* block, size_t n) { FreeDetailPatchNode(block, n * sizeof(T)); }
    template<class U>
    bool operator==(const DetailPatchNodeAllocator<U>&) const
    {
        return true;
    }
};

class DetailRenderer
{
public:
    // The shaders of the render modes (billboard, vertex-lit, waving).
    static const char* const kShaderNames[kDetailRenderModeCount];

    DetailRenderer(int terrainDataInstanceID, const Vector3f& position);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    // The frame's draw: `distance` is the detail distance, `density` is used clamped to 0..1.
    void Render(Camera& camera, int layer, bool collect, float distance, float density);
    // Drops every cached patch (the heightmap or the layers changed).
    void ReloadAllDetails();
    // Drops the cached patches the detail block marks dirty.
    void ReloadDirtyDetails();

    void SetLightmapIndex(int which, uint16_t index) { m_LightmapIndex[which & 1] = index; }
    void SetLightmapST(int which, const Vector4f& scaleOffset) { m_LightmapST[which & 1] = scaleOffset; }

    struct CachedPatch
    {
        PPtr<Mesh> mesh; // owned; none when the mode has nothing in the patch
        bool visible = false;
        bool empty = true;
        bool built = false;
        int lastUsedFrame = 0;
        int column = 0, row = 0;
    };
    using PatchCache = std::map<uint32_t, CachedPatch, std::less<uint32_t>,
                                DetailPatchNodeAllocator<std::pair<const uint32_t, CachedPatch>>>;
    const PatchCache& GetCache(int mode) const { return m_Caches[mode]; }
    const ShaderPropertyBlock& GetModeProperties(int mode) const { return m_ModeProperties[mode]; }
    Kyvex::Material* GetMaterial(int mode) const;
    float GetWavePhase() const { return m_WavePhase; }

    // The billboards' camera vectors: the world up with the camera's depth
    // part dropped, and the camera's forward crossed with it; each zero
    // when too short to normalise (a camera looking straight down).
    static void ComputeCameraVectors(const Matrix4x4f& worldToCamera, const Matrix4x4f& cameraToWorld,
                                     Vector3f& up, Vector3f& right);
    // The patches within `distance` of `offset` (the camera relative to the
    // terrain) along one axis of `size`: [first, last] inside 0..P-1.
    static void PatchRange(float offset, float size, float distance, int patchCount, int& first, int& last);

private:
    // The render modes' materials, made on the first draw of a terrain with
    // detail layers (a terrain without any needs none of their shaders).
    void LoadMaterials();
    void DropPatch(CachedPatch& patch);
    void FillModeProperties(const Vector3f& cameraOffset, float distanceSqr, const DetailDatabase& details,
                            const Vector3f& up, const Vector3f& right);

    int m_TerrainData;
    Vector3f m_Position;
    PPtr<Kyvex::Material> m_Materials[kDetailRenderModeCount];
    bool m_MaterialsLoaded = false;
    uint16_t m_LightmapIndex[2] = {0xFFFF, 0xFFFF};
    Vector4f m_LightmapST[2] = {Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0)};
    PatchCache m_Caches[kDetailRenderModeCount];
    ShaderPropertyBlock m_ModeProperties[kDetailRenderModeCount];
    Vector3f m_TerrainSize{0.0f, 0.0f, 0.0f};
    float m_WavePhase = 0.0f;
    int m_FrameCounter = 0; // counts draws
};
