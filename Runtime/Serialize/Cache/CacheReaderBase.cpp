#include "Runtime/Serialize/Cache/CacheReaderBase.h"

#include "Runtime/Serialize/SerializeLog.h"

#include <algorithm>
#include <cstring>

const UInt8* CacheReaderBase::GetAddressOfMemory()
{
    SerializeLogError("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

UInt8* CacheWriterBase::GetAddressOfMemory()
{
    SerializeLogError("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

void ReadThroughBlocks(CacheReaderBase& cacher, void* destination, size_t position, size_t size)
{
    if (size == 0)
        return;
    const size_t blockSize = cacher.GetBlockSize();
    UInt8* out = static_cast<UInt8*>(destination);
    const size_t end = position + size;
    for (size_t block = position / blockSize; block <= (end - 1) / blockSize; ++block)
    {
        UInt8 *begin, *blockEnd;
        cacher.LockBlock(block, begin, blockEnd);
        size_t blockStart = block * blockSize;
        size_t from = std::max(position, blockStart);
        size_t to = std::min(end, blockStart + static_cast<size_t>(blockEnd - begin));
        if (to > from)
            std::memcpy(out + (from - position), begin + (from - blockStart), to - from);
        cacher.UnlockBlock(block);
    }
}
