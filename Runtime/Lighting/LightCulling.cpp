/*
 * Turns the light manager's lights into one camera's CulledLightSet, then ranks and packs those
 * lights for each renderer. CullLights gathers the lights, adds the directional ones, tests the
 * local ones against the camera planes in jobs and appends the survivors. AppendRendererLights and
 * the light-list jobs then build sorted index lists per renderer, and SelectObjectLights splits
 * such a list into main, pixel, vertex and ambient light. The lists hold indices into `set.lights`
 * and the packed buffers hold pointers into it, so the set must stay unchanged while either is in
 * use.
 */
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/ReflectionProbes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Geometry/PlaneSets.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/BaseRenderer.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Foundation/Jobs/JobBlockRanges.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Indexed by LightRenderMode. The bias is added to an importance that normally stays far below
// 1000, so important lights rank before auto ones and auto ones before not-important ones. The
// 1000 limit in SelectObjectLights recognises the jump between two such groups.
constexpr float kRenderModeImportance[3] = {0.0f, 1000.0f, -1000.0f};
// Vertex lights an object may have beside its pixel lights; further ones are folded into its
// spherical harmonics.
constexpr int kMaxVertexLights = 4;
// The limit where an object is lit by vertex lights alone. Lights ranked after the eighth are
// dropped, not folded into ambient light.
constexpr int kMaxVertexLitLights = 8;

// Tells how much of the light is already in the lightmaps: 0 none, 1 mixed, 2 fully baked. The
// stored mode counts only once the light has really been lightmapped, so a light set to baked but
// not baked yet gives 0 and is treated as realtime.
int LightmapModeOf(const Light& light)
{
    if (light.GetType() == kLightArea)
        return 2;
    if (light.IsActuallyLightmapped())
        return light.GetLightmapping() == 1 ? 1 : 2;
    return 0;
}

float RenderModeBias(int renderMode)
{
    // A mode outside 0-2 gets no bias, which also keeps the table lookup in range.
    return renderMode >= 0 && renderMode <= 2 ? kRenderModeImportance[renderMode] : 0.0f;
}

// Fills what directional and local lights have in common. Bounds, screen rectangle, fade, shadow
// relevance and index depend on the kind of light and are left to the caller.
void FillCommon(const Light& light, CulledLight& record)
{
    record.light = const_cast<Light*>(&light);
    record.lightmapMode = LightmapModeOf(light);
    record.cullingMask = light.GetCullingMask();
    record.hasCookie = light.GetCookie() != nullptr;
    record.renderMode = light.GetRenderMode();
    record.lightType = light.GetType();
    record.position = light.GetWorldPosition();
    record.range = light.GetRange();
    record.brightness = light.GetBrightness();
}

float SphereRadius(const Light& light)
{
    // A spot light's sphere is centred on its apex and must reach the rim of the cone's far disc,
    // which is farther away than the range: a 60 degree cone of range 10 needs 10 / cos 30 =
    // 11.55.
    return light.GetType() == kLightSpot ? light.GetRange() * light.GetInvCosHalfSpotAngle() : light.GetRange();
}

// How far the centre lies outside the planes (0 inside all of them).
float DistanceOutside(const LightCullingCamera& camera, const Vector3f& center)
{
    // Among the planes the centre lies behind, the one it is least far behind decides: distances
    // of 4, -2 and -5 give 2.
    float closest = -kInfinity;
    for (int i = 0; i < camera.planeCount; ++i)
    {
        const float d = camera.planes[i].GetDistanceToPoint(center);
        if (d < 0.0f)
            closest = std::max(closest, d);
    }
    // The start value survives only when no plane has the centre behind it.
    return closest == -kInfinity ? 0.0f : -closest;
}

// The spot light's apex and the four corners of its far square.
void SpotPyramid(const Light& light, Vector3f points[5])
{
    // The corners are built in the light's own space, apex at the origin and shining along +Z,
    // then taken to world space. The matrix has no scale, so the range is already in world units.
    // Half the far square's side is range x tan(half angle): a 90 degree cone has a cotangent of
    // 1, so the half side equals the range.
    Matrix4x4f localToWorld;
    Matrix4x4f::InvertFull(light.GetWorldToLocalMatrix(), localToWorld);
    const float range = light.GetRange();
    const float half = range / light.GetCotanHalfSpotAngle();
    points[0] = light.GetWorldPosition();
    // The signs go round the square, so neighbouring points share an edge. ComputeLightScreenRect
    // builds the pyramid's sides from that order.
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i)
        points[i + 1] = localToWorld.MultiplyPoint3(Vector3f(signs[i][0] * half, signs[i][1] * half, range));
}

// Completes the record of a spot or point light. The caller sets onScreen, screenRect and fade
// first, because this function may take the on-screen state away again.
void FillLocal(const LightCullingCamera& camera, const Light& light, bool firstPass, CulledLight& record)
{
    FillCommon(light, record);
    record.offScreen = !firstPass;
    const float r = SphereRadius(light);
    // Depth of the light along the view direction; u - r is the smallest depth its bounding sphere
    // can reach.
    const float u = Dot(light.GetWorldPosition() - camera.position, camera.forward);
    float nearest = u - r;
    if (light.GetType() == kLightPoint)
    {
        record.bounds = AABB(light.GetWorldPosition(), Vector3f(r, r, r));
        // The near and far tests widen the radius by 27 per cent and move each plane inwards by
        // 0.1 per cent, so a light close to a plane counts as crossing it. With range 4 at depth 5
        // the sphere starts at depth 1, but the test uses 5 - 5.08 = -0.08 and reports a crossing
        // for a near plane at 0.3.
        record.intersectsNear = camera.nearClip * 1.001f >= u - 1.27f * r;
        record.intersectsFar = camera.farClip * 0.999f <= u + 1.27f * r;
    }
    else
    {
        Vector3f points[5];
        SpotPyramid(light, points);
        // For a spot light the apex and the four far corners give the depth span e to f and the
        // world box, which fit the cone more closely than the sphere does.
        float e = kInfinity, f = -kInfinity;
        Vector3f lo = points[0], hi = points[0];
        for (const Vector3f& p : points)
        {
            const float depth = Dot(p - camera.position, camera.forward);
            e = std::min(e, depth);
            f = std::max(f, depth);
            lo = Min(lo, p);
            hi = Max(hi, p);
        }
        record.intersectsNear = camera.nearClip * 1.001f >= e;
        record.intersectsFar = camera.farClip * 0.999f <= f;
        // Both values are lower bounds for the cone's depth, so the larger is the tighter one.
        nearest = std::max(nearest, e);
        // Even the nearest point lies beyond the far plane, so the light covers nothing on screen.
        // It stays in the set and in the count of its pass.
        if (nearest > camera.farClip)
        {
            record.onScreen = false;
            record.screenRect = Rectf();
        }
        record.bounds = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    }
    // A shadow distance that ends before the near plane leaves no visible depth in which a shadow
    // could fall.
    const bool shadowsPossible = camera.shadowDistance > camera.nearClip;
    record.shadowRelevant = nearest < camera.shadowDistance && shadowsPossible;
    if (record.shadowRelevant && camera.shadowCullSphereValid)
    {
        // Two spheres meet when their centres are no farther apart than the sum of their radii;
        // comparing squares avoids the root.
        const float reach = r + camera.shadowCullSphere.radius;
        const Vector3f apart = light.GetWorldPosition() - camera.shadowCullSphere.center;
        record.shadowRelevant = SqrMagnitude(apart) <= reach * reach;
    }
    // A mixed light that is not relevant for shadows is kept but loses its on-screen state and
    // rectangle, even when it was found visible.
    if (record.lightmapMode == 1 && !record.shadowRelevant)
    {
        record.onScreen = false;
        record.screenRect = Rectf();
    }
}

