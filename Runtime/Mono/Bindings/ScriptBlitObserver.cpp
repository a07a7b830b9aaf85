/*
 * Passes script blit events to one stored callback; setting another replaces it.
 */
#include "Runtime/Mono/Bindings/ScriptBlitObserver.h"

namespace
{
ScriptBlitObserver g_Observer = nullptr;
}

void SetScriptBlitObserver(ScriptBlitObserver observer) { g_Observer = observer; }

void ReportScriptBlit(const ScriptBlitEvent& event)
{
    if (g_Observer != nullptr)
        g_Observer(event);
}
