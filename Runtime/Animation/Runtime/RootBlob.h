#pragma once
// The root blob of an engine object (an avatar's or a controller's
// constant): the object embeds a ChainedAllocator for it and stores the
// blob's byte size, then the root record (then, as a field of its own, the
// name table of the IDs the blob uses).
#include <algorithm>
#include <new>

#include "Runtime/Animation/Runtime/Allocators.h"
#include "Runtime/Serialize/Transfer/OffsetPtr.h"

namespace torvane
{
// Transfers the byte size, then the root, with every allocation of the
// transfer coming from the owner's allocator. A reader whose owner holds no
// root yet reserves the byte size first, so that the constant lies in one
// block, but never more than the bytes the stored object has left (a stored
// size is not trusted), and creates the root there. A writer or type tree
// without a root transfers a default one.
template<class Root, class TransferFunction>
void TransferRootBlob(TransferFunction& transfer, memory::ChainedAllocator& allocator, UInt32& byteSize, Root*& root,
                      const char* sizeName, const char* rootName)
{
    memory::Allocator* previous = transfer.GetBlobAllocator();
    transfer.SetBlobAllocator(&allocator);
    transfer.Transfer(byteSize, sizeName);
    bool stopped = transfer.IsRemapPPtrTransfer();
    if constexpr (blob_detail::StoppableRead<TransferFunction>)
    {
        if (root == nullptr && !transfer.IsReadAborted())
        {
            allocator.Reserve(std::min<UInt64>(byteSize, transfer.BytesLeftToRead()));
            if (void* memory = allocator.Allocate(sizeof(Root), alignof(Root)))
                root = new (memory) Root();
            else
            {
                blob_detail::StopForMissingMemory(transfer, sizeof(Root));
                stopped = true;
            }
        }
    }
    if (!stopped)
    {
        if (root != nullptr)
            transfer.Transfer(*root, rootName);
        else
        {
            Root scratch{};
            transfer.Transfer(scratch, rootName);
        }
    }
    transfer.SetBlobAllocator(previous);
}
} // namespace torvane
