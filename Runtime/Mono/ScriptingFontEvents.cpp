/*
 * Forwards a native font event to managed code. The installed hook fetches the managed method and
 * the font's managed object anew for each event, then invokes the method.
 */
#include "Runtime/Mono/ScriptingFontEvents.h"

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Text/Font.h"

namespace
{
void InvokeFontTextureRebuilt(Font& font)
{
    ScriptingMethodPtr method = GetCommonScriptingClasses().fontInvokeTextureRebuilt;
    if (method == nullptr)
        return;
    // Comes after the method check, so no managed object is made when there is nothing to call.
    ScriptingObjectPtr managed = ScriptingWrapperFor(&font);
    if (managed == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(managed);
    InvokeDiscardingException(invocation);
}
}

void InstallFontScriptingHooks()
{
    SetFontTextureRebuiltHook(InvokeFontTextureRebuilt);
}

void RemoveFontScriptingHooks()
{
    SetFontTextureRebuiltHook(nullptr);
}
