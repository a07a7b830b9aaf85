/*
 * Registers the class after its NamedObject base and does nothing else.
 */
#include "Runtime/Navigation/NavMeshObsolete.h"

#include "Runtime/Objects/ClassRegistration.h"

void NavMeshObsolete::RegisterClass()
{
    RegisterClassAfterBase<NavMeshObsolete, NamedObject>("NavMeshObsolete", false);
}
