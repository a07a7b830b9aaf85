/*
 * Groups billboard assets whose materials have the same state into small batches, so that many
 * billboards can be drawn with one material. Adding an asset copies its data into a counted entry
 * and places that entry in a batch slot. Before a camera renders, unused entries are dropped, the
 * rest are compared with their assets, and the camera vectors are computed. Batch materials are
 * rebuilt on demand when dirty. Drawing opens a batch by its material, collects instances and
 * flushes them. The slot number ties an instance to its member's vectors in the material.
 */
#include "Runtime/Renderers/BillboardBatchManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/DefaultVertexFormat.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/MeshVertexFormat.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

namespace
{
BillboardBatchManager* gManager = nullptr;
constexpr float kTwoPi = 6.2831855f;
constexpr const char* kFaceCameraKeyword = "BILLBOARD_FACE_CAMERA_POS";

// The number in each name is a slot for the tree vectors and a running image position for the
// rectangles. BuildBatchMaterial indexes the last array up to kMaxImagesPerBatch, so it must hold
// at least that many.
struct PropertyNames
{
    int32_t tangent, normal, angle, treeInfo[4], treeSize[4], imageTexCoords[32];
    PropertyNames()
    {
        tangent = FastPropertyName::GetOrCreateIndex("_BillboardTangent");
        normal = FastPropertyName::GetOrCreateIndex("_BillboardNormal");
        angle = FastPropertyName::GetOrCreateIndex("_CameraXZAngle");
        for (int i = 0; i < 4; ++i)
        {
            treeInfo[i] = FastPropertyName::GetOrCreateIndex(("_TreeInfo" + std::to_string(i)).c_str());
            treeSize[i] = FastPropertyName::GetOrCreateIndex(("_TreeSize" + std::to_string(i)).c_str());
        }
        for (int i = 0; i < 32; ++i)
            imageTexCoords[i] = FastPropertyName::GetOrCreateIndex(("_ImageTexCoords" + std::to_string(i)).c_str());
    }
    // The 40 vectors every batch sets per member.
    template<class Function>
    void ForEachBatchVector(Function&& function) const
    {
        for (int32_t name : treeInfo)
            function(name);
        for (int32_t name : treeSize)
            function(name);
        for (int32_t name : imageTexCoords)
            function(name);
    }
};

const PropertyNames& Names()
{
    // Made on the first call, so no property name is looked up during static initialization.
    static const PropertyNames names;
    return names;
}

bool FaceCameraPosition()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    // The level index is checked first, because GetCurrent is only asked for a level that exists.
    return settings != nullptr && settings->GetCurrentIndex() >= 0 && settings->GetCurrentIndex() < settings->GetLevelCount() && settings->GetCurrent().billboardsFaceCameraPosition;
}

// Said at every placement attempt: the asset is never drawn while it has too many.
void ReportTooManyImages(int32_t asset)
{
    ErrorStringObject(FormatString("Tree has too many billboard images (max %d).",
                                   int(BillboardBatchManager::kMaxImagesPerBatch)),
                      asset);
}

template<class T>
void Hash(uint32_t& crc, const T& value)
{
    // Raw bytes are hashed, so T has to be a plain value without padding; otherwise equal values
    // could give different results.
    crc = CRC32Update(crc, &value, sizeof(value));
}
} // namespace

// Covers the values that BuildBatchMaterial turns into vectors. `rotated` must already be as long
// as the image list, as CopyAssetData makes it, or the same asset could hash differently.
uint32_t ComputeBillboardImageHash(const BillboardImageData& data)
{
    uint32_t crc = CRC32Begin();
    Hash(crc, data.width);
    Hash(crc, data.height);
    Hash(crc, data.bottom);
    crc = CRC32Update(crc, data.imageTexCoords.data(), data.imageTexCoords.size() * sizeof(Vector4f));
    crc = CRC32Update(crc, data.rotated.data(), data.rotated.size());
    return CRC32End(crc);
}

