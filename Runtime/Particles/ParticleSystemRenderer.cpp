/*
 * Draws a particle system, together with the renderer-less systems below it in the hierarchy, as
 * quads or as meshes. A draw call first waits for the update jobs and takes the current camera,
 * then counts the particles, evaluates their colours and sizes, sorts them and writes the
 * vertices. If only the renderer's own system holds particles, its buffer is used directly;
 * otherwise all particles are gathered into a temporary world-space buffer. Several renderers of
 * one batch can share a vertex chunk. The code also keeps the mesh slots in step with the life of
 * their meshes, combines the bounds of the drawn systems, and puts procedural systems to sleep
 * while they are unseen.
 */
#include "Runtime/Particles/ParticleSystemRenderer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MeshVertexFormat.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Particles/ParticleMeshDraw.h"
#include "Runtime/Particles/ParticleMeshTriangles.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemManager.h"
#include "Runtime/Player/Transform/Transform.h"

namespace ParticleRendererDetail
{
// The receiver is the renderer that each slot's list node carries as its data, so the cast relies
// on the constructor's SetData(this).
void OnMeshDeleted(Object* receiver, int, MessageData& data)
{
    static_cast<ParticleSystemRenderer*>(receiver)->DidDeleteMesh(static_cast<const Mesh*>(data.data.object));
}

Transform* TransformOf(const Kyvex::Component& component)
{
    Kyvex::GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
}

ParticleSystem* SystemOf(Kyvex::GameObject& gameObject)
{
    return static_cast<ParticleSystem*>(gameObject.QueryComponentOfClass(ParticleSystem::kClassID));
}

// The renderer-less particle systems below `transform`, depth first in child
// order; a child with its own renderer keeps itself and its subtree.
void CollectDescendants(const Transform& transform, std::vector<ParticleSystem*>& out)
{
    for (int c = 0; c < transform.GetChildrenCount(); ++c)
    {
        Transform& child = transform.GetChild(c);
        Kyvex::GameObject* gameObject = child.GetGameObject();
        if (gameObject == nullptr || gameObject->QueryComponentOfClass(ParticleSystemRenderer::kClassID))
            continue;
        ParticleSystem* system = SystemOf(*gameObject);
        // A child without a system ends the descent too: systems further below it are not found.
        if (system == nullptr)
            continue;
        out.push_back(system);
        CollectDescendants(child, out);
    }
}

// The system and then its renderer-less descendants.
std::vector<ParticleSystem*> DrawnSystems(ParticleSystem& system)
{
    // The list is built anew on each call. A count taken from it sizes the arrays of a later draw,
    // so the hierarchy and the particles must not change between the two.
    std::vector<ParticleSystem*> systems{&system};
    if (const Transform* transform = TransformOf(system))
        CollectDescendants(*transform, systems);
    return systems;
}

// The frame a local-space system simulates in: its transform's position and
// rotation. The transform's scale is already in the particles (the shape
// scales their start offsets) and is left out of the bounds, so drawing
// with it would scale the particles twice and draw them beyond their bounds.
Matrix4x4f LocalToWorld(const ParticleSystem& system)
{
    const Transform* transform = TransformOf(system);
    return transform != nullptr ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f();
}

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out = a;
    out *= b;
    return out;
}

VertexDeclaration* QuadDeclaration(GfxDevice& device, const VertexChannelBindings& channels)
{
    return GetMeshVertexFormatManager()
        .GetDefaultVertexFormat(ParticleSystemRenderer::kQuadChannels)
        ->GetVertexDeclaration(device, channels.sourceMask);
}

// Temporary memory for a gathered buffer, freed with the scope.
class TemporaryBlock
{
public:
    explicit TemporaryBlock(size_t bytes)
        : m_Block(AllocateMemory(std::max<size_t>(bytes, 1), 16, kMemTempAlloc, 0, __FILE__, __LINE__))
    {
    }
    // Must name the same memory label as the allocation. Copying is ruled out because two owners
    // would free the block twice.
    ~TemporaryBlock() { FreeMemory(m_Block, kMemTempAlloc); }
    TemporaryBlock(const TemporaryBlock&) = delete;
    TemporaryBlock& operator=(const TemporaryBlock&) = delete;
    void* Get() const { return m_Block; }

private:
    void* m_Block;
};

