#include "Kits/Physics3D/Material.h"

#include "Kits/Physics3D/Physics.h"

namespace physics3d
{
namespace
{
bool IsFriction(float value)
{
    return IsFinite(value) && value >= 0.0f;
}

bool IsCombineMode(int32_t mode)
{
    return mode >= kCombineAverage && mode <= kCombineMax;
}

void SetChecked(float& field, float value, bool valid)
{
    if (valid)
        field = value;
    else
        PHYSICS3D_INVALID_PARAMETER("Material: value out of range");
}

void SetChecked(int32_t& field, int32_t mode)
{
    if (IsCombineMode(mode))
        field = mode;
    else
        PHYSICS3D_INVALID_PARAMETER("Material: unknown combine mode");
}
} // namespace

Material::Material(Physics& physics, float staticFriction, float dynamicFriction, float restitution)
    : m_Physics(physics), m_StaticFriction(staticFriction), m_DynamicFriction(dynamicFriction), m_Restitution(restitution)
{
    combinedWithSelfChanged();
}

void Material::combinedWithSelfChanged()
{
    m_SelfCombinedFriction = Combine(m_DynamicFriction, m_FrictionCombine, m_DynamicFriction, m_FrictionCombine);
    m_SelfCombinedRestitution = Combine(m_Restitution, m_RestitutionCombine, m_Restitution, m_RestitutionCombine);
}

void Material::setStaticFriction(float friction) { SetChecked(m_StaticFriction, friction, IsFriction(friction)); }
void Material::setDynamicFriction(float friction)
{
    SetChecked(m_DynamicFriction, friction, IsFriction(friction));
    combinedWithSelfChanged();
}
void Material::setRestitution(float restitution)
{
    SetChecked(m_Restitution, restitution, IsFinite(restitution) && restitution >= 0.0f && restitution <= 1.0f);
    combinedWithSelfChanged();
}
void Material::setFrictionCombineMode(int32_t mode)
{
    SetChecked(m_FrictionCombine, mode);
    combinedWithSelfChanged();
}
void Material::setRestitutionCombineMode(int32_t mode)
{
    SetChecked(m_RestitutionCombine, mode);
    combinedWithSelfChanged();
}

void Material::release()
{
    m_Physics.forgetMaterial(*this);
    delete this;
}
} // namespace physics3d
