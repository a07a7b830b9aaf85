#include "Runtime/Text/FaceCache.h"

FaceCache::~FaceCache()
{
    for (auto& entry : m_Faces)
        if (entry.second)
            FT_Done_Face(entry.second);
}

FT_Face FaceCache::Find(const FaceKey& key) const
{
    auto found = m_Faces.find(key);
    return found == m_Faces.end() ? nullptr : found->second;
}

void FaceCache::Enter(const FaceKey& key, FT_Face face)
{
    FT_Face& slot = m_Faces[key];
    if (slot && slot != face)
        FT_Done_Face(slot);
    slot = face;
}
