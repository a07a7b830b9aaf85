/*
 * Keeps a surface's coefficients together with what they give when the material meets itself, so
 * that contacts need not work it out again. Every setter but the static friction one passes its
 * value through a check and then recomputes those results, which also moves the shared change
 * count that scenes watch. The recompute decides as well whether Bullet's plain product can stand
 * in for the combine.
 */
#include "Kits/Physics3D/Material.h"

#include <cmath>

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

// The factor whose square is exactly combined, if there is one: the
// coefficient itself under a multiply (the combine is its square), else the
// rounded square root when its square rounds back to combined.
bool ExactFactor(float coefficient, int32_t mode, float combined, float& factor)
{
    // Under average, 0.25 combines to 0.25 and gives the factor 0.5, whose square is exact; under
    // multiply, 0.5 combines to 0.25 and is its own factor. The comparison is exact on purpose: a
    // rounded root that misses by one bit is turned down.
    factor = mode == kCombineMultiply ? coefficient : std::sqrt(combined);
    return factor * factor == combined;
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
    constexpr float kBulletsMostFriction = 10.0f;
    // The && chain stops at the first failure, so the factors may be stale or half updated unless
    // m_ExactProduct is true.
    m_ExactProduct = m_SelfCombinedFriction <= kBulletsMostFriction &&
                     ExactFactor(m_DynamicFriction, m_FrictionCombine, m_SelfCombinedFriction, m_ProductFriction) &&
                     ExactFactor(m_Restitution, m_RestitutionCombine, m_SelfCombinedRestitution, m_ProductRestitution);
    CombineChanged();
}

bool Material::combinesByBulletsProduct(float& friction, float& restitution) const
{
    // Being first is looked up at each call, not cached, as the list can change.
    if (!m_ExactProduct || m_Physics.m_Materials.empty() || m_Physics.m_Materials.front() != this)
        return false;
    friction = m_ProductFriction;
    restitution = m_ProductRestitution;
    return true;
}

// Static friction enters no combine, so nothing is recomputed.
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
    CombineChanged();
    delete this;
}
} // namespace physics3d
