#pragma once
// A render setting of a pass as written in the shader: a literal float or a
// property read when the pass is applied. Enumerations travel as the float
// of their code. Settings are never stored resolved.
#include <cstdint>

#include "Runtime/Shaders/FastPropertyName.h"

namespace Quillform
{
struct PassStateValue
{
  float value = 0.0f;
  int32_t property = kPropertyNameNotInitialised; // -1: `value` is the literal

  static PassStateValue Literal(float literal) { return {literal, kPropertyNameNotInitialised}; }
  static PassStateValue Property(int32_t name) { return {0.0f, name}; }
  bool IsProperty() const { return property != kPropertyNameNotInitialised; }
  bool operator==(const PassStateValue& other) const = default;
};

// A colour setting: four components, or a whole-colour property (then the
// components are literal 0).
struct StateColor
{
  PassStateValue components[4];
  int32_t property = kPropertyNameNotInitialised;
  bool operator==(const StateColor& other) const = default;
};
} // namespace Quillform
