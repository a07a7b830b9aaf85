// Bindings of KyvexEngine.AnimationCurve: the script object owns a native
// curve through its one field (`handle`). Init and the readers run on the
// main thread; Cleanup also runs on the finaliser thread, so it takes the
// pointer out of the field atomically and frees it at most once. A cleared
// field raises NullReferenceException "GetRef" in every binding but Cleanup.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingBindings.h"

namespace curvebindings
{
AnimationCurve*& NativeCurveField(ScriptingObjectPtr self)
{
    return *reinterpret_cast<AnimationCurve**>(reinterpret_cast<char*>(self) + kScriptingObjectHeaderSize);
}

// The live native curve of `self`; a null object or a cleared field raises "GetRef".
AnimationCurve& CurveRef(ScriptingObjectPtr self)
{
    AnimationCurve* curve = self != nullptr ? std::atomic_ref<AnimationCurve*>(NativeCurveField(self)).load() : nullptr;
    if (curve == nullptr)
        ScriptingRaiseNullException("GetRef");
    return *curve;
}

// A total order on key times: every number before NaN, NaNs equal, so that
// script keys with NaN times cannot break the sort.
bool KeyTimeBefore(const Keyframe& a, const Keyframe& b)
{
    if (std::isnan(a.time))
        return false;
    return std::isnan(b.time) || a.time < b.time;
}

void SetKeys(AnimationCurve& curve, ScriptingArrayPtr keys)
{
    const uint32_t count = ScriptingArrayLength(keys);
    dynamic_array<Keyframe> sorted(kMemTempAlloc);
    if (count > 0)
    {
        const Keyframe* first = &ScriptingArrayElement<Keyframe>(keys, 0);
        sorted.assign(first, first + count);
    }
    std::stable_sort(sorted.begin(), sorted.end(), KeyTimeBefore);
    curve.Assign(sorted.begin(), sorted.end());
}

// Both wrap modes clamp; given keys are copied in time order.
void AnimationCurve_Init(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    ScriptingNullCheckArgument(self);
    auto* curve = new AnimationCurve(kMemDynamicArray);  // script curves count as plain arrays
    NativeCurveField(self) = curve;
    if (keys != nullptr)
        SetKeys(*curve, keys);
}

float AnimationCurve_Evaluate(ScriptingObjectPtr self, float time)
{
    return CurveRef(self).Evaluate(time);
}

int AnimationCurve_GetLength(ScriptingObjectPtr self)
{
    return CurveRef(self).GetKeyCount();
}

Keyframe AnimationCurve_GetKey(ScriptingObjectPtr self, int index)
{
    if (index < 0)
        ScriptingRaiseOutOfRangeException("GetKey");
    const AnimationCurve& curve = CurveRef(self);
    if (index >= curve.GetKeyCount())
        ScriptingRaiseOutOfRangeException("GetKey");
    return curve.GetKey(index);
}

ScriptingArrayPtr AnimationCurve_GetKeys(ScriptingObjectPtr self)
{
    const AnimationCurve& curve = CurveRef(self);
    const int count = curve.GetKeyCount();
    ScriptingArrayPtr keys = ScriptingArrayNew(GetCommonScriptingClasses().keyframe, sizeof(Keyframe), count);
    for (int i = 0; i < count; ++i)
        ScriptingArrayElement<Keyframe>(keys, i) = curve.GetKey(i);
    return keys;
}

void AnimationCurve_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    delete std::atomic_ref<AnimationCurve*>(NativeCurveField(self)).exchange(nullptr);
}
} // namespace curvebindings

void RegisterAnimationCurveBindings()
{
    using namespace curvebindings;
    ScriptingAddInternalCalls("KyvexEngine.AnimationCurve::",
                              {{"Init", SCRIPTING_BINDING(AnimationCurve_Init)},
                               {"Cleanup", SCRIPTING_BINDING(AnimationCurve_Cleanup)},
                               {"Evaluate", SCRIPTING_BINDING(AnimationCurve_Evaluate)},
                               {"get_length", SCRIPTING_BINDING(AnimationCurve_GetLength)},
                               {"GetKey_Internal", SCRIPTING_BINDING(AnimationCurve_GetKey)},
                               {"GetKeys", SCRIPTING_BINDING(AnimationCurve_GetKeys)}});
}
