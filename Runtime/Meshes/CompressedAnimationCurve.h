#pragma once
// CompressedAnimationCurve: a rotation curve of an animation clip in
// bit-packed form: key times as hundredths of a second, rounded, from the
// earlier of 0 and the first key (differences to the previous key), key values as 32-bit quaternions, slopes in 6 bits each
// (out-slopes only when some key's differ from its in-slope), the wrap
// modes and the bound path (stored first).
// Threading: a value type; no shared state.
#include <string>

#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Meshes/PackedBitVector.h"

class CompressedAnimationCurve
{
public:
    PackedIntVector m_Times;
    PackedQuatVector m_Values; // quaternions, 32 bits each, no bit size stored
    PackedFloatVector m_Slopes;
    SInt32 m_PreInfinity = 0;
    SInt32 m_PostInfinity = 0;
    std::string m_Path;

    void Compress(const QuaternionCurve& curve, const std::string& path);
    // False (the curve untouched) when the packed vectors disagree on the
    // key count or cannot hold their items.
    bool Decompress(QuaternionCurve& curve, std::string& path) const;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }
};
