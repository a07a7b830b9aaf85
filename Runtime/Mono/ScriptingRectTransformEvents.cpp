/*
 * Routes RectTransform reapply requests to managed code through one static hook.
 */
#include "Runtime/Mono/ScriptingRectTransformEvents.h"

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Player/Transform/RectTransform.h"

namespace
{
void InvokeReapplyDrivenProperties(UI::RectTransform& rectTransform)
{
    // Read on each call rather than at install, so the hook can be installed before the method is
    // found.
    if (ScriptingMethodPtr method = GetCommonScriptingClasses().rectTransformSendReapplyDrivenProperties)
        InvokeStaticWithObjectArgument(method, &rectTransform);
}
}

void InstallRectTransformScriptingHooks()
{
    UI::RectTransform::SetReapplyDrivenPropertiesHook(InvokeReapplyDrivenProperties);
}

void RemoveRectTransformScriptingHooks()
{
    UI::RectTransform::SetReapplyDrivenPropertiesHook(nullptr);
}
