/*
 * Turns a text into quads, triangle lists per material, caret positions and line records in one
 * pass over its characters. Setup parses the tags, requests the glyphs and sizes the arrays, and
 * must run before Layout, which hands each character to the step for a tab, space, line break or
 * glyph. Each laid-out character, drawn or not, takes four vertices, so character k owns vertices
 * 4k to 4k + 3 and can still be moved when its line is wrapped or aligned.
 */
#include "Runtime/Text/TextLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Text/Font.h"

namespace
{
const uint16_t kTab = 9;
const uint16_t kLineFeed = 10;
const uint16_t kSpace = 32;
const uint16_t kSpaceText[] = {kSpace};

float RoundHalfUp(float value)
{
    // Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round gives
    // -3.
    return std::floor(value + 0.5f);
}
}

// The size rounds to a whole number: 13 with a multiplier of 1.5 is 19.5 and becomes 20. Members
// initialise in the order the class declares them, so m_FontSize must be declared before
// m_BottomFormat, and that before m_Stack.
TextLayoutBuilder::TextLayoutBuilder(const TextLayoutSettings& settings, std::vector<UIVertex>& vertices)
    : m_Text(settings.text, settings.text + settings.length),
      m_Settings(settings),
      m_Vertices(vertices),
      m_Font(*settings.font),
      m_FontSize(int(std::floor(float(settings.size != 0 ? settings.size : settings.font->m_FontSize) *
                                    settings.sizeMultiplier +
                                0.5f))),
      m_BottomFormat{settings.fontStyle, settings.color, m_FontSize, 0},
      m_Stack(m_BottomFormat)
{
    // Points the settings at the builder's own copy, so the caller's buffer need not outlive the
    // constructor.
    m_Settings.text = m_Text.data();
}

float TextLayoutBuilder::Round(float value) const
{
    return m_Settings.pixelCorrect ? RoundHalfUp(value) : value;
}

// A font of size 16 with line spacing 18 gives 36 at size 32, and 54 with a line spacing factor of
// 1.5. Size 0 means the font's own size.
float TextLayoutBuilder::HeightForSize(int size) const
{
    float height = m_Font.m_LineSpacing;
    if (size != 0 && m_Font.m_FontSize != 0)
        height = float(std::min(size, int(Font::kMaxFontSize))) * m_Font.m_LineSpacing / float(m_Font.m_FontSize);
    return Round(height * m_Settings.lineSpacing);
}

