#pragma once
// TextLayoutBuilder: the engine's one text layout. It turns a UTF-16 text, a
// Font and layout settings into glyph quads (four UIVertex records per
// character, two triangles per glyph in one of eight per-material index
// lists), a caret position and a width for every character, the start and
// height of every line, and the bounds of the text. Word wrapping,
// alignment, tab stops, kerning from the font's stored pairs and rich-text
// markup (sizes, styles, colours, materials, inline images) are applied
// here.
//
// Layout space is y-down: the first line's top is y = 0 and x grows to the
// right from the line start; callers flip y for world or screen geometry.
//
// A builder lives for one layout on its caller's stack: construct, Setup,
// Layout, read the results, destroy. Every character index 0 .. the
// character limit (inclusive, the last one the end of the text) has a
// defined caret position and width after Layout, also those the layout
// skips (tags, text after an early stop): they take the next recorded
// caret and width 0.
//
// Threading: main thread (it asks the font for glyphs).

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Text/RichText.h"

class Font;

// The layout's vertex; also the byte layout of the managed UIVertex.
struct UIVertex
{
    Vector3f position{0, 0, 0};
    Vector3f normal{0, 0, -1};
    ColorRGBA32 color{255, 255, 255, 255};
    Vector2f uv0{0, 0};
    Vector2f uv1{0, 0};
    float tangent[4] = {1, 0, 0, -1};
};
static_assert(sizeof(UIVertex) == 60, "UIVertex is packed like its managed mirror");

// The caret before a character and the character's width; the managed UICharInfo.
struct UICharInfo
{
    Vector2f cursorPos{0, 0};
    float charWidth = 0;
};

// A line's first character and height; the managed UILineInfo.
struct UILineInfo
{
    int32_t startCharIdx = 0;
    int32_t height = 0;
};

struct TextLayoutSettings
{
    const uint16_t* text = nullptr;  // UTF-16 units, copied by the builder
    int length = 0;
    Font* font = nullptr;            // never null
    ColorRGBA32 color{255, 255, 255, 255};
    int size = 0;                    // pixels; 0 = the font's own size
    float extentsWidth = 0;          // > 0 wraps words at this width
    float extentsHeight = 0;         // the text's maximum height
    bool richText = false;
    int fontStyle = 0;               // FontStyle of the text outside markup
    float tagSizeScale = 1;          // multiplies size tags
    float lineSpacing = 1;           // multiplies every line height
    float sizeMultiplier = 1;        // multiplies the size and size tags
    int alignment = 0;               // 0 left, 1 centre, 2 right
    int tabSize = 4;                 // in widths of a space
    bool pixelCorrect = false;       // rounds with floor(v + 0.5)
    bool continuePastHeight = false; // lines past the height are still laid out
};

class TextLayoutBuilder
{
public:
    static constexpr int kMaxMaterials = 8;
    static constexpr int kMaxCharacters = 16382;  // 4 vertices each fit 16-bit indices

    // `vertices` belongs to the caller: 4 x (text length + 1) vertices, filled
    // with default vertices; the builder writes into it in place.
    TextLayoutBuilder(const TextLayoutSettings& settings, std::vector<UIVertex>& vertices);

    // Parses markup, requests the glyphs, computes the base line height,
    // tab width and character limit; whether one base line fits the height.
    bool Setup();
    // Lays the whole text out; whether it fits the height.
    bool Layout();
    Rectf GetBounds() const;

    int GetCharacterLimit() const { return m_CharacterLimit; }
    int GetVertexCount() const { return m_WriteCursor; }
    int GetMaterialCount() const { return m_MaterialCount; }
    const std::vector<uint16_t>& GetIndices(int material) const { return m_Indices[material]; }
    std::vector<uint16_t>& GetIndices(int material) { return m_Indices[material]; }
    const std::vector<Vector2f>& GetCaretPositions() const { return m_CaretPositions; }
    const std::vector<float>& GetCharacterWidths() const { return m_CharacterWidths; }
    const std::vector<float>& GetCharacterHeights() const { return m_CharacterHeights; }
    const std::vector<int>& GetLineStarts() const { return m_LineStarts; }
    const std::vector<float>& GetLineHeights() const { return m_LineHeights; }
    const std::vector<TextFormatChange>& GetFormatChanges() const { return m_FormatChanges; }
    int GetFontSize() const { return m_FontSize; }
    // The height of the line the layout is on (the base line height when the
    // text has no taller line): pixels.
    float GetLineHeight() const { return m_LineHeight; }

private:
    float Round(float value) const;
    float HeightForSize(int size) const;
    float MaxCharacterHeight(int first, int last) const;
    // False when a tag runs past the end of the text (the index is then the limit).
    void ApplyFormatChanges(int& i);
    bool GlyphStep(int i, uint16_t c);
    void SpaceStep(int i);
    bool TabStep(int i);
    bool LineBreakStep(int i);
    void StartLine(int first);
    void WriteDegenerateQuad();
    void WriteQuad(const Rectf& vert, const Rectf& uv, bool flipped);
    void AddTriangles(int material, int first);
    void Move(int first, int count, float dx, float dy, bool carets);
    void Align(int first, int count, float width);
    float BaselineShift(float height) const;
    void RecordLine(int start, float height);
    void FillSkippedCarets();

    std::vector<uint16_t> m_Text;
    TextLayoutSettings m_Settings;
    std::vector<UIVertex>& m_Vertices;
    Font& m_Font;
    int m_FontSize = 0;  // pixels: the requested size times the multiplier
    TextFormat m_BottomFormat;
    TextFormatStack m_Stack;

    std::vector<TextFormatChange> m_FormatChanges;
    std::vector<uint16_t> m_Indices[kMaxMaterials];
    int m_MaterialCount = 1;
    std::vector<Vector2f> m_CaretPositions;
    std::vector<bool> m_CaretRecorded;
    std::vector<float> m_CharacterWidths;
    std::vector<float> m_CharacterHeights;
    std::vector<int> m_LineStarts;
    std::vector<float> m_LineHeights;
    float m_MaxLineWidth = 0;
    bool m_Fits = true;
    int m_WriteCursor = 0;  // vertices written

    // Layout state.
    float m_CursorX = 0, m_CursorY = 0;
    float m_LineHeight = 0;
    float m_BaseLineHeight = 0;
    float m_LineWidth = 0;
    float m_WordWidth = 0;
    float m_TrailingSpaceWidth = 0;
    int m_TrailingSpaceCount = 0;
    float m_WidthBeforeTrailingSpaces = 0;
    float m_WordStartX = 0;
    int m_LineStart = 0;
    int m_WordStart = 0;
    int m_PreviousCharacter = -1;
    int m_CharacterLimit = 0;
    size_t m_NextFormatChange = 0;
    int m_TabWidth = 0;  // pixels
};
