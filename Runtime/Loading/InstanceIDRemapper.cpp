/*
 * Translates between objects' places in files (file index plus local ID) and instance IDs, through
 * two maps that mirror each other and one optional contiguous range computed by arithmetic. New
 * IDs in both schemes come from m_LastAssigned, which only grows here, in steps of two.
 * ReserveRange sets up the range for one file and ClearRange drops it; the kept-ID list is
 * appended to, so a clear belongs between two reservations. Removal and listing work on the maps
 * alone and don't see IDs that exist only in the range.
 */
#include "Runtime/Loading/InstanceIDRemapper.h"

#include <algorithm>
#include <limits>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/Object.h"

namespace
{
// The forward entries of one file: [first with index >= fileIndex, first with index > fileIndex).
template<class Map>
auto FileRange(Map& forward, SInt32 fileIndex)
{
    // The smallest local ID makes the bound land before negative local IDs too; this relies on the
    // map ordering by file index first.
    LocalSerializedObjectIdentifier low{fileIndex, std::numeric_limits<SInt64>::min()};
    auto begin = forward.lower_bound(low);
    auto end = begin;
    while (end != forward.end() && end->first.serializedFileIndex <= fileIndex)
        ++end;
    return std::make_pair(begin, end);
}
}

bool InstanceIDRemapper::InstanceIDToSerializedObjectIdentifier(SInt32 instanceID, LocalSerializedObjectIdentifier& out) const
{
    if (IsRangeInstanceID(instanceID))
    {
        out = {m_RangeFileIndex, (SInt64(instanceID) - m_RangeFirst) / 2};
        return true;
    }
    auto found = m_Reverse.find(instanceID);
    if (found != m_Reverse.end())
    {
        out = found->second;
        return true;
    }
    out = {-1, 0};
    return false;
}

SInt32 InstanceIDRemapper::MappedInstanceID(const LocalSerializedObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex == -1)
        return 0;
    auto found = m_Forward.find(identifier);
    if (found != m_Forward.end())
        return found->second;
    // The range is not consulted here, so an unmapped identifier gets a new ID even if the range
    // covers it.
    m_LastAssigned += 2;
    m_Forward.emplace(identifier, m_LastAssigned);
    m_Reverse.emplace(m_LastAssigned, identifier);
    return m_LastAssigned;
}

void InstanceIDRemapper::RemoveInstanceID(SInt32 instanceID)
{
    auto found = m_Reverse.find(instanceID);
    if (found == m_Reverse.end())
        return;
    // The forward entry goes first because its key is read from the reverse entry, which the
    // second erase destroys.
    m_Forward.erase(found->second);
    m_Reverse.erase(found);
}

void InstanceIDRemapper::RemoveFile(SInt32 fileIndex, std::vector<SInt32>& outInstanceIDs)
{
    auto [begin, end] = FileRange(m_Forward, fileIndex);
    for (auto i = begin; i != end; ++i)
    {
        if (i->first.serializedFileIndex != fileIndex)
            ErrorString("i->first.serializedFileIndex != serializedFileIndex");
        m_Reverse.erase(i->second);
        outInstanceIDs.push_back(i->second);
    }
    m_Forward.erase(begin, end);
}

void InstanceIDRemapper::CollectLoadedInstanceIDs(SInt32 fileIndex, std::set<SInt32>& outSet) const
{
    auto [begin, end] = FileRange(m_Forward, fileIndex);
    Object::LockInstanceIDMap();
    for (auto i = begin; i != end; ++i)
    {
        if (FindLoadedObject(i->second))
            outSet.insert(i->second);
    }
    Object::UnlockInstanceIDMap();
}

void InstanceIDRemapper::GetInstanceIDsOfFile(SInt32 fileIndex, std::vector<SInt32>& out) const
{
    auto [begin, end] = FileRange(m_Forward, fileIndex);
    for (auto i = begin; i != end; ++i)
        out.push_back(i->second);
}

SInt32 InstanceIDRemapper::ReserveRange(SInt32 fileIndex, SInt64 maxLocalID,
                                        const std::function<bool(SInt64 localID)>& keepsID)
{
    // With m_LastAssigned at 100 and maxLocalID 3, the range is 102, 104, 106, 108 and the next
    // mapped ID is 110. A refusal returns 0 and changes nothing.
    const SInt64 first = SInt64(m_LastAssigned) + 2;
    if (maxLocalID < 0 || maxLocalID > (SInt64(std::numeric_limits<SInt32>::max()) - first) / 2)
        return 0;
    m_RangeFirst = SInt32(first);
    m_RangeFileIndex = fileIndex;
    m_RangeLocalIDs = UInt64(maxLocalID);
    m_LastAssigned = SInt32(first + 2 * maxLocalID);
    if (keepsID)
    {
        auto [begin, end] = FileRange(m_Forward, fileIndex);
        for (auto i = begin; i != end; ++i)
        {
            // The unsigned comparison also rejects negative local IDs. Entries arrive in map
            // order, so m_RangeMapped is sorted for the binary search in MappedOrRangeInstanceID.
            if (UInt64(i->first.localIdentifierInFile) <= m_RangeLocalIDs && keepsID(i->first.localIdentifierInFile))
                m_RangeMapped.emplace_back(i->first.localIdentifierInFile, i->second);
        }
    }
    if (!m_RangeMapped.empty())
    {
        m_RangeMappedLowest = m_RangeMapped.front().first;
        m_RangeMappedHighest = m_RangeMapped.back().first;
    }
    return m_RangeFirst;
}

SInt32 InstanceIDRemapper::MappedOrRangeInstanceID(SInt64 localID) const
{
    auto found = std::lower_bound(m_RangeMapped.begin(), m_RangeMapped.end(), localID,
                                  [](const std::pair<SInt64, SInt32>& pair, SInt64 id) { return pair.first < id; });
    return found != m_RangeMapped.end() && found->first == localID ? found->second : SInt32(m_RangeFirst + 2 * localID);
}

void InstanceIDRemapper::ClearRange()
{
    m_RangeFirst = 0;
    m_RangeFileIndex = -1;
    m_RangeLocalIDs = 0;
    m_RangeMapped.clear();
    // Lowest above highest is an empty interval, so no local ID falls inside it.
    m_RangeMappedLowest = 1;
    m_RangeMappedHighest = 0;
}
