/*
 * Draws a start offset and a direction for new particles from a shape, using the module's own
 * generator. Start takes each particle through DrawShapePoint, or DrawMeshPoint for meshes, and
 * then ApplyPositionAndDirection, which writes the buffer. The mesh path reads vertex and triangle
 * caches that AwakeFromLoad fills through BuildMeshCache, so that set-up must come first. The
 * number and order of random draws are part of the result: adding, dropping or swapping one
 * changes what a given seed produces. CalculateBounds restates the extents and directions of the
 * shapes by hand and has to follow changes to the draws.
 */
#include "Runtime/Particles/Modules/ShapeModule.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Particles/Modules/ColorModules.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleMeshTriangles.h"
#include "Runtime/Particles/ParticleSystemState.h"

void ShapeModule::CheckConsistency()
{
    type = std::clamp<SInt32>(type, kShapeSphere, kShapeSingleSidedEdge);
    placementMode = std::clamp<SInt32>(placementMode, 0, 2);
    angle = ClampOrLow(angle, 0.0f, 90.0f);
    // Written as a greater-than test so that a NaN radius fails it and becomes 0.01 too.
    radius = radius > 0.01f ? radius : 0.01f;
    length = NonNegativeOrZero(length);
    boxX = NonNegativeOrZero(boxX);
    boxY = NonNegativeOrZero(boxY);
    boxZ = NonNegativeOrZero(boxZ);
    arc = ClampOrLow(arc, 0.0f, 360.0f);
}

void ShapeModule::ResetSeed(const ParticleSystemSettings& settings)
{
    // A settings seed of 0 means no fixed seed, so the shape takes the next automatic one.
    random.Seed(settings.randomSeed != 0 ? settings.randomSeed : NextAutomaticParticleSeed());
}

namespace ShapeModuleDetail
{
constexpr float kTwoPi = 6.2831853f;
constexpr float kMinLength = 1e-5f;

float Radians(float degrees)
{
    return degrees / 360.0f * kTwoPi;
}


// Maps a height z and an angle phi onto a sphere of radius scale. Evenly spread z gives evenly
// spread area on the sphere. z must lie in -1..1 or the root is NaN; z = 0.6 gives a ring of
// radius 0.8.
Vector3f SpherePoint(float z, float phi, float scale)
{
    const float ring = std::sqrt(1.0f - z * z);
    return Vector3f(ring * std::cos(phi), ring * std::sin(phi), z) * scale;
}

// The unit vector of the rim at angle phi (zero when degenerate).
void RimDirection(float phi, float& cx, float& cy)
{
    cx = std::cos(phi);
    cy = std::sin(phi);
    const float length = std::sqrt(cx * cx + cy * cy);
    if (length > kMinLength)
    {
        cx /= length;
        cy /= length;
    }
    else
    {
        cx = cy = 0.0f;
    }
}

// The point through which a cone of half-angle alpha leaves a disc point.
Vector3f ConeDirection(float sinAlpha, float cosAlpha, float rho, float phi)
{
    // rho runs from 0 on the axis, giving a ray straight along z, to 1 at the rim, giving the full
    // angle alpha. Rays in between are shorter than unit length, so users have to normalize the
    // result.
    return Vector3f(sinAlpha * rho * std::cos(phi), sinAlpha * rho * std::sin(phi), cosAlpha);
}

// The weighted colour of a mesh point, rounded to 8 bits.
ColorRGBA32 BlendColors(const ColorRGBA32 (&c)[3], const float (&w)[3])
{
    // The weights are expected to sum to 1, which keeps each channel within 0..1. Red values 255,
    // 0, 0 with weights 0.5, 0.25, 0.25 give 0.5.
    ColorRGBAf sum(0.0f, 0.0f, 0.0f, 0.0f);
    for (int k = 0; k < 3; ++k)
    {
        sum.r += float(c[k].r) / 255.0f * w[k];
        sum.g += float(c[k].g) / 255.0f * w[k];
        sum.b += float(c[k].b) / 255.0f * w[k];
        sum.a += float(c[k].a) / 255.0f * w[k];
    }
    return sum.ToColorRGBA32();
}

// Area order, largest first; an area that is not a number sorts last, so
// the order stays a strict weak one.
float AreaSortKey(float area)
{
    return std::isnan(area) ? -std::numeric_limits<float>::infinity() : area;
}
} // namespace ShapeModuleDetail

