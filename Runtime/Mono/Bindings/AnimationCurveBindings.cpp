// Bindings of KyvexEngine.AnimationCurve: the script object owns a native
// curve through its one field (`handle`).
#include <algorithm>

#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"

namespace
{
AnimationCurve*& NativeCurveField(ScriptingObjectPtr self)
{
    return *reinterpret_cast<AnimationCurve**>(reinterpret_cast<char*>(self) + kScriptingObjectHeaderSize);
}

// Both wrap modes clamp; given keys are copied in time order.
void AnimationCurve_Init(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    ScriptingNullCheckArgument(self);
    auto* curve = new AnimationCurve();
    if (const uint32_t count = ScriptingArrayLength(keys))
    {
        const Keyframe* first = &ScriptingArrayElement<Keyframe>(keys, 0);
        dynamic_array<Keyframe> sorted(kMemTempAlloc);
        sorted.assign(first, first + count);
        std::stable_sort(sorted.begin(), sorted.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
        curve->Assign(sorted.begin(), sorted.end());
    }
    NativeCurveField(self) = curve;
}

float AnimationCurve_Evaluate(ScriptingObjectPtr self, float time)
{
    ScriptingNullCheckArgument(self);
    const AnimationCurve* curve = NativeCurveField(self);
    return curve != nullptr && curve->GetKeyCount() > 0 ? curve->Evaluate(time) : 0.0f;
}

int AnimationCurve_GetLength(ScriptingObjectPtr self)
{
    ScriptingNullCheckArgument(self);
    const AnimationCurve* curve = NativeCurveField(self);
    return curve != nullptr ? curve->GetKeyCount() : 0;
}

// The key at `index` in time order; an index outside the keys is an error
// of the caller, answered with a default key rather than a read past the end.
Keyframe AnimationCurve_GetKey(ScriptingObjectPtr self, int index)
{
    ScriptingNullCheckArgument(self);
    const AnimationCurve* curve = NativeCurveField(self);
    if (curve == nullptr || index < 0 || index >= curve->GetKeyCount())
        return Keyframe();
    return curve->GetKey(index);
}

void AnimationCurve_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    delete NativeCurveField(self);
    NativeCurveField(self) = nullptr;
}
}

void RegisterAnimationCurveBindings()
{
    ScriptingAddInternalCall("KyvexEngine.AnimationCurve::Init", SCRIPTING_BINDING(AnimationCurve_Init));
    ScriptingAddInternalCall("KyvexEngine.AnimationCurve::Cleanup", SCRIPTING_BINDING(AnimationCurve_Cleanup));
    ScriptingAddInternalCall("KyvexEngine.AnimationCurve::Evaluate", SCRIPTING_BINDING(AnimationCurve_Evaluate));
    ScriptingAddInternalCall("KyvexEngine.AnimationCurve::get_length", SCRIPTING_BINDING(AnimationCurve_GetLength));
    ScriptingAddInternalCall("KyvexEngine.AnimationCurve::GetKey_Internal", SCRIPTING_BINDING(AnimationCurve_GetKey));
}