// Materials with equal keys may share a batch. They may differ in the per-batch vectors, since
// those are overwritten for the batch anyway; 0 stands for no material.
uint32_t ComputeBillboardMaterialKey(const Kyvex::Material* material)
{
    if (material == nullptr)
        return 0;
    // The per-batch vectors read as zero, in a copy: the asset's material
    // is left as it is.
    std::map<int32_t, ColorRGBAf> colors = material->GetSavedProperties().m_Colors;
    // Names the material lacks are added as zero too, so a material with these vectors and one
    // without them get the same key.
    Names().ForEachBatchVector([&colors](int32_t name) { colors[name] = ColorRGBAf(0, 0, 0, 0); });
    uint32_t crc = CRC32Begin();
    Hash(crc, material->GetShaderInstanceID());
    const ShaderKeywordSet& keywords = material->GetShaderKeywordSet();
    crc = CRC32Update(crc, keywords.words, sizeof(keywords.words));
    for (const auto& [name, env] : material->GetSavedProperties().m_TexEnvs)
    {
        Hash(crc, name);
        Hash(crc, env.texture);
        crc = CRC32Update(crc, env.scale, sizeof(env.scale));
        crc = CRC32Update(crc, env.offset, sizeof(env.offset));
    }
    for (const auto& [name, value] : material->GetSavedProperties().m_Floats)
    {
        Hash(crc, name);
        Hash(crc, value);
    }
    // The map is walked in name order, so the order in which colours were set does not change the
    // key.
    for (const auto& [name, color] : colors)
    {
        Hash(crc, name);
        Hash(crc, color);
    }
    return CRC32End(crc);
}

const MeshVertexFormat& GetBillboardVertexFormat()
{
    static const MeshVertexFormat* format = [] {
        ChannelInfo channels[kVertexChannelCount];
        BuildDefaultVertexLayout(BillboardBatchManager::kChannelMask, channels);
        // Four components hold the two scales, the rotation and the last instance float, which
        // BuildBillboardGeometry writes from byte 24 on.
        channels[kShaderChannelTexCoord1].dimension = 4;
        return GetMeshVertexFormatManager().GetVertexFormat(channels);
    }();
    return *format;
}

// An instance is eight floats: position, a word with the slot in its top byte, width scale, height
// scale, rotation and a fourth value. Indices are written in one pass and vertices in a second;
// both walk the instances in the same order, which is what makes the index offsets right.
void BuildBillboardGeometry(uint8_t* vertexOut, uint16_t* indexOut, uint32_t baseVertex,
                            const BillboardImageData* const slots[4], const float* instances, size_t instanceCount)
{
    uint32_t base = baseVertex;
    for (size_t i = 0; i < instanceCount; ++i)
    {
        uint32_t word;
        // The float's bits are copied, not its value converted: 0x02000000 shifted right by 24 is
        // slot 2.
        std::memcpy(&word, instances + 8 * i + 3, 4);
        const BillboardImageData& data = *slots[word >> 24];
        // Indices are moved past the vertices of earlier instances: after one instance with four
        // vertices, index 2 becomes 6. The sum is cut to 16 bits, so the caller has to keep the
        // vertex total within 65536.
        for (uint16_t index : data.indices)
            *indexOut++ = uint16_t(index + base);
        base += uint32_t(data.vertices.size());
    }
    for (size_t i = 0; i < instanceCount; ++i)
    {
        const float* instance = instances + 8 * i;
        uint32_t word;
        std::memcpy(&word, instance + 3, 4);
        for (const Vector2f& vertex : slots[word >> 24]->vertices)
        {
            // Position and slot word take 16 bytes, the frame vertex 8 and the remaining instance
            // floats 16. No vertex is transformed here; the instance data is repeated with each
            // one instead.
            std::memcpy(vertexOut, instance, 16);
            std::memcpy(vertexOut + 16, &vertex, 8);
            std::memcpy(vertexOut + 24, instance + 4, 16);
            vertexOut += BillboardBatchManager::kVertexStride;
        }
    }
}

BillboardBatchManager::BillboardBatchManager() = default;

BillboardBatchManager::~BillboardBatchManager()
{
    // The batches own these material copies; the assets' own materials are not touched.
    for (BillboardBatch& batch : m_Batches)
    {
        DeleteSingleObject(batch.rendererMaterial);
        DeleteSingleObject(batch.treeMaterial);
    }
}

