#pragma once
// The animation binding of a skinned mesh renderer's blend-shape weights:
// float curves "blendShape.<channel name>" drive the weight of the channel
// of that name. The binding's attribute is the CRC-32 of the channel name
// (what mesh channels carry as their name hash); binding it on a renderer
// turns it into the channel index, which every read and write receives.
//
// Stateless; one instance is made and registered with the animation module
// (class 137, binding type 20) by the renderer's class initialisation when
// that module exists, and freed by its class clean-up.
// Threading: main thread (class callbacks and animation evaluation).
#include <cstdint>
#include <string>

#include "Runtime/Player/ModuleInterfaces.h"

constexpr int kBlendShapeBinding = 20;

class BlendshapePropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const AnimationBoundCurve& curve) const override;
    void SetFloatValue(const AnimationBoundCurve& curve, float value) const override;
    bool GenerateBinding(const char* attribute, bool isObjectReference, uint32_t& outAttribute) const override;
    // -1 when the target has no mesh or no channel of that name hash; else
    // the float value type with the channel index in `outBound`.
    int BindValue(Object& target, uint32_t attribute, uint32_t& outBound) const override;
    std::string SerializedPropertyPathToCurveAttribute(Object& target, const char* path) const override;
    std::string CurveAttributeToSerializedPath(const AnimationBoundCurve& curve) const override;
};

// Make and register the binding (nothing without an animation module), and free it.
void RegisterBlendshapePropertyBinding();
void CleanupBlendshapePropertyBinding();
