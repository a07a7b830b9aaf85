// Bindings of KyvexEngine.Display: the host's displays by their handle (null:
// the main screen). Activation, parameters and the relative mouse position
// have no meaning on this platform. Main thread only.
#include <cstdint>

#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/PlatformEngine/Scripting/ScriptHostServices.h"

namespace
{
// The managed RenderBuffer record: render-texture instance ID, then the buffer.
struct ManagedRenderBuffer
{
    int32_t renderTextureInstanceID;
    void* buffer;
};

void Display_GetSystemExtImpl(void* display, int* width, int* height)
{
    if (GetScriptHostServices().displaySystemSize)
        GetScriptHostServices().displaySystemSize(display, width, height);
}

// The size the engine renders at, which a target resolution or a rendering
// request makes smaller than the system size; scripts size their own render
// targets and screen-space work by it.
void Display_GetRenderingExtImpl(void* display, int* width, int* height)
{
    if (GetScriptHostServices().displayRenderingSize)
        GetScriptHostServices().displayRenderingSize(display, width, height);
}

// Only the buffer fields are written.
void Display_GetRenderingBuffersImpl(void* display, ManagedRenderBuffer* color, ManagedRenderBuffer* depth)
{
    if (GetScriptHostServices().displayRenderBuffers)
        GetScriptHostServices().displayRenderBuffers(display, &color->buffer, &depth->buffer);
}

void Display_SetRenderingResolutionImpl(void* display, int width, int height)
{
    if (GetScriptHostServices().setDisplayRenderingResolution)
        GetScriptHostServices().setDisplayRenderingResolution(display, width, height);
}

void Display_ActivateDisplayImpl(void*, int, int, int) {}

void Display_SetParamsImpl(void*, int, int, int, int) {}

int Display_RelativeMouseAtImpl(int, int, int* rx, int* ry)
{
    *rx = 0;
    *ry = 0;
    return 0;
}
}

void RegisterDisplayBindings()
{
    ScriptingAddInternalCall("KyvexEngine.Display::GetSystemExtImpl", SCRIPTING_BINDING(Display_GetSystemExtImpl));
    ScriptingAddInternalCall("KyvexEngine.Display::GetRenderingExtImpl", SCRIPTING_BINDING(Display_GetRenderingExtImpl));
    ScriptingAddInternalCall("KyvexEngine.Display::GetRenderingBuffersImpl",
                             SCRIPTING_BINDING(Display_GetRenderingBuffersImpl));
    ScriptingAddInternalCall("KyvexEngine.Display::SetRenderingResolutionImpl",
                             SCRIPTING_BINDING(Display_SetRenderingResolutionImpl));
    ScriptingAddInternalCall("KyvexEngine.Display::ActivateDisplayImpl", SCRIPTING_BINDING(Display_ActivateDisplayImpl));
    ScriptingAddInternalCall("KyvexEngine.Display::SetParamsImpl", SCRIPTING_BINDING(Display_SetParamsImpl));
    ScriptingAddInternalCall("KyvexEngine.Display::RelativeMouseAtImpl", SCRIPTING_BINDING(Display_RelativeMouseAtImpl));
}
