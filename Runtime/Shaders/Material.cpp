#include "Runtime/Shaders/Material.h"

#include "Runtime/Objects/ClassRegistration.h"

void Kyvex::Material::RegisterClass()
{
    RegisterClassAfterBase<Kyvex::Material, NamedObject>("Material", false);
}
