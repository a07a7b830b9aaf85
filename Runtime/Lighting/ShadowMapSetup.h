#pragma once
// The decisions taken on the main thread before a light's shadow map is
// rendered: its resolution level, size and render-texture format within the
// device's limits and video-memory budget, the cascade split distances of a
// directional light, and the fixed matrices of spot and point lights.
//
// Threading: plain functions of their arguments; any thread.
#include <cstdint>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Math/Vector3.h"

// Render-texture formats a shadow map may use.
constexpr int kShadowMapFormatARGB32 = 0;    // packed 8-bit point shadows
constexpr int kShadowMapFormatDepth = 1;
constexpr int kShadowMapFormatShadowMap = 3; // hardware depth comparison
constexpr int kShadowMapFormatRGFloat = 12;
constexpr int kShadowMapFormatRFloat = 14;
constexpr int kShadowMapFormatRHalf = 15;

// The resolution level 0..3 of a light: its own when set (not -1), else the
// quality level's. A stored level outside -1..3 is clamped to 0..3, so the
// size shift (3 - level) is never negative.
int GetLightShadowResolution(int lightResolution, int qualityResolution);

// What the size and format depend on.
struct ShadowMapSizeInputs
{
    int lightType = 1;                            // spot 0, directional 1, point 2
    float viewWidth = 0.0f, viewHeight = 0.0f;    // the camera's pixel rectangle
    float lightScreenWidth = 0.0f, lightScreenHeight = 0.0f; // the light's screen rectangle, viewport fractions
    int resolutionLevel = 3;                      // GetLightShadowResolution
    int cascadeCount = 1;
    // The device.
    float videoMemoryMB = 512.0f;
    int64_t usedTextureBytes = 0; // texture memory in use now
    int maxRenderBufferSize = 4096;
    int maxCubeMapSize = 4096;
    bool hasRenderToCubemap = true;
    bool hasNativeShadowMap = true;
    bool prefersPackedPointShadows = false;       // point shadows in 8-bit RGBA
    const bool* supportsRenderTextureFormat = nullptr; // by format; null: all
};

struct ShadowMapSize
{
    bool valid = false; // false: the light gets no shadow map
    int width = 0, height = 0;
    int format = kShadowMapFormatShadowMap;
    bool isCube = false;
};

// The map's size and format: a power of two fitted to the view (directional
// lights) or the light's screen size (spot and point lights), raised to 32
// (directional) or 16, capped by the video-memory class and the device, and
// halved while the map would take 30 % or more of the free video memory.
// Invalid when no format fits or the map ends below 5 texels a side.
ShadowMapSize ComputeShadowMapSize(const ShadowMapSizeInputs& inputs);

// The cascade splits of a light: splitDistances[0] = near,
// splitDistances[n] = shadowDistance, fractions 0 and 1, the inner ones from
// the quality level's split (two cascades) or splits (four), and every slot
// after n continuing by a factor 1.01.
struct ShadowCascadeSplits
{
    int cascadeCount = 1;
    float splitDistances[5] = {};
    float splitFractions[5] = {};
};
ShadowCascadeSplits ComputeShadowCascadeSplits(int cascadeCount, float nearClip, float shadowDistance,
                                               float cascade2Split, const Vector3f& cascade4Split);

// Clip space to texture space: scale 0.5 and offset 0.5 on x, y and z.
Matrix4x4f GetClipToShadowTextureMatrix();

// A spot light's view (its world-to-local without scale, z flipped), its
// projection (the spot angle, near 0.04 x range, far range) and the
// world-to-shadow-texture matrix of the two.
struct SpotShadowMatrices
{
    Matrix4x4f view, projection, worldToShadow;
};
SpotShadowMatrices ComputeSpotShadowMatrices(const Vector3f& position, const Quaternionf& rotation,
                                             float spotAngleDegrees, float range);

// The six cube faces of a point light: the views, the projections (90
// degrees, near min(0.01, 0.01 x range), far 1.01 x range) and each face's
// view direction.
struct CubeShadowMatrices
{
    Matrix4x4f views[6], projections[6];
    Vector3f faceDirections[6];
};
CubeShadowMatrices ComputeCubeShadowMatrices(const Vector3f& position, float range);

// One cascade of a directional light's map.
struct ShadowCascadeData
{
    bool valid = false;
    Matrix4x4f shadowCameraMatrix; // columns: light x, y, z axes and eye position
    Matrix4x4f view, projection, viewProjection, worldToShadowTexture;
    Vector3f sphereCentre;
    float sphereRadius = -1e9f;
    float texelSizeX = 0.0f, texelSizeY = 0.0f; // world units per texel
    float splitNear = 0.0f, splitFar = 0.0f;    // view distances
    float orthoNear = 0.0f, orthoFar = 0.0f;
};

// What the cascades of a directional light are fitted to.
struct DirectionalCascadeInputs
{
    Quaternionf lightRotation;
    ShadowCascadeSplits splits;
    int width = 0, height = 0;   // the whole map
    float shadowDistance = 0.0f; // D
    float projNear = 0.0f, projFar = 0.0f; // N, F
    bool stableFit = true;       // the quality level's shadow projection is 1
    float sphereFactor = 0.0f;   // t of the shadow sphere (stable fit)
    Matrix4x4f implicitProjection; // the camera's own projection for N and F (stable fit)
    Matrix4x4f cameraToWorld;      // stable fit
    Matrix4x4f shadowInvViewProj;  // the inverse of the view-projection that bounds shadows (close fit)
    MinMaxAABB casterBounds, visibleBounds;
    float nearPlaneOffset = 0.0f; // the quality level's shadow near-plane offset
};

// The cascades and the atlas matrices of a directional light. With a
// stable fit each cascade's slice of the view is bounded by a sphere; with
// a close fit by the slice clipped to visibleBounds and extruded towards
// the light (a slice with nothing drawn is invalid). The cascade's
// rectangle is snapped to whole texels; cascades sit side by side (two)
// or in a 2 x 2 grid (four), numbered row by row. An empty casterBounds or
// a shadow distance not beyond the near plane leaves every cascade
// invalid; a cascade of zero (or not finite) texel size is invalid too.
// Slots without a valid cascade repeat the lowest valid cascade's matrix.
// Returns the number of cascades computed.
int ComputeDirectionalCascades(const DirectionalCascadeInputs& inputs, ShadowCascadeData (&cascades)[4],
                               Matrix4x4f (&worldToShadow)[4], Vector4f (&splitSpheres)[4]);
