#pragma once
// The value types of the animation runtime's blobs: float4 (four floats,
// 16-byte aligned) and xform, a transform of translation t, rotation
// quaternion q (x, y, z, w) and scale s. Both serialize as their floats in
// field order ("float4": "x", "y", "z", "w"; "xform": "t", "q", "s").
#include "Runtime/Serialize/SerializeTypes.h"

namespace torvane::math
{
struct alignas(16) float4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    static const char* GetTypeString() { return "float4"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
    bool operator==(const float4& other) const
    {
        return x == other.x && y == other.y && z == other.z && w == other.w;
    }
};
static_assert(sizeof(float4) == 16 && alignof(float4) == 16);

// The identity is the default: t = 0, q = (0, 0, 0, 1), s = 1.
struct alignas(16) xform
{
    float4 t;
    float4 q{0.0f, 0.0f, 0.0f, 1.0f};
    float4 s{1.0f, 1.0f, 1.0f, 1.0f};

    static const char* GetTypeString() { return "xform"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(t, "t");
        transfer.Transfer(q, "q");
        transfer.Transfer(s, "s");
    }
    bool operator==(const xform& other) const { return t == other.t && q == other.q && s == other.s; }
};
static_assert(sizeof(xform) == 48);
} // namespace torvane::math
