#pragma once
// NavMeshData (class 238): one baked navigation mesh as scenes and asset
// files store it: the tile blobs (NavMeshTile.h layout, native byte order in
// memory), the bake parameters, the height meshes and heightmap references
// that give exact agent heights, and the off-mesh links found at bake time.
// The asset has no behaviour of its own beyond reading and writing itself;
// a scene's NavMeshSettings hands it to the runtime manager, whose live mesh
// then points into the tile blobs (they are never copied), so destroying the
// asset first takes its surfaces out of the runtime.
//
// Reading a file of the other byte order converts each tile blob as a whole
// (header, then body); a blob that cannot be converted is kept as read, with
// an error, and is refused later when the runtime inserts it. A height mesh
// whose indices, node ranges or escape offsets do not fit its own arrays is
// dropped when read, with an error: the height query never sees it.
//
// Threading: read on the loading thread, used on the main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Navigation/Runtime/HeightMeshQuery.h"
#include "Runtime/Navigation/Runtime/NavMesh.h"
#include "Runtime/Objects/Managers/NamedObject.h"

// One baked tile: a blob exactly as the tile format defines it; empty
// entries are allowed and skipped by loading. Stored as a byte array
// padded to 4 bytes.
struct NavMeshTileData
{
    std::vector<UInt8> m_MeshData;

    static const char* GetTypeString() { return "NavMeshTileData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// An off-mesh link found at bake time (32 bytes stored).
struct AutoOffMeshLinkData
{
    Vector3f m_Start;
    Vector3f m_End;
    float m_Radius = 0.0f;
    UInt16 m_LinkType = 0;
    UInt8 m_Area = 0;           // area index 0..31 of NavMeshAreas
    UInt8 m_LinkDirection = 0;  // bit 0: also traversable from end to start

    static const char* GetTypeString() { return "AutoOffMeshLinkData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_End, "m_End");
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_LinkType, "m_LinkType");
        transfer.Transfer(m_Area, "m_Area");
        transfer.Transfer(m_LinkDirection, "m_LinkDirection");
    }
};

class NavMeshData : public NamedObject
{
public:
    static constexpr int kClassID = 238;

    NavMeshData(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}

    int GetClassID() const override { return kClassID; }
    // Takes every surface made from this asset out of the runtime.
    void CleanupBeforeDestroy() override;
    KYVEX_DECLARE_OBJECT_TRANSFERS

    static void RegisterClass();

    NavMeshParams m_NavMeshParams;
    std::vector<NavMeshTileData> m_NavMeshTiles;
    std::vector<HeightmapData> m_Heightmaps;
    std::vector<HeightMeshData> m_HeightMeshes;
    std::vector<AutoOffMeshLinkData> m_OffMeshLinks;

private:
    void DropInvalidHeightMeshes();
};

// Converts a blob read from a file of the other byte order to native order
// in place: the header, then the body. Each step that fails logs its error
// and leaves its bytes as they are. An empty blob is left alone.
void SwapNavMeshTileToNative(std::vector<UInt8>& data);