bool TextLayoutBuilder::Setup()
{
    const int length = int(m_Text.size());
    if (m_Settings.richText)
        ParseRichText(m_Text.data(), length, m_FormatChanges);

    int smallestSize = INT_MAX;
    for (TextFormatChange& change : m_FormatChanges)
    {
        if (change.flags & kFormatSize)
        {
            const int value = change.format.size;
            // A size from a tag still needs the multiplier, while m_FontSize, used for size 0,
            // already contains it. The cast drops fractions: 15 times 1.5 gives 22 at a tag scale
            // of 1.
            change.format.size = value != 0 ? int(float(value) * m_Settings.tagSizeScale * m_Settings.sizeMultiplier)
                                            : int(float(m_FontSize) * m_Settings.tagSizeScale);
            smallestSize = std::min(smallestSize, change.format.size);
        }
        if (change.flags & (kFormatMaterial | kFormatImage))
        {
            // The unsigned comparison also catches negative numbers, which become very large.
            if (unsigned(change.format.material) >= unsigned(kMaxMaterials))
            {
                WarningString(FormatString("Only %d materials are allowed per TextMesh.", kMaxMaterials));
                change.format.material = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, change.format.material + 1);
        }
    }

    // A rebuilt texture notifies the text users, which must not destroy
    // objects at once while this layout holds on to its font.
    const bool destroyForbidden = IsDestroyImmediateForbidden();
    SetDestroyImmediateForbidden(true);
    m_Font.RequestCharacters(kSpaceText, 1, m_FontSize, m_Settings.fontStyle, {});
    m_Font.RequestCharacters(m_Text.data(), length, m_FontSize, m_Settings.fontStyle, m_FormatChanges);
    SetDestroyImmediateForbidden(destroyForbidden);

    float spaceAdvance = m_Font.GetCharacterAdvance(kSpace, m_FontSize, m_Settings.fontStyle);
    if (spaceAdvance == 0)
        spaceAdvance = 4;
    m_TabWidth = int(spaceAdvance * float(m_Settings.tabSize));

    // Lines start at the height of the smallest size in use and grow as taller glyphs arrive, so a
    // line of small text is not held open by the base size.
    m_BaseLineHeight = HeightForSize(std::min(m_FontSize, smallestSize));
    m_LineHeight = m_BaseLineHeight;
    m_CursorX = m_CursorY = 0;

    // One quad is kept back for the end of the text: 44 vertices hold 10 characters.
    m_CharacterLimit = std::min(length, (int(m_Vertices.size()) - 4) / 4);
    // Triangle indices have 16 bits. A limit of 16382 gives 4 * 16382 + 4 = 65532 and passes;
    // 16383 gives 65536 and is cut.
    if (4 * m_CharacterLimit + 4 > 65535)
    {
        ErrorString("String too long for TextMeshGenerator. Cutting off characters.");
        m_CharacterLimit = kMaxCharacters;
    }
    m_CharacterLimit = std::max(m_CharacterLimit, 0);
    const size_t entries = size_t(m_CharacterLimit) + 1;
    m_CaretPositions.assign(entries, Vector2f(0, 0));
    m_CaretRecorded.assign(entries, false);
    m_CharacterWidths.assign(entries, 0.0f);
    m_CharacterHeights.assign(entries, 0.0f);
    m_Indices[0].reserve(size_t(m_CharacterLimit) * 6);
    m_WriteCursor = 0;

    m_Fits = m_BaseLineHeight <= m_Settings.extentsHeight;
    return m_Fits;
}

// Format changes come first because they move i past the tags; the caret is then recorded for the
// character that follows them. The end of the text runs as a line break, which closes the last
// line. FillSkippedCarets must follow however the loop ends, as tags and an early stop leave
// entries without a caret.
bool TextLayoutBuilder::Layout()
{
    for (int i = 0; i <= m_CharacterLimit; ++i)
    {
        ApplyFormatChanges(i);
        m_CaretPositions[i] = Vector2f(m_CursorX, m_CursorY);
        m_CaretRecorded[i] = true;
        if (i == m_CharacterLimit)
        {
            if (!LineBreakStep(i))
                m_Fits = false;
            break;
        }
        const uint16_t c = m_Text[i];
        bool ok = true;
        if (c == kTab)
            ok = TabStep(i);
        else if (c == kSpace)
            SpaceStep(i);
        else if (c == kLineFeed)
        {
            if (!LineBreakStep(i))
            {
                m_Fits = false;
                if (!m_Settings.continuePastHeight)
                    break;
            }
        }
        else
            ok = GlyphStep(i, c);
        if (!ok)
        {
            m_Fits = false;
            break;
        }
    }
    FillSkippedCarets();
    return m_Fits;
}

