/*
 * Lays out texts into meshes and keeps the results in one list, so that an identical request gets
 * the same generator back. GetGenerator normalises its inputs, searches the list, and only on a
 * miss lays the text out, with Generate running the layout and FillMesh copying it into the mesh.
 * The caret functions read the stored caret positions and add the origin that the anchor gives in
 * the caller's rectangle. Each request stamps the current frame, which PurgeUnusedGenerators
 * compares, so a returned pointer may dangle after a purge or flush.
 */
#include "Runtime/Text/TextGeneratorCache.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Text/TextOrigin.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextLayout.h"

namespace
{
const int kUnusedFramesKept = 5;
const int kAnyAnchor = 9;
const int kAnchorColumnAlignment = 3;
const UInt32 kTextMeshChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

std::vector<TextMeshGenerator*>& Cache()
{
    static std::vector<TextMeshGenerator*> cache;
    return cache;
}

int CurrentFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time ? time->GetFrameCount() : 0;
}

// Expects inputs already normalised by GetGenerator, since the entry's fields were stored from
// such values. Floats are compared exactly: wrap widths of 100 and 100.01 make two entries. The
// length test must precede std::equal, which reads as many units from the request as the entry
// holds.
bool Matches(const TextMeshGenerator& entry, const UTF16String& text, int fontID, int anchor, int alignment,
             bool richText, bool pixelCorrect, ColorRGBA32 color, int size, int style, float wrapWidth, float tabSize,
             float lineSpacing, float scale)
{
    return entry.font == fontID && (anchor == kAnyAnchor || (entry.anchor == anchor && entry.alignment == alignment)) &&
           entry.wrapWidth == wrapWidth && entry.tabSize == tabSize && entry.lineSpacing == lineSpacing &&
           entry.text.size() == size_t(text.length()) &&
           std::equal(entry.text.begin(), entry.text.end(), text.text()) && entry.size == size &&
           entry.scale == scale && entry.style == style && entry.richText == richText &&
           entry.pixelCorrect == pixelCorrect && entry.color.GetPacked() == color.GetPacked();
}

void DestroyGenerator(TextMeshGenerator* generator)
{
    // A generator made without a font has no mesh.
    if (generator->mesh)
        DestroyObjectByInstanceID(generator->mesh->GetInstanceID());
    delete generator;
}

Mesh* NewTextMesh()
{
    Mesh* mesh = CreateHiddenMesh();
    mesh->SetMeshFlags(mesh->GetMeshFlags() | Mesh::kSecondBufferHint);
    return mesh;
}

void FillMesh(Mesh& mesh, const TextLayoutBuilder& builder, const std::vector<UIVertex>& vertices, const Rectf& bounds)
{
    const UInt32 count = UInt32(builder.GetVertexCount());
    mesh.ResizeVertices(count, kTextMeshChannels);
    // Colours go in stored order, as the mesh's own colour setter writes them.
    mesh.SetMeshFlags(mesh.GetMeshFlags() & UInt8(~Mesh::kColorsSwizzled));
    auto positions = mesh.GetChannelIterator<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
    auto colors = mesh.GetChannelIterator<ColorRGBA32>(kShaderChannelColor, kChannelFormatColor, 4);
    auto uvs = mesh.GetChannelIterator<Vector2f>(kShaderChannelTexCoord0, kChannelFormatFloat, 2);
    for (UInt32 v = 0; v < count && !positions.IsNull() && !colors.IsNull() && !uvs.IsNull(); ++v)
    {
        positions[v] = vertices[v].position;
        colors[v] = vertices[v].color;
        uvs[v] = vertices[v].uv0;
    }
    mesh.SetSubMeshCount(UInt32(builder.GetMaterialCount()), false);
    // A material without triangles keeps its empty submesh, so the submesh number stays equal to
    // the material number.
    for (int material = 0; material < builder.GetMaterialCount(); ++material)
    {
        const std::vector<uint16_t>& indices = builder.GetIndices(material);
        if (!indices.empty())
            mesh.SetIndices(indices.data(), UInt32(indices.size()), UInt32(material), 0, Mesh::kIndices16Bit);
    }
    // The box takes a centre and a half size: x = -50, y = 0, width 100 and height 20 give (0, 10)
    // and (50, 10).
    mesh.SetBounds(AABB(Vector3f((2 * bounds.x + bounds.width) / 2, (2 * bounds.y + bounds.height) / 2, 0),
                        Vector3f(bounds.width / 2, bounds.height / 2, 0)));
    mesh.SetChannelsDirty(kTextMeshChannels, true);
}

