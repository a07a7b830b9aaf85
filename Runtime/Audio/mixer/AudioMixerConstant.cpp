/*
 * Builds, frees, checks and searches a mixer's constant record. The checker runs its tests in a
 * fixed order and stops at the first failure, whose text lands in the caller's string; later tests
 * lean on what earlier ones proved. Value indices are measured against snapshot 0's value count.
 * The lookups are plain linear scans, by hash, by GUID or by walking zero-terminated names.
 */
#include "Runtime/Audio/mixer/AudioMixerConstant.h"

#include <cstring>
#include <new>

#include "Runtime/Foundation/Hash/CRC32.h"

namespace
{
template<class T>
void FreeArray(OffsetPtrArray<T>& array, torvane::memory::Allocator& allocator)
{
    // The pointer must be read and handed back before Clear, which makes the array forget it.
    allocator.Deallocate(array.data());
    array.Clear();
}

// The checks, each failing with its reason.
class ConstantChecker
{
public:
    // Keeps references, so the constant and the string must outlive the checker. Without snapshots
    // the value count is 0, and CheckCounts then fails before an index is compared with it.
    ConstantChecker(const AudioMixerConstant& constant, std::string& reason)
        : c(constant), m_Reason(reason), m_ValueCount(MixerValueCount(constant))
    {
    }

    bool Run()
    {
        // The order matters: CheckCounts proves that group 0 and snapshot 0 exist, and CheckGroups
        // reads group 0 without asking again.
        return CheckCounts() && CheckGroups() && CheckSnapshots() && CheckEffects() && CheckExposed() &&
               CheckNames();
    }

private:
    // The constant false result lets a check write `return Fail(...)` or `condition || Fail(...)`.
    // A constant that passes leaves the caller's string untouched.
    bool Fail(std::string reason)
    {
        m_Reason = std::move(reason);
        return false;
    }
    // With 12 values, index 11 passes and 12 fails. kMixerNoIndex fails too, so a caller with an
    // optional index must test for it first.
    bool Value(UInt32 index, const char* what)
    {
        return index < m_ValueCount ||
               Fail(std::string(what) + " " + std::to_string(index) + " is outside the " +
                    std::to_string(m_ValueCount) + " values");
    }
    // The upper bound in the message is exclusive: with a count of 3, index 3 is reported as
    // outside 0..3.
    bool OptionalIndex(UInt32 index, UInt32 count, const char* what)
    {
        return index == kMixerNoIndex || index < count ||
               Fail(std::string(what) + " " + std::to_string(index) + " is outside 0.." + std::to_string(count));
    }

    bool CheckCounts()
    {
        if (c.groupGUIDs.size() != c.groups.size())
            return Fail("the group GUID count differs from the group count");
        if (c.effectGUIDs.size() != c.effects.size())
            return Fail("the effect GUID count differs from the effect count");
        if (c.snapshotGUIDs.size() != c.snapshots.size())
            return Fail("the snapshot GUID count differs from the snapshot count");
        if (c.exposedParameterIndices.size() != c.exposedParameterNames.size())
            return Fail("the exposed index count differs from the exposed name count");
        if (c.groups.empty())
            return Fail("it has no group");
        if (c.snapshots.empty())
            return Fail("it has no snapshot");
        return true;
    }

