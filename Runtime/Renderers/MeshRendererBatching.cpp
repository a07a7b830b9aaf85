// The services through which batched mesh drawing (in the graphics device
// library) reaches renderers and meshes, and the player module of the mesh
// and renderer classes.
#include <algorithm>

#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/LineRenderer.h"
#include "Runtime/Renderers/GIMetaPassRendering.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/PrimitiveGraphics.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/SkinnedMeshUpdate.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Renderers/TrailRenderer.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"

namespace
{
// The services receive const meshes, but Mesh::GetMeshBuffers is not const. Casting this way is
// valid as long as the mesh object itself was not created const.
Mesh& Writable(const Mesh* mesh) { return const_cast<Mesh&>(*mesh); }

// Holds no state: each call forwards to the renderer or mesh it is given, so a single instance can
// serve all devices.
class MeshRendererBatchingServices : public BatchedMeshServices
{
public:
    const Mesh* GetRendererMesh(const BaseRenderer* renderer) const override { return renderer->GetMesh(); }
    int GetStaticBatchID(const BaseRenderer* renderer) const override { return renderer->GetStaticBatchMeshID(); }
    const Mesh* GetAdditionalVertexStreams(const BaseRenderer* renderer) const override
    {
        // Additional streams exist on MeshRenderer alone among the types asked here, so the
        // renderer type is tested before the downcast; other types report none.
        return renderer->GetRendererType() == kRendererMesh
                   ? static_cast<const MeshRenderer*>(renderer)->GetAdditionalVertexStreams()
                   : nullptr;
    }
    const ShaderPropertyBlock* GetPropertyBlock(const BaseRenderer* renderer) const override
    {
        return renderer->GetCustomProperties();
    }
    bool GetMeshBuffers(GfxDevice& device, const Mesh* mesh, MeshBuffers& buffers, uint32_t channelMask,
                        const Mesh* additionalStreams) const override
    {
        return Writable(mesh).GetMeshBuffers(device, buffers, channelMask, const_cast<Mesh*>(additionalStreams));
    }
    int GetSubMeshCount(const Mesh* mesh) const override { return static_cast<int>(mesh->GetSubMeshCount()); }
    DrawBuffersRange GetSubMeshRecord(const Mesh* mesh, int subMesh) const override
    {
        // Returns the sub-mesh as recorded, whereas GetSubMeshDrawRange below lets the mesh choose
        // the range according to tessellation. The index must not be negative, since the cast
        // would make it a huge one.
        const SubMesh& record = mesh->GetSubMesh(static_cast<size_t>(subMesh));
        // Values are bound by position, so this list has to follow the field order of
        // DrawBuffersRange; swapping two integer fields there would still compile and mix them up
        // here.
        return {record.topology,    record.firstByte,   record.indexCount, record.baseVertex,
                record.firstVertex, record.vertexCount, record.spare};
    }
    DrawBuffersRange GetSubMeshDrawRange(const Mesh* mesh, int subMesh, bool tessellation) const override
    {
        return mesh->GetSubMeshForDraw(subMesh, tessellation);
    }
    const uint16_t* GetSubMeshIndices16(const Mesh* mesh, int subMesh) const override
    {
        return mesh->GetSubMeshIndices16(static_cast<size_t>(subMesh));
    }
    void GetVertexDataLayout(const Mesh* mesh, GfxVertexDataLayout& layout) const override
    {
        const VertexData& data = mesh->GetVertexData();
        // Channel and stream descriptions are copied into the layout, but the vertex bytes are
        // not: layout.data points into the mesh's own storage and is good only while that storage
        // stays in place.
        std::copy(data.GetChannels(), data.GetChannels() + kVertexChannelCount, layout.channels);
        for (int s = 0; s < kMaxVertexStreams; ++s)
            layout.streams[s] = {data.GetStream(s).channelMask, data.GetStream(s).offset, data.GetStream(s).stride};
        layout.data = data.GetDataPtr();
        layout.vertexCount = data.GetVertexCount();
    }
    // Every device here copies the vertices while the batch is built, so no
    // reference is held past the call (a held one could not be released:
    // the direct devices do not release shared data).
    GfxThreadSharedObject* AcquireSharedMeshData(const Mesh*) const override { return nullptr; }
    uint32_t BuildSingleStreamChannelLayout(uint32_t channelMask, const ChannelInfo* source,
                                            ChannelInfo* layout) const override
    {
        VertexChannelsLayout formats;
        // Only format and dimension are taken over. The source's stream and offset are left
        // behind, because the channels are about to be packed together into one stream.
        for (int i = 0; i < kVertexChannelCount; ++i)
            formats.channels[i] = {source[i].format, source[i].dimension};
        // Channels the source lacks are masked out: a request for 0x0D (channels 0, 2 and 3) on a
        // source with channels 0 and 2 (0x05) lays out 0x05. The leading :: picks the free
        // function; the plain name would find this member instead.
        return ::BuildSingleStreamChannelLayout(channelMask & ChannelsPresent(source), formats, layout);
    }
    const MeshVertexFormat* GetVertexFormat(const ChannelInfo* layout) const override
    {
        // The format belongs to the manager, which keeps one per layout, so callers neither own
        // nor free it.
        return GetMeshVertexFormatManager().GetVertexFormat(layout);
    }

private:
    // Gives one bit per valid channel, bit i for channel i: valid channels 0 and 3 make 1 + 8 =
    // 0x09.
    static uint32_t ChannelsPresent(const ChannelInfo* channels)
    {
        uint32_t mask = 0;
        for (int i = 0; i < kVertexChannelCount; ++i)
            if (channels[i].IsValid())
                mask |= 1u << i;
        return mask;
    }
};
} // namespace

