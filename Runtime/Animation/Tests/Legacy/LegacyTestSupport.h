#pragma once
// Shared by the legacy animation tests: legacy clips made in code (awake, so
// that their range is known) and a hierarchy under an Animation component.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/Transform/Transform.h"

namespace legacytest
{
struct ClipDeleter
{
    void operator()(AnimationClip* clip) const
    {
        if (clip != nullptr)
            DestroyObjectWithChecks(clip);
    }
};
using ClipPtr = std::unique_ptr<AnimationClip, ClipDeleter>;

// A position curve through (time, x) keys with zero slopes, y and z 0.
inline ClipVector3Curve PositionCurve(const char* path, std::initializer_list<std::pair<float, float>> keys)
{
    ClipVector3Curve record;
    record.path = path;
    for (auto [time, x] : keys)
        record.curve.AddKey(KeyframeTpl<Vector3f>(time, Vector3f(x, 0, 0)));
    return record;
}

inline ClipQuaternionCurve RotationCurve(const char* path, std::initializer_list<std::pair<float, Quaternionf>> keys)
{
    ClipQuaternionCurve record;
    record.path = path;
    for (auto [time, value] : keys)
        record.curve.AddKey(KeyframeTpl<Quaternionf>(time, value, Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 0)));
    return record;
}

inline ClipFloatCurve FloatCurve(const char* path, int classID, const char* attribute,
                                 std::initializer_list<std::pair<float, float>> keys)
{
    ClipFloatCurve record;
    record.path = path;
    record.classID = classID;
    record.attribute = attribute;
    for (auto [time, value] : keys)
        record.curve.AddKey(Keyframe(time, value));
    return record;
}

// A legacy clip named `name` with the given wrap mode; `fill` adds curves
// and events before the clip wakes.
template<class Fill>
ClipPtr MakeClip(const char* name, int wrapMode, Fill fill)
{
    auto* clip = static_cast<AnimationClip*>(Object::CreateByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
    clip->ResetToDefaults();
    clip->SetName(name);
    clip->m_Legacy = true;
    clip->m_WrapMode = wrapMode;
    fill(*clip);
    clip->AwakeAfterLoad(kDidLoadFromFile);
    return ClipPtr(clip);
}

// A clip over [0, length] moving "" (the root) along x from 0 to length.
inline ClipPtr MakeMoveClip(const char* name, int wrapMode, float length = 2.0f)
{
    return MakeClip(name, wrapMode, [length](AnimationClip& clip) {
        clip.m_PositionCurves.push_back(PositionCurve("", {{0.0f, 0.0f}, {length, length}}));
    });
}

// The Animation class initialised (the updater, the network provider, the
// renames and the clips' state hook) for one test; the hooks restored after.
class LegacyClassScope
{
public:
    LegacyClassScope() : m_Hooks(GetPlayerLoopHooks()) { Animation::InitializeClass(); }
    ~LegacyClassScope()
    {
        Animation::CleanupClass();
        GetPlayerLoopHooks() = m_Hooks;
    }
    LegacyClassScope(const LegacyClassScope&) = delete;
    LegacyClassScope& operator=(const LegacyClassScope&) = delete;

private:
    PlayerLoopHooks m_Hooks;
};

inline Transform& TransformOf(Kyvex::GameObject& gameObject)
{
    return *gameObject.QueryComponent<Transform>();
}

inline Kyvex::GameObject& AddChild(Kyvex::GameObject& parent, const char* name)
{
    Kyvex::GameObject& child = CreateGameObject(name, "Transform", nullptr);
    TransformOf(child).SetParent(&TransformOf(parent));
    return child;
}
} // namespace legacytest
