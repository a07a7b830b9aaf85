/*
 * Builds the planes that decide which objects can throw a shadow into a camera's view, and the
 * camera record those planes start from. PrepareCameraShadowCulling fills that record, with its
 * matrices and inward-facing planes, and must have run before the cascade code reads it.
 * BuildShadowCasterCullPlanes keeps the camera planes that bound the casters on the side away from
 * the light, then closes the outline with planes through frustum edges.
 * BuildLightShadowCasterCullPlanes feeds it a light's transform, while ComputeCasterCascadeMasks
 * uses it to tell cascades apart and writes one bit mask per caster. A caster is rejected when it
 * lies wholly outside one plane, so leaving a plane out keeps more casters and loses none.
 */
#include "Runtime/Lighting/ShadowCulling.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Lighting/ShadowMapSetup.h"
#include "Runtime/Lighting/ShadowMaps.h"

namespace
{
// The values index the camera plane arrays, the skip flags and kPlaneClipDirection alike, so their
// order must match all three; PrepareCameraShadowCulling writes near and far as 4 and 5.
enum CameraPlane
{
    kPlaneLeft,
    kPlaneRight,
    kPlaneBottom,
    kPlaneTop,
    kPlaneNear,
    kPlaneFar,
};

// Neighbours follow each other: left, bottom, right, top (then round).
constexpr int kSidePlaneOrder[4] = {kPlaneLeft, kPlaneBottom, kPlaneRight, kPlaneTop};
constexpr int kPlaneVisitOrder[6] = {kPlaneLeft, kPlaneBottom, kPlaneRight, kPlaneTop, kPlaneNear, kPlaneFar};

// The side of clip space each plane bounds.
const Vector3f kPlaneClipDirection[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0),  Vector3f(0, -1, 0),
                                         Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};

// What the first pass learns about a camera plane and the edge passes need. Lit means the plane
// itself bounds the casters: something beyond it has its shadow carried further away from the
// view.
struct CasterPlaneState
{
    Plane plane;
    bool lit = false;
    // False when the light lies almost on the plane; an edge plane through the light would then
    // nearly repeat the plane itself.
    bool usable = true;
};

// Holds references to the matrix and the output, so it must not outlive the call that creates it.
struct CasterPlaneBuilder
{
    bool orthographic;
    const Matrix4x4f& invViewProj;
    Vector3f eyePos;
    bool directional;
    // A direction for directional lights, a world position for the others.
    Vector3f lightVector;
    float nearFraction, farFraction;
    ShadowCasterCullPlanes& out;

    bool Full() const { return out.count >= ShadowCasterCullPlanes::kMaxPlanes; }
    // Planes beyond the limit are dropped, which only loosens the culling.
    void Add(const Plane& plane)
    {
        if (!Full())
            out.planes[out.count++] = plane;
    }

    // A clip-space corner in world space, pulled along its eye ray.
    Vector3f Corner(const Vector3f& clip) const
    {
        const float* m = invViewProj.m_Data;
        const float x = m[0] * clip.x + m[4] * clip.y + m[8] * clip.z + m[12];
        const float y = m[1] * clip.x + m[5] * clip.y + m[9] * clip.z + m[13];
        const float z = m[2] * clip.x + m[6] * clip.y + m[10] * clip.z + m[14];
        const float w = m[3] * clip.x + m[7] * clip.y + m[11] * clip.z + m[15];
        // A w near zero has no finite world point, so the origin stands in instead of a division
        // by zero.
        const Vector3f world = std::fabs(w) <= 1e-7f ? Vector3f::zero : Vector3f(x / w, y / w, z / w);
        if (orthographic)
            return world;
        // In a perspective view both corners of a side edge lie on one ray from the eye, so
        // scaling the offset from the eye moves a corner to another depth. With the far plane at
        // 1000 and a far fraction of 0.1, the far corner lands at depth 100.
        const float fraction = clip.z < 0.0f ? nearFraction : farFraction;
        return eyePos + (world - eyePos) * fraction;
    }