// Takes every change that starts at or before i, so adjacent tags go in one call; the list must be
// in order of start. Tag characters get quads without area to keep later quads at 4 * i: a tag of
// 3 characters at index 4 fills quads 4 to 6 and leaves i at 7.
void TextLayoutBuilder::ApplyFormatChanges(int& i)
{
    while (m_NextFormatChange < m_FormatChanges.size() && m_FormatChanges[m_NextFormatChange].start <= i)
    {
        const TextFormatChange& change = m_FormatChanges[m_NextFormatChange];
        const int first = i;
        i += change.length;
        if (i > m_CharacterLimit)
        {
            // The text ends inside the tag: its characters get no quads.
            for (int k = first; k <= m_CharacterLimit; ++k)
                m_CharacterHeights[k] = m_LineHeight;
            i = m_CharacterLimit;
            m_NextFormatChange = m_FormatChanges.size();
            return;
        }
        for (int k = first; k < i; ++k)
        {
            WriteDegenerateQuad();
            m_CharacterHeights[k] = m_LineHeight;
        }
        m_Stack.Apply(change);
        // The image is drawn into the quad of the tag's last character, so the tag must have at
        // least one. Its height is the ascent at the current size: ascent 12 at font size 16
        // becomes 24 at size 32.
        if ((change.flags & kFormatImage) && !(change.flags & kFormatClosing) && i > first)
        {
            const TextFormat& top = m_Stack.Top();
            const float ascent = m_Font.m_Ascent;
            const float scale = m_Font.m_FontSize != 0
                                    ? ascent * float(top.size != 0 ? top.size : m_Font.m_FontSize) / float(m_Font.m_FontSize)
                                    : ascent;
            const TextFormat& image = change.format;
            const float bottom = m_CursorY + ascent;
            const float top_ = bottom - scale;
            // A rectangle without height (or with an endless side) has no
            // aspect to scale by: the image takes no width rather than
            // pushing the rest of the text off to infinity.
            const float aspectWidth = scale * (image.imageWidth / image.imageHeight);
            const float width = std::isfinite(aspectWidth) ? aspectWidth : 0.0f;
            UIVertex* quad = &m_Vertices[size_t(m_WriteCursor) - 4];
            const Vector3f positions[4] = {{m_CursorX, top_, 0}, {m_CursorX + width, top_, 0},
                                           {m_CursorX + width, bottom, 0}, {m_CursorX, bottom, 0}};
            const Vector2f uvs[4] = {{image.imageX, image.imageY + image.imageHeight},
                                     {image.imageX + image.imageWidth, image.imageY + image.imageHeight},
                                     {image.imageX + image.imageWidth, image.imageY},
                                     {image.imageX, image.imageY}};
            for (int k = 0; k < 4; ++k)
            {
                quad[k].position = positions[k];
                quad[k].uv0 = uvs[k];
                quad[k].color = top.color;
            }
            m_CursorX += Round(width);
            m_LineWidth = m_CursorX;
            m_LineHeight = std::max(m_LineHeight, scale);
            auto& indices = m_Indices[top.material];
            for (int v : {4 * i - 3, 4 * i - 2, 4 * i - 4, 4 * i - 2, 4 * i - 1, 4 * i - 4})
                indices.push_back(uint16_t(v));
        }
        ++m_NextFormatChange;
    }
    m_CharacterHeights[i] = HeightForSize(m_Stack.Top().size);
}

float TextLayoutBuilder::MaxCharacterHeight(int first, int last) const
{
    float height = 0;
    for (int k = first; k <= last; ++k)
        height = std::max(height, m_CharacterHeights[k]);
    return height;
}

