#include "Runtime/Serialize/Cache/ResourceImage.h"

#include <fstream>
#include <iterator>

ResourceImage::ResourceImage(const std::string& path, bool streamed)
{
    if (streamed)
    {
        m_Path = path;
        return;
    }
    std::ifstream file(path, std::ios::binary);
    m_Bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

const char* GetResourceImageSuffix(ResourceImageGroup group)
{
    static const char* const suffixes[kResourceImageCount] = {"resG", "res", "resS"};
    return suffixes[group];
}
