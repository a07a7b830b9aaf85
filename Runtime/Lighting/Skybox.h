#pragma once
// The skybox component (class 45): a material on a camera's game object that
// the camera draws as its sky in place of the render settings' skybox. It
// only stores the material reference; the camera picks the material while
// this component is enabled and the material exists. A skybox joins no
// update list.
//
// Ownership: the material belongs to the asset that holds it; the component
// keeps its instance ID only. Threading: main thread.
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

namespace Kyvex
{
class Material;
}

class Skybox : public Behaviour
{
public:
    static constexpr int kClassID = 45;

    Skybox(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void AddToManager() override {}
    void RemoveFromManager() override {}

    // The stored material, none when unset or no longer loaded.
    Kyvex::Material* GetMaterial() const;
    // Stores the material's instance ID, 0 for none.
    void SetMaterial(Kyvex::Material* material);

private:
    PPtr<Kyvex::Material> m_CustomSkybox;
};
