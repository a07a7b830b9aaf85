/*
 * Numbers files by path, ignoring ASCII case: lookups use a lower-cased key, and a file's index is
 * its position in the list of names.
 */
#include "Runtime/Loading/PersistentManager.h"

#include <algorithm>

namespace
{
// Bytes outside A to Z pass unchanged, whatever the locale.
std::string ToLowerASCII(const std::string& text)
{
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return lower;
}
}

SInt32 PathNamePersistentManager::InsertFileIdentifier(const FileIdentifier& reference, bool create)
{
    return InsertPathName(reference.pathName, create);
}

SInt32 PathNamePersistentManager::InsertPathName(const std::string& path, bool create)
{
    std::string key = ToLowerASCII(path);
    auto found = m_NameToIndex.find(key);
    if (found != m_NameToIndex.end())
        return found->second;
    if (!create)
        return -1;
    // Taken before the push: with three names stored, the new one gets index 3.
    SInt32 index = SInt32(m_Names.size());
    m_NameToIndex.emplace(std::move(key), index);
    // Keeps the spelling first inserted; "Data/A" and later "data/a" share it.
    m_Names.push_back(path);
    AddStream();
    return index;
}

std::string PathNamePersistentManager::PathIndexToPathName(SInt32 fileIndex)
{
    // Index -1, which a failed lookup returns, gives an empty name.
    return fileIndex >= 0 && size_t(fileIndex) < m_Names.size() ? m_Names[fileIndex] : std::string();
}

FileIdentifier PathNamePersistentManager::PathIndexToFileIdentifier(SInt32 fileIndex)
{
    FileIdentifier identifier{};
    identifier.pathName = PathIndexToPathName(fileIndex);
    identifier.type = 0;
    return identifier;
}
