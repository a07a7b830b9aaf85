#include "Runtime/Shaders/BuiltinParamNames.h"

namespace
{
BuiltinParamNameHooks& Hooks()
{
  static BuiltinParamNameHooks hooks;
  return hooks;
}
} // namespace

void SetBuiltinParamNameHooks(const BuiltinParamNameHooks& hooks) { Hooks() = hooks; }

const BuiltinParamNameHooks& GetBuiltinParamNameHooks() { return Hooks(); }
