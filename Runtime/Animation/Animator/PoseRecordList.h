#pragma once
// The pose records (TransformPose) of a list of transforms, for a writer of
// their poses every frame. The bones of a hierarchy made one after another
// have their records side by side (TransformMemory.h), whatever order a
// list takes them in; such a list is kept as the lowest record and, per
// entry, its distance from it in records, one byte an entry inside this
// object. A writer and its cache hints then reach every record from this
// object's own lines, without a separate list to load, and the hints ask
// for the records' lines as one range. A list whose records lie farther
// apart (or that is longer) keeps their addresses on the heap instead.
//
// Ownership: the records belong to their transforms; the list holds their
// addresses only. Threading: built by its owner; read from any thread while
// it does not change.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct TransformPose;

// One cache line: a near list's whole state with its first entries' distances.
class alignas(64) PoseRecordList
{
public:
    // Entries a list keeps inside the object; their records may span at
    // most twice as many records (so a distance fits its byte).
    static constexpr size_t kNearEntries = 40;

    void Assign(const std::vector<TransformPose*>& records);
    void Clear() { Assign({}); }

    size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    // Whether the records are kept as distances (else as addresses).
    bool IsNear() const { return m_Far == nullptr; }
    TransformPose* operator[](size_t k) const { return IsNear() ? NearRecord(m_Lowest, k) : m_Far[k]; }
    // write(recordAt) once, recordAt(k) giving entry k's record (k below
    // size()): a writer takes the entries in any order or grouping, with the
    // list's kind decided once rather than at each entry.
    template<class Write>
    void WithRecordAt(Write write) const
    {
        // The lowest record's address is read once: a writer's byte stores
        // into records might alias this object for all the compiler knows.
        if (IsNear())
            write([this, lowest = m_Lowest](size_t k) { return NearRecord(lowest, k); });
        else
            write([far = m_Far.get()](size_t k) { return far[k]; });
    }
    // hint(address, bytes) over the records' memory: one range for a near
    // list (at most twice its records' bytes), each record otherwise.
    template<class Hint>
    void ForEachRange(Hint hint) const
    {
        if (IsNear())
            hint(static_cast<const void*>(m_Lowest), m_SpanBytes);
        else
            for (size_t k = 0; k < m_Count; ++k)
                hint(static_cast<const void*>(m_Far[k]), kRecordBytes);
    }

private:
    static constexpr size_t kRecordBytes = 32;  // sizeof(TransformPose)
    TransformPose* NearRecord(TransformPose* lowest, size_t k) const
    {
        return reinterpret_cast<TransformPose*>(reinterpret_cast<char*>(lowest) + size_t(m_Distance[k]) * kRecordBytes);
    }

    TransformPose* m_Lowest = nullptr;  // near: the lowest record
    uint32_t m_Count = 0;
    uint32_t m_SpanBytes = 0;  // near: from the lowest record to the end of the highest
    uint8_t m_Distance[kNearEntries] = {};  // near: entry k's record is m_Lowest + m_Distance[k]
    std::unique_ptr<TransformPose*[]> m_Far;  // far: every entry's record; null for a near list
};
static_assert(sizeof(PoseRecordList) == 64);
