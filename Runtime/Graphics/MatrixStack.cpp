/*
 * Keeps three process-wide matrix stacks and copies the device's matrices to and from them.
 * PushDeviceMatrices and PopDeviceMatrices move all three together, so their depths stay equal as
 * long as nothing else pushes or pops one alone.
 */
#include "Runtime/Graphics/MatrixStack.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"

void MatrixStack::Reset()
{
  m_Depth = 1;
  m_Matrices[0].SetIdentity();
}

void MatrixStack::Push(const Matrix4x4f& matrix)
{
  // The last accepted push is at depth 15: it fills slot 14 and leaves the depth at 16.
  if (m_Depth >= kMaxDepth)
  {
    ErrorString("Matrix stack full depth reached");
    return;
  }
  m_Matrices[m_Depth - 1] = matrix;
  ++m_Depth;
}

void MatrixStack::Pop()
{
  if (m_Depth <= 1)
  {
    ErrorString("Matrix stack empty");
    return;
  }
  // The slot now on top is the one the matching Push filled, so GetMatrix returns the saved
  // matrix.
  --m_Depth;
}

MatrixStack& GetWorldMatrixStack()
{
  static MatrixStack stack;
  return stack;
}

MatrixStack& GetViewMatrixStack()
{
  static MatrixStack stack;
  return stack;
}

MatrixStack& GetProjectionMatrixStack()
{
  static MatrixStack stack;
  return stack;
}

void PushDeviceMatrices(GfxDevice& device)
{
  GetViewMatrixStack().Push(device.GetViewMatrix());
  GetWorldMatrixStack().Push(device.GetWorldMatrix());
  GetProjectionMatrixStack().Push(device.GetProjectionMatrix());
}

void PopDeviceMatrices(GfxDevice& device)
{
  GetWorldMatrixStack().Pop();
  GetViewMatrixStack().Pop();
  GetProjectionMatrixStack().Pop();
  // Runs even when the pops found empty stacks; the device then receives whatever slot 0 holds.
  device.SetViewMatrix(GetViewMatrixStack().GetMatrix());
  device.SetWorldMatrix(GetWorldMatrixStack().GetMatrix());
  device.SetProjectionMatrix(GetProjectionMatrixStack().GetMatrix());
}
