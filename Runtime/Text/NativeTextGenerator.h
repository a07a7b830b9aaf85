#pragma once
// NativeTextGenerator: the native side of the scripts' TextGenerator (the UI
// layer's text layout). Populate lays a text out in a box of given size and
// pivot, optionally searching the largest font size that fits (best fit),
// places the result in the box by its anchor, flips it to y-up coordinates
// relative to the pivot, and keeps three result lists that scripts copy
// out: vertices, characters (caret positions and widths) and lines.
//
// A failed Populate (no font) leaves the lists as they were and only clears
// the valid flag, so scripts still read the last good results through the
// list copies while the counts answer 0.
//
// Threading: main thread (it asks the font for glyphs). One per managed
// generator, made by its init binding and freed by its dispose binding.
#include <string>
#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Text/TextLayout.h"

class Font;

struct TextGenerationRequest
{
    std::string text;                  // UTF-8
    Font* font = nullptr;              // null: nothing is laid out
    ColorRGBA32 color{255, 255, 255, 255};
    int fontSize = 0;                  // 0: the font's size
    int fontStyle = 0;                 // FontStyle
    bool richText = false;
    bool bestFit = false;
    float scaleFactor = 1;             // box and sizes are multiplied by it
    float lineSpacing = 1;
    int minSize = 0, maxSize = 0;      // best fit's range of sizes
    int verticalOverflow = 0;          // 1: the box does not bound the height
    int horizontalOverflow = 0;        // 1: the box does not bound the width
    bool updateBounds = false;         // with overflow, the extents become the text's
    int anchor = 0;                    // 0-8
    Vector2f extents{0, 0};            // the box's size
    Vector2f pivot{0, 0};              // fractions of the box; results are relative to it
    bool generateOutOfBounds = false;  // lines below the box are still laid out
};

class NativeTextGenerator
{
public:
    static constexpr int kLargestSize = 1000;  // sizes are cut to this after scaling

    // Whether a layout ran; false (lists unchanged) without a font.
    bool Populate(const TextGenerationRequest& request);

    bool IsValid() const { return m_Valid; }
    // The box the result was placed in: the text's size where overflow and
    // updateBounds ask for it, else the scaled box.
    float GetExtentsWidth() const { return m_ExtentsWidth; }
    float GetExtentsHeight() const { return m_ExtentsHeight; }
    // The counts of the last Populate; 0 when it was not valid.
    int GetVertexCount() const { return m_Valid ? m_VertexCount : 0; }
    int GetCharacterCount() const { return m_Valid ? int(m_Characters.size()) : 0; }
    int GetLineCount() const { return m_Valid ? int(m_Lines.size()) : 0; }
    int GetFontSizeUsedForBestFit() const { return m_FontSizeUsedForBestFit; }

    // The stored results, whether or not the last Populate was valid.
    const std::vector<UIVertex>& GetVertices() const { return m_Vertices; }
    const std::vector<UICharInfo>& GetCharacters() const { return m_Characters; }
    const std::vector<UILineInfo>& GetLines() const { return m_Lines; }

private:
    void Finish(const TextGenerationRequest& request, const TextLayoutBuilder& builder, int size, float width,
                float height, float layoutHeight);

    std::vector<UIVertex> m_Vertices;
    std::vector<UICharInfo> m_Characters;
    std::vector<UILineInfo> m_Lines;
    bool m_Valid = false;
    float m_ExtentsWidth = 0, m_ExtentsHeight = 0;
    int m_VertexCount = 0;
    int m_FontSizeUsedForBestFit = 0;
};
