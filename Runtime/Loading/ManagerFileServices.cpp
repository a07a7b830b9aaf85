#include "Runtime/Loading/ManagerFileServices.h"

#include <mutex>

#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Objects/Managers/ManagerLoading.h"

namespace
{
// Every object the file can still produce, with the instance ID it maps to;
// the file is registered with the manager when it is new. The listing and
// the mapping happen under one hold of the manager lock so that no other
// load changes the file's table in between.
bool ListStoredObjects(const char* path, std::vector<StoredObjectEntry>& out)
{
    PersistentManager* manager = GetPersistentManager();
    if (!manager || !path)
        return false;
    std::vector<SInt64> localIDs;
    std::vector<SInt32> classIDs;
    manager->Lock();
    manager->GetAllFileIDsAndClassIDs(path, localIDs, classIDs);
    for (size_t i = 0; i < localIDs.size(); ++i)
        out.push_back({classIDs[i], manager->GetInstanceIDFromPath(path, localIDs[i])});
    const bool readable = manager->GetStreamLoadError(path).empty();
    manager->Unlock();
    return readable;
}

void SeparateStoredInstanceIDRange()
{
    if (PersistentManager* manager = GetPersistentManager())
        manager->SeparateInstanceIDRanges();
}
}

void InstallManagerFileServices()
{
    ManagerFileServices services;
    services.listFileObjects = ListStoredObjects;
    services.separateStoredInstanceIDRange = SeparateStoredInstanceIDRange;
    SetManagerFileServices(services);
}
