// The dynamic font texture: glyphs rendered on request, packed into one
// Alpha8 texture block by block and uploaded one sub-rectangle at a time; a
// full texture keeps what this frame used, grows when that is most of what
// it held, and is cleared and packed again.
#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/TextureUpdateCaps.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/UprightGlyph.h"

namespace
{
const UInt32 kLargestFontTexture = 4096;  // texels per side, whatever the device takes
const int kKeepMarkup = -1;               // a kept character's size and style come from the markup

int gNotificationDepth = 0;
FontTextureRebuiltHook gTextureRebuiltHook = nullptr;

// The smallest power of two not below n (0 for 0), on 32 bits.
UInt32 NextPowerOfTwo(UInt32 n)
{
    n -= 1;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

UInt32 LargestTextureSize()
{
    const int device = GetGpuCaps().maxTextureSize;
    return device > 0 ? std::min(UInt32(device), kLargestFontTexture) : kLargestFontTexture;
}

UInt32 CurrentFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time ? UInt32(time->GetFrameCount()) : 0;
}

// Sub-rectangle upload of tightly packed Alpha8 rows, when there is a device.
void UploadAlpha8(Texture2D& texture, const UInt8* pixels, int x, int y, int width, int rows)
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (!device)
        return;
    device->UploadTextureSubData2D(texture.GetTextureID(), pixels, size_t(width) * size_t(rows), 0, x, y, width, rows,
                                   kTexFormatAlpha8, texture.GetActiveTextureColorSpace());
}

// A character of one pass over a request, with the size (resolved, not 0)
// and style the markup or the kept list gives it.
struct WalkedCharacter
{
    UInt16 code = 0;
    int size = 0;
    int style = 0;
};

// The characters of one pass over a request in order, markup skipped.
class CharacterWalk
{
public:
    // keptSizes / keptStyles: kKeepMarkup, or a kept character's recorded
    // size and style, by position (shorter than the list or empty).
    CharacterWalk(const UInt16* list, int count, const TextFormat& bottom,
                  const std::vector<TextFormatChange>& formatChanges, const std::vector<int>& keptSizes,
                  const std::vector<int>& keptStyles, int fontSize)
        : m_List(list), m_Count(count), m_Changes(formatChanges), m_KeptSizes(keptSizes), m_KeptStyles(keptStyles),
          m_FontSize(fontSize), m_Stack(bottom)
    {
    }

    bool Next(WalkedCharacter& character)
    {
        // Markup is skipped; what follows it takes its style and size.
        while (m_NextChange < m_Changes.size() && m_Position >= m_Changes[m_NextChange].start)
        {
            m_Stack.Apply(m_Changes[m_NextChange]);
            m_Position += m_Changes[m_NextChange].length;
            ++m_NextChange;
        }
        if (m_Position >= m_Count)
            return false;
        character = {m_List[m_Position], m_Stack.Top().size, m_Stack.Top().style};
        if (size_t(m_Position) < m_KeptSizes.size() && m_KeptSizes[m_Position] != kKeepMarkup)
        {
            character.size = m_KeptSizes[m_Position];
            character.style = m_KeptStyles[m_Position];
        }
        if (character.size == 0)
            character.size = m_FontSize;
        character.size = std::min(character.size, int(Font::kMaxFontSize));
        ++m_Position;
        return true;
    }

private:
    const UInt16* m_List;
    int m_Count;
    const std::vector<TextFormatChange>& m_Changes;
    const std::vector<int>& m_KeptSizes;
    const std::vector<int>& m_KeptStyles;
    int m_FontSize;
    TextFormatStack m_Stack;
    size_t m_NextChange = 0;
    int m_Position = 0;
};
}

// The characters a rebuild packs again: the request's own (size and style
// from the markup) and then every character drawn this frame.
struct Font::CharactersToKeep
{
    std::vector<UInt16> codes;
    std::vector<int> sizes;   // kKeepMarkup, or the character's recorded size
    std::vector<int> styles;  // kKeepMarkup, or the character's recorded style
};

