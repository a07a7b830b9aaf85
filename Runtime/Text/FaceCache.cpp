/*
 * Keeps opened FreeType faces in a map by key, and beside it a list recording where each face came
 * from and its twin. Enter fills both, Twin opens second faces lazily from the recorded source,
 * and the destructor closes everything. The two containers are linked only by the face handle, so
 * a face must leave the list before it is closed.
 */
#include "Runtime/Text/FaceCache.h"

#include <algorithm>

#include "Runtime/Text/FontEngine.h"

FaceCache::~FaceCache()
{
    if (m_LibraryGeneration != GetFreeTypeLibraryGeneration())
        return;
    for (const Opened& opened : m_Sources)
        if (opened.twin)
            FT_Done_Face(opened.twin);
    for (auto& entry : m_Faces)
        if (entry.second)
            FT_Done_Face(entry.second);
}

FT_Face FaceCache::Find(const FaceKey& key) const
{
    const FT_Face* entry = Lookup(key);
    return entry ? *entry : nullptr;
}

const FT_Face* FaceCache::Lookup(const FaceKey& key) const
{
    auto found = m_Faces.find(key);
    return found == m_Faces.end() ? nullptr : &found->second;
}

void FaceCache::Enter(const FaceKey& key, FT_Face face, const FaceSource& source)
{
    // Taken only while the cache is empty; later faces must come from the same library.
    if (m_Faces.empty())
        m_LibraryGeneration = GetFreeTypeLibraryGeneration();
    FT_Face& slot = m_Faces[key];
    // Entering the same face again must not close it.
    if (slot && slot != face)
    {
        Forget(slot);
        FT_Done_Face(slot);
    }
    slot = face;
    if (face && source.IsKnown() && FindOpened(face) == m_Sources.end())
        m_Sources.push_back({face, source, nullptr});
}

std::vector<FaceCache::Opened>::iterator FaceCache::FindOpened(FT_Face face)
{
    return std::find_if(m_Sources.begin(), m_Sources.end(), [face](const Opened& entry) { return entry.face == face; });
}

void FaceCache::Forget(FT_Face face)
{
    auto opened = FindOpened(face);
    if (opened == m_Sources.end())
        return;
    if (opened->twin)
        FT_Done_Face(opened->twin);
    m_Sources.erase(opened);
}

FT_Face FaceCache::Twin(FT_Face face)
{
    auto opened = FindOpened(face);
    FT_Library library = GetFreeTypeLibrary();
    if (opened == m_Sources.end() || !library)
        return nullptr;
    if (opened->twin)
        return opened->twin;
    const FaceSource& source = opened->source;
    const FT_Error error =
        source.bytes ? FT_New_Memory_Face(library, source.bytes, source.byteCount, source.faceIndex, &opened->twin)
                     : FT_New_Face(library, source.path.c_str(), source.faceIndex, &opened->twin);
    // Left null, so the next call tries to open it again.
    if (error != 0)
        opened->twin = nullptr;
    return opened->twin;
}
