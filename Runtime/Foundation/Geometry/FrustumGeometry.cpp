/*
 * Computes corner points, bounding spheres and clipped point sets for view frustums and light
 * pyramids. The slice sphere first tries a sphere around each of two corner pairs and falls back
 * to the circumsphere solver when neither holds the other pair. Box clipping sends the six frustum
 * faces through six plane cuts, alternating between two fixed polygon buffers, then projects each
 * surviving vertex along a line to the box boundary. No mutable state is kept between calls.
 */
#include "Runtime/Foundation/Geometry/FrustumGeometry.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Geometry/PolygonClipping.h"

namespace
{
float SqrDistance(const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = a - b;
    return Dot(d, d);
}

// The sphere around the midpoint of a and b through both, when it holds p and q.
bool SphereAroundEdgeHolds(const Vector3f& a, const Vector3f& b, const Vector3f& p, const Vector3f& q,
                           Vector3f& centre, float& sqrRadius)
{
    // Both outputs are written even when the answer is false, so the caller must replace them
    // after a failed test.
    centre = (a + b) * 0.5f;
    sqrRadius = SqrDistance(a, centre);
    return SqrDistance(p, centre) <= sqrRadius && SqrDistance(q, centre) <= sqrRadius;
}

// Rows of four values, one row per point.
double Determinant(const float rows[4][4])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = rows[r][c];
    return m.GetDeterminant();
}

// Fixed storage for a list of polygons being clipped: room enough for a
// frustum's six faces and the caps of five cuts; a polygon that would not fit
// is left out rather than written past the end.
struct PolygonList
{
    static constexpr int kMaxPolygons = 32;
    static constexpr int kMaxVertices = 512;

    Vector3f vertices[kMaxVertices];
    uint8_t counts[kMaxPolygons];
    int polygonCount = 0;
    int vertexCount = 0;

    bool HasRoomFor(int vertexCountToAdd) const
    {
        return polygonCount < kMaxPolygons && vertexCount + vertexCountToAdd <= kMaxVertices;
    }
    Vector3f* End() { return vertices + vertexCount; }
    // Takes over vertices already written at End(). Room is not checked here, so HasRoomFor has to
    // be asked before writing.
    void Commit(uint8_t count)
    {
        counts[polygonCount++] = count;
        vertexCount += count;
    }
    void Add(const Vector3f* polygon, uint8_t count)
    {
        if (!HasRoomFor(count))
            return;
        std::copy(polygon, polygon + count, End());
        Commit(count);
    }
    void Clear() { polygonCount = vertexCount = 0; }
};

// Clips every polygon of `from` by the plane into `to`; with addCap the cut
// points become one more polygon, closing the cut solid.
void ClipPolygonList(PolygonList& from, const Plane& plane, bool addCap, PolygonList& to)
{
    constexpr int kMaxCutPoints = 255;
    Vector3f cutPoints[kMaxCutPoints + 1];
    uint8_t cutCount = 0;
    // Emptying the target first means `from` and `to` must be different lists.
    to.Clear();
    const Vector3f* polygon = from.vertices;
    for (int i = 0; i < from.polygonCount; ++i)
    {
        const uint8_t count = from.counts[i];
        // Room is reserved for twice the input vertices. The limit of 127 keeps that doubled count
        // (254) within uint8_t, and the last test keeps cutCount from wrapping past 255.
        const bool fits = count <= 127 && to.HasRoomFor(2 * count) && cutCount + count <= kMaxCutPoints;
        uint8_t clippedCount = 0;
        // The clipper writes straight to the end of `to`. Without a Commit the next polygon reuses
        // the same space.
        if (fits && ClipPolygonByPlane(count, polygon, plane, clippedCount, to.End(), cutCount, cutPoints))
            to.Commit(clippedCount);
        // Vertices are packed back to back, so a skipped polygon must still be stepped over.
        polygon += count;
    }
    if (addCap && cutCount > 0)
        to.Add(cutPoints, cutCount);
}

// The largest t for which q - t direction still lies in the box, by slabs on
// z, y, then x from t in [0, 1e30]; false when no t does.
bool ExitParameter(const Vector3f& q, const Vector3f& direction, const MinMaxAABB& box, float& exit)
{
    float low = 0.0f;
    float high = 1e30f;
    for (int axis = 2; axis >= 0; --axis)
    {
        const float c = direction[axis];
        const float p = q[axis];
        if (std::fabs(c) <= 1e-10f)
        {
            if (p < box.m_Min[axis] || p > box.m_Max[axis])
                return false;
            continue;
        }
        // With box range 0 to 10, p = 4 and c = -2, t0 is -2 and t1 is 3: the point leaves at t =
        // 3, where 4 + 3 * 2 = 10. Taking min and max of the two makes the sign of c irrelevant.
        const float t0 = (p - box.m_Min[axis]) / c;
        const float t1 = (p - box.m_Max[axis]) / c;
        low = std::max(low, std::min(t0, t1));
        high = std::min(high, std::max(t0, t1));
        if (low > high)
            return false;
    }
    exit = high;
    return true;
}
} // namespace

void CalculateFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f out[8])
{
    static const float kSigns[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                       {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    for (int i = 0; i < 8; ++i)
        out[i] = ProjectPoint(clipToWorld, Vector3f(kSigns[i][0], kSigns[i][1], kSigns[i][2]));
}

void InterpolateFrustumCorners(const Vector3f in[8], Vector3f out[8], float nearFraction, float farFraction)
{
    for (int i = 0; i < 4; ++i)
    {
        // Both corners are copied before either output is written, so `in` and `out` may be the
        // same array.
        const Vector3f nearCorner = in[i];
        const Vector3f farCorner = in[i + 4];
        out[i] = farCorner * nearFraction + nearCorner * (1.0f - nearFraction);
        out[i + 4] = farCorner * farFraction + nearCorner * (1.0f - farFraction);
    }
}

void CalculateBoundingSphereOfSlice(const Vector3f corners[8], Vector3f& centre, float& radius)
{
    float sqrRadius = 0.0f;
    if (!SphereAroundEdgeHolds(corners[5], corners[7], corners[0], corners[3], centre, sqrRadius) &&
        !SphereAroundEdgeHolds(corners[0], corners[3], corners[5], corners[7], centre, sqrRadius))
    {
        const Vector3f points[4] = {corners[0], corners[3], corners[5], corners[7]};
        // The solver sets the radius itself, so this path must not reach the square root below.
        CalculateCircumsphere(points, centre, radius);
        return;
    }
    radius = std::sqrt(sqrRadius);
}

void CalculateCircumsphere(const Vector3f points[4], Vector3f& centre, float& radius)
{
    float a[4][4], dx[4][4], dy[4][4], dz[4][4], c[4][4];
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& p = points[i];
        const float sqr = p.x * p.x + p.y * p.y + p.z * p.z;
        const float rowA[4] = {p.x, p.y, p.z, 1.0f};
        const float rowX[4] = {sqr, p.y, p.z, 1.0f};
        const float rowY[4] = {p.x, sqr, p.z, 1.0f};
        const float rowZ[4] = {p.x, p.y, sqr, 1.0f};
        const float rowC[4] = {sqr, p.x, p.y, p.z};
        std::copy(rowA, rowA + 4, a[i]);
        std::copy(rowX, rowX + 4, dx[i]);
        std::copy(rowY, rowY + 4, dy[i]);
        std::copy(rowZ, rowZ + 4, dz[i]);
        std::copy(rowC, rowC + 4, c[i]);
    }
    // Every point p on the sphere satisfies 2 centre·p + (r² - |centre|²) = |p|², four linear
    // equations solved by Cramer's rule. dx, dy and dz are `a` with one column replaced by the
    // squared lengths. Coplanar points make detA zero.
    const double detA = Determinant(a);
    const double twiceA = 2.0 * detA;
    centre = Vector3f(float(Determinant(dx) / twiceA), float(Determinant(dy) / twiceA), float(Determinant(dz) / twiceA));
    // In `c` the squared lengths come first instead of last, which flips the sign, so the quotient
    // is |centre|² - r². For (1,0,0), (-1,0,0), (0,1,0), (0,0,1) it is -2 / 2 = -1, giving radius
    // 1 around the origin.
    radius = std::sqrt(Dot(centre, centre) - float(Determinant(c) / detA));
}

void CalculatePyramidCorners(const Matrix4x4f& frame, Vector3f out[5], float depth, float divisor)
{
    const float k = depth / divisor;
    const Vector3f apex = frame.GetPosition();
    const Vector3f side = frame.GetAxis(0) * k;
    const Vector3f up = frame.GetAxis(1) * k;
    const Vector3f forward = frame.GetAxis(2) * depth;
    out[0] = apex;
    out[1] = apex - side - up + forward;
    out[2] = apex + side - up + forward;
    out[3] = apex + side + up + forward;
    out[4] = apex - side + up + forward;
}

void ClipFrustumToBoxAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                                dynamic_array<Vector3f>& out)
{
    // All normals point into the box.
    const Plane planes[6] = {
        Plane(Vector3f(0, 1, 0), -box.m_Min.y), Plane(Vector3f(0, -1, 0), box.m_Max.y),
        Plane(Vector3f(1, 0, 0), -box.m_Min.x), Plane(Vector3f(-1, 0, 0), box.m_Max.x),
        Plane(Vector3f(0, 0, 1), -box.m_Min.z), Plane(Vector3f(0, 0, -1), box.m_Max.z),
    };
    // All faces wind the same way: in clip-space signs, each right-hand normal points into the
    // frustum.
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};

    PolygonList lists[2];
    for (const auto& face : kFaces)
    {
        const Vector3f quad[4] = {corners[face[0]], corners[face[1]], corners[face[2]], corners[face[3]]};
        lists[0].Add(quad, 4);
    }
    for (int stage = 0; stage < 6; ++stage)
    {
        PolygonList& from = lists[stage & 1];
        PolygonList& to = lists[(stage + 1) & 1];
        // Caps keep the solid closed for the following cuts; after the last plane there is none,
        // so no cap is added.
        ClipPolygonList(from, planes[stage], stage < 5, to);
        if (to.polygonCount == 0)
            return;
    }
    const PolygonList& clipped = lists[0];  // six stages end where they began
    // Corners shared by faces are not merged: a frustum strictly inside the box has 24 vertices
    // here and appends 48 points.
    for (int i = 0; i < clipped.vertexCount; ++i)
    {
        const Vector3f& q = clipped.vertices[i];
        out.push_back(q);
        float exit = 0.0f;
        if (ExitParameter(q, direction, box, exit))
            out.push_back(q - direction * exit);
    }
}