void SetFontTextureRebuiltHook(FontTextureRebuiltHook hook)
{
    gTextureRebuiltHook = hook;
}

void Font::InvokeTextureRebuilt()
{
    if (gTextureRebuiltHook)
        gTextureRebuiltHook(*this);
}

Texture2D* Font::GetDynamicTexture() const
{
    Texture* texture = m_Texture.Resolve();
    return texture && texture->GetClassID() == Texture2D::kClassID ? static_cast<Texture2D*>(texture) : nullptr;
}

bool Font::RequestCharacters(const UInt16* codes, int count, int size, int style,
                             const std::vector<TextFormatChange>& formatChanges)
{
    if (!IsDynamic())
        return true;
    if (!m_Texture.Resolve())
    {
        ResetDynamicTexture();  // finds no texture either
        return false;
    }

    CharactersToKeep kept;
    const UInt16* list = codes;
    int listCount = count;
    int largest = 0;
    bool rebuilt = false;
    bool glyphAdded = false;
    TextFormat bottom;
    bottom.style = style;
    bottom.size = size;
    for (;;)
    {
        QueueGlyphsToRender(list, listCount, bottom, formatChanges, kept);
        bool full = false;
        CharacterWalk walk(list, listCount, bottom, formatChanges, kept.sizes, kept.styles, m_FontSize);
        for (WalkedCharacter character; walk.Next(character);)
        {
            largest = std::max(largest, character.size);
            if (IsPrintableCharacter(character.code) &&
                !MarkCharacterUsed(character.code, character.size, character.style))
            {
                if (!PackGlyph(character.code, character.size, character.style))
                {
                    full = true;
                    break;
                }
                glyphAdded = true;
            }
        }
        m_RenderQueue->Close(true);
        if (!full)
            break;
        if (!rebuilt)
        {
            CollectCharactersUsedThisFrame(codes, count, kept);
            list = kept.codes.data();
            listCount = int(kept.codes.size());
            if (float(listCount) > 0.8f * float(m_CharacterRects.size()))
                GrowTexture(largest);
        }
        else
            GrowTexture(largest);
        rebuilt = true;
        if (!ResetDynamicTexture())
            return false;
    }

    if (TextureUpdatesGoThroughCPUCopy() && glyphAdded)
        if (Texture2D* texture = GetDynamicTexture())
            texture->UploadWithoutMipRebuild();
    if (rebuilt)
    {
        ++gNotificationDepth;
        NotifyFontTextureChanged();
        --gNotificationDepth;
        if (gNotificationDepth == 0)
            InvokeTextureRebuilt();
    }
    return true;
}

void Font::QueueGlyphsToRender(const UInt16* list, int count, const TextFormat& bottom,
                               const std::vector<TextFormatChange>& formatChanges, const CharactersToKeep& kept)
{
    if (!m_RenderQueue)
        m_RenderQueue = std::make_unique<GlyphRenderQueue>();
    m_RenderQueue->Begin();
    if (!GlyphRenderQueue::CanRenderAhead(*this))
        return;
    CharacterWalk walk(list, count, bottom, formatChanges, kept.sizes, kept.styles, m_FontSize);
    for (WalkedCharacter character; walk.Next(character);)
        if (IsPrintableCharacter(character.code) && !FindCharacter(character.code, character.size, character.style, true))
            m_RenderQueue->Add(character.code, character.size, character.style,
                               int(unsigned(character.style) | m_DefaultStyle));
    m_RenderQueue->Start(*this);
}

