#pragma once
// The stored form of SphericalHarmonicsL2: a "SphericalHarmonicsL2" node of
// 27 floats "sh[ 0]" .. "sh[26]" (red 0-8, green 0-8, blue 0-8), as the
// render settings' ambient probes and the light probes' baked lighting keep it.
#include <array>

#include "Runtime/Foundation/Color/SphericalHarmonicsL2.h"

struct StoredSphericalHarmonics
{
    SphericalHarmonicsL2& probe;
    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // "sh[ 0]" .. "sh[26]": the index right-aligned in two places.
        static const auto names = [] {
            std::array<std::array<char, 8>, 27> result{};
            for (int i = 0; i < 27; ++i)
                result[i] = {'s', 'h', '[', char(i < 10 ? ' ' : '0' + i / 10), char('0' + i % 10), ']', '\0'};
            return result;
        }();
        for (int i = 0; i < 27; ++i)
            transfer.Transfer(probe.sh[i], names[i].data());
    }
};
