#pragma once
// What every transfer kind shares: the transfer options, the blob allocator,
// the version calls that only the safe reader answers differently, and the
// meta-flag stack calls that only the remap kind uses. Class routines call
// these on any kind.
#include "Runtime/Serialize/SerializeTypes.h"
#include "Runtime/Serialize/Transfer/SerializeTraits.h"

namespace torvane::memory
{
class Allocator;
}

class TransferBase
{
public:
    explicit TransferBase(UInt32 options) : m_Flags(options) {}

    UInt32 GetFlags() const { return m_Flags; }
    bool ConvertEndianess() const { return (m_Flags & kSwapEndianess) != 0; }

    // Where the records of relocatable blobs (Transfer/OffsetPtr.h) that a
    // transfer has to create come from: the owner of a blob sets its own
    // allocator before transferring the blob. Null: none set (a read then
    // cannot create records and is aborted).
    void SetBlobAllocator(torvane::memory::Allocator* allocator) { m_BlobAllocator = allocator; }
    torvane::memory::Allocator* GetBlobAllocator() const { return m_BlobAllocator; }

    void SetVersion(int) {}
    bool IsCurrentVersion() const { return true; }
    bool IsVersion(int) const { return false; }
    bool IsVersionSmallerOrEqual(int) const { return false; }

    void PushMetaFlag(UInt32) {}
    void PopMetaFlag() {}

    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }
    bool IsRemapPPtrTransfer() const { return false; }

protected:
    UInt32 m_Flags;
    torvane::memory::Allocator* m_BlobAllocator = nullptr;
};

// The field calls of the stream kinds, which store no names: the value's own
// routine, then the alignment its type asks for.
template<class Derived>
class StreamFieldTransfer : public TransferBase
{
public:
    using TransferBase::TransferBase;

    template<class T>
    void Transfer(T& data, const char* = nullptr, UInt32 = 0)
    {
        Derived& self = static_cast<Derived&>(*this);
        SerializeTraits<T>::Transfer(data, self);
        if (SerializeTraits<T>::kAlignAfterTransfer)
            self.Align();
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char*, UInt32 metaFlags = 0) { Transfer(data, name, metaFlags); }
};
