#pragma once
// AudioMixerConstant: a mixer's whole compiled graph in one relocatable blob
// (self-relative arrays, Serialize/Transfer/OffsetPtr.h): the group tree, the
// effects on each group, the snapshots (complete copies of the value array),
// the exposed parameters, and the groups' and snapshots' names and GUIDs.
//
// Every mixer parameter lives in one flat float array, the value array:
// group volumes (dB), group pitches (ratios), effect wet-mix and send levels
// (dB) and effect parameters (the effect's own units). Records name values
// by index into it; each snapshot holds a complete copy.
//
// Stored form: the fields in declaration order; every array is its count
// then its elements, bools one byte, the stream aligned to 4 after each
// group's and effect's bools and after each name buffer. Arrays that pair
// with another (the GUIDs with their records, the transition indices with
// the transition types, the exposed indices with the exposed names) keep a
// count of their own: a constant whose pairs disagree is refused by
// ValidateAudioMixerConstant, so no walk ever reads past an array.
//
// Mixers arrive in downloaded bundles: a constant as read is untrusted. The
// runtime is built only from one that ValidateAudioMixerConstant accepted.
//
// Ownership: every array and the record come from the owning mixer's
// allocator (torvane::memory::TorvaneAllocator under its label) and go back
// with FreeAudioMixerConstant. The player never changes a constant after
// reading it. Threading: the owner's (main or loading thread).

#include <string>

#include "Runtime/Foundation/Hash/GUID.h"
#include "Runtime/Serialize/Transfer/OffsetPtr.h"

struct GroupConstant
{
    SInt32 parentConstantIndex = -1;   // the parent group; -1 for the master group (group 0)
    UInt32 volumeIndex = 0;            // value index of the volume, dB
    UInt32 pitchIndex = 0;             // value index of the pitch ratio
    bool mute = false;
    bool solo = false;
    bool bypassEffects = false;        // bypass the group's bypassable effects

