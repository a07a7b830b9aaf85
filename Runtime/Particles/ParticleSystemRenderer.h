#pragma once
// ParticleSystemRenderer (class 199): draws the particles of the particle
// system on its game object, together with those of every descendant system
// that has no renderer of its own. Each live particle becomes a camera-
// facing quad (four modes) or a copy of one of up to four meshes, optionally
// sorted first; the geometry is written every draw into the device's
// dynamic vertex buffer, in chunks of at most kMaxQuadsPerChunk particles.
// Batchable quad renderers sharing a pass are drawn together in runs
// (RenderMultiple). The renderer also keeps the bounds the particle system
// hands it after each update, in the frame of its transform's position and
// rotation.
//
// Threading: main thread. Render and RenderMultiple first wait for the
// frame's particle jobs, since they read (and, when sorting, reorder) the
// particle buffers. Ownership: the object model owns the component; it owns
// its mesh slots' triangle lists and user-list nodes, never the meshes.

#include <cstddef>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ListNode.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Particles/ParticleQuads.h"
#include "Runtime/Particles/ParticleSort.h"
#include "Runtime/Renderers/Renderer.h"

class ParticleBuffer;
class ParticleSystem;
struct ParticleRenderArrays;

class ParticleSystemRenderer : public Renderer
{
public:
    static constexpr int kClassID = 199;
    // Particles per quad chunk and per batched run.
    static constexpr size_t kMaxQuadsPerChunk = 5333;
    static constexpr int kMeshSlots = 4;
    static constexpr uint32_t kQuadChannels = 0x8F;

    ParticleSystemRenderer(MemLabelIdentifier label, int mode);
    ~ParticleSystemRenderer() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    static void InitializeClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    void BecameVisible() override;
    void BecameInvisible() override;
    void UpdateLocalAABB() override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    float GetSortingFudge() const override { return m_SortingFudge; }
    bool CanBatch() const override { return m_Quads.renderMode != kParticleRenderMesh; }

    // The current camera's draws (nothing without a current camera).
    void Render(GfxDevice& device, int subMesh, const VertexChannelBindings& channels) override;
    void RenderMultiple(GfxDevice& device, const BatchRun& run, const VertexChannelBindings& channels) override;
    // The same with the camera given.
    void RenderWithCamera(GfxDevice& device, const VertexChannelBindings& channels, const ParticleRenderCamera& camera);
    static void RenderMultipleWithCamera(GfxDevice& device, const BatchRun& run, const VertexChannelBindings& channels,
                                         const ParticleRenderCamera& camera);

    // Bounds from the particle system, in this renderer's frame; the
    // renderer is queued for update.
    void SetLocalAABB(const AABB& box);
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    // The box of `system` and its renderer-less descendants in this
    // renderer's frame.
    void ComputeCombinedBounds(ParticleSystem& system, AABB& out) const;
    // "OnDidModifyMeshDelete": slots holding the mesh let go of it.
    void DidDeleteMesh(const Mesh* mesh);
    // Fills the slots from the four references (AwakeAfterLoad).
    void RebuildMeshSlots();

    // Particles drawn: the own system's and its renderer-less descendants'.
    size_t CountParticlesForRendering() const;
    // Mesh particles need axes: on `system` and its renderer-less descendants.
    void EnsureAxisOfRotation(ParticleSystem& system) const;

    ParticleQuadSettings& GetQuadSettings() { return m_Quads; }
    const ParticleQuadSettings& GetQuadSettings() const { return m_Quads; }
    SInt32 GetRenderMode() const { return m_Quads.renderMode; }
    SInt32 GetSortMode() const { return m_SortMode; }
    void SetSortMode(SInt32 mode) { m_SortMode = mode; }
    void SetMesh(int index, Mesh* mesh) { m_Meshes[index] = mesh; }
    // The usable mesh of a slot (null when empty) and its triangle list.
    Mesh* GetSlotMesh(int slot) const { return m_Slots[slot].mesh; }
    const dynamic_array<UInt16>& GetSlotTriangles(int slot) const { return m_Slots[slot].triangles; }

private:
    struct MeshSlot
    {
        Mesh* mesh = nullptr;
        dynamic_array<UInt16> triangles{kMemParticles};
        ListNode<Object> node;
    };

    ParticleSystem* GetParticleSystem() const;
    // The corners (into target) or chunked draws (target null) of `count`
    // particles of the own system and its renderer-less descendants.
    void RenderParticles(GfxDevice& device, const VertexChannelBindings& channels, const ParticleRenderCamera& camera,
                         ParticleVertex* target, size_t count);

    ParticleQuadSettings m_Quads;  // render mode, size limit, stretching, normals
    float m_SortingFudge = 0.0f;
    SInt32 m_SortMode = kParticleSortNone;
    PPtr<Mesh> m_Meshes[kMeshSlots];
    MeshSlot m_Slots[kMeshSlots];
    AABB m_LocalAABB = AABB::zero;
};

// Wait for the frame's particle jobs; then the current camera's facts, false
// without a current camera.
bool GetParticleRenderCamera(GfxDevice& device, ParticleRenderCamera& out);