// A local light that survived culling, with what the jobs found out about it. Lights outside the
// view have an empty rectangle.
struct LocalLight
{
    const Light* light;
    uint32_t index; // in the local list
    float fade;
    Rectf rect;
};

// Appends the lights of one pass, spot lights before point lights, each in list order. The set
// therefore consists of contiguous blocks (directional, on-screen spot, on-screen point,
// off-screen spot, off-screen point) whose lengths are the counters. They count the pass a light
// came from, not its final onScreen flag.
void AddLocalPass(const LightCullingCamera& camera, const std::vector<LocalLight>& lights, bool firstPass,
                  CulledLightSet& out, int& spotCount, int& pointCount)
{
    for (int type : {kLightSpot, kLightPoint})
    {
        for (const LocalLight& local : lights)
        {
            if (local.light->GetType() != type)
                continue;
            CulledLight record;
            record.onScreen = firstPass;
            record.screenRect = firstPass ? local.rect : Rectf();
            record.fade = local.fade;
            FillLocal(camera, *local.light, firstPass, record);
            // For a local light this is its index in CameraLightLists::local; for a directional
            // light it is the position in the set.
            record.lightIndex = static_cast<int>(local.index);
            out.lights.push_back(record);
            ++(type == kLightSpot ? spotCount : pointCount);
        }
    }
}

// Smallest block asked for when splitting the lights, so that a handful of lights is not spread
// over many tiny jobs.
constexpr int kMinLightsPerCullingJob = 16;
// Sizes the per-job arrays of LightCullingJobData.
constexpr int kMaxLightCullingJobs = 16;

// The one allocation of a light cull: the ranges and what each found. Each
// job writes its visible and off-screen lights into its own range of the
// output arrays; the combine step closes the gaps.
struct LightCullingJobData
{
    // The camera is copied, but the lists, the output and whatever the camera points to are not:
    // they must live until the jobs and the combine step are done.
    LightCullingCamera camera;
    const CameraLightLists* lists = nullptr;
    LocalLightCullingOutput* out = nullptr;
    JobBlockRange ranges[kMaxLightCullingJobs];
    // One slot per job, so the jobs can report their results without locking.
    uint32_t visibleCounts[kMaxLightCullingJobs] = {};
    uint32_t offScreenCounts[kMaxLightCullingJobs] = {};
    uint32_t jobCount = 0;
};

// Sorts one block of local lights into visible, just off screen and dropped. Results are indices
// into the whole local list, not into the block.
void LightCullingJob(void* data, uint32_t job)
{
    auto& record = *static_cast<LightCullingJobData*>(data);
    const JobBlockRange& range = record.ranges[job];
    LocalLightCullingOutput& out = *record.out;
    const uint32_t first = static_cast<uint32_t>(range.startIndex);
    // Each job writes from the start of its own block and finds at most as many lights as the
    // block holds, so two jobs never write the same element.
    uint32_t* visible = out.visible.data() + first;
    uint32_t* offScreen = out.offScreen.data() + first;
    float* fades = out.offScreenFades.data() + first;
    uint32_t visibleCount = 0, offScreenCount = 0;
    for (uint32_t i = first; i < first + range.indexCount; ++i)
    {
        out.hasScreenRect[i] = 0;
        const Sphere& sphere = record.lists->spheres[i];
        const float d = DistanceOutside(record.camera, sphere.center);
        const float r = sphere.radius;
        // A light whose sphere reaches the view is visible; one less than another radius away is
        // kept as an off-screen light; the rest are dropped. With radius 10, a distance of 4 is
        // visible, 15 is off screen and 20 is gone.
        if (d < r)
        {
            visible[visibleCount++] = i;
            out.hasScreenRect[i] =
                ComputeLightScreenRect(record.camera, *record.lists->local[i], out.screenRects[i]) ? 1 : 0;
        }
        else if (d < 2.0f * r)
        {
            // Falls from 1 where the sphere just touches the view to 0 one radius farther out:
            // radius 10 at distance 15 gives 1 - 5 / 10 = 0.5. A radius of 0 fails both tests, so
            // the division never meets it.
            fades[offScreenCount] = 1.0f - (d - r) / r;
            offScreen[offScreenCount++] = i;
        }
    }
    // Occlusion culling is optional. When its module exists it may thin out the visible list of
    // this block.
    if (IUmbra* umbra = GetIUmbra())
    {
        OcclusionLightCullingRecord occlusion;
        // The spheres and the `queried` flags are passed as whole arrays because the entries of
        // `visible` index the whole local list.
        occlusion.spheres = record.lists->spheres.data();
        occlusion.visible = visible;
        occlusion.visibleCount = visibleCount;
        const SceneCullingOutput* culling = record.camera.sceneCulling;
        // Stays null unless scene culling ran with occlusion enabled for this camera.
        occlusion.visibility = culling != nullptr && culling->occlusionEnabled ? culling->visibility : nullptr;
        occlusion.queried = out.hasScreenRect.data();
        umbra->CullLights(occlusion, range);
        // The count may only shrink: a larger one would make the combine step read entries this
        // job did not write.
        visibleCount = std::min(occlusion.visibleCount, visibleCount);
    }
    record.visibleCounts[job] = visibleCount;
    record.offScreenCounts[job] = offScreenCount;
}

