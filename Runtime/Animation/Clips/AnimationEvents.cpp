/*
 * Calls the script method an event names on the scripts of one game object, with the single
 * argument that method may take. FireAnimationEvent walks the components and leaves the argument
 * to AddEventArgument, which picks an event field by the parameter's type; for a parameter of the
 * managed event type it makes a new object that FillScriptingEvent fills. That object's fields are
 * looked up by name at run time, so the names and value sizes used here must agree with the script
 * class. The sender pointers are handed down unchanged and may be null.
 */
#include "Runtime/Animation/Clips/AnimationEvents.h"

#include <cstring>

#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
enum EventSource
{
    // These numbers are stored in the managed event's m_Source, so changing one changes which
    // sender a script sees.
    kSourceNone = 0,
    kSourceLegacy = 1,
    kSourceAnimator = 2,
};

// Writes a value field of the managed event by name.
void SetValueField(ScriptingObjectPtr target, ScriptingClassPtr klass, const char* name, const void* value, size_t size)
{
    // A field the class lacks is skipped without an error. The bytes go raw to the field's offset,
    // so the native layout must equal the managed one: an AnimatorStateInfo is nine 4-byte values,
    // 36 bytes, in declaration order.
    if (ScriptingFieldPtr field = ScriptingClassGetFieldFromName(klass, name))
        std::memcpy(reinterpret_cast<char*>(target) + ScriptingFieldGetOffset(field), value, size);
}

void SetObjectField(ScriptingObjectPtr target, ScriptingClassPtr klass, const char* name, ScriptingObjectPtr value)
{
    // References go through the runtime's setter, not memcpy, because a garbage-collected runtime
    // may have to take note of such a store.
    if (ScriptingFieldPtr field = ScriptingClassGetFieldFromName(klass, name))
        ScriptingObjectSetFieldObject(target, ScriptingFieldGetOffset(field), value);
}

// Adds the argument the one-parameter method takes; false for a type an event cannot supply.
bool AddEventArgument(ScriptingInvocation& invocation, ScriptingMethodPtr method, const AnimationEvent& event,
                      AnimationState* state, const AnimatorStateInfo* stateInfo, const AnimatorClipInfo* clipInfo)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptingTypePtr type = ScriptingMethodGetParamType(method, 0);
    // Without a type, klass stays null and kind 0, so the class tests below fail.
    ScriptingClassPtr klass = type ? ScriptingClassFromType(type) : nullptr;
    const int kind = type ? ScriptingTypeGetKind(type) : 0;
    if (kind == kScriptingTypeR4)
        invocation.arguments.AddFloat(event.floatParameter);
    else if (kind == kScriptingTypeI4)
        invocation.arguments.AddInt(event.intParameter);
    else if (kind == kScriptingTypeString)
        invocation.arguments.AddString(event.data);
    else if (klass != nullptr && klass == common.animationEvent)
    {
        // Made anew for each handler that takes one, so a script that changes its event object
        // does not alter what the next script receives.
        ScriptingObjectPtr managed = ScriptingObjectNew(klass);
        FillScriptingEvent(event, managed, state, stateInfo, clipInfo);
        invocation.arguments.AddObject(managed);
    }
    else if (klass != nullptr && common.engineObject != nullptr &&
             (klass == common.engineObject || ScriptingClassIsSubclassOf(klass, common.engineObject)))
        invocation.arguments.AddObject(ScriptingWrapperForInstanceID(event.objectReferenceParameter.GetInstanceID()));
    else if (klass != nullptr && ScriptingClassIsEnum(klass))
        invocation.arguments.AddEnum(event.intParameter);
    else
        return false;
    return true;
}
} // namespace