namespace ShapeMath = ShapeModuleDetail;

// The result is passed on by DrawShapePoint and tells ApplyPositionAndDirection whether to replace
// the direction with one from the whole sphere.
bool ShapeModule::FinishCone(bool volume, float sinAlpha, float cosAlpha, Vector3f& position, Vector3f& direction)
{
    if (volume)
    {
        // The point slides along its own cone ray by a random part of length. Normalizing first
        // matters because inner rays are shorter than unit length. This happens before any random
        // direction replaces the ray, so the points still fill the cone.
        position += NormalizeSafe(direction) * (length * random.GetFloat());
        return randomDirection;
    }
    // The cones from the base draw their random direction themselves, within the cone.
    if (randomDirection)
    {
        // Fresh draws make the direction independent of the start point, so a particle at the rim
        // may head inwards. Returning false afterwards keeps this direction from being overwritten
        // by a full-sphere one.
        const float phi = ShapeMath::kTwoPi * (1.0f - random.GetFloat());
        const float rho = std::sqrt(1.0f - random.GetFloat());
        direction = ShapeMath::ConeDirection(sinAlpha, cosAlpha, rho, phi);
    }
    return false;
}

bool ShapeModule::DrawShapePoint(Vector3f& position, Vector3f& direction)
{
    const float r = radius;
    const float alpha = ShapeMath::Radians(angle);
    const float sinAlpha = std::sin(alpha), cosAlpha = std::cos(alpha);
    switch (type)
    {
    case kShapeSphere:
    case kShapeHemisphere:
    {
        const float z = 1.0f - 2.0f * random.GetFloat();
        const float phi = ShapeMath::kTwoPi * (1.0f - random.GetFloat());
        // The cube root spreads points evenly by volume: a draw of 0.125 gives half the radius,
        // and the inner half-radius ball holds one eighth of the volume.
        const float c = std::pow(random.GetFloat(), 0.33333334f);
        position = ShapeMath::SpherePoint(z, phi, r * c);
        if (type == kShapeHemisphere)
            position.z = std::fabs(position.z);
        // The offset from the centre doubles as the outward direction; its length does not matter
        // because it is normalized later.
        direction = position;
        return randomDirection;
    }
    case kShapeSphereShell:
    case kShapeHemisphereShell:
    {
        const float z = 1.0f - 2.0f * random.GetFloat();
        const float phi = ShapeMath::kTwoPi * (1.0f - random.GetFloat());
        // With the full radius as scale and no cube-root draw, the points stay on the surface.
        position = ShapeMath::SpherePoint(z, phi, r);
        if (type == kShapeHemisphereShell)
            position.z = std::fabs(position.z);
        direction = position;
        return randomDirection;
    }
    case kShapeCone:
    case kShapeConeVolume:
    {
        const float phi = ShapeMath::kTwoPi * (1.0f - random.GetFloat());
        // The square root spreads points evenly over the disc's area: a draw of 0.75 gives rho
        // 0.5, the circle that encloses a quarter of the disc.
        const float rho = std::sqrt(1.0f - random.GetFloat());
        position = Vector3f(r * rho * std::cos(phi), r * rho * std::sin(phi), 0.0f);
        // Sharing phi and rho with the position makes particles near the axis go nearly straight
        // and those at the rim lean by the full angle.
        direction = ShapeMath::ConeDirection(sinAlpha, cosAlpha, rho, phi);
        return FinishCone(type == kShapeConeVolume, sinAlpha, cosAlpha, position, direction);
    }
    case kShapeConeShell:
    case kShapeConeVolumeShell:
    {
        float cx, cy;
        ShapeMath::RimDirection(ShapeMath::kTwoPi * (1.0f - random.GetFloat()), cx, cy);
        position = Vector3f(r * cx, r * cy, 0.0f);
        direction = Vector3f(sinAlpha * cx, sinAlpha * cy, cosAlpha);
        return FinishCone(type == kShapeConeVolumeShell, sinAlpha, cosAlpha, position, direction);
    }
    case kShapeBox:
    {
        // Draws of 0, 0.5 and 1 map to plus half the edge, the centre and minus half the edge.
        const float x = boxX * 0.5f * (1.0f - 2.0f * random.GetFloat());
        const float y = boxY * 0.5f * (1.0f - 2.0f * random.GetFloat());
        const float z = boxZ * 0.5f * (1.0f - 2.0f * random.GetFloat());
        position = Vector3f(x, y, z);
        direction = Vector3f::zAxis;
        return randomDirection;
    }
    case kShapeCircle:
    {
        const float phi = ShapeMath::Radians(arc) * (1.0f - random.GetFloat());
        const float u = random.GetFloat();
        // Blends linearly from the radius down to almost zero, so points get denser towards the
        // centre, unlike the cone's disc. The tiny inner radius keeps the point off the exact
        // centre, where the position would give no direction.
        const float rho = 0.00001f * u + r * (1.0f - u);
        position = Vector3f(rho * std::cos(phi), rho * std::sin(phi), 0.0f);
        direction = position;
        return randomDirection;
    }
    case kShapeCircleEdge:
    {
        const float phi = ShapeMath::Radians(arc) * (1.0f - random.GetFloat());
        position = Vector3f(r * std::cos(phi), r * std::sin(phi), 0.0f);
        direction = position;
        return randomDirection;
    }
    default: // kShapeSingleSidedEdge
        // The radius is half the edge's length: points run from -r to r along x and leave along y.
        position = Vector3f(r * (1.0f - 2.0f * random.GetFloat()), 0.0f, 0.0f);
        direction = Vector3f::yAxis;
        return randomDirection;
    }
}

