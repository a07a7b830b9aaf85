// The native side of script audio filters: the unit, the read callback
// that hands blocks to the script (stood in for by a C++ function through
// the scripting services), the pinned sample arrays, and destroying a
// filter while the mixer thread runs it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "Kits/Sound/ChannelGroup.h"
#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"
#include "Kits/Sound/TestHooks.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/ScriptSampleBuffers.h"
#include "Runtime/Audio/Tests/SoundTestSupport.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"

namespace
{
// Managed arrays, GC handles, the domain and thread attachment as a
// scripting layer offers them, with OnAudioFilterRead as `script`.
class FakeScripting
{
public:
    // Saves the installed services and puts a changed copy in their place. The lambdas capture
    // nothing and find this object through gScripting, so that pointer is set before the table is
    // installed and only one FakeScripting may live at a time.
    FakeScripting()
    {
        gScripting = this;
        m_Saved = GetScriptingServices();
        // Starting from the saved table leaves every entry that is not replaced below as it was.
        ScriptingServices services = m_Saved;
        services.newFloatArray = [](int length) -> ScriptingArrayPtr { return gScripting->NewArray(length); };
        // A ScriptingArrayPtr is here really the address of a std::vector<float> made by NewArray.
        // The casts in this class and in the tests hold for such arrays alone.
        services.floatArrayData = [](ScriptingArrayPtr array) { return reinterpret_cast<std::vector<float>*>(array)->data(); };
        // The handle is the running count, so the first one is 1 and none is zero. It keeps
        // nothing alive by itself, as the arrays stay in m_Arrays anyway.
        services.createStrongHandle = [](void*) { return uint32_t(++gScripting->handles); };
        services.freeHandle = [](uint32_t) { ++gScripting->freedHandles; };
        services.currentDomain = []() -> void* { return gScripting; };
        // May run on a mixer thread while another thread allocates, so it takes the same lock as
        // NewArray. One entry is added per call, which lets a test count attachments.
        services.attachThread = [](void* domain) -> void* {
            std::lock_guard<std::mutex> guard(gScripting->m_Lock);
            gScripting->attachedThreads.push_back(std::this_thread::get_id());
            return domain;
        };
        // Records the array before running the script, so tests can tell by address whether a kept
        // or a fresh array was used. With no script set it answers as a component without the
        // method would.
        services.invokeAudioFilterRead = [](Object& component, ScriptingArrayPtr samples, int channels) {
            auto& data = *reinterpret_cast<std::vector<float>*>(samples);
            gScripting->arraysSeen.push_back(samples);
            return gScripting->script ? gScripting->script(component, data, channels) : int(kAudioFilterScriptMissing);
        };
        SetScriptingServices(services);
    }
    // The saved table goes back before gScripting is cleared, so the installed services never lead
    // to lambdas that find a null pointer.
    ~FakeScripting()
    {
        SetScriptingServices(m_Saved);
        gScripting = nullptr;
    }
    // Makes a zero-filled array that lives as long as this object. Appending to a deque does not
    // move its elements, so earlier pointers stay valid, and since nothing is removed, two calls
    // can never give the same address. The tests rely on that when they compare pointers.
    ScriptingArrayPtr NewArray(int length)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Arrays.emplace_back(size_t(length), 0.0f);
        ++arraysMade;
        return reinterpret_cast<ScriptingArrayPtr>(&m_Arrays.back());
    }

    // Gets the component, the samples to edit in place and the channel count, and returns one of
    // the kAudioFilterScript codes.
    std::function<int(Object&, std::vector<float>&, int)> script;
    std::vector<ScriptingArrayPtr> arraysSeen;
    std::vector<std::thread::id> attachedThreads;
    // Both handle counts only rise; the handles still held are the difference between them.
    int arraysMade = 0, handles = 0, freedHandles = 0;

private:
    ScriptingServices m_Saved;
    std::mutex m_Lock;
    std::deque<std::vector<float>> m_Arrays;
    static inline FakeScripting* gScripting = nullptr;
};

