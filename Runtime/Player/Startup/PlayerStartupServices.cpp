#include "Runtime/Player/Startup/PlayerStartupServices.h"

namespace
{
PlayerStartupServices gServices;
}

void SetPlayerStartupServices(const PlayerStartupServices& services)
{
    gServices = services;
}

const PlayerStartupServices& GetPlayerStartupServices()
{
    return gServices;
}