// Copies the systems' particles one after another into `gathered`, all in
// world space, and fills their ranges of the render arrays.
void GatherParticles(const std::vector<ParticleSystem*>& systems, ParticleBuffer& gathered,
                     ParticleRenderArrays& arrays, bool withAxis)
{
    // The next free place in the gathered buffer: counts of 3, 0 and 5 fill the ranges 0 to 3 and
    // 3 to 8.
    size_t at = 0;
    for (ParticleSystem* system : systems)
    {
        ParticleBuffer& own = system->GetParticles();
        const size_t n = own.GetParticleCount();
        if (n == 0)
            continue;
        gathered.CopyFrom(own, at, withAxis, false);
        // World-space systems are copied as they are. For the others only the copy is transformed,
        // so the system's own buffer stays in its local frame for the next update.
        if (system->GetSettings().moveWithTransform)
        {
            const Matrix4x4f m = LocalToWorld(*system);
            for (size_t i = at; i < at + n; ++i)
            {
                gathered.position[i] = m.MultiplyPoint3(gathered.position[i]);
                // Velocities and axes are directions: they take the rotation but not the
                // translation.
                gathered.velocity[i] = m.MultiplyVector3(gathered.velocity[i]);
                gathered.animatedVelocity[i] = m.MultiplyVector3(gathered.animatedVelocity[i]);
                if (withAxis)
                    gathered.axisOfRotation[i] = m.MultiplyVector3(gathered.axisOfRotation[i]);
            }
        }
        // Each system evaluates its own range, because colours and sizes depend on that system's
        // modules.
        system->EvaluateRenderData(gathered, arrays, at, at + n);
        at += n;
    }
}
} // namespace ParticleRendererDetail

namespace PR = ParticleRendererDetail;

// Returns false and leaves `out` untouched when there is no render manager or no current camera.
// The view matrix comes from the device, the other values from the camera.
bool GetParticleRenderCamera(GfxDevice& device, ParticleRenderCamera& out)
{
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return false;
    out.view = device.GetViewMatrix();
    out.farClip = camera->GetFar();
    out.farPlaneWorldWidth = camera->GetFarPlaneWorldWidth();
    out.orthographic = camera->GetOrthographic();
    out.velocity = camera->GetVelocity();
    return true;
}

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelIdentifier label, int mode)
    : Renderer(kRendererParticleSystem, label, mode)
{
    for (MeshSlot& slot : m_Slots)
        slot.node.SetData(this);
}

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

void ParticleSystemRenderer::RegisterClass()
{
    RegisterClassAfterBase<ParticleSystemRenderer, Renderer>("ParticleSystemRenderer", false);
}

void ParticleSystemRenderer::InitializeClass()
{
    // Sends a mesh's deletion to OnMeshDeleted, which reaches the renderers linked as users of
    // that mesh.
    RegisterMessageCallback(kClassID, kOnDidModifyMeshDelete, PR::OnMeshDeleted, Mesh::kClassID);
}

template<class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    // The strings name the stored values, so renaming one cuts off data saved under the old name.
    // The slots are not stored; AwakeAfterLoad rebuilds them from the mesh references.
    transfer.Transfer(m_Quads.renderMode, "m_RenderMode");
    transfer.Transfer(m_Quads.maxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_Quads.cameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_Quads.velocityScale, "m_VelocityScale");
    transfer.Transfer(m_Quads.lengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_Quads.normalDirection, "m_NormalDirection");
    transfer.Transfer(m_SortMode, "m_SortMode");
    // The first mesh is stored without an index; the numbering starts with the second.
    transfer.Transfer(m_Meshes[0], "m_Mesh");
    transfer.Transfer(m_Meshes[1], "m_Mesh1");
    transfer.Transfer(m_Meshes[2], "m_Mesh2");
    transfer.Transfer(m_Meshes[3], "m_Mesh3");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(ParticleSystemRenderer)

