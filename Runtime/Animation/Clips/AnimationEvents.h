#pragma once
// Delivery of animation events to scripts: an event names a script method
// and carries at most one argument; when playback crosses its time the
// method is called on every script component of the game object that plays
// the clip, in component order. Two players fire events: the legacy states
// (with their cursor walk) and the Animator, which asks the clip for the
// events of one time window (AnimationClip::FireAnimationEvents).
//
// Threading: main thread only; handlers run synchronously, with immediate
// destruction forbidden for their duration.
#include "Runtime/Animation/Clips/AnimationClipCurves.h"
#include "Runtime/Foundation/Types/ScriptingTypes.h"

class AnimationState;
namespace Kyvex
{
class Component;
}

// The animator state that fired an event, as scripts receive it.
struct AnimatorStateInfo
{
    SInt32 shortName = 0;
    SInt32 name = 0;
    SInt32 fullPath = 0;
    float normalizedTime = 0.0f;
    float length = 0.0f;
    float speed = 0.0f;
    float speedMultiplier = 0.0f;
    SInt32 tag = 0;
    SInt32 loop = 0;
};

// The animator clip that fired an event: the clip's instance ID (0 when it
// no longer resolves) and its weight.
struct AnimatorClipInfo
{
    SInt32 clipInstanceID = 0;
    float weight = 0.0f;
};

// Calls the event's method on each script of the component's game object;
// false only when that game object is inactive. A handler of an
// unsupported signature is reported and skipped.
bool FireAnimationEvent(const AnimationEvent& event, Kyvex::Component& component, AnimationState* state,
                        const AnimatorStateInfo* stateInfo, const AnimatorClipInfo* clipInfo);

// Fills a managed AnimationEvent with the event and its senders.
void FillScriptingEvent(const AnimationEvent& event, ScriptingObjectPtr target, AnimationState* state,
                        const AnimatorStateInfo* stateInfo, const AnimatorClipInfo* clipInfo);