// An asset ID of 0 marks a free entry. Entries are reused in place and never shifted, because
// callers hold their indices. Growing the vector can move the entries, so references to them must
// not be kept across this call.
int BillboardBatchManager::AllocateEntry()
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].asset == 0)
            return int(i);
    m_Entries.emplace_back();
    return int(m_Entries.size() - 1);
}

int BillboardBatchManager::AllocateBatch()
{
    for (size_t i = 0; i < m_Batches.size(); ++i)
        if (!m_Batches[i].inUse)
        {
            // Released batches were reset to the default state, so their slots are empty when they
            // are taken again.
            m_Batches[i].inUse = true;
            return int(i);
        }
    m_Batches.emplace_back();
    m_Batches.back().inUse = true;
    return int(m_Batches.size() - 1);
}

void BillboardBatchManager::CopyAssetData(BillboardBatchEntry& entry, const BillboardAsset* asset)
{
    // Resetting first means a missing asset leaves no images, and PlaceEntry then refuses the
    // entry.
    entry.data = BillboardImageData();
    if (asset == nullptr)
        return;
    BillboardImageData& data = entry.data;
    data.width = asset->width;
    data.bottom = asset->bottom;
    data.height = asset->height;
    data.imageTexCoords = asset->imageTexCoords;
    data.rotated = asset->rotated;
    // Missing flags become 0, so rotated[i] can be read for each image i.
    data.rotated.resize(data.imageTexCoords.size(), 0);
    data.vertices = asset->vertices;
    data.indices = asset->indices;
    data.material = asset->material.GetInstanceID();
}

// Adding the same asset twice returns the same index with two references. The index is valid even
// when placement fails; SyncWithAssets tries again before a later camera.
int BillboardBatchManager::AddBillboard(int32_t assetID)
{
    if (assetID == 0)
        return -1;
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].asset == assetID)
        {
            ++m_Entries[i].references;
            return int(i);
        }
    const int index = AllocateEntry();
    BillboardBatchEntry& entry = m_Entries[size_t(index)];
    entry = BillboardBatchEntry();
    entry.asset = assetID;
    entry.references = 1;
    CopyAssetData(entry, InstanceIDToObjectOfClass<BillboardAsset>(assetID));
    PlaceEntry(index);
    return index;
}

void BillboardBatchManager::ReleaseBillboard(int entry)
{
    // Only the count drops here. The entry stays until CollectUnused runs, so adding the asset
    // again before then revives it together with its batch slot.
    if (entry >= 0 && size_t(entry) < m_Entries.size())
        --m_Entries[size_t(entry)].references;
}

// Leaves the entry itself out, so the result is the same whether or not it already sits in the
// batch.
size_t BillboardBatchManager::ImagesOfOtherMembers(const BillboardBatch& batch, int entry) const
{
    size_t images = 0;
    for (int slot : batch.slots)
        if (slot != -1 && slot != entry)
            images += m_Entries[size_t(slot)].data.GetImageCount();
    return images;
}

// Expects an entry that is in no batch, since it takes a slot without giving one up. Without a
// loaded material or any images the entry stays unplaced.
bool BillboardBatchManager::PlaceEntry(int index)
{
    BillboardBatchEntry& entry = m_Entries[size_t(index)];
    const Kyvex::Material* material = InstanceIDToObjectOfClass<Kyvex::Material>(entry.data.material);
    const size_t images = entry.data.GetImageCount();
    if (material == nullptr || images == 0)
        return false;
    if (images > kMaxImagesPerBatch)
    {
        ReportTooManyImages(entry.asset);
        return false;
    }
    const uint32_t key = ComputeBillboardMaterialKey(material);
    // The choice is kept as an index because AllocateBatch may grow m_Batches and move its
    // elements.
    int chosen = -1;
    for (size_t b = 0; b < m_Batches.size() && chosen == -1; ++b)
    {
        const BillboardBatch& batch = m_Batches[b];
        const bool hasEmptySlot = std::find(std::begin(batch.slots), std::end(batch.slots), -1) != std::end(batch.slots);
        // Beside members with 8 and 16 images, a new one fits only with at most kMaxImagesPerBatch
        // - 24 images, and only if a slot is empty. Failing that, a new batch is opened, which has
        // room because the entry's own count was checked above.
        if (batch.inUse && batch.key == key && hasEmptySlot &&
            ImagesOfOtherMembers(batch, index) + images <= kMaxImagesPerBatch)
            chosen = int(b);
    }
    if (chosen == -1)
    {
        chosen = AllocateBatch();
        m_Batches[size_t(chosen)].key = key;
    }
    BillboardBatch& batch = m_Batches[size_t(chosen)];
    // Both materials carry the vectors of all members, so a new member makes both outdated.
    batch.rendererDirty = batch.treeDirty = true;
    *std::find(std::begin(batch.slots), std::end(batch.slots), -1) = index;
    entry.batch = chosen;
    entry.hash = ComputeBillboardImageHash(entry.data);
    return true;
}

