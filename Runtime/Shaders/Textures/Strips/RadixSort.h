#pragma once
// Stable radix sort of 32-bit keys returning index ranks. Consecutive Sort
// calls on one sorter chain: the previous ranks are the starting order, so
// sorting by key C, then B, then A orders by A, then B, then C.
// Threading: one owner at a time.

#include <cstdint>
#include <vector>

class RadixSort
{
public:
    // Ranks (indices into `values`, in sorted order), valid until the next
    // call. A count above the capacity of earlier calls starts afresh from
    // 0, 1, 2, ...; signed keys order negative values first.
    const uint32_t* Sort(const int32_t* values, uint32_t count, bool isSigned);

private:
    bool IsSorted(const int32_t* values, uint32_t count, bool isSigned) const;

    std::vector<uint32_t> m_Ranks;
    std::vector<uint32_t> m_Scratch;
};