void ParticleSystemRenderer::ResetToDefaults()
{
    Renderer::ResetToDefaults();
    m_Quads = ParticleQuadSettings();
    m_SortingFudge = 0.0f;
    m_SortMode = kParticleSortNone;
    for (PPtr<Mesh>& mesh : m_Meshes)
        mesh = nullptr;
    m_LocalAABB = AABB::zero;
}

void ParticleSystemRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    // Negative values and NaN become 0. The direction below is clamped likewise: 1.5 gives 1 and
    // NaN gives 0.
    m_Quads.maxParticleSize = NonNegativeOrZero(m_Quads.maxParticleSize);
    m_Quads.normalDirection = ClampOrLow(m_Quads.normalDirection, 0.0f, 1.0f);
}

void ParticleSystemRenderer::AwakeAfterLoad(int mode)
{
    Renderer::AwakeAfterLoad(mode);
    RebuildMeshSlots();
}

void ParticleSystemRenderer::CleanupBeforeDestroy()
{
    // The nodes are members of this object but hang in lists owned by the meshes, so they must be
    // unlinked before the object goes away.
    for (MeshSlot& slot : m_Slots)
        slot.node.RemoveFromList();
    Renderer::CleanupBeforeDestroy();
}

// Packs the usable meshes, those with exactly one submesh, into the front slots and copies their
// triangles. Meshes A, null, B, A give the slots A, B, A and an empty one.
void ParticleSystemRenderer::RebuildMeshSlots()
{
    int next = 0;
    // All slots are emptied before any is filled, so the test for an existing link below sees only
    // links made in this run.
    for (int j = 0; j < kMeshSlots; ++j)
    {
        m_Slots[j].mesh = nullptr;
        m_Slots[j].node.RemoveFromList();
        m_Slots[j].triangles.clear();
    }
    for (int j = 0; j < kMeshSlots; ++j)
    {
        Mesh* mesh = m_Meshes[j];
        if (mesh == nullptr || mesh->GetSubMeshCount() != 1)
            continue;
        MeshSlot& slot = m_Slots[next++];
        slot.mesh = mesh;
        CopySubMeshTriangles(*mesh, 0, slot.triangles);
        // A mesh used in several slots is linked once, through the first of them. One link is
        // enough because DidDeleteMesh goes through all slots and compares the mesh.
        bool linked = false;
        for (int k = 0; k < next - 1; ++k)
            linked = linked || (m_Slots[k].mesh == mesh && m_Slots[k].node.IsInList());
        if (!linked)
            mesh->AddObjectUser(slot.node);
    }
}

// Leaves a gap with a null mesh instead of moving the later slots up; the next RebuildMeshSlots
// packs them again.
void ParticleSystemRenderer::DidDeleteMesh(const Mesh* mesh)
{
    for (MeshSlot& slot : m_Slots)
        if (slot.mesh == mesh)
        {
            slot.mesh = nullptr;
            slot.node.RemoveFromList();
        }
}

ParticleSystem* ParticleSystemRenderer::GetParticleSystem() const
{
    Kyvex::GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? PR::SystemOf(*gameObject) : nullptr;
}

void ParticleSystemRenderer::BecameVisible()
{
    Renderer::BecameVisible();
    // Uncull returns at once for a system that was not culled, so no test is needed here.
    if (ParticleSystem* system = GetParticleSystem())
        system->Uncull();
}

void ParticleSystemRenderer::BecameInvisible()
{
    Renderer::BecameInvisible();
    ParticleSystem* system = GetParticleSystem();
    // Only a procedural system may sleep, since Uncull recreates its state by simulating to the
    // missed time. The test for culled keeps a second call from overwriting the recorded cull
    // time.
    if (system != nullptr && GetSceneHandle() != -1 && !system->GetState().culled && system->IsProcedural())
        system->Cull();
}

// Only stores the box and asks for an update; UpdateLocalAABB later hands it to the transform
// info.
void ParticleSystemRenderer::SetLocalAABB(const AABB& box)
{
    m_LocalAABB = box;
    SetDirty();
    SetQueuedForUpdate(true);
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_TransformInfo.localAABB = m_LocalAABB;
}

