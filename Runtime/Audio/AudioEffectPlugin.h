#pragma once
// The effect plug-in host: turns an AudioEffectDefinition into a
// description of the sound kit's custom units, makes units from it, and
// translates every unit callback of the kit into the definition's callback
// with the unit's own AudioEffectState.
//
// An entry either tracks the units made from it (registry entries: their
// units go when the entry goes) or not (transient entries, made around one
// CreateInstance: their units outlive them and keep the shared description
// alive through their own references).
//
// Threading: Create, Destroy and CreateInstance run on the main thread; the
// unit callbacks on the kit's threads (process on the mixer thread), each
// touching only its unit's state and reading the host state.

#include <atomic>
#include <vector>

#include "Runtime/Audio/AudioPluginInterface.h"
#include "Runtime/Objects/ListNode.h"

namespace ksound
{
class DSP;
class System;
}

class AudioEffectDescription;
struct HostedEffectState;

class AudioEffectPlugin
{
public:
    static AudioEffectPlugin* Create(const AudioEffectDefinition& definition, bool trackInstances);
    // Releases every tracked unit (their release callbacks run), then the
    // entry's reference to the description.
    static void Destroy(AudioEffectPlugin* entry);

    // A unit of the kit running the effect, or null (nothing is left
    // behind). With `spatializerData` given, a spatializer's placement
    // record is handed out there.
    ksound::DSP* CreateInstance(ksound::System& system, void* effectData, float* sideChainBuffer,
                                AudioSpatializerData** spatializerData = nullptr);

    const AudioEffectDefinition& GetDefinition() const;
    // Units made from the entry and not yet released (0 for a transient entry).
    size_t GetInstanceCount() const;

    bool seen = false;   // marks of a registry refresh

private:
    AudioEffectPlugin() = default;

    AudioEffectDescription* m_Description = nullptr;   // one counted reference
    List<HostedEffectState>* m_Instances = nullptr;     // registry entries only
};

// The native plug-ins loaded in the program, as the registry refresh asks
// them (the host fills this when it installs its modules; unset: none).
struct NativeAudioPluginQuery
{
    int (*getPluginCount)() = nullptr;
    // Plug-in `index`'s effect definitions: their count, and `out` pointed
    // at an array of that many definition pointers.
    int (*queryAudioEffects)(int index, void** out) = nullptr;
};
void SetNativeAudioPluginQuery(const NativeAudioPluginQuery& query);

// The audio manager's registry of the plug-ins' definitions, brought up to
// date: one entry per definition name (the first plug-in offering a name
// makes it), entries of names no plug-in offers any more destroyed with
// their units. Nothing (count 0) with audio disabled. The array, or null
// when empty. Main thread.
AudioEffectPlugin** RefreshEffectPlugins(int* count);
// Refreshes the registry, then appends its spatializer entries.
void GetSpatializerPlugins(std::vector<AudioEffectPlugin*>& out);
