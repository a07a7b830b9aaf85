#pragma once
// Helpers for code that draws outside the camera's matrices (warm-up
// draws, full-screen passes): a scope that puts the device's world, view and
// projection matrices back as they were, and the full-screen orthographic
// setup.
//
// Threading: the device's thread.
#include "Runtime/Foundation/Math/Matrix4x4.h"

class GfxDevice;

// Remembers the device's world, view and projection matrices; the
// destructor restores projection, view and world, in that order.
class SavedDeviceMatrices
{
public:
  explicit SavedDeviceMatrices(GfxDevice& device);
  ~SavedDeviceMatrices();
  SavedDeviceMatrices(const SavedDeviceMatrices&) = delete;
  SavedDeviceMatrices& operator=(const SavedDeviceMatrices&) = delete;

private:
  GfxDevice& m_Device;
  Matrix4x4f m_World, m_View, m_Projection;
};

// An orthographic projection of 0..1 in x and y between `zNear` and `zFar`,
// with an identity view matrix.
void LoadFullScreenOrthoMatrix(GfxDevice& device, float zNear, float zFar);
