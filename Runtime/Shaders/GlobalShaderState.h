#pragma once
// The process-wide state handed to every pass application: the global set
// of enabled shader keywords (render loops and the script functions that
// enable or disable a keyword change it) and the global property sheet that
// every property lookup falls back to. The sheet is created by an engine
// start-up callback and released by the matching clean-up.
//
// Threading: main thread only.
// Ownership: the state holds one reference to its sheet.
#include "Runtime/Shaders/ShaderKeywords.h"

namespace Quillform
{
class PropertySheet;
}

struct GlobalShaderState
{
  ShaderKeywordSet keywords;
  Quillform::PropertySheet* properties = nullptr;
};

GlobalShaderState& GetGlobalShaderState();
// The start-up and clean-up of the global sheet (registered with the
// engine's init registry; callable directly). Keywords start empty.
void InitializeGlobalPropertySheet(void* userData = nullptr);
void CleanupGlobalPropertySheet(void* userData = nullptr);
