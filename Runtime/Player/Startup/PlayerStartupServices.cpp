/*
 * Keeps one process-wide table of start-up callbacks, which owners fill through a mutable
 * reference.
 */
#include "Runtime/Player/Startup/PlayerStartupServices.h"

namespace
{
PlayerStartupServices gServices;
}

void SetPlayerStartupServices(const PlayerStartupServices& services)
{
    gServices = services;
}

PlayerStartupServices& GetPlayerStartupServices()
{
    return gServices;
}