// Runs once after all the jobs, joins their partial results and frees the record.
void LightCullingCombine(void* data)
{
    auto* record = static_cast<LightCullingJobData*>(data);
    LocalLightCullingOutput& out = *record->out;
    size_t visible = 0, offScreen = 0;
    for (uint32_t job = 0; job < record->jobCount; ++job)
    {
        const size_t first = static_cast<size_t>(record->ranges[job].startIndex);
        // Moves each block's results down behind those of the blocks before it. If the first block
        // of 16 found 3 lights, the second block's results move from index 16 to index 3. Source
        // and destination can overlap, hence memmove.
        std::memmove(out.visible.data() + visible, out.visible.data() + first,
                     record->visibleCounts[job] * sizeof(uint32_t));
        std::memmove(out.offScreen.data() + offScreen, out.offScreen.data() + first,
                     record->offScreenCounts[job] * sizeof(uint32_t));
        std::memmove(out.offScreenFades.data() + offScreen, out.offScreenFades.data() + first,
                     record->offScreenCounts[job] * sizeof(float));
        visible += record->visibleCounts[job];
        offScreen += record->offScreenCounts[job];
    }
    // The arrays were sized for every light; now they are cut to what was found.
    out.visible.resize_uninitialized(visible);
    out.offScreen.resize_uninitialized(offScreen);
    out.offScreenFades.resize_uninitialized(offScreen);
    // The record was allocated in ScheduleLocalLightCulling and ends here, so nothing may touch it
    // after this step.
    KYVEX_DELETE(record, kMemTempJobAlloc);
}

// A convex polygon of the light's volume, kept on the inner side of `plane`.
int ClipPolygon(const Vector3f* in, int count, const Plane& plane, Vector3f* out)
{
    // Walks the edges a to b, keeping each corner on the inner side and adding a point where an
    // edge crosses the plane. A convex polygon gains at most one corner this way, which sets the
    // room `out` needs. With nothing on the inner side the result is 0.
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& a = in[i];
        const Vector3f& b = in[(i + 1) % count];
        const float da = plane.GetDistanceToPoint(a), db = plane.GetDistanceToPoint(b);
        if (da >= 0.0f)
            out[written++] = a;
        // The ends lie on different sides, so da - db cannot be 0. With da = 3 and db = -1 the
        // crossing lies 3 / 4 of the way from a to b.
        if ((da >= 0.0f) != (db >= 0.0f))
            out[written++] = a + (b - a) * (da / (da - db));
    }
    return written;
}

// Probe mode 1 with blending allowed or mode 2 with single probes allowed,
// on a renderer without a lightmap.
bool UsesLightProbes(const BaseRenderer* renderer, uint32_t flags)
{
    // Without a renderer there are no probe settings to ask, and the answer is no.
    return renderer != nullptr && RendererUsesLightProbes(*renderer, (flags & kObjectLightProbeBlending) != 0,
                                                          (flags & kObjectLightSingleProbe) != 0 ? 1u : 0u);
}

} // namespace

// The counters describe blocks of `lights`, so they are reset together with it.
void CulledLightSet::Clear()
{
    lights.clear();
    hasMainLight = anyDirectionalShadows = false;
    directionalCount = onScreenSpotCount = onScreenPointCount = offScreenSpotCount = offScreenPointCount = 0;
}

// Decides whether a light takes part in realtime lighting for a camera at all.
bool PassesLightCullingFilter(const Light& light, uint32_t cameraMask)
{
    if (light.GetType() == kLightArea)
        return false;
    // A light that is fully in the lightmaps would be counted twice if it were also added at run
    // time. Mixed lights pass, and so do lights marked baked that have not been baked yet.
    if (light.IsActuallyLightmapped() && light.GetLightmapping() != 1)
        return false;
    // Lights too weak to see, and shapes whose range or angle is close to 0, are refused here,
    // before later steps divide by terms derived from them.
    return (light.GetCullingMask() & cameraMask) != 0 && light.GetIntensity() >= 0.001f && light.HasValidShape();
}

float LightImportanceForMain(const Light& light)
{
    const float brightness = light.GetBrightness();
    return light.GetShadowType() != 0 ? brightness * 16.0f : brightness;
}

// Returns the index of the most important light, or -1 when there are no lights or all of them are
// marked not important.
int FindMainLightIndex(const Light* const* lights, int count)
{
    int best = -1;
    // Starts below 0 so that a light of brightness 0 can still be chosen. The strict comparison
    // below keeps the earlier light on a tie.
    float bestImportance = -1.0f;
    for (int i = 0; i < count; ++i)
    {
        if (lights[i]->GetRenderMode() == kLightRenderNotImportant)
            continue;
        const float importance = LightImportanceForMain(*lights[i]);
        if (importance > bestImportance)
        {
            best = i;
            bestImportance = importance;
        }
    }
    return best;
}