    // The plane through the frustum edge shared by planes i and j (k names
    // the third plane of the edge's far corner), facing the two planes' side.
    void AddEdgePlane(const CasterPlaneState (&states)[6], int i, int j, int k)
    {
        // Adding two plane directions fixes two clip coordinates and k supplies the third with
        // either sign. For far, left and bottom the ends are (-1, -1, 1) and (-1, 1, 1), the two
        // ends of the far plane's left edge.
        const Vector3f edgeClip = kPlaneClipDirection[i] + kPlaneClipDirection[j];
        const Vector3f farPoint = Corner(edgeClip + kPlaneClipDirection[k]);
        const Vector3f nearPoint = Corner(edgeClip - kPlaneClipDirection[k]);
        // The sum of the two inward normals points into the frustum; it settles the sign, since
        // the cross product may face either way.
        const Vector3f inside = states[i].plane.normal + states[j].plane.normal;
        const Vector3f edge = farPoint - nearPoint;
        if (directional)
        {
            // The plane has to contain both the edge and the light direction. When the two are
            // nearly parallel the cross product vanishes and no plane is added, which keeps more
            // casters.
            const Vector3f normal = Cross(NormalizeSafe(edge), lightVector);
            if (Magnitude(normal) < 0.001f)
                return;
            Vector3f unit = Normalize(normal);
            if (Dot(unit, inside) < 0.0f)
                unit = -unit;
            Add(Plane(unit, -Dot(unit, nearPoint)));
            return;
        }
        // A light on the edge's line gives no plane direction: the zero
        // normal keeps every caster rather than producing NaN.
        Plane plane(NormalizeSafe(Cross(edge, lightVector - nearPoint)), 0.0f);
        plane.distance = -Dot(plane.normal, nearPoint);
        if (Dot(plane.normal, inside) < 0.0f)
            plane = Plane(-plane.normal, -plane.distance);
        Add(plane);
    }
};
} // namespace

// Works in two passes: the first classifies all six planes and adds the lit ones, the second adds
// a plane for each edge between a lit and an unlit neighbour. Near and far fractions move only the
// corners used for edge planes, so the caller must already have placed cameraPlanes at matching
// depths.
void BuildShadowCasterCullPlanes(bool orthographic, const Plane (&cameraPlanes)[6], const Matrix4x4f& invViewProj,
                                 const Vector3f& eyePos, int lightType, const Vector3f& lightVector,
                                 ShadowCasterCullPlanes& out, const bool* skipFlags, float nearFraction,
                                 float farFraction)
{
    out.count = 0;
    const bool directional = lightType == kLightDirectional;
    CasterPlaneBuilder builder{orthographic, invViewProj, eyePos,      directional,
                               lightVector,  nearFraction, farFraction, out};
    auto skipped = [skipFlags](int plane) { return skipFlags != nullptr && skipFlags[plane]; };

    CasterPlaneState states[6];
    for (int plane : kPlaneVisitOrder)
    {
        CasterPlaneState& state = states[plane];
        state.plane = cameraPlanes[plane];
        bool added;
        if (directional)
        {
            // Normals face inwards, so a negative dot product means the light leaves the frustum
            // through this plane. With light going straight down, the bottom plane (0, 1, 0) gives
            // -1 and is kept; the top plane gives 1 and is left out, so casters above the view
            // survive.
            state.lit = Dot(state.plane.normal, lightVector) < 0.0f;
            added = state.lit;
        }
        else
        {
            const float side = state.plane.GetDistanceToPoint(lightVector);
            // For a light with a position, a plane is kept when the light is on its inner side,
            // with 0.01 of slack. At -0.004 the plane still counts as lit, is moved outwards by
            // 0.004 to pass through the light, and takes no part in edges.
            state.lit = side > -0.01f;
            state.usable = !(state.lit && side < 0.01f);
            if (state.lit && side < 0.0f)
                state.plane.distance -= side; // the light lies on the plane
            added = state.lit;
        }
        // A skipped plane is not added, but its state stays filled in because the edges of its
        // neighbours still depend on it.
        if (added && !skipped(plane))
            builder.Add(state.plane);
        if (builder.Full())
            return;
    }

    // Only edges where lit meets unlit form the outline seen from the light; edges between two
    // planes of the same kind would add nothing.
    auto isSilhouette = [&states](int a, int b) {
        return states[a].lit != states[b].lit && states[a].usable && states[b].usable;
    };
    // The four edges running from near to far. The modulo pairs top with left to close the ring.
    for (int side = 0; side < 4 && !builder.Full(); ++side)
    {
        const int i = kSidePlaneOrder[side], j = kSidePlaneOrder[(side + 1) % 4];
        if (!skipped(i) && isSilhouette(i, j))
            builder.AddEdgePlane(states, i, j, kPlaneFar);
    }
    // The four edges around each cap. Only the cap's own skip flag counts here, so a caller that
    // skips all side planes still gets the edge planes where a cap meets them.
    for (int cap : {kPlaneNear, kPlaneFar})
    {
        if (skipped(cap))
            continue;
        for (int side = 0; side < 4 && !builder.Full(); ++side)
        {
            const int j = kSidePlaneOrder[side], k = kSidePlaneOrder[(side + 1) % 4];
            if (isSilhouette(cap, j))
                builder.AddEdgePlane(states, cap, j, k);
        }
    }
}