// The plainest script that has a visible effect: 0.5 becomes 0.25, and the block is reported as
// rewritten.
int Halve(Object&, std::vector<float>& samples, int)
{
    for (float& sample : samples)
        sample *= 0.5f;
    return kAudioFilterScriptRan;
}

class AudioCustomFilterTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        StartManagerOnWav();
    }
    // A filter for a script component on its own game object.
    AudioCustomFilter* NewFilter(bool enabled = true)
    {
        TestScriptBehaviour& behaviour = Add<TestScriptBehaviour>(NewGameObject("Script"));
        behaviour.SetEnabled(enabled);
        // The module makes the filter, so each test gives it back through DestroyAudioCustomFilter
        // on the same module.
        return static_cast<AudioCustomFilter*>(m_Module.CreateAudioCustomFilter(behaviour));
    }
    // One block of `in` (frames × inChannels) through the filter's read callback.
    static std::vector<float> Read(AudioCustomFilter& filter, const std::vector<float>& in, int inChannels,
                                   int outChannels)
    {
        // Four samples on two channels are two frames. The output starts at 7.0, a value no test
        // expects, so a sample the callback leaves unwritten shows up in the comparison.
        const unsigned frames = unsigned(in.size() / size_t(inChannels));
        std::vector<float> input = in, output(size_t(frames) * size_t(outChannels), 7.0f);
        // The callback is static and takes no filter argument; the unit in this state is what
        // leads it to the filter.
        ksound::DSPState state = {filter.GetCustomDSP(), nullptr};
        EXPECT_EQ(AudioCustomFilter::CustomFilterRead(&state, input.data(), output.data(), frames, inChannels,
                                                      outChannels),
                  ksound::OK);
        return output;
    }

    AudioModule m_Module;
};

TEST_F(AudioCustomFilterTest, ANewUnitIsBypassedAndCarriesItsFilter)
{
    FakeScripting scripting;
    AudioCustomFilter* filter = NewFilter();
    ksound::DSP* unit = filter->GetCustomDSP();
    ASSERT_NE(unit, nullptr);
    // The unit was made together with the filter, so asking the module to get or create one must
    // return that unit and not a second.
    EXPECT_EQ(m_Module.GetOrCreateCustomFilterDSP(filter), unit);
    EXPECT_EQ(m_Module.GetCustomFilterDSP(filter), unit);
    bool bypass = false;
    unit->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    void* userData = nullptr;
    unit->getUserData(&userData);
    // The unit's user data is the link from the kit back to the filter.
    EXPECT_EQ(userData, filter);
    EXPECT_EQ(m_Module.SetDSPBypass(unit, false), ksound::OK);
    unit->getBypass(&bypass);
    EXPECT_FALSE(bypass);
    m_Module.DestroyAudioCustomFilter(filter);
    // Destroying a null filter is allowed and does nothing the test can notice.
    m_Module.DestroyAudioCustomFilter(nullptr);
}

TEST_F(AudioCustomFilterTest, ClosingTheSoundSystemReleasesTheUnitAndARequestMakesANewOne)
{
    FakeScripting scripting;
    // Static because the service lambda below captures nothing.
    static AudioCustomFilter* gFilter = nullptr;
    gFilter = NewFilter();
    ScriptingServices services = GetScriptingServices();
    // Lets the restart find the filter's unit through its component: with `create` it may make
    // one, without it only looks. It is set after FakeScripting is built, whose destructor later
    // puts back the whole earlier table.
    services.getScriptAudioFilterDSP = [](Object& component, bool create) -> void* {
        if (&component != gFilter->GetBehaviour())
            return nullptr;
        return create ? gFilter->GetOrCreateCustomDSP() : gFilter->GetCustomDSP();
    };
    SetScriptingServices(services);
    ASSERT_NE(gFilter->GetCustomDSP(), nullptr);
    // A new unit starts bypassed, so the bypass is turned off first; otherwise a state that was
    // carried over could not be told from the default.
    m_Module.SetDSPBypass(gFilter->GetCustomDSP(), false);
    manager->ResetSoundSystem();
    ksound::DSP* renewed = gFilter->GetCustomDSP();
    ASSERT_NE(renewed, nullptr) << "made again by the restart";
    bool bypass = true;
    renewed->getBypass(&bypass);
    EXPECT_FALSE(bypass) << "with the bypass state it had";
    // A plain close makes no new unit, and the filter must then report null instead of the
    // released one.
    manager->CloseSoundSystem();
    EXPECT_EQ(gFilter->GetCustomDSP(), nullptr);
    m_Module.DestroyAudioCustomFilter(gFilter);
}

