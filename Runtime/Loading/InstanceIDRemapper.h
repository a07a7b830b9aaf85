#pragma once
// InstanceIDRemapper: the two-way mapping between the instance IDs of stored
// objects and where they are stored, {file index, local identifier}. It also
// hands out those instance IDs: positive and even, counting up from 2.
//
// A whole-file load may reserve a range of IDs for one file instead: while
// the range is set, the file's IDs are computed (first + 2 x local ID) and
// never enter the maps, so a scene loads without any map insertion. An
// object of the file that had an ID before and must keep it (a first
// scene's shader, which that file's managers name by it) is answered with
// that ID, so that the object is not made a second time under another.
//
// Threading: guarded by the persistent manager's lock; no lock of its own.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Serialize/SerializeTypes.h"

struct LocalSerializedObjectIdentifier
{
    SInt32 serializedFileIndex = -1;  // global file index; -1: none
    SInt64 localIdentifierInFile = 0;

    bool operator<(const LocalSerializedObjectIdentifier& other) const
    {
        if (serializedFileIndex != other.serializedFileIndex)
            return serializedFileIndex < other.serializedFileIndex;
        return localIdentifierInFile < other.localIdentifierInFile;
    }
    bool operator==(const LocalSerializedObjectIdentifier& other) const
    {
        return serializedFileIndex == other.serializedFileIndex && localIdentifierInFile == other.localIdentifierInFile;
    }
};

class InstanceIDRemapper
{
public:
    bool InstanceIDToSerializedObjectIdentifier(SInt32 instanceID, LocalSerializedObjectIdentifier& out) const;
    // The ID of the identifier, assigning the next one when it is new. In
    // the file of a reserved range, a local ID outside the range answers 0.
    // Every reference read during a scene load asks this, so the range is
    // answered inline.
    SInt32 SerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier)
    {
        if (m_RangeFileIndex == -1 || identifier.serializedFileIndex != m_RangeFileIndex)
            return MappedInstanceID(identifier);
        return RangeInstanceID(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    }
    // The ID of a local ID of the file with the reserved range; 0 for any
    // other file, and for a local ID outside the range, which names no
    // object of the file (and would compute an ID outside it, or overflow).
    // The ID mapped before the range was reserved, for a local ID that had
    // one. The one test most references read during a whole-file load need
    // (two more while the file had such IDs, within their local IDs' span).
    SInt32 RangeInstanceID(SInt32 fileIndex, SInt64 localID) const
    {
        if (fileIndex != m_RangeFileIndex || UInt64(localID) > m_RangeLocalIDs)
            return 0;
        if (localID >= m_RangeMappedLowest && localID <= m_RangeMappedHighest)
            return MappedOrRangeInstanceID(localID);
        return SInt32(m_RangeFirst + 2 * localID);
    }
    void RemoveInstanceID(SInt32 instanceID);
    // Drops every pair of the file, appending their IDs in local-ID order.
    void RemoveFile(SInt32 fileIndex, std::vector<SInt32>& outInstanceIDs);
    // IDs of the file's pairs whose objects are live in the instance-ID map.
    void CollectLoadedInstanceIDs(SInt32 fileIndex, std::set<SInt32>& outSet) const;
    // The instance IDs of the file's pairs, in local-ID order.
    void GetInstanceIDsOfFile(SInt32 fileIndex, std::vector<SInt32>& out) const;

    // Reserves [last assigned + 2, + 2 x maxLocalID] for the file and returns
    // its first ID; 0 (nothing reserved) when the range would not fit in
    // positive 32-bit IDs or maxLocalID is negative, so callers fall back to
    // the maps instead of wrapping into other IDs. The file's pairs within
    // the range whose local ID keepsID accepts answer for it while the range
    // is set; the other local IDs get the range's IDs.
    SInt32 ReserveRange(SInt32 fileIndex, SInt64 maxLocalID,
                        const std::function<bool(SInt64 localID)>& keepsID = nullptr);
    // Whether the reserved range answers some local IDs with their IDs from
    // before it.
    bool RangeKeepsMappedIDs() const { return !m_RangeMapped.empty(); }
    // Whether the ID is one the reserved range computes.
    bool IsRangeInstanceID(SInt32 instanceID) const
    {
        return m_RangeFileIndex != -1 && instanceID >= m_RangeFirst &&
               UInt64(SInt64(instanceID) - m_RangeFirst) <= 2 * m_RangeLocalIDs;
    }
    void ClearRange();

    SInt32 GetLastAssignedInstanceID() const { return m_LastAssigned; }
    void SetLastAssignedInstanceID(SInt32 instanceID) { m_LastAssigned = instanceID; }

private:
    // The mapped ID of the identifier, assigned when new; 0 for file index -1.
    SInt32 MappedInstanceID(const LocalSerializedObjectIdentifier& identifier);
    // For a local ID of the range within the mapped local IDs' span: its
    // mapped ID, or the range's when it has none.
    SInt32 MappedOrRangeInstanceID(SInt64 localID) const;

    std::map<LocalSerializedObjectIdentifier, SInt32> m_Forward;
    std::map<SInt32, LocalSerializedObjectIdentifier> m_Reverse;
    SInt32 m_LastAssigned = 0;
    // The reserved range: IDs m_RangeFirst + 2 x local ID, for local IDs 0
    // to m_RangeLocalIDs of file m_RangeFileIndex.
    SInt32 m_RangeFirst = 0;       // 0 when unset
    SInt32 m_RangeFileIndex = -1;  // -1 when no range is reserved
    UInt64 m_RangeLocalIDs = 0;    // the range's highest local ID; 0 when unset
    // The range file's pairs kept when the range was reserved, by local ID,
    // and the span of their local IDs (lowest above highest when none).
    std::vector<std::pair<SInt64, SInt32>> m_RangeMapped;
    SInt64 m_RangeMappedLowest = 1;
    SInt64 m_RangeMappedHighest = 0;
};
