#pragma once
// The faces one Font has opened, by family name and style. A key may hold no
// face (an open that failed), which answers "no face" from then on. The
// cache owns its faces and closes them when it is destroyed, unless the
// FreeType library they came from has been shut down meanwhile (which freed
// them already).
// Threading: main thread only, like the font that owns it (while a request
// renders its glyphs ahead, the one thread doing so; see GlyphRenderQueue).

#include <map>
#include <string>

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
    // Enters the key with its face (null for a failed open); an existing
    // entry is replaced, its face closed.
    void Enter(const FaceKey& key, FT_Face face);
    bool IsEmpty() const { return m_Faces.empty(); }
    const std::map<FaceKey, FT_Face>& GetFaces() const { return m_Faces; }

private:
    std::map<FaceKey, FT_Face> m_Faces;
    unsigned m_LibraryGeneration = 0;  // of the library the faces came from
};