bool ShapeModule::DrawMeshPoint(Vector3f& position, Vector3f& direction, ColorRGBA32& color)
{
    // DidDeleteMesh clears only cachedMesh, so filled caches alone do not prove that the mesh is
    // usable. The empty checks also protect the modulo and the access to the first triangle below.
    if (cachedMesh == nullptr || vertexCache.empty() || triangleCache.empty())
        return false;
    if (placementMode == 0)
    {
        // Each vertex counts the same here whatever the size of its triangles, so finely divided
        // regions receive more particles.
        const ShapeVertex& v = vertexCache[random.Get() % vertexCache.size()];
        position = v.position;
        direction = v.normal;
        color = v.color;
        return true;
    }
    // Picks a triangle with a chance proportional to its area. With areas 6, 3 and 1 and a target
    // of 7, the running sums are 6 and 9, so the second is chosen.
    const float target = (1.0f - random.GetFloat()) * totalArea;
    // The largest triangle is the fallback: the sum here adds areas in sorted order and totalArea
    // in index order, so rounding can leave the last sum just short of the target.
    const ShapeTriangle* chosen = &triangleCache[0];
    float sum = 0.0f;
    for (const ShapeTriangle& triangle : triangleCache)
    {
        sum += triangle.area;
        if (sum >= target)
        {
            chosen = &triangle;
            break;
        }
    }
    float b0 = random.GetFloat(), b1 = random.GetFloat();
    // Folds the far half of the unit square back onto the triangle, so no weight is negative and
    // the spread stays even. Weights 0.8 and 0.6 become 0.2 and 0.4, leaving 0.4 for b2.
    if (b0 + b1 > 1.0f)
    {
        b0 = 1.0f - b0;
        b1 = 1.0f - b1;
    }
    float b2 = 1.0f - b0 - b1;
    if (placementMode == 1)
    {
        // Edge mode removes one corner and shares its weight equally between the other two, which
        // moves the point onto the opposite edge while the sum stays 1. In case 1, weights 0.2,
        // 0.4, 0.4 become 0.4, 0, 0.6.
        switch (random.Get() % 3)
        {
        case 1: b0 += b1 * 0.5f; b2 += b1 * 0.5f; b1 = 0.0f; break;
        case 0: b1 += b0 * 0.5f; b2 += b0 * 0.5f; b0 = 0.0f; break;
        default: b0 += b2 * 0.5f; b1 += b2 * 0.5f; b2 = 0.0f; break;
        }
    }
    const ShapeVertex& v0 = vertexCache[chosen->indices[0]];
    const ShapeVertex& v1 = vertexCache[chosen->indices[1]];
    const ShapeVertex& v2 = vertexCache[chosen->indices[2]];
    position = v0.position * b0 + v1.position * b1 + v2.position * b2;
    direction = v0.normal * b0 + v1.normal * b1 + v2.normal * b2;
    color = ShapeMath::BlendColors({v0.color, v1.color, v2.color}, {b0, b1, b2});
    return true;
}

