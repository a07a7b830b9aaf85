#pragma once
// Light-probe data for tests and benchmarks, made the way a baker would:
// inner cells from four probes (the matrix mapping p - corner 3 to the
// weights of corners 0-2), outer cells from a hull triangle and its probes'
// hull rays (the extrapolation polynomial's rows), and a whole box grid of
// probes cut into tetrahedra with its outer shell and every neighbour link.
#include "Runtime/Lighting/LightProbes.h"

// An inner cell over probes i0..i3 of `positions`; neighbours are left 0.
Tetrahedron MakeInnerCell(const dynamic_array<Vector3f>& positions, int i0, int i1, int i2, int i3);
// An outer cell over hull triangle i0, i1, i2 (ordered so that
// (C - A) x (B - A) points outwards); cubic unless the rays make the t^3
// term vanish (or `quadratic` asks), then quadratic (indices[3] = -2).
Tetrahedron MakeOuterCell(const dynamic_array<Vector3f>& positions, const dynamic_array<Vector3f>& rays, int i0,
                          int i1, int i2, bool quadratic = false);

// nx x ny x nz probes `spacing` apart from `origin`; each grid cube is cut
// into six tetrahedra along its main diagonal, each boundary triangle gets an
// outer cell, hull rays are the mean outward normals of a probe's boundary
// faces. 6 (nx-1)(ny-1)(nz-1) inner cells.
LightProbeData MakeProbeGrid(int nx, int ny, int nz, float spacing, const Vector3f& origin = Vector3f(0, 0, 0));
