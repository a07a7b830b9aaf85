// The three mixer asset classes: fields, stored forms and life cycle.
#include "Runtime/Audio/mixer/AudioMixer.h"

#include <type_traits>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"

namespace
{
constexpr int kAwakeCloned = 4;   // the awake mode bit of an instantiated copy

// The constant's transfer with the mixer's allocator set on the transfer
// (every array a read makes comes from it), the transfer's own restored after.
template<class TransferFunction>
void TransferConstantWith(TransferFunction& transfer, AudioMixerConstant& constant,
                          torvane::memory::Allocator& allocator)
{
    torvane::memory::Allocator* previous = transfer.GetBlobAllocator();
    transfer.SetBlobAllocator(&allocator);
    transfer.Transfer(constant, "m_MixerConstant");
    transfer.SetBlobAllocator(previous);
}
} // namespace

AudioMixer::AudioMixer(MemLabelIdentifier label, int mode)
    : NamedObject(label, mode), m_Allocator(label), m_Node(this)
{
}

AudioMixer::~AudioMixer()
{
    // Unload ran in CleanupBeforeDestroy; an object destroyed without it still gives its memory back.
    ReleaseRuntime();
    FreeAudioMixerConstant(m_MixerConstant, m_Allocator);
}

// The order of these calls is the stored layout. The constant comes last and is handled four ways:
// the type tree needs only its layout, a reference remap skips it, a read replaces it, and a write
// sends the held one, a generated one or an empty one.
template<class TransferFunction>
void AudioMixer::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_OutputGroup, "m_OutputGroup");
    transfer.Transfer(m_MasterGroup, "m_MasterGroup");
    transfer.Transfer(m_Snapshots, "m_Snapshots");
    transfer.Transfer(m_StartSnapshot, "m_StartSnapshot");
    transfer.Transfer(m_SuspendThreshold, "m_SuspendThreshold");
    transfer.Transfer(m_EnableSuspend, "m_EnableSuspend");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder>)
    {
        AudioMixerConstant layout;
        transfer.Transfer(layout, "m_MixerConstant");
    }
    else if (transfer.IsRemapPPtrTransfer())
        return;   // a blob holds no references
    else if (transfer.IsReading())
    {
        // A new read replaces the whole constant: nothing built from the old one may stay.
        ReleaseRuntime();
        FreeAudioMixerConstant(m_MixerConstant, m_Allocator);
        m_MixerConstant = CreateAudioMixerConstant(m_Allocator);
        // The old verdict belonged to the freed constant; keeping it would let new data pass
        // without being validated.
        m_Validation = Validation::kUnchecked;
        if (m_MixerConstant)
            TransferConstantWith(transfer, *m_MixerConstant, m_Allocator);
    }
    else
    {
        // GenerateConstant returns null unless a subclass overrides it, so a plain mixer without a
        // constant falls through to the error.
        AudioMixerConstant* constant = m_MixerConstant ? m_MixerConstant : GenerateConstant();
        if (constant)
        {
            TransferConstantWith(transfer, *constant, m_Allocator);
            return;
        }
        ErrorString(FormatString("Unable to generate valid runtime data for serialization of AudioMixer: %s.",
                                 GetName()));
        // The field is still written, empty, so that the stored object keeps the layout the type
        // tree describes.
        AudioMixerConstant empty;
        TransferConstantWith(transfer, empty, m_Allocator);
    }
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AudioMixer)

void AudioMixer::RegisterClass()
{
    RegisterClassAfterBase<AudioMixer, NamedObject>("AudioMixer", false);
}

void AudioMixer::CleanupBeforeDestroy()
{
    Unload();
    m_Node.RemoveFromList();
    NamedObject::CleanupBeforeDestroy();
}

void AudioMixer::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddMixer(*this);
}

void AudioMixer::CheckConsistency()
{
    NamedObject::CheckConsistency();
    // A start snapshot already set is kept, even when the list does not hold it.
    if (m_StartSnapshot.IsNull() && !m_Snapshots.empty())
        m_StartSnapshot = m_Snapshots.front();
}

void AudioMixer::ResetToDefaults()
{
    NamedObject::ResetToDefaults();
    // Same values as the member initialisers in the class; change both together.
    m_SuspendThreshold = -80.0f;
    m_EnableSuspend = true;
}

// Takes ownership. The argument must come from m_Allocator, which frees it later, and must not be
// the constant already held, since that one is freed before the new pointer is stored. Null leaves
// the mixer without a constant.
void AudioMixer::SetConstant(AudioMixerConstant* constant)
{
    ReleaseRuntime();
    FreeAudioMixerConstant(m_MixerConstant, m_Allocator);
    m_MixerConstant = constant;
    m_Validation = Validation::kUnchecked;
}

void AudioMixer::Unload()
{
    // Releasing the mixers routed here can lead back to this one: with A feeding B and B feeding
    // A, unloading A can reach B and then A again, where the flag ends the round.
    if (m_Unloading)
        return;
    m_Unloading = true;
    ReleaseRuntime();
    FreeAudioMixerConstant(m_MixerConstant, m_Allocator);
    // Cleared so that the destructor, or a second unload, does not free the same memory again.
    m_MixerConstant = nullptr;
    m_Validation = Validation::kUnchecked;
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->ReleaseMixersRoutedTo(*this);
    m_Unloading = false;
}

template<class TransferFunction>
void AudioMixerGroup::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_GroupID, "m_GroupID");
    transfer.Transfer(m_Children, "m_Children");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AudioMixerGroup)

void AudioMixerGroup::RegisterClass()
{
    RegisterClassAfterBase<AudioMixerGroup, NamedObject>("AudioMixerGroup", false);
}

void AudioMixerGroup::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    // A copy starts with its source's GUID, and two groups would answer to one id. The test is on
    // the bit: mode 5 & 4 is 4 and renews it, mode 3 & 4 is 0 and keeps the stored one.
    if (mode & kAwakeCloned)
        m_GroupID = GenerateGUID();
}

template<class TransferFunction>
void AudioMixerSnapshot::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_SnapshotID, "m_SnapshotID");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AudioMixerSnapshot)

void AudioMixerSnapshot::RegisterClass()
{
    RegisterClassAfterBase<AudioMixerSnapshot, NamedObject>("AudioMixerSnapshot", false);
}

void AudioMixerSnapshot::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    // Renewing the id does not disturb lookup in the constant, which goes by the snapshot's name.
    if (mode & kAwakeCloned)
        m_SnapshotID = GenerateGUID();
}

void RegisterAudioMixerClasses()
{
    AudioMixer::RegisterClass();
    AudioMixerSnapshot::RegisterClass();
    AudioMixerGroup::RegisterClass();
}
