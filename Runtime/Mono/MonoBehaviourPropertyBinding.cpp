#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"

#include <cstring>

#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
constexpr float kEnabledThreshold = 0.001f;
constexpr int kBoolValueType = 100001;

MonoBehaviourPropertyBinding* gBinding = nullptr;
}

float MonoBehaviourPropertyBinding::GetFloatValue(Object& target) const
{
    return static_cast<MonoBehaviour&>(target).GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::SetFloatValue(Object& target, float value) const
{
    static_cast<MonoBehaviour&>(target).SetEnabled(value > kEnabledThreshold || value < -kEnabledThreshold);
}

bool MonoBehaviourPropertyBinding::GenerateBinding(const char* attribute, bool isObjectReference) const
{
    return !isObjectReference && std::strcmp(attribute, "m_Enabled") == 0;
}

int MonoBehaviourPropertyBinding::BindValueType(Object&) const
{
    return kBoolValueType;
}

void RegisterEnabledPropertyBinding()
{
    IAnimation* animation = GetIAnimation();
    if (!animation)
        return;
    gBinding = new MonoBehaviourPropertyBinding();
    animation->RegisterCustomBinding(MonoBehaviour::kClassID, MonoBehaviourPropertyBinding::kBindingType, gBinding);
}

void DestroyEnabledPropertyBinding()
{
    delete gBinding;
    gBinding = nullptr;
}
