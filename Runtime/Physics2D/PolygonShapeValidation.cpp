/*
 * Tests whether a small point set forms a usable convex polygon, without changing the caller's
 * points. IsValidPolygonShape merges close points into a local copy, wraps a hull around what is
 * left, then checks the hull's edges and area. Each stage needs at least three points from the one
 * before.
 */
#include "Runtime/Physics2D/PolygonShapeValidation.h"

#include <cmath>

#include "Runtime/Physics2D/World/Settings.h"

namespace
{
// This is a distance of 0.05 units, ten times the welding distance PolygonCollider2D uses for its
// pieces, so a piece can pass there and still fail here.
constexpr float kWeldDistanceSquared = 0.0025f;
constexpr float kFloatEpsilon = 1.1920929e-7f;
constexpr float kMinEdgeLengthSquared = 1.4210855e-14f;

// Keeps each point farther than the welding distance from all kept so far.
int WeldPoints(const b2Vec2* points, int count, b2Vec2* kept)
{
    int keptCount = 0;
    for (int i = 0; i < count; ++i)
    {
        bool unique = true;
        // Checks against every kept point, not just the previous one; the earlier point of a close
        // pair wins.
        for (int j = 0; j < keptCount && unique; ++j)
            unique = b2DistanceSquared(points[i], kept[j]) >= kWeldDistanceSquared;
        if (unique)
            kept[keptCount++] = points[i];
    }
    return keptCount;
}

// Gift wrapping from the rightmost (then lowest) point; -1 when the hull
// needs more than b2MaxPolygonVertices points.
int WrapHull(const b2Vec2* points, int count, int* hull)
{
    int start = 0;
    for (int i = 1; i < count; ++i)
        if (points[i].x > points[start].x || (points[i].x == points[start].x && points[i].y < points[start].y))
            start = i;
    int hullCount = 0;
    int current = start;
    for (;;)
    {
        // Keeps the hull array in bounds and ends a walk that has not come back to its start.
        if (hullCount == b2MaxPolygonVertices)
            return -1;
        hull[hullCount++] = current;
        int choice = 0;
        for (int candidate = 1; candidate < count; ++candidate)
        {
            // True only when the walk stands on point 0; without the swap the reference vector
            // would have zero length.
            if (choice == current)
            {
                choice = candidate;
                continue;
            }
            const b2Vec2 toChoice = points[choice] - points[current];
            const b2Vec2 toCandidate = points[candidate] - points[current];
            const float cross = b2Cross(toChoice, toCandidate);
            // A negative cross product means the candidate lies to the right, so the walk runs
            // counterclockwise. On a tie the farther point wins, which leaves out points in the
            // middle of an edge: from (0,0), (2,0) replaces (1,0).
            if (cross < 0.0f || (cross == 0.0f && toCandidate.LengthSquared() > toChoice.LengthSquared()))
                choice = candidate;
        }
        current = choice;
        if (choice == start)
            return hullCount;
    }
}
} // namespace

bool IsValidPolygonShape(const b2Vec2* points, int count)
{
    if (count < 3 || count > b2MaxPolygonVertices)
        return false;
    b2Vec2 kept[b2MaxPolygonVertices];
    const int keptCount = WeldPoints(points, count, kept);
    if (keptCount < 3)
        return false;
    int hull[b2MaxPolygonVertices];
    const int hullCount = WrapHull(kept, keptCount, hull);
    // Points on one line end up here, since their hull is just the two end points.
    if (hullCount < 3)
        return false;
    float area = 0.0f;
    for (int i = 0; i < hullCount; ++i)
    {
        const b2Vec2& a = kept[hull[i]];
        const b2Vec2& b = kept[hull[(i + 1) % hullCount]];
        if ((b - a).LengthSquared() <= kMinEdgeLengthSquared)
            return false;
        // Shoelace sum, positive for a counterclockwise hull: (0,0), (1,0), (0,1) gives 0.5.
        area += 0.5f * b2Cross(a, b);
    }
    // The finite test also rejects sums that overflowed.
    return std::isfinite(area) && area > kFloatEpsilon;
}
