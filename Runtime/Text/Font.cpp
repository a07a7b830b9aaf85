/*
 * Maps character codes to glyph records, loads and upgrades stored fonts, and builds dynamic ones.
 * m_CharacterRects is the full list of records; two look-up tables hold copies of them, a directly
 * indexed one for low codes in the font's own size and regular style, and a sorted one for
 * everything else. Loading runs Transfer, then AwakeAfterLoad, which converts old units, rebuilds
 * the look-up tables and, for a dynamic font, opens its faces and resets its texture. Any change
 * to m_CharacterRects that bypasses AddCharacterInfo needs RebuildCharacterLookup before queries
 * see it.
 */
#include "Runtime/Text/Font.h"

#include <algorithm>
#include <tuple>
#include <type_traits>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/FontStyle.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
const int kDirectTableSize = 256;
// A record with this index takes its position in m_CharacterRects as its index, see
// RebuildCharacterLookup.
const UInt32 kUnassignedIndex = 0xFFFFFFFF;

// The binary searches in FindCharacter and InsertCharacterLookup both rely on this one order.
// Entries of one character lie together, by size and then style.
bool SortedBefore(const CharacterInfo& a, const CharacterInfo& b)
{
    return std::make_tuple(a.index, a.size, a.style) < std::make_tuple(b.index, b.size, b.style);
}

// Insertion and search must choose the table by the same test, or entries could not be found
// again. Index 65 with size 0 and style 0 is direct; the same index at size 24 is sorted.
bool BelongsToSortedTable(UInt32 index, int size, int style)
{
    return index >= UInt32(kDirectTableSize) || size != 0 || style != 0;
}

UInt32 CurrentFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time ? UInt32(time->GetFrameCount()) : 0;
}

// Case conversion of the low byte, read back as a signed byte.
int ConvertCase(unsigned code, char from, char to)
{
    // From 'a' to 'A', 'c' (99) becomes 67, while a digit lies outside the 26 letters and stays as
    // it is. A byte from 128 up comes back negative: 0xE9 gives -23.
    int low = int(code & 0xFF);
    if (low >= from && low <= from + 25)
        low += to - from;
    return int(SInt8(UInt8(low)));
}

// A legacy grid font: X x Y cells tiled from the top-left of the texture,
// row by row; per-character kerning pairs give the advances.
template<class TransferFunction>
void ReadLegacyGridFont(TransferFunction& transfer, Font& font)
{
    bool gridFont = false;
    transfer.Transfer(gridFont, "m_GridFont");
    if (!gridFont)
        return;
    int columns = 0;
    int rows = 0;
    std::vector<std::pair<int, float>> advances;
    transfer.Transfer(columns, "m_FontCountX");
    transfer.Transfer(rows, "m_FontCountY");
    transfer.Transfer(advances, "m_PerCharacterKerning");
    if (columns <= 0 || rows <= 0)
        return;
    // The negative sign marks a font still measured in cells. AwakeAfterLoad sees it and calls
    // UpgradeLegacyPixelScale, which needs the column count kept here.
    font.m_PixelScale = -float(columns);
    const float cellWidth = 1.0f / float(columns);
    const float cellHeight = 1.0f / float(rows);
    for (int i = 0; i < columns * rows; ++i)
    {
        // With 16 columns, cell 18 is column 2 of row 1.
        const SInt16 column = SInt16(i % columns);
        const SInt16 row = SInt16(i / columns);
        CharacterInfo info;
        info.index = UInt32(i);
        info.uv.x = float(column) * cellWidth;
        // Texture y runs upwards while rows count down from the top, so with 8 rows the top row
        // starts at 0.875.
        info.uv.y = 1.0f - float(row) * cellHeight - cellHeight;
        info.uv.width = (cellWidth + info.uv.x) - info.uv.x;
        info.uv.height = (1.0f - float(row) * cellHeight) - info.uv.y;
        // One cell wide and high for now; the upgrade to pixels replaces it once the texture width
        // can be read.
        info.vert = Rectf{0, 0, 1, -1};
        info.width = 1;
        // The pairs hold character codes, the table indices after the offset, hence the
        // subtraction. If a code occurs twice, its last pair wins.
        for (const auto& [code, advance] : advances)
            if (code - font.m_AsciiStartOffset == i)
                info.width = advance;
        font.m_CharacterRects.push_back(info);
    }
}
}

template<class TransferFunction>
void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(index, "index");
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(width, "width");
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
    // Records from before the advance was stored advance by their quad width.
    if (!transfer.IsCurrentVersion())
        width = vert.width;
}

