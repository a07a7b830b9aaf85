#pragma once
// The text module: its registration with the engine (the Font class and its
// class callbacks, and the module's start-up and shut-down) and the object
// the engine reaches text through (ITextRendering). Start-up installs the
// module object; shut-down frees it and installs none. When FreeType could
// not start, the engine runs on without text: faces never open.
//
// Threading: registered, started and stopped on the main thread.

#include "Runtime/Player/ModuleInterfaces.h"

class TextRenderingModule : public ITextRendering
{
public:
    // The module keeps no data of its own.
    void ReleaseData() override {}
};

// Enters the class callbacks of the module's classes with the class registry.
void RegisterTextRenderingClasses();
// Adds the module to the engine's module lists (classes, start-up, shut-down).
void RegisterTextRenderingModule();
void InitializeTextRenderingModule();
void CleanupTextRenderingModule();
