/*
 * Tests how effect definitions become entries, and entries become units that the kit's mixer runs.
 * Most tests build a definition whose callbacks write to the global gEffect, make an entry from it
 * directly, and compare what the callbacks saw with what the entry and the unit report. The
 * registry tests instead install a native plug-in query and call RefreshEffectPlugins, which has
 * to be repeated whenever the offered definitions change. The last test does the same with a real
 * shared library, which reports what its own code read from the state. SetUp resets gEffect, so
 * counts start at zero in each test.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

#include "Kits/Sound/ChannelGroup.h"
#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/AudioEffectPlugin.h"
#include "Runtime/Audio/SoundKitErrors.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Foundation/Testing/BuildTreePath.h"

namespace
{
// What the test effect's callbacks saw.
struct EffectRecord
{
    int creates = 0;
    int releases = 0;
    int processes = 0;
    // What the process and reset callbacks return; zero means success.
    int failWith = 0;
    // The state given to the latest create call. The host owns it, so it may be used only while
    // its unit lives.
    AudioEffectState* created = nullptr;
    uint32_t sampleRate = 0;
    std::vector<float> sideChainSeen;   // the side-chain buffer as the last process found it
};
// The callbacks are plain functions without a test object to reach, so they share this global
// record.
EffectRecord gEffect;

int EffectCreate(AudioEffectState* state)
{
    ++gEffect.creates;
    gEffect.created = state;
    gEffect.sampleRate = state->sampleRate;
    return 0;
}

int EffectRelease(AudioEffectState*)
{
    ++gEffect.releases;
    return 0;
}

// Copies the side chain as the host presented it, then overwrites it with 7.0. A test can then
// tell from the buffer whether the host cleared it after the effect (0) or left it alone (7).
int EffectProcess(AudioEffectState* state, float*, float*, unsigned length, int inChannels, int)
{
    ++gEffect.processes;
    if (state->sideChainBuffer)
    {
        gEffect.sideChainSeen.assign(state->sideChainBuffer, state->sideChainBuffer + length * unsigned(inChannels));
        std::fill(state->sideChainBuffer, state->sideChainBuffer + length * unsigned(inChannels), 7.0f);
    }
    return gEffect.failWith;
}

int EffectReset(AudioEffectState*)
{
    return gEffect.failWith;
}

AudioEffectDefinition TestDefinition(const char* name, uint64_t flags = 0)
{
    // Static because the returned definition holds only a pointer to these parameters.
    static AudioEffectParameterDefinition parameters[2] = {
        {"Gain", "dB", "How loud", -80.0f, 10.0f, 0.0f, 1.0f, 1.0f},
        {"Mix", "%", nullptr, 0.0f, 100.0f, 50.0f, 1.0f, 1.0f},
    };
    // Zeroing leaves the callbacks not set below null and also ends the name, as strncpy copies at
    // most one character less than the field holds.
    AudioEffectDefinition definition = {};
    definition.recordSize = sizeof definition;
    definition.parameterDefinitionSize = sizeof(AudioEffectParameterDefinition);
    definition.parameterCount = 2;
    definition.parameterDefinitions = parameters;
    definition.flags = flags;
    std::strncpy(definition.name, name, sizeof definition.name - 1);
    definition.create = EffectCreate;
    definition.release = EffectRelease;
    definition.reset = EffectReset;
    definition.process = EffectProcess;
    return definition;
}

class AudioEffectPluginTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        gEffect = EffectRecord();
        StartManagerOnWav();
        // Borrowed from the manager, and valid only while its sound system stays open.
        system = manager->GetFMODSystem();
    }
    // Puts the unit on the master group's chain, where every block runs it.
    void Insert(ksound::DSP* unit) { ASSERT_EQ(manager->GetMasterChannelGroup()->addDSP(unit, nullptr), ksound::OK); }

    ksound::System* system = nullptr;
};

TEST_F(AudioEffectPluginTest, AUnitOfATransientEntryOutlivesItWithItsOwnState)
{
    // The second argument decides whether the entry tracks its units. Here it does not, so
    // destroying the entry leaves the unit running and its release to the caller.
    AudioEffectPlugin* entry = AudioEffectPlugin::Create(TestDefinition("Transient"), false);
    int effectData = 0;
    ksound::DSP* unit = entry->CreateInstance(*system, &effectData, nullptr);
    AudioEffectPlugin::Destroy(entry);
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(gEffect.creates, 1);
    // Read after the entry is gone, which shows that the state belongs to the unit.
    AudioEffectState& state = *gEffect.created;
    EXPECT_EQ(state.recordSize, 80u);
    EXPECT_EQ(state.interfaceVersion, 0x10300u);
    EXPECT_EQ(state.hostState, &GetAudioHostState());
    EXPECT_EQ(state.effectData, &effectData);
    EXPECT_EQ(state.spatializerData, nullptr);
    EXPECT_EQ(gEffect.sampleRate, 48000u);
    // Compares the running bit with the host's present value, so the test holds whether it is set
    // or not.
    EXPECT_EQ(state.flags & kAudioHostSoundRunning, GetAudioHostState().flags & kAudioHostSoundRunning);
    // The parameters reach the kit from the host's own copies.
    int count = 0;
    unit->getNumParameters(&count);
    EXPECT_EQ(count, 2);
    // Starts away from the default of 0, so the check fails if the kit writes nothing.
    float gain = 1;
    unit->getParameter(0, &gain, nullptr, 0);
    EXPECT_EQ(gain, 0.0f);
    // The definition allows -80 to 10, and 20 is refused instead of being clamped.
    EXPECT_EQ(unit->setParameter(0, 20.0f), ksound::ERR_INVALID_PARAM);   // above the definition's maximum

    Insert(unit);
    ASSERT_EQ(system->advanceClock(2), ksound::OK);
    // One process call for each block mixed.
    EXPECT_EQ(gEffect.processes, 2);
    EXPECT_EQ(unit->release(), ksound::OK);
    EXPECT_EQ(gEffect.releases, 1);
}

TEST_F(AudioEffectPluginTest, DestroyingATrackingEntryReleasesItsUnits)
{
    // With tracking on, the entry counts its units and releases them when it is destroyed; no test
    // code releases these three.
    AudioEffectPlugin* entry = AudioEffectPlugin::Create(TestDefinition("Tracked"), true);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(entry->CreateInstance(*system, nullptr, nullptr), nullptr);
    EXPECT_EQ(entry->GetInstanceCount(), 3u);
    AudioEffectPlugin::Destroy(entry);
    EXPECT_EQ(gEffect.releases, 3);
}

TEST_F(AudioEffectPluginTest, ASpatializerGetsPlacementDataWithIdentityMatrices)
{
    AudioEffectPlugin* entry = AudioEffectPlugin::Create(TestDefinition("Spatial", kAudioEffectSpatializer), true);
    AudioSpatializerData* data = nullptr;
    ASSERT_NE(entry->CreateInstance(*system, nullptr, nullptr, &data), nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(gEffect.created->spatializerData, data);
    for (int i = 0; i < 16; ++i)
    {
        // In a 4 x 4 matrix stored as 16 values the diagonal is at 0, 5, 10 and 15, the multiples
        // of 5.
        const float identity = i % 5 == 0 ? 1.0f : 0.0f;
        EXPECT_EQ(data->listenerMatrix[i], identity) << i;
        EXPECT_EQ(data->sourceMatrix[i], identity) << i;
    }
    EXPECT_EQ(data->spatialBlend, 0.0f);
    EXPECT_EQ(data->distanceAttenuation, nullptr);
    AudioEffectPlugin::Destroy(entry);
}

TEST_F(AudioEffectPluginTest, ASideChainTargetStartsASkippedBlockCleared)
{
    AudioEffectPlugin* entry = AudioEffectPlugin::Create(TestDefinition("Ducker", kAudioEffectSideChainTarget), true);
    // Two channels of one 1024-frame block. The unit works on this memory itself, so the vector
    // must outlive it; the entry is destroyed before the vector goes out of scope.
    std::vector<float> sideChain(2 * 1024, 3.0f);
    ksound::DSP* unit = entry->CreateInstance(*system, nullptr, sideChain.data());
    ASSERT_NE(unit, nullptr);
    EXPECT_NE(gEffect.created->flags & kAudioEffectStateSideChainTarget, 0u);
    Insert(unit);
    // The first block only gives the unit a previous tick, from which the next block can count as
    // consecutive.
    ASSERT_EQ(system->advanceClock(1), ksound::OK);
    // Processed one block after another: what the senders wrote is kept for
    // the effect, and cleared after it.
    std::fill(sideChain.begin(), sideChain.end(), 3.0f);
    ASSERT_EQ(system->advanceClock(1), ksound::OK);
    // The effect saw the senders' 3s and wrote 7s, and the zeros in the next check show that the
    // host cleared the buffer after the effect.
    EXPECT_EQ(gEffect.sideChainSeen, std::vector<float>(2 * 1024, 3.0f));
    EXPECT_EQ(sideChain, std::vector<float>(2 * 1024, 0.0f));
    // Blocks were skipped: the buffer starts cleared, and what the effect
    // wrote stays.
    gEffect.created->previousDSPTick -= 4096;
    // The tick was moved back by 4096, four blocks of 1024, so the host takes the coming block as
    // one after a gap.
    std::fill(sideChain.begin(), sideChain.end(), 3.0f);
    ASSERT_EQ(system->advanceClock(1), ksound::OK);
    // The order is now reversed: the 3s are cleared before the effect runs, and its 7s are not
    // cleared after it.
    EXPECT_EQ(gEffect.sideChainSeen, std::vector<float>(2 * 1024, 0.0f));
    EXPECT_EQ(sideChain, std::vector<float>(2 * 1024, 7.0f));
    AudioEffectPlugin::Destroy(entry);
}

TEST_F(AudioEffectPluginTest, FailuresBecomeTheKitsCodes)
{
    AudioEffectPlugin* entry = AudioEffectPlugin::Create(TestDefinition("Failing"), true);
    ksound::DSP* unit = entry->CreateInstance(*system, nullptr, nullptr);
    gEffect.failWith = 1;
    // The effect's own code, 1, does not reach the caller; the kit's code does.
    EXPECT_EQ(unit->reset(), ksound::ERR_UNSUPPORTED);
    gEffect.failWith = 0;
    EXPECT_EQ(unit->reset(), ksound::OK);
    void* state = nullptr;
    unit->getUserData(&state);
    // The unit finds its effect state through the user data, so a unit without it has to fail
    // instead of calling the effect.
    unit->setUserData(nullptr);
    EXPECT_EQ(unit->reset(), ksound::ERR_INVALID_HANDLE);
    // Put back before the entry is destroyed, so that the release can reach the state again.
    unit->setUserData(state);
    AudioEffectPlugin::Destroy(entry);

    // A unit whose effect refuses to be made leaves nothing behind.
    AudioEffectDefinition refusing = TestDefinition("Refusing");
    refusing.create = [](AudioEffectState*) { return 1; };
    AudioEffectPlugin* transient = AudioEffectPlugin::Create(refusing, true);
    EXPECT_EQ(transient->CreateInstance(*system, nullptr, nullptr), nullptr);
    EXPECT_EQ(transient->GetInstanceCount(), 0u);
    AudioEffectPlugin::Destroy(transient);
    // This single release is that of the "Failing" unit. An effect that refused to be made gets no
    // release call.
    EXPECT_EQ(gEffect.releases, 1);
}
// Two native plug-ins: the first offers what `offered` holds, the second
// another effect named like the first's first.
std::vector<AudioEffectDefinition*> gFirstPlugin;
// A separate object with the same name as the first plug-in's "Echo", so the registry has to match
// by name and not by address.
AudioEffectDefinition gSameName = TestDefinition("Echo");

TEST_F(AudioEffectPluginTest, TheRegistryHasOneEntryPerNameWhileAPluginOffersIt)
{
    // Static, since the query hands out pointers to these definitions.
    static AudioEffectDefinition echo = TestDefinition("Echo");
    static AudioEffectDefinition ear = TestDefinition("Ear", kAudioEffectSpatializer);
    gFirstPlugin = {&echo, &ear};
    // The first function gives the number of plug-ins. The second stores the address of one
    // plug-in's definition array and returns its length.
    SetNativeAudioPluginQuery(NativeAudioPluginQuery{[] { return 2; }, [](int plugin, void** out) {
                                                         static AudioEffectDefinition* second[] = {&gSameName};
                                                         *out = plugin == 0 ? static_cast<void*>(gFirstPlugin.data())
                                                                            : static_cast<void*>(second);
                                                         return plugin == 0 ? int(gFirstPlugin.size()) : 1;
                                                     }});
    int count = 0;
    AudioEffectPlugin** entries = RefreshEffectPlugins(&count);
    // Three definitions are offered under two names, so there are two entries.
    ASSERT_EQ(count, 2);
    std::vector<AudioEffectPlugin*> spatializers;
    GetSpatializerPlugins(spatializers);
    ASSERT_EQ(spatializers.size(), 1u);
    EXPECT_EQ(std::string(spatializers[0]->GetDefinition().name), "Ear");
    ASSERT_NE(spatializers[0]->CreateInstance(*system, nullptr, nullptr), nullptr);
    EXPECT_EQ(spatializers[0]->GetInstanceCount(), 1u);

    // The plug-in no longer offers the spatializer: its entry and units go.
    gFirstPlugin = {&echo};
    // The entry array is taken again after each refresh, as entries may have gone.
    entries = RefreshEffectPlugins(&count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::string(entries[0]->GetDefinition().name), "Echo");
    // The spatializer's one unit was released with its entry, without any call from the test.
    EXPECT_EQ(gEffect.releases, 1);
    manager->m_SpatializerPlugin = "Ear";
    // A configured name whose entry is gone finds nothing.
    EXPECT_EQ(manager->FindSpatializerPlugin(), nullptr);

    manager->m_DisableAudio = true;
    EXPECT_EQ(RefreshEffectPlugins(&count), nullptr);
    EXPECT_EQ(count, 0);
    manager->m_DisableAudio = false;
    // Puts back an empty query, so that later tests do not ask for these definitions.
    SetNativeAudioPluginQuery(NativeAudioPluginQuery());
}

// The in-tree plug-in library (Tests/Plugin/TestEffectPlugin.cpp), loaded as
// the host loads native plug-ins and asked for its definitions.
class PluginLibrary
{
public:
    // RTLD_NOW makes an unresolved symbol fail the load here and not at its first use; RTLD_LOCAL
    // keeps the library's symbols from other libraries.
    PluginLibrary() : m_Handle(dlopen(BuildTreePath(KYVEX_TEST_EFFECT_PLUGIN).c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        EXPECT_NE(m_Handle, nullptr) << dlerror();
        gEffects = Symbol<int (*)(void**)>("KyvexTestPluginEffects");
        offer = Symbol<void (*)(int)>("KyvexTestPluginOffer");
        seen = Symbol<uint64_t (*)(int)>("KyvexTestPluginSeen");
        // The lambda captures nothing, which is why gEffects is static.
        SetNativeAudioPluginQuery(NativeAudioPluginQuery{[] { return 1; }, [](int, void** out) { return gEffects(out); }});
    }
    ~PluginLibrary()
    {
        SetNativeAudioPluginQuery(NativeAudioPluginQuery());
        // The library stays loaded and remembers what it was told to offer, so both definitions
        // are offered again for the next test.
        offer(2);
    }
    template<class F>
    F Symbol(const char* name)
    {
        // Gives null for a library that failed to load as well as for an unknown name.
        return m_Handle ? reinterpret_cast<F>(dlsym(m_Handle, name)) : nullptr;
    }

    void (*offer)(int count) = nullptr;
    // Reads back, by index, what the library's effect saw. Pointers and smaller numbers come
    // widened to 64 bits, hence the casts in the test.
    uint64_t (*seen)(int field) = nullptr;

private:
    void* m_Handle;   // kept loaded: the process may still hold its definitions' callbacks
    static inline int (*gEffects)(void**) = nullptr;
};

TEST_F(AudioEffectPluginTest, ASharedObjectsDefinitionsBecomeOneEntryAndUnitsThatReadTheStateAtItsOffsets)
{
    PluginLibrary plugin;
    ASSERT_NE(plugin.seen, nullptr);
    int count = 0;
    AudioEffectPlugin** entries = RefreshEffectPlugins(&count);
    ASSERT_EQ(count, 1) << "two definitions of one name";
    EXPECT_STREQ(entries[0]->GetDefinition().name, "Kyvex Test Effect");
    std::vector<AudioEffectPlugin*> spatializers;
    GetSpatializerPlugins(spatializers);
    ASSERT_EQ(spatializers.size(), 1u) << "the first definition, a spatializer, made the entry";

    int effectData = 0;
    AudioSpatializerData* placement = nullptr;
    ksound::DSP* unit = entries[0]->CreateInstance(*system, &effectData, nullptr, &placement);
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(placement, nullptr);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(placement->listenerMatrix[i], i % 5 == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(placement->sourceMatrix[i], i % 5 == 0 ? 1.0f : 0.0f);
    }
    Insert(unit);
    ASSERT_EQ(system->advanceClock(2), ksound::OK);
    const AudioHostState& host = GetAudioHostState();
    // Asserted before the other fields, as they mean little unless the effect has run.
    ASSERT_EQ(plugin.seen(11), 2u);
    EXPECT_EQ(plugin.seen(0), 80u);
    EXPECT_EQ(plugin.seen(1), host.sampleRate);
    EXPECT_EQ(plugin.seen(2) - plugin.seen(3), 1024u) << "consecutive blocks";
    EXPECT_EQ(plugin.seen(4), 0u);
    EXPECT_EQ(plugin.seen(5), uint64_t(reinterpret_cast<uintptr_t>(&effectData)));
    // The unit was created without a side-chain buffer, so the flag must be clear.
    EXPECT_EQ(plugin.seen(6) & kAudioEffectStateSideChainTarget, 0u);
    EXPECT_EQ(plugin.seen(7), uint64_t(reinterpret_cast<uintptr_t>(&host)));
    EXPECT_EQ(plugin.seen(8), uint64_t(reinterpret_cast<uintptr_t>(placement)));
    EXPECT_EQ(plugin.seen(9), host.dspBufferLength);
    EXPECT_EQ(plugin.seen(10), kAudioEffectInterfaceVersion);

    // The effect's refusal reaches the kit's caller as code 80 with the kit's text.
    EXPECT_EQ(unit->setParameter(0, 0.25f), ksound::OK);
    // The same parameter took 0.25 just before, so the refusal comes from the value and not the
    // index.
    const int refused = unit->setParameter(0, -0.5f);
    EXPECT_EQ(refused, 80);
    EXPECT_STREQ(GetSoundKitErrorString(refused), "A command issued was not supported by this object.  Possibly a "
                                                  "plugin without certain callbacks specified.");

    // The plug-in stops offering both: the entry goes, and its unit with it.
    plugin.offer(0);
    EXPECT_EQ(RefreshEffectPlugins(&count), nullptr);
    EXPECT_EQ(count, 0);
    int inputs = -1;
    // `unit` pointed to the effect's unit, which went with its entry, so the variable is filled
    // anew before use.
    manager->GetMasterChannelGroup()->getDSPHead(&unit);
    unit->getNumInputs(&inputs);
    EXPECT_EQ(inputs, 1) << "only the master's own chain is left";
}

} // namespace
