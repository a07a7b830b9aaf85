/*
 * Creates the one global shader state on first use and ties its property sheet to engine start-up
 * and clean-up, through callbacks registered by a static initialiser.
 */
#include "Runtime/Shaders/GlobalShaderState.h"

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Shaders/PropertySheet.h"

namespace
{
int sRegistered = RegisterInitAndCleanupStatic(0, &InitializeGlobalPropertySheet, &CleanupGlobalPropertySheet, -1,
                                               nullptr);
}

GlobalShaderState& GetGlobalShaderState()
{
  static GlobalShaderState state;
  return state;
}

void InitializeGlobalPropertySheet(void*)
{
  GlobalShaderState& state = GetGlobalShaderState();
  // A repeated start-up keeps the existing sheet but still empties the keywords.
  if (state.properties == nullptr)
    state.properties = new Quillform::PropertySheet;
  state.keywords.Reset();
}

void CleanupGlobalPropertySheet(void*)
{
  GlobalShaderState& state = GetGlobalShaderState();
  if (state.properties != nullptr)
    state.properties->Release();
  state.properties = nullptr;
}
