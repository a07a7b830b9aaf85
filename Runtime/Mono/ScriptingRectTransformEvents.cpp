#include "Runtime/Mono/ScriptingRectTransformEvents.h"

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/Transform/RectTransform.h"

namespace
{
void InvokeReapplyDrivenProperties(UI::RectTransform& rectTransform)
{
    ScriptingMethodPtr method = GetCommonScriptingClasses().rectTransformSendReapplyDrivenProperties;
    if (method == nullptr)
        return;
    ScriptingObjectPtr managed = ScriptingWrapperFor(&rectTransform);
    if (managed == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(managed);
    InvokeDiscardingException(invocation);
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