// Finds the part of the view a local light covers, as a rectangle in 0..1. The faces of its volume
// are clipped at the near plane first, because points behind the camera would project to the wrong
// side; the remaining corners are projected and their extent is clamped to the view.
// AddLocalCulledLights treats a light without a rectangle as lighting from outside the view.
bool ComputeLightScreenRect(const LightCullingCamera& camera, const Light& light, Rectf& rect)
{
    // The volume as faces: a spot light's pyramid (apex, far square), a
    // point light's cube of half size range.
    Vector3f faces[6][4];
    int sides[6] = {};
    int faceCount = 0;
    if (light.GetType() == kLightSpot)
    {
        Vector3f p[5];
        SpotPyramid(light, p);
        // The far square, then one triangle from the apex to each of its edges.
        faces[0][0] = p[1], faces[0][1] = p[2], faces[0][2] = p[3], faces[0][3] = p[4];
        sides[0] = 4;
        for (int i = 0; i < 4; ++i)
        {
            faces[i + 1][0] = p[0], faces[i + 1][1] = p[1 + i], faces[i + 1][2] = p[1 + (i + 1) % 4];
            sides[i + 1] = 3;
        }
        faceCount = 5;
    }
    else
    {
        const float r = light.GetRange();
        const Vector3f& c = light.GetWorldPosition();
        // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is (+r,
        // -r, +r).
        const auto corner = [&](int i) { return c + Vector3f(i & 1 ? r : -r, i & 2 ? r : -r, i & 4 ? r : -r); };
        // Each row goes round one face of the cube, since ClipPolygon needs the corners in edge
        // order.
        static const int kQuads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        for (int f = 0; f < 6; ++f)
        {
            for (int k = 0; k < 4; ++k)
                faces[f][k] = corner(kQuads[f][k]);
            sides[f] = 4;
        }
        faceCount = 6;
    }
    Plane nearPlane = camera.planes[4];
    // The offset grows with the light's range and the plane's distance, so it keeps its effect at
    // large scales: range 10 and a distance of 0.3 give 0.00103.
    nearPlane.distance -= 1e-4f * (light.GetRange() + std::fabs(nearPlane.distance));

    // Reversed limits, so that the first projected point sets all four.
    float minX = kInfinity, minY = kInfinity, maxX = -kInfinity, maxY = -kInfinity;
    const Matrix4x4f& m = camera.worldToClip;
    int kept = 0;
    for (int f = 0; f < faceCount; ++f)
    {
        // A quad cut by one plane has at most five corners, so eight are enough.
        Vector3f clipped[8];
        const int count = ClipPolygon(faces[f], sides[f], nearPlane, clipped);
        kept += count;
        for (int i = 0; i < count; ++i)
        {
            const Vector3f& p = clipped[i];
            const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
            float x = 0.0f, y = 0.0f;
            // A point with w near 0 has no usable projection. It counts as the centre of the view
            // instead of producing huge or undefined values.
            if (std::fabs(w) > 1e-7f)
            {
                x = (m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3)) / w;
                y = (m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3)) / w;
            }
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    }
    if (kept == 0)
    {
        // The whole volume lies behind the near plane.
        rect = Rectf();
        return false;
    }
    // Clamps to the clip range -1..1 and then maps it to 0..1: an extent in x from -0.5 to 3
    // becomes -0.5 to 1, which gives x = 0.25 and width 0.75.
    minX = std::max(minX, -1.0f);
    minY = std::max(minY, -1.0f);
    maxX = std::min(maxX, 1.0f);
    maxY = std::min(maxY, 1.0f);
    // A volume projecting beside the view gives a negative size: dropped later.
    rect = Rectf((minX + 1.0f) * 0.5f, (minY + 1.0f) * 0.5f, (maxX - minX) * 0.5f, (maxY - minY) * 0.5f);
    // One positive side is enough to report a rectangle here; AddLocalCulledLights later asks for
    // both sides to exceed 1e-5.
    return maxX > minX || maxY > minY;
}

// Splits the lights that pass the filter into directional and local ones. `local`, `spheres` and
// `castsShadows` are filled together, so one index names the same light in all three. Without a
// light manager the lists stay empty.
void CollectCameraLights(const LightCullingCamera& camera, CameraLightLists& out)
{
    out.directional.clear();
    out.local.clear();
    out.spheres.clear();
    out.castsShadows.clear();
    const LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return;
    manager->ForEach([&](Light& light) {
        if (!PassesLightCullingFilter(light, camera.cullingMask))
            return;
        const int type = light.GetType();
        if (type == kLightDirectional)
            out.directional.push_back(&light);
        else if (type == kLightSpot || type == kLightPoint)
        {
            out.local.push_back(&light);
            out.spheres.push_back(Sphere(light.GetWorldPosition(), SphereRadius(light)));
            out.castsShadows.push_back(light.GetShadowType() != 0 ? 1 : 0);
        }
        else
            ErrorStringObject("Unsupported light type", light.GetInstanceID());
    });
}

// Appends the directional lights with the main light in front. It has to run on an empty set,
// before the local lights are added, because later code takes index 0 for the main light when
// hasMainLight is set.
void AddDirectionalCulledLights(const CameraLightLists& lists, CulledLightSet& out)
{
    out.anyDirectionalShadows = false;
    const int count = static_cast<int>(lists.directional.size());
    const int main = FindMainLightIndex(lists.directional.data(), count);
    out.hasMainLight = main >= 0;
    const auto add = [&](const Light& light) {
        CulledLight record;
        FillCommon(light, record);
        // A directional light reaches everything: it covers the full view, has an unbounded box
        // and needs no plane test.
        record.shadowRelevant = record.onScreen = true;
        record.bounds = AABB(Vector3f(0, 0, 0), Vector3f(kInfinity, kInfinity, kInfinity));
        record.screenRect = Rectf(0, 0, 1, 1);
        record.lightIndex = static_cast<int>(out.lights.size());
        out.lights.push_back(record);
        if (light.GetShadowType() != 0)
            out.anyDirectionalShadows = true;
    };
    // The main light goes first and the others follow in list order: with three lights and main =
    // 2 the order is 2, 0, 1.
    if (main >= 0)
        add(*lists.directional[main]);
    for (int i = 0; i < count; ++i)
        if (i != main)
            add(*lists.directional[i]);
    out.directionalCount = count;
}

// Starts the plane tests for the local lights. `lists` and `out` are used by the jobs and must
// stay alive and unchanged until the fence is done. The fence is left alone when there is nothing
// to schedule or the work runs right here.
void ScheduleLocalLightCulling(JobFence& fence, const JobFence& dependsOn, const LightCullingCamera& camera,
                               const CameraLightLists& lists, LocalLightCullingOutput& out)
{
    const size_t n = lists.local.size();
    out.jobCount = 0;
    // The arrays get their full size before any job starts, since the jobs write through raw
    // pointers and must not resize them.
    out.visible.resize_uninitialized(n);
    out.offScreen.resize_uninitialized(n);
    out.offScreenFades.resize_uninitialized(n);
    out.screenRects.resize_initialized(n, Rectf());
    out.hasScreenRect.resize_initialized(n, 0);
    if (n == 0)
        return;
    LightCullingJobData* record = KYVEX_NEW(LightCullingJobData, kMemTempJobAlloc)();
    record->camera = camera;
    record->lists = &lists;
    record->out = &out;
    record->jobCount = ConfigureJobBlockRanges(record->ranges, n, kMinLightsPerCullingJob);
    out.jobCount = record->jobCount;
    // Without a scheduler the same job and combine functions run one after the other on this
    // thread, so the result is complete on return.
    if (!IsJobSchedulerCreated())
    {
        for (uint32_t job = 0; job < record->jobCount; ++job)
            LightCullingJob(record, job);
        LightCullingCombine(record);
        return;
    }
    ScheduleJobForEachDepends(fence, LightCullingJob, record, record->jobCount, dependsOn, LightCullingCombine);
}

