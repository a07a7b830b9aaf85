// Arbitrary bytes as a serialized file holding audio mixers: every mixer
// object of an opened file reads its constant (through the stream readers,
// or by name through the safe reader) without crashing, and the constant's
// validation, and on a valid constant the walks the runtime makes over it,
// stay inside its arrays.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/SerializeLog.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"

namespace
{
// Every block a read takes, given back after the object.
class CollectingAllocator : public torvane::memory::Allocator
{
public:
    ~CollectingAllocator()
    {
        for (void* block : m_Blocks)
            std::free(block);
    }
    void* Allocate(uint64_t size, uint64_t alignment) override
    {
        void* block = std::aligned_alloc(alignment < 16 ? 16 : alignment, (size + 15) / 16 * 16);
        if (block)
            m_Blocks.push_back(block);
        return block;
    }
    void Deallocate(void*) override {}

private:
    std::vector<void*> m_Blocks;
};

struct ReferenceProbe
{
    SInt32 fileID = 0;
    SInt64 pathID = 0;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template<class T> void Transfer(T& t)
    {
        t.Transfer(fileID, "m_FileID");
        t.Transfer(pathID, "m_PathID");
    }
};

// The allocator of the object being read (a probe is reset to its
// defaults before a read, so it cannot keep one itself).
torvane::memory::Allocator* gAllocator = nullptr;

// The mixer's stored layout, its references as plain numbers.
struct MixerProbe
{
    std::string name;
    ReferenceProbe outputGroup, masterGroup, startSnapshot;
    std::vector<ReferenceProbe> snapshots;
    float suspendThreshold = -80;
    bool enableSuspend = true;
    AudioMixerConstant constant;
    static const char* GetTypeString() { return "AudioMixer"; }
    template<class T> void Transfer(T& t)
    {
        t.Transfer(name, "m_Name");
        t.Transfer(outputGroup, "m_OutputGroup");
        t.Transfer(masterGroup, "m_MasterGroup");
        t.Transfer(snapshots, "m_Snapshots");
        t.Transfer(startSnapshot, "m_StartSnapshot");
        t.Transfer(suspendThreshold, "m_SuspendThreshold");
        t.Transfer(enableSuspend, "m_EnableSuspend");
        t.Align();
        t.SetBlobAllocator(gAllocator);
        t.Transfer(constant, "m_MixerConstant");
    }
};

// What the runtime and the operations read of a constant that passed.
void WalkValidConstant(const AudioMixerConstant& constant)
{
    std::string reason;
    if (!ValidateAudioMixerConstant(constant, reason))
        return;
    const UInt32 values = MixerValueCount(constant);
    float sum = 0;
    for (const GroupConstant& group : constant.groups)
    {
        sum += constant.snapshots[0].values[group.volumeIndex] + constant.snapshots[0].values[group.pitchIndex];
        for (SInt32 at = group.parentConstantIndex; at >= 0; at = constant.groups[UInt32(at)].parentConstantIndex)
            sum += 1;
    }
    for (UInt32 g = 0; g < constant.groups.size(); ++g)
        sum += float(MixerNameAt(constant.groupNameBuffer, g)[0]);
    for (const EffectConstant& effect : constant.effects)
    {
        for (UInt32 index : effect.parameterIndices)
            sum += constant.snapshots[0].values[index];
        if (effect.type >= kMixerEffectFirstPlugin)
            sum += float(MixerNameAt(constant.pluginEffectNameBuffer, UInt32(effect.type - kMixerEffectFirstPlugin))[0]);
    }
    for (const SnapshotConstant& snapshot : constant.snapshots)
        for (UInt32 index : snapshot.transitionIndices)
            sum += snapshot.values[index] + float(values);
    for (UInt32 index : constant.exposedParameterIndices)
        sum += constant.snapshots[0].values[index];
    volatile float sink = sum;
    (void)sink;
}

bool Setup()
{
    SetSerializeLogSink([](SerializeLogKind, const std::string&) {});
    RegisterBasicTypeConverters();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = Setup();
    (void)ready;
    SerializedFile* file = new SerializedFile();
    std::vector<UInt8> bytes(data, data + size);
    if (file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(bytes), 0) == kSerializedFileOpened)
    {
        for (const SerializedObjectEntry& entry : file->GetObjects())
        {
            CollectingAllocator allocator;
            gAllocator = &allocator;
            MixerProbe probe;
            TransferTargetFor<MixerProbe> target(probe, 240, "AudioMixer");
            file->ReadObjectData(entry.localIdentifier, 1, true, nullptr, nullptr, target);
            WalkValidConstant(probe.constant);
        }
    }
    file->Release();
    return 0;
}
