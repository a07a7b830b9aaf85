#pragma once
// Whole-array passes of the particle step, four particles at a time in
// 16-byte float lanes: a Vector3f array is read as plain floats, so four
// particles fill three lanes. Every lane does the particle-by-particle
// code's operations in the same order (the library fuses no multiply-adds),
// so the results are the same bits as that form's.
//
// Threading: none of their own; the caller owns the arrays, which may be
// unaligned and must not overlap unless they are the same array.

#include <cstddef>

#include "Runtime/Foundation/Math/Vector3.h"

// vectors[i] += step for i in [0, n).
void AddToEachVector(Vector3f* vectors, size_t n, const Vector3f& step);
// position[i] += (velocity[i] + animated[i]) x dt for i in [0, n); a null
// `animated` stands for +0 everywhere (and is not read).
void IntegratePositions(Vector3f* position, const Vector3f* velocity, const Vector3f* animated, size_t n, float dt);
// age[i] += ageStep x inverseLifetime[i] for i in [0, n).
void AgeParticles(float* age, const float* inverseLifetime, size_t n, float ageStep);
