/*
 * Leaves through std::_Exit, so static destructors do not run either.
 */
#include "Runtime/Platform/AbortProcess.h"

#include <cstdlib>

void AbortProcess()
{
    std::_Exit(EXIT_FAILURE);
}
