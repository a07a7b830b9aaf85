#pragma once
// The modules that change particle velocities by force: a force over each
// particle's life (ForceModule), the scene's wind zones (ExternalForcesModule)
// and a speed limit that damps what exceeds it (ClampVelocityModule). Here:
// their stored records, the force module's generator and the limit's
// consistency rules.

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemModule.h"

class ForceModule : public ParticleSystemModule
{
public:
    MinMaxCurve x, y, z;  // acceleration over normalized age
    bool inWorldSpace = false;
    bool randomizePerFrame = false;
    XorShiftRandom random;  // for randomizePerFrame; never reseeded

    ForceModule() : ParticleSystemModule(false) {}

    static const char* GetTypeString() { return "ForceModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }
};

class ExternalForcesModule : public ParticleSystemModule
{
public:
    float multiplier = 1.0f;  // scales every wind zone's strength

    ExternalForcesModule() : ParticleSystemModule(false) {}

    static const char* GetTypeString() { return "ExternalForcesModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(multiplier, "multiplier");
    }
};

class ClampVelocityModule : public ParticleSystemModule
{
public:
    MinMaxCurve x, y, z;   // limits along the axes (separateAxis)
    MinMaxCurve magnitude; // speed limit
    bool inWorldSpace = false;
    bool separateAxis = false;
    float dampen = 1.0f;   // part of the excess removed per 1/30 s, 0..1

    ClampVelocityModule() : ParticleSystemModule(false) {}

    // dampen into 0..1, the limits' scalars >= 0 (fast forms rebuilt).
    void CheckConsistency();

    static const char* GetTypeString() { return "ClampVelocityModule"; }
    // The two flags are stored in the other order than declared.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(magnitude, "magnitude");
        transfer.Transfer(separateAxis, "separateAxis");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
        transfer.Transfer(dampen, "dampen");
    }
};
