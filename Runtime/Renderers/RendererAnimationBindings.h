#pragma once
// The animation bindings of renderer data that is not a plain stored float:
// a renderer's material slots (object-reference curves
// "m_Materials.Array.data[i]"), single material properties as per-renderer
// overrides (float curves "material.<name>" or "material.<name>.<c>" for
// one component of a colour, r g b a, or of a vector, x y z w), and a sprite
// renderer's sprite ("m_Sprite"). Each is one stateless object registered
// with the animation module for its (class, binding type) when that module
// exists; the classes' initialise and clean-up callbacks make and free them.
//
// A material-property attribute packs the property in bits 0-27 (the name
// hash after GenerateBinding, the property index after BindValue), the
// component in bits 28-29 and the kind in bits 30-31.
//
// Threading: main thread (class callbacks and animation evaluation).
#include <cstdint>

#include "Runtime/Player/ModuleInterfaces.h"

constexpr int kRendererMaterialReferenceBinding = 21;
constexpr int kRendererMaterialPropertyBinding = 22;
constexpr int kSpriteRendererSpriteBinding = 23;
constexpr int kMaterialValueType = 21, kSpriteValueType = 213, kFloatValueType = 100002;

enum MaterialPropertyKind : uint32_t
{
    kMaterialPropertyVector = 0,
    kMaterialPropertyColor = 1,
    kMaterialPropertyFloat = 2,
};
constexpr uint32_t kMaterialPropertyMask = 0x0FFFFFFF;

class RendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const AnimationBoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const AnimationBoundCurve&, float) const override {}
    void SetObjectReferenceValue(const AnimationBoundCurve& curve, int instanceID) const override;
    int GetObjectReferenceValue(const AnimationBoundCurve& curve) const override;
    bool GenerateBinding(const char* attribute, bool isObjectReference, uint32_t& outAttribute) const override;
    int BindValue(Object& target, uint32_t attribute, uint32_t& outBound) const override;
};

class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const AnimationBoundCurve& curve) const override;
    void SetFloatValue(const AnimationBoundCurve& curve, float value) const override;
    bool GenerateBinding(const char* attribute, bool isObjectReference, uint32_t& outAttribute) const override;
    int BindValue(Object& target, uint32_t attribute, uint32_t& outBound) const override;
};

class SpriteRendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const AnimationBoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const AnimationBoundCurve&, float) const override {}
    void SetObjectReferenceValue(const AnimationBoundCurve& curve, int instanceID) const override;
    int GetObjectReferenceValue(const AnimationBoundCurve& curve) const override;
    bool GenerateBinding(const char* attribute, bool isObjectReference, uint32_t& outAttribute) const override;
    int BindValue(Object& target, uint32_t attribute, uint32_t& outBound) const override;
};

// Make and register the bindings (nothing without an animation module),
// and free them.
void RegisterRendererAnimationBindings();
void CleanupRendererAnimationBindings();
void RegisterSpriteRendererAnimationBinding();
void CleanupSpriteRendererAnimationBinding();
