#pragma once
// The size modules: a size factor over each particle's normalized age
// (SizeModule) or over its speed within `range` (SizeBySpeedModule), applied
// to the render sizes (copied from the stored sizes, which never change).
// Negative factors count as 0.
//
// Threading: called where render values are prepared; reads the buffer only.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleSystemModule.h"

class ParticleBuffer;

inline constexpr uint32_t kSizeRandomSalt = 0x8D2C8431u;
inline constexpr uint32_t kSizeBySpeedRandomSalt = 0xF3857F6Fu;

class SizeModule : public ParticleSystemModule
{
public:
    MinMaxCurve curve;  // size factor over normalized age

    SizeModule() : ParticleSystemModule(false) {}

    // sizes[from, to) x= the curve at each particle's age.
    void Evaluate(const ParticleBuffer& buffer, float* sizes, size_t from, size_t to) const;

    static const char* GetTypeString() { return "SizeModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
    }
};

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    MinMaxCurve curve;                 // size factor over the speed range
    Vector2f range{0.0f, 1.0f};        // speeds at curve times 0 and 1

    SizeBySpeedModule() : ParticleSystemModule(false) {}

    // sizes[from, to) x= the curve at each particle's speed mapped from `range`.
    void Evaluate(const ParticleBuffer& buffer, float* sizes, size_t from, size_t to) const;
    // The range kept open (the lower end moves down).
    void CheckConsistency() { KeepSpeedRangeOpen(range, true); }

    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range", kVectorRangeMetaFlag);
    }
};
