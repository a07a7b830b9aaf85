// The Animator's parameters, triggers and state jumps: thin forwards to the
// root playable (or the controller playable), plus the name hashing the
// animation runtime identifies parameters and states by.
#include "Runtime/Animation/Animator/Animator.h"

#include <string>

#include "Runtime/Animation/Animator/RuntimeAnimatorController.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Logging/Log.h"

namespace animatorparameters
{
// The root playable's answer to `operation`, or the no-root status.
template<class Operation>
UInt32 ForwardToRoot(AnimationPlayable* root, Operation operation)
{
    // Without a root the operation is not run, so a getter leaves the caller's `value` as it was;
    // the status has to be checked before the value is used.
    return root != nullptr ? operation(*root) : UInt32(kParameterNoRootPlayable);
}
} // namespace animatorparameters

int Animator::StringToHash(const char* name)
{
    // Null and empty names share the ID 0, and the null test must come first because the second
    // test reads the name.
    if (name == nullptr || *name == '\0')
        return 0;
    // The upper half of the 32-bit range comes out negative, 0xFFFFFFFF as -1. Callers must not
    // take a negative ID for an error: the forwards below cast it back to UInt32 and get the same
    // bits.
    return int(CRC32OfText(name));
}

// The forms taking an ID only return the status. They log nothing here, unlike the forms taking a
// name, which report some failures as warnings.
UInt32 Animator::SetFloat(int id, float value)
{
    return animatorparameters::ForwardToRoot(m_RootPlayable,
                                             [&](AnimationPlayable& root) { return root.SetFloat(UInt32(id), value); });
}
UInt32 Animator::GetFloat(int id, float& value)
{
    return animatorparameters::ForwardToRoot(m_RootPlayable,
                                             [&](AnimationPlayable& root) { return root.GetFloat(UInt32(id), value); });
}
UInt32 Animator::SetInteger(int id, SInt32 value)
{
    return animatorparameters::ForwardToRoot(
        m_RootPlayable, [&](AnimationPlayable& root) { return root.SetInteger(UInt32(id), value); });
}
UInt32 Animator::GetInteger(int id, SInt32& value)
{
    return animatorparameters::ForwardToRoot(
        m_RootPlayable, [&](AnimationPlayable& root) { return root.GetInteger(UInt32(id), value); });
}
UInt32 Animator::SetBool(int id, bool value)
{
    return animatorparameters::ForwardToRoot(m_RootPlayable,
                                             [&](AnimationPlayable& root) { return root.SetBool(UInt32(id), value); });
}
UInt32 Animator::GetBool(int id, bool& value)
{
    return animatorparameters::ForwardToRoot(m_RootPlayable,
                                             [&](AnimationPlayable& root) { return root.GetBool(UInt32(id), value); });
}
UInt32 Animator::SetTrigger(int id)
{
    return animatorparameters::ForwardToRoot(m_RootPlayable,
                                             [&](AnimationPlayable& root) { return root.SetTrigger(UInt32(id)); });
}
UInt32 Animator::ResetTrigger(int id)
{
    return animatorparameters::ForwardToRoot(m_RootPlayable,
                                             [&](AnimationPlayable& root) { return root.ResetTrigger(UInt32(id)); });
}

namespace animatorparameters
{
// The by-name form: `operation` on the name's hash, a failure reported.
template<class Operation>
UInt32 ByName(const Animator& animator, const char* name, Operation operation)
{
    // The name is hashed on each call, so code that sets a parameter often can keep the
    // StringToHash result and use the ID form.
    const UInt32 status = operation(Animator::StringToHash(name));
    // A null name is reported as an empty text, since building a std::string from a null pointer
    // is undefined. The status is returned whether or not a warning was written.
    if (status != kParameterSucceeded)
        animator.ReportParameterStatus(status, name != nullptr ? name : "");
    return status;
}
} // namespace animatorparameters

UInt32 Animator::SetFloatString(const char* name, float value)
{
    return animatorparameters::ByName(*this, name, [&](int id) { return SetFloat(id, value); });
}
// `value` is captured by reference, so the ID form writes straight into the caller's variable.
UInt32 Animator::GetFloatString(const char* name, float& value)
{
    return animatorparameters::ByName(*this, name, [&](int id) { return GetFloat(id, value); });
}
UInt32 Animator::SetIntegerString(const char* name, SInt32 value)
{
    return animatorparameters::ByName(*this, name, [&](int id) { return SetInteger(id, value); });
}
UInt32 Animator::GetIntegerString(const char* name, SInt32& value)
{
    return animatorparameters::ByName(*this, name, [&](int id) { return GetInteger(id, value); });
}
UInt32 Animator::SetBoolString(const char* name, bool value)
{
    return animatorparameters::ByName(*this, name, [&](int id) { return SetBool(id, value); });
}
UInt32 Animator::GetBoolString(const char* name, bool& value)
{
    return animatorparameters::ByName(*this, name, [&](int id) { return GetBool(id, value); });
}
UInt32 Animator::SetTriggerString(const char* name)
{
    return animatorparameters::ByName(*this, name, [&](int id) { return SetTrigger(id); });
}
UInt32 Animator::ResetTriggerString(const char* name)
{
    return animatorparameters::ByName(*this, name, [&](int id) { return ResetTrigger(id); });
}

void Animator::ReportParameterStatus(UInt32 status, const char* name) const
{
    // The texts around the name.
    const char* before = "Parameter '";
    const char* after = nullptr;
    // The whole status is compared, not single bits, so a combined status matches no case and
    // stays silent. Returning from the default case also guarantees that `after` is set when the
    // message is put together.
    switch (status)
    {
    case kParameterDrivenByCurve: after = "' is controlled by a curve."; break;
    case kParameterNotFound: after = "' does not exist."; break;
    case kParameterTypeMismatch:
        // The mismatch changes both parts: for "Speed" it reads "Parameter type 'Speed' does not
        // match.", where a missing parameter gives "Parameter 'Speed' does not exist."
        before = "Parameter type '";
        after = "' does not match.";
        break;
    default: return;  // an invalid controller, no root playable, or several at once
    }
    WarningStringObject(std::string(before) + name + after, GetInstanceID());
}

void Animator::Play(int stateNameHash, int layer, float normalizedTime)
{
    // Both are needed, the assigned controller and the playable made to run it; if either is
    // absent the request is dropped without a message and is not kept for later.
    if (m_Controller.IsNull() || m_ControllerPlayable == nullptr)
        return;
    // The layer goes before the state here, the reverse of this method's own order. Both are
    // integers, so swapping them would compile. Neither is checked at this point.
    m_ControllerPlayable->GotoState(layer, UInt32(stateNameHash), normalizedTime, 0.0f, 0.0f);
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    // Looked up on each call and null when the reference does not resolve, so callers have to test
    // the result.
    return m_Controller.Resolve();
}