void Generate(TextMeshGenerator& entry, Font& font)
{
    // One quad for each character and one for the end of the text: 10 characters need 44 vertices.
    // With fewer, the layout would cut characters off.
    std::vector<UIVertex> vertices(4 * (entry.text.size() + 1));
    TextLayoutSettings settings;
    settings.text = entry.text.data();
    settings.length = int(entry.text.size());
    settings.font = &font;
    settings.color = entry.color;
    settings.size = entry.size;
    settings.extentsWidth = entry.wrapWidth;
    settings.extentsHeight = FLT_MAX;
    settings.richText = entry.richText;
    settings.fontStyle = entry.style;
    settings.lineSpacing = entry.lineSpacing;
    settings.sizeMultiplier = entry.scale;
    settings.alignment = entry.alignment;
    settings.tabSize = int(entry.tabSize);
    settings.pixelCorrect = entry.pixelCorrect;
    TextLayoutBuilder builder(settings, vertices);
    builder.Setup();
    builder.Layout();
    entry.bounds = builder.GetBounds();
    if (!entry.mesh)
        entry.mesh = NewTextMesh();
    else
        entry.mesh->Clear(true);
    FillMesh(*entry.mesh, builder, vertices, entry.bounds);
    entry.caretPositions = builder.GetCaretPositions();
}

// Maps any index to an existing caret: for the text abc, which has 4 carets, -1 gives 0 and 10
// gives 3. A text too long for 16-bit vertex indices was cut by the layout, so the result is also
// held to the carets that were kept.
int CaretIndex(const TextMeshGenerator& generator, int index)
{
    if (index < 0)
        return 0;
    int i = std::min(index, int(generator.text.size()));
    if (4 * i + 4 > 65535)
        i = TextLayoutBuilder::kMaxCharacters;
    return std::min(i, int(generator.caretPositions.size()) - 1);
}
}

Mesh* CreateHiddenMesh()
{
    const unsigned kHideAndDontSave = 61;
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemBaseObject));
    mesh->ResetToDefaults();
    mesh->AwakeAfterLoad(kDidLoadFilledByCode);
    mesh->SetHideFlags(kHideAndDontSave);
    return mesh;
}

TextMeshGenerator* GetGenerator(const UTF16String& text, Font* font, int anchor, int alignment, bool richText,
                                bool pixelCorrect, ColorRGBA32 color, int size, int style, float wrapWidth,
                                float tabSize, float lineSpacing, float scale)
{
    if (!font)
        font = GetBuiltinDefaultFont();
    const int fontID = font ? font->GetInstanceID() : 0;
    bool overrideRefused = false;
    if (font && font->IsDynamic())
        size = std::min(size, int(Font::kMaxFontSize));
    else
    {
        // Zeroing both before the search lets requests that differ only in these overrides share
        // an entry. The warning waits for a miss, so a label drawn each frame does not repeat it
        // while its entry lives.
        overrideRefused = size != 0 || style != 0;
        size = style = 0;
    }
    // Anchors run in rows of three, so the remainder is the column: anchor 5 gives 5 % 3 = 2,
    // right.
    if (anchor >= 0 && anchor <= 8 && alignment == kAnchorColumnAlignment)
        alignment = anchor % 3;

    for (TextMeshGenerator* entry : Cache())
        if (Matches(*entry, text, fontID, anchor, alignment, richText, pixelCorrect, color, size, style, wrapWidth,
                    tabSize, lineSpacing, scale))
        {
            entry->lastUsedFrame = CurrentFrame();
            return entry;
        }

    if (overrideRefused)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    auto* entry = new TextMeshGenerator;
    entry->font = fontID;
    // Stored as 0, an entry made for any anchor can also serve a later request for anchor 0 with
    // the same alignment.
    entry->anchor = anchor == kAnyAnchor ? 0 : anchor;
    entry->pixelCorrect = pixelCorrect;
    entry->wrapWidth = wrapWidth;
    entry->alignment = alignment;
    entry->lineSpacing = lineSpacing;
    entry->tabSize = tabSize;
    entry->richText = richText;
    entry->size = size;
    entry->scale = scale;
    entry->style = style;
    entry->color = color;
    entry->text.assign(text.text(), text.text() + text.length());
    // If even the default font is missing, the entry has no mesh, but a zero caret for each
    // character and the end lets the caret functions index it.
    if (font)
        Generate(*entry, *font);
    else
        entry->caretPositions.assign(entry->text.size() + 1, Vector2f(0, 0));
    entry->lastUsedFrame = CurrentFrame();
    Cache().push_back(entry);
    return entry;
}