// Combines the drawn values with what the particle already holds: the offset is added to its
// position, while its velocity gives only a speed and loses its old direction.
void ShapeModule::ApplyPositionAndDirection(ParticleBuffer& buffer, size_t i, const Matrix4x4f& emission,
                                            const Vector3f& emitterScale, Vector3f position, Vector3f direction,
                                            bool drawDirection)
{
    if (drawDirection)
    {
        const float z = 1.0f - 2.0f * random.GetFloat();
        const float phi = ShapeMath::kTwoPi * (1.0f - random.GetFloat());
        direction = ShapeMath::SpherePoint(z, phi, 1.0f);
    }
    // Unit length is needed so that multiplying by the speed below preserves it. With an identity
    // emission, velocity (0, 0, 5) and direction (1, 0, 0) give (5, 0, 0).
    direction = NormalizeSafe(direction);
    position = Scale(position, emitterScale);
    const Vector3f offset = emission.MultiplyVector3(position);
    buffer.position[i] += offset;
    const float speed = Magnitude(buffer.velocity[i]);
    buffer.velocity[i] = emission.MultiplyVector3(direction * speed);
    if (buffer.usesAxisOfRotation)
    {
        // The rotation axis is perpendicular to z and to the direction. For a unit direction the
        // squared length is the squared sine of its angle to z, so 0.01 rejects directions within
        // about 6 degrees of the z axis. The offset is tried next and then the y axis, so the
        // division below never meets a near-zero length.
        Vector3f axis = Cross(Vector3f::zAxis, direction);
        if (SqrMagnitude(axis) <= 0.01f)
            axis = Cross(Vector3f::zAxis, offset);
        if (SqrMagnitude(axis) <= 0.01f)
            axis = Vector3f::yAxis;
        buffer.axisOfRotation[i] = axis / Magnitude(axis);
    }
}

void ShapeModule::Start(const ParticleSystemSettings&, const ParticleSystemRuntimeState& state,
                        ParticleBuffer& buffer, const Matrix4x4f& emission, size_t first)
{
    const size_t count = buffer.GetParticleCount();
    for (size_t i = first; i < count; ++i)
    {
        Vector3f position, direction;
        if (type != kShapeMesh)
        {
            const bool drawDirection = DrawShapePoint(position, direction);
            ApplyPositionAndDirection(buffer, i, emission, state.emitterScale, position, direction, drawDirection);
            continue;
        }
        ColorRGBA32 color;
        // The failure depends on the mesh and caches, not on the particle, so the rest would fail
        // too; they keep the position, velocity and colour they already had.
        if (!DrawMeshPoint(position, direction, color))
            return;
        ApplyPositionAndDirection(buffer, i, emission, state.emitterScale, position, direction, randomDirection);
        ColorRGBA32& c = buffer.color[i];
        c = ColorRGBA32::FromPacked(TintPackedColor(c.GetPacked(), color.GetPacked()));
    }
}

