#include "Runtime/Shaders/Material.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Shaders/Shader.h"

void Kyvex::Material::RegisterClass()
{
    RegisterClassAfterBase<Kyvex::Material, NamedObject>("Material", false);
}

Kyvex::Material* Kyvex::Material::CreateMaterial(Shader& shader, unsigned hideFlags)
{
    auto* material = static_cast<Material*>(Object::CreateByClassID(kClassID, 0, kMemBaseObject));
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    material->SetName(shader.GetName());
    material->SetShader(&shader);
    return material;
}

Shader* Kyvex::Material::GetShader() const { return m_Shader.Resolve(); }

void Kyvex::Material::SetShader(Shader* shader) { m_Shader = PPtr<Shader>(shader); }
