#pragma once
// Font: the engine's font asset (class 128). A static font brings a fixed
// texture and a fixed character table; a dynamic font (m_ConvertCase -2)
// draws the characters text uses from its own font data or from device
// fonts found by name, and its m_CharacterRects is the cache of what is in
// its texture.
//
// Characters are looked up in two tables rebuilt from m_CharacterRects: a
// direct table of 256 entries (codes below 256 at the font's own size and
// style; an entry with advance 0 counts as absent) and a sorted table of
// everything else, ordered by (index, size, style).
//
// Threading: main thread only. The font owns its faces (FaceCache); while a
// request fills the texture, a job worker may render its glyphs with twins
// of those faces (GlyphRenderQueue).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Text/CharacterInfo.h"
#include "Runtime/Text/FaceCache.h"
#include "Runtime/Text/GlyphRenderQueue.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/TexelOccupancy.h"
#include "Runtime/Text/UprightGlyph.h"

class Texture;
class Texture2D;
namespace Kyvex
{
class Material;
}

class Font : public NamedObject
{
public:
    static constexpr int kClassID = 128;
    static constexpr int kDynamicFont = -2;   // m_ConvertCase of a dynamic font
    static constexpr int kMaxFontSize = 500;  // pixels

    using KerningValues = std::map<std::pair<UInt16, UInt16>, float>;

    Font(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS

    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;

    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }

    // Character code -> table index (case conversion and start offset).
    UInt32 ConvertCharacter(unsigned code) const;
    // The quad, uv cell and turn of a cached character; zeros and false when absent.
    void GetCharacterQuad(unsigned code, int size, int style, Rectf& vert, Rectf& uv, bool& flipped) const;
    // Whether the character is cached; stamps its last-used frame.
    bool MarkCharacterUsed(unsigned code, int size, int style);
    bool HasCharacter(unsigned code, int size, int style);
    // advance x m_Kerning; 0 when not cached.
    float GetCharacterAdvance(unsigned code, int size, int style) const;
    float ScaleByLineSpacing(float value) const { return value * float(m_FontSize) / m_LineSpacing; }

    void AddCharacterInfo(unsigned code, const Rectf& uv, const Rectf& vert, bool flipped, int size, int style,
                          float advance);
    void InsertCharacterLookup(const CharacterInfo& info);
    void RebuildCharacterLookup();

    // Names of a dynamic font; a static font refuses them with an error.
    void SetFontNames(const std::vector<std::string>& names);
    // Opens the font's own data as a face and computes ascent and line spacing.
    void LoadFontData();

    // m_Texture when it resolves, else the "_MainTex" texture of the default material.
    Texture* GetTexture() const;

    // The dynamic texture (FontTexture.cpp). Makes sure every printable
    // character of the UTF-16 text is in the texture, at the size and style
    // the format changes give each one (size 0: the font's own); when the
    // texture is full it keeps what this frame used, maybe grows, clears and
    // packs again. True at once for a static font; false without a usable
    // texture or when the characters do not fit the largest texture.
    bool RequestCharacters(const UInt16* codes, int count, int size, int style,
                           const std::vector<TextFormatChange>& formatChanges);
    // Clears the texture (at its present or grown size) and the tables;
    // false when it would exceed the device's limit or there is no texture.
    bool ResetDynamicTexture();
    // The index of the first character whose advances pass `width`; -1 when
    // a character has no advance; the length when all fit.
    int GetCharacterIndexAtWidth(const UInt16* text, int length, int size, int style, float width);
    // Tells the scripts that the texture was rebuilt (through the installed hook).
    void InvokeTextureRebuilt();
    int GetTextureWidth() const { return int(m_TextureWidth); }
    int GetTextureHeight() const { return int(m_TextureHeight); }
    int GetBlockSize() const { return int(m_BlockSize); }
    int GetCurrentBlock() const { return int(m_CurrentBlock); }

    // Fields, public for the engine's text code and its tests.
    float m_LineSpacing = 0.1f;        // baseline distance, pixels at m_FontSize
    int m_FontSize = 0;                // pixels; requests of this size count as size 0
    PPtr<Kyvex::Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    KerningValues m_KerningValues;     // (first, second) -> kerning
    float m_Kerning = 1;               // factor on every advance
    int m_CharacterSpacing = 1;        // dynamic fonts: extra texels of a glyph cell
    int m_CharacterPadding = 0;        // texels around a glyph
    int m_AsciiStartOffset = 0;        // subtracted from codes before lookup
    int m_ConvertCase = 0;             // -2 dynamic; 1 upper, 2 lower case (static)
    float m_PixelScale = 0.1f;         // pixels -> mesh units; < 0: legacy, upgraded at load
    std::vector<CharacterInfo> m_CharacterRects;
    std::vector<char> m_FontData;      // the font file of a dynamic font
    std::vector<std::string> m_FontNames;
    std::vector<PPtr<Font>> m_FallbackFonts;
    unsigned m_DefaultStyle = 0;       // FontStyle bits added when a dynamic font renders
    float m_Ascent = 0;                // pixels at m_FontSize; 0 = from the face
    int m_FontRenderingMode = 0;       // 0 to 3

