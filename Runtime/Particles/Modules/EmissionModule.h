#pragma once
// EmissionModule: how many particles a step of the simulation gives birth
// to: a rate per second of cycle time (m_Type 0) or per unit of distance the
// emitter moves (1), plus up to four bursts at fixed cycle times (rate over
// time only). The running fraction of a particle and the spacing of
// continuous particles live in the caller's accumulator pair, so the same
// emission data also drives sub-emitters.
//
// Threading: plain calls from the particle system's update.

#include <cstdint>

#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleSystemModule.h"

enum EmissionType : SInt32
{
    kEmissionOverTime = 0,
    kEmissionOverDistance = 1,
};

// The accumulator pair of one emitter: the share of a step per continuous
// particle (1 / the amount of the last step, 1 below 1e-4) and the fraction
// of a particle carried into the next step (0 <= carry < 1).
struct EmissionAccumulator
{
    float spacing = 0.0f;
    float carry = 0.0f;
};

struct EmissionCounts
{
    int64_t total = 0;       // particles to emit, bursts included
    int64_t continuous = 0;  // how many of them the rate gives
};

struct EmissionData
{
    static constexpr int kMaxBursts = 4;

    SInt32 m_Type = kEmissionOverTime;
    MinMaxCurve rate;                     // particles per second or per unit of distance
    UInt16 burstCounts[kMaxBursts] = {30, 30, 30, 30};
    float burstTimes[kMaxBursts] = {};    // cycle seconds
    UInt8 m_BurstCount = 0;               // bursts in use, 0 .. 4

    // The particles of one step from cycle time prevTime to time (dt
    // seconds; a step that wraps has time < prevTime), with `duration` the
    // cycle length; updates the accumulator pair.
    EmissionCounts CalculateEmission(EmissionAccumulator& accumulator, float prevTime, float time, float dt,
                                     float duration, const Vector3f& emitterVelocity) const;
};

class EmissionModule : public ParticleSystemModule, public EmissionData
{
public:
    EmissionModule() : ParticleSystemModule(true) {}

    // The rate's scalar >= 0 (fast forms rebuilt), the type 0 or 1, at most
    // four bursts, their times >= 0.
    void CheckConsistency();

    static const char* GetTypeString() { return "EmissionModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kCountNames[kMaxBursts] = {"cnt0", "cnt1", "cnt2", "cnt3"};
        static const char* const kTimeNames[kMaxBursts] = {"time0", "time1", "time2", "time3"};
        TransferEnabled(transfer);
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(rate, "rate");
        for (int i = 0; i < kMaxBursts; ++i)
            transfer.Transfer(burstCounts[i], kCountNames[i]);
        for (int i = 0; i < kMaxBursts; ++i)
            transfer.Transfer(burstTimes[i], kTimeNames[i]);
        transfer.Transfer(m_BurstCount, "m_BurstCount");
        transfer.Align();
    }
};
