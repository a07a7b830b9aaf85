#pragma once
// FileLoadBatch: the objects a whole-file load produces in a freshly
// reserved instance-ID range, kept by the reading thread until they are
// published into the persistent manager's pending table.
//
// No other thread can name an ID of a fresh range before the load hands it
// out, so until an object is published nothing but the reading thread can
// reach it: producing it, reading it, completing it and resolving the
// references to it need no lock. At the end of the load the pending table
// adopts the whole slot array as its range part (PendingObjectTable), which
// moves nothing. An object published before (for a per-object callback, or
// for code that looks at the pending table in the middle of the load) is
// found, and may be integrated by the main thread, like any other pending
// object; the batch no longer answers for it.
//
// Slots are pending-table entries indexed by local ID (the range maps local
// ID n to first + 2n), so a batch is made only for files whose local IDs are
// dense enough. A slot's ID tells its state: -1 not produced, -2 published,
// the object's ID while held.
//
// Threading: the reading thread only. Ownership: the batch owns its slot
// array (memory label "Serialization") until the pending table adopts it,
// never the objects.
#include "Runtime/Loading/PendingObjectTable.h"

class SerializedFile;

class FileLoadBatch
{
public:
    static constexpr SInt32 kNotProduced = PendingObjectTable::kEmptyInstanceID;
    static constexpr SInt32 kPublished = -2;

    // Whether a batch for local IDs up to maxLocalID is worth making for a
    // load of count objects (its slots are few enough).
    static bool IsDenseEnough(SInt64 maxLocalID, size_t count);

    FileLoadBatch(SerializedFile& file, SInt32 fileIndex, SInt32 firstInstanceID, SInt64 maxLocalID);

    SerializedFile& GetFile() const { return m_File; }
    SInt32 GetFileIndex() const { return m_FileIndex; }
    SInt32 GetFirstInstanceID() const { return m_FirstInstanceID; }
    size_t GetHeldCount() const { return m_Held; }

    // The slot of an instance ID of the range that is not published yet
    // (held, or not produced), or null for any other ID.
    PendingObject* FindUnpublished(SInt32 instanceID)
    {
        PendingObject* slot = EntryOfRangeID(m_Slots, m_FirstInstanceID, instanceID);
        return slot && slot->instanceID != kPublished ? slot : nullptr;
    }
    PendingObject& AtLocalID(SInt64 localID) { return m_Slots[size_t(localID)]; }
    SInt64 LocalIDOf(const PendingObject& slot) const { return SInt64(&slot - m_Slots.data()); }
    SInt32 InstanceIDOf(const PendingObject& slot) const { return m_FirstInstanceID + SInt32(2 * LocalIDOf(slot)); }

    static bool IsHeld(const PendingObject& slot) { return slot.instanceID > 0; }
    void Hold(PendingObject& slot, Object& object, bool readRequested, UInt16 classID)
    {
        slot.object = &object;
        slot.instanceID = InstanceIDOf(slot);
        slot.readRequested = readRequested;
        slot.readCompleted = false;
        slot.classID = classID;
        ++m_Held;
    }
    // The held slot's entry, for the pending table; the slot becomes published.
    PendingObject Publish(PendingObject& slot);

    // Calls visit(PendingObject&) for every held slot in [begin, end), in
    // local-ID order.
    size_t SlotCount() const { return m_Slots.size(); }
    template<class Visit>
    void ForEachHeld(size_t begin, size_t end, Visit visit)
    {
        for (size_t i = begin; i < end && i < m_Slots.size(); ++i)
        {
            if (IsHeld(m_Slots[i]))
                visit(m_Slots[i]);
        }
    }

    // Hands the slots over as a pending-table range of outCount entries:
    // published slots become empty, after take(id, slot) has had the chance
    // to fill them again (with the entry the pending table holds for the ID,
    // moved back into the range: true) or not (false). The batch is empty
    // afterwards.
    template<class Take>
    PendingObjectTable::Storage TakeSlots(Take take, size_t& outCount)
    {
        for (size_t i = 0; m_Published != 0 && i < m_Slots.size(); ++i)
        {
            if (m_Slots[i].instanceID != kPublished)
                continue;
            --m_Published;
            m_Slots[i] = PendingObject();
            if (take(InstanceIDOf(m_Slots[i]), m_Slots[i]))
                ++m_Held;
        }
        outCount = m_Held;
        m_Held = 0;
        return std::move(m_Slots);
    }

private:
    SerializedFile& m_File;
    SInt32 m_FileIndex;
    SInt32 m_FirstInstanceID;
    size_t m_Held = 0;       // slots holding an object
    size_t m_Published = 0;  // slots published before the end
    PendingObjectTable::Storage m_Slots;  // by local ID, 0 to the largest
};
