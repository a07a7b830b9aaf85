/*
 * Keeps one process-wide manager whose list runs through a node inside each light. Both queries
 * walk that list with ForEach and gather raw pointers in link order, so a result does not follow
 * later linking or unlinking.
 */
#include "Runtime/Lighting/LightManager.h"

#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"

namespace
{
LightManager* gLightManager = nullptr;
}

void LightManager::Create()
{
    if (gLightManager == nullptr)
        gLightManager = new LightManager;
}

void LightManager::Destroy()
{
    delete gLightManager;
    gLightManager = nullptr;
}

LightManager* GetLightManagerPtr() { return gLightManager; }

// Creates the manager on demand, so a call after Destroy makes a new, empty one;
// GetLightManagerPtr only looks.
LightManager& GetLightManager()
{
    LightManager::Create();
    return *gLightManager;
}

void LightManager::Link(Light& light)
{
    light.GetManagerNode().RemoveFromList();
    m_Lights.push_back(light.GetManagerNode());
}

void LightManager::Unlink(Light& light) { light.GetManagerNode().RemoveFromList(); }

std::vector<Light*> LightManager::CollectLights(int type, int layer) const
{
    std::vector<Light*> lights;
    // Masking to 0-31 keeps the shift defined: layer 33 tests bit 1, layer -1 bit 31.
    const uint32_t layerBit = 1u << (static_cast<unsigned>(layer) & 31u);
    ForEach([&](Light& light) {
        if (light.GetType() == type && (light.GetCullingMask() & layerBit) != 0)
            lights.push_back(&light);
    });
    return lights;
}

Light* LightManager::FindBrightestDirectional(bool onlyEligible) const
{
    std::vector<const Light*> candidates;
    ForEach([&](Light& light) {
        if (light.GetType() == kLightDirectional && (!onlyEligible || PassesLightCullingFilter(light, 0xFFFFFFFFu)))
            candidates.push_back(&light);
    });
    const int index = FindMainLightIndex(candidates.data(), static_cast<int>(candidates.size()));
    return index >= 0 ? const_cast<Light*>(candidates[index]) : nullptr;
}
