/*
 * Takes a terrain asset from loading to destruction and keeps its users informed. After a load the
 * blocks are first checked and, where their sizes disagree, emptied; then they are woken, the
 * users are told to drop what they built, and physics is rebuilt. Destruction runs the other way
 * round: users hear of it before the blocks are cleaned up. Users are kept as sorted instance IDs
 * rather than pointers, so each one is looked up again at the moment it is notified.
 */
#include "Runtime/Terrain/TerrainData.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"

// The detail block is handed the address of the tree block, so m_TreeDatabase must stay declared
// before m_DetailDatabase: it is then built first and destroyed last.
TerrainData::TerrainData(MemLabelIdentifier label, int mode)
    : NamedObject(label, mode), m_SplatDatabase(this), m_TreeDatabase(this), m_DetailDatabase(this, &m_TreeDatabase),
      m_Heightmap(this)
{
}

TerrainData::~TerrainData() = default;

void TerrainData::RegisterClass() { RegisterClassAfterBase<TerrainData, NamedObject>("TerrainData", false); }

template<class TransferFunction>
void TerrainData::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", 1);
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", 1);
    transfer.Transfer(m_Heightmap, "m_Heightmap", 1);
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(TerrainData)

void TerrainData::ReportInvalidBlock(const char* block, const std::string& problem)
{
    // The text promises an empty block, but nothing is cleared here; the caller has to do that
    // right after.
    ErrorStringObject(std::string("Terrain data '") + GetName() + "' has invalid " + block + ": " + problem +
                          ". They are left empty.",
                      GetInstanceID());
}

void TerrainData::ValidateBlocks()
{
    // One string serves all the checks, as a failing check overwrites it. A bad block does not
    // stop the others from being checked.
    std::string problem;
    if (!m_Heightmap.CheckSizes(problem))
    {
        ReportInvalidBlock("heightmap data", problem);
        m_Heightmap.Clear();
    }
    if (!m_SplatDatabase.CheckSizes(problem))
    {
        ReportInvalidBlock("splat maps", problem);
        m_SplatDatabase.Clear();
    }
    if (!m_DetailDatabase.CheckSizes(problem))
    {
        ReportInvalidBlock("detail patches", problem);
        m_DetailDatabase.Clear();
    }
    m_TreeDatabase.RemoveTreesWithInvalidPrototypes();
    m_DetailDatabase.RemoveInvalidLayers();
}

void TerrainData::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    // Must precede the blocks' own awake calls and the notification, so that these work on blocks
    // whose sizes agree.
    ValidateBlocks();
    m_SplatDatabase.AwakeAfterLoad();
    m_DetailDatabase.AwakeAfterLoad();
    m_TreeDatabase.RefreshPrototypes();
    NotifyUsers(kTerrainChangedFlushEverything);
    m_Heightmap.RebuildPhysics();
}

void TerrainData::AwakeAfterLoadThreaded()
{
    m_SplatDatabase.AwakeAfterLoadThreaded();
    m_DetailDatabase.AwakeAfterLoadThreaded();
}

void TerrainData::CleanupBeforeDestroy()
{
    // Sent first, while the blocks are still intact for receivers that let go of them.
    NotifyUsers(kTerrainChangedWillBeDestroyed);
    m_SplatDatabase.CleanupBeforeDestroy();
    m_DetailDatabase.CleanupBeforeDestroy();
    m_TreeDatabase.ReleasePrototypeMaterials();
    NamedObject::CleanupBeforeDestroy();
}

void TerrainData::CheckConsistency()
{
    NamedObject::CheckConsistency();
    // Repeats only the clean-up of bad indices; the size checks belong to loading.
    m_TreeDatabase.RemoveTreesWithInvalidPrototypes();
    m_DetailDatabase.RemoveInvalidLayers();
}

void TerrainData::AddUser(Kyvex::GameObject* gameObject)
{
    const int id = gameObject != nullptr ? gameObject->GetInstanceID() : 0;
    // Finds the sorted place: with users 3 and 9, ID 5 goes in before 9, while a second 9 is
    // ignored. HasUser's binary search depends on this order.
    auto at = std::lower_bound(m_Users.begin(), m_Users.end(), id);
    if (at == m_Users.end() || *at != id)
        m_Users.insert(at, id);
}

void TerrainData::RemoveUser(Kyvex::GameObject* gameObject)
{
    const int id = gameObject != nullptr ? gameObject->GetInstanceID() : 0;
    auto at = std::lower_bound(m_Users.begin(), m_Users.end(), id);
    if (at != m_Users.end() && *at == id)
        m_Users.erase(at);
}

bool TerrainData::HasUser(Kyvex::GameObject* gameObject) const
{
    const int id = gameObject != nullptr ? gameObject->GetInstanceID() : 0;
    return std::binary_search(m_Users.begin(), m_Users.end(), id);
}

void TerrainData::NotifyUsers(int flags)
{
    // Copied because adding or removing a user inside a receiver would invalidate iterators into
    // m_Users. A user removed during the walk is still notified if it resolves.
    const std::vector<int> users = m_Users;
    for (int id : users)
    {
        Kyvex::GameObject* gameObject = PPtr<Kyvex::GameObject>::FromInstanceID(id).Resolve();
        if (gameObject == nullptr)
            continue;
        MessageData data = MessageData::Int(flags);
        gameObject->SendMessage(kOnTerrainChanged, data);
    }
}