Vector2f GetTextOrigin(const TextMeshGenerator& generator, const Rectf& rect)
{
    return GetTextOrigin(generator.anchor, generator.pixelCorrect, generator.bounds.height, rect);
}

Vector2f GetAnchoredTextOrigin(const TextMeshGenerator& generator)
{
    return GetTextOrigin(generator, Rectf(0, 0, -generator.bounds.width, 2 * generator.bounds.height));
}

Vector2f GetCursorPosition(const TextMeshGenerator& generator, const Rectf& rect, int index)
{
    const Vector2f caret = generator.caretPositions[size_t(CaretIndex(generator, index))];
    const Vector2f origin = GetTextOrigin(generator, rect);
    return Vector2f(caret.x + origin.x, caret.y + origin.y);
}

// Binary search over the carets in reading order: by row on y, then within a row by the midpoints
// between neighbours. With carets at x = 0, 10 and 20, a position at 12 lies between the midpoints
// 5 and 15 and gives index 1.
int GetCursorIndexAtPosition(const TextMeshGenerator& generator, const Rectf& rect, const Vector2f& position)
{
    const Vector2f origin = GetTextOrigin(generator, rect);
    const float px = position.x - origin.x;
    const float py = position.y - origin.y;
    const std::vector<Vector2f>& carets = generator.caretPositions;
    const int n = int(carets.size());

    // The font is held by ID and may be gone by now. The line height then stays 0, and the search
    // compares rows only, ending on the last caret at or above the position.
    const Object* object = InstanceIDToObject(generator.font);
    const Font* font = object && object->GetClassID() == Font::kClassID ? static_cast<const Font*>(object) : nullptr;
    float lineHeight = 0;
    if (font)
    {
        lineHeight = font->m_LineSpacing;
        if (generator.size != 0 && font->m_FontSize != 0)
            lineHeight = float(std::min(generator.size, int(Font::kMaxFontSize))) * font->m_LineSpacing /
                         float(font->m_FontSize);
        if (generator.pixelCorrect)
            lineHeight = std::floor(lineHeight + 0.5f);
    }

    int lo = 0;
    int hi = n - 1;
    while (lo <= hi)
    {
        const int mid = (lo + hi) / 2;
        const Vector2f caret = carets[size_t(mid)];
        // A row ends just before one line height below its caret: with a height of 20, y = 20 is
        // already past the row at 0.
        if (caret.y <= py - lineHeight)
            lo = mid + 1;
        else if (py < caret.y)
            hi = mid - 1;
        else
        {
            // A neighbour on another row counts as lying 10000 units out, so a position past a
            // line's end stays with that line's last caret instead of moving to the next row.
            const float nextX = mid + 1 < n ? (carets[size_t(mid + 1)].y == caret.y ? carets[size_t(mid + 1)].x : 10000.0f)
                                            : caret.x;
            if ((caret.x + nextX) / 2 < px)
            {
                lo = mid + 1;
                continue;
            }
            const float previousX =
                mid > 0 ? (carets[size_t(mid - 1)].y == caret.y ? carets[size_t(mid - 1)].x : -10000.0f) : caret.x;
            if ((caret.x + previousX) / 2 <= px)
                return mid;
            hi = mid - 1;
        }
    }
    // Without a direct match, hi is the last caret before the position, or -1 when the position
    // lies before the first.
    return std::max(hi, 0);
}

void FlushGeneratorCache()
{
    std::vector<TextMeshGenerator*>& cache = Cache();
    while (!cache.empty())
    {
        DestroyGenerator(cache.back());
        cache.pop_back();
    }
}

void PurgeUnusedGenerators()
{
    const int frame = CurrentFrame();
    std::vector<TextMeshGenerator*>& cache = Cache();
    // Runs backwards, so that erasing an entry shifts only those already checked. An entry last
    // used in frame 10 survives the purge in frame 15 and goes in frame 16.
    for (size_t i = cache.size(); i-- > 0;)
        if (frame - cache[i]->lastUsedFrame > kUnusedFramesKept)
        {
            DestroyGenerator(cache[i]);
            cache.erase(cache.begin() + std::ptrdiff_t(i));
        }
}

size_t GetGeneratorCount()
{
    return Cache().size();
}
