#pragma once
// The small geometric functions the navigation mesh, its queries, the crowd
// and the avoidance sampler share. Positions are pointers to three
// consecutive floats (x, y, z, y up); "2D" means the x-z plane with y
// ignored. Callers may pass the first three floats of a larger record. No
// function allocates or fails; results depend only on the inputs, so they
// may run on any thread.

// The point of triangle a, b, c nearest to p (3D).
void closestPointOnTriangle(const float* p, const float* a, const float* b, const float* c, float* out);

// Clips segment p0-p1 against the convex polygon `verts` (n points) in 2D.
// False when the segment misses it; else tmin..tmax is the part inside, and
// segMin / segMax the edge (index of its start vertex) where the segment
// enters / leaves, -1 when it starts / ends inside.
bool clipSegmentByPolygon2D(const float* p0, const float* p1, const float* verts, int n, float& tmin, float& tmax,
                            int& segMin, int& segMax);

// Squared distance from pt to segment a-b, and the parameter t in [0, 1] of
// the nearest point: 2D and 3D.
float segmentDistanceSq2D(const float* pt, const float* a, const float* b, float& t);
float segmentDistanceSq(const float* pt, const float* a, const float* b, float& t);

// True when p lies over triangle a, b, c in 2D (with a 0.0001 tolerance in
// barycentric terms); h is then the triangle plane's height under p. A
// degenerate triangle is never hit.
bool heightOnTriangle(const float* p, const float* a, const float* b, const float* c, float& h);

// Points on an edge count as inside; n <= 0 gives true.
bool pointInConvexPolygon2D(const float* pt, const float* verts, int n);

// Inside by crossing count; edgeDistSq[j] and edgeT[j] describe edge j (from
// vertex j to vertex j + 1).
bool polygonEdgeDistancesSq2D(const float* pt, const float* verts, int n, float* edgeDistSq, float* edgeT);

// Separating-axis overlap with a 0.0001 tolerance: polygons that only touch
// do not overlap.
bool polygonsOverlap2D(const float* polyA, int na, const float* polyB, int nb);

// Smallest and largest of axis.x v.x + axis.z v.z over the vertices.
void polygonExtentOnAxis(const float* axis, const float* verts, int n, float& outMin, float& outMax);

// The eight corners of a box: corner k = center +/- halfExtents[0] X +/-
// halfExtents[1] Y +/- halfExtents[2] Z, the signs + from bits 0, 1, 2 of k.
void boxCorners(const float* center, const float* halfExtents, const float* axisX, const float* axisY,
                const float* axisZ, float* outCorners);
