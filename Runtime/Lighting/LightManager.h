#pragma once
// The light manager: every Light enabled on an active game object, in the
// order the lights were enabled (new ones at the end), linked through the
// lights' own list nodes. Light culling walks it each camera render.
// It lives from the render settings' class start-up to their clean-up.
//
// Threading: main thread. Ownership: links only; the lights are the object model's.
#include <cstddef>
#include <vector>

#include "Runtime/Objects/ListNode.h"

class Light;

class LightManager
{
public:
    LightManager() = default;
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // Unlinks the light when linked, then appends it.
    void Link(Light& light);
    void Unlink(Light& light);

    // A copy of the lights of `type` whose culling mask has bit `layer` (mod 32).
    std::vector<Light*> CollectLights(int type, int layer) const;
    // The most important directional light (render mode 2 never), or null;
    // with `onlyEligible` the light must also pass the culling filter for all layers.
    Light* FindBrightestDirectional(bool onlyEligible) const;

    template<class Function>
    void ForEach(Function&& function) const
    {
        for (auto* node = m_Lights.front(); node != nullptr && node != m_Lights.end(); node = node->GetNext())
            function(*node->GetData());
    }
    bool IsEmpty() const { return m_Lights.empty(); }

    static void Create();
    static void Destroy();

private:
    mutable List<Light> m_Lights; // walking needs the sentinel
};

// The manager, or null outside its lifetime.
LightManager* GetLightManagerPtr();
LightManager& GetLightManager();
