#pragma once
// What the script bindings ask of the host application that the engine-side
// platform layer cannot answer itself: the gyroscope switch and the
// displays (the capture permission request goes through
// UserAuthorizationRequest). The host fills the entries at start
// (SetScriptHostServices); an entry left null answers as a device without
// that feature: the gyroscope stays off, a display has size 0 x 0 and no
// buffers.
//
// Threading: installed on the main thread during start-up; called from the
// bindings on the main thread.

class AsyncOperation;

struct ScriptHostServices
{
    void (*setGyroEnabled)(bool enabled) = nullptr;
    // `display` is the host's display handle; null is the main screen.
    // Pixels of the display's drawable, and the pixels the engine renders at.
    void (*displaySystemSize)(void* display, int* width, int* height) = nullptr;
    void (*displayRenderingSize)(void* display, int* width, int* height) = nullptr;
    void (*displayRenderBuffers)(void* display, void** color, void** depth) = nullptr;
    void (*setDisplayRenderingResolution)(void* display, int width, int height) = nullptr;
};

void SetScriptHostServices(const ScriptHostServices& services);
const ScriptHostServices& GetScriptHostServices();