    bool CheckGroups()
    {
        const UInt32 count = c.groups.size();
        if (c.groups[0].parentConstantIndex != -1)
            return Fail("the master group has a parent");
        for (UInt32 g = 0; g < count; ++g)
        {
            const GroupConstant& group = c.groups[g];
            // Group 0 is thereby the one root. A parent may have a higher index than its child, so
            // code walking the groups can't assume that parents come first.
            if (g > 0 && (group.parentConstantIndex < 0 || UInt32(group.parentConstantIndex) >= count))
                return Fail("group " + std::to_string(g) + " has the parent index " +
                            std::to_string(group.parentConstantIndex));
            if (!Value(group.volumeIndex, "a group's volume index") || !Value(group.pitchIndex, "a group's pitch index"))
                return false;
        }
        // Every walk up reaches the master group within `count` steps.
        for (UInt32 g = 1; g < count; ++g)
        {
            // The walk indexes without a bounds check, relying on the loop above having checked
            // all parents. With parents {-1, 2, 1}, group 1 goes 2, 1, 2, 1 and is still not at 0
            // when the steps run out, so it is refused.
            SInt32 at = SInt32(g);
            for (UInt32 steps = 0; at > 0 && steps <= count; ++steps)
                at = c.groups[UInt32(at)].parentConstantIndex;
            if (at != 0)
                return Fail("group " + std::to_string(g) + " is in a parent cycle");
        }
        return true;
    }

    bool CheckSnapshots()
    {
        for (const SnapshotConstant& snapshot : c.snapshots)
        {
            // Snapshot 0 is compared with itself and passes; the others must match it, so an index
            // checked once is good in each snapshot.
            if (snapshot.values.size() != m_ValueCount)
                return Fail("the snapshots have different value counts");
            if (snapshot.transitionIndices.size() != snapshot.transitionTypes.size())
                return Fail("a snapshot's transition index count differs from its transition type count");
            for (UInt32 index : snapshot.transitionIndices)
                if (!Value(index, "a transition index"))
                    return false;
        }
        return true;
    }

    bool CheckEffects()
    {
        const UInt32 count = c.effects.size();
        UInt32 receivers = 0;
        if (c.numSideChainBuffers > count)
            return Fail("it lists more side-chain buffers than effects");
        for (const EffectConstant& effect : c.effects)
        {
            // The group is mandatory: an effect left at the default kMixerNoIndex is refused here.
            if (effect.groupConstantIndex >= c.groups.size())
                return Fail("an effect's group index " + std::to_string(effect.groupConstantIndex) + " is outside 0.." +
                            std::to_string(c.groups.size()));
            // The wet level is tested for kMixerNoIndex first because Value makes no exception for
            // it.
            if (!OptionalIndex(effect.sendTargetEffectIndex, count, "a send-target index") ||
                !OptionalIndex(effect.prevEffectIndex, count, "a previous-effect index") ||
                (effect.wetMixLevelIndex != kMixerNoIndex && !Value(effect.wetMixLevelIndex, "a wet-level index")))
                return false;
            for (UInt32 index : effect.parameterIndices)
                if (!Value(index, "a parameter index"))
                    return false;
            if (effect.type == kMixerEffectDuckVolume || effect.type == kMixerEffectReceive)
                ++receivers;
        }
        // Spare buffers are accepted, missing ones are not: two Receives and one Duck Volume
        // against 2 buffers fail with 3 receivers for 2.
        if (receivers > c.numSideChainBuffers)
            return Fail(std::to_string(receivers) + " side-chain receivers for " +
                        std::to_string(c.numSideChainBuffers) + " side-chain buffers");
        return true;
    }

    bool CheckExposed()
    {
        for (UInt32 index : c.exposedParameterIndices)
            if (!Value(index, "an exposed parameter's index"))
                return false;
        return true;
    }

    bool CheckNames()
    {
        // The empty test comes first because size() - 1 would wrap around at 0. A zero as the last
        // character is enough to end each name inside the buffer.
        for (const OffsetPtrArray<char>* buffer : {&c.groupNameBuffer, &c.snapshotNameBuffer, &c.pluginEffectNameBuffer})
            if (!buffer->empty() && (*buffer)[buffer->size() - 1] != '\0')
                return Fail("a name buffer does not end its last name");
        return true;
    }

    const AudioMixerConstant& c;
    std::string& m_Reason;
    // Taken once at construction, so the constant must not change during Run.
    UInt32 m_ValueCount;
};
} // namespace

AudioMixerConstant* CreateAudioMixerConstant(torvane::memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(AudioMixerConstant), 8);
    if (memory == nullptr)
        return nullptr;
    // Clears the whole record, padding included, before it is constructed in place.
    std::memset(memory, 0, sizeof(AudioMixerConstant));
    return new (memory) AudioMixerConstant();
}

