#pragma once
// Per-tree shading of near mesh trees. Their mesh is shared and their
// matrix a pure translation, so what differs per tree goes through the
// renderer's own property block, once per frame: a bend matrix that sways
// the tree in the wind of the zones, its tint and scale, and the squash
// towards the camera while it cross-fades into its billboard. A tree in the
// cross-fade neither casts nor receives shadows.
//
// Threading: main thread (the tree renderer during culling).
#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Terrain/TreeBillboards.h"

class LegacyTreeInstanceRenderer;

// What all mesh trees of one frame share.
struct MeshTreeShadingFrame
{
    float time = 0.0f; // seconds since the level was loaded
    float crossFade = 0.0f, fadeEnd = 0.0f;
    Vector3f cameraForward{0, 0, 1};
    float imposterFade = 1.0f; // the imposter's second fade value, 1 without an imposter
};

// 1 without a cross-fade; else the smooth step of (fadeEnd - distance) / crossFade.
float MeshTreeFade(float crossFade, float fadeEnd, float sqrDistanceToCamera);
// Colour times (lightmap colour + 1) / 256 per 8-bit channel, as 0..1.
ColorRGBAf MeshTreeColor(const TreeInstance& instance);
// The rotation that sways a tree at `worldPosition` in `wind` (x, y, z and
// turbulence w) at `time`, scaled by fade x bend factor.
Matrix4x4f MeshTreeBendMatrix(const Vector3f& worldPosition, const Vector4f& wind, float fade, float bendFactor,
                              float time);
// Fills the renderer's block and its shadow flags for instance `instance`.
void ShadeMeshTree(LegacyTreeInstanceRenderer& renderer, const TreeInstance& instance,
                   const TreePrototypeData& prototype, const TreePlacement& placement, const MeshTreeShadingFrame& frame);