// Turns the job results into records of the set. It needs the finished output, so the culling
// fence must have been synced.
void AddLocalCulledLights(const LightCullingCamera& camera, const CameraLightLists& lists,
                          const LocalLightCullingOutput& culled, CulledLightSet& out)
{
    std::vector<LocalLight> visible, offScreen;
    visible.reserve(culled.visible.size());
    // A light the jobs found visible can still end up in three ways: without a rectangle it joins
    // the off-screen lights at full fade, with a practically empty one it is dropped, otherwise it
    // is an on-screen light.
    for (uint32_t i : culled.visible)
    {
        if (!culled.hasScreenRect[i])
            offScreen.push_back({lists.local[i], i, 1.0f, Rectf()}); // no rectangle: lit from outside the view
        else if (culled.screenRects[i].width > 1e-5f && culled.screenRects[i].height > 1e-5f)
            visible.push_back({lists.local[i], i, 1.0f, culled.screenRects[i]});
    }
    // Lights without a rectangle follow the off-screen lights the jobs found.
    std::vector<LocalLight> outside;
    outside.reserve(culled.offScreen.size() + offScreen.size());
    for (size_t k = 0; k < culled.offScreen.size(); ++k)
        outside.push_back({lists.local[culled.offScreen[k]], culled.offScreen[k], culled.offScreenFades[k], Rectf()});
    outside.insert(outside.end(), offScreen.begin(), offScreen.end());
    // On-screen lights must be added first to keep the block order that the counters describe.
    AddLocalPass(camera, visible, true, out, out.onScreenSpotCount, out.onScreenPointCount);
    AddLocalPass(camera, outside, false, out, out.offScreenSpotCount, out.offScreenPointCount);
}

// Runs the whole cull for one camera and returns with `out` complete. Scheduled jobs start only
// after `dependsOn`; with no lights at all the set is left empty.
void CullLights(const LightCullingCamera& camera, CulledLightSet& out, const JobFence& dependsOn)
{
    out.Clear();
    const LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr || manager->IsEmpty())
        return;
    CameraLightLists lists;
    CollectCameraLights(camera, lists);
    AddDirectionalCulledLights(lists, out);
    LocalLightCullingOutput culled;
    JobFence fence;
    // `lists` and `culled` live on this stack frame while the jobs use them, so the fence has to
    // be waited for before the function can go on or return.
    ScheduleLocalLightCulling(fence, dependsOn, camera, lists, culled);
    if (fence.HasGroup())
        SyncJobFence(fence);
    AddLocalCulledLights(camera, lists, culled, out);
}

namespace
{
// A spot or point light reaches the renderer: first the cheap world-box test
// (the spot's box, the point's sphere), then the renderer's own box placed by
// its matrix against the spot's frustum or the point's sphere.
bool LocalLightTouches(const CulledLight& light, const TransformInfo& transform)
{
    if (light.lightType == kLightPoint)
    {
        const Sphere sphere(light.position, light.range);
        return IntersectAABBSphere(transform.worldAABB, sphere) &&
               IntersectTransformedAABBSphere(transform.localAABB, transform.worldMatrix, transform.transformType, sphere);
    }
    if (!IntersectAABBAABB(transform.worldAABB, light.bounds))
        return false;
    // Without a light object there are no cone terms to build a frustum from, so the box test
    // decides.
    if (light.light == nullptr)
        return true;
    Matrix4x4f spotFrustum, flip;
    // The near plane is a tiny fraction of the range but at least 0.0001, since a perspective
    // matrix cannot have it at 0: a range of 50 gives 0.0005.
    spotFrustum.SetPerspectiveCotan(light.light->GetCotanHalfSpotAngle(), std::max(light.range * 0.00001f, 0.0001f),
                                    light.range);
    // The light shines along its +Z while the projection looks along -Z, so z is mirrored in
    // between.
    flip.SetScale(Vector3f(1, 1, -1));
    Plane planes[6];
    // Because the product ends with the renderer's world matrix, the planes come out in the
    // renderer's own space. Its local box is tested there directly, which is tighter than its
    // world box when it is rotated.
    ExtractProjectionPlanes(spotFrustum * flip * light.light->GetWorldToLocalMatrix() * transform.worldMatrix, planes);
    return IntersectAABBFrustum(transform.localAABB, planes);
}
} // namespace

// Leaves mixed lights out for a renderer with a static lightmap. Indices from 0xFFFE up mean that
// it has none.
bool AppendRendererLights(const BaseRenderer& renderer, const TransformInfo& transform, const CulledLightSet& set,
                          dynamic_array<LightPair>& pairs)
{
    const bool lightmapped = renderer.GetLightmapIndex(kStaticLightmap) < 0xFFFE;
    return AppendRendererLights(renderer, transform, set, lightmapped, pairs);
}

// Appends the lights that reach one renderer, most important first, and returns whether an
// off-screen light is among them. Several renderers may share `pairs`: entries that were there
// before are neither moved nor compared.
bool AppendRendererLights(const BaseRenderer& renderer, const TransformInfo& transform, const CulledLightSet& set,
                          bool skipMixedLights, dynamic_array<LightPair>& pairs)
{
    const size_t first = pairs.size();
    // Masking the layer to 0-31 keeps the shift defined.
    const uint32_t layerBit = 1u << (static_cast<uint32_t>(renderer.GetLayer()) & 31u);
    const AABB& box = transform.worldAABB;
    bool offScreenTouches = false;
    for (uint32_t i = 0; i < set.lights.size(); ++i)
    {
        const CulledLight& light = set.lights[i];
        if ((skipMixedLights && light.lightmapMode == 1) || (light.cullingMask & layerBit) == 0)
            continue;
        float importance = light.brightness;
        if (light.lightType == kLightDirectional)
            importance *= light.light->GetShadowType() != 0 ? 16.0f : 1.0f;
        else
        {
            if (!LocalLightTouches(light, transform))
                continue;
            // Local lights lose importance with the distance from the box's centre: at half the
            // range the brightness is divided by 7.25, at the full range by 26.
            const float d2 = SqrMagnitude(light.position - box.m_Center);
            importance /= 1.0f + 25.0f * d2 / (light.range * light.range);
            offScreenTouches |= light.offScreen;
        }
        // Added after the attenuation, so distance cannot weaken the effect of the render mode.
        importance += RenderModeBias(light.renderMode);
        // A light of range 0 at the box's centre gives 0 / 0: it ranks last,
        // and the ordering below stays a strict one.
        if (std::isnan(importance))
            importance = -std::numeric_limits<float>::infinity();
        pairs.push_back({i, importance});
    }
    // A renderer has few lights: an insertion sort, highest first.
    for (size_t i = first + 1; i < pairs.size(); ++i)
    {
        const LightPair pair = pairs[i];
        size_t j = i;
        // Only strictly less important entries move, so equal lights keep their order in the set
        // and the result does not vary between frames with the same input.
        for (; j > first && pairs[j - 1].importance < pair.importance; --j)
            pairs[j] = pairs[j - 1];
        pairs[j] = pair;
    }
    return offScreenTouches;
}

