/*
 * Works out the numbers a light's shadow map is rendered with: its size and format, the cascade
 * split distances, and the view, projection and world-to-texture matrices of spot, point and
 * directional lights. The size starts from how much of the screen is covered, is capped, and is
 * then halved until it fits a share of the free video memory. For a directional light the splits
 * are an input to the cascade code, which fits a light-space rectangle to a slice of the view,
 * snaps it to texels and places the result in a tile of one shared map. The functions keep no
 * state of their own; sizes and cascades carry a valid flag that has to be read before their other
 * fields.
 */
#include "Runtime/Lighting/ShadowMapSetup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/FrustumGeometry.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
constexpr int kShadowDepthBuffer16 = 1;

// The smallest power of two not below x; 1 for x below 1 (an empty view or
// light rectangle).
int ShadowNextPowerOfTwo(int x)
{
    int p = 1;
    // The bound at 1 << 30 stops the doubling before the shift would overflow an int. 1500 gives
    // 2048, and 2048 stays 2048.
    while (p < x && p < (1 << 30))
        p <<= 1;
    return p;
}

bool ShadowFormatSupported(const ShadowMapSizeInputs& inputs, int format)
{
    // The table is indexed by the format constant itself, so it must reach the highest
    // kShadowMapFormat value tested here.
    return inputs.supportsRenderTextureFormat == nullptr || inputs.supportsRenderTextureFormat[format];
}

// The raw side of the map before the caps.
int ShadowMapSide(const ShadowMapSizeInputs& in, int shift)
{
    const float viewSide = std::max(in.viewWidth, in.viewHeight);
    // The light's rectangle is in viewport fractions, so it is scaled to pixels before the longer
    // side is taken.
    const float lightSide = std::max(in.lightScreenWidth * in.viewWidth, in.lightScreenHeight * in.viewHeight);
    const bool bigMemory = in.videoMemoryMB >= 480.0f;
    int side;
    switch (in.lightType)
    {
    case kLightDirectional:
        // A 1920-pixel view gives 7296, rounded up to 8192. At level 3 (shift 0) the cap then
        // brings it to 4096 or 2048; at level 0 (shift 3) it is 1024.
        side = ShadowNextPowerOfTwo(int(float(int(viewSide)) * 3.8f)) >> shift;
        // The floor is tested first and returned as it is, so the caps apply just to sides of 32
        // and more. The spot and point cases do the same with 16.
        return side < 32 ? 32 : std::min(side, std::min(bigMemory ? 4096 : 2048, in.maxRenderBufferSize));
    case kLightSpot:
        // Twice the covered pixels: a light 300 pixels across asks for 600 and gets 1024 before
        // the shift, where a point light gets 512 for each cube face.
        side = ShadowNextPowerOfTwo(int(2.0f * lightSide)) >> shift;
        return side < 16 ? 16 : std::min(side, std::min(bigMemory ? 2048 : 1024, in.maxRenderBufferSize));
    case kLightPoint:
        side = ShadowNextPowerOfTwo(int(lightSide)) >> shift;
        return side < 16 ? 16 : std::min(side, std::min(bigMemory ? 1024 : 512, in.maxCubeMapSize));
    default:
        return 128;
    }
}

// A clip-space point through an inverse projection, divided by w (the
// origin when w vanishes).
Vector3f ShadowUnproject(const Matrix4x4f& inverse, float x, float y, float z)
{
    const float* m = inverse.m_Data;
    // The matrix is stored column by column, so the bottom row, which yields w, sits at 3, 7, 11
    // and 15.
    const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
    if (std::fabs(w) <= 1e-7f)
        return Vector3f::zero;
    return Vector3f(m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                    m[2] * x + m[6] * y + m[10] * z + m[14]) /
           w;
}

bool IsEmptyShadowBox(const MinMaxAABB& box)
{
    // A box that has had nothing added is inverted, with its minimum at plus infinity and its
    // maximum at minus infinity. Either corner in that state counts as empty.
    const float inf = std::numeric_limits<float>::infinity();
    return (box.m_Min.x == inf && box.m_Min.y == inf && box.m_Min.z == inf) ||
           (box.m_Max.x == -inf && box.m_Max.y == -inf && box.m_Max.z == -inf);
}

