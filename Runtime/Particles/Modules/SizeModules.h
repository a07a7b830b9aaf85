#pragma once
// The size modules: a size factor over each particle's normalized age
// (SizeModule) or over its speed within `range` (SizeBySpeedModule), applied
// to the render sizes. Here: their stored records and consistency rules.

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleSystemModule.h"

class SizeModule : public ParticleSystemModule
{
public:
    MinMaxCurve curve;  // size factor over normalized age

    SizeModule() : ParticleSystemModule(false) {}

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

    // The range at least 0.001 wide (the lower end moves down).
    void CheckConsistency()
    {
        if (range.x > range.y - 0.001f)
            range.x = range.y - 0.001f;
    }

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
