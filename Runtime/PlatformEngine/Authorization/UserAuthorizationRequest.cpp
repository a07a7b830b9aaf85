/*
 * Forwards the flags unchanged to the one installed request function; with none installed it logs
 * an error and returns null.
 */
#include "Runtime/PlatformEngine/Authorization/UserAuthorizationRequest.h"

#include "Runtime/Foundation/Logging/Log.h"

namespace
{
UserAuthorizationRequest g_Request = nullptr;
}

void SetUserAuthorizationRequest(UserAuthorizationRequest request) { g_Request = request; }

AsyncOperation* ApplicationRequestUserAuthorization(int flags)
{
    if (!g_Request)
    {
        ErrorString("RequestUserAuthorization: this platform has no camera or microphone permission request");
        return nullptr;
    }
    return g_Request(flags);
}
