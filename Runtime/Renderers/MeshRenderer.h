#pragma once
// MeshFilter holds the reference to a mesh asset (class 33) and pushes it to
// the MeshRenderer of its game object (class 23), which draws that mesh
// with its materials, one sub-mesh per material slot. The renderer caches
// the resolved mesh, is a user of it (so mesh edits reach it), takes its
// local bounds from it (the sub-mesh boxes of a static batch), and draws
// single sub-meshes or hands runs to the batched mesh drawing.
//
// Threading: main thread. Ownership: the object model owns both
// components; the renderer only points at its mesh.
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Renderer.h"

class MeshRenderer : public Renderer
{
public:
    static constexpr int kClassID = 23;
    MeshRenderer(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    static void InitializeClass();

    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;

    // A renderer under tree wind draws with its own wind properties, never in a batch.
    bool CanBatch() const override { return m_BatchingDisabled == 0 && m_WindEnabled == 0; }
    void Render(GfxDevice& device, int subMesh, const VertexChannelBindings& channels) override;
    void RenderMultiple(GfxDevice& device, const BatchRun& run, const VertexChannelBindings& channels) override;
    int GetStaticBatchMeshID() const override;
    uint32_t GetMeshInternalID() const override;
    Mesh* GetMesh() const override { return m_CachedMesh; }
    void UpdateLocalAABB() override;

    void SetSharedMeshID(int instanceID);
    int GetSharedMeshID() const { return m_Mesh.GetInstanceID(); }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    Mesh* GetAdditionalVertexStreams() const { return m_AdditionalVertexStreams.Resolve(); }
    void SetAdditionalVertexStreams(int instanceID) { m_AdditionalVertexStreams.SetInstanceID(instanceID); }
    void SetBatchingDisabled(bool disabled) { m_BatchingDisabled = disabled ? 1 : 0; }
    // Set by the Tree component while the renderer's wind is enabled.
    void SetWindEnabled(bool enabled) { m_WindEnabled = enabled ? 1 : 0; }
    bool IsWindEnabled() const { return m_WindEnabled != 0; }
    void UpdateCachedMesh();

    // Mesh messages.
    void MeshChanged();
    void MeshDeleted() { m_CachedMesh = nullptr; }

private:
    ListNode<Object> m_MeshUserNode;
    Mesh* m_CachedMesh = nullptr;
    PPtr<Mesh> m_Mesh;
    PPtr<Mesh> m_AdditionalVertexStreams;
    uint8_t m_BatchingDisabled = 0;
    uint8_t m_WindEnabled = 0;
};

class MeshFilter : public Kyvex::Component
{
public:
    static constexpr int kClassID = 33;
    MeshFilter(MemLabelIdentifier label, int mode) : Kyvex::Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    static void InitializeClass();

    void AwakeAfterLoad(int mode) override;
    void SetSharedMesh(int instanceID);
    int GetSharedMeshID() const { return m_Mesh.GetInstanceID(); }
    // The filter's own instance of its mesh (made on first call).
    Mesh* GetInstantiatedMesh();
    void AssignMeshToRenderer();

    // Called with the game object and the mesh whenever SetSharedMesh gives
    // the filter a mesh, and when the filter wakes or a component joins its
    // game object: the legacy particles' mesh emitter takes it too.
    // Null (the default) calls nothing.
    using SharedMeshListener = void (*)(Kyvex::GameObject& gameObject, int meshInstanceID);
    static void SetSharedMeshListener(SharedMeshListener listener);

private:
    PPtr<Mesh> m_Mesh;
};

// Installs the services through which batched mesh drawing reaches mesh
// renderers, intermediate renderers and meshes.
void InstallMeshRendererBatchingServices();
// The class callbacks of Renderer, MeshRenderer and MeshFilter (before the
// class registry is built).
void RegisterRendererClasses();
// The player's module: the mesh, material and renderer classes, and the
// batching services.
void RegisterMeshRendererModule();
