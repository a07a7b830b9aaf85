/*
 * Defines the shared count, constant-initialized to zero before dynamic initializers run.
 */
#include "Runtime/Objects/ComponentLookupVersion.h"

namespace Kyvex
{
constinit std::atomic<int32_t> g_ComponentLookupVersion{0};
}
