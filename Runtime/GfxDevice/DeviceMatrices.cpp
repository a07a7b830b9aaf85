/*
 * Keeps a device's three matrices for the length of a scope, and sets up a 0..1 projection with an
 * identity view; that setup leaves the world matrix alone, so a caller sets it separately if
 * needed.
 */
#include "Runtime/GfxDevice/DeviceMatrices.h"

#include "Runtime/GfxDevice/GfxDevice.h"

SavedDeviceMatrices::SavedDeviceMatrices(GfxDevice& device)
    : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
      m_Projection(device.GetProjectionMatrix())
{
}

SavedDeviceMatrices::~SavedDeviceMatrices()
{
  m_Device.SetProjectionMatrix(m_Projection);
  m_Device.SetViewMatrix(m_View);
  m_Device.SetWorldMatrix(m_World);
}

void LoadFullScreenOrthoMatrix(GfxDevice& device, float zNear, float zFar)
{
  Matrix4x4f projection;
  projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, zNear, zFar);
  device.SetProjectionMatrix(projection);
  Matrix4x4f identity;
  identity.SetIdentity();
  device.SetViewMatrix(identity);
}
