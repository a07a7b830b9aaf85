#pragma once
// The fixed-depth matrix stacks behind the script calls that save and
// restore the device's world, view and projection matrices (GL.PushMatrix,
// GL.PopMatrix). Each stack holds at most 15 saved matrices; overflow and
// underflow are logged and change nothing. Main thread only.
#include "Runtime/Foundation/Math/Matrix4x4.h"

class GfxDevice;

class MatrixStack
{
public:
  static constexpr int kMaxDepth = 16;

  MatrixStack() { Reset(); }
  // Depth 1, slot 0 the identity.
  void Reset();
  // Stores the matrix in slot depth - 1 and deepens the stack; logs "Matrix
  // stack full depth reached" at full depth.
  void Push(const Matrix4x4f& matrix);
  // Logs "Matrix stack empty" at depth 1.
  void Pop();
  const Matrix4x4f& GetMatrix() const { return m_Matrices[m_Depth - 1]; }
  int GetDepth() const { return m_Depth; }

private:
  Matrix4x4f m_Matrices[kMaxDepth];
  int m_Depth = 1;
};

// The world, view and projection stacks of the script calls.
MatrixStack& GetWorldMatrixStack();
MatrixStack& GetViewMatrixStack();
MatrixStack& GetProjectionMatrixStack();

// Saves the device's view, world and projection matrices on their stacks.
void PushDeviceMatrices(GfxDevice& device);
// Pops the world, view and projection stacks, then sets the device's view,
// world and projection matrices from their current matrices.
void PopDeviceMatrices(GfxDevice& device);
