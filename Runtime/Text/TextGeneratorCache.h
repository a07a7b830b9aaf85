#pragma once
// The generator cache: laid-out texts with their meshes, keyed by every
// input that changes the result, so a label drawn every frame costs one
// lookup. Screen text, 3D text and the immediate-mode GUI reach it through
// the text module's ITextRendering. Generators not asked for during more
// than 5 frames are destroyed by the per-frame purge; the whole cache is
// flushed when glyph positions may have changed (a font texture rebuilt, a
// scene loaded, a device event) and at module shutdown.
//
// Callers must not keep a generator across frames: they ask for it each
// time they draw or measure. The cache owns the generators and their meshes.
//
// Threading: main thread only; no locks.

#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Types/UTF16String.h"

class Font;
class Mesh;

struct TextMeshGenerator
{
    Mesh* mesh = nullptr;           // owned; made on first generation
    int font = 0;                   // instance ID of the font it was made with
    Rectf bounds;                   // layout space, y down
    int anchor = 0;                 // 0-8
    bool pixelCorrect = false;
    float wrapWidth = 0;            // 0: no wrapping
    int alignment = 0;              // 0 left, 1 centre, 2 right
    float lineSpacing = 1;
    float tabSize = 4;
    bool richText = false;
    int size = 0;                   // 0 = the font's own; always 0 for a static font
    float scale = 1;                // size multiplier
    int style = 0;                  // FontStyle; always 0 for a static font
    ColorRGBA32 color;
    std::vector<uint16_t> text;     // UTF-16
    std::vector<Vector2f> caretPositions;  // one per character, plus the end
    int lastUsedFrame = 0;
};

// The cached layout of the text for these inputs (never null). A null font
// is the built-in "Arial.ttf". anchor 9 matches any anchor and alignment;
// alignment 3 takes the anchor's column.
TextMeshGenerator* GetGenerator(const UTF16String& text, Font* font, int anchor, int alignment, bool richText,
                                bool pixelCorrect, ColorRGBA32 color, int size, int style, float wrapWidth,
                                float tabSize, float lineSpacing, float scale);
// Where the caret before character `index` sits with the text placed in `rect`.
Vector2f GetCursorPosition(const TextMeshGenerator& generator, const Rectf& rect, int index);
// The character index whose caret is nearest to `position` with the text placed in `rect`.
int GetCursorIndexAtPosition(const TextMeshGenerator& generator, const Rectf& rect, const Vector2f& position);
// The layout origin of the generator's text placed in `rect` by its anchor.
Vector2f GetTextOrigin(const TextMeshGenerator& generator, const Rectf& rect);
// The origin in a box of the text's own size, (0, 0, -width, 2 x height):
// how far the text's layout origin lies from its anchor point.
Vector2f GetAnchoredTextOrigin(const TextMeshGenerator& generator);

// A mesh made in code that text owns: reset, woken as filled by code, and
// hidden and never saved (hide flags 61).
Mesh* CreateHiddenMesh();

void FlushGeneratorCache();
// The per-frame purge: destroys generators unused for more than 5 frames.
void PurgeUnusedGenerators();
size_t GetGeneratorCount();
