// A native audio effect plug-in as a library built apart from the engine
// ships one: it includes no engine header and lays out the records the
// engine shares with it itself, at the interface's fixed offsets. It offers
// two definitions under one name, the first a spatializer. Its process
// copies the block and notes every field of the effect state it was handed,
// read at those offsets; its parameter setter fails for negative values.
#include <cstdint>
#include <cstring>

namespace
{
// The definition record: 136 bytes.
struct Definition
{
    uint32_t recordSize, parameterDefinitionSize, apiVersion, pluginVersion, channels, parameterCount;
    uint64_t flags;
    char name[32];
    int (*create)(void* state);
    int (*release)(void* state);
    int (*reset)(void* state);
    int (*process)(void* state, float* in, float* out, unsigned length, int inChannels, int outChannels);
    int (*setPosition)(void* state, unsigned position);
    void* parameterDefinitions;
    int (*setFloatParameter)(void* state, int index, float value);
    int (*getFloatParameter)(void* state, int index, float* value, char* text);
    int (*getFloatBuffer)(void* state, const char* name, float* buffer, int count);
};
static_assert(sizeof(Definition) == 136);

// The parameter record: 64 bytes.
struct Parameter
{
    char name[16];
    char unit[16];
    const char* description;
    float minimum, maximum, defaultValue, displayScale, displayExponent;
};
static_assert(sizeof(Parameter) == 64);

template<class T>
T At(const void* state, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const char*>(state) + offset, sizeof value);
    return value;
}

// What the last process saw of its state, field by field.
struct Seen
{
    uint32_t recordSize, sampleRate;
    uint64_t currentTick, previousTick;
    const void* sideChain;
    const void* effectData;
    uint32_t flags;
    const void* hostState;
    const void* spatializerData;
    uint32_t bufferLength, interfaceVersion;
    int processed;
};
Seen gSeen;

int Process(void* state, float* in, float* out, unsigned length, int inChannels, int)
{
    gSeen.recordSize = At<uint32_t>(state, 0);
    gSeen.sampleRate = At<uint32_t>(state, 4);
    gSeen.currentTick = At<uint64_t>(state, 8);
    gSeen.previousTick = At<uint64_t>(state, 16);
    gSeen.sideChain = At<const void*>(state, 24);
    gSeen.effectData = At<const void*>(state, 32);
    gSeen.flags = At<uint32_t>(state, 40);
    gSeen.hostState = At<const void*>(state, 48);
    gSeen.spatializerData = At<const void*>(state, 56);
    gSeen.bufferLength = At<uint32_t>(state, 64);
    gSeen.interfaceVersion = At<uint32_t>(state, 68);
    ++gSeen.processed;
    std::memcpy(out, in, sizeof(float) * length * unsigned(inChannels));
    return 0;
}

int SetFloatParameter(void*, int, float value)
{
    return value < 0 ? 1 : 0;
}

Parameter gGain = {"Gain", "", "Output gain.", -1.0f, 1.0f, 0.5f, 1.0f, 1.0f};

Definition MakeDefinition(uint64_t flags)
{
    Definition definition = {};
    definition.recordSize = sizeof(Definition);
    definition.parameterDefinitionSize = sizeof(Parameter);
    definition.parameterCount = 1;
    definition.flags = flags;
    std::strncpy(definition.name, "Kyvex Test Effect", sizeof definition.name - 1);
    definition.process = Process;
    definition.parameterDefinitions = &gGain;
    definition.setFloatParameter = SetFloatParameter;
    return definition;
}

Definition gSpatializer = MakeDefinition(2);
Definition gPlain = MakeDefinition(0);
Definition* gOffered[] = {&gSpatializer, &gPlain};
int gOfferedCount = 2;
} // namespace

// The plug-in's effect definitions: their count, `out` at their pointers.
extern "C" __attribute__((visibility("default"))) int KyvexTestPluginEffects(void** out)
{
    *out = gOffered;
    return gOfferedCount;
}

// Test control: how many of the definitions the plug-in still offers.
extern "C" __attribute__((visibility("default"))) void KyvexTestPluginOffer(int count)
{
    gOfferedCount = count;
}

// Test control: what the last process read, as (field index) → value.
extern "C" __attribute__((visibility("default"))) uint64_t KyvexTestPluginSeen(int field)
{
    switch (field)
    {
    case 0: return gSeen.recordSize;
    case 1: return gSeen.sampleRate;
    case 2: return gSeen.currentTick;
    case 3: return gSeen.previousTick;
    case 4: return reinterpret_cast<uintptr_t>(gSeen.sideChain);
    case 5: return reinterpret_cast<uintptr_t>(gSeen.effectData);
    case 6: return gSeen.flags;
    case 7: return reinterpret_cast<uintptr_t>(gSeen.hostState);
    case 8: return reinterpret_cast<uintptr_t>(gSeen.spatializerData);
    case 9: return gSeen.bufferLength;
    case 10: return gSeen.interfaceVersion;
    default: return uint64_t(gSeen.processed);
    }
}