// Writes the glyph at the cursor first and checks the width afterwards; on overflow the current
// word moves to the next line, including the quad just written. Returns false only when the height
// limit cuts the text at this glyph.
bool TextLayoutBuilder::GlyphStep(int i, uint16_t c)
{
    const TextFormat& top = m_Stack.Top();
    Rectf vert, uv;
    bool flipped = false;
    m_Font.GetCharacterQuad(c, top.size, top.style, vert, uv, flipped);
    const float advance = Round(m_Font.GetCharacterAdvance(c, top.size, top.style));
    m_CharacterWidths[i] = advance;
    vert = Rectf(Round(vert.x), Round(vert.y), Round(vert.width), Round(vert.height));

    // Kerning pairs match whole character codes.
    if (!m_Font.m_KerningValues.empty() && m_PreviousCharacter != -1)
    {
        const auto pair = m_Font.m_KerningValues.find({uint16_t(m_PreviousCharacter), c});
        if (pair != m_Font.m_KerningValues.end())
        {
            float kerning = pair->second;
            if (m_Font.m_FontSize != 0)
                kerning = kerning * float(m_FontSize) / float(m_Font.m_FontSize);
            kerning = Round(kerning);
            m_CursorX += kerning;
            m_LineWidth += kerning;
            m_WordWidth += kerning;
        }
    }

    WriteQuad(vert, uv, flipped);
    AddTriangles(top.material, 4 * i);
    m_LineHeight = std::max(m_LineHeight, m_CharacterHeights[i]);

    const float wrapWidth = m_Settings.extentsWidth;
    if (wrapWidth > 0 && m_CursorX + advance > wrapWidth)
    {
        if (m_WordStart == m_LineStart)
        {
            // The word began the line, so it is longer than a line: break inside it.
            m_WordStart = i;
            m_WordWidth = 0;
            m_WidthBeforeTrailingSpaces = m_WordStartX = m_CursorX;
        }
        // If the break falls at the line's first character, the range is empty and gives 0, so
        // that character's own height stands in.
        float height = std::max(m_CharacterHeights[m_LineStart], MaxCharacterHeight(m_LineStart, m_WordStart - 1));
        const float nextLineHeight = std::max(m_BaseLineHeight, MaxCharacterHeight(m_WordStart, i));
        bool truncate = false;
        if (m_CursorY + height + nextLineHeight > m_Settings.extentsHeight)
        {
            m_Fits = false;
            if (!m_Settings.continuePastHeight)
            {
                // The cut word stays on this line, so its characters up to the last one drawn
                // count towards the line's height.
                truncate = true;
                height = std::max(height, MaxCharacterHeight(m_WordStart, i - 1));
            }
        }
        const float shift = BaselineShift(height);
        const int lineEnd = truncate ? i - 1 : m_WordStart - 1;
        if (shift != 0)
            Move(m_LineStart, lineEnd - m_LineStart + 1, 0, shift, true);
        RecordLine(m_LineStart, height);
        if (truncate)
        {
            // The glyph that does not fit is not drawn: its quad collapses
            // to the cursor and loses its triangles, so that the text still
            // ends with the four degenerate vertices every layout ends with
            // (the UI's text and the visible character count leave them out,
            // and would otherwise lose the last glyph that fits).
            m_WriteCursor -= 4;
            WriteDegenerateQuad();
            auto& indices = m_Indices[top.material];
            // These six are the glyph's own, since AddTriangles has just appended them to the same
            // list.
            indices.resize(indices.size() - 6);
            Align(m_LineStart, i - m_LineStart - m_TrailingSpaceCount, m_CursorX - m_TrailingSpaceWidth);
            m_MaxLineWidth = std::max(m_MaxLineWidth, m_CursorX);
            m_CursorY += height;
            return false;
        }
        // Trailing spaces are left out of the width, so they do not shift centred or right-aligned
        // text.
        Align(m_LineStart, m_WordStart - m_LineStart, m_WidthBeforeTrailingSpaces);
        m_MaxLineWidth = std::max(m_MaxLineWidth, m_WordStartX);
        m_CursorY += height;
        // Take ab cd with 10-unit characters and a wrap width of 45: d at x = 40 overflows. The
        // word starts at x = 30, so c and d move to 0 and 10 on the next line, the cursor goes
        // back to 10, and d's advance below brings it to 20.
        Move(m_WordStart, i - m_WordStart + 1, -m_WordStartX, height, true);
        m_CursorX -= m_WordStartX;
        m_LineWidth = m_WordWidth;
        m_LineHeight = nextLineHeight;
        m_LineStart = m_WordStart;
        m_WordStartX = 0;
    }

    m_CursorX += advance;
    m_WordWidth += advance;
    m_LineWidth += advance;
    m_TrailingSpaceWidth = 0;
    m_TrailingSpaceCount = 0;
    m_PreviousCharacter = c;
    return true;
}

void TextLayoutBuilder::SpaceStep(int i)
{
    WriteDegenerateQuad();
    const TextFormat& top = m_Stack.Top();
    const float advance = m_Font.GetCharacterAdvance(kSpace, top.size, top.style);
    m_CharacterWidths[i] = advance;
    // Only the first space of a run records the width before it. Spaces never wrap; a run may hang
    // past the edge until the next glyph checks the width.
    if (m_TrailingSpaceWidth == 0)
        m_WidthBeforeTrailingSpaces = m_CursorX;
    m_TrailingSpaceWidth += advance;
    m_TrailingSpaceCount += 1;
    m_LineWidth += advance;
    m_WordStart = i + 1;
    m_WordWidth = 0;
    m_WordStartX = m_CursorX + advance;
    m_CursorX += advance;
}