// Folds a light into an object's ambient lighting as if it were directional, seen from the centre
// of the object's box. `weight` scales its colour, so that a light can be added in part while it
// fades between two forms.
void AccumulateLightIntoSH(const AABB& bounds, const CulledLight& culled, SphericalHarmonicsL2& sh, float weight)
{
    const Light& light = *culled.light;
    const ColorRGBAf& color = light.GetFinalColor();
    if (culled.lightType == kLightDirectional)
    {
        // Spherical harmonics take the direction towards the light, the opposite of where it
        // shines.
        sh.AddDirectionalLight(-light.GetWorldForward(),
                               ColorRGBAf(color.r * weight, color.g * weight, color.b * weight, color.a * weight));
        return;
    }
    const Vector3f toLight = culled.position - bounds.m_Center;
    const float distance2 = SqrMagnitude(toLight);
    // A light at the centre of the box has no direction; a zero vector avoids the division by 0.
    const Vector3f direction = distance2 > 1e-10f ? toLight / std::sqrt(distance2) : Vector3f(0, 0, 0);
    const float extents2 = SqrMagnitude(bounds.m_Extent);
    const float range2 = culled.range * culled.range;
    // The distance used is at least the size of the box, so a light inside a large object does not
    // light all of it at full strength. With range 10, distance² 1 and extent² 4 the result is 1 /
    // (1 + 0.25 x 4) = 0.5.
    float attenuation = 1.0f / (1.0f + 25.0f / range2 * std::max(distance2, extents2));
    // A box larger than the light's range is only partly reached, so the light is weakened
    // further: range² 100 and extent² 400 leave a quarter.
    if (extents2 > range2)
        attenuation *= range2 / extents2;
    const float scale = attenuation * weight;
    sh.AddDirectionalLight(direction, ColorRGBAf(color.r * scale, color.g * scale, color.b * scale, color.a * scale));
}

// Divides an object's lights into main, pixel, vertex and ambient light and appends the result to
// the buffer as header, pixel references, vertex references. `pairs` must be sorted as
// AppendRendererLights leaves them, since the first lights get the best places and the fades
// compare neighbours. The result is a byte offset, which stays valid when the buffer grows.
uint32_t SelectObjectLights(ObjectLightBuffer& buffer, const LightPair* pairs, int count, const CulledLightSet& set,
                            const ObjectLightTarget& target, const ObjectLightSelection& selection)
{
    const uint32_t flags = selection.flags;
    dynamic_array<LightPair> kept;
    // Filtering comes first, so that removed lights neither use up places nor count as neighbours
    // in the fades. `kept` owns the filtered list for the rest of the function.
    if ((flags & kObjectLightVertexLit) == 0 && target.removeOffScreenLights)
    {
        for (int j = 0; j < count; ++j)
            if (!set.lights[pairs[j].lightIndex].offScreen)
                kept.push_back(pairs[j]);
        pairs = kept.data();
        count = static_cast<int>(kept.size());
    }

    // The set is written in place: room for the header and, at most, every
    // light plus the one that fades in again (grown by doubling).
    using Reference = const CulledLight*;
    const size_t offset = buffer.size();
    const size_t most = offset + sizeof(ObjectLightSet) + (count + 1) * sizeof(Reference);
    // All the room is reserved before `pixel` is taken, because the loop writes through that
    // pointer past the current size and a reallocation would leave it dangling.
    if (most > buffer.capacity())
        buffer.reserve(std::max(most, buffer.capacity() * 2));
    buffer.resize_uninitialized(offset + sizeof(ObjectLightSet));
    Reference* pixel = reinterpret_cast<Reference*>(buffer.data() + offset + sizeof(ObjectLightSet));
    int pixelCount = 0;
    // Vertex references wait here, since their place in the buffer depends on the final number of
    // pixel lights. The extra element gives room to shift a full list by one.
    Reference vertex[kMaxVertexLitLights + 1];
    int vertexCount = 0;

    ObjectLightSet header;
    // The eight best lights are used as they are; main light, ambient light and fades keep the
    // header's defaults.
    if (flags & kObjectLightVertexLit)
    {
        for (int j = 0; j < std::min(count, kMaxVertexLitLights); ++j)
            vertex[vertexCount++] = &set.lights[pairs[j].lightIndex];
    }
    else
    {
        const bool lightmapped = (flags & kObjectLightLightmapped) != 0;
        const bool noPixel = (flags & kObjectLightNoPixelLights) != 0;
        const uint32_t layerBit = 1u << (target.layer & 31u);
        const bool probes = UsesLightProbes(target.renderer, flags);
        // The set's main light serves this object only if its mask includes the layer and it has
        // no cookie; a mixed one is also refused when the object uses light probes. Otherwise the
        // loop below looks for a replacement.
        if (const CulledLight* main = set.GetMainLight(); main != nullptr && (main->cullingMask & layerBit) != 0 &&
                                                          !main->hasCookie && !(probes && main->lightmapMode == 1))
            header.mainLight = main;
        if (selection.ambient != nullptr && !probes)
            header.sh = *selection.ambient;
        // Index of the auto light that took the last free pixel place; it stays -1 while places
        // are left, and then nothing fades.
        int cut = -1;
        for (int j = 0; j < count; ++j)
        {
            const CulledLight& light = set.lights[pairs[j].lightIndex];
            // On a lightmapped object, a light with no part in the lightmaps may not be picked as
            // the replacement main light.
            const bool blocked = lightmapped && light.lightmapMode == 0;
            if (pairs[j].lightIndex == 0 && set.hasMainLight && !blocked && header.mainLight != nullptr)
                continue;
            // With no main light yet, the first suitable directional light in ranking order takes
            // the role and uses no pixel place.
            if (header.mainLight == nullptr && light.lightType == kLightDirectional &&
                light.renderMode != kLightRenderNotImportant && !light.hasCookie && !blocked)
            {
                header.mainLight = &light;
                continue;
            }
            const int maxPixel = selection.maxPixelLights;
            // Important lights are always per pixel, even beyond the limit, but they count towards
            // it. With a limit of 2 and one important light, one auto light still fits; with two
            // important lights none does.
            const bool perPixel = !noPixel && (light.renderMode == kLightRenderImportant ||
                                               (light.renderMode == kLightRenderAuto && pixelCount < maxPixel));
            if (perPixel)
            {
                pixel[pixelCount++] = &light;
                if (light.renderMode == kLightRenderAuto && pixelCount == maxPixel)
                    cut = j;
            }
            else if (lightmapped)
                continue;
            else if (light.lightType == kLightDirectional || vertexCount >= kMaxVertexLights)
                AccumulateLightIntoSH(target.worldBounds, light, header.sh, 1.0f);
            else
                vertex[vertexCount++] = &light;
        }
        // Gives the light at rank k a fade from its neighbours: 1 when it is as important as the
        // one before it, near 0 when the one after it is about to overtake it, so a swap is not
        // seen as a jump. Importances 10, 6 and 2 give 4 / 8.001, about 0.5. Across a gap of 1000
        // the render mode decides the order and the default fade stays. k needs a neighbour on
        // both sides.
        const auto fadeAt = [&](int k, float& fade) {
            const float a = pairs[k - 1].importance, b = pairs[k].importance, c = pairs[k + 1].importance;
            if (a - c < 1000.0f)
                fade = std::clamp((b - c) / (a - c + 0.001f), 0.0f, 1.0f);
        };
        int lastVertex = pixelCount + vertexCount - 1;
        // Read before the fading pixel light may join the vertex list, so that a list made of that
        // light alone gets no vertex fade.
        const bool hadVertexLights = vertexCount > 0;
        if (cut >= 1 && cut < count - 1)
        {
            fadeAt(cut, header.lastPixelLightFade);
            const CulledLight& faded = set.lights[pairs[cut].lightIndex];
            if (!lightmapped)
            {
                // The fading light also fades in as vertex or ambient light.
                if (faded.lightType == kLightDirectional)
                    AccumulateLightIntoSH(target.worldBounds, faded, header.sh, 1.0f - header.lastPixelLightFade);
                else
                {
                    // The fading light ranks above all vertex lights and goes in front. Copying
                    // from the back keeps the overlapping shift from overwriting entries not yet
                    // moved.
                    std::copy_backward(vertex, vertex + vertexCount, vertex + vertexCount + 1);
                    vertex[0] = &faded;
                    // A full list drops its last light: the one before it is
                    // now the last, and its ranking decides the fade.
                    if (vertexCount == kMaxVertexLights)
                        --lastVertex;
                    vertexCount = std::min(vertexCount + 1, kMaxVertexLights);
                }
            }
        }
        if (hadVertexLights && lastVertex >= 1 && lastVertex < count - 1)
            fadeAt(lastVertex, header.lastVertexLightFade);
        SphericalHarmonicsL2 probeLighting;
        // Added rather than assigned, because the loop may already have folded lights into
        // header.sh.
        if (probes && GetLightProbeSH(*target.renderer, target.worldBounds, probeLighting))
            header.sh += probeLighting;
        else if (probes && selection.ambient != nullptr)
            header.sh += *selection.ambient; // no probes to take the light from
    }

    header.pixelLightCount = pixelCount;
    header.vertexLightCount = vertexCount;
    // At most count + 1 references are kept, which is within the room reserved above. The buffer
    // therefore does not move, and the pixel references already in it stay valid.
    buffer.resize_uninitialized(offset + sizeof(ObjectLightSet) + (pixelCount + vertexCount) * sizeof(Reference));
    uint8_t* out = buffer.data() + offset;
    std::memcpy(out, &header, sizeof(header));
    // Only the header and the vertex references need copying; the pixel references were written in
    // place.
    std::memcpy(out + sizeof(header) + pixelCount * sizeof(Reference), vertex, vertexCount * sizeof(Reference));
    return static_cast<uint32_t>(offset);
}

