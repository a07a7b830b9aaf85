/*
 * Keeps one process-wide flag that starts true and can only be cleared.
 */
#include "Runtime/Mono/Bindings/ScreenReadPermission.h"

namespace
{
bool gScreenReadAllowed = true;
}

bool IsScreenReadAllowed() { return gScreenReadAllowed; }
void ForbidScreenRead() { gScreenReadAllowed = false; }
