#pragma once
// Copying a blob: one pass of the blob write transfer lays the record tree
// out as one block in this process's layout (depth first, self-relative
// offsets, null pointers as 0), and the block is copied into memory from
// the caller's allocator. Because every reference is self-relative, the copy
// is valid at its new address as it is; it refers only to itself.
#include <cstring>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Serialize/Transfer/BlobWriteTransfer.h"

namespace torvane
{
// The block a copy of the tree under `root` consists of.
template<class T>
void WriteBlobImage(T& root, dynamic_array<UInt8>& image, UInt32 options = 0)
{
    image.clear();
    BlobWriteTransfer writer(image, options, kBlobRunningPlatform);
    writer.Transfer(root);
}

// The copy's root, in a block of `*byteSize` bytes at 16-byte alignment
// from the allocator (given back through it like any record); null when the
// allocator gives nothing.
template<class T>
T* CopyBlob(T& root, memory::Allocator& allocator, size_t* byteSize = nullptr)
{
    dynamic_array<UInt8> image(kMemTempAlloc);
    WriteBlobImage(root, image);
    void* block = allocator.Allocate(image.size(), 16);
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, image.data(), image.size());
    if (byteSize != nullptr)
        *byteSize = image.size();
    return static_cast<T*>(block);
}
} // namespace torvane