// Picks what the light vector means for the light type: the world z axis for a directional light,
// the position for any other.
void BuildLightShadowCasterCullPlanes(bool orthographic, const Plane (&cameraPlanes)[6],
                                      const Matrix4x4f& invViewProj, const Vector3f& eyePos, int lightType,
                                      const Matrix4x4f& lightToWorld, ShadowCasterCullPlanes& out,
                                      float nearFraction, float farFraction)
{
    const Vector3f lightVector = lightType == kLightDirectional
                                     ? lightToWorld.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f))
                                     : lightToWorld.GetPosition();
    BuildShadowCasterCullPlanes(orthographic, cameraPlanes, invViewProj, eyePos, lightType, lightVector, out,
                                nullptr, nearFraction, farFraction);
}

namespace
{
bool IsBoxOutsideShadowPlane(const AABB& box, const Plane& plane)
{
    // The box's half size measured along the plane normal. Adding it to the centre's distance
    // gives the corner furthest inside, so a box that merely touches the plane is kept.
    const float reach = Dot(Abs(plane.normal), box.m_Extent);
    return plane.GetDistanceToPoint(box.m_Center) + reach < 0.0f;
}
} // namespace

// Bit k of a mask says the caster may matter to cascade k. There is room for four cascades. With a
// single cascade and no stable fit it returns without writing masks, so the caller must have set
// them beforehand.
void ComputeCasterCascadeMasks(const AABB* casterBounds, int32_t* masks, int casterCount,
                               const ShadowCascadeData* cascades, int cascadeCount, const Quaternionf& lightRotation,
                               const Vector3f& lightDirection, const CameraShadowCullInfo& cullInfo,
                               bool orthographic, float cameraNearClip, bool stableFit)
{
    if (cascadeCount == 1 && !stableFit)
        return;
    // Positions seen along the light: their coordinates on its x and y axes.
    const Vector3f lightX = RotateVectorByQuat(lightRotation, Vector3f(1, 0, 0));
    const Vector3f lightY = RotateVectorByQuat(lightRotation, Vector3f(0, 1, 0));
    ShadowCasterCullPlanes cascadePlanes[4];
    for (int k = 0; k < cascadeCount && cascadeCount > 1; ++k)
    {
        if (!cascades[k].valid)
            continue;
        Plane planes[6];
        for (int i = 0; i < 6; ++i)
            planes[i] = cullInfo.shadowCullPlanes[i];
        planes[4].distance += cascades[k].splitNear - cameraNearClip;
        // The stored far plane sits at the shadow distance, and adding the difference brings it to
        // the split: with a distance of 100 and a split at 30, it moves in by 70.
        planes[5].distance += cascades[k].splitFar - cullInfo.shadowDistance;
        // The side planes, the first near plane and the last far plane bound the shadowed range as
        // a whole and do not separate one cascade from another, so only the planes at the splits
        // and their edges are built.
        const bool skip[6] = {true, true, true, true, k == 0, k == cascadeCount - 1};
        BuildShadowCasterCullPlanes(orthographic, planes, cullInfo.shadowInvViewProj, cullInfo.eyePos,
                                    kLightDirectional, lightDirection, cascadePlanes[k], skip,
                                    cascades[k].splitNear / cullInfo.projNear, cascades[k].splitFar / cullInfo.projFar);
    }

    // Every caster starts with all bits set, 15 for four cascades, and tests only clear them. An
    // invalid cascade is passed over before any test, so its bit stays set.
    const int32_t allCascades = (1 << cascadeCount) - 1;
    for (int i = 0; i < casterCount; ++i)
    {
        const AABB& box = casterBounds[i];
        int32_t mask = allCascades;
        const float casterX = Dot(box.m_Center, lightX), casterY = Dot(box.m_Center, lightY);
        const float casterReach = Magnitude(box.m_Extent);
        for (int k = 0; k < cascadeCount; ++k)
        {
            const ShadowCascadeData& cascade = cascades[k];
            if (!cascade.valid)
                continue;
            if (stableFit)
            {
                const float dx = casterX - Dot(cascade.sphereCentre, lightX);
                const float dy = casterY - Dot(cascade.sphereCentre, lightY);
                const float reach = casterReach + cascade.sphereRadius;
                // Compares bounding circles as seen along the light, ignoring depth, because a
                // caster far up the light can still reach the cascade. A half size of (1, 2, 2)
                // gives reach 3; with a cascade radius of 10 the bit goes once the centres are
                // more than 13 apart.
                if (dx * dx + dy * dy > reach * reach)
                    mask &= ~(1 << k);
            }
            if ((mask & (1 << k)) == 0)
                continue;
            for (int p = 0; p < cascadePlanes[k].count; ++p)
                if (IsBoxOutsideShadowPlane(box, cascadePlanes[k].planes[p]))
                {
                    mask &= ~(1 << k);
                    break;
                }
        }
        masks[i] = mask;
    }
}

