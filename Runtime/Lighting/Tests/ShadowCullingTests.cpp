/*
 * Builds shadow caster planes, support flags, shader keywords, fade values and camera cull data
 * from small scenes and compares them with values worked out from the geometry. A
 * CasterPlaneCamera derives its planes and corners from one clip matrix, and its Build hands them
 * with a light to the plane builder; helpers then judge the planes by distance or by normal. The
 * device and keyword tests write to the shared GpuCaps and the quality settings slot, so they save
 * the caps first and put them back after their loops. The camera tests adjust the source from
 * ShadowSourceCamera before calling PrepareCameraShadowCulling.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/ShadowCulling.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// A camera at the origin looking down -z: 60 degrees, aspect 1.5, clip
// 0.3..50 (or an orthographic box of half height 5), with its planes, the
// inverse of its clip matrix and its eight corners.
struct CasterPlaneCamera
{
    bool orthographic = false;
    Matrix4x4f clip, invClip;
    // Indexed left, right, bottom, top, near, far. The skip flags and the literal indices in the
    // tests rely on this numbering.
    Plane planes[6];
    std::vector<Vector3f> corners;

    // The clip matrix has to be set first, because the inverse, the planes and the corners are all
    // derived from it. No view matrix is needed: with the camera at the origin looking down -z,
    // view space and world space coincide.
    explicit CasterPlaneCamera(bool ortho) : orthographic(ortho)
    {
        if (ortho)
            clip.SetOrtho(-7.5f, 7.5f, -5.0f, 5.0f, 0.3f, 50.0f);
        else
            clip.SetPerspective(60.0f, 1.5f, 0.3f, 50.0f);
        Matrix4x4f::InvertFull(clip, invClip);
        ExtractProjectionPlanes(clip, planes);
        // Walks the corners of the clip cube, -1 and 1 on the three axes, and takes them back to
        // world space with the inverse matrix.
        for (float x : {-1.0f, 1.0f})
            for (float y : {-1.0f, 1.0f})
                for (float z : {-1.0f, 1.0f})
                {
                    const float* m = invClip.m_Data;
                    // The matrix is stored column by column, so a row is read with a stride of
                    // four. For the perspective camera w comes out as 1 / depth, about 3.33 at the
                    // near plane and 0.02 at the far one, so the corners are wrong without the
                    // division. For the orthographic box w is 1.
                    const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
                    corners.push_back(Vector3f(m[0] * x + m[4] * y + m[8] * z + m[12],
                                               m[1] * x + m[5] * y + m[9] * z + m[13],
                                               m[2] * x + m[6] * y + m[10] * z + m[14]) /
                                      w);
                }
    }

    // The light vector is a position for point and spot lights and the direction the light travels
    // for a directional one. The skip flags use the index order of the camera planes; the default
    // null leaves none of them out.
    ShadowCasterCullPlanes Build(int lightType, const Vector3f& lightVector, const bool* skip = nullptr) const
    {
        ShadowCasterCullPlanes out;
        BuildShadowCasterCullPlanes(orthographic, planes, invClip, Vector3f::zero, lightType, lightVector, out, skip,
                                    1.0f, 1.0f);
        return out;
    }
};

// Whether every point lies inside every plane (a tolerance for the far corners' precision).
bool AllInside(const ShadowCasterCullPlanes& planes, const std::vector<Vector3f>& points)
{
    // The allowed error grows with the distance from the origin: a far corner of the perspective
    // camera, about 72 units away, may lie 0.073 outside. With a count of zero the result is true,
    // so this check alone does not prove that planes were built.
    for (int i = 0; i < planes.count; ++i)
        for (const Vector3f& p : points)
            if (planes.planes[i].GetDistanceToPoint(p) < -1e-3f * (1.0f + Magnitude(p)))
                return false;
    return true;
}

// Compares the normal and ignores the plane's distance, so a camera plane that was moved parallel
// to itself is still found.
bool HoldsPlaneWithNormal(const ShadowCasterCullPlanes& planes, const Vector3f& normal)
{
    for (int i = 0; i < planes.count; ++i)
        if (Magnitude(planes.planes[i].normal - normal) < 1e-5f)
            return true;
    return false;
}

// A point light position `side` from the left plane, far above the top plane.
Vector3f AboveAndBesideTheLeftPlane(const CasterPlaneCamera& camera, float side)
{
    const Plane& left = camera.planes[0];
    Vector3f p(-20.0f, 40.0f, -20.0f);
    // Moving along the unit normal changes the distance by the length of the move, so the result
    // lies exactly at the wanted distance. The start point is about -2.03 from the left plane, so
    // a side of 0.5 moves it by about 2.53. The left normal has no y part, which keeps the height
    // at 40.
    return p + left.normal * (side - left.GetDistanceToPoint(p));
}

// Ten is the geometric maximum for a six-sided frustum. A light outside two adjacent planes leaves
// four camera planes and six silhouette edges; outside one plane it is five and four, outside
// three that meet in a corner three and six.
TEST(ShadowCasterPlanes, EveryLightGetsAtMostTenPlanesHoldingTheFrustumAndTheLight)
{
    // The fixed seed repeats the same sequence on each run, so a failing position can be found
    // again.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-80.0f, 80.0f);
    for (bool ortho : {false, true})
    {
        const CasterPlaneCamera camera(ortho);
        for (int trial = 0; trial < 400; ++trial)
        {
            // The range reaches past the far clip of 50, so the lights fall both inside and
            // outside the frustum.
            const Vector3f position(coordinate(random), coordinate(random), coordinate(random));
            for (int type : {kLightPoint, kLightSpot})
            {
                const ShadowCasterCullPlanes planes = camera.Build(type, position);
                // The assertion ends the test before AllInside uses a count that is too large as
                // its loop bound.
                ASSERT_LE(planes.count, 10);
                std::vector<Vector3f> hull = camera.corners;
                // Each plane bounds a convex half space. If the corners and the light are inside,
                // so is every segment between them, and with it any caster that could shadow the
                // frustum.
                hull.push_back(position);
                EXPECT_TRUE(AllInside(planes, hull)) << position.x << " " << position.y << " " << position.z;
            }
            // The same random vector serves as a direction. A vector too short to normalize falls
            // back to straight down.
            const Vector3f direction = NormalizeSafe(position, Vector3f(0, -1, 0));
            const ShadowCasterCullPlanes planes = camera.Build(kLightDirectional, direction);
            ASSERT_LE(planes.count, 10);
            // Extruded towards the light: the frustum and every point far up the light's rays stay inside.
            std::vector<Vector3f> extruded = camera.corners;
            for (const Vector3f& corner : camera.corners)
                extruded.push_back(corner - direction * 500.0f);
            EXPECT_TRUE(AllInside(planes, extruded)) << direction.x << " " << direction.y << " " << direction.z;
        }
    }
}

TEST(ShadowCasterPlanes, ALightInsideTheFrustumKeepsTheSixCameraPlanes)
{
    const CasterPlaneCamera camera(false);
    // Ten units ahead lies between the near and far clip and on the view axis, so the light is
    // inside all six planes and there is no silhouette to add edge planes for.
    const ShadowCasterCullPlanes planes = camera.Build(kLightPoint, Vector3f(0, 0, -10));
    ASSERT_EQ(planes.count, 6);
    // Visited left, bottom, right, top, near, far.
    const int order[6] = {0, 2, 1, 3, 4, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(planes.planes[i].normal, camera.planes[order[i]].normal) << i;
}

// The planes that are no camera plane: the silhouette edge planes.
int CountEdgePlanes(const CasterPlaneCamera& camera, const ShadowCasterCullPlanes& planes)
{
    // A plane counts as an edge plane when its normal matches none of the camera's. A camera plane
    // pulled onto the light keeps its normal and is therefore not counted.
    int edges = 0;
    for (int i = 0; i < planes.count; ++i)
    {
        bool cameraPlane = false;
        for (const Plane& p : camera.planes)
            cameraPlane = cameraPlane || Magnitude(p.normal - planes.planes[i].normal) < 1e-5f;
        edges += cameraPlane ? 0 : 1;
    }
    return edges;
}

TEST(ShadowCasterPlanes, PlanesCloseToThePointLight)
{
    const CasterPlaneCamera camera(false);
    const Vector3f leftNormal = camera.planes[0].normal;
    // The baseline is a light 0.5 inside the left plane and outside the top one alone.
    // Geometrically the silhouette is then the top plane's four edges, with left, right, near and
    // far, so one dropped edge leaves three.
    const int usableEdges = CountEdgePlanes(camera, camera.Build(kLightPoint, AboveAndBesideTheLeftPlane(camera, 0.5f)));
    struct Case
    {
        float side;    // the light's signed distance to the left plane
        bool leftKept; // the left plane is among the caster planes
        bool pulled;   // the kept left plane passes through the light
    };
    const Case cases[] = {
        {0.005f, true, false}, // within 0.01: unusable, its edge with the top plane is dropped
        {-0.005f, true, true}, // just outside: pulled onto the light, unusable too
        {-0.02f, false, false}, // outside: unlit, not added
    };
    for (const Case& c : cases)
    {
        const Vector3f light = AboveAndBesideTheLeftPlane(camera, c.side);
        const ShadowCasterCullPlanes planes = camera.Build(kLightPoint, light);
        EXPECT_EQ(HoldsPlaneWithNormal(planes, leftNormal), c.leftKept) << c.side;
        // The edge count is compared just for a kept left plane. At -0.02 the light is outside two
        // planes, so the silhouette has another shape and the baseline does not apply.
        if (c.leftKept)
        {
            EXPECT_EQ(CountEdgePlanes(camera, planes), usableEdges - 1) << c.side;
        }
        for (int i = 0; i < planes.count; ++i)
            if (c.pulled && Magnitude(planes.planes[i].normal - leftNormal) < 1e-5f)
            {
                // The tolerance is far below the 0.005 offset of this case: a left plane left in
                // place would give -0.005 and fail.
                EXPECT_NEAR(planes.planes[i].GetDistanceToPoint(light), 0.0f, 1e-4f);
            }
    }
}

TEST(ShadowCasterPlanes, SkippedPlanesAreNeverAdded)
{
    const CasterPlaneCamera camera(false);
    // Leaves out the four side planes. The light is inside the frustum, so no edge planes join the
    // remaining two.
    const bool skipSides[6] = {true, true, true, true, false, false};
    const ShadowCasterCullPlanes planes = camera.Build(kLightPoint, Vector3f(0, 0, -10), skipSides);
    ASSERT_EQ(planes.count, 2);
    // The output is packed: near and far move up to slots 0 and 1 instead of keeping their camera
    // indices 4 and 5.
    EXPECT_EQ(planes.planes[0].normal, camera.planes[4].normal);
    EXPECT_EQ(planes.planes[1].normal, camera.planes[5].normal);
}

TEST(ShadowCasterPlanes, TheLightVectorComesFromTheLightsTransform)
{
    const CasterPlaneCamera camera(false);
    Matrix4x4f lightToWorld;
    // One transform feeds both light types: the point light takes its translation, the directional
    // light its forward axis, which is (0, 0, 1) for the identity rotation.
    lightToWorld.SetTR(Vector3f(3, 30, -10), Quaternionf::identity());
    ShadowCasterCullPlanes fromTransform;
    BuildLightShadowCasterCullPlanes(false, camera.planes, camera.invClip, Vector3f::zero, kLightPoint, lightToWorld,
                                     fromTransform, 1.0f, 1.0f);
    const ShadowCasterCullPlanes direct = camera.Build(kLightPoint, Vector3f(3, 30, -10));
    ASSERT_EQ(fromTransform.count, direct.count);
    BuildLightShadowCasterCullPlanes(false, camera.planes, camera.invClip, Vector3f::zero, kLightDirectional,
                                     lightToWorld, fromTransform, 1.0f, 1.0f);
    const ShadowCasterCullPlanes forward = camera.Build(kLightDirectional, Vector3f(0, 0, 1));
    // The output struct still held the point light's planes before the second call, so equal
    // counts also show that the builder starts afresh and does not append.
    ASSERT_EQ(fromTransform.count, forward.count);
    for (int i = 0; i < forward.count; ++i)
        EXPECT_EQ(fromTransform.planes[i].normal, forward.planes[i].normal);
}

// Shadows need maps the device samples natively or depth textures the
// receiving programs compare (an OpenGL ES 2 device without native shadow
// maps), render targets and a quality level with shadows and a distance.
TEST(ShadowsSupported, DevicesAndQualityAsATable)
{
    struct Case
    {
        bool nativeShadowMap, depthTexture, cubeTargets;
        int shadows;
        bool supported;
    };
    // Rows differ from the first in the inputs under test: either kind of depth map is enough,
    // losing both fails, and cube targets or the quality level's shadows cannot be replaced by
    // anything else.
    const Case cases[] = {
        {true, true, true, 2, true},
        {false, true, true, 2, true}, // depth textures compared by the programs
        {true, false, true, 2, true},
        {false, false, true, 2, false},
        {true, true, false, 2, false},
        {true, true, true, 0, false}, // the quality level's shadows off
    };
    GpuCaps& caps = GetGpuCaps();
    // The restore at the end reads this array by position, so the order here and there must stay
    // the same.
    const bool saved[4] = {caps.hasNativeShadowMap, caps.hasNativeDepthTexture, caps.hasRenderToCubemap,
                           caps.hasRenderToTexture};
    const int savedNpot = caps.npotRenderTextureSupport;
    QualitySettings quality(kMemBaseObject, 0);
    quality.ResetToDefaults();
    // The slot holds the address of a local object, so it has to be cleared before the function
    // returns.
    GetManagerContext().SetManager(kQualitySettingsSlot, &quality);
    // Held at passing values so that the result depends on the columns of the table alone.
    caps.hasRenderToTexture = true;
    caps.npotRenderTextureSupport = 2;
    for (const Case& c : cases)
    {
        caps.hasNativeShadowMap = c.nativeShadowMap;
        caps.hasNativeDepthTexture = c.depthTexture;
        caps.hasRenderToCubemap = c.cubeTargets;
        // Starting from fresh default levels keeps one row's change out of the next. The last
        // level is edited and then selected by its index.
        std::vector<QualitySetting> levels = QualitySettings::DefaultLevels();
        levels.back().shadows = c.shadows;
        quality.SetLevels(levels, int(levels.size()) - 1);
        // A failed EXPECT carries on, so the restore below is still reached. An ASSERT would
        // return here and leave the changed caps and a pointer to a dead object behind.
        EXPECT_EQ(ShadowsSupported(true), c.supported) << c.nativeShadowMap << c.depthTexture << c.cubeTargets << c.shadows;
    }
    GetManagerContext().SetManager(kQualitySettingsSlot, nullptr);
    caps.hasNativeShadowMap = saved[0];
    caps.hasNativeDepthTexture = saved[1];
    caps.hasRenderToCubemap = saved[2];
    caps.hasRenderToTexture = saved[3];
    caps.npotRenderTextureSupport = savedNpot;
}

// The keywords of one shadowed light: split spheres follow the quality
// level's shadow projection (stable fit) for shadowed directional lights only.
TEST(ShadowKeywords, SplitSpheresSoftAndMapKindAsATable)
{
    struct Case
    {
        int lightType, shadowType, shadowProjection;
        // Soft shadows need both the light's shadow type 2 and this permission: the fourth row
        // asks for type 2 with it off and gets no SHADOWS_SOFT.
        bool screenSpace, allowSoft;
        const char* expected; // the shadow keywords on
    };
    const Case cases[] = {
        {kLightDirectional, 1, 1, false, true, "SHADOWS_DEPTH SHADOWS_SPLIT_SPHERES"},
        {kLightDirectional, 1, 0, false, true, "SHADOWS_DEPTH"},
        {kLightDirectional, 2, 1, true, true, "SHADOWS_SCREEN SHADOWS_SOFT SHADOWS_SPLIT_SPHERES"},
        {kLightDirectional, 2, 1, false, false, "SHADOWS_DEPTH SHADOWS_SPLIT_SPHERES"},
        {kLightDirectional, 0, 1, false, true, "SHADOWS_DEPTH"},
        {kLightSpot, 1, 1, false, true, "SHADOWS_DEPTH"},
        {kLightPoint, 2, 1, false, true, "SHADOWS_CUBE SHADOWS_SOFT"},
    };
    // The order here fixes the order of names in the expected strings. SHADOWS_OFF and
    // SHADOWS_NATIVE appear in no row, so either one left on fails the comparison.
    const char* shadowKeywords[] = {"SHADOWS_OFF",  "SHADOWS_DEPTH",         "SHADOWS_SCREEN", "SHADOWS_CUBE",
                                    "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"};
    GpuCaps& caps = GetGpuCaps();
    const bool savedNative = caps.hasNativeShadowMap;
    // Fixed so that the result does not depend on the device the test runs on.
    caps.hasNativeShadowMap = false;
    QualitySettings quality(kMemBaseObject, 0);
    quality.ResetToDefaults();
    GetManagerContext().SetManager(kQualitySettingsSlot, &quality);
    for (const Case& c : cases)
    {
        std::vector<QualitySetting> levels = QualitySettings::DefaultLevels();
        levels.back().shadowProjection = c.shadowProjection;
        quality.SetLevels(levels, int(levels.size()) - 1);
        ShaderKeywordSet keywords;
        // The set first gets the state for no shadows, so SetShadowKeywords must also switch off
        // what does not belong to a shadowed light.
        SetShadowsOffKeywords(keywords);
        SetShadowKeywords(keywords, c.lightType, c.shadowType, c.screenSpace, c.allowSoft);
        std::string on;
        for (const char* name : shadowKeywords)
            if (keywords.IsEnabled(GetOrCreateShaderKeyword(name)))
                on += (on.empty() ? "" : " ") + std::string(name);
        EXPECT_EQ(on, std::string(c.expected)) << c.lightType << " " << c.shadowType << " " << c.shadowProjection;
    }
    GetManagerContext().SetManager(kQualitySettingsSlot, nullptr);
    caps.hasNativeShadowMap = savedNative;
}

TEST(ShadowSphere, FactorAndFitAsATable)
{
    struct Case
    {
        bool stable, ortho;
        float fov;
        bool sphere;
        // The part of the shadow distance by which the sphere's centre moves ahead of the eye; the
        // rest is the radius. At 90 degrees it is 0.4 x (1 - 90 / 180) = 0.2, so with distance 50
        // the centre moves 10, to z = -7, and the radius is 40.
        float t;
    };
    const Case cases[] = {
        {false, false, 60.0f, false, 0.0f}, // close fit: no sphere, fade type 0, radius = distance
        {true, false, 90.0f, true, 0.2f},
        {true, false, 180.0f, true, 0.0f},  // 180 degrees or more: centred at the eye
        {true, false, 200.0f, true, 0.0f},
        {true, true, 170.0f, true, 0.4f},   // orthographic: always 0.4
        {true, false, 0.0f, true, 0.4f},
    };
    for (const Case& c : cases)
    {
        ShadowFadeInputs inputs;
        inputs.cameraPosition = Vector3f(1, 2, 3);
        inputs.viewDirection = Vector3f(0, 0, -1);
        inputs.fieldOfView = c.fov;
        inputs.orthographic = c.ortho;
        inputs.shadowDistance = 50.0f;
        inputs.stableFit = c.stable;
        // Marker values: when no sphere is used, the call must leave both outputs as they were.
        Vector3f center(9, 9, 9);
        float radius = 7.0f;
        EXPECT_EQ(ComputeShadowSphere(inputs, center, radius), c.sphere) << c.fov;
        float fadeRadius = 0.0f;
        const Vector4f fade = GetShadowFadeCenterAndType(inputs, fadeRadius);
        if (!c.sphere)
        {
            EXPECT_EQ(center, Vector3f(9, 9, 9));
            EXPECT_EQ(radius, 7.0f);
            EXPECT_EQ(fade, Vector4f(1, 2, 3, 0));
            EXPECT_EQ(fadeRadius, 50.0f);
            continue;
        }
        // c follows the angle without clamping, even for the orthographic camera: at 200 degrees
        // it is about -0.11 while t stops at 0.
        EXPECT_FLOAT_EQ(GetShadowSphereFactor(c.ortho, c.fov).c, 1.0f - c.fov / 180.0f);
        EXPECT_FLOAT_EQ(GetShadowSphereFactor(c.ortho, c.fov).t, c.t) << c.fov;
        EXPECT_FLOAT_EQ(center.z, 3.0f - c.t * 50.0f) << c.fov;
        EXPECT_FLOAT_EQ(radius, (1.0f - c.t) * 50.0f) << c.fov;
        EXPECT_FLOAT_EQ(fade.z, center.z);
        EXPECT_EQ(fade.w, 1.0f);
        EXPECT_FLOAT_EQ(fadeRadius, radius);
    }
}

TEST(ShadowFadeParams, FadeOverTheLastFifthOrNotAtAll)
{
    // A fade radius of 0 gives 100 / 0, hence the infinity in y. With z = 0 and w = 1, distance *
    // z + w stays 1 at any finite distance.
    const Vector4f none = ComputeShadowFadeParams(100.0f, 0.75f, 20.0f, 0.0f);
    EXPECT_FLOAT_EQ(none.x, 0.25f);
    EXPECT_TRUE(std::isinf(none.y) && none.y > 0);
    EXPECT_EQ(none.z, 0.0f);
    EXPECT_EQ(none.w, 1.0f);
    // Range 0.2 x 20 = 4, start 20 - 4 = 16: (0.25, 100 / 20, 1 / 4, -16 / 4).
    const Vector4f fade = ComputeShadowFadeParams(100.0f, 0.75f, 20.0f, 20.0f);
    EXPECT_FLOAT_EQ(fade.y, 5.0f);
    EXPECT_FLOAT_EQ(fade.z, 0.25f);
    // With these values distance * z + w is 0 at 16 and 1 at 20. In the next check the range stays
    // 0.2 x 20 = 4 although the radius is 16, which gives -12 / 4 = -3; a range taken from the
    // radius would give -4.
    EXPECT_FLOAT_EQ(fade.w, -4.0f);
    // A stable-fit sphere of radius 16 starts fading at 12.
    EXPECT_FLOAT_EQ(ComputeShadowFadeParams(100.0f, 1.0f, 20.0f, 16.0f).w, -3.0f);
}
} // namespace

namespace
{
// A camera at (0, 2, 10) looking down -z: 60 degrees, aspect 1.5, clip 0.3..200.
CameraShadowCullSource ShadowSourceCamera()
{
    CameraShadowCullSource source;
    source.eyePos = Vector3f(0, 2, 10);
    // The two matrices are opposite translations and must stay inverse to each other. The
    // projection below likewise repeats the angle, aspect and clip values set as fields, which
    // lets the plain camera's own matrix equal the implicit one.
    source.cameraToWorld.SetPosition(source.eyePos);
    source.worldToCamera.SetPosition(-source.eyePos);
    source.fieldOfView = 60.0f;
    source.aspect = 1.5f;
    source.nearClip = 0.3f;
    source.farClip = 200.0f;
    source.projection.SetPerspective(60.0f, 1.5f, 0.3f, 200.0f);
    source.viewWidth = 600;
    source.viewHeight = 400;
    source.qualityShadowDistance = 50.0f;
    return source;
}

bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // The tolerance is relative to the second matrix, so large and small elements are held to a
    // similar precision.
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m_Data[i] - b.m_Data[i]) > 1e-5f * (1.0f + std::fabs(b.m_Data[i])))
            return false;
    return true;
}

TEST(CameraShadowCulling, ThePlainCameraBoundsShadowsWithItsOwnMatrix)
{
    CameraShadowCullSource source = ShadowSourceCamera();
    float layers[32] = {};
    layers[4] = 12.0f;
    // The source refers to this local array, so it has to outlive the calls that read it.
    source.layerCullDistances = layers;
    CameraShadowCullInfo info;
    PrepareCameraShadowCulling(source, info);
    EXPECT_EQ(info.viewDir, Vector3f(0, 0, -1));
    EXPECT_EQ(info.shadowDistance, 50.0f);
    EXPECT_EQ(info.projNear, 0.3f);
    EXPECT_EQ(info.projFar, 200.0f);
    // Shadow distance over far clip: 50 / 200.
    EXPECT_FLOAT_EQ(info.shadowDistanceRatio, 0.25f);
    EXPECT_TRUE(SameMatrix(info.shadowViewProj, info.worldToClip));
    EXPECT_EQ(info.layerCullDistances[4], 12.0f);
    // The near plane at the near clip, the far planes at the shadow distance and at the far clip.
    const Vector3f ahead = source.eyePos + info.viewDir * 49.9f, beyond = source.eyePos + info.viewDir * 50.1f;
    // The probes lie 0.1 on either side of the shadow distance, so they pin the plane's position
    // as well as the way it faces.
    EXPECT_GT(info.shadowCullPlanes[5].GetDistanceToPoint(ahead), 0.0f);
    EXPECT_LT(info.shadowCullPlanes[5].GetDistanceToPoint(beyond), 0.0f);
    EXPECT_GT(info.cullPlanes[5].GetDistanceToPoint(beyond), 0.0f);
    EXPECT_NEAR(info.cullPlanes[5].GetDistanceToPoint(source.eyePos + info.viewDir * 200.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(info.shadowCullPlanes[4].GetDistanceToPoint(source.eyePos + info.viewDir * 0.3f), 0.0f, 1e-4f);
    // Stable fit: the sphere of t = 0.4 x (1 - 60 / 180).
    EXPECT_EQ(info.useSphere, 1);
    // t is about 0.267, which puts the centre at z = -3.33 and makes the radius about 36.67.
    const float t = 0.4f * (1.0f - 60.0f / 180.0f);
    EXPECT_FLOAT_EQ(info.sphereCenter.z, 10.0f - t * 50.0f);
    EXPECT_FLOAT_EQ(info.sphereRadius, (1.0f - t) * 50.0f);

    source.stableFit = false;
    PrepareCameraShadowCulling(source, info);
    EXPECT_EQ(info.useSphere, 0);
    // The same info held a sphere from the first call, so the zero centre shows that it is reset
    // and not left stale.
    EXPECT_EQ(info.sphereCenter, Vector3f(0, 0, 0));
}

TEST(CameraShadowCulling, ProjectionNearAndFarAndTheObliqueFallback)
{
    // A custom projection of its own near and far: read back from the matrix.
    CameraShadowCullSource custom = ShadowSourceCamera();
    custom.implicitProjection = false;
    custom.projection.SetPerspective(60.0f, 1.5f, 1.0f, 80.0f);
    CameraShadowCullInfo info;
    PrepareCameraShadowCulling(custom, info);
    EXPECT_NEAR(info.projNear, 1.0f, 1e-4f);
    // The far distance comes from a nearly cancelling sum of matrix elements, about -1.0253 + 1
    // here, so rounding weighs more than for the near distance and the tolerance is wider.
    EXPECT_NEAR(info.projFar, 80.0f, 1e-2f);
    EXPECT_TRUE(SameMatrix(info.shadowViewProj, info.worldToClip));

    // An oblique near plane shears z: the near and far are the clip distances,
    // and the implicit projection bounds the shadows.
    CameraShadowCullSource oblique = ShadowSourceCamera();
    oblique.implicitProjection = false;
    // Row 2 yields clip z, so a nonzero element in column 1 makes depth depend on y and no single
    // near or far distance can be read back.
    oblique.projection.Get(2, 1) = 0.8f;
    PrepareCameraShadowCulling(oblique, info);
    EXPECT_EQ(info.projNear, 0.3f);
    EXPECT_EQ(info.projFar, 200.0f);
    // worldToClip keeps the sheared projection while the shadow matrix does not, so the two must
    // differ.
    EXPECT_FALSE(SameMatrix(info.shadowViewProj, info.worldToClip));
    Matrix4x4f implicit;
    implicit.SetPerspective(60.0f, 1.5f, 0.3f, 200.0f);
    EXPECT_TRUE(SameMatrix(info.shadowViewProj, implicit * oblique.worldToCamera));
}
} // namespace
