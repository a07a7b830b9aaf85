#pragma once
// A hashed grid that welds points closer than a tolerance t: cells of 10 t,
// so a lookup of the box v - t .. v + t visits at most two cells per axis.
// The grid holds only the chain of each point; the points themselves live in
// the caller's array, which the grid appends to. The dynamic mesh welds with
// 2048 buckets, the detail clipping with 64.
//
// Threading: one owner; nothing is shared.
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Math/Vector3.h"

class NavVertexWeld
{
public:
    // bucketCount: a power of two.
    NavVertexWeld(float tolerance, int bucketCount);

    // Forgets every point and takes a new tolerance.
    void Clear(float tolerance);
    // Appends v to points without searching and links it; returns its index.
    int Add(std::vector<Vector3f>& points, const Vector3f& v);
    // The first linked point closer than the tolerance, else -1.
    int Find(const std::vector<Vector3f>& points, const Vector3f& v) const;
    int FindOrAdd(std::vector<Vector3f>& points, const Vector3f& v);
    float Tolerance() const { return m_Tolerance; }

private:
    int CellOf(float coordinate) const;
    int BucketOf(int ix, int iy, int iz) const;

    float m_Tolerance;
    std::vector<int32_t> m_Heads;  // per bucket: last point added, -1 = empty
    std::vector<int32_t> m_Chain;  // per point: next point of its bucket, -1 = end
};
