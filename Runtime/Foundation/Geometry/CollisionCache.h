#pragma once
// The collision cache of a particle system's world collisions: particles
// outside a step's raycast window are answered from the plane that a
// raycast from their cell, in their direction of motion, found last.
//
// A key is a 64-bit hash of a grid cell (s wide in x and z, 4 s tall in y,
// s the cell size) mixed with the dominant axis and sign of the motion. Only
// the key is kept, so cells or directions whose keys coincide share an entry.
// Entries change only when a later hit is stored under the same key, and are
// never erased one by one; a cache that would grow past kMaxEntries (an
// emitter travelling through ever new cells) starts over empty instead.
//
// Threading: a cache belongs to one particle system's collision module and
// is used by one thread at a time (the system's update job); no lock.
// Memory: the table is charged to the "STL" label and only grows.

#include <cstdint>

#include <google/dense_hash_map>

#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Memory/STLAllocator.h"

struct CollisionCacheEntry
{
    Plane plane;                  // in the particle system's simulation space
    int32_t colliderInstanceID;   // the collider hit
    int32_t bodyInstanceID;       // the object owning the hit collider's physics actor
};

struct CollisionCacheCell
{
    int32_t x, y, z;
};

// floor(p.x / s), floor(p.y / (4 s)), floor(p.z / s), each saturated to the
// 32-bit range (NaN gives 0).
CollisionCacheCell CalculateCollisionCacheCell(const Vector3f& position, float cellSize);
// 0/1: +x/-x dominant, 2/3: +y/-y, 4/5: +z/-z; ties go to x before y before
// z; a zero vector gives 1.
int CalculateCollisionCacheDirectionClass(const Vector3f& direction);
// MurmurHash64A (seed 0xDEADBEEF186726FE) of the cell's three little-endian
// 32-bit values, XOR the direction class.
uint64_t CalculateCollisionCacheKey(const Vector3f& position, const Vector3f& direction, float cellSize);

class CollisionCache
{
public:
    static constexpr size_t kMaxEntries = 65536;

    CollisionCache();

    // On a hit copies the entry to the outputs and answers true; a miss
    // writes nothing.
    bool Find(const Vector3f& position, const Vector3f& direction, Plane& plane, int32_t& colliderID, int32_t& bodyID,
              float cellSize) const;
    // Inserts or overwrites the entry of the key; a key equal to the map's
    // empty-key marker is not stored. A new key in a full cache empties it
    // first. Answers true.
    bool Store(const Vector3f& position, const Vector3f& direction, const Plane& plane, int32_t colliderID,
               int32_t bodyID, float cellSize);

    size_t GetEntryCount() const { return m_Entries.size(); }
    void Clear() { m_Entries.clear(); }
    // The map's empty-key marker: the key of the saturated cell
    // (2147483647, 2147483647, 2147483647) with direction class 0.
    static uint64_t GetEmptyKey();

private:
    // The key is itself a hash: its upper 32 bits pick the bucket.
    struct UpperBitsHash
    {
        size_t operator()(uint64_t key) const { return size_t(key >> 32); }
    };
    typedef google::dense_hash_map<uint64_t, CollisionCacheEntry, UpperBitsHash, std::equal_to<uint64_t>,
                                   stl_allocator<std::pair<const uint64_t, CollisionCacheEntry>, kMemSTL>>
        EntryMap;

    // Nothing is erased one by one, so the map has no deleted-key marker; the one
    // the table would use (the cell (0, 0, 0) hashed alone) is the key of
    // that cell with class 0 and must stay storable.
    EntryMap m_Entries;
};
