/*
 * Loads a billboard's measures, atlas rectangles and mesh, drops a mesh that 16-bit indices cannot
 * address, and tells linked users about reloads and deletion. Loading runs the transfer first and
 * AwakeAfterLoad second, so users hear of a change only after the geometry has been checked.
 */
#include "Runtime/Renderers/BillboardAsset.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Shaders/Material.h"

BillboardAsset::BillboardAsset(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}

BillboardAsset::~BillboardAsset()
{
    // Remaining nodes are only unlinked here, without a callback; CleanupBeforeDestroy is the step
    // that notifies users.
    while (ResourceUserNode* node = m_Users.front())
        node->RemoveFromList();
}

void BillboardAsset::RegisterClass() { RegisterClassAfterBase<BillboardAsset, NamedObject>("BillboardAsset", false); }

template<class TransferFunction>
void BillboardAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(width, "width");
    transfer.Transfer(bottom, "bottom");
    transfer.Transfer(height, "height");
    transfer.Transfer(imageTexCoords, "imageTexCoords");
    transfer.Transfer(rotated, "rotated");
    // Byte and 16-bit arrays can end off a boundary, so the stream is realigned before the next
    // field.
    transfer.Align();
    transfer.Transfer(vertices, "vertices");
    transfer.Align();
    transfer.Transfer(indices, "indices");
    transfer.Align();
    transfer.Transfer(material, "material");
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(BillboardAsset)

void BillboardAsset::ValidateGeometry()
{
    const bool tooMany = vertices.size() > kMaxVertices;
    // With no vertices, any index at all counts as outside.
    const bool outside =
        std::any_of(indices.begin(), indices.end(), [this](uint16_t index) { return index >= vertices.size(); });
    if (!tooMany && !outside)
        return;
    ErrorStringObject(tooMany ? "Billboard asset has more than 65536 vertices; its geometry is dropped."
                              : "Billboard asset has an index past its vertices; its geometry is dropped.",
                      GetInstanceID());
    vertices.clear();
    indices.clear();
}

void BillboardAsset::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    ValidateGeometry();
    // The next link is read after the callback, so a user has to stay linked during
    // OnResourceChanged.
    for (ResourceUserNode* node = m_Users.front(); node != nullptr && node != m_Users.end(); node = node->GetNext())
        node->GetData()->OnResourceChanged();
}

void BillboardAsset::CleanupBeforeDestroy()
{
    while (ResourceUserNode* node = m_Users.front())
    {
        // Unlinking comes first, so the loop advances whatever the callback does with its node.
        node->RemoveFromList();
        node->GetData()->OnResourceUnloaded();
    }
    NamedObject::CleanupBeforeDestroy();
}

void BillboardAsset::ResetToDefaults()
{
    width = bottom = height = 0.0f;
    // Swapping with a temporary gives the memory back, which clear() would not do.
    std::vector<Vector4f>().swap(imageTexCoords);
    std::vector<uint8_t>().swap(rotated);
    std::vector<Vector2f>().swap(vertices);
    std::vector<uint16_t>().swap(indices);
}