bool TextLayoutBuilder::TabStep(int i)
{
    if (m_TrailingSpaceWidth == 0)
        m_WidthBeforeTrailingSpaces = m_CursorX;
    m_TrailingSpaceWidth = 0;
    m_TrailingSpaceCount = 0;
    // The width is a divisor and would be 0 for a tab size of 0.
    const int tabWidth = std::max(m_TabWidth, 1);
    // The stop lies strictly beyond the cursor: with a width of 20, a cursor at 19 goes to 20 and
    // one at 20 goes to 40.
    const int stop = tabWidth * (int(std::floor(m_CursorX / float(tabWidth))) + 1);
    const float wrapWidth = m_Settings.extentsWidth;
    if (wrapWidth <= 0 || float(stop) <= wrapWidth)
    {
        m_CursorX = m_LineWidth = float(stop);
        WriteDegenerateQuad();
        m_WordStart = i + 1;
        m_WordWidth = 0;
        m_WordStartX = m_CursorX;
        return true;
    }
    // The tab ends the line; the next one starts at x = 0.
    WriteDegenerateQuad();
    m_CharacterWidths[i] = 0;
    Align(m_LineStart, i - m_LineStart + 1, m_LineWidth);
    if (const float shift = BaselineShift(m_LineHeight); shift != 0)
        Move(m_LineStart, i - m_LineStart + 1, 0, shift, true);
    RecordLine(m_LineStart, m_LineHeight);
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_LineWidth);
    m_CursorY += m_LineHeight;
    if (m_CursorY + m_CharacterHeights[i] > m_Settings.extentsHeight)
    {
        m_Fits = false;
        if (!m_Settings.continuePastHeight)
            return false;
    }
    StartLine(i + 1);
    return true;
}

bool TextLayoutBuilder::LineBreakStep(int i)
{
    // Written before the line is aligned and shifted, because Move skips quads that do not exist
    // yet.
    WriteDegenerateQuad();
    m_CharacterWidths[i] = 0;
    Align(m_LineStart, i - m_LineStart + 1, m_LineWidth);
    if (const float shift = BaselineShift(m_LineHeight); shift != 0)
        Move(m_LineStart, i - m_LineStart + 1, 0, shift, false);
    RecordLine(m_LineStart, m_LineHeight);
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_LineWidth);
    m_CursorY += m_LineHeight;
    const bool fits = m_CursorY + m_CharacterHeights[i] <= m_Settings.extentsHeight;
    if (fits || m_Settings.continuePastHeight)
        StartLine(i + 1);
    // The end of the text needs no further line, so it passes even when one would not fit.
    return fits || i == m_CharacterLimit;
}

// The caller has already advanced m_CursorY. m_WordWidth and m_WordStartX may keep old values:
// while the word begins the line, a wrap resets both before using them, and a space or tab stop
// sets them anew.
void TextLayoutBuilder::StartLine(int first)
{
    m_CursorX = 0;
    m_LineWidth = 0;
    m_TrailingSpaceWidth = 0;
    m_TrailingSpaceCount = 0;
    m_LineHeight = m_BaseLineHeight;
    m_LineStart = m_WordStart = first;
}

// All four corners meet at the cursor, so nothing is drawn, yet the character keeps its place in
// the vertex order.
void TextLayoutBuilder::WriteDegenerateQuad()
{
    for (int k = 0; k < 4; ++k)
        m_Vertices[size_t(m_WriteCursor + k)].position = Vector3f(m_CursorX, m_CursorY, 0);
    m_WriteCursor += 4;
}

void TextLayoutBuilder::WriteQuad(const Rectf& vert, const Rectf& uv, bool flipped)
{
    const float cx = m_CursorX, cy = m_CursorY;
    const Vector3f positions[4] = {{cx + vert.x, cy - vert.y, 0},
                                   {cx + vert.x + vert.width, cy - vert.y, 0},
                                   {cx + vert.x + vert.width, cy - (vert.y + vert.height), 0},
                                   {cx + vert.x, cy - (vert.y + vert.height), 0}};
    Vector2f uvs[4] = {{uv.x, uv.y + uv.height}, {uv.x + uv.width, uv.y + uv.height}, {uv.x + uv.width, uv.y},
                       {uv.x, uv.y}};
    // Swapping corners 0 and 2 mirrors the texture across the diagonal through corners 1 and 3.
    if (flipped)
        std::swap(uvs[0], uvs[2]);
    UIVertex* quad = &m_Vertices[size_t(m_WriteCursor)];
    for (int k = 0; k < 4; ++k)
    {
        quad[k].position = positions[k];
        quad[k].uv0 = uvs[k];
        quad[k].color = m_Stack.Top().color;
    }
    m_WriteCursor += 4;
}