void BillboardBatchManager::RemoveFromBatch(int index)
{
    BillboardBatchEntry& entry = m_Entries[size_t(index)];
    if (entry.batch != -1)
    {
        BillboardBatch& batch = m_Batches[size_t(entry.batch)];
        *std::find(std::begin(batch.slots), std::end(batch.slots), index) = -1;
        // Remaining members need new materials, because their first-image positions can shift. An
        // empty batch is deleted with its materials and becomes free for AllocateBatch; material
        // pointers handed out for it end here.
        if (std::any_of(std::begin(batch.slots), std::end(batch.slots), [](int slot) { return slot != -1; }))
        {
            batch.rendererDirty = batch.treeDirty = true;
        }
        else
        {
            DeleteSingleObject(batch.rendererMaterial);
            DeleteSingleObject(batch.treeMaterial);
            batch = BillboardBatch();
        }
    }
    entry.hash = 0;
    entry.batch = -1;
}

// FlushBatch hands the device pointers into the entry's vertex and index arrays. They may be
// changed or freed only after that fence has passed; 0 means nothing is pending.
void BillboardBatchManager::WaitForEntryFence(BillboardBatchEntry& entry)
{
    if (entry.fence != 0)
        GetGfxDevice().WaitOnCPUFence(entry.fence);
    entry.fence = 0;
}

void BillboardBatchManager::CollectUnused()
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        BillboardBatchEntry& entry = m_Entries[i];
        if (entry.asset == 0 || entry.references > 0)
            continue;
        RemoveFromBatch(int(i));
        // The wait has to precede the reset, which frees the arrays the device may still be
        // reading.
        WaitForEntryFence(entry);
        entry = BillboardBatchEntry();
    }
}

// Entries keep their asset, references and copied data, so SyncWithAssets could place them again
// later.
void BillboardBatchManager::ReleaseBatchMaterials()
{
    for (BillboardBatch& batch : m_Batches)
    {
        DeleteSingleObject(batch.rendererMaterial);
        DeleteSingleObject(batch.treeMaterial);
        batch = BillboardBatch();
    }
    for (BillboardBatchEntry& entry : m_Entries)
    {
        WaitForEntryFence(entry);
        entry.hash = 0;
        entry.batch = -1;
    }
}