void InvalidateShadowCascade(ShadowCascadeData& cascade)
{
    // Gives the camera matrix and projection harmless fixed values. The remaining fields keep what
    // the caller left in them, so valid must be tested before they are used.
    cascade.valid = false;
    cascade.shadowCameraMatrix = Matrix4x4f();
    cascade.projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
}

} // namespace

int GetLightShadowResolution(int lightResolution, int qualityResolution)
{
    const int level = lightResolution != -1 ? lightResolution : qualityResolution;
    return std::clamp(level, 0, 3);
}

ShadowMapSize ComputeShadowMapSize(const ShadowMapSizeInputs& inputs)
{
    ShadowMapSize size;
    // Each level below 3 halves the side once: level 3 shifts by 0, level 1 by 2.
    const int shift = 3 - std::clamp(inputs.resolutionLevel, 0, 3);
    size.width = size.height = ShadowMapSide(inputs, shift);

    if (inputs.lightType == kLightPoint)
    {
        // The early returns of this branch leave valid false although width and height are already
        // filled in.
        if (!inputs.hasRenderToCubemap)
            return size;
        size.isCube = true;
        if (inputs.prefersPackedPointShadows)
        {
            if (!ShadowFormatSupported(inputs, kShadowMapFormatARGB32))
                return size;
            size.format = kShadowMapFormatARGB32;
        }
        else
        {
            // The formats are tried in order of preference and the first supported one wins; -1
            // marks that none has been found.
            size.format = -1;
            for (int format : {kShadowMapFormatRFloat, kShadowMapFormatRGFloat, kShadowMapFormatRHalf})
                if (ShadowFormatSupported(inputs, format))
                {
                    size.format = format;
                    break;
                }
            if (size.format < 0)
                return size;
        }
    }
    else
    {
        // Two cascades lie side by side, so half the height keeps their tiles square: a 4096 x
        // 2048 map holds two of 2048 x 2048.
        if (inputs.cascadeCount == 2)
            size.height = size.width / 2;
        size.format = inputs.hasNativeShadowMap ? kShadowMapFormatShadowMap : kShadowMapFormatDepth;
    }

    // 30 % of the free memory in KB. With 512 MB in all and 100 MB in use that is (524288 -
    // 102400) * 0.3, or 126566 KB. The budget is negative when more is in use than the device
    // reports.
    const int budgetKB = int(float(int(inputs.videoMemoryMB * 1024.0f) - int(inputs.usedTextureBytes / 1024)) * 0.3f);
    for (;;)
    {
        const unsigned bytes =
            RenderTexture::EstimateMemorySize(size.width, size.height, 1, size.format, kShadowDepthBuffer16,
                                              size.isCube ? kTexDimCube : kTexDim2D, false);
        // The signed 64-bit comparison matters for a negative budget: compared as unsigned it
        // would turn into a huge number and let any size pass. As written, nothing fits and the
        // loop runs on to its size limit.
        if (int64_t(bytes / 1024) < budgetKB)
            break;
        const int width = size.width, height = size.height;
        size.width /= 2;
        size.height /= 2;
        // Tested on the sides before halving. Leaving here means one side is now 4 or less, so the
        // validity check below fails; a map that fits the budget leaves by the break above.
        if (height < 10 || width <= 9)
            break;
    }
    size.valid = size.width >= 5 && size.height >= 5;
    return size;
}

