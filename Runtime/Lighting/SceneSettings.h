#pragma once
// The scene's precomputed occlusion culling (class 29, a level manager in
// manager-context slot 21), as far as the renderer scene rebuilds its node
// order against it: the loaded tome and the renderer each occlusion object
// stands for (by the object's user ID). Reading the tome from its bytes,
// the portals and the serialized form come with the occlusion-culling
// module, which registers the class.
//
// Threading: main thread. Ownership: the tome is the occlusion module's;
// references only.
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/PPtr.h"

namespace Umbra
{
class Tome;
}
class Renderer;

class SceneSettings : public LevelGameManager
{
public:
    static constexpr int kClassID = 29;

    SceneSettings(MemLabelIdentifier label, int mode) : LevelGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }

    const Umbra::Tome* GetUmbraTome() const { return m_Tome; }
    void SetUmbraTome(const Umbra::Tome* tome) { m_Tome = tome; }
    // The renderer of each occlusion object user ID.
    dynamic_array<PPtr<Renderer>>& GetPVSObjectsArray() { return m_PVSObjectsArray; }

private:
    const Umbra::Tome* m_Tome = nullptr;
    dynamic_array<PPtr<Renderer>> m_PVSObjectsArray;
};

// The manager in slot 21, or null.
SceneSettings* GetSceneSettings();
