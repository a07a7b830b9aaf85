#include "Runtime/Shaders/GlobalShaderState.h"

GlobalShaderState& GetGlobalShaderState()
{
  static GlobalShaderState state;
  return state;
}
