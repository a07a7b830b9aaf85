#pragma once
// The values of the engine-wide shader parameters that the device feeds to
// every GPU program: 116 vectors, 17 matrices and 24 texture environments,
// indexed by the built-in parameter numbers.
//
// Threading: owned by one device; used on the device's thread.
#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4.h"

constexpr int kBuiltinVectorCount = 116;
constexpr int kBuiltinMatrixCount = 17;
constexpr int kBuiltinTexEnvCount = 24;

// Indices the device base itself writes.
constexpr int kBuiltinVectorLightPosition0 = 8;   // eight light positions, 8..15
constexpr int kBuiltinVectorProjectionParams = 38;
constexpr int kBuiltinVectorLODFade = 60;
constexpr int kBuiltinVectorCameraWorldClipPlanes0 = 89; // six camera clip planes, 89..94
constexpr int kBuiltinMatrixProjection = 1;

struct BuiltinVector { float x, y, z, w; };

struct BuiltinTexEnv
{
  uint32_t textureID = 0;
  int32_t dimension = 5;
  uint64_t reserved[2] = {0, 0};
  int32_t firstIndex = -1;
  float scale[2] = {1, 1};
  float texelSize[2] = {1, 1};
  float offset[2] = {0, 0};
  int32_t lastIndex = -1;
};

class BuiltinShaderParamValues
{
public:
  BuiltinShaderParamValues();

  BuiltinVector& Vector(int index) { return m_Vectors[index]; }
  const BuiltinVector& Vector(int index) const { return m_Vectors[index]; }
  Matrix4x4f& Matrix(int index) { return m_Matrices[index]; }
  const Matrix4x4f& Matrix(int index) const { return m_Matrices[index]; }
  BuiltinTexEnv& TexEnv(int index) { return m_TexEnvs[index]; }

private:
  BuiltinVector m_Vectors[kBuiltinVectorCount];
  Matrix4x4f m_Matrices[kBuiltinMatrixCount];
  BuiltinTexEnv m_TexEnvs[kBuiltinTexEnvCount];
};