// Builds the box of start points, then a box of possible direction components, and combines both
// per axis with the travel distances.
void ShapeModule::CalculateBounds(MinMaxAABB& box, const Vector3f& emitterScale, float minDistance,
                                  float maxDistance) const
{
    const float r = radius;
    const float sinAlpha = std::sin(ShapeMath::Radians(angle)), cosAlpha = std::cos(ShapeMath::Radians(angle));
    Vector3f lo, hi;
    switch (type)
    {
    case kShapeSphere: case kShapeSphereShell: lo = Vector3f(-r, -r, -r); hi = Vector3f(r, r, r); break;
    case kShapeHemisphere: case kShapeHemisphereShell: lo = Vector3f(-r, -r, 0); hi = Vector3f(r, r, r); break;
    case kShapeCone: case kShapeConeShell: lo = Vector3f(-r, -r, 0); hi = Vector3f(r, r, 0); break;
    case kShapeBox:
        hi = Vector3f(boxX, boxY, boxZ) * 0.5f;
        lo = -hi;
        break;
    case kShapeMesh:
        lo = hi = Vector3f::zero;
        // Without a mesh the start box shrinks to the origin.
        if (cachedMesh != nullptr)
        {
            const AABB& bounds = cachedMesh->GetBounds();
            lo = bounds.GetMin();
            hi = bounds.GetMax();
        }
        break;
    case kShapeConeVolume: case kShapeConeVolumeShell:
    {
        // The far end widens by the slant: radius 1, length 5 and angle 30 give 3.5 to each side
        // and a height of about 4.33.
        const float g = r + length * sinAlpha;
        lo = Vector3f(-g, -g, 0);
        hi = Vector3f(g, g, length * cosAlpha);
        break;
    }
    case kShapeCircle: case kShapeCircleEdge: lo = Vector3f(-r, -r, -0.1f); hi = Vector3f(r, r, 0.1f); break;
    default: lo = Vector3f(-r, -0.1f, -0.1f); hi = Vector3f(r, 0.1f, 0.1f); break;
    }
    lo = Scale(lo, emitterScale);
    hi = Scale(hi, emitterScale);

    Vector3f dlo(-1, -1, -1), dhi(1, 1, 1);
    // The base and rim cones are left out because FinishCone keeps their random directions inside
    // the cone. Volume cones do take full-sphere directions and so use the full range. With every
    // direction possible, the sign of a distance no longer matters.
    if (randomDirection && type != kShapeCone && type != kShapeConeShell)
    {
        minDistance = std::fabs(minDistance);
        maxDistance = std::fabs(maxDistance);
    }
    else
    {
        switch (type)
        {
        case kShapeHemisphere: case kShapeHemisphereShell: dlo = Vector3f(-1, -1, 0); break;
        case kShapeCone: case kShapeConeShell: case kShapeConeVolume: case kShapeConeVolumeShell:
            dlo = Vector3f(-sinAlpha, -sinAlpha, 0);
            dhi = Vector3f(sinAlpha, sinAlpha, 1);
            break;
        case kShapeBox: dlo = Vector3f::zero; dhi = Vector3f::zAxis; break;
        case kShapeSingleSidedEdge: dlo = Vector3f::zero; dhi = Vector3f::yAxis; break;
        default: break;
        }
    }
    for (int k = 0; k < 3; ++k)
    {
        // A negative minDistance swaps which of a and b is lower, so both enter the minimum and
        // the maximum. For a cone of radius 1 and angle 30 with distances 0 to 10, x spans -6 to
        // 6.
        const float a = minDistance * dlo[k], b = minDistance * dhi[k];
        box.m_Min[k] = std::min({lo[k], lo[k] + maxDistance * dlo[k], a, b});
        box.m_Max[k] = std::max({hi[k], hi[k] + maxDistance * dhi[k], a, b});
    }
}

