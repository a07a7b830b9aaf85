#pragma once
// Relocatable blobs: plain records whose references to other records of the
// same blob are self-relative offsets instead of pointers, so that a blob
// can be placed anywhere, copied byte for byte, read from a stream straight
// into one block and freed by freeing its blocks. The animation runtime
// keeps its constants and workspaces this way.
//
//   OffsetPtr<T>        a signed 64-bit distance from the field itself to
//                       the target (0: null), then an 8-byte slot with the
//                       target's address as last set (for a debugger only:
//                       resolving uses the offset alone);
//   OffsetPtrArray<T>   a 32-bit count, then at the next 8-byte boundary an
//                       OffsetPtr to `count` contiguous elements (null when
//                       the count is 0); the stride is the element's size;
//   StaticVector<T, N>  N elements inline, no count.
//
// Stored forms, in every transfer kind: an OffsetPtr field is "OffsetPtr"
// with one child "data" of the target's type and no offset in the stream:
// the target's fields follow in place. A read or a stream write that finds
// it null first creates a default target from the transfer's blob
// allocator (TransferBase::SetBlobAllocator), so after either no OffsetPtr
// of the blob is null. An array is a "vector" (a static vector a
// "staticvector") holding "Array": the count, then the elements; a static
// vector always writes its N elements and reads at most N of a longer
// stored one. Readers check a stored count against the bytes left before
// they allocate anything; an allocation the blob allocator refuses stops the
// read with an error. The reference remap visits nothing: a blob holds no
// references to engine objects.
//
// Threading: a blob belongs to its owner; once built, a constant blob may be
// read from any number of threads (resolving writes nothing).
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "Runtime/Serialize/SerializeLog.h"
#include "Runtime/Serialize/SerializeTypes.h"
#include "Runtime/Serialize/Transfer/BlobAllocator.h"
#include "Runtime/Serialize/Transfer/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"

class TypeTreeBuilder;
template<bool kSwap>
class StreamReadTransferT;

template<class T>
class OffsetPtr
{
public:
    OffsetPtr() = default;
    // A copy refers to the same target: its offset is taken from its own address.
    OffsetPtr(const OffsetPtr& other) { Set(other.Get()); }
    OffsetPtr& operator=(const OffsetPtr& other)
    {
        Set(other.Get());
        return *this;
    }

    void Set(T* target)
    {
        m_Offset = target ? SInt64(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this)) : 0;
        m_Target = target;
    }
    T* Get() const
    {
        return m_Offset == 0 ? nullptr : reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + intptr_t(m_Offset));
    }
    bool IsNull() const { return m_Offset == 0; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    SInt64 GetOffset() const { return m_Offset; }

private:
    SInt64 m_Offset = 0;     // bytes from this field to the target; 0 for null
    T* m_Target = nullptr;   // the address last set; never read by the engine
};
static_assert(sizeof(OffsetPtr<int>) == 16 && alignof(OffsetPtr<int>) == 8);

template<class T>
struct OffsetPtrArray
{
    UInt32 m_Count = 0;
    OffsetPtr<T> m_Data;

    UInt32 size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    T* data() const { return m_Data.Get(); }
    T* begin() const { return m_Data.Get(); }
    T* end() const { return m_Data.Get() + m_Count; }
    T& operator[](size_t index) const { return m_Data.Get()[index]; }

    // `count` default elements taken from the allocator at the element's
    // alignment; the earlier storage is not given back (blob allocators free
    // whole blobs). False, with the array left empty, when the allocator
    // gives nothing.
    bool Resize(UInt32 count, torvane::memory::Allocator& allocator)
    {
        Clear();
        if (count == 0)
            return true;
        void* memory = allocator.Allocate(UInt64(count) * sizeof(T), alignof(T));
        if (memory == nullptr)
            return false;
        T* elements = static_cast<T*>(memory);
        for (UInt32 i = 0; i < count; ++i)
            new (elements + i) T();
        m_Count = count;
        m_Data.Set(elements);
        return true;
    }
    void Clear()
    {
        m_Count = 0;
        m_Data.Set(nullptr);
    }
};

