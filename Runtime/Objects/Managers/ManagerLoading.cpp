/*
 * Fills the manager context from three sources: objects stored in a file, objects already in
 * memory, and objects created from code. At start-up, the preload takes a few managers strictly
 * from the file, and the global load then covers the masked slots and validates them against what
 * is in memory. Around scene loads, the slots are refilled from the loaded managers, and level
 * managers are listed or destroyed through the context. The file is reached only through the
 * installed service pointers.
 */
#include "Runtime/Objects/Managers/ManagerLoading.h"

#include <algorithm>
#include <map>
#include <set>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectAwakeQueue.h"
#include "Runtime/Objects/ObjectLog.h"

namespace
{
// Both pointers are null until services are installed, and each is tested before use. Without them
// the file table is empty, so the preload fails while the global load creates its managers from
// code.
ManagerFileServices gFileServices;

// The managers are loaded in this order, and the position here is the i of the preload's error
// text: GraphicsSettings is slot 6 at i=3.
const int kPreloadedSlots[] = {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot,
                               kGraphicsSettingsSlot, kQualitySettingsSlot,
                               kRuntimeInitializeOnLoadManagerSlot};

// The global managers stored in a file, sorted by class ID.
std::vector<StoredObjectEntry> CollectGlobalManagersInFile(const char* path)
{
    std::vector<StoredObjectEntry> objects;
    if (gFileServices.listFileObjects)
        gFileServices.listFileObjects(path, objects);
    std::vector<StoredObjectEntry> table;
    for (const StoredObjectEntry& entry : objects)
    {
        if (IsDerivedFrom(entry.classID, GlobalGameManager::kClassID))
            table.push_back(entry);
    }
    // FindFileManager's binary search needs this order. The sort is stable, so of two entries with
    // the same class ID the one listed first is found.
    std::stable_sort(table.begin(), table.end(),
                     [](const StoredObjectEntry& a, const StoredObjectEntry& b) { return a.classID < b.classID; });
    return table;
}

// The file's manager of exactly this class, read when not yet in memory.
Object* FindFileManager(const std::vector<StoredObjectEntry>& table, int classID)
{
    auto found = std::lower_bound(table.begin(), table.end(), classID,
                                  [](const StoredObjectEntry& entry, int id) { return entry.classID < id; });
    // The search lands on the first ID not below the wanted one, which may be a higher one: with 5
    // and 11 stored, looking for 7 lands on 11 and must give null.
    if (found == table.end() || found->classID != classID)
        return nullptr;
    return InstanceIDToObject(found->instanceID);
}

bool IsManagerOfSlot(Object* object, int slot)
{
    // An unregistered class has the ID -1 and matches no object. Objects of a derived class are
    // accepted.
    int classID = GetManagerContext().GetClassID(slot);
    return object && classID != -1 && object->IsDerivedFromClassID(classID);
}

std::vector<Object*> LoadedManagers()
{
    std::vector<Object*> managers;
    Object::FindObjectsOfType(GameManager::kClassID, managers, false);
    return managers;
}
}

void SetManagerFileServices(const ManagerFileServices& services)
{
    gFileServices = services;
}

Object* CreateManagerFromCode(int classID)
{
    Object* manager = Object::CreateByClassID(classID, 0, kMemBaseObject);
    if (!manager)
        return nullptr;
    // Defaults must be set before waking, because waking derives values from them: TimeManager
    // computes its inverse step, 1 / 0.02 = 50, from the step set here.
    manager->ResetToDefaults();
    manager->AwakeAfterLoad(0);
    manager->SetName(ClassIDToName(classID));
    return manager;
}

std::string PreloadGlobalManagers(const char* path)
{
    std::vector<StoredObjectEntry> table = CollectGlobalManagersInFile(path);
    ManagerContext& context = GetManagerContext();
    for (int position = 0; position < int(std::size(kPreloadedSlots)); ++position)
    {
        int slot = kPreloadedSlots[position];
        int classID = context.GetClassID(slot);
        Object* manager = classID == -1 ? nullptr : FindFileManager(table, classID);
        // The slot is written before the check, so a failure leaves it changed and the earlier
        // slots filled. Nothing is created from code on this path.
        context.SetManager(slot, manager);
        if (!IsManagerOfSlot(manager, slot))
            return ObjectFormat("Could..... not preload global game manager #%i   i=%i", slot, position);
    }
    return std::string();
}

