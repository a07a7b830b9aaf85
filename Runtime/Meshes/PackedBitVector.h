#pragma once
// PackedBitVector: a sequence of numbers stored in a fixed number of bits
// each (0-32), one after another from the least significant bit of the first
// byte upward. Three kinds share it: floats quantised over their range,
// unsigned integers in as many bits as the largest needs, and unit
// quaternions in 32 bits (a 3-bit tag naming the largest component, the other
// three in 9 or 10 bits).
//
// Stored vectors are outside input: IsConsistent tells whether the bit size
// and the byte count can hold the items, and every unpack of an inconsistent
// vector writes nothing.
// Threading: a value type; no shared state.

#include <vector>

#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Serialize/SerializeTypes.h"

class PackedBitVector
{
public:
    UInt32 m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    std::vector<UInt8> m_Data;
    UInt8 m_BitSize = 0;

    // values: itemsPerChunk floats at the start of each of chunkCount chunks,
    // chunkStride bytes apart.
    void PackFloats(const float* values, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize, bool adjustBitSize);
    // Writes chunkCount chunks (-1: all items) of itemsPerChunk floats,
    // outputStride bytes apart, starting at item firstItem.
    void UnpackFloats(float* output, int itemsPerChunk, int outputStride, int firstItem = 0, int chunkCount = -1) const;

    void PackInts(const UInt32* values, size_t count);
    void PackInts(const UInt16* values, size_t count);
    void UnpackInts(UInt32* output) const;
    void UnpackInts(UInt16* output) const;

    void PackQuaternions(const Quaternionf* values, size_t count);
    void UnpackQuaternions(Quaternionf* output) const;

    // Bit size at most 32 and enough bytes for every item (and, for the
    // quaternion kind, 32 bits per item).
    bool IsConsistent() const;
    bool IsConsistentQuaternions() const;

    // The serialized forms: floats carry range and start, integers do not.
    template<class TransferFunction>
    void TransferFloats(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
    template<class TransferFunction>
    void TransferInts(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
    // Quaternions are 32 bits each: no bit size is stored.
    template<class TransferFunction>
    void TransferQuaternions(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
    }

private:
    template<class T>
    void PackIntegers(const T* values, size_t count);
    template<class T>
    void UnpackIntegers(T* output) const;
};

// The three stored forms as record types ("PackedBitVector" all).
struct PackedFloatVector : PackedBitVector
{
    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferFloats(transfer); }
};
struct PackedIntVector : PackedBitVector
{
    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferInts(transfer); }
};
struct PackedQuatVector : PackedBitVector
{
    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferQuaternions(transfer); }
};
