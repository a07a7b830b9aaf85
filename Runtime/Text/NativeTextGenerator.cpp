/*
 * Lays out a UI text request and stores its vertices, characters and lines relative to the box's
 * pivot, y up. Populate scales the box and sizes, runs a layout builder once, or repeatedly when
 * searching for the best size, and passes the last builder to Finish, which shifts and flips the
 * results. The stored results count as valid only between the end of Finish and the next Populate.
 */
#include "Runtime/Text/NativeTextGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Foundation/Types/UTF16String.h"

namespace
{
const float kBoxSlack = 0.0001f;  // keeps a text exactly as wide as its box inside it

int ScaledSize(int size, float scaleFactor)
{
    // Rounds down, so size 15 at scale 1.5 gives 22, then applies the upper limit.
    return std::min(int(std::floor(float(size) * scaleFactor)), NativeTextGenerator::kLargestSize);
}

int ColumnAlignment(int anchor)
{
    // Anchors count row by row from the top left, so the column sets the alignment; values outside
    // 0-8 align left.
    return anchor == 1 || anchor == 4 || anchor == 7 ? 1 : anchor == 2 || anchor == 5 || anchor == 8 ? 2 : 0;
}

// Where the anchor puts the text in a box of w x h with the text's height
// th, relative to the pivot; layout space (y down).
Vector2f AnchorOffset(int anchor, float w, float h, float textHeight, const Vector2f& pivot)
{
    const int column = anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;
    const int row = anchor >= 0 && anchor <= 8 ? anchor / 3 : 0;
    // The box's left edge, centre or right edge, rounded to a whole pixel; layout x 0 lands there.
    const float hx = column == 1 ? std::floor(w * 0.5f + 0.5f) : column == 2 ? std::floor(w + 0.5f) : 0;
    // Negative when the text is taller than the box: a middle anchor then spills over both edges,
    // and a bottom one over the top.
    const float free = h - textHeight;
    const float vy = row == 2 ? std::floor(free + 0.5f) : row == 1 ? std::floor(free * 0.5f + 0.5f) : 0;
    // pivot.y is measured from the bottom while layout y runs down, hence 1 - pivot.y. Anchor 4, a
    // 100 x 50 box, text 20 high and a central pivot give (50 - 50, 15 - 25) = (0, -10).
    return Vector2f(hx - pivot.x * w, vy - (1 - pivot.y) * h);
}
}