ShadowCascadeSplits ComputeShadowCascadeSplits(int cascadeCount, float nearClip, float shadowDistance,
                                               float cascade2Split, const Vector3f& cascade4Split)
{
    ShadowCascadeSplits splits;
    // Any count other than 2 or 4 is treated as a single cascade.
    const int n = cascadeCount == 2 || cascadeCount == 4 ? cascadeCount : 1;
    splits.cascadeCount = n;
    splits.splitDistances[0] = nearClip;
    splits.splitDistances[n] = shadowDistance;
    splits.splitFractions[0] = 0.0f;
    splits.splitFractions[n] = 1.0f;
    if (n == 2)
        splits.splitFractions[1] = cascade2Split;
    if (n == 4)
    {
        splits.splitFractions[1] = cascade4Split.x;
        splits.splitFractions[2] = cascade4Split.y;
        splits.splitFractions[3] = cascade4Split.z;
    }
    // Inner distances are linear between near and shadow distance: with near 0.5, distance 100.5
    // and a two-cascade split of 0.25, the inner one is 25.5.
    for (int i = 1; i < n; ++i)
        splits.splitDistances[i] = nearClip + (shadowDistance - nearClip) * splits.splitFractions[i];
    // Fills the unused slots with rising values beyond the shadow distance, in the same example
    // 101.505 and then about 102.52, so the array stays in ascending order.
    for (int j = n + 1; j <= 4; ++j)
    {
        splits.splitDistances[j] = 1.01f * splits.splitDistances[j - 1];
        splits.splitFractions[j] = 1.01f * splits.splitFractions[j - 1];
    }
    return splits;
}

Matrix4x4f GetClipToShadowTextureMatrix()
{
    // A new matrix is the identity, so the bottom row needs no setting. The result takes -1 to 0
    // and 1 to 1 on x, y and z.
    Matrix4x4f b;
    for (int axis = 0; axis < 3; ++axis)
    {
        b.Get(axis, axis) = 0.5f;
        b.Get(axis, 3) = 0.5f;
    }
    return b;
}

SpotShadowMatrices ComputeSpotShadowMatrices(const Vector3f& position, const Quaternionf& rotation,
                                             float spotAngleDegrees, float range)
{
    SpotShadowMatrices m;
    Matrix4x4f worldToLocal;
    worldToLocal.SetTRInverse(position, rotation);
    Matrix4x4f flipZ;
    flipZ.Get(2, 2) = -1.0f;
    // The light shines along its local +z while the projection looks down -z, so a point 5 units
    // ahead must get a view z of -5.
    m.view = flipZ * worldToLocal;
    // The cotangent of half the cone angle is the projection's scale: a 90 degree spot gives 1 and
    // narrower cones give more.
    const float cotangent = 1.0f / std::tan(spotAngleDegrees * 0.5f * 3.14159265358979f / 180.0f);
    m.projection.SetPerspectiveCotan(cotangent, 0.04f * range, range);
    // Applied right to left: world to view, view to clip, clip to texture.
    m.worldToShadow = GetClipToShadowTextureMatrix() * m.projection * m.view;
    return m;
}

CubeShadowMatrices ComputeCubeShadowMatrices(const Vector3f& position, float range)
{
    // The x, y and z axes of each face, as rows of its view rotation.
    static const Vector3f kFaceAxes[6][3] = {
        {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},
        {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},
        {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},
    };
    CubeShadowMatrices m;
    Matrix4x4f translate;
    // The move to the light's position has to come before the face's rotation, hence its place on
    // the right of the product below.
    translate.SetPosition(-position);
    for (int face = 0; face < 6; ++face)
    {
        Matrix4x4f rotation;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                rotation.Get(row, column) = (&kFaceAxes[face][row].x)[column];
        // The axes stand as rows, so multiplying by them measures a point along each axis.
        m.views[face] = rotation * translate;
        // A view looks down its -z axis. Face 0 has z axis (-1, 0, 0) and so looks along +x.
        m.faceDirections[face] = -kFaceAxes[face][2];
        // The near plane shrinks with lights of range below 1 (range 0.5 gives 0.005) and stays at
        // 0.01 above that.
        m.projections[face].SetPerspective(90.0f, 1.0f, std::min(0.01f, 0.01f * range), 1.01f * range);
    }
    return m;
}

