#pragma once
// The mixer's assets: AudioMixer (240) carries the compiled graph (its
// AudioMixerConstant) and makes its runtime when first needed;
// AudioMixerGroup (273) is one group of a mixer's tree, which audio sources
// name as their output; AudioMixerSnapshot (272) is one named set of values.
// The constant repeats the groups' GUIDs and the snapshots' names: groups
// are matched by GUID, snapshots by the CRC-32 of their object name.
//
// What a mixer offers the rest of the audio system: its runtime on demand
// (from a constant that passed validation only: mixers arrive in downloaded
// bundles), snapshots and exposed parameters by name, mute and solo, its
// output into the audio manager or into a group of another mixer, the
// channel group sources play into, and waking a suspended output chain.
// With audio disabled every operation does nothing.
//
// Ownership: the constant and the runtime come from the mixer's own
// allocator (its memory label) and go with AudioMixer::Unload. The audio
// manager lists every awakened mixer (its node) and drives it each frame.
// Threading: main thread; the transfers run where the persistent manager
// reads and writes objects.

#include <string>
#include <vector>

#include "Runtime/Foundation/Hash/GUID.h"
#include "Runtime/Objects/ListNode.h"
#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Serialize/Transfer/BlobAllocator.h"

namespace ksound
{
class ChannelGroup;
}

class AudioMixerGroup;
class AudioMixerSnapshot;
class AudioMixerRuntime;
struct AudioMixerConstant;

class AudioMixer : public NamedObject
{
public:
    static constexpr int kClassID = 240;

    AudioMixer(MemLabelIdentifier label, int mode);
    ~AudioMixer() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    // Unloads, then leaves the audio manager's list.
    void CleanupBeforeDestroy() override;
    // Joins the front of the audio manager's list.
    void AwakeAfterLoad(int mode) override;
    // A null start snapshot becomes the first of the snapshots (none: stays null).
    void CheckConsistency() override;
    void ResetToDefaults() override;

    // Called after a snapshot switch; empty.
    virtual void OnSnapshotSwitched(AudioMixerSnapshot*) {}
    // Stores an override of the exposed parameter; false (with a warning)
    // for an unknown name.
    virtual bool SetFloat(const char* name, float value);
    // Removes the override; the same answers.
    virtual bool ClearFloat(const char* name);
    // Whether SetFloat may store overrides; always.
    virtual bool AllowsOverrides() const { return true; }
    virtual int GetStartSnapshotIndex();
    // Called once the runtime exists; empty.
    virtual void OnRuntimeCreated() {}
    virtual void ResetToStartSnapshot();
    virtual void ClearAllFloats();
    // A constant from authoring data: none exists in the player.
    virtual AudioMixerConstant* GenerateConstant() { return nullptr; }

    // True when the runtime exists (made now when needed).
    bool EnsureRuntime();
    // Destroys the runtime; nothing without one.
    void ReleaseRuntime();
    // The runtime, its constant and what validation made of the constant.
    void Unload();
    // The snapshot's index by its name; 0 (with an error) when unknown.
    int GetSnapshotIndex(AudioMixerSnapshot* snapshot);
    // Switches to the snapshot from the next update on.
    void SetCurrentSnapshot(AudioMixerSnapshot* snapshot);
    void ApplyMuteSolo();
    void ApplyEffectBypass();
    // Connects the master group under the output group, or the manager's
    // FX_UseVol group.
    void ConnectOutput();
    // The channel group a source routed to the group with that GUID plays
    // into (the mute group for a muted group); null when unknown.
    ksound::ChannelGroup* GetGroupChannelGroup(const GUID& groupID);
    // Resumes this mixer and every mixer down its output chain.
    void WakeOutputChain();
    // One frame: the transition, overrides, changed values, suspension.
    void Update(float deltaTime);

    // The mixer fed by this one's output group, or null.
    AudioMixer* GetOutputMixer() const;
    AudioMixerConstant* GetConstant() const { return m_MixerConstant; }
    AudioMixerRuntime* GetRuntime() const { return m_Runtime; }
    torvane::memory::TorvaneAllocator& GetAllocator() { return m_Allocator; }
    // Takes a constant made from the mixer's allocator (tests and tools).
    void SetConstant(AudioMixerConstant* constant);
    ListNode<AudioMixer>& GetNode() { return m_Node; }

    PPtr<AudioMixerGroup> m_OutputGroup;    // a group of another mixer; null: the manager's default
    PPtr<AudioMixerGroup> m_MasterGroup;    // not used at run time
    std::vector<PPtr<AudioMixerSnapshot>> m_Snapshots;
    PPtr<AudioMixerSnapshot> m_StartSnapshot;
    float m_SuspendThreshold = -80.0f;      // dB: an idle mixer below it may be suspended
    bool m_EnableSuspend = true;

private:
    // The constant, or a generated one; null when none.
    AudioMixerConstant* TakeConstant();
    // False (the reason logged once per constant) for a constant that failed validation.
    bool ConstantIsUsable();
    // True when audio is enabled and the runtime exists; else logs "Mixer is not initialized".
    bool NeedRuntime();
    bool SetOverride(const char* name, float value);
    // Stores the group's mute; its plug-ins are marked muted with it unless
    // `markPlugIns` is false (the group carries a soloed signal).
    void SetGroupMuted(int group, bool muted, bool markPlugIns);
    // True when following the output groups from this mixer comes back to it.
    bool OutputChainLoops() const;

    torvane::memory::TorvaneAllocator m_Allocator;
    AudioMixerConstant* m_MixerConstant = nullptr;
    AudioMixerRuntime* m_Runtime = nullptr;
    enum class Validation
    {
        kUnchecked,
        kValid,
        kRefused,
    } m_Validation = Validation::kUnchecked;
    ListNode<AudioMixer> m_Node;
    bool m_Unloading = false;   // an unload runs: mixers routed in a loop unload once
};

class AudioMixerGroup : public NamedObject
{
public:
    static constexpr int kClassID = 273;

    AudioMixerGroup(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // A clone (awake mode with bit 4) gets a fresh GUID.
    void AwakeAfterLoad(int mode) override;

    PPtr<AudioMixer> m_AudioMixer;
    GUID m_GroupID;
    std::vector<PPtr<AudioMixerGroup>> m_Children;   // not used at run time
};

class AudioMixerSnapshot : public NamedObject
{
public:
    static constexpr int kClassID = 272;

    AudioMixerSnapshot(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // A clone (awake mode with bit 4) gets a fresh GUID.
    void AwakeAfterLoad(int mode) override;

    PPtr<AudioMixer> m_AudioMixer;
    GUID m_SnapshotID;
};

// The classes, NamedObject first when it is not yet registered.
void RegisterAudioMixerClasses();
