#include "Runtime/Text/FaceCache.h"

#include "Runtime/Text/FontEngine.h"

FaceCache::~FaceCache()
{
    if (m_LibraryGeneration != GetFreeTypeLibraryGeneration())
        return;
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

void FaceCache::Enter(const FaceKey& key, FT_Face face)
{
    if (m_Faces.empty())
        m_LibraryGeneration = GetFreeTypeLibraryGeneration();
    FT_Face& slot = m_Faces[key];
    if (slot && slot != face)
        FT_Done_Face(slot);
    slot = face;
}
