/*
 * One table pairs class IDs with registration functions, and both entry points walk it.
 * RegisterManagerClasses hands the functions to the class registry as callbacks, while
 * RegisterManagerClassInfos calls them on the spot.
 */
#include "Runtime/Objects/Managers/ManagerClasses.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Managers/DelayedCallManager.h"
#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Objects/Tags/TagManager.h"

namespace
{
struct ManagerClass
{
    int classID;
    ClassCallback registerClass;
};

// The direct path runs the table front to back, so GlobalGameManager is registered before
// TimeManager, which derives from it. A class added here takes part in both paths.
const ManagerClass kManagerClasses[] = {
    {GameManager::kClassID, GameManager::RegisterClass},
    {GlobalGameManager::kClassID, GlobalGameManager::RegisterClass},
    {LevelGameManager::kClassID, LevelGameManager::RegisterClass},
    {NamedObject::kClassID, NamedObject::RegisterClass},
    {TimeManager::kClassID, TimeManager::RegisterClass},
    {DelayedCallManager::kClassID, DelayedCallManager::RegisterClass},
    {BuildSettings::kClassID, BuildSettings::RegisterClass},
    {TagManager::kClassID, TagManager::RegisterClass},
    {QualitySettings::kClassID, QualitySettings::RegisterClass},
};
}

void RegisterManagerClasses()
{
    for (const ManagerClass& entry : kManagerClasses)
        RegisterClassCallbacks(entry.classID, entry.registerClass, nullptr, nullptr, nullptr);
}

void RegisterManagerClassInfos()
{
    for (const ManagerClass& entry : kManagerClasses)
        entry.registerClass();
}
