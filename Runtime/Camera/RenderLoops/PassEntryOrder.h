#pragma once
// The steps the forward and the vertex-lit loops share when they order their
// pass entries. Both orders run: sorting key, queue, then (opaque) first
// passes before later ones and coarse distance, or (transparent) back to
// front by distance, canvas depth, material slot, first pass and coarse
// distance; then the loop's own state steps (`stateTail`, a three-way
// compare of two objects and their entries); opaque entries then go front to
// back by distance and canvas depth; the object index breaks every tie.
//
// Entry is a pass entry with `objectIndex` and IsFirstPass(). Each function
// is a strict weak order over `objects`. Threading: any thread (the sorts
// run on jobs); nothing is kept.
#include <cstdint>
#include <cstring>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace PassEntryOrder
{
// -1, 0 or 1 as a is before, level with or after b.
template<class T>
int Compare(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The sign, exponent and top mantissa bit of a distance: distances within a
// factor of two of each other compare level.
inline uint32_t CoarseKey(float distance)
{
    uint32_t bits;
    std::memcpy(&bits, &distance, sizeof(bits));
    return bits >> 24;
}

inline int InstanceIDOf(const Object* object) { return object != nullptr ? object->GetInstanceID() : 0; }

// Materials by instance id; the same material compares level without a look-up.
inline int CompareMaterials(const RenderObjectData& a, const RenderObjectData& b)
{
    return a.material != b.material ? Compare(InstanceIDOf(a.material), InstanceIDOf(b.material)) : 0;
}

template<class Entry, class StateTail>
bool OpaqueLess(const RenderObjectDataList& objects, bool coarseDistance, const Entry& ea, const Entry& eb,
                StateTail stateTail)
{
    const RenderObjectData& a = objects[ea.objectIndex];
    const RenderObjectData& b = objects[eb.objectIndex];
    if (int c = Compare(a.sortingKey, b.sortingKey))
        return c < 0;
    if (int c = Compare(a.queue, b.queue))
        return c < 0;
    if (int c = Compare(!ea.IsFirstPass(), !eb.IsFirstPass()))
        return c < 0;
    if (coarseDistance)
        if (int c = Compare(CoarseKey(a.distance), CoarseKey(b.distance)))
            return c < 0;
    if (int c = stateTail(a, b, ea, eb))
        return c < 0;
    if (int c = Compare(b.distance, a.distance))
        return c < 0;
    if (int c = Compare(b.canvasDepth, a.canvasDepth))
        return c < 0;
    return ea.objectIndex < eb.objectIndex;
}

template<class Entry, class StateTail>
bool TransparentLess(const RenderObjectDataList& objects, bool coarseDistance, const Entry& ea, const Entry& eb,
                     StateTail stateTail)
{
    const RenderObjectData& a = objects[ea.objectIndex];
    const RenderObjectData& b = objects[eb.objectIndex];
    if (int c = Compare(a.sortingKey, b.sortingKey))
        return c < 0;
    if (int c = Compare(a.queue, b.queue))
        return c < 0;
    if (int c = Compare(a.distance, b.distance))
        return c < 0;
    if (int c = Compare(a.canvasDepth, b.canvasDepth))
        return c < 0;
    if (int c = Compare(a.materialIndex, b.materialIndex))
        return c < 0;
    if (int c = Compare(!ea.IsFirstPass(), !eb.IsFirstPass()))
        return c < 0;
    if (coarseDistance)
        if (int c = Compare(CoarseKey(a.distance), CoarseKey(b.distance)))
            return c < 0;
    if (int c = stateTail(a, b, ea, eb))
        return c < 0;
    return ea.objectIndex < eb.objectIndex;
}
} // namespace PassEntryOrder
