// Bindings of KyvexEngine.MonoBehaviour (starting and stopping coroutines)
// and KyvexEngine.Behaviour (the enabled switch). The argument is checked
// before the receiver, so a null argument raises "(null)" even on a
// destroyed behaviour.
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingBindings.h"

namespace
{
// Every coroutine call that needs a message of its own resolves its receiver here. It is fetched
// as a plain Object so that its class can be tested before the downcast, and the caller's message
// says whether starting or stopping was refused.
MonoBehaviour& CheckedMonoBehaviour(ScriptingObjectPtr self, const char* message)
{
    Object& object = ScriptingGetNativeReceiver<Object>(self);
    // The static_cast below does no run-time check, so this test is what makes it valid. An
    // instance ID of 0 is refused as well as a wrong class. The code counts on the raise leaving
    // the function, since nothing else keeps control from reaching the cast.
    if (object.GetInstanceID() == 0 || !object.IsDerivedFromClassID(kClassID_MonoBehaviour))
        ScriptingRaiseArgumentException("%s", message);
    return static_cast<MonoBehaviour&>(object);
}

constexpr const char* kStartMessage = "Coroutines can only be started from a MonoBehaviour";
constexpr const char* kStopMessage = "Coroutines can only be stopped on a MonoBehaviour";

ScriptingObjectPtr MonoBehaviour_StartCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    ScriptingNullCheckArgument(enumerator);
    return CheckedMonoBehaviour(self, kStartMessage).StartCoroutineFromEnumerator(enumerator);
}

ScriptingObjectPtr MonoBehaviour_StartCoroutine(ScriptingObjectPtr self, ICallString methodName, ScriptingObjectPtr value)
{
    // An ICallString is not an object pointer, so a null name is reported by handing the shared
    // check a null object, which raises the same exception as a null enumerator. `value` is not
    // tested and is passed on even when null.
    if (methodName.IsNull())
        ScriptingNullCheckArgument(static_cast<ScriptingObjectPtr>(nullptr));
    MonoBehaviour& behaviour = CheckedMonoBehaviour(self, kStartMessage);
    // The local keeps the UTF-8 text alive while StartCoroutineByName runs. The pointer from
    // c_str() dies on return, so it must not be kept beyond the call.
    const std::string name = methodName.ToUTF8();
    return behaviour.StartCoroutineByName(name.c_str(), value);
}

void MonoBehaviour_StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    ScriptingNullCheckArgument(enumerator);
    CheckedMonoBehaviour(self, kStopMessage).StopCoroutineByEnumerator(enumerator);
}

void MonoBehaviour_StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr coroutine)
{
    // The null check looks at the native record, not at the script object, so a coroutine object
    // that yields no record is treated like a null argument. The casts are there because the check
    // takes and returns void*.
    Coroutine* record = static_cast<Coroutine*>(
        ScriptingNullCheckArgument(static_cast<void*>(Coroutine::FromManaged(coroutine))));
    CheckedMonoBehaviour(self, kStopMessage).StopCoroutine(record);
}

void MonoBehaviour_StopAllCoroutines(ScriptingObjectPtr self)
{
    // Resolves the receiver as a MonoBehaviour directly, without the class test or the custom
    // message of CheckedMonoBehaviour.
    ScriptingGetNativeReceiver<MonoBehaviour>(self).StopAllCoroutines();
}

uint8_t Behaviour_get_enabled(ScriptingObjectPtr self)
{
    return ScriptingGetNativeReceiver<Behaviour>(self).GetEnabled();
}

void Behaviour_set_enabled(ScriptingObjectPtr self, uint8_t value)
{
    // The script's bool arrives as a byte, and any nonzero value enables: 2 acts like 1.
    ScriptingGetNativeReceiver<Behaviour>(self).SetEnabled(value != 0);
}

uint8_t Behaviour_get_isActiveAndEnabled(ScriptingObjectPtr self)
{
    // Answers from the behaviour's membership in its manager, not from the flag that get_enabled
    // returns.
    return ScriptingGetNativeReceiver<Behaviour>(self).IsAddedToManager();
}
}

void RegisterMonoBehaviourBindings()
{
    ScriptingAddInternalCall("KyvexEngine.MonoBehaviour::StartCoroutine_Auto",
                             SCRIPTING_BINDING(MonoBehaviour_StartCoroutine_Auto));
    ScriptingAddInternalCall("KyvexEngine.MonoBehaviour::StartCoroutine", SCRIPTING_BINDING(MonoBehaviour_StartCoroutine));
    ScriptingAddInternalCall("KyvexEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto",
                             SCRIPTING_BINDING(MonoBehaviour_StopCoroutineViaEnumerator_Auto));
    ScriptingAddInternalCall("KyvexEngine.MonoBehaviour::StopCoroutine_Auto",
                             SCRIPTING_BINDING(MonoBehaviour_StopCoroutine_Auto));
    ScriptingAddInternalCall("KyvexEngine.MonoBehaviour::StopAllCoroutines",
                             SCRIPTING_BINDING(MonoBehaviour_StopAllCoroutines));
    ScriptingAddInternalCall("KyvexEngine.Behaviour::get_enabled", SCRIPTING_BINDING(Behaviour_get_enabled));
    ScriptingAddInternalCall("KyvexEngine.Behaviour::set_enabled", SCRIPTING_BINDING(Behaviour_set_enabled));
    ScriptingAddInternalCall("KyvexEngine.Behaviour::get_isActiveAndEnabled",
                             SCRIPTING_BINDING(Behaviour_get_isActiveAndEnabled));
}