bool NativeTextGenerator::Populate(const TextGenerationRequest& request)
{
    m_Valid = false;
    if (!request.font)
        return false;
    const float width = request.extents.x * request.scaleFactor + kBoxSlack;
    const float height = request.extents.y * request.scaleFactor + kBoxSlack;
    const float layoutWidth = request.horizontalOverflow == 1 ? FLT_MAX : width;
    const float layoutHeight = request.verticalOverflow == 1 ? FLT_MAX : height;

    const int minSize = ScaledSize(request.minSize, request.scaleFactor);
    // Never below the minimum, so the clamping below leaves the start size within both limits.
    const int maxSize = ScaledSize(std::max(request.minSize, request.maxSize), request.scaleFactor);
    int startSize = ScaledSize(request.fontSize, request.scaleFactor);
    if (request.bestFit)
    {
        if (startSize > maxSize)
            startSize = maxSize;
        if (minSize > startSize)
            startSize = minSize;
    }

    // The settings point into this string, so it must outlive every builder in the loop.
    const UTF16String text(request.text.c_str());
    // Four vertices per UTF-8 byte are enough for four per UTF-16 unit, as no unit takes less than
    // a byte. Each pass starts again from this copy because the builder writes into m_Vertices.
    const std::vector<UIVertex> defaults(4 * request.text.size() + 4);
    m_Vertices = defaults;
    TextLayoutSettings settings;
    settings.text = text.text();
    settings.length = text.length();
    settings.font = request.font;
    settings.color = request.color;
    settings.size = startSize;
    settings.extentsWidth = layoutWidth;
    settings.extentsHeight = layoutHeight;
    settings.richText = request.richText;
    settings.fontStyle = request.fontStyle;
    settings.tagSizeScale = request.scaleFactor;
    settings.lineSpacing = request.lineSpacing;
    settings.alignment = ColumnAlignment(request.anchor);
    settings.tabSize = 4;
    settings.pixelCorrect = true;
    settings.continuePastHeight = request.generateOutOfBounds;

    // Best fit halves the range of sizes between the largest that fitted
    // and the smallest that did not; the last pass lays out at the size
    // found. When no size fitted, that is the smallest size allowed.
    int size = startSize, lowest = minSize, highest = maxSize, best = startSize;
    bool anyFitted = false, last = false;
    for (;;)
    {
        // The settings keep the start size and the multiplier carries the size being tried: 15
        // from a start of 20 is 0.75.
        settings.sizeMultiplier = startSize != 0 ? float(size) / float(startSize) : 1.0f;
        TextLayoutBuilder builder(settings, m_Vertices);
        const bool fits = builder.Setup() && builder.Layout();
        if (last || !request.bestFit)
        {
            // The last layout is kept whether or not it fits.
            Finish(request, builder, size, width, height, layoutHeight);
            return true;
        }
        if (fits)
        {
            best = lowest = size;
            anyFitted = true;
        }
        else
            highest = size - 1;
        if (highest < lowest)
            lowest = highest = minSize;
        m_Vertices = defaults;
        last = highest == lowest;
        // Rounding the half up makes each try larger than the lowest; rounding down would retry 23
        // forever between 23 and 24. With limits 10 and 40, start 14 and 23 the largest that fits,
        // the tries are 14, 27, 20, 23, 25, 24, then 23 to finish.
        size = last ? (anyFitted ? best : minSize) : lowest + (highest - lowest + 1) / 2;
    }
}

void NativeTextGenerator::Finish(const TextGenerationRequest& request, const TextLayoutBuilder& builder, int size,
                                 float width, float height, float layoutHeight)
{
    m_FontSizeUsedForBestFit = size;
    int anchor = request.anchor;
    // When a single line is taller than the box, middle and bottom anchors move to the top row of
    // the same column: 7 becomes 1.
    if (builder.GetLineHeight() > layoutHeight && anchor >= 3 && anchor <= 8)
        anchor = (anchor - 3) % 3;
    const Rectf bounds = builder.GetBounds();
    m_ExtentsWidth = request.horizontalOverflow == 1 && request.updateBounds ? bounds.width : width;
    m_ExtentsHeight = request.verticalOverflow == 1 && request.updateBounds ? bounds.height : height;
    const Vector2f offset = AnchorOffset(anchor, m_ExtentsWidth, m_ExtentsHeight, bounds.height, request.pivot);

    m_VertexCount = builder.GetVertexCount();
    // Drops the unused vertices before the shift.
    m_Vertices.resize(size_t(m_VertexCount));
    for (UIVertex& vertex : m_Vertices)
    {
        vertex.position.x += offset.x;
        // Offset first, in layout space, then the flip to y up.
        vertex.position.y = -(vertex.position.y + offset.y);
    }
    const std::vector<Vector2f>& carets = builder.GetCaretPositions();
    const std::vector<float>& widths = builder.GetCharacterWidths();
    m_Characters.resize(carets.size());
    for (size_t i = 0; i < carets.size(); ++i)
    {
        m_Characters[i].cursorPos = Vector2f(carets[i].x + offset.x, -(carets[i].y + offset.y));
        // Widths are read by caret index, so the builder must supply at least one per caret.
        m_Characters[i].charWidth = widths[i];
    }
    const std::vector<int>& starts = builder.GetLineStarts();
    const std::vector<float>& heights = builder.GetLineHeights();
    m_Lines.resize(starts.size());
    for (size_t i = 0; i < starts.size(); ++i)
        m_Lines[i] = UILineInfo{starts[i], int32_t(heights[i])};
    m_Valid = true;
}
