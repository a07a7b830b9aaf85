#pragma once
// The font engine: one FreeType library whose memory goes through the
// engine's allocator (label "Font", 16-byte alignment); faces found by family
// name and style in a font's own faces, its fallback fonts, the device's
// font files and a fixed list of fallback names; one character rasterised
// into 8-bit coverage with synthetic bold and italic; a face's ascent and
// line spacing; the device's font names for scripts.
//
// The device's faces are kept in one engine-wide table of (family, style) ->
// (file, face index). Every font file is scanned once and every key resolves
// once per process: failed lookups stay as negative entries until clean-up.
//
// Threading: main thread only; nothing here takes a lock. One exception: a
// font's glyphs may be rasterised on one other thread, with twins of the
// font's faces and a conversion bitmap of its own, while the main thread
// rasterises with the faces themselves and opens no face (see
// GlyphRenderQueue).

#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include "Runtime/Objects/PPtr.h"
#include "Runtime/Platform/Fonts/SystemFonts.h"
#include "Runtime/Text/FaceCache.h"

class Font;
using FontReferences = std::vector<PPtr<Font>>;

// Where a device face lives. faceIndex -1: an entry of the device's font
// listing whose index is not known yet. An empty path: a negative entry.
struct FaceLocation
{
    std::string path;
    int faceIndex = 0;
    bool operator==(const FaceLocation& other) const = default;
};

// What RenderGlyph produces. The pixels belong to FreeType or to the
// engine's conversion bitmap and stay valid until the next rasterisation.
struct GlyphBitmap
{
    unsigned width = 0;  // pixels
    unsigned rows = 0;   // pixels
    unsigned pitch = 0;  // bytes a row
    const unsigned char* pixels = nullptr;  // rows x pitch coverage bytes; null when empty
    float vertX = 0, vertY = 0, vertWidth = 0, vertHeight = 0;  // quad from the pen, y up, height <= 0
    float advance = 0;  // whole pixels, before any synthetic bold
};

// The device's font lookup; tests replace it to stage what a device answers.
struct FontHost
{
    SystemFontInfo (*findFont)(const std::string& family, bool bold, bool italic) = FindSystemFont;
    std::vector<SystemFontInfo> (*listFonts)() = GetSystemFonts;
    const char* const* (*fallbackNames)() = GetFallbackFontNames;
};
// Installs a lookup and answers the one it replaces.
FontHost SetFontHost(const FontHost& host);

// Class initialise and clean-up of Font: the library and the fallback list.
void InitializeFontEngine();
// The same over another memory record (tests stage a failing allocator).
void InitializeFontEngineWithMemory(const FT_MemoryRec_& memory);
void CleanupFontEngine();
// The library; null when its set-up failed or has not run.
FT_Library GetFreeTypeLibrary();
// Counts the libraries made; 0 while there is none. Faces belong to one generation.
unsigned GetFreeTypeLibraryGeneration();

// A library over a copy of the memory record; a FreeType error code (7 when
// the record cannot be allocated).
int CreateFreeTypeLibrary(FT_Library& library, const FT_MemoryRec_& memoryTemplate);
int DestroyFreeTypeLibrary(FT_Library library);
// The allocator record the engine's library uses.
void* FontEngineAllocate(FT_Memory memory, long size);
void FontEngineFree(FT_Memory memory, void* block);
void* FontEngineReallocate(FT_Memory memory, long currentSize, long newSize, void* block);

// Face lookups, each over a font's own cache and its fallback fonts. A
// non-null glyphIndex receives the character's glyph in the face found.
FT_Face FindFaceForCharacter(FaceCache& faceCache, const std::vector<std::string>& names,
                             const FontReferences& fallbackFonts, int style, unsigned character,
                             FT_UInt* glyphIndex = nullptr);
FT_Face FindFaceWithCharacter(FaceCache& faceCache, const FaceKey& key, const FontReferences& fallbackFonts,
                              unsigned character, FT_UInt* glyphIndex = nullptr);
FT_Face FindFace(FaceCache& faceCache, const FaceKey& key, const FontReferences& fallbackFonts);
FT_Face LoadOSFace(FaceCache& faceCache, const FaceKey& key);

// The device-face table entry of a key; null when absent.
const FaceLocation* FindOSFontEntry(const FaceKey& key);

// Rasterises a UTF-16 code unit; size 0 means the font's own size. False when
// no face draws the character or FreeType fails. The built-in default font
// stands in for a character none of the font's faces has.
bool RenderGlyph(Font& font, unsigned character, int size, int style, GlyphBitmap& glyph);
// What rasterising takes from a font: a copy, so that another thread can
// rasterise for it without reading the font (see GlyphRenderQueue).
struct GlyphRasterSettings
{
    int fontSize = 0;       // pixels; used for size 0
    float ascent = 0;       // pixels, subtracted from the glyph's top
    int renderingMode = 0;  // 0 to 3, see GetLoadFlagsForRenderingMode
};
GlyphRasterSettings GetGlyphRasterSettings(const Font& font);

// Where a glyph bitmap that is not 8-bit coverage (a monochrome one) is
// converted to it, one per thread that rasterises: its buffer is reused from
// glyph to glyph and holds the last converted glyph. The buffer comes from
// the library's memory functions and goes back to them, through a copy of
// them kept here, also when the library was shut down meanwhile (a worker's
// bitmap may outlive it: its font goes after the font engine).
class ConversionBitmap
{
public:
    ConversionBitmap() { FT_Bitmap_New(&m_Bitmap); }
    ~ConversionBitmap() { Release(); }
    ConversionBitmap(const ConversionBitmap&) = delete;
    ConversionBitmap& operator=(const ConversionBitmap&) = delete;

    // The slot's bitmap as 8-bit coverage, rows padded to 4 bytes with the
    // padding cleared; null on a conversion failure.
    const FT_Bitmap* Convert(const FT_Bitmap& source);
    void Release();

private:
    FT_Bitmap m_Bitmap;
    unsigned m_Generation = 0;  // of the library the buffer came from; 0 while there is none
    FT_MemoryRec_ m_Memory{};   // that library's memory functions
};

// The second half of RenderGlyph, once the face is found: the glyph of the
// face rasterised at the size (0: the settings' size); false when FreeType
// fails. conversion: where a monochrome glyph is converted (null: the
// engine's own, the main thread's).
bool RasteriseGlyph(const GlyphRasterSettings& settings, FT_Face face, FT_UInt glyphIndex, int size, int style,
                    GlyphBitmap& glyph, ConversionBitmap* conversion = nullptr);
int GetLoadFlagsForRenderingMode(int mode);

// Ascent and baseline distance of the first name that resolves, in pixels at
// `size`; false when none does.
bool ComputeAscentAndLineSpacing(FaceCache& faceCache, const std::vector<std::string>& names, int size,
                                 const FontReferences& fallbackFonts, float& ascent, float& lineSpacing);

// Appends the device's font names, one per family and style, with the
// suffixes " Bold", " Italic" and " Bold Italic", in key order: the host's
// installed fonts and the families of the files scanned by face lookups
// (with the names they stand in for); names whose lookup failed are left out.
void ListOSFontNames(std::vector<std::string>& names);
const std::vector<std::string>& GetDefaultFallbackFontNames();
inline bool IsPrintableCharacter(unsigned character)
{
    return character > 31;
}
