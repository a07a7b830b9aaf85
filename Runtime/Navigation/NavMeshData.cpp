/*
 * Reads and writes a baked mesh and tidies what it has read. Each tile blob is turned to native
 * byte order as soon as it is in, and height meshes that fail validation are removed once every
 * field has been read. Destruction first withdraws the asset from the runtime manager, then runs
 * the base cleanup.
 */
#include "Runtime/Navigation/NavMeshData.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Navigation/NavMeshRuntimeManager.h"
#include "Runtime/Navigation/Runtime/NavMeshTile.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ObjectLog.h"

void SwapNavMeshTileToNative(std::vector<UInt8>& data)
{
    if (data.empty())
        return;
    // The header routine reads 72 bytes: a shorter blob cannot be converted.
    if (data.size() < sizeof(dtTileHeader) || !dtNavMeshHeaderSwapEndian(&data[0]))
        ErrorString("!dtNavMeshHeaderSwapEndian (&data[0])");
    // Runs even when the header step failed, so the size is tested again: a blob of 40 bytes logs
    // both errors and neither routine touches it.
    if (data.size() < sizeof(dtTileHeader) || !dtNavMeshDataSwapEndian(&data[0], int(data.size())))
        ErrorString("!dtNavMeshDataSwapEndian (&data[0], data.size ())");
}

template<class TransferFunction>
void NavMeshTileData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_MeshData, "m_MeshData");
    transfer.Align();
    if (transfer.IsReading() && transfer.ConvertEndianess())
        SwapNavMeshTileToNative(m_MeshData);
}

void NavMeshData::CleanupBeforeDestroy()
{
    if (NavMeshRuntimeManager* manager = GetNavMeshRuntimeManager())
        manager->UnloadNavMeshData(*this);
    NamedObject::CleanupBeforeDestroy();
}

void NavMeshData::DropInvalidHeightMeshes()
{
    std::vector<HeightMeshData> kept;
    for (size_t i = 0; i < m_HeightMeshes.size(); ++i)
    {
        // Valid meshes are moved, not copied, and keep their order. If number 1 of three is
        // dropped, old number 2 becomes number 1; the error names the stored position.
        if (IsValidHeightMesh(m_HeightMeshes[i]))
            kept.push_back(std::move(m_HeightMeshes[i]));
        else
            ErrorStringObject(ObjectFormat("Height mesh #%i of NavMesh '%s' is invalid and was dropped. "
                                           "Please rebake the NavMesh.",
                                           int(i), GetName()),
                              GetInstanceID());
    }
    m_HeightMeshes = std::move(kept);
}

template<class TransferFunction>
void NavMeshData::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_NavMeshTiles, "m_NavMeshTiles");
    transfer.Transfer(m_NavMeshParams, "m_NavMeshParams");
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
    transfer.Transfer(m_HeightMeshes, "m_HeightMeshes");
    transfer.Transfer(m_OffMeshLinks, "m_OffMeshLinks");
    if (transfer.IsReading())
        DropInvalidHeightMeshes();
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(NavMeshData)

void NavMeshData::RegisterClass() { RegisterClassAfterBase<NavMeshData, NamedObject>("NavMeshData", false); }
