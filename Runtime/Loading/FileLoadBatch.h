#pragma once
// FileLoadBatch: the objects a whole-file load produces in a freshly
// reserved instance-ID range, kept by the reading thread until they are
// published into the persistent manager's pending table.
//
// No other thread can name an ID of a fresh range before the load hands it
// out, so until an object is published nothing but the reading thread can
// reach it: producing it, reading it, completing it and resolving the
// references to it need no lock. Publishing moves an object into the pending
// table under the integration lock; from then on it is found (and may be
// integrated by the main thread) like any other pending object, and the batch
// no longer answers for it.
//
// Slots are indexed by local ID (the range maps local ID n to first + 2n), so
// a batch is made only for files whose local IDs are dense enough.
//
// Threading: the reading thread only. Ownership: the batch owns its slot
// array (memory label "Serialization"), not the objects.
#include <vector>

#include "Runtime/Foundation/Memory/STLAllocator.h"
#include "Runtime/Serialize/SerializeTypes.h"

class Object;
class SerializedFile;

class FileLoadBatch
{
public:
    enum State : UInt8
    {
        kNotProduced = 0,  // no object yet: the reading thread produces it
        kHeld,             // produced and held here, unpublished
        kPublished,        // in the pending table (or integrated since): ask there
    };
    struct Slot
    {
        Object* object = nullptr;
        State state = kNotProduced;
        bool readRequested = false;  // false while only a placeholder for a reference
        bool readCompleted = false;  // data read and AwakeAfterLoadThreaded run
        UInt16 classID = 0;          // the object's cached class ID
    };

    // Whether a batch for local IDs up to maxLocalID is worth making for a
    // load of count objects (its slots are few enough).
    static bool IsDenseEnough(SInt64 maxLocalID, size_t count);

    FileLoadBatch(SerializedFile& file, SInt32 fileIndex, SInt32 firstInstanceID, SInt64 maxLocalID);

    SerializedFile& GetFile() const { return m_File; }
    SInt32 GetFileIndex() const { return m_FileIndex; }

    // The slot of an instance ID of the range, or null for any other ID.
    Slot* Find(SInt32 instanceID)
    {
        const UInt32 offset = UInt32(instanceID) - UInt32(m_FirstInstanceID);
        if ((offset & 1) != 0 || offset / 2 >= m_Slots.size())
            return nullptr;
        return &m_Slots[offset / 2];
    }
    Slot& AtLocalID(SInt64 localID) { return m_Slots[size_t(localID)]; }
    SInt64 LocalIDOf(const Slot& slot) const { return SInt64(&slot - m_Slots.data()); }
    SInt32 InstanceIDOf(const Slot& slot) const { return m_FirstInstanceID + SInt32(2 * LocalIDOf(slot)); }

    size_t SlotCount() const { return m_Slots.size(); }
    // Calls visit(Slot&) for every held slot in [begin, end), in local-ID order.
    template<class Visit>
    void ForEachHeld(size_t begin, size_t end, Visit visit)
    {
        for (size_t i = begin; i < end && i < m_Slots.size(); ++i)
        {
            if (m_Slots[i].state == kHeld)
                visit(m_Slots[i]);
        }
    }

private:
    SerializedFile& m_File;
    SInt32 m_FileIndex;
    SInt32 m_FirstInstanceID;
    std::vector<Slot, stl_allocator<Slot, kMemSerialization>> m_Slots;  // by local ID, 0 to the largest
};