template<class T, size_t N>
struct StaticVector
{
    static_assert(N > 0, "a static vector holds at least one element");
    static constexpr size_t kCapacity = N;
    T m_Data[N] = {};

    static constexpr size_t size() { return N; }
    T* data() { return m_Data; }
    T& operator[](size_t index) { return m_Data[index]; }
    const T& operator[](size_t index) const { return m_Data[index]; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + N; }
};

template<class T>
struct IsOffsetPtr : std::false_type
{
};
template<class T>
struct IsOffsetPtr<OffsetPtr<T>> : std::true_type
{
};
template<class T>
struct IsOffsetPtrArray : std::false_type
{
};
template<class T>
struct IsOffsetPtrArray<OffsetPtrArray<T>> : std::true_type
{
};
template<class T>
struct IsStaticVector : std::false_type
{
};
template<class T, size_t N>
struct IsStaticVector<StaticVector<T, N>> : std::true_type
{
};

namespace blob_detail
{
// The read kinds: they answer how much is left and can be stopped.
template<class TransferFunction>
concept StoppableRead = requires(TransferFunction& transfer) {
    transfer.AbortRead();
    transfer.IsReadAborted();
    transfer.BytesLeftToRead();
};

template<class TransferFunction>
struct IsStreamRead : std::false_type
{
};
template<bool kSwap>
struct IsStreamRead<StreamReadTransferT<kSwap>> : std::true_type
{
};

// Reports a block the blob allocator refused and stops a read.
template<class TransferFunction>
void StopForMissingMemory(TransferFunction& transfer, UInt64 size)
{
    SerializeLogError(SerializeFormat("Could not allocate %llu bytes of blob data; the rest of the data is not read.",
                                      static_cast<unsigned long long>(size)));
    if constexpr (StoppableRead<TransferFunction>)
        transfer.AbortRead();
}

template<class T, class TransferFunction>
T* CreateRecord(TransferFunction& transfer)
{
    torvane::memory::Allocator* allocator = transfer.GetBlobAllocator();
    void* memory = allocator ? allocator->Allocate(sizeof(T), alignof(T)) : nullptr;
    return memory ? new (memory) T() : nullptr;
}

// An array as the transfer kinds' array routines see a container: resizing
// allocates from the transfer's blob allocator.
template<class T>
class BlobArrayView
{
public:
    typedef T value_type;
    BlobArrayView(OffsetPtrArray<T>& array, torvane::memory::Allocator* allocator)
        : m_Array(array), m_Allocator(allocator)
    {
    }
    size_t size() const { return m_Array.m_Count; }
    bool empty() const { return m_Array.m_Count == 0; }
    T* data() { return m_Array.data(); }
    T* begin() { return m_Array.begin(); }
    T* end() { return m_Array.end(); }
    T& operator[](size_t index) { return m_Array[index]; }
    void resize(size_t count)
    {
        if (count == 0)
            m_Array.Clear();
        else if (m_Allocator == nullptr || !m_Array.Resize(UInt32(count), *m_Allocator))
        {
            m_Array.Clear();
            m_FailedBytes = UInt64(count) * sizeof(T);
        }
    }
    void clear() { m_Array.Clear(); }
    // Bytes of the last resize that the allocator refused; 0 when none was.
    UInt64 FailedBytes() const { return m_FailedBytes; }

private:
    OffsetPtrArray<T>& m_Array;
    torvane::memory::Allocator* m_Allocator;
    UInt64 m_FailedBytes = 0;
};

// A static vector as a container: N elements when written, at most N of a
// longer stored array when read.
template<class T, size_t N>
class StaticVectorView
{
public:
    typedef T value_type;
    explicit StaticVectorView(StaticVector<T, N>& vector) : m_Vector(vector) {}
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    T* data() { return m_Vector.m_Data; }
    T* begin() { return m_Vector.m_Data; }
    T* end() { return m_Vector.m_Data + m_Size; }
    T& operator[](size_t index) { return m_Vector.m_Data[index]; }
    void resize(size_t count) { m_Size = count < N ? count : N; }
    void clear() { m_Size = 0; }

private:
    StaticVector<T, N>& m_Vector;
    size_t m_Size = N;
};
} // namespace blob_detail

