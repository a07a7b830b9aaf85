#pragma once
// A smooth pseudo-random function of a 2D position: improved gradient noise
// on the plane z = 0, mirrored about both axes, repeating every 256 units.
// The detail generator takes its colour variation from it and the tree
// renderer its per-tree variation. A pure function: the same position gives
// the same value on every run and every device (all in single precision).
//
// Threading: any thread. Ownership: none (a constant table).
#include <cstdint>

// In about [-1, 1]; 0 at every integer lattice point.
float GradientNoise2D(float x, float y);

// The 512-entry lattice table: the 256-entry permutation twice.
const uint8_t* GradientNoisePermutation();