void Font::CollectCharactersUsedThisFrame(const UInt16* codes, int count, CharactersToKeep& kept) const
{
    kept.codes.assign(codes, codes + count);
    kept.sizes.assign(size_t(count), kKeepMarkup);
    kept.styles.assign(size_t(count), kKeepMarkup);
    const UInt32 frame = CurrentFrame();
    auto keep = [&](const CharacterInfo& info, UInt32 index) {
        if (info.lastUsedFrame != frame)
            return;
        kept.codes.push_back(UInt16(index));
        kept.sizes.push_back(info.size);
        kept.styles.push_back(info.style);
    };
    // A direct entry without an advance was never filled.
    for (UInt32 i = 0; i < m_DirectCharacters.size(); ++i)
        if (m_DirectCharacters[i].width != 0)
            keep(m_DirectCharacters[i], i);
    for (const CharacterInfo& info : m_SortedCharacters)
        keep(info, info.index);
}

UprightGlyph Font::TakeOrRenderGlyph(unsigned code, int size, int style)
{
    GlyphBitmap glyph;
    if (!m_RenderQueue->Take(code, size, style, glyph))
    {
        m_RenderQueue->Close(false);
        RenderGlyph(*this, code, size, int(unsigned(style) | m_DefaultStyle), glyph);
    }
    // Every stored glyph is at least as tall as wide: wide ones are turned.
    return ToStoredForm(glyph, m_GlyphScratch);
}

bool Font::PackGlyph(unsigned code, int size, int style)
{
    const UprightGlyph glyph = TakeOrRenderGlyph(code, size, style);
    const UInt8* pixels = glyph.pixels;
    const int width = glyph.width;
    const int rows = glyph.rows;

    const int padding = m_CharacterPadding;
    Rectf vert(glyph.vertX - float(padding), glyph.vertY + float(padding), glyph.vertWidth + 2.0f * float(padding),
               glyph.vertHeight - 2.0f * float(padding));
    TextureCell cell;
    if (!PlaceCell(width + m_CharacterSpacing + 2 * padding, rows + m_CharacterSpacing + 2 * padding, cell))
        return false;

    const UInt32 blockX = (m_CurrentBlock * m_BlockSize) % m_TextureWidth;
    const UInt32 blockY = m_BlockSize * (m_CurrentBlock * m_BlockSize / m_TextureWidth);
    const int tx = cell.x + int(blockX);
    const int ty = cell.y + int(blockY);
    if (pixels)
        if (Texture2D* texture = GetDynamicTexture())
            WriteGlyphPixels(*texture, pixels, tx + padding, ty + padding, width, rows);
    const float textureWidth = float(m_TextureWidth);
    const float textureHeight = float(m_TextureHeight);
    const Rectf uv(float(tx) / textureWidth, float(ty + rows + 2 * padding) / textureHeight,
                   float(width + 2 * padding) / textureWidth, -float(rows + 2 * padding) / textureHeight);
    AddCharacterInfo(code, uv, vert, glyph.flipped, size, style, glyph.advance);
    return true;
}

bool Font::PlaceCell(int width, int height, TextureCell& placed)
{
    const UInt32 blockCount = (m_TextureWidth / m_BlockSize) * (m_TextureHeight / m_BlockSize);
    MatchOccupancyToBlock();
    for (;;)
    {
        const bool fromFirst = m_SearchCursor == 0;
        for (size_t corner = m_SearchCursor; corner < m_FreeCorners.size(); ++corner)
        {
            TextureCell cell{m_FreeCorners[corner].x, m_FreeCorners[corner].y, width, height};
            if (!IsCellFree(cell))
                continue;
            // Slide towards the block's top-left while the room is free;
            // only a cell whose corner lies on an edge ends on it.
            cell.x = SlideLeft(cell);
            cell.y = SlideUp(cell);
            m_PlacedCells.push_back(cell);
            if (HasArea(cell))
                m_Occupancy.Cover(cell.x, cell.y, width, height);
            else
                m_CellsWithoutArea.push_back(cell);
            m_FreeCorners.erase(m_FreeCorners.begin() + std::ptrdiff_t(corner));
            m_SearchCursor = corner;
            InsertFreeCorner({cell.x + width, cell.y});
            InsertFreeCorner({cell.x, cell.y + height});
            placed = cell;
            return true;
        }
        if (!fromFirst)
        {
            m_SearchCursor = 0;
            continue;
        }
        if (m_CurrentBlock + 1 >= blockCount)
            return false;
        ++m_CurrentBlock;
        ResetPacker();
    }
}