    FaceCache& GetFaceCache() { return m_FaceCache; }
    const std::vector<CharacterInfo>& GetSortedCharacters() const { return m_SortedCharacters; }
    const CharacterInfo& GetDirectCharacter(UInt32 index) const { return m_DirectCharacters[index]; }

    static void RegisterClass();

private:
    // A glyph's cell in the current block, in texels relative to the block.
    struct TextureCell
    {
        int x = 0, y = 0, width = 0, height = 0;
    };
    static bool HasArea(const TextureCell& cell) { return cell.width > 0 && cell.height > 0; }
    // A free corner of the block; ordered by x + y, then x.
    struct Corner
    {
        int x = 0, y = 0;
        // One number in that order: x + y above, x (its sign bit flipped, so
        // that it orders as unsigned) below.
        std::int64_t Order() const
        {
            return std::int64_t(std::uint64_t(std::int64_t(x) + y) << 32 | (std::uint32_t(x) ^ 0x80000000u));
        }
        bool operator<(const Corner& other) const { return Order() < other.Order(); }
    };
    struct CharactersToKeep;
    // Hands the glyphs the pass over the list will render to the render
    // queue, when that pays.
    void QueueGlyphsToRender(const UInt16* list, int count, const TextFormat& bottom,
                             const std::vector<TextFormatChange>& formatChanges, const CharactersToKeep& kept);
    // The character's glyph in stored form, from the render queue or rendered here.
    UprightGlyph TakeOrRenderGlyph(unsigned code, int size, int style);
    bool PackGlyph(unsigned code, int size, int style);
    // Places a cell of the size; false when no block has room for it.
    bool PlaceCell(int width, int height, TextureCell& placed);
    bool IsCellFree(const TextureCell& cell) const;
    int SlideLeft(const TextureCell& cell) const;
    int SlideUp(const TextureCell& cell) const;
    void ResetPacker();
    // Re-covers the placed cells when the block size changed since the last reset.
    void MatchOccupancyToBlock();
    // Adds the corner unless it is in the set; the cursor keeps its corner.
    void InsertFreeCorner(const Corner& corner);
    void GrowTexture(int largestSize);
    void CollectCharactersUsedThisFrame(const UInt16* codes, int count, CharactersToKeep& kept) const;
    void WriteGlyphPixels(Texture2D& texture, const UInt8* pixels, int x, int y, int width, int rows);
    bool ClearTexture(Texture2D& texture);
    Texture2D* GetDynamicTexture() const;

    // Normalises size and style and finds the entry; null when absent.
    // A direct entry is answered even when never filled unless `skipEmptyDirect`.
    const CharacterInfo* FindCharacter(unsigned code, int size, int style, bool skipEmptyDirect) const;
    void UpgradeLegacyPixelScale();

    std::vector<CharacterInfo> m_SortedCharacters;
    std::vector<CharacterInfo> m_DirectCharacters;
    FaceCache m_FaceCache;

    // Packing state of the dynamic texture: it is cut into square blocks of
    // m_BlockSize texels, numbered row by row, filled one at a time.
    UInt32 m_TextureWidth = 256;   // texels; only doubles
    UInt32 m_TextureHeight = 256;  // texels; only doubles
    UInt32 m_BlockSize = 1;        // texels; a power of two or the width
    UInt32 m_CurrentBlock = 0;
    std::vector<TextureCell> m_PlacedCells;       // in placement order
    std::vector<TextureCell> m_CellsWithoutArea;  // the placed cells the occupancy cannot hold
    TexelOccupancy m_Occupancy;                   // the placed cells with an area
    std::vector<Corner> m_FreeCorners;            // sorted, no point twice
    size_t m_SearchCursor = 0;                    // index into m_FreeCorners; its size = the end
    std::vector<UInt8> m_GlyphScratch;  // a glyph turned or tightened into stored form
    // Made on first use (its hand-over fields sit on cache lines of their
    // own, an alignment the object heap does not give); open only within
    // RequestCharacters. Declared after the face cache, so that it has let
    // go of the faces' twins before they close.
    std::unique_ptr<GlyphRenderQueue> m_RenderQueue;
};

// Clears the texture of every loaded dynamic font, then notifies the text users.
void ResetAllDynamicFonts();
// Glyph positions may have changed: cached texts are dropped and every
// loaded TextMesh rebuilds its mesh.
void NotifyFontTextureChanged();

// How a rebuilt texture reaches the scripts; the scripting layer installs it
// (a font's managed object gets its rebuilt call). Null: nothing is told.
using FontTextureRebuiltHook = void (*)(Font& font);
void SetFontTextureRebuiltHook(FontTextureRebuiltHook hook);

// The built-in "Arial.ttf" (the default font of every text without one);
// null while the built-in resources do not hold it. Found once and
// remembered by instance ID, so an unloaded resource is looked up again
// rather than answered as freed memory.
Font* GetBuiltinDefaultFont();

// Makes a dynamic font over the names (and device fonts) at `size` pixels
// (at most 500), with its own Alpha8 texture and a material of the built-in
// "Font.shader" that draws it.
Font* CreateDynamicFont(const std::vector<std::string>& names, int size);
