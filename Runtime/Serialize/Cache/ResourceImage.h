#pragma once
// ResourceImage: a companion file of a serialized file ("resG", "res", "resS")
// whose bytes object data refers to by offset. A streamed image keeps only its
// path; otherwise the whole file is held in memory. Owns its bytes.
#include "Runtime/Serialize/SerializeTypes.h"

#include <string>
#include <vector>

enum ResourceImageGroup
{
    kResourceImageGPU = 0,     // "resG"
    kResourceImageRes = 1,     // "res"
    kResourceImageStream = 2,  // "resS"
    kResourceImageCount = 3,
};

class ResourceImage
{
public:
    ResourceImage(const std::string& path, bool streamed);
    // An in-memory image from bytes already at hand.
    explicit ResourceImage(std::vector<UInt8> bytes) : m_Bytes(std::move(bytes)) {}

    const UInt8* GetBytes() const { return m_Bytes.empty() ? nullptr : m_Bytes.data(); }
    UInt64 GetSize() const { return m_Bytes.size(); }
    const std::string& GetPath() const { return m_Path; }
    bool IsStreamed() const { return !m_Path.empty(); }

private:
    std::vector<UInt8> m_Bytes;
    std::string m_Path; // streamed images only
};

const char* GetResourceImageSuffix(ResourceImageGroup group);