void Font::InsertFreeCorner(const Corner& corner)
{
    // The first corner not before it, by a binary search without branches
    // (the halves it takes are unpredictable).
    const std::int64_t order = corner.Order();
    const Corner* base = m_FreeCorners.data();
    size_t count = m_FreeCorners.size();
    while (count > 1)
    {
        const size_t half = count / 2;
        base = base[half - 1].Order() < order ? base + half : base;
        count -= half;
    }
    const size_t index = size_t(base - m_FreeCorners.data()) + (count == 1 && base->Order() < order ? 1 : 0);
    if (index < m_FreeCorners.size() && m_FreeCorners[index].Order() == order)
        return;
    m_FreeCorners.insert(m_FreeCorners.begin() + std::ptrdiff_t(index), corner);
    if (index <= m_SearchCursor)
        ++m_SearchCursor;
}

// Where a free cell stops when it moves left one texel at a time while the
// moved cell stays free and x stays above 0: at the right edge of the
// nearest placed cell to its left that shares rows with it, or at 1. The
// occupancy answers for the placed cells with an area, as long as the cell
// itself has one.
int Font::SlideLeft(const TextureCell& cell) const
{
    if (cell.x <= 1)
        return cell.x;
    const bool withArea = HasArea(cell);
    int stop = withArea ? m_Occupancy.RightEdgeLeftOf(cell.x, cell.y, cell.height, 1) : 1;
    for (const TextureCell& other : withArea ? m_CellsWithoutArea : m_PlacedCells)
        if (other.y < cell.y + cell.height && cell.y < other.y + other.height && other.x + other.width <= cell.x)
            stop = std::max(stop, other.x + other.width);
    return stop;
}

// The same upwards, over the placed cells that share columns with it.
int Font::SlideUp(const TextureCell& cell) const
{
    if (cell.y <= 1)
        return cell.y;
    const bool withArea = HasArea(cell);
    int stop = withArea ? m_Occupancy.BottomEdgeAbove(cell.x, cell.y, cell.width, 1) : 1;
    for (const TextureCell& other : withArea ? m_CellsWithoutArea : m_PlacedCells)
        if (other.x < cell.x + cell.width && cell.x < other.x + other.width && other.y + other.height <= cell.y)
            stop = std::max(stop, other.y + other.height);
    return stop;
}

bool Font::IsCellFree(const TextureCell& cell) const
{
    const int block = int(m_BlockSize);
    if (cell.x < 0 || cell.y < 0 || cell.x + cell.width > block || cell.y + cell.height > block)
        return false;
    const bool withArea = HasArea(cell);
    if (withArea && !m_Occupancy.IsFree(cell.x, cell.y, cell.width, cell.height))
        return false;
    for (const TextureCell& other : withArea ? m_CellsWithoutArea : m_PlacedCells)
        if (cell.x < other.x + other.width && cell.y < other.y + other.height && other.x < cell.x + cell.width &&
            other.y < cell.y + cell.height)
            return false;
    return true;
}

void Font::ResetPacker()
{
    m_PlacedCells.clear();
    m_CellsWithoutArea.clear();
    m_Occupancy.Reset(int(m_BlockSize));
    m_FreeCorners.assign(1, Corner{0, 0});
    m_SearchCursor = 0;
}

// The block size grows after the cells of the current block were placed
// when a growth fails at the size limit; the packer then goes on in that
// block at the new size.
void Font::MatchOccupancyToBlock()
{
    if (m_Occupancy.GetSize() == int(m_BlockSize))
        return;
    m_Occupancy.Reset(int(m_BlockSize));
    for (const TextureCell& cell : m_PlacedCells)
        if (HasArea(cell))
            m_Occupancy.Cover(cell.x, cell.y, cell.width, cell.height);
}