TEST_F(AudioCustomFilterTest, WhenTheScriptDoesNotRewriteABlockItPassesUnchanged)
{
    FakeScripting scripting;
    const std::vector<float> stereo = {0.1f, 0.2f, 0.3f, 0.4f};   // two frames
    const struct
    {
        const char* name;
        bool enabled;
        // The sentinel works only while the kAudioFilterScript codes are not negative, as the
        // script below tests for zero or more.
        int scriptResult;                // -1: the script halves
        int inChannels, outChannels;
        // With fewer outputs the leading channels of each frame are kept, so {0.1, 0.2, 0.3, 0.4}
        // gives {0.1, 0.3} on one channel. With more outputs the extra channel is silent, giving
        // 0.1, 0.2, 0 for the first frame.
        std::vector<float> in, out;
    } cases[] = {
        {"halved", true, -1, 2, 2, stereo, {0.05f, 0.1f, 0.15f, 0.2f}},
        {"disabled", false, -1, 2, 2, stereo, stereo},
        {"no managed object", true, kAudioFilterScriptMissing, 2, 2, stereo, stereo},
        {"exception", true, kAudioFilterScriptThrew, 2, 2, stereo, stereo},
        {"fewer out", true, kAudioFilterScriptThrew, 2, 1, stereo, {0.1f, 0.3f}},
        {"more out", true, kAudioFilterScriptThrew, 2, 3, stereo, {0.1f, 0.2f, 0.0f, 0.3f, 0.4f, 0.0f}},
        {"halved into more", true, -1, 2, 3, stereo, {0.05f, 0.1f, 0.0f, 0.15f, 0.2f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        AudioCustomFilter* filter = NewFilter(c.enabled);
        int calls = 0;
        scripting.script = [&](Object&, std::vector<float>& samples, int channels) {
            ++calls;
            // The script is told the input channel count, even where the output has another.
            EXPECT_EQ(channels, c.inChannels);
            if (c.scriptResult >= 0)
            {
                std::fill(samples.begin(), samples.end(), 9.0f);   // what it wrote does not count
                return c.scriptResult;
            }
            for (float& sample : samples)
                sample *= 0.5f;
            return int(kAudioFilterScriptRan);
        };
        const std::vector<float> out = Read(*filter, c.in, c.inChannels, c.outChannels);
        ASSERT_EQ(out.size(), c.out.size()) << c.name;
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_FLOAT_EQ(out[i], c.out[i]) << c.name << " sample " << i;
        // A disabled behaviour must not merely have its result dropped: its script is not called
        // at all.
        EXPECT_EQ(calls, c.enabled ? 1 : 0) << c.name;
        EXPECT_FALSE(filter->IsInCallback());
        m_Module.DestroyAudioCustomFilter(filter);
    }
}

TEST_F(AudioCustomFilterTest, AScriptHalvingTheSamplesHalvesTheMixedSound)
{
    FakeScripting scripting;
    scripting.script = Halve;
    AudioCustomFilter* filter = NewFilter();
    ksound::ChannelGroup* master = manager->GetMasterChannelGroup();
    ksound::DSP* tone = nullptr;
    ksound::DSPDescription constant = {};
    // Ignores its input and writes a constant 0.5 to every output channel, so the expected mix is
    // known for each sample.
    constant.read = [](ksound::DSPState*, float*, float* out, unsigned length, int, int outChannels) {
        std::fill(out, out + size_t(length) * size_t(outChannels), 0.5f);
        return ksound::OK;
    };
    ASSERT_EQ(manager->GetFMODSystem()->createDSP(&constant, &tone), ksound::OK);
    ksound::Channel channel;
    ASSERT_EQ(manager->GetFMODSystem()->playDSP(ksound::CHANNEL_FREE, tone, false, &channel), ksound::OK);
    ASSERT_EQ(master->addDSP(filter->GetCustomDSP(), nullptr), ksound::OK);
    // The unit was made bypassed; without this line the sound would pass at 0.5 and the script
    // would not run.
    m_Module.SetDSPBypass(filter->GetCustomDSP(), false);
    manager->GetFMODSystem()->advanceClock(2);
    const std::vector<float> left = ChannelOf(ReadFloatWav(Temp("out.wav")), 2, 0);
    // Two blocks of 1024 frames give 2048 samples a channel. Sample 1500 lies in the second block,
    // so the check also shows that the filter keeps working after the first.
    ASSERT_GE(left.size(), 2048u);
    EXPECT_FLOAT_EQ(left[1500], 0.25f);
    // Each block of the mixer's default length reached the script once, in a fresh array.
    EXPECT_EQ(scripting.arraysSeen.size(), 2u);
    m_Module.DestroyAudioCustomFilter(filter);
    tone->release();
}

TEST_F(AudioCustomFilterTest, ABlockOfThePinnedArraysLengthUsesItAndOtherLengthsGetAFreshArray)
{
    FakeScripting scripting;
    // Allocates its arrays when constructed, so the fake services must already be installed.
    ScriptSampleBuffers buffers;
    // The default block (1024 frames) times the larger channel count (8 inputs).
    EXPECT_EQ(buffers.GetDSPLength(), 1024 * 8);
    EXPECT_EQ(scripting.arraysMade, 2);   // the reader array and the DSP array
    EXPECT_EQ(scripting.handles, 2);
    ScriptingArrayPtr kept = buffers.GetDSPArray(1024 * 8);
    EXPECT_EQ(buffers.GetDSPArray(1024 * 8), kept);
    // The length asked for must equal the kept length exactly; a shorter request does not get part
    // of the kept array.
    ScriptingArrayPtr fresh = buffers.GetDSPArray(512);
    EXPECT_NE(fresh, kept);
    EXPECT_EQ(reinterpret_cast<std::vector<float>*>(fresh)->size(), 512u);
    EXPECT_EQ(buffers.GetDSPArray(1024 * 8), kept) << "the kept array stays";
    EXPECT_NE(buffers.GetPCMReaderArray(4096), nullptr);
    EXPECT_EQ(buffers.GetPCMReaderArray(4096), buffers.GetPCMReaderArray(4096));
    buffers.Reinit();
    // Reinit frees both old handles and takes two new ones, which brings the total ever made from
    // 2 to 4.
    EXPECT_EQ(scripting.freedHandles, 2);
    EXPECT_EQ(scripting.handles, 4);
    buffers.Release();
}

TEST_F(AudioCustomFilterTest, A256FrameStereoBlockUsesThePinnedArrayOf512Floats)
{
    // Blocks of 64 frames at the most channels (8) make a kept array of 512.
    manager->CloseSoundSystem();
    // The block size takes effect when the sound system is initialised, hence the close before and
    // the init after it.
    manager->m_DSPBufferSize = 64;
    ASSERT_TRUE(manager->InitSoundSystem());
    FakeScripting scripting;
    scripting.script = Halve;
    ScriptSampleBuffers& buffers = manager->GetScriptFilterBuffers();
    // The manager's arrays are made again here so that they come from the fake services and fit
    // the new block size: 64 x 8 = 512.
    buffers.Reinit();
    ASSERT_EQ(buffers.GetDSPLength(), 512);
    AudioCustomFilter* filter = NewFilter();
    // The match is on the number of floats, not frames: 256 stereo frames are 512 floats and hit
    // the kept array, while the next call's 128 frames are 256 floats and miss it.
    Read(*filter, std::vector<float>(512, 0.5f), 2, 2);
    Read(*filter, std::vector<float>(256, 0.5f), 2, 2);
    ASSERT_EQ(scripting.arraysSeen.size(), 2u);
    EXPECT_EQ(scripting.arraysSeen[0], buffers.GetDSPArray(512));
    EXPECT_NE(scripting.arraysSeen[1], buffers.GetDSPArray(512));
    m_Module.DestroyAudioCustomFilter(filter);
}

TEST_F(AudioCustomFilterTest, AReadOnAnotherThreadAttachesItToTheDomain)
{
    FakeScripting scripting;
    scripting.script = Halve;
    AudioCustomFilter* filter = NewFilter();
    std::thread mixer([&] { Read(*filter, std::vector<float>(8, 1.0f), 2, 2); });
    // The join also makes it valid to read attachedThreads afterwards without the lock.
    mixer.join();
    Read(*filter, std::vector<float>(8, 1.0f), 2, 2);   // the main thread is attached already
    ASSERT_EQ(scripting.attachedThreads.size(), 1u);
    EXPECT_NE(scripting.attachedThreads[0], std::this_thread::get_id());
    m_Module.DestroyAudioCustomFilter(filter);
}

TEST_F(AudioCustomFilterTest, AFailureToMakeTheUnitIsReportedAndTheNextRequestTriesAgain)
{
    FakeScripting scripting;
    // Set before the filter is made, because making the filter already asks for the unit.
    ksound::InjectFailure("System::createDSP", ksound::ERR_MEMORY);
    AudioCustomFilter* filter = NewFilter();
    EXPECT_EQ(filter->GetCustomDSP(), nullptr);
    // The expected text quotes the failing call word for word, so rewording that call means
    // changing this string too.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{
                               "Runtime/Audio/AudioCustomFilter(67) : Error executing "
                               "GetAudioManager().GetFMODSystem()->createDSP(&dspdesc, &m_DSP) (Out of memory.)"});
    EXPECT_NE(filter->GetOrCreateCustomDSP(), nullptr) << "made on the next request";
    m_Module.DestroyAudioCustomFilter(filter);
}

