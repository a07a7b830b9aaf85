#pragma once
// Growable store of 32-bit integers in chunks: the first chunk holds 4096
// bytes, each further one twice the previous, so appending never moves what
// is stored. Collapse copies everything into one contiguous buffer.
// Threading: one owner at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class StripArray
{
public:
    void Add(int32_t value);
    size_t GetCount() const { return m_Count; }
    // The values in order, owned by the array until the next Collapse or
    // destruction; null when empty.
    const int32_t* Collapse();

private:
    struct Chunk
    {
        std::unique_ptr<int32_t[]> values;
        size_t capacity = 0; // values
        size_t used = 0;     // values
    };
    std::vector<Chunk> m_Chunks;
    std::unique_ptr<int32_t[]> m_Collapsed;
    size_t m_Count = 0;
};
