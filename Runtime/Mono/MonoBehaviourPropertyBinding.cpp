/*
 * Lets animation curves drive a behaviour's enabled flag as if it were a float. GenerateBinding
 * accepts the attribute by name, BindValue declares its value to be a bool, and the get and set
 * methods act on the curve's target. The single binding object is owned here, through gBinding.
 */
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"

#include <cstring>

#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
constexpr float kEnabledThreshold = 0.001f;
constexpr int kBoolValueType = 100001;

MonoBehaviourPropertyBinding* gBinding = nullptr;
}

float MonoBehaviourPropertyBinding::GetFloatValue(const AnimationBoundCurve& curve) const
{
    return static_cast<MonoBehaviour*>(curve.target)->GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::SetFloatValue(const AnimationBoundCurve& curve, float value) const
{
    static_cast<MonoBehaviour*>(curve.target)->SetEnabled(value > kEnabledThreshold || value < -kEnabledThreshold);
}

bool MonoBehaviourPropertyBinding::GenerateBinding(const char* attribute, bool isObjectReference,
                                                   uint32_t& outAttribute) const
{
    // Other names and object-reference curves are declined, leaving outAttribute untouched.
    if (isObjectReference || std::strcmp(attribute, "m_Enabled") != 0)
        return false;
    outAttribute = 0;
    return true;
}

int MonoBehaviourPropertyBinding::BindValue(Object&, uint32_t attribute, uint32_t& outBound) const
{
    outBound = attribute;
    return kBoolValueType;
}

void RegisterEnabledPropertyBinding()
{
    IAnimation* animation = GetIAnimation();
    if (!animation)
        return;
    gBinding = new MonoBehaviourPropertyBinding();
    animation->RegisterAnimationBinding(MonoBehaviour::kClassID, MonoBehaviourPropertyBinding::kBindingType, gBinding);
}

void DestroyEnabledPropertyBinding()
{
    // Harmless when no animation module existed, since deleting null does nothing.
    delete gBinding;
    gBinding = nullptr;
}
