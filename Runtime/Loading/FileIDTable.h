#pragma once
// The small sorted tables that map file IDs between files (global file index
// <-> file ID local to one file). Searched by bisection; a few entries each.
#include <algorithm>
#include <utility>
#include <vector>

#include "Runtime/Serialize/SerializeTypes.h"

typedef std::vector<std::pair<SInt32, SInt32>> FileIDTable;

inline FileIDTable::iterator FileIDTableLowerBound(FileIDTable& table, SInt32 key)
{
    return std::lower_bound(table.begin(), table.end(), key,
                            [](const std::pair<SInt32, SInt32>& entry, SInt32 k) { return entry.first < k; });
}

inline const SInt32* FindFileIDTableEntry(FileIDTable& table, SInt32 key)
{
    auto found = FileIDTableLowerBound(table, key);
    return found != table.end() && found->first == key ? &found->second : nullptr;
}

// Sets key -> value, replacing an earlier value of key.
inline void SetFileIDTableEntry(FileIDTable& table, SInt32 key, SInt32 value)
{
    auto found = FileIDTableLowerBound(table, key);
    if (found != table.end() && found->first == key)
        found->second = value;
    else
        table.insert(found, {key, value});
}
