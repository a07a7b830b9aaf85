/*
 * Finds points to weld by hashing their grid cell to a bucket and walking that bucket's chain.
 * Chains are linked by index, parallel to the caller's point array, so the caller must pass the
 * same array each time and not reorder it between calls to Clear.
 */
#include "Runtime/Navigation/Carving/VertexWeld.h"

#include <cmath>

NavVertexWeld::NavVertexWeld(float tolerance, int bucketCount)
    : m_Tolerance(tolerance), m_Heads(size_t(bucketCount), -1)
{
}

void NavVertexWeld::Clear(float tolerance)
{
    m_Tolerance = tolerance;
    // Keeps the bucket count, on which the mask in BucketOf depends.
    m_Heads.assign(m_Heads.size(), -1);
    m_Chain.clear();
}

int NavVertexWeld::CellOf(float coordinate) const
{
    // Truncation toward zero; coordinates far outside any tile (or not a
    // number) land in the outermost cells instead of overflowing, and a
    // tolerance that is not positive keeps every point in one cell.
    if (!(m_Tolerance > 0.0f))
        return 0;
    // With a tolerance of 0.01 a cell is 0.1 wide, so 0.25 falls in cell 2.
    const float cell = coordinate / (10.0f * m_Tolerance);
    if (!(cell > -1e9f))
        return -1000000000;
    return cell < 1e9f ? int(cell) : 1000000000;
}

int NavVertexWeld::BucketOf(int ix, int iy, int iz) const
{
    const uint32_t h = uint32_t(ix) * 0x8DA6B343u + uint32_t(iy) * 0xD8163841u + uint32_t(iz) * 0xCB1AB31Fu;
    // The mask equals a modulo only for a power of two: 64 buckets give mask 63.
    return int(h & uint32_t(m_Heads.size() - 1));
}

int NavVertexWeld::Add(std::vector<Vector3f>& points, const Vector3f& v)
{
    const int index = int(points.size());
    points.push_back(v);
    m_Chain.resize(points.size(), -1);
    int32_t& head = m_Heads[size_t(BucketOf(CellOf(v.x), CellOf(v.y), CellOf(v.z)))];
    // New points go to the front, so Find meets the latest one first.
    m_Chain[size_t(index)] = head;
    head = index;
    return index;
}

int NavVertexWeld::Find(const std::vector<Vector3f>& points, const Vector3f& v) const
{
    const float t = m_Tolerance;
    const int x0 = CellOf(v.x - t), x1 = CellOf(v.x + t);
    const int y0 = CellOf(v.y - t), y1 = CellOf(v.y + t);
    const int z0 = CellOf(v.z - t), z1 = CellOf(v.z + t);
    for (int iz = z0; iz <= z1; ++iz)
    {
        for (int iy = y0; iy <= y1; ++iy)
        {
            for (int ix = x0; ix <= x1; ++ix)
            {
                for (int i = m_Heads[size_t(BucketOf(ix, iy, iz))]; i != -1; i = m_Chain[size_t(i)])
                {
                    // Different cells can share a bucket, so the distance decides. The first hit
                    // wins, even if another point is nearer.
                    if (SqrMagnitude(points[size_t(i)] - v) < t * t)
                        return i;
                }
            }
        }
    }
    return -1;
}

int NavVertexWeld::FindOrAdd(std::vector<Vector3f>& points, const Vector3f& v)
{
    const int found = Find(points, v);
    return found != -1 ? found : Add(points, v);
}