// Brings entries in line with their assets in steps: place what is unplaced, drop what is no
// longer loaded, then compare the material key, the image count and finally the image hash.
void BillboardBatchManager::SyncWithAssets()
{
    const bool faceCamera = FaceCameraPosition();
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const int index = int(i);
        if (m_Entries[i].asset == 0)
            continue;
        if (m_Entries[i].batch == -1 && !PlaceEntry(index))
            continue;
        Object* object = FindLoadedObject(m_Entries[i].asset);
        // The entry leaves its batch but keeps its references, so holders of its index need not do
        // anything.
        if (object == nullptr || !object->IsDerivedFromClassID(BillboardAsset::kClassID))
        {
            RemoveFromBatch(index);
            continue;
        }
        const auto& asset = static_cast<const BillboardAsset&>(*object);
        // The key is computed from the material as it is now, so edits to its properties are
        // noticed as well.
        const uint32_t key = ComputeBillboardMaterialKey(asset.material.Resolve());
        BillboardBatch& batch = m_Batches[size_t(m_Entries[i].batch)];
        // The sole member leaves all slots but its own at -1.
        const bool alone = ImagesOfOtherMembers(batch, index) == 0 &&
                           std::count(std::begin(batch.slots), std::end(batch.slots), -1) == BillboardBatch::kSlots - 1;
        if (key != batch.key || faceCamera != m_FaceCameraPosition)
        {
            // A shared batch cannot take a new key, because the other members still match the old
            // one, so this entry moves out. A sole member keeps its batch, which is just given the
            // key and rebuilt.
            if (!alone)
            {
                RemoveFromBatch(index);
                PlaceEntry(index);
                // Both calls may reset or move batches, so the `batch` reference must not be used
                // after them.
                continue;
            }
            batch.key = key;
            batch.rendererDirty = batch.treeDirty = true;
        }
        // The asset's new image count is weighed against the other members only; its old count no
        // longer matters.
        if (asset.imageTexCoords.size() != m_Entries[i].data.GetImageCount() &&
            asset.imageTexCoords.size() + ImagesOfOtherMembers(batch, index) > kMaxImagesPerBatch)
        {
            RemoveFromBatch(index);
            PlaceEntry(index);
            continue;
        }
        BillboardBatchEntry& entry = m_Entries[i];
        BillboardImageData current;
        current.width = asset.width;
        current.bottom = asset.bottom;
        current.height = asset.height;
        current.imageTexCoords = asset.imageTexCoords;
        current.rotated = asset.rotated;
        // Padded in the same way as in CopyAssetData; otherwise a short flag list would look like
        // a change for each camera.
        current.rotated.resize(current.imageTexCoords.size(), 0);
        const uint32_t hash = ComputeBillboardImageHash(current);
        if (hash != entry.hash)
        {
            batch.rendererDirty = batch.treeDirty = true;
            entry.hash = hash;
            // The copy replaces arrays that an earlier flush may have handed to the device, so the
            // wait comes first.
            WaitForEntryFence(entry);
            CopyAssetData(entry, &asset);
        }
    }
    // Stored after the loop, so that all entries are compared with the old setting and each batch
    // is marked dirty or left by its members.
    m_FaceCameraPosition = faceCamera;
}

void BillboardBatchManager::BuildBatchMaterial(BillboardBatch& batch, Kyvex::Material*& material)
{
    // Any member's material would do as the source, since equal keys mean equal state apart from
    // the vectors written below.
    const int* first = std::find_if(std::begin(batch.slots), std::end(batch.slots), [](int slot) { return slot != -1; });
    Kyvex::Material* source = first != std::end(batch.slots)
                                  ? InstanceIDToObjectOfClass<Kyvex::Material>(m_Entries[size_t(*first)].data.material)
                                  : nullptr;
    // The copy is made once and refilled on later rebuilds, so pointers to it stay valid while the
    // batch lives.
    if (material == nullptr && source != nullptr)
    {
        material = Kyvex::Material::CreateMaterialCopy(*source, Kyvex::Material::kSharedMaterialHideFlags);
        material->SetName("BillboardBatchManager Material");
    }
    if (material == nullptr)
        return;
    if (source == nullptr)
    {
        material->SetShader(nullptr);
        return;
    }
    KyvexPropertySheet& saved = material->GetSavedProperties();
    // The whole sheet is replaced first, which also removes vectors of former members; doing it
    // after the loop would erase the new ones.
    saved = source->GetSavedProperties();
    const PropertyNames& names = Names();
    size_t k = 0;
    for (int j = 0; j < BillboardBatch::kSlots; ++j)
    {
        if (batch.slots[j] == -1)
            continue;
        const BillboardImageData& data = m_Entries[size_t(batch.slots[j])].data;
        const float n = float(data.GetImageCount());
        // Holds the image count, the images per radian and the position of the first image. With 8
        // images the second value is 8 / 6.2831855, about 1.273; a member following an 8-image one
        // starts at 8.
        saved.m_Colors[names.treeInfo[j]] = ColorRGBAf(n, 1.0f / (kTwoPi / n), float(k), 0.0f);
        saved.m_Colors[names.treeSize[j]] = ColorRGBAf(data.width, data.height, data.bottom, 0.0f);
        // `k` runs on across the members, so their rectangles lie one after another in the shared
        // array.
        for (size_t i = 0; i < data.GetImageCount() && k < kMaxImagesPerBatch; ++i, ++k)
        {
            const Vector4f& r = data.imageTexCoords[i];
            // A rotated image is marked by negative extents: (0.5, 0, 0.25, 0.25) becomes (0.5, 0,
            // -0.25, -0.25).
            const float sign = data.rotated[i] ? -1.0f : 1.0f;
            saved.m_Colors[names.imageTexCoords[k]] = ColorRGBAf(r.x, r.y, sign * r.z, sign * r.w);
        }
    }
    material->SetShader(source->GetShader());
    material->SetShaderKeywordSet(source->GetShaderKeywordSet());
    // Set after the source's keywords are copied, since that copy would overwrite it.
    if (m_FaceCameraPosition)
        material->EnableKeyword(kFaceCameraKeyword);
    else
        material->DisableKeyword(kFaceCameraKeyword);
    // The properties were written straight into the sheet, so the hashes have to be marked
    // outdated by hand.
    material->MarkStateHashesDirty();
}