    static const char* GetTypeString() { return "GroupConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Effect kinds (EffectConstant::type).
constexpr SInt32 kMixerEffectDuckVolume = -5;     // side-chain receiver
constexpr SInt32 kMixerEffectReceive = -4;        // side-chain receiver
constexpr SInt32 kMixerEffectSend = -3;
constexpr SInt32 kMixerEffectEmbeddedFader = -2;
// -1 and below -5: the kit's plain mixer unit; 1..999 the kit's built-in
// unit of that type; 1000 + k the plug-in named by entry k of the plug-in
// name buffer (0 goes the plug-in way and names nothing).
constexpr SInt32 kMixerEffectFirstPlugin = 1000;
constexpr UInt32 kMixerNoIndex = ~0u;

struct EffectConstant
{
    SInt32 type = -1;
    UInt32 groupConstantIndex = kMixerNoIndex;     // the group whose chain holds the effect
    UInt32 sendTargetEffectIndex = kMixerNoIndex;  // a send's receiver, else none
    UInt32 wetMixLevelIndex = kMixerNoIndex;       // value index of the wet (or send) level in dB, or none
    UInt32 prevEffectIndex = kMixerNoIndex;        // the effect before this one in its chain, or none
    bool bypass = false;
    OffsetPtrArray<UInt32> parameterIndices;       // value index of each parameter, parameter 0 first

    static const char* GetTypeString() { return "EffectConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Transition types: how a value moves from where it was to its target.
enum MixerTransitionType : UInt32
{
    kMixerTransitionLinear = 0,
    kMixerTransitionSmoothStep = 1,
    kMixerTransitionSquared = 2,
    kMixerTransitionSquareRoot = 3,
    kMixerTransitionJumpAtStart = 4,
    kMixerTransitionJumpAtEnd = 5,
};

struct SnapshotConstant
{
    UInt32 nameHash = 0;                     // CRC-32 of the snapshot's name
    OffsetPtrArray<float> values;            // the complete value array
    SInt32 transitionType = 0;               // of every value not listed below; not stored (0 after reading)
    OffsetPtrArray<UInt32> transitionTypes;  // the type of the value named at the same position of...
    OffsetPtrArray<UInt32> transitionIndices;  // ...these value indices

    static const char* GetTypeString() { return "SnapshotConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct AudioMixerConstant
{
    OffsetPtrArray<GroupConstant> groups;
    OffsetPtrArray<GUID> groupGUIDs;
    OffsetPtrArray<EffectConstant> effects;
    OffsetPtrArray<GUID> effectGUIDs;
    UInt32 numSideChainBuffers = 0;           // effects that receive a side-chain signal
    OffsetPtrArray<SnapshotConstant> snapshots;
    OffsetPtrArray<GUID> snapshotGUIDs;
    OffsetPtrArray<char> groupNameBuffer;     // zero-terminated names back to back, group order
    OffsetPtrArray<char> snapshotNameBuffer;  // the same, snapshot order (never read by the player)
    OffsetPtrArray<char> pluginEffectNameBuffer;   // entry k names plug-in effect type 1000 + k
    OffsetPtrArray<UInt32> exposedParameterNames;    // CRC-32 of each exposed name
    OffsetPtrArray<UInt32> exposedParameterIndices;  // its value index

    static const char* GetTypeString() { return "AudioMixerConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// An empty record (all counts 0) from the allocator; null when it gives nothing.
AudioMixerConstant* CreateAudioMixerConstant(torvane::memory::Allocator& allocator);
// Gives every array back (the effects' and snapshots' own arrays before the
// arrays holding them), then the record. Null is ignored.
void FreeAudioMixerConstant(AudioMixerConstant* constant, torvane::memory::Allocator& allocator);

// True when every walk of the runtime stays inside the constant's arrays:
// paired counts agree, every index is in range, the groups form one tree
// under group 0, there is a snapshot and every snapshot has the same value
// count, the names are terminated, and the side-chain receivers fit the
// side-chain buffers. Otherwise false with the first fault in `reason`.
bool ValidateAudioMixerConstant(const AudioMixerConstant& constant, std::string& reason);

// The CRC-32 by which names are looked up (zlib's crc32 of the name's bytes).
UInt32 MixerNameHash(const char* name);
// Entry `index` of a buffer of zero-terminated names; "" past the last one.
const char* MixerNameAt(const OffsetPtrArray<char>& buffer, UInt32 index);
// The first snapshot, exposed parameter or group with that hash or GUID; -1 when none.
int FindSnapshotIndex(const AudioMixerConstant& constant, const char* name);
int FindExposedParameterIndex(const AudioMixerConstant& constant, const char* name);
int FindGroupIndexByGUID(const AudioMixerConstant& constant, const GUID& guid);
// The number of values of the constant (snapshot 0's count; 0 without snapshots).
UInt32 MixerValueCount(const AudioMixerConstant& constant);

template<class TransferFunction>
void GroupConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(parentConstantIndex, "parentConstantIndex");
    transfer.Transfer(volumeIndex, "volumeIndex");
    transfer.Transfer(pitchIndex, "pitchIndex");
    transfer.Transfer(mute, "mute");
    transfer.Transfer(solo, "solo");
    transfer.Transfer(bypassEffects, "bypassEffects");
    transfer.Align();
}

template<class TransferFunction>
void EffectConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(type, "type");
    transfer.Transfer(groupConstantIndex, "groupConstantIndex");
    transfer.Transfer(sendTargetEffectIndex, "sendTargetEffectIndex");
    transfer.Transfer(wetMixLevelIndex, "wetMixLevelIndex");
    transfer.Transfer(prevEffectIndex, "prevEffectIndex");
    transfer.Transfer(bypass, "bypass");
    transfer.Align();
    transfer.Transfer(parameterIndices, "parameterIndices");
}

template<class TransferFunction>
void SnapshotConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(nameHash, "nameHash");
    transfer.Transfer(values, "values");
    transfer.Transfer(transitionTypes, "transitionTypes");
    transfer.Transfer(transitionIndices, "transitionIndices");
}

template<class TransferFunction>
void AudioMixerConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(groups, "groups");
    transfer.Transfer(groupGUIDs, "groupGUIDs");
    transfer.Transfer(effects, "effects");
    transfer.Transfer(effectGUIDs, "effectGUIDs");
    transfer.Transfer(numSideChainBuffers, "numSideChainBuffers");
    transfer.Transfer(snapshots, "snapshots");
    transfer.Transfer(snapshotGUIDs, "snapshotGUIDs");
    transfer.Transfer(groupNameBuffer, "groupNameBuffer");
    transfer.Align();
    transfer.Transfer(snapshotNameBuffer, "snapshotNameBuffer");
    transfer.Align();
    transfer.Transfer(pluginEffectNameBuffer, "pluginEffectNameBuffer");
    transfer.Align();
    transfer.Transfer(exposedParameterNames, "exposedParameterNames");
    transfer.Transfer(exposedParameterIndices, "exposedParameterIndices");
}
