#include "Runtime/Text/TextRenderingModule.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontEngine.h"

namespace
{
TextRenderingModule* gModule = nullptr;
}

void RegisterTextRenderingClasses()
{
    RegisterClassCallbacks(Font::kClassID, Font::RegisterClass, InitializeFontEngine, nullptr, CleanupFontEngine);
}

void RegisterTextRenderingModule()
{
    ModuleLifecycleCallbacks& callbacks = GetModuleLifecycleCallbacks();
    callbacks.registerClasses.Register(RegisterTextRenderingClasses);
    DeclareEngineModule(callbacks, kModuleTextRendering, InitializeTextRenderingModule, CleanupTextRenderingModule);
}

void InitializeTextRenderingModule()
{
    void* memory = KYVEX_MALLOC(kMemFont, sizeof(TextRenderingModule));
    gModule = new (memory) TextRenderingModule();
    SetITextRendering(gModule);
}

void CleanupTextRenderingModule()
{
    if (gModule)
    {
        gModule->~TextRenderingModule();
        KYVEX_FREE(kMemFont, gModule);
        gModule = nullptr;
    }
    SetITextRendering(nullptr);
}
