#pragma once
// The process-wide state handed to every pass application: the global set
// of enabled shader keywords (render loops and the script functions that
// enable or disable a keyword change it) and the global property sheet.
//
// Threading: main thread only.
// Ownership: the sheet belongs to whoever installs it.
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
