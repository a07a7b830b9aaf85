#pragma once
// SubModule: the other particle systems this one drives: two emit at each
// living particle (birth), two at each collision and two where a particle
// dies. The module holds the six references; the system turns the events
// into particles of the targets (SubEmission.cpp).

#include "Runtime/Objects/PPtr.h"
#include "Runtime/Particles/ParticleSystemModule.h"

class ParticleSystem;

class SubModule : public ParticleSystemModule
{
public:
    PPtr<ParticleSystem> subEmitterBirth;
    PPtr<ParticleSystem> subEmitterBirth1;
    PPtr<ParticleSystem> subEmitterCollision;
    PPtr<ParticleSystem> subEmitterCollision1;
    PPtr<ParticleSystem> subEmitterDeath;
    PPtr<ParticleSystem> subEmitterDeath1;

    static constexpr int kBirth = 0;
    static constexpr int kCollision = 1;
    static constexpr int kDeath = 2;
    static constexpr int kKindCount = 3;

    SubModule() : ParticleSystemModule(false) {}

    // The live targets of a kind, in slot order (a single target in the
    // second slot comes back first); a system naming itself is skipped.
    int GetSubEmitters(int kind, const ParticleSystem* self, ParticleSystem* out[2]) const;
    int GetSubEmitterCount(int kind, const ParticleSystem* self) const;

    static const char* GetTypeString() { return "SubModule"; }
    // Version 1 (the references need ParticleSystem complete where this runs).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TransferEnabled(transfer);
        transfer.Transfer(subEmitterBirth, "subEmitterBirth");
        transfer.Transfer(subEmitterBirth1, "subEmitterBirth1");
        transfer.Transfer(subEmitterCollision, "subEmitterCollision");
        transfer.Transfer(subEmitterCollision1, "subEmitterCollision1");
        transfer.Transfer(subEmitterDeath, "subEmitterDeath");
        transfer.Transfer(subEmitterDeath1, "subEmitterDeath1");
    }
};
