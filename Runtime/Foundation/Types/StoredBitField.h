#pragma once
// The stored form of a 32-bit layer mask, shared by every class and script
// field that serializes one: a "BitField" (version 2) holding "m_Bits"
// ("unsigned int", meta flags 0x400001). Masks written at version 1, before
// layers 16-31 existed, grant those layers too when they grant layer 5.
#include <cstdint>

// A view over the caller's mask, built on the stack for one transfer.
struct StoredBitField
{
    uint32_t& bits;
    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(bits, "m_Bits", 0x400001);
        if (transfer.IsVersionSmallerOrEqual(1) && (bits & (1u << 5)) != 0)
            bits |= 0xFFFF0000u;
    }
};

// The same stored form owning its mask, for values read into containers or
// script fields.
struct StoredBitFieldValue
{
    uint32_t bits = 0;
    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        StoredBitField{bits}.Transfer(transfer);
    }
};