Kyvex::Material* BillboardBatchManager::GetBatchMaterial(int entry, bool tree)
{
    if (entry < 0 || size_t(entry) >= m_Entries.size() || m_Entries[size_t(entry)].batch == -1)
        return nullptr;
    BillboardBatch& batch = m_Batches[size_t(m_Entries[size_t(entry)].batch)];
    // Renderers and trees have separate materials, each with its own flag, so building one leaves
    // the other waiting until it is asked for.
    bool& dirty = tree ? batch.treeDirty : batch.rendererDirty;
    Kyvex::Material*& material = tree ? batch.treeMaterial : batch.rendererMaterial;
    if (dirty)
    {
        BuildBatchMaterial(batch, material);
        dirty = false;
    }
    return material;
}

Kyvex::Material* BillboardBatchManager::GetRendererMaterial(int entry) { return GetBatchMaterial(entry, false); }

Kyvex::Material* BillboardBatchManager::GetTreeMaterial(int entry) { return GetBatchMaterial(entry, true); }

const BillboardBatchEntry* BillboardBatchManager::GetEntry(int entry) const
{
    // The pointer holds only until AddBillboard grows m_Entries.
    return entry >= 0 && size_t(entry) < m_Entries.size() ? &m_Entries[size_t(entry)] : nullptr;
}

const BillboardImageData* BillboardBatchManager::GetEntryData(int entry) const
{
    const BillboardBatchEntry* found = GetEntry(entry);
    return found != nullptr ? &found->data : nullptr;
}

const BillboardBatch* BillboardBatchManager::GetBatch(int batch) const
{
    return batch >= 0 && size_t(batch) < m_Batches.size() ? &m_Batches[size_t(batch)] : nullptr;
}

void BillboardBatchManager::ApplyProperties(GfxDevice& device, const ShaderPropertyBlock* rendererBlock)
{
    device.SetShaderPropertyBlock(m_CameraProperties);
    // The renderer's block is set after the camera's. The address comparison keeps the camera
    // block from being set twice.
    if (rendererBlock != nullptr && rendererBlock != &m_CameraProperties)
        device.SetShaderPropertyBlock(*rendererBlock);
}

void BillboardBatchManager::DrawSingle(GfxDevice& device, const VertexChannelBindings& channels, int entry,
                                       float widthScale, float heightScale, float rotation, float fourth)
{
    const BillboardImageData* data = GetEntryData(entry);
    // Written as a negated comparison so that NaN scales are refused along with zero and negative
    // ones.
    if (data == nullptr || !(widthScale > 0) || !(heightScale > 0))
        return;
    // The position and slot word are zero, so the geometry is written around the origin and reads
    // slot 0 of the table below.
    const float instance[8] = {0, 0, 0, 0, widthScale, heightScale, rotation, fourth};
    const uint32_t vertices = uint32_t(data->vertices.size()), indices = uint32_t(data->indices.size());
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    if (vertices == 0 || !vbo.GetChunk(kVertexStride, vertices, indices, kPrimitiveTriangles, chunk))
        return;
    const BillboardImageData* slots[4] = {data, data, data, data};
    BuildBillboardGeometry(static_cast<uint8_t*>(chunk.vertices), static_cast<uint16_t*>(chunk.indices), 0, slots,
                           instance, 1);
    // The written chunk is handed back with its final counts before it is drawn.
    vbo.ReleaseChunk(chunk, vertices, indices);
    vbo.DrawChunk(chunk, channels, GetBillboardVertexFormat().GetVertexDeclaration(device, channels.sourceMask),
                  kVertexStride, 0, 0, 0, 0);
}

