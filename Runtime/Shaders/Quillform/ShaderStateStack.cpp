/*
 * Holds the one process-wide state stack and starts up and cleans up the keyword registry, the tag
 * registry and that stack together.
 */
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"

#include "Runtime/Foundation/Init/InitRegistry.h"

namespace Quillform
{
namespace
{
ShaderStateStack* gStateStack = nullptr;

// After the property-name registry (order 0): the default state interns names.
int sRegistered = RegisterInitAndCleanupStatic(0, &InitializeQuillform, &CleanupQuillform, 1, nullptr);
} // namespace

ShaderStateStack* GetShaderStateStack() { return gStateStack; }

std::string& CurrentShaderName()
{
  static std::string name;
  return name;
}

void InitializeQuillform(void*)
{
  InitializeShaderKeywords();
  InitializeShaderTags();
  // A repeated start-up keeps the existing stack and its contents.
  if (gStateStack == nullptr)
    gStateStack = new ShaderStateStack();
}

void CleanupQuillform(void*)
{
  delete gStateStack;
  gStateStack = nullptr;
  CleanupShaderKeywords();
  CleanupShaderTags();
  CurrentShaderName().clear();
  // clear() alone may keep the buffer of this function-local static.
  CurrentShaderName().shrink_to_fit();
}
} // namespace Quillform
