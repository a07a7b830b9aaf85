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
// Threading: main thread only. The font owns its faces (FaceCache).

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Text/CharacterInfo.h"
#include "Runtime/Text/FaceCache.h"

class Texture;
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
    // Normalises size and style and finds the entry; null when absent.
    // A direct entry is answered even when never filled unless `skipEmptyDirect`.
    const CharacterInfo* FindCharacter(unsigned code, int size, int style, bool skipEmptyDirect) const;
    void UpgradeLegacyPixelScale();

    std::vector<CharacterInfo> m_SortedCharacters;
    std::vector<CharacterInfo> m_DirectCharacters;
    FaceCache m_FaceCache;
};