// Opens the batch that owns this exact material object and starts with no instances. The channels
// are kept by address, so they must live until FlushBatch.
bool BillboardBatchManager::BeginBatch(const Kyvex::Material* material, const VertexChannelBindings& channels)
{
    for (size_t b = 0; b < m_Batches.size(); ++b)
    {
        const BillboardBatch& batch = m_Batches[b];
        // Materials not built yet are null, so a null argument would otherwise match such a batch.
        if (material != nullptr && batch.inUse && (batch.rendererMaterial == material || batch.treeMaterial == material))
        {
            m_OpenBatch = int(b);
            m_OpenChannels = &channels;
            m_Instances.clear();
            m_VertexTotal = m_IndexTotal = 0;
            return true;
        }
    }
    return false;
}

bool BillboardBatchManager::AddInstance(int entry, const Vector3f& position, float widthScale, float heightScale,
                                        float rotation, float fourth)
{
    const BillboardBatchEntry* found = GetEntry(entry);
    // An entry of another batch is refused because its slot would point to the wrong member. The
    // caller has to flush and open that batch first.
    if (found == nullptr || !(widthScale > 0) || !(heightScale > 0) || found->batch == -1 ||
        found->batch != m_OpenBatch)
        return false;
    const BillboardBatch& batch = m_Batches[size_t(m_OpenBatch)];
    const uint32_t slot = uint32_t(std::find(std::begin(batch.slots), std::end(batch.slots), entry) - batch.slots);
    float word;
    // The slot goes into the top byte, so slot 3 becomes 0x03000000. Copying the bits into a float
    // keeps the pattern that BuildBillboardGeometry reads back.
    const uint32_t slotWord = slot << 24;
    std::memcpy(&word, &slotWord, 4);
    m_Instances.insert(m_Instances.end(),
                       {position.x, position.y, position.z, word, widthScale, heightScale, rotation, fourth});
    m_VertexTotal += found->data.vertices.size();
    m_IndexTotal += found->data.indices.size();
    return true;
}

void BillboardBatchManager::FlushBatch(GfxDevice& device)
{
    if (m_OpenBatch != -1 && !m_Instances.empty())
    {
        // The number is fetched before the draw so the entries can be stamped with it; the fence
        // itself is inserted after the draw.
        const int fence = device.GetNextCPUFence();
        BillboardBatch& batch = m_Batches[size_t(m_OpenBatch)];
        GfxBillboardImage images[BillboardBatch::kSlots];
        for (int j = 0; j < BillboardBatch::kSlots; ++j)
        {
            if (batch.slots[j] == -1)
                continue;
            BillboardBatchEntry& entry = m_Entries[size_t(batch.slots[j])];
            images[j] = {reinterpret_cast<const uint32_t*>(entry.data.vertices.data()),
                         uint32_t(entry.data.vertices.size()), entry.data.indices.data(),
                         uint32_t(entry.data.indices.size())};
            // Occupied slots are stamped even if no instance used them, because their pointers are
            // passed to the device as well.
            entry.fence = fence;
        }
        device.BeginDynamicBatching(*m_OpenChannels, kChannelMask, kVertexStride,
                                    GetBillboardVertexFormat().GetVertexDeclaration(device, m_OpenChannels->sourceMask),
                                    m_VertexTotal, m_IndexTotal, kPrimitiveTriangles);
        // The count passed is in floats, not instances: three instances give 24.
        device.DynamicBatchBillboards(images, BillboardBatch::kSlots, reinterpret_cast<const uint32_t*>(m_Instances.data()),
                                      int(m_Instances.size()), m_VertexTotal, m_IndexTotal);
        device.EndDynamicBatching(0);
        device.InsertCPUFence();
    }
    // The state is reset even when nothing was drawn. With no open batch, AddInstance refuses
    // instances until the next BeginBatch.
    m_OpenBatch = -1;
    m_OpenChannels = nullptr;
    m_Instances.clear();
    m_VertexTotal = m_IndexTotal = 0;
}

