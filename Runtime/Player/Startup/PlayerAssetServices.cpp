/*
 * Keeps one process-wide table of asset callbacks, replaced whole and handed out by const
 * reference.
 */
#include "Runtime/Player/Startup/PlayerAssetServices.h"

namespace
{
PlayerAssetServices gServices;
}

void SetPlayerAssetServices(const PlayerAssetServices& services)
{
    gServices = services;
}

const PlayerAssetServices& GetPlayerAssetServices()
{
    return gServices;
}
