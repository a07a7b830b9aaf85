#pragma once
// The stored form of a float colour shared by every class that serializes
// one: a "ColorRGBA" of "r", "g", "b", "a", each field carrying the meta
// flags the owner gives (GUI styles hide them, cameras do not). A view over
// the caller's colour, built on the stack for one transfer.
#include <cstdint>

#include "Runtime/Foundation/Color/Color.h"

struct StoredColorRGBAf
{
    ColorRGBAf& color;
    uint32_t fieldFlags = 0;  // meta flags of the four channel fields
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(color.r, "r", fieldFlags);
        transfer.Transfer(color.g, "g", fieldFlags);
        transfer.Transfer(color.b, "b", fieldFlags);
        transfer.Transfer(color.a, "a", fieldFlags);
    }
};

// The same stored form owning its colour, for containers of stored values
// (fields without meta flags).
struct StoredColorRGBAfValue
{
    ColorRGBAf color;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        StoredColorRGBAf{color}.Transfer(transfer);
    }
};