void InstallMeshRendererBatchingServices()
{
    // Static because its address is handed out and has to stay valid after this function returns;
    // a repeated call installs the same object again.
    static MeshRendererBatchingServices services;
    SetBatchedMeshServices(&services);
}

void RegisterRendererClasses()
{
    // The callbacks go by position: register, initialise, a slot left null throughout this
    // function, and clean up. Null stands where a class has no such step.
    RegisterClassCallbacks(Renderer::kClassID, Renderer::RegisterClass, Renderer::InitializeClass,
                           nullptr, Renderer::CleanupClass);
    // MeshRenderer::InitializeClass hooks up the mesh messages. Without it, renderers would not
    // hear of edited or deleted meshes and would keep a stale cached pointer.
    RegisterClassCallbacks(MeshRenderer::kClassID, MeshRenderer::RegisterClass, MeshRenderer::InitializeClass, nullptr,
                           nullptr);
    // Initialising MeshFilter registers its field rename and the callback that hands the mesh to a
    // renderer added later.
    RegisterClassCallbacks(MeshFilter::kClassID, MeshFilter::RegisterClass, MeshFilter::InitializeClass, nullptr,
                           nullptr);
    RegisterClassCallbacks(BillboardAsset::kClassID, BillboardAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(BillboardRenderer::kClassID, BillboardRenderer::RegisterClass,
                           BillboardRenderer::InitializeClass, nullptr, BillboardRenderer::CleanupClass);
    RegisterClassCallbacks(LODGroup::kClassID, LODGroup::RegisterClass, LODGroup::InitializeClass, nullptr, nullptr);
    RegisterClassCallbacks(SkinnedMeshRenderer::kClassID, SkinnedMeshRenderer::RegisterClass,
                           SkinnedMeshRenderer::InitializeClass, nullptr, SkinnedMeshRenderer::CleanupClass);
    RegisterClassCallbacks(SpriteRenderer::kClassID, SpriteRenderer::RegisterClass, SpriteRenderer::InitializeClass,
                           nullptr, SpriteRenderer::CleanupClass);
    RegisterClassCallbacks(LineRenderer::kClassID, LineRenderer::RegisterClass, LineRenderer::InitializeClass, nullptr,
                           nullptr);
    RegisterClassCallbacks(TrailRenderer::kClassID, TrailRenderer::RegisterClass, TrailRenderer::InitializeClass,
                           nullptr, nullptr);
}

void RegisterMeshRendererModule()
{
    // The lambda is only stored here and runs when the lifecycle registers classes; the installs
    // after it take effect at once.
    GetModuleLifecycleCallbacks().registerClasses.Register([] {
        // Mesh and Material are not covered by RegisterRendererClasses, so code that calls that
        // function directly has to register these two itself.
        RegisterClassCallbacks(Mesh::kClassID, Mesh::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(Kyvex::Material::kClassID, Kyvex::Material::RegisterClass, Kyvex::Material::InitializeClass,
                               nullptr, Kyvex::Material::CleanupClass);
        RegisterRendererClasses();
    });
    InstallMeshRendererBatchingServices();
    // Realtime GI draws its systems' albedo and emission with the meta passes.
    InstallGIMetaPassRenderer();
    // Stores the function's address for the player loop to call; no skinned mesh is updated here.
    GetPlayerLoopServices().updateSkinnedMeshes = UpdateAllSkinnedMeshesForRendering;
    // Primitives made by scripts get their built-in meshes and material here.
    InstallPrimitiveGraphics();
}