// The direct table has its full size from the start because FindCharacter indexes it without a
// bounds check.
Font::Font(MemLabelIdentifier label, int mode) : NamedObject(label, mode), m_DirectCharacters(kDirectTableSize)
{
}

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    // m_ConvertCase is transferred above because it is what makes a font dynamic:
    // CreateDynamicFont sets it to kDynamicFont before using the font as one.
    if (IsDynamic())
    {
        // A dynamic font's table is the run-time cache of its texture: never stored.
        std::vector<CharacterInfo> discarded;
        transfer.Transfer(discarded, "m_CharacterRects");
    }
    else
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_KerningValues, "m_KerningValues");
    // Data of version 1 stored the spacing without the line itself, so 0.1 becomes 1.1.
    if (transfer.IsVersionSmallerOrEqual(1))
        m_LineSpacing += 1;
    transfer.Transfer(m_PixelScale, "m_PixelScale");
    transfer.Align();
    // Has to follow m_AsciiStartOffset, which the reader uses, and m_CharacterRects and
    // m_PixelScale, whose transferred values would otherwise overwrite what it sets. The
    // compile-time test keeps the old field names out of the other transfer types.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        if (transfer.IsVersionSmallerOrEqual(3))
            ReadLegacyGridFont(transfer, *this);
    transfer.Transfer(m_FontData, "m_FontData");
    transfer.Align();
    // Stored as a float but held as an int, so a stored 13.7 reads back as 13. The member is
    // assigned only on reading.
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize");
    if (transfer.IsReading())
        m_FontSize = int(fontSize);
    transfer.Transfer(m_Ascent, "m_Ascent");
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle");
    transfer.Transfer(m_FontNames, "m_FontNames");
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts");
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Font)

void Font::ResetToDefaults()
{
    NamedObject::ResetToDefaults();
    m_Kerning = 1;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

// Case first, then the offset: with offset 32, 'A' (65) gives index 33. A code below the offset
// wraps to a huge unsigned value, which goes to the sorted table and so cannot index the direct
// one out of range.
UInt32 Font::ConvertCharacter(unsigned code) const
{
    switch (m_ConvertCase)
    {
        case 2: return UInt32(ConvertCase(code, 'A', 'a') - m_AsciiStartOffset);
        case 1: return UInt32(ConvertCase(code, 'a', 'A') - m_AsciiStartOffset);
        default: return UInt32(int(code) - m_AsciiStartOffset);
    }
}

// Returns a pointer into one of the look-up tables, valid only until the next insertion or
// rebuild. Null means that no record matches the character, size and style.
const CharacterInfo* Font::FindCharacter(unsigned code, int size, int style, bool skipEmptyDirect) const
{
    // Records in the font's own size are stored under size 0. Doing this before the check below
    // also lets a non-dynamic font be asked for its own size without an error.
    if (size == m_FontSize)
        size = 0;
    if (size > kMaxFontSize)
        size = kMaxFontSize;
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ErrorString("Font size and style overrides are only supported for dynamic fonts.");
        size = 0;
        style = 0;
    }
    const UInt32 index = ConvertCharacter(code);
    if (!BelongsToSortedTable(index, size, style))
    {
        const CharacterInfo& direct = m_DirectCharacters[index];
        // Zero width marks an unfilled slot. With skipEmptyDirect the search goes on to the sorted
        // table, which never holds such a key, and so ends in null; without it the caller gets the
        // blank record.
        if (!skipEmptyDirect || direct.width != 0)
            return &direct;
    }
    CharacterInfo key;
    key.index = index;
    key.size = size;
    key.style = style;
    auto found = std::lower_bound(m_SortedCharacters.begin(), m_SortedCharacters.end(), key, SortedBefore);
    // lower_bound gives the first entry not before the key, so the key is absent exactly when it
    // sorts before that entry.
    if (found == m_SortedCharacters.end() || SortedBefore(key, *found))
        return nullptr;
    return &*found;
}

// An unknown character gives empty rectangles and no flip, so the outputs are always written.
void Font::GetCharacterQuad(unsigned code, int size, int style, Rectf& vert, Rectf& uv, bool& flipped) const
{
    const CharacterInfo* info = FindCharacter(code, size, style, false);
    vert = info ? info->vert : Rectf();
    uv = info ? info->uv : Rectf();
    flipped = info && info->flipped;
}

bool Font::MarkCharacterUsed(unsigned code, int size, int style)
{
    const CharacterInfo* info = FindCharacter(code, size, style, true);
    if (!info)
        return false;
    // FindCharacter is const for the read-only queries, but this method is not, so the cast
    // changes nothing it may not change. The stamp goes on the copy in the look-up table, not on
    // the record in m_CharacterRects.
    const_cast<CharacterInfo*>(info)->lastUsedFrame = CurrentFrame();
    return true;
}

bool Font::HasCharacter(unsigned code, int size, int style)
{
    // A dynamic font answers for characters it has not rendered yet, so no record is needed and no
    // use is stamped. Otherwise asking also marks the character as used.
    if (IsDynamic())
        return IsPrintableCharacter(code);
    return MarkCharacterUsed(code, size, style);
}

