#pragma once
// Keeps immediate destruction of components forbidden for a scope (while
// engine code runs script callbacks), restoring what the caller had.
//
// Threading: main thread.
#include "Runtime/Objects/Object.h"

class ForbidDestroyImmediate
{
public:
    ForbidDestroyImmediate() : m_Previous(IsDestroyImmediateForbidden()) { SetDestroyImmediateForbidden(true); }
    ~ForbidDestroyImmediate() { SetDestroyImmediateForbidden(m_Previous); }
    ForbidDestroyImmediate(const ForbidDestroyImmediate&) = delete;
    ForbidDestroyImmediate& operator=(const ForbidDestroyImmediate&) = delete;

private:
    bool m_Previous;
};
