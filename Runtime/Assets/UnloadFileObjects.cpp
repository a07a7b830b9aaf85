/*
 * Destroys one file's loaded objects by instance ID, then drops the file from the persistent
 * manager; without a manager it does nothing.
 */
#include "Runtime/Assets/UnloadFileObjects.h"

#include <set>

#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Objects/Object.h"

void UnloadFileObjects(const std::string& path, int keepInstanceID)
{
    PersistentManager* manager = GetPersistentManager();
    if (!manager)
        return;
    std::set<SInt32> loaded;
    manager->GetLoadedInstanceIDsAtPath(path, loaded);
    for (SInt32 instanceID : loaded)
    {
        // Objects already gone are skipped.
        if (instanceID != keepInstanceID)
            DestroyObjectByInstanceID(instanceID);
    }
    // Runs even when one object was kept.
    manager->RemoveObjectsFromPath(path);
}