void Font::GrowTexture(int largestSize)
{
    if (m_TextureWidth < m_TextureHeight)
        m_TextureWidth *= 2;
    else
        m_TextureHeight *= 2;
    m_BlockSize = std::min(m_TextureWidth, std::max(m_BlockSize, NextPowerOfTwo(UInt32(4 * largestSize))));
}

void Font::WriteGlyphPixels(Texture2D& texture, const UInt8* pixels, int x, int y, int width, int rows)
{
    if (!TextureUpdatesGoThroughCPUCopy())
    {
        UploadAlpha8(texture, pixels, x, y, width, rows);
        return;
    }
    ImageRef image;
    if (!texture.GetWritableImageRef(image, 0, 0))
        return;
    for (int row = 0; row < rows; ++row)
        std::copy_n(pixels + row * width, width, image.GetRowPtr(y + row) + x);
}

bool Font::ClearTexture(Texture2D& texture)
{
    const bool cpuCopy = TextureUpdatesGoThroughCPUCopy();
    texture.SetIsReadable(cpuCopy);
    texture.SetIsUnreloadable(!cpuCopy);
    const bool sameSize = texture.GetDataWidth() == int(m_TextureWidth) &&
                          texture.GetDataHeight() == int(m_TextureHeight) && texture.IsUploaded();
    if (!sameSize)
    {
        if (!texture.InitTexture(int(m_TextureWidth), int(m_TextureHeight), kTexFormatAlpha8, 0, 1, -1, 0))
            return false;
        texture.UploadWithoutMipRebuild();
    }
    const std::vector<UInt8> zeros(size_t(m_TextureWidth) * m_TextureHeight, 0);
    if (!cpuCopy)
    {
        UploadAlpha8(texture, zeros.data(), 0, 0, int(m_TextureWidth), int(m_TextureHeight));
        return true;
    }
    ImageRef image;
    if (texture.GetWritableImageRef(image, 0, 0))
        for (int row = 0; row < image.GetHeight(); ++row)
            std::fill_n(image.GetRowPtr(row), image.GetWidth(), UInt8(0));
    texture.UploadWithoutMipRebuild();
    return true;
}

bool Font::ResetDynamicTexture()
{
    if (!IsDynamic())
        return true;
    m_CharacterRects.clear();
    RebuildCharacterLookup();
    const UInt32 largest = LargestTextureSize();
    if (m_TextureWidth > largest || m_TextureHeight > largest)
    {
        ErrorString(FormatString("Failed to update dynamic font (%s) texture; all the needed characters do not fit onto a "
                           "single texture (max size %i). Try using less text or a smaller font size.",
                           GetName(), int(largest)));
        m_TextureWidth = m_TextureHeight = largest;
        return false;
    }
    Texture2D* texture = GetDynamicTexture();
    if (!texture || !ClearTexture(*texture))
        return false;
    ResetPacker();
    m_CurrentBlock = 0;
    m_BlockSize = std::min(m_TextureWidth, std::max(m_BlockSize, NextPowerOfTwo(UInt32(8 * m_FontSize))));
    return true;
}

int Font::GetCharacterIndexAtWidth(const UInt16* text, int length, int size, int style, float width)
{
    // The glyphs are made at the size and style they are measured at: made
    // at the font's own size only, text of any other size would have no
    // advances and always answer -1.
    RequestCharacters(text, length, size, style, {});
    float sum = 0;
    for (int i = 0; i < length; ++i)
    {
        const float advance = GetCharacterAdvance(text[i], size, style);
        if (advance == 0)
            return -1;
        sum += advance;
        if (sum > width)
            return i;
    }
    return length;
}

void ResetAllDynamicFonts()
{
    std::vector<Object*> fonts;
    Object::FindObjectsOfType(Font::kClassID, fonts, false);
    for (Object* font : fonts)
        static_cast<Font*>(font)->ResetDynamicTexture();
    NotifyFontTextureChanged();
}

void NotifyFontTextureChanged()
{
    FlushGeneratorCache();
    ApplyAllTextMeshes();
}
