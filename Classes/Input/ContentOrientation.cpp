/*
 * Keeps one atomic orientation value and turns sensor vectors by it in steps of 90 degrees.
 */
#include "Classes/Input/ContentOrientation.h"

#include <atomic>

namespace
{
std::atomic<int> gContentOrientation{0};
}

int GetContentOrientation()
{
    return gContentOrientation.load(std::memory_order_relaxed);
}

void SetContentOrientation(int orientation)
{
    gContentOrientation.store(orientation, std::memory_order_relaxed);
}

void RemapToContentOrientation(float& x, float& y)
{
    // Copied because x is overwritten before y is computed: in case 3, (1, 2) becomes (-2, 1).
    const float inX = x, inY = y;
    switch (GetContentOrientation())
    {
        case 2: x = -inX; y = -inY; break;
        case 3: x = -inY; y = inX; break;
        case 4: x = inY; y = -inX; break;
        default: break;
    }
}
