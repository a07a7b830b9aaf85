/*
 * Keeps the outline of a contact patch in at most four indices, through successive linear passes
 * in which later choices build on earlier ones.
 */
#include "Kits/Physics3D/SpanningPoints.h"

namespace physics3d
{
int ChooseSpanningPoints(const btVector3* points, const btScalar* depths, int count, const btVector3& normal,
                         int chosen[kMostSpanningPoints])
{
    if (count <= kMostSpanningPoints)
    {
        for (int i = 0; i < count; ++i)
            chosen[i] = i;
        return count;
    }
    constexpr btScalar kSameDepth = 0.001f;  // metres
    btScalar deepest = BT_LARGE_FLOAT;
    btVector3 middle(0, 0, 0);
    for (int i = 0; i < count; ++i)
    {
        deepest = btMin(deepest, depths[i]);
        middle += points[i];
    }
    middle /= btScalar(count);
    int first = -1;
    for (int i = 0; i < count; ++i)
        if (depths[i] <= deepest + kSameDepth && (first < 0 || (points[i] - middle).length2() > (points[first] - middle).length2()))
            first = i;
    // Starts on an index other than first, so that two different indices are returned even when
    // all positions coincide.
    int second = first == 0 ? 1 : 0;
    for (int i = 0; i < count; ++i)
        if (i != first && (points[i] - points[first]).length2() > (points[second] - points[first]).length2())
            second = i;
    int left = -1, right = -1;
    btScalar most = 0.0f, least = 0.0f;
    const btVector3 line = points[second] - points[first];
    for (int i = 0; i < count; ++i)
    {
        // Twice the signed area of the triangle on the line. First and second give zero, so the
        // strict comparisons never pick them again; a side without points stays at -1 and is left
        // out of the answer.
        const btScalar area = line.cross(points[i] - points[first]).dot(normal);
        if (area > most)
        {
            most = area;
            left = i;
        }
        if (area < least)
        {
            least = area;
            right = i;
        }
    }
    int chosenCount = 0;
    for (const int i : {first, second, left, right})
        if (i >= 0)
            chosen[chosenCount++] = i;
    return chosenCount;
}
} // namespace physics3d