std::string PlayerLoadGlobalManagers(const char* path, int slotMask)
{
    std::vector<StoredObjectEntry> table = CollectGlobalManagersInFile(path);
    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kGlobalSlotCount; ++slot)
    {
        // Bit n stands for slot n: a mask of 0x84 selects slots 2 and 7. Bits from 21 up have no
        // effect in this loop but still reach ValidateManagers.
        if (!(slotMask & (1 << slot)))
            continue;
        int classID = context.GetClassID(slot);
        Object* manager = nullptr;
        if (classID != -1)
        {
            manager = FindFileManager(table, classID);
            if (!manager)
            {
                ObjectLog(kObjectLogPlain, ObjectFormat("Loading manager failed, creating from code %d\n", classID));
                manager = CreateManagerFromCode(classID);
            }
        }
        context.SetManager(slot, manager);
    }

    // Validation sets the masked slots again from the managers in memory, so its result replaces
    // the assignments above. When it reports a problem, the function returns before the instance
    // ID ranges are touched.
    std::string problems = ValidateManagers(slotMask);
    if (!problems.empty())
        return ObjectFormat("PlayerLoadGlobalManagers: %s\n", problems.c_str());

    if (gFileServices.separateStoredInstanceIDRange)
        gFileServices.separateStoredInstanceIDRange();
    ReserveInstanceIDRange();
    return std::string();
}

std::string ValidateManagers(int slotMask)
{
    std::vector<Object*> managers = LoadedManagers();
    ManagerContext& context = GetManagerContext();
    std::string problems;
    for (int slot = 0; slot < ManagerContext::kSlotCount; ++slot)
    {
        if (!(slotMask & (1 << slot)))
            continue;
        int classID = context.GetClassID(slot);
        if (classID == -1)
        {
            // A class that is not registered empties its slot and does not count as missing.
            context.SetManager(slot, nullptr);
            continue;
        }
        Object* found = nullptr;
        int count = 0;
        for (Object* manager : managers)
        {
            // Derived classes count as well, so an instance of a subclass can fill the slot or
            // make a second match.
            if (manager->IsDerivedFromClassID(classID))
            {
                found = manager;
                ++count;
            }
        }
        // Only a single match fills the slot; with two, it becomes null instead of holding one of
        // them.
        context.SetManager(slot, count == 1 ? found : nullptr);
        // Level slots, 21 and up, are refilled or emptied in the same way but never reported.
        if (slot >= ManagerContext::kGlobalSlotCount || count == 1)
            continue;
        // The entries run on from each other, for example " Missing TagManager Too many instances
        // of TimeManager".
        problems += count == 0 ? " Missing " : " Too many instances of ";
        problems += ManagerContext::SlotClassName(slot);
    }
    return problems;
}

void CollectLevelManagers(ObjectAwakeQueue& awakeQueue)
{
    // The bucket is woken before the loaded managers are gathered and then cleared, so
    // FindLoadedNavMeshSettings, which reads the same bucket, has to be called before this
    // function.
    awakeQueue.AwakeBucket(0, 3);
    awakeQueue.ClearBucket(0);

    std::map<int, std::set<Object*>> byClass;
    for (Object* manager : LoadedManagers())
        byClass[manager->GetClassID()].insert(manager);

    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kSlotCount; ++slot)
    {
        int classID = context.GetClassID(slot);
        Object* manager = nullptr;
        if (classID != -1)
        {
            // The lookup is by exact class, unlike in ValidateManagers: a manager of a subclass
            // does not fill the slot, and one is created from code instead. Global slots are
            // refilled here too, from the managers still in memory.
            auto group = byClass.find(classID);
            if (group == byClass.end())
            {
                manager = CreateManagerFromCode(classID);
            }
            else
            {
                if (group->second.size() > 1)
                    ObjectLogError(ObjectFormat("Multiple managers are loaded of type: %s", ClassIDToName(classID)));
                // The set is ordered by pointer, so among duplicates the choice follows the
                // address and not the order of loading. The others stay loaded.
                manager = *group->second.begin();
            }
        }
        context.SetManager(slot, manager);
    }
}

void CollectLevelManagerIDs(std::vector<int>& outIDs, bool onlyWithContent)
{
    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kSlotCount; ++slot)
    {
        Object* manager = context.GetManager(slot);
        if (!manager || !manager->IsDerivedFromClassID(LevelGameManager::kClassID))
            continue;
        if (onlyWithContent && !static_cast<GameManager*>(manager)->HasContent())
            continue;
        // IDs are appended; what the caller's vector already holds is kept.
        outIDs.push_back(manager->GetInstanceID());
    }
}

void DestroyLevelManagers()
{
    // The IDs are gathered first because a destroyed manager clears its own slots, which would
    // change the context during the walk. The lookup before each destruction skips an object that
    // has gone in the meantime.
    std::vector<int> ids;
    CollectLevelManagerIDs(ids);
    for (int instanceID : ids)
    {
        if (FindLoadedObject(instanceID))
            DestroyObjectByInstanceID(instanceID);
    }
}

Object* FindLoadedNavMeshSettings(ObjectAwakeQueue& awakeQueue)
{
    for (const ObjectAwakeQueue::Item& item : awakeQueue.GetBucket(0))
    {
        // An ID that resolves to no object is skipped.
        Object* object = InstanceIDToObject(item.instanceID);
        if (object && object->IsDerivedFromClassID(kClassID_NavMeshSettings))
            return object;
    }
    return nullptr;
}
