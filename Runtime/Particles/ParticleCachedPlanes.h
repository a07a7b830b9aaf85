#pragma once
// The test of a collision step's particles against the world planes of
// their system's collision cache: each particle's step, from p - v dt to p,
// starts in a cache cell and moves in a direction class that pick its plane
// (CollisionCacheFinder), and the particles whose step crosses that plane
// downwards within the step are collected in index order for the response.
// Four particles go at a time (eight where the CPU has 32-byte lanes)
// while their steps start in the finder's cell (in a stream of particles
// nearly all do); the answers are those of the particle-by-particle form,
// bit for bit, at either width.
//
// Threading: none of its own; the caller owns the arrays and the finder.

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Geometry/CollisionCache.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"

// A motion this close to parallel to a plane never crosses it.
constexpr float kCachedPlaneGrazingEpsilon = 1e-7f;

// Whether a particle at p moving with v crosses the plane (n, d) downwards
// within this step: at t in [0, 1] of the motion v dt that ends at p, the
// motion not parallel to the plane. A distance of FLT_MAX is no plane.
// Without branches, so that the test of every particle costs no
// mispredictions.
[[gnu::always_inline]] inline bool MeetsCachedWorldPlane(const Vector3f& n, float d, const Vector3f& p,
                                                         const Vector3f& v, float dt)
{
    const bool plane = d != FLT_MAX;
    const Vector3f motion = v * dt;
    const float along = Dot(n, motion);
    const bool parallel = std::fabs(along) < kCachedPlaneGrazingEpsilon;
    const float t = -(d + Dot(n, p - motion)) / along;
    const bool away = along >= 0.0f;
    const bool outside = (t < 0.0f) | (t > 1.0f);
    return plane & !parallel & !away & !outside;
}

// The cache entries a pass has met, numbered in the order met: entries[k]
// has the number firstNumber + k (firstNumber >= 1; 0 stands for no plane).
// The entries point into the cache, valid while it does not change.
struct CachedPlaneNumbers
{
    uint32_t firstNumber = 1;
    std::vector<const CollisionCacheEntry*> entries;

    uint32_t operator()(const CollisionCacheEntry& entry)
    {
        entries.push_back(&entry);
        return firstNumber + uint32_t(entries.size() - 1);
    }
    const CollisionCacheEntry* EntryOf(uint32_t number) const
    {
        return number == 0 ? nullptr : entries[number - firstNumber];
    }
};

// Appends to `hits` the particles of [from, to) that cross their cached
// plane in this step, in index order, and answers their number; planeOf[i]
// receives the plane number of every particle appended (and maybe of
// others). A null `animated` is +0 for every particle; a null localToWorld
// means the simulation space is the world's (else it takes a point of the
// simulation space to the world's, where the cache's cells lie).
size_t CollectCachedPlaneHits(CollisionCacheFinder& finder, CachedPlaneNumbers& numbers,
                              const Matrix4x4f* localToWorld, const Vector3f* position, const Vector3f* velocity,
                              const Vector3f* animated, size_t from, size_t to, float dt, uint32_t* planeOf,
                              uint32_t* hits);

// True when the pass tests eight particles at a time.
bool CachedPlaneHitsUseWideLanes();
// Chooses eight lanes (when the CPU has them) or four, for tests and
// benchmarks that compare the two. Not thread-safe: call it while no
// particle system updates.
void SetCachedPlaneHitsWideLanes(bool enable);
