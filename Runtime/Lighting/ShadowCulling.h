#pragma once
// What the shadow code knows of the camera being culled, built once per
// camera cull that renders realtime shadows and copied whole into every
// shadow-map job: the camera's matrices and frustum, its per-layer cull
// distances, and the shadow range (a sphere for stable fit, otherwise the
// frustum with its far plane at the shadow distance). The shadow-caster
// kernels of scene culling read it.
//
// Threading: plain data; written on the main thread before the jobs that
// read it start. Ownership: the camera's culling results own it; the
// pointers are views.
#include <cstdint>

#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"

class Camera;
class Shader;
struct SceneCullingParameters;

struct CameraShadowCullInfo
{
    Camera* camera = nullptr;
    Matrix4x4f shadowInvViewProj;
    Matrix4x4f shadowViewProj; // the view-projection that bounds shadows
    Matrix4x4f worldToClip;    // the camera's own
    Vector3f eyePos;
    Vector3f viewDir;          // unit; zero for a degenerate camera axis
    float viewWidth = 0.0f, viewHeight = 0.0f; // pixel rectangle
    float layerCullDistances[32] = {}; // the camera's, 0 = none
    bool layerCullSpherical = false;
    float farPlaneBase = 0.0f; // distance term of the view-aligned plane through the eye
    Plane cullPlanes[6];       // left, right, bottom, top, near, far (at the far clip)
    Plane shadowCullPlanes[6]; // the same with the far plane at the shadow distance
    Vector3f sphereCenter;     // the shadow sphere
    float sphereRadius = 0.0f, sphereRadiusSq = 0.0f;
    int32_t useSphere = 0;     // 1: the shadow sphere bounds shadows (stable fit)
    float shadowDistance = 0.0f; // min(quality shadow distance, far clip)
    float projNear = 0.0f, projFar = 0.0f;
    float shadowDistanceRatio = 0.0f; // shadowDistance / projFar
    const SceneCullingParameters* sceneCullParams = nullptr;
    Shader* replacementShader = nullptr;
    int32_t replacementTag = -1;
};

// The camera as the shadow code reads it (Lighting stands below the
// camera, which fills this in).
struct CameraShadowCullSource
{
    Camera* camera = nullptr;
    Matrix4x4f cameraToWorld, worldToCamera;
    Matrix4x4f projection;          // the camera's projection as it renders
    bool implicitProjection = true; // the projection follows the camera's own fields
    bool orthographic = false;
    float fieldOfView = 60.0f, aspect = 1.0f, orthographicSize = 5.0f;
    float nearClip = 0.3f, farClip = 1000.0f;
    Vector3f eyePos;
    float viewWidth = 0.0f, viewHeight = 0.0f;
    const float* layerCullDistances = nullptr; // 32, or null for none
    bool layerCullSpherical = false;
    float qualityShadowDistance = 0.0f;
    bool stableFit = true; // the quality level's shadow projection is 1
    Shader* replacementShader = nullptr;
    int32_t replacementTag = -1;
    const SceneCullingParameters* sceneCullParams = nullptr;
};

// Fills `info` for one camera cull: the shadow distance, the projection's
// own near and far, the view-projection that bounds shadows (the camera's
// implicit projection when its own is oblique or otherwise custom), the
// culling planes with the far plane at the far clip and at the shadow
// distance, and the shadow sphere of a stable fit.
void PrepareCameraShadowCulling(const CameraShadowCullSource& source, CameraShadowCullInfo& info);

// The planes that bound what may cast a shadow into the view: inside is
// where dot(normal, p) + distance >= 0.
struct ShadowCasterCullPlanes
{
    static constexpr int kMaxPlanes = 10;
    Plane planes[kMaxPlanes];
    int32_t count = 0;
};

// The caster planes of one light from the camera's six planes (left, right,
// bottom, top, near, far, facing inside) and the inverse of the matrix they
// came from: the planes facing the light, then planes through the frustum
// edges where the lit side turns to the unlit side (the silhouette seen
// from the light). `lightVector` is a directional light's direction, else
// the light's position. A plane whose `skipFlags` entry is set is left out
// (null: none). For a perspective camera the edge points are pulled along
// their eye rays by `nearFraction` (points on the near side) or
// `farFraction` (far side). At most ten planes are made.
void BuildShadowCasterCullPlanes(bool orthographic, const Plane (&cameraPlanes)[6], const Matrix4x4f& invViewProj,
                                 const Vector3f& eyePos, int lightType, const Vector3f& lightVector,
                                 ShadowCasterCullPlanes& out, const bool* skipFlags, float nearFraction,
                                 float farFraction);
// The same with the light vector taken from the light's local-to-world
// matrix (directional: its forward axis; others: its position), nothing skipped.
void BuildLightShadowCasterCullPlanes(bool orthographic, const Plane (&cameraPlanes)[6],
                                      const Matrix4x4f& invViewProj, const Vector3f& eyePos, int lightType,
                                      const Matrix4x4f& lightToWorld, ShadowCasterCullPlanes& out,
                                      float nearFraction, float farFraction);

// Whether realtime shadows can be drawn: the device samples shadow maps
// natively or renders depth textures, renders to textures, cube maps and
// any size, the quality level's shadows are on, and (when asked) its shadow
// distance is above 0.
bool ShadowsSupported(bool requireDistance);

struct ShadowCascadeData;
class AABB;

// The cascades each caster of a directional light draws into: bit k of
// masks[i] is set when caster i may throw a shadow into cascade k. Masks
// start with every cascade's bit. With a stable fit a caster leaves a
// cascade whose sphere it cannot reach, seen along the light; with more
// than one cascade it also leaves a cascade whose slice of the view (its
// caster planes) it lies wholly outside. One cascade with a close fit
// leaves every mask as it is. Invalid cascades keep their bits.
void ComputeCasterCascadeMasks(const AABB* casterBounds, int32_t* masks, int casterCount,
                               const ShadowCascadeData* cascades, int cascadeCount, const Quaternionf& lightRotation,
                               const Vector3f& lightDirection, const CameraShadowCullInfo& cullInfo,
                               bool orthographic, float cameraNearClip, bool stableFit);

// One block of one node list handed to the occlusion module's caster test:
// the module writes the indices (within the list) of the block's nodes that
// may cast into `indices` from the block's start.
struct OcclusionShadowCullingRecord
{
    int32_t listIndex = 0;        // the node list (0: the static objects)
    int32_t* indices = nullptr;   // the list's index array
    const void* workBuffer = nullptr; // the light's shadow-caster work buffer
    const AABB* bounds = nullptr; // the list's node bounds (lists 1 to 4)
};
