/*
 * Turns a described navigation mesh into a NavMeshData object and adds it to a serialized file.
 * Tiles are first built in native byte order, then converted in place if the file is big-endian,
 * and only then is the object handed to the writer.
 */
#include "Tools/NavMeshImport/NavMeshDataWriter.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/NavMeshImport/NavTileBuilder.h"

namespace
{
struct NavMeshDataDeleter
{
    void operator()(NavMeshData* data) const { DestroyAndFreeObject(data); }
};

// Neither byte order of the tile magic.
constexpr uint8_t kBrokenMagic[4] = {'B', 'A', 'D', '!'};

// Copies the bytes, since the blob is a local of the tile loop and the mesh data must outlast it.
std::vector<UInt8> BlobBytes(NavTileBlob& blob)
{
    return std::vector<UInt8>(blob.data(), blob.data() + blob.size);
}
}  // namespace

// Tiles are appended, so `data` should come in without any. With 3 x 2 tiles and a hole at (1, 0),
// five are stored: (0,0), (2,0), (0,1), (1,1), (2,1).
void FillDescribedNavMesh(const DescribedNavMesh& navMesh, NavMeshData& data)
{
    data.SetName(navMesh.name.c_str());
    data.m_NavMeshParams = DefaultNavTileParams(navMesh.tileSize);
    // Must follow the line above, which replaces the whole parameter struct.
    data.m_NavMeshParams.cellSize = navMesh.cellSize;
    for (int z = 0; z < navMesh.tilesZ; ++z)
    {
        for (int x = 0; x < navMesh.tilesX; ++x)
        {
            if (std::find(navMesh.holes.begin(), navMesh.holes.end(), std::make_pair(x, z)) != navMesh.holes.end())
                continue;
            NavTileBuilder builder(x, z, navMesh.tileSize, navMesh.cellSize);
            builder.addGrid(navMesh.grid);
            NavTileBlob blob = builder.build();
            data.m_NavMeshTiles.push_back(NavMeshTileData{BlobBytes(blob)});
        }
    }
}

bool WriteNavMeshData(const DescribedNavMesh& navMesh, SerializedFileWriter& writer, std::string& error)
{
    if (FindClassInfo(NavMeshData::kClassID) == nullptr)
        NavMeshData::RegisterClass();
    std::unique_ptr<NavMeshData, NavMeshDataDeleter> data(NewObject<NavMeshData>(kMemDefault, 0));
    FillDescribedNavMesh(navMesh, *data);
    for (NavMeshTileData& tile : data->m_NavMeshTiles)
    {
        std::vector<UInt8>& bytes = tile.m_MeshData;
        // The body first: its conversion reads the header in native order.
        if (writer.Options().bigEndian &&
            !(dtNavMeshDataSwapEndian(bytes.data(), int(bytes.size())) && dtNavMeshHeaderSwapEndian(bytes.data())))
        {
            // Returning here leaves the writer without the object, as it is added only after every
            // tile has passed.
            error = "a tile blob could not be converted to big-endian order";
            return false;
        }
        // Overwritten after the conversion, which needs a valid magic in the header; the four
        // bytes are thus the same in files of either byte order.
        if (navMesh.brokenMagic)
            std::memcpy(bytes.data(), kBrokenMagic, sizeof(kBrokenMagic));
    }
    ObjectTransferTarget target(*data);
    writer.AddObject(navMesh.localIdentifier, UInt16(NavMeshData::kClassID), target);
    return true;
}
