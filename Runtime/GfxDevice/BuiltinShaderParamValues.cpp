/*
 * Starts vectors and matrices at zero, so matrices aren't identity until written; texture
 * environments keep their member defaults.
 */
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"

#include <cstring>

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
  std::memset(m_Vectors, 0, sizeof(m_Vectors));
  for (Matrix4x4f& matrix : m_Matrices)
    std::memset(matrix.m_Data, 0, sizeof(matrix.m_Data));
  // Vertex-light positions start as directions along +x.
  for (int i = 0; i < 8; ++i)
    m_Vectors[kBuiltinVectorLightPosition0 + i].x = 1.0f;
}
