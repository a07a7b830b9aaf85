#include "Runtime/Objects/Managers/BuildSettings.h"

#include <strings.h>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/ObjectLog.h"

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Scenes, "scenes");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(BuildSettings)

std::string BuildSettings::GetLevelPathName(int buildIndex) const
{
    if (buildIndex < 0 || buildIndex >= GetLevelCount())
        return std::string();
    if (buildIndex == 0)
        return "mainData";
    return ObjectFormat("level%d", buildIndex - 1);
}

std::string BuildSettings::GetSceneName(int buildIndex) const
{
    if (buildIndex < 0 || buildIndex >= GetLevelCount())
        return std::string();
    const std::string& path = m_Scenes[buildIndex];
    size_t start = path.find_last_of('/');
    start = start == std::string::npos ? 0 : start + 1;
    size_t dot = path.find_last_of('.');
    size_t end = dot == std::string::npos || dot < start ? path.size() : dot;
    return path.substr(start, end - start);
}

int BuildSettings::GetBuildIndexOfScene(const std::string& name) const
{
    for (int index = 0; index < GetLevelCount(); ++index)
    {
        if (strcasecmp(GetSceneName(index).c_str(), name.c_str()) == 0)
            return index;
    }
    return -1;
}

void BuildSettings::RegisterClass()
{
    RegisterClassAfterBase<BuildSettings, GlobalGameManager>("BuildSettings", false);
}

BuildSettings* GetBuildSettingsPtr()
{
    return static_cast<BuildSettings*>(GetManagerContext().GetManager(kBuildSettingsSlot));
}
