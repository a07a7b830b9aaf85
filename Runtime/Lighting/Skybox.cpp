/*
 * Keeps a sky material as an instance ID and resolves it on each read, so no pointer to the
 * material is held between calls.
 */
#include "Runtime/Lighting/Skybox.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Shaders/Material.h"

namespace
{
constexpr UInt32 kHiddenInInspectorFlag = 0x800;
}

void Skybox::RegisterClass() { RegisterClassAfterBase<Skybox, Behaviour>("Skybox", false); }

template<class TransferFunction>
void Skybox::Transfer(TransferFunction& transfer)
{
    // The base class's fields are transferred before the material.
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox", kHiddenInInspectorFlag);
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Skybox)

Kyvex::Material* Skybox::GetMaterial() const { return m_CustomSkybox.Resolve(); }

void Skybox::SetMaterial(Kyvex::Material* material)
{
    m_CustomSkybox.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0);
}
