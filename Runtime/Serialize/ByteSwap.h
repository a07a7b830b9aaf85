#pragma once
// Byte reversal for values of 2, 4 and 8 bytes, used for files stored in the
// other byte order. One-byte values are never changed.
#include <cstring>
#include <type_traits>

template<class T>
inline T SwapEndianBytes(T value)
{
    static_assert(std::is_trivially_copyable<T>::value, "only plain values are swapped");
    if constexpr (sizeof(T) == 1)
        return value;
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i)
    {
        unsigned char t = bytes[i];
        bytes[i] = bytes[sizeof(T) - 1 - i];
        bytes[sizeof(T) - 1 - i] = t;
    }
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

template<class T>
inline T SwapIf(bool swap, T value) { return swap ? SwapEndianBytes(value) : value; }
