#pragma once
// The animation binding of a script component's enabled switch: curves on
// "m_Enabled" turn the behaviour on above 0.001 or below -0.001 and off in
// between. One binding object for the program, registered with the
// animation module (custom binding type 24 of class 114) when that module
// exists.
//
// Threading: registered and destroyed on the main thread during class
// initialisation and clean-up; used by the animation module on the main thread.
#include "Runtime/Player/ModuleInterfaces.h"

class MonoBehaviourPropertyBinding : public IAnimationBinding
{
public:
    static constexpr int kBindingType = 24;

    float GetFloatValue(const AnimationBoundCurve& curve) const override;
    void SetFloatValue(const AnimationBoundCurve& curve, float value) const override;
    bool GenerateBinding(const char* attribute, bool isObjectReference, uint32_t& outAttribute) const override;
    int BindValue(Object& target, uint32_t attribute, uint32_t& outBound) const override;
};

// Creates and registers the binding (nothing without an animation module).
void RegisterEnabledPropertyBinding();
void DestroyEnabledPropertyBinding();