namespace
{
Vector3f ShadowClipToWorld(const Matrix4x4f& inverse, float x, float y, float z)
{
    const float* m = inverse.m_Data;
    const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
    if (std::fabs(w) <= 1e-7f)
        return Vector3f::zero;
    return Vector3f(m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                    m[2] * x + m[6] * y + m[10] * z + m[14]) /
           w;
}

// Whether the far corners lie on the eye rays through the near corners, as
// they do for any plain perspective projection.
bool FarCornersFollowNearCorners(const Matrix4x4f& inverse, const Vector3f& eye, float projNear, float projFar)
{
    for (float x : {-1.0f, 1.0f})
        for (float y : {-1.0f, 1.0f})
        {
            const Vector3f nearCorner = ShadowClipToWorld(inverse, x, y, -1.0f);
            const Vector3f farCorner = ShadowClipToWorld(inverse, x, y, 1.0f);
            const Vector3f predicted = eye + (nearCorner - eye) * (projFar / projNear);
            // Both sides are squared, so 0.01 allows a miss of a tenth of the edge's length: 10
            // units on an edge of 100.
            if (SqrMagnitude(predicted - farCorner) > 0.01f * SqrMagnitude(farCorner - nearCorner))
                return false;
        }
    return true;
}

// Rebuilds a projection from the camera's plain settings. The orthographic size is half the
// height, so size 5 with aspect 2 spans 10 to each side and 5 up and down.
Matrix4x4f ImplicitShadowProjection(const CameraShadowCullSource& source)
{
    Matrix4x4f projection;
    if (source.orthographic)
    {
        const float halfWidth = source.orthographicSize * source.aspect;
        projection.SetOrtho(-halfWidth, halfWidth, -source.orthographicSize, source.orthographicSize,
                            source.nearClip, source.farClip);
    }
    else
        projection.SetPerspective(source.fieldOfView, source.aspect, source.nearClip, source.farClip);
    return projection;
}
} // namespace

