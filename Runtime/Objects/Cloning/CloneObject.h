#pragma once
// Cloning: a live copy of an object and, for a game object or a component,
// of the whole game object with its components and children. Empty clones
// are made first (recording source -> clone instance IDs), then each
// source's serialized data is copied into its clone through a memory
// stream, then every reference inside the clones that points into the
// copied set is redirected to the copies, and finally the clones are woken
// as objects filled in by code. The copy is named after the source with
// "(Clone)" appended; the clone of a hierarchy starts as a root.
//
// Threading: main thread. No lock is held while objects are created or
// scripts are set up: a script constructor may load stored objects, and the
// loading thread takes the instance-ID map lock after its own locks.

#include <cstdint>
#include <utility>
#include <vector>

class Object;
struct Quaternionf;
struct Vector3f;

// (source instance ID, clone instance ID), sorted by source ID after collection.
typedef std::vector<std::pair<int32_t, int32_t>> TempRemapTable;

// What the scripting layer offers cloning: a script component's clone takes
// over the source's script before any field is copied.
struct CloneServices
{
    void (*adoptScript)(Object& source, Object& clone) = nullptr;
};
void SetCloneServices(const CloneServices& services);

// Clones, renames and wakes; the clone of `source` (null when nothing was made).
Object* CloneObject(Object& source);
// Clones, renames, places the clone's hierarchy component in world space and
// wakes (a RectTransform is woken with mode 0 before it is placed).
Object* CloneObjectWithPose(Object& source, const Vector3f& position, const Quaternionf& rotation);
Object* CloneObjectAndPlace(Object& source, const Vector3f& position, const Quaternionf& rotation, TempRemapTable& table);
// Collects, produces and copies; answers the clone of `source`. Not woken.
Object* CloneObjectImpl(Object& source, TempRemapTable& table);
// Clears the clones' hide flags and wakes them with mode 4 in bucket order.
void AwakeClonedObjects(TempRemapTable& table);
