#pragma once
// AudioFilter: the base of the components that put one built-in effect
// unit of the sound kit into the signal path of the audio source or the
// audio listener on their game object. Each filter owns one unit made by
// type; the source and the listener walk their game object's components
// and ask each filter for its unit while they build their chains.
//
// A filter has no unit until a chain asks for it or it is enabled; enabled,
// its unit runs, disabled it stays in the chain bypassed. Filters join no
// update list: parameters reach the unit when the filter is loaded or
// enabled (and the low-pass cutoff when its source sets it).
//
// Threading: main thread; the units run on the kit's mixer thread, which
// the filters never touch.

#include <initializer_list>
#include <vector>

#include "Runtime/Objects/Behaviour.h"

namespace ksound
{
class DSP;
}

class AudioFilter : public Behaviour
{
public:
    static constexpr int kClassID = 181;

    AudioFilter(MemLabelIdentifier label, int mode, int dspType);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    // Releases the unit.
    void CleanupBeforeDestroy() override;
    // The behaviour's awake, then the parameters.
    void AwakeAfterLoad(int mode) override;
    // Each filter: pushes every parameter to the unit when there is one.
    void Update() override = 0;
    // Creates the unit when missing, pushes the parameters, un-bypasses it.
    void AddToManager() override;
    // Bypasses the unit (it stays in the chain).
    void RemoveFromManager() override;

    // The unit, made first when missing (null with audio off or when the kit refuses).
    ksound::DSP* GetOrCreateDSP();
    ksound::DSP* GetDSP() const { return m_DSP; }
    void CreateDSP();
    void ReleaseDSP();
    // ReleaseDSP on every filter of the game object, in component order.
    static void ReleaseFilterDSPsOnGameObject(Kyvex::GameObject& gameObject);

protected:
    struct Parameter
    {
        int index;    // the unit's parameter number
        float value;
    };
    // Pushes the parameters to the unit when there is one (results ignored).
    void SetParameters(std::initializer_list<Parameter> parameters);

    int m_DSPType;   // the kit's unit type
    ksound::DSP* m_DSP = nullptr;
};

// The effect units of a game object's components, in component order: each
// built-in filter's (made when missing), and each script component's audio
// filter unit (made only with createScriptFilters, and then only when its
// script reads audio). Components without a unit are skipped. A script
// filter's unit carries its AudioCustomFilter as user data; a built-in one
// none.
void CollectAudioEffects(Kyvex::GameObject& gameObject, bool createScriptFilters, std::vector<ksound::DSP*>& out);