// Order matters here: the shadow matrix is settled first, then the planes are extracted from it,
// then near and far are replaced, and only then are they copied to cullPlanes.
void PrepareCameraShadowCulling(const CameraShadowCullSource& source, CameraShadowCullInfo& info)
{
    info = CameraShadowCullInfo();
    info.camera = source.camera;
    info.eyePos = source.eyePos;
    const Vector3f back = source.cameraToWorld.GetAxis(2);
    info.viewDir = Magnitude(back) > 1e-5f ? -Normalize(back) : Vector3f::zero;
    info.shadowDistance = std::min(source.qualityShadowDistance, source.farClip);
    info.viewWidth = source.viewWidth;
    info.viewHeight = source.viewHeight;

    const Matrix4x4f& P = source.projection;
    // Such a matrix is skewed or off centre, so the clip distances come from the camera settings
    // and not from the matrix.
    const bool sheared = P.Get(0, 1) != 0.0f || P.Get(0, 2) != 0.0f || P.Get(1, 0) != 0.0f ||
                         P.Get(1, 2) != 0.0f || P.Get(2, 0) != 0.0f || P.Get(2, 1) != 0.0f;
    if (source.implicitProjection || sheared)
    {
        info.projNear = source.nearClip;
        info.projFar = source.farClip;
    }
    else
    {
        // Row 3 plus row 2 is the near plane and row 3 minus row 2 the far plane; dividing by the
        // normal's length gives distances. For near 1 and far 3 the z terms are -2 and -3, giving
        // 3 / 3 = 1 and 3 / 1 = 3.
        info.projNear = -(P.Get(2, 3) + P.Get(3, 3)) /
                        Magnitude(Vector3f(P.Get(2, 0) + P.Get(3, 0), P.Get(2, 1) + P.Get(3, 1), P.Get(2, 2) + P.Get(3, 2)));
        info.projFar = (P.Get(3, 3) - P.Get(2, 3)) /
                       Magnitude(Vector3f(P.Get(3, 0) - P.Get(2, 0), P.Get(3, 1) - P.Get(2, 1), P.Get(3, 2) - P.Get(2, 2)));
    }
    info.shadowDistanceRatio = info.shadowDistance / info.projFar;

    info.worldToClip = P * source.worldToCamera;
    info.shadowViewProj = info.worldToClip;
    Matrix4x4f::InvertFull(info.shadowViewProj, info.shadowInvViewProj);
    // Corner scaling along eye rays needs a projection that behaves this way. Otherwise the shadow
    // matrices are rebuilt from the settings, while worldToClip keeps the camera's real
    // projection.
    if (!FarCornersFollowNearCorners(info.shadowInvViewProj, info.eyePos, info.projNear, info.projFar))
    {
        info.shadowViewProj = ImplicitShadowProjection(source) * source.worldToCamera;
        Matrix4x4f::InvertFull(info.shadowViewProj, info.shadowInvViewProj);
    }

    ExtractProjectionPlanes(info.shadowViewProj, info.shadowCullPlanes);
    info.farPlaneBase = Dot(info.viewDir, info.eyePos);
    info.shadowCullPlanes[4] = Plane(info.viewDir, -Dot(info.viewDir, info.eyePos + info.viewDir * source.nearClip));
    // Faces back at the eye: a point at view depth d is shadowDistance - d inside it.
    info.shadowCullPlanes[5] = Plane(-info.viewDir, info.farPlaneBase + info.shadowDistance);
    for (int i = 0; i < 6; ++i)
        info.cullPlanes[i] = info.shadowCullPlanes[i];
    // The general planes differ from the shadow planes only here, reaching to the far clip instead
    // of the shadow distance.
    info.cullPlanes[5].distance = info.farPlaneBase + source.farClip;
    if (source.layerCullDistances != nullptr)
        for (int layer = 0; layer < 32; ++layer)
            info.layerCullDistances[layer] = source.layerCullDistances[layer];
    info.layerCullSpherical = source.layerCullSpherical;

    ShadowFadeInputs sphere;
    sphere.cameraPosition = info.eyePos;
    sphere.viewDirection = info.viewDir;
    sphere.fieldOfView = source.fieldOfView;
    sphere.orthographic = source.orthographic;
    sphere.shadowDistance = info.shadowDistance;
    sphere.stableFit = source.stableFit;
    // Large enough to act as no limit, while its square, 1e30, still fits in a float.
    float radius = 1e15f;
    info.useSphere = ComputeShadowSphere(sphere, info.sphereCenter, radius) ? 1 : 0;
    info.sphereRadius = radius;
    info.sphereRadiusSq = radius * radius;
    info.sceneCullParams = source.sceneCullParams;
    info.replacementShader = source.replacementShader;
    info.replacementTag = source.replacementTag;
}

// Needs both the graphics capabilities and a quality level with shadows turned on. The shadow
// distance is checked only on request, so a distance of zero still passes when requireDistance is
// false.
bool ShadowsSupported(bool requireDistance)
{
    const GpuCaps& caps = GetGpuCaps();
    // Without native shadow maps the casters' depth goes into a depth
    // texture that the receiving programs compare themselves.
    const bool depthMaps = caps.hasNativeShadowMap || caps.hasNativeDepthTexture;
    if (!depthMaps || !caps.hasRenderToTexture || !caps.hasRenderToCubemap || caps.npotRenderTextureSupport == 0)
        return false;
    const QualitySettings* quality = GetQualitySettingsPtr();
    // The index is checked against the level count before GetCurrent is called, so the order of
    // these conditions must stay.
    if (quality == nullptr || quality->GetCurrentIndex() < 0 || quality->GetCurrentIndex() >= quality->GetLevelCount() || quality->GetCurrent().shadows == 0)
        return false;
    return !requireDistance || quality->GetShadowDistance() > 0.0f;
}
