#pragma once
// Test helpers for relocatable blobs: an allocator that records what it is
// asked for (and can be told to refuse), and the stream and safe-read round
// trips of a record with a blob allocator set on the transfer, and the count
// of references a reference remap visits.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/Transfer/BlobAllocator.h"
#include "Runtime/Serialize/Transfer/OffsetPtr.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamWriteTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"

class RecordingBlobAllocator : public torvane::memory::Allocator
{
public:
    struct Request
    {
        uint64_t size;
        uint64_t alignment;
    };
    ~RecordingBlobAllocator()
    {
        for (void* block : m_Blocks)
            std::free(block);
    }
    void* Allocate(uint64_t size, uint64_t alignment) override
    {
        requests.push_back({size, alignment});
        if (requests.size() > granted)
            return nullptr;
        void* block = std::aligned_alloc(alignment < 16 ? 16 : alignment, (size + 15) / 16 * 16 + 16);
        std::memset(block, 0xCD, size);  // what a fresh block may hold: defaults must be written
        m_Blocks.push_back(block);
        return block;
    }
    void Deallocate(void*) override {}

    std::vector<Request> requests;
    size_t granted = ~size_t(0);  // requests answered before every later one is refused

private:
    std::vector<void*> m_Blocks;
};

template<bool kSwap, class T>
std::vector<UInt8> WriteBlobStream(T& value, torvane::memory::Allocator* allocator)
{
    std::vector<UInt8> bytes;
    MemoryCacheWriter writer(bytes);
    StreamWriteTransferT<kSwap> transfer(0);
    transfer.SetBlobAllocator(allocator);
    transfer.SetupWrite(writer);
    SerializeTraits<T>::Transfer(value, transfer);
    transfer.CompleteWriting();
    return bytes;
}

// Answers whether the read went through without being stopped.
template<bool kSwap, class T>
bool ReadBlobStream(const std::vector<UInt8>& bytes, T& value, torvane::memory::Allocator* allocator)
{
    MemoryCacheReader reader(bytes);
    StreamReadTransferT<kSwap> transfer(0);
    transfer.SetBlobAllocator(allocator);
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    SerializeTraits<T>::Transfer(value, transfer);
    const bool whole = !transfer.IsReadAborted();
    transfer.GetReader().EndRead();
    return whole;
}

template<class T>
void BuildBlobTypeTree(T& value, TypeTree& tree)
{
    BuildTypeTreeOf(value, T::GetTypeString(), tree, 0);
}

// Reads bytes written (in either byte order) for the tree of a T.
template<class T>
bool SafeReadBlob(const TypeTree& tree, const std::vector<UInt8>& bytes, T& value,
                  torvane::memory::Allocator* allocator, bool swapped = false)
{
    MemoryCacheReader reader(bytes);
    SafeReadTransfer transfer;
    transfer.SetupReadFrom(tree.Root(), 0, bytes.size(), swapped ? UInt32(kSwapEndianess) : 0u);
    transfer.SetBlobAllocator(allocator);
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    TransferRootSafeRead(transfer, value, T::GetTypeString());
    const bool whole = !transfer.IsReadAborted();
    transfer.GetReader().EndRead();
    return whole;
}

// How many references the reference remap visits in `value` (a blob holds none).
template<class T>
int CountReferenceVisits(T& value)
{
    struct Counting : GenerateIDFunctor
    {
        SInt32 GenerateInstanceID(SInt32 id, UInt32) override
        {
            ++calls;
            return id;
        }
        int calls = 0;
    } counting;
    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&counting);
    SerializeTraits<T>::Transfer(value, remap);
    return counting.calls;
}
