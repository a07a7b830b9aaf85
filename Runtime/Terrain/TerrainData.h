#pragma once
// TerrainData (class 156): the asset one terrain is made of: the splat
// block (painted texture layers and their blend maps), the detail block
// (grass and small meshes in patches, whose stream carries the tree block),
// the tree block and the heightmap. Terrains and terrain colliders refer to
// it; several may share one asset. It keeps the set of game objects using
// it and tells them about changes with "OnTerrainChanged" (flag 8 after
// loading, 256 before it is destroyed).
//
// Loaded data come from outside (bundles, downloaded scenes): at awake
// every block checks that its stored sizes agree and a block that does not
// is logged once, with the asset as context, and left empty.
//
// Threading: reads and the threaded awake may run on the loading thread
// before publication; everything else, the user set and the notification
// on the main thread. Ownership: the asset owns its blocks; the blocks own
// their arrays; textures and prefabs are references only.
#include <vector>

#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TreeDatabase.h"

namespace Kyvex
{
class GameObject;
}

// Bits of the "OnTerrainChanged" flags.
enum TerrainChangedFlags
{
    kTerrainChangedHeightmap = 1,      // reload details, trees and the patch quad tree
    kTerrainChangedTreeInstances = 2,  // reload trees
    kTerrainChangedPatchErrors = 4,    // reload patch errors
    kTerrainChangedFlushEverything = 8, // drop every per-camera renderer at once
    kTerrainChangedRemoveDirtyDetailsImmediately = 16,
    kTerrainChangedWillBeDestroyed = 256,
};

class TerrainData : public NamedObject
{
public:
    static constexpr int kClassID = 156;

    TerrainData(MemLabelIdentifier label, int mode);
    ~TerrainData() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void AwakeAfterLoad(int mode) override;
    void AwakeAfterLoadThreaded() override;
    void CleanupBeforeDestroy() override;
    void CheckConsistency() override;

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }

    // The user set: game-object instance IDs, ascending, no duplicates
    // (0 stands for no game object).
    void AddUser(Kyvex::GameObject* gameObject);
    void RemoveUser(Kyvex::GameObject* gameObject);
    bool HasUser(Kyvex::GameObject* gameObject) const;
    const std::vector<int>& GetUsers() const { return m_Users; }

    // Sends "OnTerrainChanged" with `flags` to every user that still
    // resolves, in ascending order. Receivers may add or remove users: the
    // walk goes over the set as it was when the notification began.
    void NotifyUsers(int flags);

private:
    // Checks the stored sizes of every block; a block that does not agree
    // is logged and emptied.
    void ValidateBlocks();
    void ReportInvalidBlock(const char* block, const std::string& problem);

    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    std::vector<int> m_Users;
};
