#pragma once
// The rotation modules: an angular velocity over each particle's
// normalized age (RotationModule) or over its speed within `range`
// (RotationBySpeedModule). Here: their stored records and consistency
// rules.

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleSystemModule.h"

class RotationModule : public ParticleSystemModule
{
public:
    MinMaxCurve curve;  // radians per second over normalized age

    RotationModule() : ParticleSystemModule(false) {}

    static const char* GetTypeString() { return "RotationModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
    }
};

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    MinMaxCurve curve;  // radians per second over the speed range
    Vector2f range{0.0f, 1.0f};

    RotationBySpeedModule() : ParticleSystemModule(false) {}

    // The range at least 0.001 wide (the upper end moves up).
    void CheckConsistency()
    {
        if (!(range.x + 0.001f < range.y))
            range.y = range.x + 0.001f;
    }

    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range", kVectorRangeMetaFlag);
    }
};
