#pragma once
// The text module: its registration with the engine (the Font, GUIText and
// TextMesh classes and their class callbacks, and the module's start-up and
// shut-down) and the object
// the engine reaches text through (ITextRendering). Start-up installs the
// module object, the per-frame purge of cached texts (the player loop's font
// hook), the cache flush after a scene load and the graphics layer's
// device-event callbacks; shut-down takes them back, frees the module,
// installs none and flushes the cache. When FreeType could not start, the
// engine runs on without text: faces never open.
//
// Threading: registered, started and stopped on the main thread.

#include "Runtime/Player/ModuleInterfaces.h"

class TextRenderingModule : public ITextRendering
{
public:
    // The module keeps no data of its own; the cached texts' meshes go
    // before the engine deletes every object at shutdown.
    void ReleaseData() override { FlushGeneratorCache(); }
    TextMeshGenerator* GetGenerator(const UTF16String& text, Font* font, int anchor, int alignment, bool richText,
                                    bool pixelCorrect, const ColorRGBA32& color, int size, int style, float wrapWidth,
                                    float tabSize, float lineSpacing, float scale) override;
    Vector2f GetCursorPosition(const TextMeshGenerator& generator, const Rectf& rect, int index) override;
    int GetCursorIndexAtPosition(const TextMeshGenerator& generator, const Rectf& rect,
                                 const Vector2f& position) override;
    void FlushGeneratorCache() override;
    int GetCharacterIndexAtWidth(Font& font, const UTF16String& text, int size, int style, float width) override;
};

// Enters the class callbacks of the module's classes with the class registry.
void RegisterTextRenderingClasses();
// Adds the module to the engine's module lists (classes, start-up, shut-down).
void RegisterTextRenderingModule();
void InitializeTextRenderingModule();
void CleanupTextRenderingModule();