// Filters are destroyed while the kit's own mixer thread is inside their
// read callback: the release waits for the block, so neither the filter nor
// its behaviour is touched afterwards (run under ASan and TSan).
TEST_F(AudioCustomFilterTest, DestroyingAFilterWhileTheMixerRunsItIsSafe)
{
    manager->CloseSoundSystem();
    SetGameTimeWavOutput("");
    manager->m_DSPBufferSize = 256;   // about 5 ms a block on the paced null output
    ASSERT_TRUE(manager->InitSoundSystem());
    FakeScripting scripting;
    // Written on the mixer thread and read on the test's, hence atomic.
    std::atomic<int> inside{0};
    scripting.script = [&](Object& component, std::vector<float>& samples, int) {
        inside = 1;
        // Holding the callback open for half a millisecond gives the loop below a real chance to
        // see it running.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        samples[0] = static_cast<Behaviour&>(component).GetEnabled() ? 0.5f : 0.0f;   // touches the behaviour
        inside = 0;
        return int(kAudioFilterScriptRan);
    };
    ksound::ChannelGroup* master = manager->GetMasterChannelGroup();
    int caught = 0;
    for (int round = 0; round < 20; ++round)
    {
        Kyvex::GameObject& holder = NewGameObject("Script");
        TestScriptBehaviour& behaviour = Add<TestScriptBehaviour>(holder);
        auto* filter = static_cast<AudioCustomFilter*>(m_Module.CreateAudioCustomFilter(behaviour));
        ASSERT_NE(filter->GetCustomDSP(), nullptr);
        master->addDSP(filter->GetCustomDSP(), nullptr);
        m_Module.SetDSPBypass(filter->GetCustomDSP(), false);
        // The deadline keeps a round from hanging if the mixer never enters the callback.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!filter->IsInCallback() && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        // Asked again because the wait may have ended by the deadline or the callback may have
        // finished meanwhile. Not every round has to catch it, only one of the twenty.
        caught += filter->IsInCallback() ? 1 : 0;
        // The filter goes before its game object, since the callback reads the component until the
        // release returns.
        m_Module.DestroyAudioCustomFilter(filter);
        DestroyGameObjectHierarchy(holder);
    }
    EXPECT_GT(caught, 0) << "the mixer was never caught inside a callback";
    // A callback cut short or still running would have left this at 1.
    EXPECT_EQ(inside.load(), 0);
}
} // namespace
