/*
 * Finds a face that holds a character and renders its glyph to 8-bit coverage with metrics.
 * RenderGlyph walks the font's names down to FindFace, which tries cached faces before LoadOSFace
 * asks the host for a font file; RasteriseGlyph then sets style and size on the face and renders.
 * One shared state holds the FreeType library, the device font table and the host callbacks, so
 * InitializeFontEngine must run before a face can be opened. A search widens in steps: asked
 * style, regular face, style read from the name, default names, built-in font.
 */
#include "Runtime/Text/FontEngine.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include FT_MODULE_H
#include FT_BITMAP_H

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontStyle.h"

namespace
{
const int kFreeTypeOutOfMemory = 7;  // FT_Err_Out_Of_Memory

struct FontEngineState
{
    FT_Library library = nullptr;
    bool libraryInitialized = false;
    // Copied from librariesMade, which cleanup does not reset, so a library made later gets a new
    // number. Comparing numbers tells a new library from an old one even when both had the same
    // address.
    unsigned libraryGeneration = 0;  // 0 while there is no library
    unsigned librariesMade = 0;
    // An entry with an empty path records a failed lookup; one with face index -1 has a path from
    // the host's list, but the face inside the file is not known yet.
    std::unique_ptr<std::map<FaceKey, FaceLocation>> osFontTable;
    std::unique_ptr<std::set<std::string>> scannedFontFiles;
    bool hostFontsListed = false;  // the host's installed fonts were entered in the table
    std::vector<std::string> fallbackNames;
    ConversionBitmap* conversion = nullptr;  // the main thread's, made on first use
    FontHost host;
};

// The memory record of each library CreateFreeTypeLibrary made.
std::map<FT_Library, FT_Memory>& LibraryMemoryRecords()
{
    // Kept beside the library because the record has to outlive it: DestroyFreeTypeLibrary frees
    // it last, and ConversionBitmap copies it to be able to free its own buffer.
    static std::map<FT_Library, FT_Memory> records;
    return records;
}

FontEngineState& State()
{
    static FontEngineState state;
    return state;
}

// Both tables are made and dropped together, which is why testing one of them is enough. Code that
// dereferences them relies on this having run.
void CreateOSFontTables()
{
    FontEngineState& state = State();
    if (state.osFontTable)
        return;
    state.osFontTable = std::make_unique<std::map<FaceKey, FaceLocation>>();
    state.scannedFontFiles = std::make_unique<std::set<std::string>>();
}

void DestroyOSFontTables()
{
    State().osFontTable.reset();
    State().scannedFontFiles.reset();
    // The host's fonts went with the table, so the next ListOSFontNames has to enter them again.
    State().hostFontsListed = false;
}

int StyleOf(bool bold, bool italic)
{
    return (bold ? kFontStyleBold : 0) | (italic ? kFontStyleItalic : 0);
}

struct FaceInfo
{
    long faceCount = 0;
    std::string familyName;
    std::string styleName;
    long styleFlags = 0;
    long faceFlags = 0;
};

// Opens the face just long enough to copy its details. False when it cannot be opened or has no
// family name, since such a face could not be entered under a key.
bool ReadFaceInfo(const std::string& path, int faceIndex, FaceInfo& info)
{
    FT_Face face = nullptr;
    if (!State().library || FT_New_Face(State().library, path.c_str(), faceIndex, &face) != 0)
        return false;
    info.faceCount = face->num_faces;
    const bool named = face->family_name != nullptr;
    if (named)
    {
        // Copied into strings because the names belong to the face and go with FT_Done_Face.
        info.familyName = face->family_name;
        info.styleName = face->style_name ? face->style_name : "";
        info.styleFlags = face->style_flags;
        info.faceFlags = face->face_flags;
    }
    FT_Done_Face(face);
    return named;
}

// A present entry stays when it is the same location or already resolved;
// otherwise the new location replaces it.
void RegisterOSFace(const FaceKey& key, const FaceLocation& location)
{
    auto& table = *State().osFontTable;
    auto found = table.find(key);
    // Keeps a listing from undoing a scan: an entry with face index 2 stays when the same key
    // arrives with -1, while an entry at -1 is replaced by the scanned location.
    if (found != table.end() && (found->second == location || found->second.faceIndex != -1))
        return;
    table[key] = location;
}

void RegisterFacesOfFile(const std::string& path)
{
    // Starts at 1 so that face 0 is opened, which then tells the real count: for a collection of
    // three faces the loop goes on to 1 and 2.
    long faceCount = 1;
    for (long i = 0; i < faceCount; ++i)
    {
        FaceInfo info;
        if (!ReadFaceInfo(path, int(i), info))
            continue;
        faceCount = info.faceCount;
        // Faces with bitmap strikes alone are left out, as they cannot be set to an arbitrary
        // size.
        if (info.faceFlags & FT_FACE_FLAG_SCALABLE)
            RegisterOSFace({info.familyName, FontStyleFromFreeTypeStyleFlags(info.styleFlags)}, {path, int(i)});
    }
}

// The resolved location of a key in the device table; null when absent or unresolved.
const FaceLocation* ResolvedEntry(const FaceKey& key)
{
    const FaceLocation* entry = FindOSFontEntry(key);
    return entry && entry->faceIndex != -1 ? entry : nullptr;
}

// The device location of a key; an empty path when the device has none.
FaceLocation ResolveOSLocation(const FaceKey& key)
{
    FontEngineState& state = State();
    auto& table = *state.osFontTable;
    if (const FaceLocation* resolved = ResolvedEntry(key))
        return *resolved;

    // An entry that is listed but unresolved also comes here: the host names the file, and
    // scanning it supplies the face index.
    const SystemFontInfo answer =
        state.host.findFont(key.name, (key.style & kFontStyleBold) != 0, (key.style & kFontStyleItalic) != 0);
    if (answer.path.empty())
    {
        // The failure is entered as well; its empty path keeps the name out of ListOSFontNames.
        table[key] = FaceLocation();
        return FaceLocation();
    }
    // A file scanned before still answers through the faces it registered:
    // several names may stand for one file (the device's fallback names for
    // one installed face), and the first to ask must not leave the others
    // without it.
    if (state.scannedFontFiles->insert(answer.path).second)
        RegisterFacesOfFile(answer.path);

    if (answer.familyName == key.name)
    {
        // The family can exist without the asked style. If its file registers just the regular
        // face, a bold key fails here, and FindFaceWithCharacter then takes the regular face to be
        // emboldened.
        if (const FaceLocation* resolved = ResolvedEntry(key))
            return *resolved;
        table[key] = FaceLocation();
        return FaceLocation();
    }
    // A substitute family: the requested key becomes its alias.
    const FaceKey substitute{answer.familyName, StyleOf(answer.bold, answer.italic)};
    // Example: "Foo" in bold is answered with Arial bold. The scan registered {Arial, bold}, and
    // {Foo, bold} now gets the same location, so the next request for Foo ends at the first table
    // lookup.
    if (const FaceLocation* resolved = ResolvedEntry(substitute))
    {
        const FaceLocation location = *resolved;
        table[key] = location;
        return location;
    }
    table[substitute] = FaceLocation();
    table[key] = FaceLocation();
    return FaceLocation();
}

// What the engine last set on a face, kept in its client field: the
// character height (26.6; 0: unknown) in the low 32 bits, the synthetic
// style's transform (TransformCode; 0: unknown) above. Setting the same size
// again would only redo FreeType's size set-up (and, for hinted modes, its
// size program) for every glyph, and the same transform its stores.
std::uintptr_t FaceMemo(FT_Face face)
{
    // FreeType leaves this field to its client, and it is null on a new face, so both halves start
    // as unknown. The layout needs 64-bit pointers. Example: size 16 with emboldening gives 1024
    // in the low half and 2 in the high half.
    return reinterpret_cast<std::uintptr_t>(face->generic.data);
}

void SetFaceMemo(FT_Face face, std::uintptr_t memo)
{
    face->generic.data = reinterpret_cast<void*>(memo);
}

FT_F26Dot6 LastCharHeight(FT_Face face)
{
    return FT_F26Dot6(std::int32_t(std::uint32_t(FaceMemo(face))));
}

void RememberCharHeight(FT_Face face, FT_F26Dot6 height)
{
    SetFaceMemo(face, (FaceMemo(face) & ~std::uintptr_t(0xFFFFFFFFu)) | std::uint32_t(height));
}

// 1 + emboldening + 2 x slanting.
int TransformCode(bool emboldening, bool slanting)
{
    // Starts at 1 so that no style yields 0, the value of a face whose transform was not set yet.
    return 1 + (emboldening ? 1 : 0) + (slanting ? 2 : 0);
}

int LastTransformCode(FT_Face face)
{
    return int(FaceMemo(face) >> 32);
}

void RememberTransformCode(FT_Face face, int code)
{
    SetFaceMemo(face, (FaceMemo(face) & 0xFFFFFFFFu) | std::uintptr_t(code) << 32);
}

// The character's glyph in the face; 0 when there is no face or no glyph.
FT_UInt CharacterGlyph(FT_Face face, unsigned character)
{
    return face ? FT_Get_Char_Index(face, character) : 0;
}

// Imitates just the style bits the face itself lacks; a true bold face asked for bold keeps its
// own shapes. The transform stays on the face, so it must be set again, or found equal, before
// each glyph is loaded.
void SetSyntheticStyle(FT_Face face, int style)
{
    const bool emboldening = (style & kFontStyleBold) && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    const bool slanting = (style & kFontStyleItalic) && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    const int code = TransformCode(emboldening, slanting);
    if (LastTransformCode(face) == code)
        return;
    RememberTransformCode(face, code);
    FT_Matrix matrix;
    // 16.16 fixed point: 0x14000 is 1.25 and 0x4000 is 0.25. Bold widens the outline by a quarter
    // and italic shifts it right by a quarter of its height, so with both the point (100, 200)
    // becomes (175, 200).
    matrix.xx = emboldening ? 0x14000 : 0x10000;
    matrix.xy = slanting ? 0x4000 : 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    FT_Set_Transform(face, &matrix, nullptr);
}

ConversionBitmap& MainThreadConversionBitmap()
{
    ConversionBitmap*& conversion = State().conversion;
    if (!conversion)
        conversion = new ConversionBitmap;
    return *conversion;
}

// The slot's bitmap as 8-bit coverage; null on a conversion failure.
// conversion: null for the main thread's.
const FT_Bitmap* CoverageBitmap(FT_GlyphSlot slot, ConversionBitmap* conversion)
{
    // A grey bitmap is handed out in place, without a copy, and so lasts until the face loads its
    // next glyph.
    if (slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
        return &slot->bitmap;
    return (conversion ? *conversion : MainThreadConversionBitmap()).Convert(slot->bitmap);
}

FT_Face FindFaceInFont(Font& font, int style, unsigned character, FT_UInt& glyphIndex)
{
    return FindFaceForCharacter(font.GetFaceCache(), font.m_FontNames, font.m_FallbackFonts, style, character,
                                &glyphIndex);
}
}

// Returns the host it replaces, so that a caller can put it back later.
FontHost SetFontHost(const FontHost& host)
{
    FontHost previous = State().host;
    State().host = host;
    return previous;
}

void* FontEngineAllocate(FT_Memory, long size)
{
    return AllocateMemory(size_t(size), 16, kMemFont, 0, __FILE__, __LINE__);
}

void FontEngineFree(FT_Memory, void* block)
{
    FreeMemory(block, kMemFont);
}

void* FontEngineReallocate(FT_Memory, long, long newSize, void* block)
{
    return ReallocateMemory(block, size_t(newSize), 16, kMemFont, 0, __FILE__, __LINE__);
}

// On success the library is paired with a heap copy of the template, because FreeType keeps the
// pointer for as long as the library lives. On failure the copy is freed and a FreeType error code
// returned.
int CreateFreeTypeLibrary(FT_Library& library, const FT_MemoryRec_& memoryTemplate)
{
    auto* memory = static_cast<FT_MemoryRec_*>(
        AllocateMemory(sizeof(FT_MemoryRec_), 16, kMemFont, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (!memory)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return kFreeTypeOutOfMemory;
    }
    *memory = memoryTemplate;
    if (const int error = FT_New_Library(memory, &library))
    {
        FreeMemory(memory, kMemFont);
        return error;
    }
    FT_Add_Default_Modules(library);
    LibraryMemoryRecords()[library] = memory;
    return 0;
}

int DestroyFreeTypeLibrary(FT_Library library)
{
    if (!library)
        return 0;
    auto record = LibraryMemoryRecords().find(library);
    FT_Done_Library(library);
    if (record != LibraryMemoryRecords().end())
    {
        // Freed after FT_Done_Library, which still releases the library's own blocks through this
        // record.
        FreeMemory(record->second, kMemFont);
        LibraryMemoryRecords().erase(record);
    }
    return 0;
}

void InitializeFontEngine()
{
    InitializeFontEngineWithMemory({nullptr, FontEngineAllocate, FontEngineFree, FontEngineReallocate});
}

void InitializeFontEngineWithMemory(const FT_MemoryRec_& memory)
{
    FontEngineState& state = State();
    state.fallbackNames.clear();
    if (CreateFreeTypeLibrary(state.library, memory) != 0)
    {
        state.library = nullptr;
        ErrorString("Could not initialize FreeType");
    }
    else
        state.libraryGeneration = ++state.librariesMade;
    // Set even after a failure. The library is then null, which the code opening faces checks for,
    // and cleanup passes it to DestroyFreeTypeLibrary, where null does nothing.
    state.libraryInitialized = true;
}

// Drops the conversion bitmap before the library whose allocator made its buffer. The installed
// host and the count of libraries made are kept for a later initialisation.
void CleanupFontEngine()
{
    FontEngineState& state = State();
    delete state.conversion;
    state.conversion = nullptr;
    if (state.libraryInitialized)
    {
        DestroyFreeTypeLibrary(state.library);
        state.library = nullptr;
        state.libraryGeneration = 0;
        state.libraryInitialized = false;
    }
    DestroyOSFontTables();
    state.fallbackNames.clear();
}

FT_Library GetFreeTypeLibrary()
{
    return State().library;
}

unsigned GetFreeTypeLibraryGeneration()
{
    return State().libraryGeneration;
}

// The pointer leads into the table and holds until the tables are destroyed: entries are
// overwritten in place but not erased, and inserting into a map moves none of them.
const FaceLocation* FindOSFontEntry(const FaceKey& key)
{
    const auto& table = State().osFontTable;
    if (!table)
        return nullptr;
    auto found = table->find(key);
    return found == table->end() ? nullptr : &found->second;
}

FT_Face LoadOSFace(FaceCache& faceCache, const FaceKey& key)
{
    CreateOSFontTables();
    const FaceLocation location = ResolveOSLocation(key);
    if (location.path.empty())
        return nullptr;
    FT_Face face = nullptr;
    if (!State().library || FT_New_Face(State().library, location.path.c_str(), location.faceIndex, &face) != 0)
        face = nullptr;
    // Entered even when opening failed. The null entry then answers later lookups of this key, so
    // the file is not tried again for each character.
    faceCache.Enter(key, face, {location.path, nullptr, 0, location.faceIndex});
    return face;
}

// The font's own cache comes first, then what its fallback fonts have already opened, then the
// device. An entry that holds null ends the search too. A face found through a fallback font stays
// in that font's cache.
FT_Face FindFace(FaceCache& faceCache, const FaceKey& key, const FontReferences& fallbackFonts)
{
    if (const FT_Face* entry = faceCache.Lookup(key))
        return *entry;
    for (const PPtr<Font>& reference : fallbackFonts)
        if (Font* fallback = reference.Resolve())
            if (const FT_Face* entry = fallback->GetFaceCache().Lookup(key))
                return *entry;
    return LoadOSFace(faceCache, key);
}

// The glyph index is written on success alone. Returning the regular face for a styled key does
// not tell the caller that the style is missing; SetSyntheticStyle works that out from the face's
// flags.
FT_Face FindFaceWithCharacter(FaceCache& faceCache, const FaceKey& key, const FontReferences& fallbackFonts,
                              unsigned character, FT_UInt* glyphIndex)
{
    FT_Face face = FindFace(faceCache, key, fallbackFonts);
    // Index 0 is FreeType's missing glyph, so a face without the character counts the same as no
    // face.
    FT_UInt glyph = CharacterGlyph(face, character);
    if (glyph == 0 && key.style != 0)
    {
        // Synthetic bold and italic come from the regular face.
        face = FindFace(faceCache, {key.name, 0}, fallbackFonts);
        glyph = CharacterGlyph(face, character);
    }
    if (glyph == 0)
        return nullptr;
    if (glyphIndex)
        *glyphIndex = glyph;
    return face;
}

FT_Face FindFaceForCharacter(FaceCache& faceCache, const std::vector<std::string>& names,
                             const FontReferences& fallbackFonts, int style, unsigned character, FT_UInt* glyphIndex)
{
    for (const std::string& name : names)
    {
        if (FT_Face face = FindFaceWithCharacter(faceCache, {name, style}, fallbackFonts, character, glyphIndex))
            return face;
        // "Family Bold Italic" names the family with style bits.
        FaceKey derived{name, style};
        // Example: "Arial Bold Italic" with style 0 loses 5 and then 7 characters and becomes
        // "Arial" with both bits set. The full name was tried first, for families that really
        // carry such a word.
        if (size_t bold = derived.name.find(" Bold"); bold != std::string::npos)
        {
            derived.name.erase(bold, 5);
            derived.style |= kFontStyleBold;
        }
        if (size_t italic = derived.name.find(" Italic"); italic != std::string::npos)
        {
            derived.name.erase(italic, 7);
            derived.style |= kFontStyleItalic;
        }
        if (FT_Face face = FindFaceWithCharacter(faceCache, derived, fallbackFonts, character, glyphIndex))
            return face;
    }
    for (const std::string& name : GetDefaultFallbackFontNames())
        if (FT_Face face = FindFaceWithCharacter(faceCache, {name, style}, fallbackFonts, character, glyphIndex))
            return face;
    return nullptr;
}

int GetLoadFlagsForRenderingMode(int mode)
{
    switch (mode)
    {
        case 0: return FT_LOAD_NO_HINTING;
        case 1: return FT_LOAD_DEFAULT;
        // Renders one bit per pixel, which is why CoverageBitmap has to convert the result.
        case 2: return FT_LOAD_TARGET_MONO;
        case 3: return FT_LOAD_NO_HINTING;
        default:
            ErrorString("Unknown font rendering mode.");
            return FT_LOAD_NO_HINTING;
    }
}

// The pixels are borrowed from the face or the conversion bitmap, so copy them before the next
// glyph is rendered. Size, ascent and rendering mode come from the asking font even when the
// built-in font supplies the face.
bool RenderGlyph(Font& font, unsigned character, int size, int style, GlyphBitmap& glyph)
{
    glyph = GlyphBitmap();
    FT_UInt glyphIndex = 0;
    FT_Face face = FindFaceInFont(font, style, character, glyphIndex);
    if (!face)
        if (Font* fallback = GetBuiltinDefaultFont(); fallback && fallback != &font)
            face = FindFaceInFont(*fallback, style, character, glyphIndex);
    if (!face)
        return false;
    return RasteriseGlyph(GetGlyphRasterSettings(font), face, glyphIndex, size, style, glyph);
}

// Taken out as plain values so that RasteriseGlyph needs no Font object.
GlyphRasterSettings GetGlyphRasterSettings(const Font& font)
{
    return {font.m_FontSize, font.m_Ascent, font.m_FontRenderingMode};
}

const FT_Bitmap* ConversionBitmap::Convert(const FT_Bitmap& source)
{
    if (m_Generation != GetFreeTypeLibraryGeneration())
    {
        // A buffer from a library shut down meanwhile, or none yet.
        Release();
        const auto record = LibraryMemoryRecords().find(GetFreeTypeLibrary());
        if (record == LibraryMemoryRecords().end())
            return nullptr;
        // Copied by value, so Release can still free the buffer after the library and its record
        // are gone.
        m_Memory = *record->second;
        m_Generation = GetFreeTypeLibraryGeneration();
    }
    if (FT_Bitmap_Convert(GetFreeTypeLibrary(), &source, &m_Bitmap, 4) != 0)
        return nullptr;
    // The conversion pads each row to 4 bytes and leaves the padding unset
    // (its buffer is reused and reallocated, not cleared): clear it, so that a
    // glyph bitmap never carries undefined bytes.
    const unsigned pitch = unsigned(std::abs(m_Bitmap.pitch));
    for (unsigned row = 0; row < m_Bitmap.rows; ++row)
        std::memset(m_Bitmap.buffer + size_t(row) * pitch + m_Bitmap.width, 0, pitch - m_Bitmap.width);
    // Stretches the levels to 0 to 255. A one-bit source has 2 levels, giving a scale of 255, so
    // its 0 and 1 become 0 and 255. The test for more than one level keeps the division from being
    // by zero.
    if (m_Bitmap.num_grays != 256 && m_Bitmap.num_grays > 1)
    {
        const float scale = (1.0f / float(m_Bitmap.num_grays - 1)) * 255.0f;
        const size_t byteCount = size_t(m_Bitmap.rows) * pitch;
        for (size_t i = 0; i < byteCount; ++i)
            m_Bitmap.buffer[i] = (unsigned char)(scale * float(m_Bitmap.buffer[i]));
    }
    return &m_Bitmap;
}

void ConversionBitmap::Release()
{
    // Goes through the copied allocator because FreeType's own call needs a library, which may
    // have been shut down. Generation 0 means that no allocator was taken over.
    if (m_Generation != 0 && m_Bitmap.buffer)
        m_Memory.free(&m_Memory, m_Bitmap.buffer);
    FT_Bitmap_New(&m_Bitmap);
    m_Generation = 0;
}

bool RasteriseGlyph(const GlyphRasterSettings& settings, FT_Face face, FT_UInt glyphIndex, int size, int style,
                    GlyphBitmap& glyph, ConversionBitmap* conversion)
{
    glyph = GlyphBitmap();
    if (size == 0)
        size = settings.fontSize;
    SetSyntheticStyle(face, style);
    // 26.6 fixed point: size 16 becomes 1024. At 72 dpi a point is a pixel, so the size is in
    // pixels.
    const FT_F26Dot6 height = FT_F26Dot6(float(size) * 64.0f);
    // If setting the size fails, 0 is remembered, so the next glyph tries again rather than
    // trusting a size the face does not have.
    if (LastCharHeight(face) != height)
        RememberCharHeight(face, FT_Set_Char_Size(face, 0, height, 72, 72) == 0 ? height : 0);
    // Loaded and rendered in one call, in the render mode of the flags'
    // target (a bitmap glyph is left as it is).
    const int flags = GetLoadFlagsForRenderingMode(settings.renderingMode);
    if (FT_Load_Glyph(face, glyphIndex, flags | FT_LOAD_RENDER) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap* bitmap = CoverageBitmap(slot, conversion);
    if (!bitmap)
        return false;

    glyph.width = bitmap->width;
    glyph.rows = bitmap->rows;
    glyph.pitch = unsigned(std::abs(bitmap->pitch));
    glyph.vertX = float(slot->bitmap_left);
    // Measured from the ascent line with y upward. With the bitmap's top 12 above the baseline and
    // an ascent of 14, vertY is -2; 12 rows give a height of -12, so the quad ends at -14.
    glyph.vertY = float(slot->bitmap_top) - settings.ascent;
    glyph.vertWidth = float(bitmap->width);
    glyph.vertHeight = -float(bitmap->rows);
    // Rounded to whole pixels: 650 / 64 is about 10.16 and gives 10, 672 / 64 is 10.5 and gives
    // 11. The transform does not touch these metrics, so synthetic bold and italic keep the
    // regular advance.
    glyph.advance = float(std::floor(double(slot->metrics.horiAdvance) / 64.0 + 0.5));
    // A glyph without area, such as a space, still succeeds: it has an advance but null pixels.
    glyph.pixels = glyph.width * glyph.rows != 0 ? bitmap->buffer : nullptr;
    return true;
}

// The first name that yields a face decides; later names are not mixed in. When none does, both
// outputs keep their values.
bool ComputeAscentAndLineSpacing(FaceCache& faceCache, const std::vector<std::string>& names, int size,
                                 const FontReferences& fallbackFonts, float& ascent, float& lineSpacing)
{
    for (const std::string& name : names)
    {
        FT_Face face = FindFace(faceCache, {name, 0}, fallbackFonts);
        if (!face)
            continue;
        // This sets the size outside RasteriseGlyph, so the memo must follow; otherwise a glyph of
        // the previously remembered size would be rendered at this one.
        RememberCharHeight(face, FT_Set_Pixel_Sizes(face, FT_UInt(size), 0) == 0 ? FT_F26Dot6(size) * 64 : 0);
        const float pixelsPerEm = float(face->size->metrics.y_ppem);
        const float unitsPerEm = float(face->units_per_EM);
        // Face metrics are in font units. With 2048 units per em at 16 pixels, an ascender of 1536
        // gives 12 and a height of 2560 gives 20.
        ascent = float(face->ascender) * pixelsPerEm / unitsPerEm;
        lineSpacing = float(face->height) * pixelsPerEm / unitsPerEm;
        return true;
    }
    return false;
}

void ListOSFontNames(std::vector<std::string>& names)
{
    // The host's fonts are entered once, also when face lookups made the
    // table first: the table then holds only the files scanned so far. Keys
    // whose lookup failed name no installed font and are not listed.
    FontEngineState& state = State();
    CreateOSFontTables();
    if (!state.hostFontsListed)
    {
        state.hostFontsListed = true;
        for (const SystemFontInfo& record : state.host.listFonts())
            if (!record.familyName.empty())
                RegisterOSFace({record.familyName, StyleOf(record.bold, record.italic)}, {record.path, -1});
    }
    // Indexed by the style bits. The names follow the form FindFaceForCharacter takes apart, so a
    // listed "Arial Bold" can be used as a font name.
    static const char* const kSuffixes[] = {"", " Bold", " Italic", " Bold Italic"};
    for (const auto& entry : *state.osFontTable)
    {
        if (entry.second.path.empty())
            continue;
        const int style = entry.first.style;
        names.push_back(entry.first.name + (style >= 0 && style <= 3 ? kSuffixes[style] : ""));
    }
}

// Built on first use and kept until the engine is initialised or cleaned up, so a host installed
// in between does not change the list. The host's own array must end with a null pointer.
const std::vector<std::string>& GetDefaultFallbackFontNames()
{
    std::vector<std::string>& names = State().fallbackNames;
    if (names.empty())
    {
        names = {"Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "MS Gothic"};
        for (const char* const* name = State().host.fallbackNames(); *name; ++name)
            names.push_back(*name);
        names.push_back("LastResort");
    }
    return names;
}
