// Bindings of KyvexEngine.Animator. Every instance call resolves the
// animator from the managed object's cached pointer; a null or destroyed
// receiver raises NullReferenceException and the call does nothing else.
// A trigger that fails (no such parameter, another type, driven by a
// curve, no controller) is not reported: scripts probe triggers freely.
#include "Runtime/Animation/Animator/AnimatorBindings.h"

#include <string>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/RuntimeAnimatorController.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace animatorbindings
{
// Managed order (hash, layer) to the animator's (layer, hash) jump.
void Animator_Play(ScriptingObjectPtr self, int stateNameHash, int layer, float normalizedTime)
{
    ScriptingGetNativeReceiver<Animator>(self).Play(stateNameHash, layer, normalizedTime);
}

ScriptingObjectPtr Animator_get_runtimeAnimatorController(ScriptingObjectPtr self)
{
    return ScriptingWrapperFor(ScriptingGetNativeReceiver<Animator>(self).GetRuntimeAnimatorController());
}

int Animator_StringToHash(ICallString name)
{
    if (name.IsNull())
        return 0;
    return Animator::StringToHash(name.ToUTF8().c_str());
}

void Animator_SetTriggerString(ScriptingObjectPtr self, ICallString name)
{
    Animator& animator = ScriptingGetNativeReceiver<Animator>(self);
    animator.SetTrigger(Animator_StringToHash(name));
}

void Animator_ResetTriggerString(ScriptingObjectPtr self, ICallString name)
{
    Animator& animator = ScriptingGetNativeReceiver<Animator>(self);
    animator.ResetTrigger(Animator_StringToHash(name));
}
} // namespace animatorbindings

void RegisterAnimatorBindings()
{
    using namespace animatorbindings;
    ScriptingAddInternalCalls("KyvexEngine.Animator::",
                              {{"Play", SCRIPTING_BINDING(Animator_Play)},
                               {"get_runtimeAnimatorController", SCRIPTING_BINDING(Animator_get_runtimeAnimatorController)},
                               {"StringToHash", SCRIPTING_BINDING(Animator_StringToHash)},
                               {"SetTriggerString", SCRIPTING_BINDING(Animator_SetTriggerString)},
                               {"ResetTriggerString", SCRIPTING_BINDING(Animator_ResetTriggerString)}});
}