namespace
{
// The light-space rectangle a cascade covers, seen from eye0: its centre
// along the light's x and y axes and its extents.
struct CascadeRectangle
{
    float centreX = 0.0f, centreY = 0.0f, extentX = 0.0f, extentY = 0.0f;
};

// Stable fit: the bounding sphere of the slice (view space), its far end
// capped at the shadow distance; the rectangle is the sphere's square.
CascadeRectangle FitCascadeSphere(const DirectionalCascadeInputs& in, const Vector3f (&slice)[8], const Vector3f& eye0,
                                  const Vector3f& x, const Vector3f& y, ShadowCascadeData& cascade)
{
    Vector3f viewCentre;
    float radius;
    CalculateBoundingSphereOfSlice(slice, viewCentre, radius);
    // View-space z is negative ahead of the camera, hence the absolute value. This replaces the
    // far split set by the caller: a centre 30 deep with radius 25 reaches 55, cut to 50 when that
    // is the shadow distance.
    cascade.splitFar = std::min(std::fabs(viewCentre.z) + radius, in.shadowDistance);
    cascade.sphereCentre = in.cameraToWorld.MultiplyPoint3(viewCentre);
    cascade.sphereRadius = radius;
    CascadeRectangle rectangle;
    rectangle.centreX = Dot(cascade.sphereCentre - eye0, x);
    rectangle.centreY = Dot(cascade.sphereCentre - eye0, y);
    // The square depends on the radius alone, so the cascade keeps its size and texel size while
    // the camera turns or moves. Together with the texel snapping this keeps shadow edges from
    // crawling.
    rectangle.extentX = rectangle.extentY = 2.0f * radius;
    return rectangle;
}

// Close fit: the slice (world space) clipped to what is drawn and extruded
// towards the light within it; false when nothing of it is left.
bool FitCascadeHull(const DirectionalCascadeInputs& in, const Vector3f (&slice)[8], const Vector3f& eye0,
                    const Vector3f& x, const Vector3f& y, const Vector3f& z, CascadeRectangle& rectangle)
{
    dynamic_array<Vector3f> hull(kMemTempAlloc);
    ClipFrustumToBoxAndExtrude(slice, z, in.visibleBounds, hull);
    if (hull.empty())
        return false;
    // Starting from inverted infinities lets the first point set all four limits. The hull is
    // known to hold a point here, so the limits end up as real coordinates.
    float minX = std::numeric_limits<float>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
    for (const Vector3f& p : hull)
    {
        // Measured from eye0, the same origin the caller adds back when it places the cascade's
        // centre.
        const float px = Dot(p - eye0, x), py = Dot(p - eye0, y);
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    rectangle.centreX = (minX + maxX) * 0.5f;
    rectangle.centreY = (minY + maxY) * 0.5f;
    rectangle.extentX = maxX - minX;
    rectangle.extentY = maxY - minY;
    return true;
}
} // namespace

int ComputeDirectionalCascades(const DirectionalCascadeInputs& in, ShadowCascadeData (&cascades)[4],
                               Matrix4x4f (&worldToShadow)[4], Vector4f (&splitSpheres)[4])
{
    const int count = in.splits.cascadeCount;
    const int columns = count == 4 || count == 2 ? 2 : 1;
    const int rows = count == 4 ? 2 : 1;
    // Integer division gives the tile size in whole texels: a 4096 map with four cascades has
    // tiles of 2048.
    const float tileWidth = float(in.width / columns), tileHeight = float(in.height / rows);
    const Vector3f x = RotateVectorByQuat(in.lightRotation, Vector3f(1, 0, 0));
    const Vector3f y = RotateVectorByQuat(in.lightRotation, Vector3f(0, 1, 0));
    const Vector3f z = RotateVectorByQuat(in.lightRotation, Vector3f(0, 0, 1));
    const float D = in.shadowDistance, N = in.projNear, F = in.projFar;

    // Stable fit slices the view in view space, close fit in world space.
    Matrix4x4f inverseProjection;
    Matrix4x4f::InvertFull(in.implicitProjection, inverseProjection);
    Vector3f corners[8];
    CalculateFrustumCorners(in.stableFit ? inverseProjection : in.shadowInvViewProj, corners);
    float k = 1.0f;
    if (in.stableFit)
    {
        // The depth factor at which the frustum's corner rays leave the shadow sphere.
        const float r = Magnitude(ShadowUnproject(inverseProjection, 1.0f, 1.0f, 1.0f)) / F;
        const float t = in.sphereFactor;
        // The larger root of k*k*r*r - 2*k*t + t*t = (1-t)*(1-t), where the corner ray meets a
        // sphere centred at t with radius 1 - t, in units of the shadow distance. With r*r = 3 and
        // t = 0.2, k is about 0.519, so a distance of 100 is sliced to a depth of about 52, where
        // the corners still lie within the sphere.
        k = (t + std::sqrt(std::max(0.0f, t * t + r * r * (1 - t) * (1 - t) - r * r * t * t))) / (r * r);
    }
    // The share of the near-to-far range that gets shadows. N = 1, F = 1001, D = 101 and k = 1
    // give 0.1. It is zero or negative when the shadows end at or before the near plane.
    const float W = (D * k - N) / (F - N);

    // Depth must span receivers as well as casters, so both boxes are joined for it. The reference
    // point eye0 is set back from the casters alone. With an empty caster box these values are
    // meaningless, and the test in the loop below then keeps them out of the cascades.
    MinMaxAABB depthBox = in.casterBounds;
    depthBox.Encapsulate(in.visibleBounds.m_Min);
    depthBox.Encapsulate(in.visibleBounds.m_Max);
    const Vector3f casterCentre = (in.casterBounds.m_Min + in.casterBounds.m_Max) * 0.5f;
    const float halfDiagonal = Magnitude(in.casterBounds.m_Max - in.casterBounds.m_Min) * 0.5f;
    const Vector3f eye0 = casterCentre - z * (1.2f * halfDiagonal);
    float minDepth = std::numeric_limits<float>::infinity(), maxDepth = -minDepth;
    for (int i = 0; i < 8; ++i)
    {
        // The three low bits of i pick the maximum or minimum per axis: i = 5 takes maximum x,
        // minimum y and maximum z.
        const Vector3f corner((i & 1) ? depthBox.m_Max.x : depthBox.m_Min.x, (i & 2) ? depthBox.m_Max.y : depthBox.m_Min.y,
                              (i & 4) ? depthBox.m_Max.z : depthBox.m_Min.z);
        const float depth = Dot(corner - eye0, z);
        minDepth = std::min(minDepth, depth);
        maxDepth = std::max(maxDepth, depth);
    }
    const float midDepth = (minDepth + maxDepth) * 0.5f, halfDepth = (maxDepth - minDepth) * 0.5f;

    for (int c = count; c < 4; ++c)
    {
        worldToShadow[c] = Matrix4x4f();
        for (float& element : worldToShadow[c].m_Data)
            element = 0.0f;
    }
    int done = 0;
    for (int c = 0; c < count; ++c, ++done)
    {
        ShadowCascadeData& cascade = cascades[c];
        // Clears what an earlier call left in the slot, since an invalid cascade does not write
        // all its fields. Slots from count on are not touched in cascades or splitSpheres.
        cascade = ShadowCascadeData();
        cascade.sphereCentre = Vector3f::zero;
        CascadeRectangle rectangle;
        bool fitted = !IsEmptyShadowBox(in.casterBounds) && W > 1e-5f;
        if (fitted)
        {
            // Split fractions cover the shadowed part of the view, so W rescales them to the whole
            // near-to-far range that the corners span. With W = 0.1, a cascade from 0.25 to 1
            // becomes 0.025 to 0.1.
            const float a = W * in.splits.splitFractions[c], b = W * in.splits.splitFractions[c + 1];
            cascade.splitNear = N + (F - N) * a;
            cascade.splitFar = N + (F - N) * b;
            Vector3f slice[8];
            InterpolateFrustumCorners(corners, slice, a, b);
            if (in.stableFit)
                rectangle = FitCascadeSphere(in, slice, eye0, x, y, cascade);
            else
                fitted = FitCascadeHull(in, slice, eye0, x, y, z, rectangle);
        }
        float extentX = rectangle.extentX, extentY = rectangle.extentY;
        // Widens the rectangle by ten texels, about five on either side, as a border against the
        // neighbouring tiles. A single cascade has no neighbour and gets none.
        if (count >= 2)
        {
            extentX += extentX / tileWidth * 10.0f;
            extentY += extentY / tileHeight * 10.0f;
        }
        cascade.texelSizeX = extentX / tileWidth;
        cascade.texelSizeY = extentY / tileHeight;
        // A cascade of no (or no finite) texel size cannot be snapped to texels.
        const bool usableTexels = std::isfinite(cascade.texelSizeX) && std::isfinite(cascade.texelSizeY) &&
                                  cascade.texelSizeX > 0.0f && cascade.texelSizeY > 0.0f;
        if (!fitted || !usableTexels)
            InvalidateShadowCascade(cascade);
        else
        {
            const Vector3f centre = eye0 + x * rectangle.centreX + y * rectangle.centreY + z * midDepth;
            // Taking off the remainder puts the centre on a multiple of the texel size, so a
            // moving camera shifts the map by whole texels: 12.37 with texels of 0.05 becomes
            // 12.35. The remainder is taken in double because the coordinate can be large beside a
            // texel.
            const double snapX = std::fmod(double(Dot(centre, x)), double(cascade.texelSizeX));
            const double snapY = std::fmod(double(Dot(centre, y)), double(cascade.texelSizeY));
            // Stepping back 1.1 half depths from the middle puts the scene between 0.1 and 2.1
            // half depths in front of the eye. With a half depth of 50 that is 5 to 105, inside
            // the far plane at 110.
            const Vector3f eye = centre - x * float(snapX) - y * float(snapY) - z * (halfDepth * 1.1f);
            cascade.shadowCameraMatrix.SetBasis(x, y, z);
            cascade.shadowCameraMatrix.SetPosition(eye);
            // The offset can just move the near plane towards the light; a negative one is
            // ignored.
            cascade.orthoNear = 0.1f * halfDepth - std::max(in.nearPlaneOffset, 0.0f);
            cascade.orthoFar = 2.2f * halfDepth;
            cascade.projection.SetOrtho(-extentX / 2, extentX / 2, -extentY / 2, extentY / 2, cascade.orthoNear,
                                        cascade.orthoFar);
            Matrix4x4f cameraToLight = cascade.shadowCameraMatrix;
            // Negates the z axis in a copy, so the view looks down -z as the projection expects,
            // while shadowCameraMatrix keeps +z along the light.
            for (int row = 0; row < 3; ++row)
                cameraToLight.Get(row, 2) = -cameraToLight.Get(row, 2);
            Matrix4x4f::InvertFull(cameraToLight, cascade.view);
            cascade.viewProjection = cascade.projection * cascade.view;
            cascade.worldToShadowTexture = GetClipToShadowTextureMatrix() * cascade.viewProjection;
            cascade.valid = true;
        }
        worldToShadow[c] = cascade.worldToShadowTexture;
        // The radius is stored squared, ready to be compared with a squared distance.
        splitSpheres[c] = Vector4f(cascade.sphereCentre.x, cascade.sphereCentre.y, cascade.sphereCentre.z,
                                   cascade.sphereRadius * cascade.sphereRadius);
    }

    int lowestValid = -1;
    for (int c = 0; c < count; ++c)
    {
        const int row = c / columns, column = c % columns;
        if (!cascades[c].valid)
        {
            worldToShadow[c] = Matrix4x4f();
            continue;
        }
        // Shrinks the 0 to 1 texture range into the cascade's tile. Cascade 3 of four is in row 1,
        // column 1: scale 0.5, offset 0.5 on both axes.
        Matrix4x4f tile;
        tile.Get(0, 0) = 1.0f / float(columns);
        tile.Get(1, 1) = 1.0f / float(rows);
        tile.Get(0, 3) = float(column) / float(columns);
        tile.Get(1, 3) = float(row) / float(rows);
        worldToShadow[c] = tile * cascades[c].worldToShadowTexture;
        if (lowestValid < 0)
            lowestValid = c;
    }
    // Copied by value because the loop below overwrites the array. With no valid cascade slot 3 is
    // used, which holds zeros for one or two cascades and the identity for four.
    const Matrix4x4f repeated = worldToShadow[lowestValid >= 0 ? lowestValid : 3];
    for (int c = 0; c < 4; ++c)
        if (c >= count || !cascades[c].valid)
            worldToShadow[c] = repeated;
    // Counts invalid cascades too, so it equals the cascade count of the splits.
    return done;
}
