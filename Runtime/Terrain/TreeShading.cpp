/*
 * Works out how one near mesh tree looks this frame and writes it to the tree's own property
 * block. ShadeMeshTree drives the rest: camera distance gives a fade, the wind zones over the
 * tree's scaled box give a wind, and both feed the bend matrix. The same fade sets the squash and
 * the shadow flags, so the three change together.
 */
#include "Runtime/Terrain/TreeShading.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Terrain/GradientNoise.h"
#include "Runtime/Terrain/TreeInstanceRenderers.h"
#include "Runtime/Terrain/Wind/WindZone.h"

namespace TreeShadingDetail
{
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

struct Names
{
    int32_t bend = FastPropertyName::GetOrCreateIndex("_TerrainEngineBendTree");
    int32_t color = FastPropertyName::GetOrCreateIndex("_TreeInstanceColor");
    int32_t scale = FastPropertyName::GetOrCreateIndex("_TreeInstanceScale");
    int32_t squashNormal = FastPropertyName::GetOrCreateIndex("_SquashPlaneNormal");
    int32_t squashAmount = FastPropertyName::GetOrCreateIndex("_SquashAmount");
    int32_t wind = FastPropertyName::GetOrCreateIndex("_Wind");
};
const Names& GetNames()
{
    static const Names names;
    return names;
}

// A lightmap value of 255 keeps the colour exact and 0 gives 0. Colour 200 with lightmap 127 is
// 200 * 128 >> 8 = 100, returned as 100 / 255.
float Channel(uint8_t color, uint8_t lightmap) { return float((unsigned(color) * (unsigned(lightmap) + 1)) >> 8) / 255.0f; }
} // namespace TreeShadingDetail

float MeshTreeFade(float crossFade, float fadeEnd, float sqrDistanceToCamera)
{
    // Guards the division below; fadeEnd is then ignored and the fade is 1 at any distance.
    if (std::fabs(crossFade) <= 1e-6f)
        return 1.0f;
    // With fadeEnd 50 and crossFade 10, a tree at 47.5 has x = 0.25 and fade 0.15625; up to 40 the
    // fade is 1, from 50 on it is 0.
    const float x = std::clamp((fadeEnd - std::sqrt(sqrDistanceToCamera)) / crossFade, 0.0f, 1.0f);
    return 3 * x * x - 2 * x * x * x;
}

ColorRGBAf MeshTreeColor(const TreeInstance& instance)
{
    using TreeShadingDetail::Channel;
    const ColorRGBA32 c = instance.color, l = instance.lightmapColor;
    return ColorRGBAf(Channel(c.r, l.r), Channel(c.g, l.g), Channel(c.b, l.b), Channel(c.a, l.a));
}

Matrix4x4f MeshTreeBendMatrix(const Vector3f& worldPosition, const Vector4f& wind, float fade, float bendFactor,
                              float time)
{
    using TreeShadingDetail::kDegreesToRadians;
    const float length = std::sqrt(wind.x * wind.x + wind.z * wind.z);
    const bool leans = length > 1e-5f;
    // Horizontal axis at right angles to the wind: wind along +z gives the x axis. Near-still air
    // has no usable direction, and strength 0 then makes the lean angle 0 whatever the axis.
    const Vector3f axis = leans ? Vector3f(wind.z / length, 0, -wind.x / length) : Vector3f(wind.z, 0, 1);
    const float strength = leans ? length : 0.0f;
    const float nx = GradientNoise2D(worldPosition.x * 0.22f - time * 4.7f, worldPosition.x * 9.005f);
    const float nz = GradientNoise2D(worldPosition.z * 0.22f - time * 4.3f, worldPosition.z * 9.005f);
    // Scales every angle below, so at fade 0 the tree stands unrotated.
    const float k = fade * bendFactor;
    const Quaternionf sway = EulerToQuaternion(Vector3f(k * kDegreesToRadians * wind.w * ((nx + 0.69f) / 1.483f * 0.7f), 0,
                                                        k * kDegreesToRadians * wind.w * ((nz + 0.69f) / 1.483f * 0.5f)));
    const Quaternionf lean = AxisAngleToQuaternion(axis, k * 7 * kDegreesToRadians * strength);
    Matrix4x4f matrix;
    QuaternionToMatrix4x4(lean * sway, matrix);
    return matrix;
}

void ShadeMeshTree(LegacyTreeInstanceRenderer& renderer, const TreeInstance& instance,
                   const TreePrototypeData& prototype, const TreePlacement& placement, const MeshTreeShadingFrame& frame)
{
    const TreeShadingDetail::Names& names = TreeShadingDetail::GetNames();
    const float fade = MeshTreeFade(frame.crossFade, frame.fadeEnd, instance.sqrDistanceToCamera);
    const Vector3f world = placement.WorldPosition(instance);
    const Vector3f& e = prototype.bounds.m_Extent;
    const AABB box(world, Vector3f(instance.widthScale * e.x, instance.heightScale * e.y, instance.widthScale * e.z));
    const Vector4f wind = SumWindZoneForces(box);
    const Matrix4x4f bend = MeshTreeBendMatrix(world, wind, fade, prototype.bendFactor, frame.time);
    const ColorRGBAf color = MeshTreeColor(instance);

    ShaderPropertyBlock& block = renderer.GetShadingProperties();
    block.Clear();
    block.AddMatrix(names.bend, bend.m_Data);
    const float colorValue[4] = {color.r, color.g, color.b, color.a};
    block.AddColor(names.color, colorValue);
    const float scale[4] = {instance.widthScale * prototype.scale.x, instance.heightScale * prototype.scale.y,
                            instance.widthScale * prototype.scale.z, 1};
    block.AddVector(names.scale, scale);
    const Vector3f& f = frame.cameraForward;
    const float squash[4] = {f.x, f.y, f.z, prototype.billboardWidth * instance.widthScale * 0.5f * frame.imposterFade};
    block.AddVector(names.squashNormal, squash);
    // Runs from 1 at full fade down to 0.04 at fade 0, so the amount stays above zero.
    block.AddFloat(names.squashAmount, fade + (1 - fade) * 0.04f);
    const float windValue[4] = {wind.x, wind.y, wind.z, wind.w};
    block.AddVector(names.wind, windValue);
    block.ComputeHash();
    // The comparison with 1 works because the smooth step is exactly 1 at x = 1.
    renderer.SetShadows(fade >= 1 ? 1 : 0, fade >= 1);
}
