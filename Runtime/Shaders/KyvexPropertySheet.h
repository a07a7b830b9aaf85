#pragma once
// KyvexPropertySheet: a material's saved property values, as authored (gamma
// space) and serialized with it: texture environments, floats and colours,
// each an ordered map keyed by interned property name. Entries are added by
// reading, by the shader's declared defaults at every sheet rebuild and by
// copies, and only removed by a reset, so a material keeps the values of
// properties its current shader no longer declares.
//
// Threading: owned by its material; main thread (reads may run on the
// loading thread before the material is published).
#include <cstdint>
#include <map>

#include "Runtime/Foundation/Color/Color.h"

struct KyvexTexEnv
{
  float scale[2] = {1, 1};
  float offset[2] = {0, 0};
  int32_t texture = 0; // instance ID of the texture, 0 for none

  bool operator==(const KyvexTexEnv&) const = default;
};

struct KyvexPropertySheet
{
  std::map<int32_t, KyvexTexEnv> m_TexEnvs;
  std::map<int32_t, float> m_Floats;
  std::map<int32_t, ColorRGBAf> m_Colors;

  void Clear()
  {
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
  }
  // Adds copies of the other's entries whose names this sheet lacks.
  void MergeFrom(const KyvexPropertySheet& other)
  {
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
  }
};
