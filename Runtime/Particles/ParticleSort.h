#pragma once
// The renderer's particle sort: a key per particle (camera depth, or age),
// the largest key drawn first, then the particles moved into that order in
// place. A system's own buffer is reordered for good; for a gathered buffer
// the render arrays move along.
//
// Threading: main thread, after the frame's particle jobs. Memory: the keys
// live on the stack for small counts, else in temporary memory.

#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4.h"

class ParticleBuffer;
struct ParticleRenderArrays;

enum ParticleSortMode : int32_t
{
    kParticleSortNone = 0,
    kParticleSortByDistance = 1,    // farthest first
    kParticleSortOldestOnTop = 2,   // youngest first, oldest last
    kParticleSortYoungestOnTop = 3, // oldest first, youngest last
};

// A particle and its key's bit pattern; patterns compare as unsigned.
struct ParticleSortKey
{
    uint32_t index;
    uint32_t key;
};
static_assert(sizeof(ParticleSortKey) == 8, "a sort key is 8 bytes");

// The depth key of a point: the camera-space depth through `sortMatrix`
// (view x the buffer's local-to-world), never above -2^-23, so that every
// key is negative and a point behind the camera sorts after all in front.
float ParticleDistanceKey(const Matrix4x4f& sortMatrix, const Vector3f& position);

// Nothing for kParticleSortNone; `arrays` may be null (own buffers).
void SortParticles(ParticleBuffer& buffer, ParticleRenderArrays* arrays, int sortMode, const Matrix4x4f& sortMatrix);
