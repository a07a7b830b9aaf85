#include "Runtime/PlatformEngine/Scripting/ScriptHostServices.h"

namespace
{
ScriptHostServices gServices;
}

void SetScriptHostServices(const ScriptHostServices& services)
{
    gServices = services;
}

const ScriptHostServices& GetScriptHostServices()
{
    return gServices;
}