// The plain counterpart of SelectObjectLights for vertex-lit drawing: a count and the first eight
// lights at most, without fades or ambient light. Returns the byte offset of the list.
uint32_t AppendVertexLitLights(ObjectLightBuffer& buffer, const LightPair* pairs, int count, const CulledLightSet& set)
{
    using Reference = const CulledLight*;
    // A negative count is taken as an empty list.
    const int n = std::clamp(count, 0, kMaxVertexLitLights);
    const size_t offset = buffer.size();
    buffer.resize_uninitialized(offset + sizeof(VertexLitLightList) + n * sizeof(Reference));
    VertexLitLightList header;
    header.count = n;
    std::memcpy(buffer.data() + offset, &header, sizeof(header));
    // Taken only after the resize, which may have moved the buffer.
    auto* references = reinterpret_cast<Reference*>(buffer.data() + offset + sizeof(header));
    for (int j = 0; j < n; ++j)
        references[j] = &set.lights[pairs[j].lightIndex];
    return static_cast<uint32_t>(offset);
}

namespace
{
// Light-renderer tests that are worth a job of their own.
constexpr uint64_t kLightPairsPerJob = 500;
constexpr int kMaxLightListJobs = 16;
// Materials with a higher render queue need per-object lights on every rendering path.
constexpr int kLastOpaqueQueue = 2500;

// What the jobs of one light-list build share. The set, the output arrays and `touched` belong to
// the caller and must outlive the jobs; the renderer list is a copy. Each job appends to its own
// pair array, so no locking is needed.
struct LightListJobData
{
    const CulledLightSet* set = nullptr;
    dynamic_array<uint32_t>* offsets = nullptr;
    dynamic_array<LightPair>* pairs = nullptr;
    uint8_t* touched = nullptr;
    PerRendererLightListInputs inputs;
    std::vector<LightListRenderer> renderers;
    std::vector<uint8_t> needsLights;
    // Where each renderer's lights start within its job's own array; the combine step turns this
    // into a position in the joined list.
    std::vector<uint32_t> scratchOffsets;
    JobBlockRange ranges[kMaxLightListJobs];
    uint32_t jobCount = 0;
    dynamic_array<LightPair> jobPairs[kMaxLightListJobs];
};

void PerRendererLightListJob(void* userData, uint32_t job)
{
    LightListJobData& data = *static_cast<LightListJobData*>(userData);
    const JobBlockRange& range = data.ranges[job];
    dynamic_array<LightPair>& pairs = data.jobPairs[job];
    // A guess of five lights per renderer that saves most reallocations; more still fit.
    pairs.reserve(size_t(range.indexCount) * 5);
    for (size_t i = size_t(range.startIndex); i < size_t(range.startIndex + range.indexCount); ++i)
    {
        data.scratchOffsets[i] = static_cast<uint32_t>(pairs.size());
        bool offScreen = false;
        // A renderer that needs no lights adds no pairs, so its start equals the next renderer's
        // start and its list is empty.
        if (data.needsLights[i])
        {
            const BaseRenderer& renderer = *data.renderers[i].renderer;
            const bool lightmapped = renderer.GetLightmapIndex(kStaticLightmap) < 0xFFFE;
            const bool noLightmap = !lightmapped && renderer.GetLightmapIndex(kDynamicLightmap) >= 0xFFFE;
            const int usage = renderer.GetLightProbeUsage();
            // Probes can light a renderer only when it has neither a static nor a dynamic lightmap
            // and the data its usage mode asks for exists.
            const bool probeLit = noLightmap && ((usage == 1 && data.inputs.hasProbeTetrahedra) ||
                                                 (usage == 2 && data.inputs.hasProbePositions));
            // Mixed lights are left out where the lightmap already holds them, and on any path but
            // 0 also where probes light the renderer.
            const bool skipMixed = lightmapped || (data.inputs.renderingPath != 0 && probeLit);
            offScreen = AppendRendererLights(renderer, *data.renderers[i].transform, *data.set, skipMixed, pairs);
        }
        // Written for every renderer, with 0 for those without lights, so the caller need not
        // clear the array.
        if (data.touched != nullptr)
            data.touched[i] = offScreen ? 1 : 0;
    }
}

// Joins the jobs' lists in job order. The lights of renderer i are then pairs[offsets[i]] up to,
// not including, pairs[offsets[i + 1]].
void PerRendererLightListCombine(void* userData)
{
    LightListJobData* data = static_cast<LightListJobData*>(userData);
    size_t total = 0;
    for (uint32_t job = 0; job < data->jobCount; ++job)
        total += data->jobPairs[job].size();
    dynamic_array<uint32_t>& offsets = *data->offsets;
    dynamic_array<LightPair>& pairs = *data->pairs;
    pairs.clear();
    pairs.reserve(total);
    offsets.resize_uninitialized(data->renderers.size() + 1);
    for (uint32_t job = 0; job < data->jobCount; ++job)
    {
        const JobBlockRange& range = data->ranges[job];
        // Pairs of the earlier jobs come first: if they left 7, a renderer that started at 2 in
        // this job now starts at 9.
        const uint32_t base = static_cast<uint32_t>(pairs.size());
        for (size_t i = size_t(range.startIndex); i < size_t(range.startIndex + range.indexCount); ++i)
            offsets[i] = data->scratchOffsets[i] + base;
        for (const LightPair& pair : data->jobPairs[job])
            pairs.push_back(pair);
    }
    // The extra last entry ends the last renderer's list, so readers need no special case for it.
    offsets[data->renderers.size()] = static_cast<uint32_t>(pairs.size());
    // The last use of the record; it also releases the jobs' own arrays.
    KYVEX_DELETE(data, kMemTempJobAlloc);
}
} // namespace

