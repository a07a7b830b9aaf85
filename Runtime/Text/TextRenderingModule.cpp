/*
 * Connects text rendering to the engine's start-up, frame loop, scene loading and graphics device
 * events. Registration only records callbacks; the start-up function later creates the module
 * object and installs the hooks, and the shut-down function undoes each of these steps. The module
 * object is stateless and forwards its calls to the free functions of the generator cache or to
 * the font. A hook added to start-up needs its counterpart in shut-down.
 */
#include "Runtime/Text/TextRenderingModule.h"

#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceEventLists.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/Text/TextMesh.h"

namespace
{
// Owned here: created by start-up, destroyed by shut-down, null in between.
TextRenderingModule* gModule = nullptr;
}

void RegisterTextRenderingClasses()
{
    // Font's entry also carries the font engine's start and cleanup, which ties that engine's
    // lifetime to the class callbacks and not to the module object.
    RegisterClassCallbacks(Font::kClassID, Font::RegisterClass, InitializeFontEngine, nullptr, CleanupFontEngine);
    RegisterClassCallbacks(GUIText::kClassID, GUIText::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(TextMesh::kClassID, TextMesh::RegisterClass, TextMesh::InitializeClass, nullptr, nullptr);
}

void RegisterTextRenderingModule()
{
    ModuleLifecycleCallbacks& callbacks = GetModuleLifecycleCallbacks();
    callbacks.registerClasses.Register(RegisterTextRenderingClasses);
    DeclareEngineModule(callbacks, kModuleTextRendering, InitializeTextRenderingModule, CleanupTextRenderingModule);
}

void InitializeTextRenderingModule()
{
    // Placement new on labelled memory, so shut-down must call the destructor itself and free with
    // the same label; a plain delete would not match.
    void* memory = KYVEX_MALLOC(kMemFont, sizeof(TextRenderingModule));
    gModule = new (memory) TextRenderingModule();
    SetITextRendering(gModule);
    // This hook is a single slot that assignment overwrites, whereas the callbacks below join
    // lists and must be removed by naming the same function.
    GetPlayerLoopHooks().slots[kHookFontHousekeeping] = PurgeUnusedGenerators;
    GlobalCallbacks::Get().lists[GlobalCallbacks::kAfterLevelLoaded].Register(FlushGeneratorCache);
    // The two device-event lists get different work: the second resets the dynamic fonts, the
    // first drops the cached texts.
    GetGfxDeviceEventLists().second.Register(ResetAllDynamicFonts);
    GetGfxDeviceEventLists().first.Register(FlushGeneratorCache);
}

void CleanupTextRenderingModule()
{
    // Only the object's destruction depends on start-up having run; the steps after it run either
    // way.
    if (gModule)
    {
        gModule->~TextRenderingModule();
        KYVEX_FREE(kMemFont, gModule);
        gModule = nullptr;
    }
    SetITextRendering(nullptr);
    // The slots are given back, so a later start-up takes them again once.
    GetPlayerLoopHooks().slots[kHookFontHousekeeping] = nullptr;
    GlobalCallbacks::Get().lists[GlobalCallbacks::kAfterLevelLoaded].Unregister(FlushGeneratorCache);
    GetGfxDeviceEventLists().second.Unregister(ResetAllDynamicFonts);
    GetGfxDeviceEventLists().first.Unregister(FlushGeneratorCache);
    // Comes after the hooks are removed and calls the free function, which does not need the
    // module object freed above.
    FlushGeneratorCache();
}

TextMeshGenerator* TextRenderingModule::GetGenerator(const UTF16String& text, Font* font, int anchor, int alignment,
                                                     bool richText, bool pixelCorrect, const ColorRGBA32& color,
                                                     int size, int style, float wrapWidth, float tabSize,
                                                     float lineSpacing, float scale)
{
    // The leading :: is essential in these forwarders: without it the name would find the member
    // itself and recurse without end.
    return ::GetGenerator(text, font, anchor, alignment, richText, pixelCorrect, color, size, style, wrapWidth,
                          tabSize, lineSpacing, scale);
}

Vector2f TextRenderingModule::GetCursorPosition(const TextMeshGenerator& generator, const Rectf& rect, int index)
{
    return ::GetCursorPosition(generator, rect, index);
}

int TextRenderingModule::GetCursorIndexAtPosition(const TextMeshGenerator& generator, const Rectf& rect,
                                                  const Vector2f& position)
{
    return ::GetCursorIndexAtPosition(generator, rect, position);
}

void TextRenderingModule::FlushGeneratorCache()
{
    ::FlushGeneratorCache();
}

int TextRenderingModule::GetCharacterIndexAtWidth(Font& font, const UTF16String& text, int size, int style,
                                                   float width)
{
    // The font takes raw UTF-16 units and a count, so the string is unpacked here.
    return font.GetCharacterIndexAtWidth(text.text(), text.length(), size, style, width);
}