void FillScriptingEvent(const AnimationEvent& event, ScriptingObjectPtr target, AnimationState* state,
                        const AnimatorStateInfo* stateInfo, const AnimatorClipInfo* clipInfo)
{
    ScriptingClassPtr klass = ScriptingObjectGetClass(target);
    SetValueField(target, klass, "m_Time", &event.time, sizeof event.time);
    SetObjectField(target, klass, "m_FunctionName", ScriptingStringNew(event.functionName.c_str()));
    SetObjectField(target, klass, "m_StringParameter", ScriptingStringNew(event.data.c_str()));
    SetObjectField(target, klass, "m_ObjectReferenceParameter",
                   ScriptingWrapperForInstanceID(event.objectReferenceParameter.GetInstanceID()));
    SetValueField(target, klass, "m_FloatParameter", &event.floatParameter, sizeof event.floatParameter);
    SetValueField(target, klass, "m_IntParameter", &event.intParameter, sizeof event.intParameter);
    SetValueField(target, klass, "m_MessageOptions", &event.messageOptions, sizeof event.messageOptions);
    // The legacy state is tested first. With stateInfo but no clipInfo the source stays 0,
    // although m_AnimatorStateInfo is still written below.
    const SInt32 source = state != nullptr ? kSourceLegacy : clipInfo != nullptr ? kSourceAnimator : kSourceNone;
    SetValueField(target, klass, "m_Source", &source, sizeof source);
    if (state != nullptr)
        SetObjectField(target, klass, "m_StateSender", state->GetScriptingWrapper());
    if (stateInfo != nullptr)
        SetValueField(target, klass, "m_AnimatorStateInfo", stateInfo, sizeof *stateInfo);
    if (clipInfo != nullptr)
        SetValueField(target, klass, "m_AnimatorClipInfo", clipInfo, sizeof *clipInfo);
}

bool FireAnimationEvent(const AnimationEvent& event, Kyvex::Component& component, AnimationState* state,
                        const AnimatorStateInfo* stateInfo, const AnimatorClipInfo* clipInfo)
{
    Kyvex::GameObject* gameObject = component.GetGameObject();
    // Tested once, before the first script: a handler that deactivates the game object does not
    // keep the remaining scripts from being called.
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    // Handlers may add or remove components: the count is read at each step.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Kyvex::Component& candidate = gameObject->GetComponentAtIndex(i);
        if (candidate.GetClassID() != kClassID_MonoBehaviour)
            continue;
        auto& behaviour = static_cast<MonoBehaviour&>(candidate);
        ScriptingObjectPtr instance = behaviour.GetInstance();
        ScriptingClassPtr klass = behaviour.GetClass();
        if (instance == nullptr || klass == nullptr)
            continue;
        // The lookup leaves the parameter count open, so a method with two parameters is found and
        // reported below instead of passing for a missing one. A script without the method is
        // skipped silently.
        ScriptingMethodPtr method = ScriptingFindMethod(klass, event.functionName.c_str(), -1, kScriptingMethodInstanceOnly);
        if (method == nullptr)
            continue;
        ScriptingInvocation invocation(method);
        invocation.target = instance;
        invocation.contextInstanceID = behaviour.GetInstanceID();
        const int parameters = ScriptingMethodGetArgumentCount(method);
        // No parameter needs no argument, one must be of a supported type, and more are refused
        // before AddEventArgument runs.
        if (parameters > 1 ||
            (parameters == 1 && !AddEventArgument(invocation, method, event, state, stateInfo, clipInfo)))
        {
            ErrorStringObject(std::string("Failed to call AnimationEvent ") + event.functionName + " of class " +
                                  behaviour.GetScriptClassName() +
                                  ".\nThe function must have either 0 or 1 parameters and the parameter can only "
                                  "be: string, float, int, enum, Object and AnimationEvent.",
                              behaviour.GetInstanceID());
            continue;
        }
        // The loop still uses the behaviour and the game object after the call, hence the ban. The
        // old value is put back rather than false, so an event fired inside another handler does
        // not lift the outer ban.
        const bool forbidden = IsDestroyImmediateForbidden();
        SetDestroyImmediateForbidden(true);
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr returned = invocation.Invoke(&exception);
        SetDestroyImmediateForbidden(forbidden);
        // What a handler returns is offered as a coroutine. After an exception this is skipped and
        // the loop goes on to the next script.
        if (exception == nullptr && returned != nullptr)
            behaviour.TryStartCoroutine(method, returned);
    }
    // True means the scripts were walked, even if none had the method.
    return true;
}