void ShapeModule::AwakeFromLoad(Object& system, const ParticleSystemSettings& settings)
{
    // The node must leave the previous mesh's list before it joins another, which also lets this
    // set-up run again after the mesh changes.
    LeaveMeshUserList();
    meshUserNode.SetData(&system);
    cachedMesh = m_Mesh;
    if (cachedMesh != nullptr)
        cachedMesh->AddObjectUser(meshUserNode);
    // Reads cachedMesh, so it has to follow the binding above.
    BuildMeshCache();
    ResetSeed(settings);
}

void ShapeModule::BuildMeshCache()
{
    // Emptied before any early return, so a failed rebuild leaves nothing stale and DrawMeshPoint
    // refuses to place particles.
    vertexCache.clear();
    triangleCache.clear();
    totalArea = 0.0f;
    if (cachedMesh == nullptr)
        return;
    dynamic_array<UInt16> indices(kMemTempAlloc);
    const SubMeshTriangles result = CopySubMeshTriangles(*cachedMesh, 0, indices);
    if (result != SubMeshTriangles::kList)
    {
        // Dropping the pointer also makes later BuildMeshCache calls return early until
        // AwakeFromLoad binds the mesh again. A mesh that merely lacks positions keeps its pointer
        // and can be rebuilt on a later change.
        cachedMesh = nullptr;
        return;
    }
    // Without positions there is nothing to place particles on.
    if (cachedMesh->GetChannelIterator<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3).IsNull())
        return;
    BuildTriangleCache(indices);
    BuildVertexCache();
}

void ShapeModule::BuildTriangleCache(const dynamic_array<UInt16>& indices)
{
    const StrideIterator<Vector3f> p =
        cachedMesh->GetChannelIterator<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
    triangleCache.reserve(indices.size() / 3);
    // An incomplete group at the end is ignored: 7 indices give two triangles.
    for (size_t i = 0; i + 3 <= indices.size(); i += 3)
    {
        ShapeTriangle triangle;
        triangle.indices[0] = indices[i];
        triangle.indices[1] = indices[i + 1];
        triangle.indices[2] = indices[i + 2];
        const Vector3f& p0 = p[indices[i]];
        // Half the cross product's length is the area: edges (3, 0, 0) and (0, 4, 0) give 6.
        triangle.area = 0.5f * Magnitude(Cross(p[indices[i + 1]] - p0, p[indices[i + 2]] - p0));
        // A single NaN would turn the total, and with it every target in DrawMeshPoint, into NaN;
        // no sum would then reach it and the first triangle would always be chosen.
        if (!std::isnan(triangle.area))
            totalArea += triangle.area;
        triangleCache.push_back(triangle);
    }
    // Putting large triangles first lets the area walk in DrawMeshPoint stop early for most
    // targets.
    std::sort(triangleCache.begin(), triangleCache.end(), [](const ShapeTriangle& a, const ShapeTriangle& b) {
        return ShapeMath::AreaSortKey(a.area) > ShapeMath::AreaSortKey(b.area);
    });
}

void ShapeModule::BuildVertexCache()
{
    Mesh& mesh = *cachedMesh;
    const StrideIterator<Vector3f> positions = mesh.GetChannelIterator<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
    const StrideIterator<Vector3f> normals = mesh.GetChannelIterator<Vector3f>(kShaderChannelNormal, kChannelFormatFloat, 3);
    const StrideIterator<ColorRGBA32> colors = mesh.GetChannelIterator<ColorRGBA32>(kShaderChannelColor, kChannelFormatColor, 4);
    // Covers the whole mesh although the triangles come from submesh 0 alone, because their
    // indices address the mesh's full vertex array. Vertex mode can therefore pick vertices that
    // those triangles do not use.
    const size_t count = mesh.GetVertexCount();
    // The new elements hold no defined values, so the loop must write all three fields of each
    // one.
    vertexCache.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        vertexCache[i].position = positions[i];
        vertexCache[i].normal = normals.IsNull() ? Vector3f::zero : normals[i];
        vertexCache[i].color = colors.IsNull() ? ColorRGBA32(255, 255, 255, 255) : colors[i];
    }
}
