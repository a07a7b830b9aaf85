#pragma once
// The colour modules: a tint over each particle's normalized age
// (ColorModule) or over its speed within `range` (ColorBySpeedModule),
// applied to the render colours. Here: their stored records and
// consistency rules.

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/ParticleSystemModule.h"

class ColorModule : public ParticleSystemModule
{
public:
    MinMaxGradient gradient;

    ColorModule() : ParticleSystemModule(false) {}

    static const char* GetTypeString() { return "ColorModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
    }
};

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    MinMaxGradient gradient;
    Vector2f range{0.0f, 1.0f};  // speeds at the gradient's start and end

    ColorBySpeedModule() : ParticleSystemModule(false) {}

    // The range at least 0.001 wide (the lower end moves down).
    void CheckConsistency()
    {
        if (range.y - 0.001f < range.x)
            range.x = range.y - 0.001f;
    }

    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range", kVectorRangeMetaFlag);
    }
};
