#pragma once
// The faces one Font has opened, by family name and style. A key may hold no
// face (an open that failed), which answers "no face" from then on. A face
// entered with its source can have a twin: a second face opened from the
// same file or bytes, for a thread that renders alongside the one using the
// first (a FreeType face is not safe for two threads at once). The cache
// owns its faces and their twins and closes them when it is destroyed (a
// twin with its face), unless the FreeType library they came from has been
// shut down meanwhile (which freed them already).
// Threading: main thread only, like the font that owns it; a twin is
// rendered with on one other thread while its face's owner renders with the
// face (see GlyphRenderQueue), but found and opened on the main thread.

#include <map>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

struct FaceKey
{
    std::string name;  // a family name
    int style = 0;     // FontStyle bits

    // Names byte-wise (the shorter first when one is a prefix of the other), then style.
    bool operator<(const FaceKey& other) const
    {
        const int byName = name.compare(other.name);
        return byName != 0 ? byName < 0 : style < other.style;
    }
    bool operator==(const FaceKey& other) const = default;
};

// Where a face was opened from: a font file, or bytes the font owns that
// outlive its faces.
struct FaceSource
{
    std::string path;                // empty for bytes
    const FT_Byte* bytes = nullptr;  // null for a file
    long byteCount = 0;
    int faceIndex = 0;  // in the file or bytes
    bool IsKnown() const { return !path.empty() || bytes; }
};

class FaceCache
{
public:
    FaceCache() = default;
    ~FaceCache();
    FaceCache(const FaceCache&) = delete;
    FaceCache& operator=(const FaceCache&) = delete;

    bool Contains(const FaceKey& key) const { return m_Faces.count(key) != 0; }
    // The face of the key; null when the key holds none or is absent.
    FT_Face Find(const FaceKey& key) const;
    // The key's entry (which may hold no face), null when the key is absent:
    // Contains and Find in one look-up.
    const FT_Face* Lookup(const FaceKey& key) const;
    // Enters the key with its face (null for a failed open) and where it
    // was opened from (unknown: the face gets no twin); an existing entry is
    // replaced, its face closed.
    void Enter(const FaceKey& key, FT_Face face, const FaceSource& source = {});
    // The twin of one of the cache's faces, opened on first ask; null when
    // the face is not the cache's, its source is unknown or the open fails.
    FT_Face Twin(FT_Face face);
    bool IsEmpty() const { return m_Faces.empty(); }
    const std::map<FaceKey, FT_Face>& GetFaces() const { return m_Faces; }

private:
    struct Opened
    {
        FT_Face face = nullptr;
        FaceSource source;
        FT_Face twin = nullptr;  // opened on first ask
    };
    std::vector<Opened>::iterator FindOpened(FT_Face face);
    void Forget(FT_Face face);

    std::map<FaceKey, FT_Face> m_Faces;
    std::vector<Opened> m_Sources;  // of the faces entered with a known source
    unsigned m_LibraryGeneration = 0;  // of the library the faces came from
};