float Font::GetCharacterAdvance(unsigned code, int size, int style) const
{
    const CharacterInfo* info = FindCharacter(code, size, style, false);
    return info ? info->width * m_Kerning : 0.0f;
}

void Font::AddCharacterInfo(unsigned code, const Rectf& uv, const Rectf& vert, bool flipped, int size, int style,
                            float advance)
{
    CharacterInfo info;
    // Only the offset is applied, not the case conversion that FindCharacter performs, so the code
    // must already be in the case the font looks up.
    info.index = UInt32(int(code) - m_AsciiStartOffset);
    info.uv = uv;
    info.vert = vert;
    info.width = advance;
    // Must match the rule in FindCharacter: in a font of size 16, a record added at 16 is kept,
    // and later found, as size 0.
    info.size = size == m_FontSize ? 0 : size;
    info.style = style;
    info.lastUsedFrame = CurrentFrame();
    info.flipped = flipped;
    m_CharacterRects.push_back(info);
    InsertCharacterLookup(info);
}

void Font::InsertCharacterLookup(const CharacterInfo& info)
{
    if (!BelongsToSortedTable(info.index, info.size, info.style))
    {
        // A later record replaces an earlier one here, the opposite of the sorted table.
        m_DirectCharacters[info.index] = info;
        return;
    }
    auto place = std::lower_bound(m_SortedCharacters.begin(), m_SortedCharacters.end(), info, SortedBefore);
    if (place != m_SortedCharacters.end() && !SortedBefore(info, *place))
        return;  // the earlier entry of the same key stays
    m_SortedCharacters.insert(place, info);
}

void Font::RebuildCharacterLookup()
{
    m_DirectCharacters.assign(kDirectTableSize, CharacterInfo());
    m_SortedCharacters.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& entry = m_CharacterRects[i];
        // Written back through the reference, so the list itself gets the index as well: an
        // unassigned record at position 5 becomes index 5.
        if (entry.index == kUnassignedIndex)
            entry.index = UInt32(i);
        InsertCharacterLookup(entry);
    }
}

void Font::SetFontNames(const std::vector<std::string>& names)
{
    if (!IsDynamic())
    {
        ErrorString("Font.names can only be set for dynamic fonts.");
        return;
    }
    // Setting the same names again keeps the rendered texture; a real change discards it, as its
    // glyphs came from the old names.
    if (names == m_FontNames)
        return;
    m_FontNames = names;
    ResetDynamicTexture();
}

Texture* Font::GetTexture() const
{
    // The font's own texture comes first, then the one its material draws as "_MainTex"; null when
    // neither is there.
    if (Texture* texture = m_Texture.Resolve())
        return texture;
    static const FastPropertyName mainTexture("_MainTex");
    const Kyvex::Material* material = m_DefaultMaterial.Resolve();
    return material ? material->GetTexture(mainTexture.index) : nullptr;
}

void Font::UpgradeLegacyPixelScale()
{
    const Texture* texture = GetTexture();
    // The scale is cells per texel: 16 columns on a 256 wide texture give 16 / 256 = 0.0625, so
    // quads become 16 pixels wide, an advance of 1 becomes 16 and a line spacing of 1.1 becomes
    // 17.6. Without a usable texture the scale is 1 and the numbers stay as they are. The result
    // is no longer negative, so a second awake does not convert again.
    const float scale = texture && texture->GetDataWidth() > 0 ? -m_PixelScale / float(texture->GetDataWidth()) : 1.0f;
    m_PixelScale = scale;
    for (CharacterInfo& entry : m_CharacterRects)
    {
        entry.vert = Rectf{0, 0, 1.0f / scale, -1.0f / scale};
        entry.width = entry.width / scale;
    }
    m_LineSpacing = m_LineSpacing / scale;
}