void BillboardBatchManager::SetCameraProperties(ShaderPropertyBlock& block, const float m[16])
{
    // Elements 8 to 10 are the third column, the camera's z axis. The tangent is that axis turned
    // by a quarter in the ground plane, so the billboards stay upright.
    const Vector3f v(m[8], m[9], m[10]);
    Vector3f t(-v.z, 0.0f, v.x);
    // Looking straight up or down leaves no horizontal part to normalize, so the camera's x axis
    // is used instead.
    if (SqrMagnitude(t) > 1e-6f)
        t = Normalize(t);
    else
        t = Vector3f(m[0], m[1], m[2]);
    const Vector3f n = Normalize(Cross(Vector3f(0, 1, 0), t));
    // For the z axis (0, 0, 1) the tangent is (-1, 0, 0) and the angle a quarter turn. For (0, 0,
    // -1) atan2 gives minus a quarter turn, which becomes three quarters, so the result never
    // stays negative.
    float angle = std::atan2(-t.x, t.z);
    if (angle < 0)
        angle += kTwoPi;
    const PropertyNames& names = Names();
    const float tangent[4] = {t.x, t.y, t.z, 0}, normal[4] = {n.x, n.y, n.z, 0};
    block.AddVector(names.tangent, tangent);
    block.AddVector(names.normal, normal);
    block.AddFloat(names.angle, angle);
}

void BillboardBatchManager::PrepareCamera(const Matrix4x4f& cameraToWorld)
{
    // Collecting first spares unused entries the comparison and frees their slots for entries that
    // need a place.
    CollectUnused();
    SyncWithAssets();
    m_CameraProperties.Clear();
    SetCameraProperties(m_CameraProperties, cameraToWorld.m_Data);
    // The hash comes last because it has to cover the vectors just added.
    m_CameraProperties.ComputeHash();
}

BillboardCameraHooks& GetBillboardCameraHooks()
{
    static BillboardCameraHooks hooks;
    return hooks;
}

namespace
{
void PrepareCameraCallback(Camera* camera)
{
    Matrix4x4f cameraToWorld;
    const auto cameraToWorldOf = GetBillboardCameraHooks().cameraToWorld;
    // Without a manager, a camera, a hook or a matrix from the hook, the batches and camera
    // vectors stay as they were.
    if (gManager != nullptr && camera != nullptr && cameraToWorldOf != nullptr && cameraToWorldOf(*camera, cameraToWorld))
        gManager->PrepareCamera(cameraToWorld);
}

void CollectAtShutdown()
{
    if (gManager == nullptr)
        return;
    // Unreferenced entries are emptied first; then the materials still held by referenced ones are
    // released, before the general object cleanup begins.
    gManager->CollectUnused();
    gManager->ReleaseBatchMaterials();
}
} // namespace

void CreateBillboardBatchManager()
{
    // A second call changes nothing, so the callbacks are not registered twice.
    if (gManager != nullptr)
        return;
    gManager = new BillboardBatchManager;
    GlobalCallbacks::Get().beforeCameraRender.Register(PrepareCameraCallback);
    GlobalCallbacks::Get().lists[GlobalCallbacks::kBeforeCleanupAllObjects].Register(CollectAtShutdown);
}

void DestroyBillboardBatchManager()
{
    if (gManager == nullptr)
        return;
    // The callbacks are removed before the manager is deleted, so neither can run while it is
    // being destroyed.
    GlobalCallbacks::Get().beforeCameraRender.Unregister(PrepareCameraCallback);
    GlobalCallbacks::Get().lists[GlobalCallbacks::kBeforeCleanupAllObjects].Unregister(CollectAtShutdown);
    delete gManager;
    gManager = nullptr;
}

BillboardBatchManager* GetBillboardBatchManagerPtr() { return gManager; }