void FreeAudioMixerConstant(AudioMixerConstant* constant, torvane::memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The inner arrays are reached through the effects and snapshots arrays, so they must go
    // first. The allocator has to be the one that supplied them.
    for (EffectConstant& effect : constant->effects)
        FreeArray(effect.parameterIndices, allocator);
    for (SnapshotConstant& snapshot : constant->snapshots)
    {
        FreeArray(snapshot.values, allocator);
        FreeArray(snapshot.transitionTypes, allocator);
        FreeArray(snapshot.transitionIndices, allocator);
    }
    FreeArray(constant->groups, allocator);
    FreeArray(constant->groupGUIDs, allocator);
    FreeArray(constant->effects, allocator);
    FreeArray(constant->effectGUIDs, allocator);
    FreeArray(constant->snapshots, allocator);
    FreeArray(constant->snapshotGUIDs, allocator);
    FreeArray(constant->groupNameBuffer, allocator);
    FreeArray(constant->snapshotNameBuffer, allocator);
    FreeArray(constant->pluginEffectNameBuffer, allocator);
    FreeArray(constant->exposedParameterNames, allocator);
    FreeArray(constant->exposedParameterIndices, allocator);
    // The record was built with placement new, so its destructor is called by hand and the memory
    // goes back separately.
    constant->~AudioMixerConstant();
    allocator.Deallocate(constant);
}

bool ValidateAudioMixerConstant(const AudioMixerConstant& constant, std::string& reason)
{
    return ConstantChecker(constant, reason).Run();
}

UInt32 MixerNameHash(const char* name)
{
    return CRC32OfText(name);
}

const char* MixerNameAt(const OffsetPtrArray<char>& buffer, UInt32 index)
{
    // For "Master", "SFX" in 11 bytes, entry 0 starts at 0 and entry 1 at 0 + 6 + 1 = 7; the next
    // start, 11, ends the walk. The result points into the buffer and lives as long as it does. An
    // empty entry looks the same as an index past the end.
    UInt32 at = 0;
    for (UInt32 entry = 0; at < buffer.size(); ++entry)
    {
        const char* name = buffer.data() + at;
        // The length is limited to the bytes left, so a buffer without a final zero is not
        // overrun.
        const UInt32 length = UInt32(strnlen(name, buffer.size() - at));
        if (at + length >= buffer.size())
            return "";   // an unterminated last entry names nothing
        if (entry == index)
            return name;
        at += length + 1;
    }
    return "";
}

int FindSnapshotIndex(const AudioMixerConstant& constant, const char* name)
{
    // Only hashes are compared, so of two snapshots whose names share a CRC-32 the first is found.
    const UInt32 hash = MixerNameHash(name);
    for (UInt32 i = 0; i < constant.snapshots.size(); ++i)
        if (constant.snapshots[i].nameHash == hash)
            return int(i);
    return -1;
}

int FindExposedParameterIndex(const AudioMixerConstant& constant, const char* name)
{
    // The result is a position in the exposed lists, not a value index; exposedParameterIndices at
    // that position gives the value index.
    const UInt32 hash = MixerNameHash(name);
    for (UInt32 i = 0; i < constant.exposedParameterNames.size(); ++i)
        if (constant.exposedParameterNames[i] == hash)
            return int(i);
    return -1;
}

int FindGroupIndexByGUID(const AudioMixerConstant& constant, const GUID& guid)
{
    for (UInt32 i = 0; i < constant.groupGUIDs.size(); ++i)
        if (constant.groupGUIDs[i] == guid)
            return int(i);
    return -1;
}

UInt32 MixerValueCount(const AudioMixerConstant& constant)
{
    // Must cope with an unchecked constant, since the checker calls it before its first test.
    return constant.snapshots.empty() ? 0 : constant.snapshots[0].values.size();
}