void ParticleSystemRenderer::UpdateTransformInfo()
{
    Renderer::UpdateTransformInfo();
    // Replaces the world box with one made from position and rotation alone. The scale is left out
    // as in LocalToWorld, so that box and drawn particles agree.
    if (const Transform* transform = PR::TransformOf(*this))
        TransformAABB(m_TransformInfo.localAABB, transform->GetPosition(), transform->GetRotation(),
                      m_TransformInfo.worldAABB);
}

void ParticleSystemRenderer::UpdateRenderer()
{
    // While a system is present the renderer stays queued, since particles can change its bounds
    // without the transform moving. Without one it leaves the queue.
    if (GetParticleSystem() != nullptr)
        SetDirty();
    else
        SetQueuedForUpdate(false);
    Renderer::UpdateRenderer();
}

// Gives the union of the drawn systems' boxes in the renderer's own frame. The own local-space box
// is taken as it is, a world-space box is turned into this frame, and a local-space descendant's
// box goes through world space first. Unrotated, a child at x = 5 with a box from -1 to 1 covers 4
// to 6 in the world and 2 to 4 for a renderer at x = 2.
void ParticleSystemRenderer::ComputeCombinedBounds(ParticleSystem& system, AABB& out) const
{
    const Transform* transform = PR::TransformOf(*this);
    MinMaxAABB combined;
    bool first = true;
    for (ParticleSystem* drawn : PR::DrawnSystems(system))
    {
        AABB box = drawn->GetState().bounds.ToAABB();
        // A local-space descendant's box lies in its own frame, which is the
        // renderer's only for the renderer's own system.
        const Transform* frame = drawn->GetSettings().moveWithTransform && drawn != &system ? PR::TransformOf(*drawn)
                                                                                            : nullptr;
        if (frame != nullptr)
        {
            AABB world;
            TransformAABB(box, frame->GetPosition(), frame->GetRotation(), world);
            box = world;
        }
        if ((!drawn->GetSettings().moveWithTransform || frame != nullptr) && transform != nullptr)
        {
            AABB local;
            InverseTransformAABB(box, transform->GetPosition(), transform->GetRotation(), local);
            box = local;
        }
        const MinMaxAABB corners(box);
        // The first box is taken alone; merging it with the initial value of `combined` could
        // stretch the result.
        combined = first ? corners : MinMaxAABB(Min(combined.m_Min, corners.m_Min), Max(combined.m_Max, corners.m_Max));
        first = false;
    }
    out = combined.ToAABB();
}

void ParticleSystemRenderer::EnsureAxisOfRotation(ParticleSystem& system) const
{
    for (ParticleSystem* drawn : PR::DrawnSystems(system))
        drawn->EnsureAxisOfRotation();
}

size_t ParticleSystemRenderer::CountParticlesForRendering() const
{
    ParticleSystem* system = GetParticleSystem();
    if (system == nullptr)
        return 0;
    size_t count = 0;
    for (ParticleSystem* drawn : PR::DrawnSystems(*system))
        count += drawn->GetParticleCount();
    return count;
}

void ParticleSystemRenderer::Render(GfxDevice& device, int, const VertexChannelBindings& channels)
{
    // The jobs write the particles that are read below, so they must be finished before anything
    // is counted or drawn.
    ParticleSystemSyncJobs();
    ParticleRenderCamera camera;
    if (GetParticleRenderCamera(device, camera))
        RenderWithCamera(device, channels, camera);
}

void ParticleSystemRenderer::RenderMultiple(GfxDevice& device, const BatchRun& run,
                                            const VertexChannelBindings& channels)
{
    ParticleSystemSyncJobs();
    ParticleRenderCamera camera;
    if (GetParticleRenderCamera(device, camera))
        RenderMultipleWithCamera(device, run, channels, camera);
}