void Font::LoadFontData()
{
    FT_Library library = GetFreeTypeLibrary();
    // The embedded bytes are opened only into an empty cache, so calling this again does not add
    // the same faces twice.
    if (!m_FontData.empty() && m_FaceCache.IsEmpty())
    {
        // FreeType reads from these bytes for as long as the face lives and makes no copy, so
        // m_FontData must not be changed or resized while the cache holds faces from it.
        const auto* bytes = reinterpret_cast<const FT_Byte*>(m_FontData.data());
        FT_Face face = nullptr;
        if (!library || FT_New_Memory_Face(library, bytes, FT_Long(m_FontData.size()), 0, &face) != 0)
            ErrorString("Failed to load font from memory");
        else
        {
            const std::string family = face->family_name ? face->family_name : "Unreadeable font name.";
            // The embedded family goes to the front so that it is tried before the names that were
            // stored.
            if (m_FontNames.empty() || m_FontNames.front() != family)
                m_FontNames.insert(m_FontNames.begin(), family);
            const int style = FontStyleFromFreeTypeStyleFlags(face->style_flags);
            const FaceSource source{{}, bytes, FT_Long(m_FontData.size()), 0};
            m_FaceCache.Enter({family, style}, face, source);
            // A request for the regular style finds the font's own face too.
            FT_Face regular = nullptr;
            // Opened a second time instead of entering the same handle under two keys, because the
            // cache closes the face of each entry and would close a shared one twice.
            if (style != 0 && FT_New_Memory_Face(library, bytes, FT_Long(m_FontData.size()), 0, &regular) == 0)
                m_FaceCache.Enter({family, 0}, regular, source);
        }
    }
    // An ascent of 0 means not yet known; a stored one is kept together with its line spacing. The
    // default fallback names are tried only when the font's own names yield nothing.
    if (m_Ascent == 0 &&
        !ComputeAscentAndLineSpacing(m_FaceCache, m_FontNames, m_FontSize, m_FallbackFonts, m_Ascent, m_LineSpacing))
        ComputeAscentAndLineSpacing(m_FaceCache, GetDefaultFallbackFontNames(), m_FontSize, m_FallbackFonts, m_Ascent,
                                    m_LineSpacing);
}

void Font::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    // The upgrade has to come before the rebuild, because the look-up tables hold copies and would
    // keep the old cell units.
    if (m_PixelScale < 0)
        UpgradeLegacyPixelScale();
    RebuildCharacterLookup();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorString("Font does not contain font names!");
            m_FontNames.push_back("Arial");
        }
        LoadFontData();
        ResetDynamicTexture();
        if (mode == kDidLoadFromCode || (mode & 1))
            InvokeTextureRebuilt();
    }
    // Made from code, cloned or activated: glyph positions may differ from what texts cached.
    if (!(mode & 1))
        NotifyFontTextureChanged();
}

Font* CreateDynamicFont(const std::vector<std::string>& names, int size)
{
    Font* font = static_cast<Font*>(Object::CreateByClassID(Font::kClassID, 0, kMemBaseObject));
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemBaseObject));
    auto* material = static_cast<Kyvex::Material*>(Object::CreateByClassID(Kyvex::Material::kClassID, 0, kMemBaseObject));
    for (Object* object : {static_cast<Object*>(font), static_cast<Object*>(texture), static_cast<Object*>(material)})
    {
        object->ResetToDefaults();
        object->AwakeAfterLoad(kDidLoadFromCode);
    }
    if (!names.empty())
        for (Object* object : {static_cast<Object*>(font), static_cast<Object*>(texture), static_cast<Object*>(material)})
            object->SetName(names.front().c_str());
    // Must precede SetFontNames, which refuses a font that is not dynamic. The awake above has
    // already run with the default of 0, before there were names or a size to load with.
    font->m_ConvertCase = Font::kDynamicFont;
    font->SetFontNames(names);
    font->m_Texture = texture;
    font->m_DefaultMaterial = material;
    font->m_FontSize = std::min(size, Font::kMaxFontSize);
    // Names, texture and size are set by now; the ascent is computed from the names and size, and
    // the texture reset comes after that.
    font->LoadFontData();
    font->ResetDynamicTexture();
    if (Object* shader = GetBuiltinResourceManager().GetResource(Shader::kClassID, "Font.shader"))
        material->SetShader(static_cast<Shader*>(shader));
    // The material draws the font's texture, also when its shader could not
    // be had to declare "_MainTex".
    static const FastPropertyName mainTexture("_MainTex");
    material->GetSavedProperties().m_TexEnvs.try_emplace(mainTexture.index);
    material->SetTexture(mainTexture.index, texture);
    return font;
}

void Font::RegisterClass()
{
    RegisterClassAfterBase<Font, NamedObject>("Font", false);
}

Font* GetBuiltinDefaultFont()
{
    static int instanceID = 0;
    // The ID is remembered rather than the pointer, so a font destroyed in the meantime is looked
    // up afresh and not used after its end.
    if (Object* object = instanceID != 0 ? InstanceIDToObject(instanceID) : nullptr)
        if (object->GetClassID() == Font::kClassID)
            return static_cast<Font*>(object);
    const BuiltinResourceManager& resources = GetBuiltinResourceManager();
    instanceID = resources.GetResourceInstanceID(Font::kClassID, "Arial.ttf");
    if (instanceID == 0)
        return nullptr;
    Object* object = resources.GetResource(Font::kClassID, "Arial.ttf");
    // The class is checked before the cast, so a resource of another type gives null.
    return object && object->GetClassID() == Font::kClassID ? static_cast<Font*>(object) : nullptr;
}