// Picks the block size so that a job does about 500 tests: 10 lights and 1000 renderers make 20
// jobs of 50 renderers. With no lights or no renderers it returns 1 instead of dividing by 0, and
// many lights on few renderers still leave at least one renderer per job.
uint64_t MinRenderersPerLightListJob(uint64_t renderers, uint64_t lights)
{
    const uint64_t jobs = (lights * renderers + kLightPairsPerJob - 1) / kLightPairsPerJob;
    return jobs == 0 ? 1 : std::max<uint64_t>(1, renderers / jobs);
}

// On paths 2 and 3 a renderer can do without its own light list only if every material has a
// sub-shader for that path and draws no later than queue 2500. One material that fails is enough
// to need the list; a renderer without materials needs none.
bool RendererNeedsPerObjectLights(const BaseRenderer& renderer, int renderingPath)
{
    if (renderingPath != 2 && renderingPath != 3)
        return true;
    const int pathEntry = renderingPath == 2 ? 3 : 4;
    for (int m = 0; m < renderer.GetMaterialCount(); ++m)
    {
        const Kyvex::Material* material = InstanceIDToObjectOfClass<Kyvex::Material>(renderer.GetMaterial(m));
        // A missing material is drawn with the default shader, so that shader's queue and
        // sub-shaders are judged instead.
        const Shader* shader = material != nullptr ? material->GetShader() : Shader::GetDefault();
        if (material != nullptr && material->GetEffectiveRenderQueue() > kLastOpaqueQueue)
            return true;
        if (material == nullptr && shader != nullptr && shader->GetRuntimeShader() != nullptr &&
            shader->GetRuntimeShader()->queue > kLastOpaqueQueue)
            return true;
        const Quillform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        // An entry of -1 means that the shader has no sub-shader for this path.
        if (runtime == nullptr || runtime->pathSubShader[pathEntry] == -1)
            return true;
    }
    return false;
}

// Builds the light lists of all the renderers, in jobs when there is a scheduler and otherwise
// before returning. With no renderers or no lights it returns at once and leaves `offsets`,
// `pairs` and the touched flags as they were. The set and the output arrays must stay in place
// until the fence is done.
void SchedulePerRendererLightLists(JobFence& fence, const PerRendererLightListInputs& inputs,
                                   const LightListRenderer* renderers, size_t count, const CulledLightSet& set,
                                   dynamic_array<uint32_t>& offsets, dynamic_array<LightPair>& pairs,
                                   uint8_t* touchedByOffscreenLights)
{
    if (count == 0 || set.lights.empty())
        return;
    LightListJobData* data = KYVEX_NEW(LightListJobData, kMemTempJobAlloc)();
    data->set = &set;
    data->offsets = &offsets;
    data->pairs = &pairs;
    data->touched = touchedByOffscreenLights;
    data->inputs = inputs;
    data->renderers.assign(renderers, renderers + count);
    data->needsLights.resize(count);
    // Materials and shaders are looked up here, on the calling thread, so that the jobs only read
    // a flag.
    for (size_t i = 0; i < count; ++i)
        data->needsLights[i] = RendererNeedsPerObjectLights(*renderers[i].renderer, inputs.renderingPath) ? 1 : 0;
    data->scratchOffsets.resize(count);
    const uint64_t minimum = MinRenderersPerLightListJob(count, set.lights.size());
    data->jobCount = ConfigureJobBlockRanges(data->ranges, count,
                                             static_cast<int32_t>(std::min<uint64_t>(minimum, INT32_MAX)));
    if (!IsJobSchedulerCreated())
    {
        for (uint32_t job = 0; job < data->jobCount; ++job)
            PerRendererLightListJob(data, job);
        PerRendererLightListCombine(data);
        return;
    }
    ScheduleJobForEach(fence, PerRendererLightListJob, data, data->jobCount, PerRendererLightListCombine);
}
