#pragma once
// BillboardBatchManager: the engine-wide service that draws billboard
// assets. Billboard renderers and terrain trees register the assets they
// show; the manager keeps one entry per asset with its own copy of the
// drawing data, groups up to four assets with equivalent materials (at most
// 32 images together) into a batch, and builds per batch two hidden
// materials (one for renderers, one for trees): a copy of the members'
// material plus each member's size, image count and atlas rectangles.
// Before each camera renders it drops unused entries, follows changes of
// the assets and sets the camera's facing properties. Draws are one
// instance from a dynamic-buffer chunk, or many instances of one batch
// through the device's dynamic batching; both write the 40-byte billboard
// vertex (instance position, slot word as colour, asset vertex as uv0,
// width scale, height scale, rotation and a fourth value as uv1).
//
// Threading: main thread. The device may replay batched draws later, so an
// entry's data copy is released or replaced only after the CPU fence of the
// last batched draw that read it.
// Ownership: one manager from CreateBillboardBatchManager to its destroy;
// it owns the entries' data copies and the batch materials.
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"

class BillboardAsset;
class Camera;
class GfxDevice;
class MeshVertexFormat;
struct VertexChannelBindings;
namespace Kyvex
{
class Material;
}

// The drawing data of one asset (the manager's own copy).
struct BillboardImageData
{
    float width = 0.0f, bottom = 0.0f, height = 0.0f;
    std::vector<Vector4f> imageTexCoords;
    std::vector<uint8_t> rotated;
    std::vector<Vector2f> vertices;
    std::vector<uint16_t> indices;
    int32_t material = 0; // instance ID

    size_t GetImageCount() const { return imageTexCoords.size(); }
};

struct BillboardBatchEntry
{
    int32_t asset = 0; // instance ID, 0: free entry
    int32_t references = 0;
    BillboardImageData data;
    int fence = 0;      // CPU fence of the last batched draw of the data, 0 none
    uint32_t hash = 0;  // ComputeBillboardImageHash of the data
    int batch = -1;     // -1: not placed
};

struct BillboardBatch
{
    static constexpr int kSlots = 4;
    uint32_t key = 0;
    Kyvex::Material* rendererMaterial = nullptr;
    Kyvex::Material* treeMaterial = nullptr;
    bool rendererDirty = true, treeDirty = true;
    int slots[kSlots] = {-1, -1, -1, -1}; // entry indices
    bool inUse = false;
};

// CRC-32 of width, height, bottom, the rectangles and the rotated flags.
uint32_t ComputeBillboardImageHash(const BillboardImageData& data);
// A hash of the material's shader, keywords and saved properties with the
// 40 per-batch vectors taken as zero (the material itself is not written);
// 0 for none.
uint32_t ComputeBillboardMaterialKey(const Kyvex::Material* material);
// The billboard vertex layout (mask 29, uv1 of four floats, 40 bytes).
const MeshVertexFormat& GetBillboardVertexFormat();
// Indices (offset by the running base vertex) and vertices of `instances`
// (8 floats each, the slot in the top byte of the fourth word), each drawing
// the data of its slot.
void BuildBillboardGeometry(uint8_t* vertexOut, uint16_t* indexOut, uint32_t baseVertex,
                            const BillboardImageData* const slots[4], const float* instances, size_t instanceCount);

class BillboardBatchManager
{
public:
    static constexpr size_t kMaxImagesPerBatch = 32;
    static constexpr uint32_t kVertexStride = 40;
    static constexpr uint32_t kChannelMask = 29;

    BillboardBatchManager();
    ~BillboardBatchManager();

    int AddBillboard(int32_t assetID);
    void ReleaseBillboard(int entry);
    Kyvex::Material* GetRendererMaterial(int entry);
    Kyvex::Material* GetTreeMaterial(int entry);
    const BillboardImageData* GetEntryData(int entry) const;
    const BillboardBatchEntry* GetEntry(int entry) const;
    const BillboardBatch* GetBatch(int batch) const;
    size_t GetBatchCount() const { return m_Batches.size(); }

    void ApplyProperties(GfxDevice& device, const ShaderPropertyBlock* rendererBlock);
    void DrawSingle(GfxDevice& device, const VertexChannelBindings& channels, int entry, float widthScale,
                    float heightScale, float rotation, float fourth);
    bool BeginBatch(const Kyvex::Material* material, const VertexChannelBindings& channels);
    bool AddInstance(int entry, const Vector3f& position, float widthScale, float heightScale, float rotation,
                     float fourth);
    void FlushBatch(GfxDevice& device);

    // Before a camera renders: collect, sync with the assets, set the
    // properties of the camera with `cameraToWorld`.
    void PrepareCamera(const Matrix4x4f& cameraToWorld);
    void CollectUnused();
    void SyncWithAssets();
    // Before the engine deletes every object at shutdown: deletes the batch
    // materials while they are still the manager's (afterwards they would be
    // gone and the manager's pointers dangling) and unplaces every entry.
    // Entries keep their asset and references, so the releases of renderers
    // destroyed later still balance.
    void ReleaseBatchMaterials();
    const ShaderPropertyBlock& GetCameraProperties() const { return m_CameraProperties; }
    // The facing properties of a camera with camera-to-world matrix `m`.
    static void SetCameraProperties(ShaderPropertyBlock& block, const float cameraToWorld[16]);

private:
    bool PlaceEntry(int entry);
    void RemoveFromBatch(int entry);
    void BuildBatchMaterial(BillboardBatch& batch, Kyvex::Material*& material);
    void CopyAssetData(BillboardBatchEntry& entry, const BillboardAsset* asset);
    void WaitForEntryFence(BillboardBatchEntry& entry);
    Kyvex::Material* GetBatchMaterial(int entry, bool tree);
    size_t ImagesOfOtherMembers(const BillboardBatch& batch, int entry) const;
    int AllocateEntry();
    int AllocateBatch();

    std::vector<BillboardBatchEntry> m_Entries;
    std::vector<BillboardBatch> m_Batches;
    ShaderPropertyBlock m_CameraProperties;
    bool m_FaceCameraPosition = false;
    int m_OpenBatch = -1;
    const VertexChannelBindings* m_OpenChannels = nullptr;
    std::vector<float> m_Instances; // 8 floats per instance
    uint64_t m_VertexTotal = 0, m_IndexTotal = 0;
};

// How the manager reads a camera (cameras live in a library above this one;
// the camera classes install it).
struct BillboardCameraHooks
{
    bool (*cameraToWorld)(Camera& camera, Matrix4x4f& matrix) = nullptr;
};
BillboardCameraHooks& GetBillboardCameraHooks();

// Made at engine initialisation; the manager runs before every camera render.
void CreateBillboardBatchManager();
void DestroyBillboardBatchManager();
BillboardBatchManager* GetBillboardBatchManagerPtr();
