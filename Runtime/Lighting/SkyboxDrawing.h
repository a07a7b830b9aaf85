#pragma once
// Drawing a sky around a camera: a six-sided cube for sky materials whose
// active sub-shader has exactly six passes (one face per pass), and a
// subdivided sphere for every other sky material (its ALWAYS, VERTEX and
// FORWARDBASE passes). The sky is drawn at the camera's position, scaled
// out to ten times the far clip, with a projection that has no far plane,
// so no part of it is ever clipped away.
//
// The camera is described by value (this library sits below the camera);
// the camera module fills its render service with a call of DrawSkybox.
//
// Ownership: the two vertex buffers are made on first use and live until
// ReleaseSkyboxResources. Threading: main thread.
#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector3.h"

class GfxDevice;
namespace Kyvex
{
class Material;
}

// What the sky needs of the camera it is drawn for.
struct SkyboxView
{
    Vector3f position;
    float nearClip = 0.3f, farClip = 1000.0f;
    bool orthographic = false;
    // The eyes' own matrices stay; only the world matrix is set.
    bool stereo = false;
    // The camera's projection rebuilt for a near plane of 0.01 x nearClip
    // (perspective cameras only; an orthographic sky ignores it).
    Matrix4x4f projectionWithNear;
    // The sun's direction only, its colour black (realtime GI samples the
    // sky so).
    bool blackSun = false;
};

// The projection the sky is drawn with: an orthographic camera's is a
// 90-degree frustum whatever its size, a perspective camera's is its own
// for the near plane 0.01 x nearClip; neither has a far plane.
Matrix4x4f SkyboxProjection(const SkyboxView& view);

// Draws `material` as the sky of `view` on the current device; nothing for
// a null material. A six-sided sky draws only its pass `onlySide` when that
// is 0..5 (one side, on its own face), every side otherwise. The device's
// world, view and projection matrices are put back afterwards.
void DrawSkybox(Kyvex::Material* material, const SkyboxView& view, int onlySide = -1);
// The light a sky pass sees: the sun's direction and colour (none: towards
// -z, black), no vertex lights, an ambient probe of zero.
void SetupSkyboxLighting(GfxDevice& device);
// Frees both vertex buffers (a later draw makes them again).
void ReleaseSkyboxResources();

// The sphere's triangles, three unit vectors each (for tests).
const float* GetSkyboxSphereVertices(uint32_t& vertexCount);
// Whether either vertex buffer exists now (none before the first draw and
// after a release; for tests).
bool HasSkyboxResources();
