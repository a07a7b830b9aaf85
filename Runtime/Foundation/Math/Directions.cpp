/*
 * Builds and interpolates directions, with guards for short, parallel and opposite vectors.
 * OrthoNormalVectorFast supplies a perpendicular where the input doesn't fix one: OrthoNormalize
 * takes it for a tangent lost in the projection, Slerp for the axis of a half-turn. It expects a
 * unit vector, so both normalise first.
 */
#include "Runtime/Foundation/Math/Directions.h"

#include <cmath>

#include "Runtime/Foundation/Math/Matrix3x3.h"

Vector3f OrthoNormalVectorFast(const Vector3f& n)
{
    // For a unit n, y² + z² exceeds 0.5 in this branch and x² + y² is about 0.5 or more below it,
    // so neither root nears zero; (0, 0, 1) gives (0, -1, 0).
    if (std::fabs(n.z) > 0.70710677f)
    {
        float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

void OrthoNormalize(Vector3f& normal, Vector3f& tangent)
{
    float normalLength = Magnitude(normal);
    normal = normalLength > 0.00001f ? normal / normalLength : Vector3f::xAxis;

    tangent -= normal * Dot(normal, tangent);
    float tangentLength = Magnitude(tangent);
    tangent = tangentLength < 0.00001f ? OrthoNormalVectorFast(normal) : tangent / tangentLength;
}

Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t)
{
    float la = Magnitude(a);
    float lb = Magnitude(b);
    if (la < 0.00001f || lb < 0.00001f)
        return Lerp(a, b, t);
    float cosine = Dot(a, b) / (la * lb);
    if (cosine > 0.99999f)
        return Lerp(a, b, t);

    Vector3f direction = a / la;
    Matrix3x3f rotation;
    if (cosine < -0.99999f)
        rotation.SetAxisAngle(OrthoNormalVectorFast(direction), t * 3.1415927f);
    else
        rotation.SetAxisAngle(Normalize(Cross(a, b)), std::acos(cosine) * t);
    return rotation.MultiplyVector3(direction) * (la * (1.0f - t) + lb * t);
}

Vector3f NormalizeRobust(const Vector3f& v, float& reciprocalLength)
{
    Vector3f c = v;
    for (int axis = 0; axis < 3; ++axis)
        if (std::fabs(c[axis]) <= 0.00001f)
            c[axis] = 0.0f;

    int largest = std::fabs(c.y) > std::fabs(c.x) ? 1 : 0;
    if (std::fabs(c.z) > std::fabs(c[largest]))
        largest = 2;
    float big = c[largest];
    if (big == 0.0f)
    {
        reciprocalLength = 0.0f;
        return Vector3f::yAxis;
    }

    int other1 = (largest + 1) % 3;
    int other2 = (largest + 2) % 3;
    // Ratios to the largest component stay within -1 and 1, so their squares can't overflow. (3,
    // 0, 4) gives u = 0.75, w = 0 and k = 0.8, hence (0.6, 0, 0.8) and a reciprocal of 0.2.
    float u = c[other1] / big;
    float w = c[other2] / big;
    float k = (float)(1.0 / std::sqrt(1.0 + (double)u * u + (double)w * w));
    Vector3f result;
    result[largest] = big < 0.0f ? -k : k;
    result[other1] = u * result[largest];
    result[other2] = w * result[largest];
    reciprocalLength = k / std::fabs(big);
    return result;
}