void ParticleSystemRenderer::RenderWithCamera(GfxDevice& device, const VertexChannelBindings& channels,
                                              const ParticleRenderCamera& camera)
{
    // RenderParticles dereferences the system without a test, so each path to it has to rule out
    // null first.
    if (GetParticleSystem() == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        device.SetShaderPropertyBlock(*m_CustomProperties);
    const size_t count = CountParticlesForRendering();
    if (count > 0)
        RenderParticles(device, channels, camera, nullptr, count);
}

// Collects consecutive renderers as long as their quads fit into one chunk, and draws each such
// group with one call in the order of the run. With a limit of 100, counts of 60, 30 and 20 give a
// draw of 90 and one of 20.
void ParticleSystemRenderer::RenderMultipleWithCamera(GfxDevice& device, const BatchRun& run,
                                                      const VertexChannelBindings& channels,
                                                      const ParticleRenderCamera& camera)
{
    struct Entry
    {
        ParticleSystemRenderer* renderer;
        size_t count;
    };
    std::vector<Entry> entries;
    size_t total = 0;
    auto drawRun = [&]() {
        if (entries.empty())
            return;
        // One draw covers the whole group, so the first renderer's properties apply to all of it.
        if (const ShaderPropertyBlock* block = entries.front().renderer->m_CustomProperties)
            device.SetShaderPropertyBlock(*block);
        DynamicVBO& vbo = device.GetDynamicVBO();
        DynamicVBOChunk chunk;
        const uint32_t vertices = uint32_t(4 * total);
        // Without a chunk the group is not drawn, but the list is still emptied so that the next
        // group starts afresh.
        if (vbo.GetChunk(sizeof(ParticleVertex), vertices, 0, kPrimitiveQuads, chunk))
        {
            auto* out = static_cast<ParticleVertex*>(chunk.vertices);
            for (const Entry& entry : entries)
            {
                entry.renderer->RenderParticles(device, channels, camera, out, entry.count);
                // Each renderer fills its own slice, four vertices per particle: counts of 3 and 5
                // write from vertices 0 and 12, 32 in all.
                out += 4 * entry.count;
            }
            vbo.ReleaseChunk(chunk, vertices, 0);
            // The quads of different systems are already in world space when written, hence no
            // further transform.
            device.SetWorldMatrix(Matrix4x4f());
            vbo.DrawChunk(chunk, channels, PR::QuadDeclaration(device, channels), 0, 0, 0, 0, 0);
            if (entries.size() >= 2)
                device.AddBatchStats(int(2 * total), int(vertices), int(entries.size()));
        }
        entries.clear();
        total = 0;
    };
    for (uint32_t k = 0; k < run.count; ++k)
    {
        auto* renderer = static_cast<ParticleSystemRenderer*>(
            const_cast<BaseRenderer*>(run.instances[k].renderer));
        if (renderer->GetParticleSystem() == nullptr)
            continue;
        const size_t count = renderer->CountParticlesForRendering();
        if (count == 0)
            continue;
        if (total + count <= kMaxQuadsPerChunk)
        {
            entries.push_back({renderer, count});
            total += count;
            continue;
        }
        // The pending group is drawn first, so that the order of the run is kept. A renderer too
        // large for one chunk then draws alone, and RenderParticles splits it.
        drawRun();
        if (count > kMaxQuadsPerChunk)
            renderer->RenderWithCamera(device, channels, camera);
        else
        {
            entries.push_back({renderer, count});
            total = count;
        }
    }
    drawRun();
}

// `count` must be the current, non-zero result of CountParticlesForRendering. With a target, quads
// go into the caller's chunk, which must have room for 4 x count vertices, and the caller draws
// them; without one this method gets and draws its own chunks.
void ParticleSystemRenderer::RenderParticles(GfxDevice& device, const VertexChannelBindings& channels,
                                             const ParticleRenderCamera& camera, ParticleVertex* target, size_t count)
{
    if (m_Quads.renderMode < kParticleRenderBillboard || m_Quads.renderMode > kParticleRenderMesh)
    {
        // Nothing to draw: a shared chunk's share stays blank.
        if (target != nullptr)
            std::memset(static_cast<void*>(target), 0, count * 4 * sizeof(ParticleVertex));
        return;
    }
    ParticleSystem& system = *GetParticleSystem();
    const bool meshes = m_Quads.renderMode == kParticleRenderMesh;
    const std::vector<ParticleSystem*> systems = PR::DrawnSystems(system);
    if (meshes)
        EnsureAxisOfRotation(system);

    // Compares particles, not systems: descendants that hold none leave the total equal to the own
    // count, and the cheaper direct path is taken.
    const bool gathered = count > system.GetParticleCount();
    ParticleBuffer gatheredBuffer;
    // Declared outside the branch because the gathered buffer lives in this memory until the
    // drawing is done.
    std::unique_ptr<PR::TemporaryBlock> block;
    ParticleBuffer* buffer = &system.GetParticles();
    Matrix4x4f world;
    ParticleRenderArrays arrays;
    arrays.count = count;
    arrays.color.resize_uninitialized(count);
    arrays.size.resize_uninitialized(count);
    if (!gathered)
    {
        if (system.GetSettings().moveWithTransform)
            world = PR::LocalToWorld(system);
        if (system.GetUVModule().enabled)
            arrays.sheetFrame.resize_initialized(count, 0.0f);
        // Sorted before the evaluation, so the arrays are filled in sorted order and need no
        // sorting of their own. The positions may be local, so the sort matrix includes `world`.
        SortParticles(*buffer, nullptr, m_SortMode, PR::Multiply(camera.view, world));
        system.EvaluateRenderData(*buffer, arrays, 0, count);
    }
    else
    {
        if (meshes)
            gatheredBuffer.SetUsesAxisOfRotation();
        block = std::make_unique<PR::TemporaryBlock>(count * ParticleBuffer::kMaxBytesPerParticle);
        gatheredBuffer.AttachExternalMemory(block->Get(), count);
        PR::GatherParticles(systems, gatheredBuffer, arrays, meshes);
        buffer = &gatheredBuffer;
        // Here the arrays were already filled while gathering, so they are passed along to be
        // reordered with the particles. The positions are in world space, and the view matrix
        // alone is enough.
        SortParticles(*buffer, &arrays, m_SortMode, camera.view);
    }

    int tilesX, tilesY;
    // The tiles come from the renderer's own system and apply to gathered descendants too.
    system.GetUVTiles(tilesX, tilesY);
    if (meshes)
    {
        ParticleMeshSlots slots;
        for (int j = 0; j < kMeshSlots; ++j)
        {
            // May be null, either for an unused slot or after the mesh was deleted.
            slots.meshes[j] = m_Slots[j].mesh;
            slots.triangles[j] = &m_Slots[j].triangles;
        }
        DrawMeshParticles(device, channels, slots, *buffer, arrays, world, tilesX, tilesY);
        return;
    }
    const UVModule& sheet = system.GetUVModule();
    const ParticleQuadWriter writer(m_Quads, camera, world, tilesX, tilesY, sheet.enabled && sheet.animationType == 1);
    if (target != nullptr)
    {
        writer.Write(*buffer, arrays, 0, count, target);
        return;
    }
    device.SetWorldMatrix(Matrix4x4f());
    DynamicVBO& vbo = device.GetDynamicVBO();
    VertexDeclaration* declaration = PR::QuadDeclaration(device, channels);
    // Splits the particles over as many chunks as needed: with a limit of 100, a count of 250
    // gives draws of 100, 100 and 50. If a chunk cannot be had, the rest is left out.
    for (size_t from = 0; from < count;)
    {
        const size_t n = std::min(count - from, kMaxQuadsPerChunk);
        DynamicVBOChunk chunk;
        if (!vbo.GetChunk(sizeof(ParticleVertex), uint32_t(4 * n), 0, kPrimitiveQuads, chunk))
            return;
        writer.Write(*buffer, arrays, from, from + n, static_cast<ParticleVertex*>(chunk.vertices));
        vbo.ReleaseChunk(chunk, uint32_t(4 * n), 0);
        vbo.DrawChunk(chunk, channels, declaration, 0, 0, 0, 0, 0);
        from += n;
    }
}