// For first = 8 the triangles are 9, 10, 8 and 10, 11, 8. The indices fit 16 bits because Setup
// limits the number of characters.
void TextLayoutBuilder::AddTriangles(int material, int first)
{
    auto& indices = m_Indices[material];
    for (int v : {first + 1, first + 2, first, first + 2, first + 3, first})
        indices.push_back(uint16_t(v));
}

void TextLayoutBuilder::Move(int first, int count, float dx, float dy, bool carets)
{
    for (int k = first; k < first + count; ++k)
    {
        if (carets)
        {
            m_CaretPositions[k].x += dx;
            m_CaretPositions[k].y += dy;
        }
        const int vertex = 4 * k;
        if (vertex + 4 > m_WriteCursor)
            continue;  // not written (the text ended inside a tag)
        for (int v = vertex; v < vertex + 4; ++v)
        {
            m_Vertices[size_t(v)].position.x += dx;
            m_Vertices[size_t(v)].position.y += dy;
        }
    }
}

// Leaves x = 0 at the line's left edge, centre or right edge for alignment 0, 1 or 2. With
// pixelCorrect, centring a width of 75 moves it by 38 rather than 37.5, a whole number.
void TextLayoutBuilder::Align(int first, int count, float width)
{
    if (m_Settings.alignment == 1)
        Move(first, count, -Round(width * 0.5f), 0, true);
    else if (m_Settings.alignment == 2)
        Move(first, count, -width, 0, true);
}

// How far the baseline drops in a line taller than the base height. For a static font it is the
// plain difference: 30 against 18 gives 12. For a dynamic font the height, without the line
// spacing factor, becomes an equivalent font size: ascent 12 and size 16 with an equivalent of 32
// give 12 * (32 / 16 - 1) = 12.
float TextLayoutBuilder::BaselineShift(float height) const
{
    // A dynamic font without a size or line spacing of its own has no
    // equivalent size to scale its ascent by; its lines shift as a static
    // font's do.
    if (!m_Font.IsDynamic() || m_Font.m_FontSize == 0 || m_Font.m_LineSpacing == 0)
        return height - m_BaseLineHeight;
    const float spacing = m_Settings.lineSpacing == 0 ? 0 : height / m_Settings.lineSpacing;
    const float equivalentSize = m_Font.ScaleByLineSpacing(spacing);
    return Round(m_Font.m_Ascent * (equivalentSize / float(m_Font.m_FontSize) - 1));
}

void TextLayoutBuilder::RecordLine(int start, float height)
{
    m_LineStarts.push_back(start);
    m_LineHeights.push_back(height);
}

// Runs from the end, so each skipped character takes the caret of the next recorded one: the
// characters of a tag share the caret of the character after it. Those behind an early stop take
// the final cursor.
void TextLayoutBuilder::FillSkippedCarets()
{
    Vector2f next(m_CursorX, m_CursorY);
    for (int k = m_CharacterLimit; k >= 0; --k)
    {
        if (m_CaretRecorded[size_t(k)])
            next = m_CaretPositions[size_t(k)];
        else
        {
            m_CaretPositions[size_t(k)] = next;
            m_CharacterWidths[size_t(k)] = 0;
        }
    }
}

// Meaningful after Layout, which adds the height of each closed line to m_CursorY. The left edge
// follows Align: a width of 100 gives x = 0, -50 or -100. Any other alignment gets a box without
// width.
Rectf TextLayoutBuilder::GetBounds() const
{
    const float width = Round(m_MaxLineWidth);
    float x = 0;
    switch (m_Settings.alignment)
    {
        case 0: break;
        case 1: x = -Round(width * 0.5f); break;
        case 2: x = -width; break;
        default: return Rectf(0, 0, 0, m_CursorY);
    }
    return Rectf(x, 0, width, m_CursorY);
}