template<class T>
struct SerializeTraits<OffsetPtr<T>>
{
    static const char* GetTypeString() { return "OffsetPtr"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignAfterTransfer = false;
    static constexpr bool kMightContainPPtr = false;

    template<class TransferFunction>
    static void Transfer(OffsetPtr<T>& data, TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder>)
        {
            T scratch{};
            transfer.Transfer(data.IsNull() ? scratch : *data, "data");
            return;
        }
        if (transfer.IsRemapPPtrTransfer())
            return;
        if constexpr (blob_detail::StoppableRead<TransferFunction>)
        {
            if (transfer.IsReadAborted())
                return;
        }
        if (data.IsNull())
        {
            if (T* target = blob_detail::CreateRecord<T>(transfer))
                data.Set(target);
            else if constexpr (blob_detail::StoppableRead<TransferFunction>)
            {
                blob_detail::StopForMissingMemory(transfer, sizeof(T));
                return;
            }
            else
            {
                // A writer without a blob allocator still writes a default target.
                T scratch{};
                transfer.Transfer(scratch, "data");
                return;
            }
        }
        transfer.Transfer(*data, "data");
    }
};

template<class T>
struct SerializeTraits<OffsetPtrArray<T>>
{
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignAfterTransfer = false;
    static constexpr bool kMightContainPPtr = false;

    template<class TransferFunction>
    static void Transfer(OffsetPtrArray<T>& data, TransferFunction& transfer)
    {
        if (transfer.IsRemapPPtrTransfer())
            return;
        if constexpr (blob_detail::StoppableRead<TransferFunction>)
        {
            if (transfer.IsReadAborted())
                return;
        }
        blob_detail::BlobArrayView<T> view(data, transfer.GetBlobAllocator());
        transfer.TransferSTLStyleArray(view);
        if (view.FailedBytes() != 0)
            blob_detail::StopForMissingMemory(transfer, view.FailedBytes());
        else if constexpr (blob_detail::StoppableRead<TransferFunction>)
        {
            // A refused count ends the blob's read: what follows it is out of step.
            if (transfer.IsReadAborted())
                transfer.AbortRead();
        }
    }
};

template<class T, size_t N>
struct SerializeTraits<StaticVector<T, N>>
{
    static const char* GetTypeString() { return "staticvector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignAfterTransfer = false;
    static constexpr bool kMightContainPPtr = false;

    template<class TransferFunction>
    static void Transfer(StaticVector<T, N>& data, TransferFunction& transfer)
    {
        if (transfer.IsRemapPPtrTransfer())
            return;
        if constexpr (blob_detail::IsStreamRead<TransferFunction>::value)
        {
            // The stored count, checked; elements past the capacity are read and dropped.
            if (transfer.IsReadAborted())
                return;
            SInt32 count = 0;
            transfer.TransferBasicData(count);
            if (count < 0 || UInt64(count) > transfer.BytesLeftToRead() / MinimumStoredElementSize<T>())
            {
                transfer.AbortRead();
                return;
            }
            T dropped{};
            for (SInt32 i = 0; i < count; ++i)
                transfer.Transfer(size_t(i) < N ? data.m_Data[i] : dropped, "data");
        }
        else
        {
            blob_detail::StaticVectorView<T, N> view(data);
            transfer.TransferSTLStyleArray(view);
        }
    }
};
