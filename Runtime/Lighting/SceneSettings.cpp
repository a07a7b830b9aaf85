#include "Runtime/Lighting/SceneSettings.h"

#include "Runtime/Objects/Managers/ManagerContext.h"

SceneSettings* GetSceneSettings()
{
    Object* manager = GetManagerContext().GetManager(kSceneSettingsSlot);
    return manager != nullptr && manager->GetClassID() == SceneSettings::kClassID ? static_cast<SceneSettings*>(manager)
                                                                                   : nullptr;
}
