/*
 * Holds one process-wide copy of the host's hook table, replaced whole by each install; an empty
 * rendering-API slot is answered with 0.
 */
#include "Runtime/Video/CameraCaptureHooks.h"

namespace
{
CameraCaptureHooks& Hooks()
{
    static CameraCaptureHooks hooks;
    return hooks;
}
} // namespace

void SetCameraCaptureHooks(const CameraCaptureHooks& hooks) { Hooks() = hooks; }
const CameraCaptureHooks& GetCameraCaptureHooks() { return Hooks(); }

int GetHostRenderingAPI()
{
    const CameraCaptureHooks& hooks = Hooks();
    return hooks.hostRenderingAPI ? hooks.hostRenderingAPI() : 0;
}
