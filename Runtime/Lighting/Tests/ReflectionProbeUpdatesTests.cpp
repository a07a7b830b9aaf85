// Realtime reflection probes over frames: when requests run and finish by
// time-slicing mode, every-frame probes sharing the queue, reflection
// bounces, the quality switch, mipmaps by shader level, probes that leave
// while they render, the context pool, and the component's awake, HDR
// fallback and size limit.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

namespace
{
// Hooks that only record stand in for the real drawing, so a test reads the schedule from three
// event lists instead of from pixels. Frames advance only through Frame(). The caps, hooks and
// manager slots are shared by the whole process, so whatever SetUp changes here TearDown has to
// put back.
class ProbeUpdates : public LightSceneTest
{
protected:
    void SetUp() override
    {
        m_SavedShaderLevel = GetGpuCaps().shaderLevel;
        // The filter expectations count on this level together with mipmapped render textures; the
        // level 20 test lowers it before its probe renders.
        GetGpuCaps().shaderLevel = 30;
        m_SavedMips = GetGpuCaps().hasMipMappedRenderTextures;
        GetGpuCaps().hasMipMappedRenderTextures = true;
        m_Time.ResetToDefaults();
        GetManagerContext().SetManager(kTimeManagerSlot, &m_Time);
        GetManagerContext().SetManager(kQualitySettingsSlot, &m_Quality);
        SetRealtimeProbes(true);
        ReflectionProbeRenderHooks& hooks = GetReflectionProbeRenderHooks();
        m_SavedHooks = hooks;
        // Starting from a default-constructed set means that a hook the fixture does not fill
        // holds its default, not a value left by an earlier owner.
        hooks = ReflectionProbeRenderHooks();
        hooks.renderCube = [this](Behaviour*, const ReflectionProbeCameraSetup& setup, RenderTexture& target, int mask) {
            renders.push_back({m_Frame, mask, target.GetInstanceID()});
            EXPECT_EQ(gReflectionProbeRendering, 1);
            EXPECT_EQ(setup.background.a, 1.0f);
            // Runs after the event is recorded, so a probe disabled from here still counts as
            // rendered once.
            if (duringRender)
                duringRender();
        };
        hooks.filterMips = [this](RenderTexture&, RenderTexture&, int mask, int first, int last, bool final) {
            // Packs the mip range and the final flag into one number: levels 2 to 4 with the flag
            // set give 2 x 100 + 4 + 10000 = 10204.
            filters.push_back({m_Frame, mask, first * 100 + last + (final ? 10000 : 0)});
        };
        // The copy into the probe's own texture is what the tests count as the finish, and the
        // texture's ID ties the event to its probe.
        hooks.copyCube = [this](RenderTexture&, RenderTexture& own) { finishes.push_back({m_Frame, 0, own.GetInstanceID()}); };
    }
    void TearDown() override
    {
        // The base teardown comes first, while the recording hooks and both managers are still
        // installed. The slots are cleared afterwards because m_Time and m_Quality are members and
        // would leave dangling pointers behind.
        LightSceneTest::TearDown();
        GetReflectionProbeRenderHooks() = m_SavedHooks;
        GetManagerContext().SetManager(kQualitySettingsSlot, nullptr);
        GetManagerContext().SetManager(kTimeManagerSlot, nullptr);
        GetManagerContext().SetManager(kRenderSettingsSlot, nullptr);
        GetGpuCaps().shaderLevel = m_SavedShaderLevel;
        GetGpuCaps().hasMipMappedRenderTextures = m_SavedMips;
        // The pool goes with the manager; the next test starts with a new one.
        ReflectionProbes::DestroyInstance();
    }

    // Replaces the quality levels with a single one and selects index 0, so the switch does not
    // depend on the levels set before.
    void SetRealtimeProbes(bool on)
    {
        QualitySetting level;
        level.realtimeReflectionProbes = on;
        m_Quality.SetLevels({level}, 0);
    }
    // A listed realtime probe that asks for nothing at awake.
    ReflectionProbe& RealtimeProbe(int refreshMode, int slicing)
    {
        ReflectionProbe& probe = NewProbe(Vector3f(0, 0, 0));
        probe.SetMode(kReflectionProbeRealtime);
        probe.SetRefreshMode(refreshMode);
        probe.SetTimeSlicingMode(slicing);
        // A side of 16 has the mip levels 16, 8, 4, 2 and 1, so the last index is 4, as the filter
        // ranges expect.
        probe.SetResolution(16);
        return probe;
    }
    // One frame's probe update.
    void Frame()
    {
        // The clock is set before the update and the counter moves after it, so events and render
        // IDs made in one update carry the same number. Between calls m_Frame names the frame
        // still to run.
        m_Time.SetFrameCount(m_Frame);
        GetReflectionProbes().Update();
        ++m_Frame;
    }
    int FrameNow() const { return m_Frame; }
    // The frame count requests made now are stamped with.
    void SetClock() { m_Time.SetFrameCount(m_Frame); }
    // Frames at which the probe's render finished.
    std::vector<int> FinishFrames(const ReflectionProbe& probe) const
    {
        std::vector<int> frames;
        // A disabled probe has no own texture, so it gets an empty list here even if it finished
        // earlier.
        const RenderTexture* own = probe.GetOwnTexture();
        for (const Event& e : finishes)
            if (own != nullptr && e.value == own->GetInstanceID())
                frames.push_back(e.frame);
        return frames;
    }

    struct Event
    {
        int frame, mask, value;
    };
    std::vector<Event> renders, filters, finishes;
    std::function<void()> duringRender;

private:
    TimeManager m_Time{kMemBaseObject, 0};
    QualitySettings m_Quality{kMemBaseObject, 0};
    ReflectionProbeRenderHooks m_SavedHooks;
    int m_SavedShaderLevel = 0;
    bool m_SavedMips = false;
    int m_Frame = 10;
};

// The queue advances one stage per frame. Slicing mode 0 has three stages (all faces, the first
// filter, the remaining filter with the copy), so a request at frame 10 finishes at 12. Mode 1 has
// six face stages before the same two, so a request at 13 finishes at 20.
TEST_F(ProbeUpdates, FaceModesFinishTwoOrSevenFramesLater)
{
    ReflectionProbe& allFaces = RealtimeProbe(2, 0);
    const int n = FrameNow();
    // RequestRender returns the current frame count as the render ID, so the clock must already
    // stand at n.
    SetClock();
    EXPECT_EQ(allFaces.RequestRender(0), n);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(FinishFrames(allFaces), std::vector<int>{n + 2});
    ASSERT_EQ(renders.size(), 1u);
    EXPECT_EQ(renders[0].mask, 63);
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].frame, n + 1);
    EXPECT_EQ(filters[0].value, 101);           // level 1 only
    EXPECT_EQ(filters[1].value, 10000 + 204);   // 2 to the last of 16 x 16, with the rebuild
    EXPECT_TRUE(allFaces.IsTextureValid());
    EXPECT_EQ(allFaces.GetTextureInstanceID(), allFaces.GetOwnTexture()->GetInstanceID());

    ReflectionProbe& oneFace = RealtimeProbe(2, 1);
    const int m = FrameNow();
    SetClock();
    oneFace.RequestRender(1);
    for (int i = 0; i < 9; ++i)
        Frame();
    EXPECT_EQ(FinishFrames(oneFace), std::vector<int>{m + 7});
    std::vector<int> masks;
    // Entry 0 is the first probe's render of all faces. The others carry one bit each, one cube
    // face per frame, and add up to that render's 63.
    for (size_t i = 1; i < renders.size(); ++i)
        masks.push_back(renders[i].mask);
    EXPECT_EQ(masks, (std::vector<int>{1, 2, 4, 8, 16, 32}));
}

// Asking again while stages are queued starts no new render: the queue does not grow and the old
// ID comes back. With n = 10, the faces run at 10 and the first filter at 11, the request at 12
// still returns 10, frame 12 finishes, and frame 13 queues again with ID 13.
TEST_F(ProbeUpdates, AnEveryFrameProbeStillQueuedKeepsItsRenderID)
{
    ReflectionProbe& probe = RealtimeProbe(1, 0);
    const int n = FrameNow();
    Frame(); // queues at n and renders the faces
    EXPECT_TRUE(probe.IsRenderScheduled());
    Frame();
    EXPECT_EQ(probe.GetRenderID(), n);
    SetClock();
    EXPECT_EQ(probe.RequestRender(0), n);
    EXPECT_EQ(GetReflectionProbes().GetQueuedRequests().size(), 1u); // only the last stage is left
    Frame();
    Frame(); // re-queued once the render finished
    EXPECT_EQ(probe.GetRenderID(), n + 3);
    EXPECT_EQ(FinishFrames(probe), std::vector<int>{n + 2});
}

// Both probes share one queue that runs a single stage per frame, so they alternate by whole
// renders and not by faces. At eight stages a render, the first takes frames n to n + 7, the
// second n + 8 to n + 15, and the first finishes again at n + 23. The 48 frames are exactly three
// such rounds.
TEST_F(ProbeUpdates, TwoOneFacePerFrameProbesEachFinishEverySixteenFrames)
{
    ReflectionProbe& a = RealtimeProbe(1, 1);
    ReflectionProbe& b = RealtimeProbe(1, 1);
    const int n = FrameNow();
    for (int i = 0; i < 48; ++i)
        Frame();
    EXPECT_EQ(FinishFrames(a), (std::vector<int>{n + 7, n + 23, n + 39}));
    EXPECT_EQ(FinishFrames(b), (std::vector<int>{n + 15, n + 31, n + 47}));
}

// Slicing mode 2 completes a render within one update, and each bounce repeats the whole sequence
// of one render call, two filter calls and one copy.
TEST_F(ProbeUpdates, ThreeBouncesRenderAndFilterThreeTimesInOneUpdate)
{
    RenderSettings settings(kMemBaseObject, 0);
    settings.SetReflectionBounces(3);
    GetManagerContext().SetManager(kRenderSettingsSlot, &settings);
    ReflectionProbe& probe = RealtimeProbe(2, 2);
    probe.RequestRender(2);
    Frame();
    EXPECT_EQ(renders.size(), 3u);
    EXPECT_EQ(filters.size(), 6u);
    EXPECT_EQ(finishes.size(), 3u);
    EXPECT_FALSE(probe.IsRenderScheduled());
    EXPECT_TRUE(GetReflectionProbes().GetImmediateRequests().empty());
    // The settings object is a local and is gone before TearDown runs, so its slot has to be
    // cleared here.
    GetManagerContext().SetManager(kRenderSettingsSlot, nullptr);
}

// While the switch is off, updates keep the requests instead of dropping them. Two immediate
// requests for one probe make one entry, and the sliced probe keeps its three stages. Back on, one
// update completes the immediate probe but runs only the first stage of the sliced one.
TEST_F(ProbeUpdates, SwitchingRealtimeProbesOffHoldsTheRequests)
{
    SetRealtimeProbes(false);
    ReflectionProbe& immediate = RealtimeProbe(2, 2);
    ReflectionProbe& sliced = RealtimeProbe(2, 0);
    immediate.RequestImmediateRender();
    immediate.RequestImmediateRender();
    sliced.RequestRender(0);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(GetReflectionProbes().GetCachedRealtimeFlag(), 0);
    EXPECT_TRUE(renders.empty());
    EXPECT_EQ(GetReflectionProbes().GetImmediateRequests().size(), 1u);
    EXPECT_EQ(GetReflectionProbes().GetQueuedRequests().size(), 3u);
    SetRealtimeProbes(true);
    Frame();
    EXPECT_EQ(renders.size(), 2u); // the immediate one and the sliced faces
    EXPECT_TRUE(immediate.IsTextureValid());
}

TEST_F(ProbeUpdates, ShaderLevel20GivesNoMipmapsAndNoFiltering)
{
    GetGpuCaps().shaderLevel = 20;
    ReflectionProbe& probe = RealtimeProbe(2, 2);
    probe.RequestRender(2);
    Frame();
    EXPECT_EQ(renders.size(), 1u);
    EXPECT_TRUE(filters.empty());
    ASSERT_NE(probe.GetOwnTexture(), nullptr);
    EXPECT_FALSE(probe.GetOwnTexture()->GetMipMap());
}

// A script that disables probes while one renders: the lists are taken
// over (the queue's front popped) first, and each request checks that its
// probe is still listed.
TEST_F(ProbeUpdates, ProbesDisabledDuringRenderingAreDroppedSafely)
{
    ReflectionProbe& first = RealtimeProbe(2, 2);
    ReflectionProbe& second = RealtimeProbe(2, 2);
    ReflectionProbe& sliced = RealtimeProbe(2, 0);
    ReflectionProbe& kept = RealtimeProbe(2, 0);
    first.RequestRender(2);
    second.RequestRender(2);
    sliced.RequestRender(0);
    kept.RequestRender(0);
    int call = 0;
    // The first call comes from the render of the first probe and disables the second, whose
    // request is still waiting, and then the rendering probe itself. The next call comes from the
    // sliced probe's face stage.
    duringRender = [&] {
        if (call++ == 0)
        {
            second.SetEnabled(false);
            first.SetEnabled(false);
        }
        else
            sliced.SetEnabled(false);
    };
    Frame();
    EXPECT_EQ(renders.size(), 2u); // first once (no more bounces), then the sliced front
    // A probe disabled during its own render stops before the copy, so neither of the two rendered
    // probes finishes.
    EXPECT_TRUE(finishes.empty());
    EXPECT_TRUE(GetReflectionProbes().GetImmediateRequests().empty());
    const std::deque<ReflectionProbeRequest>& queue = GetReflectionProbes().GetQueuedRequests();
    // Six stages were queued, three per sliced probe. One was popped to render and disabling its
    // probe removed two more, which leaves the stages 0, 1 and 2 of the kept probe in order.
    ASSERT_EQ(queue.size(), 3u);
    for (size_t i = 0; i < queue.size(); ++i)
    {
        EXPECT_EQ(queue[i].probe, &kept);
        EXPECT_EQ(queue[i].stage, int(i));
    }
    // The kept probe's face render would otherwise call the lambda again.
    duringRender = nullptr;
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(FinishFrames(kept).size(), 1u);
    EXPECT_EQ(first.GetRenderContext(), nullptr);
    EXPECT_EQ(sliced.GetRenderContext(), nullptr);
}

// A context not returned on disabling would force a new one each cycle, so a pool of one after 100
// cycles shows that the same context is reused.
TEST_F(ProbeUpdates, ProbesThatLeaveMidUpdateGiveTheirContextBack)
{
    ReflectionProbe& probe = RealtimeProbe(1, 0);
    for (int cycle = 0; cycle < 100; ++cycle)
    {
        probe.SetEnabled(true);
        // Refresh mode 1 queues the probe from inside the update, so no request is needed. One
        // frame stops between the faces and the copy, where the context is in use.
        Frame(); // faces rendered: the context is held
        ASSERT_NE(probe.GetRenderContext(), nullptr);
        probe.SetEnabled(false);
        EXPECT_EQ(probe.GetRenderContext(), nullptr);
        EXPECT_EQ(probe.GetOwnTexture(), nullptr);
    }
    EXPECT_EQ(GetReflectionProbes().GetRenderContexts().size(), 1u);
    EXPECT_TRUE(GetReflectionProbes().GetRenderContexts()[0]->isFree);
}

// The request made at awake goes to the immediate list even though these probes use slicing mode
// 0.
TEST_F(ProbeUpdates, AwakeQueuesARenderUnlessTheRefreshModeIs2)
{
    for (const auto& [refresh, queued] : {std::pair{0, 1u}, {1, 1u}, {2, 0u}})
    {
        ReflectionProbe& probe = RealtimeProbe(refresh, 0);
        probe.AwakeAfterLoad(0);
        EXPECT_EQ(GetReflectionProbes().GetImmediateRequests().size(), queued) << refresh;
        EXPECT_EQ(probe.IsRenderScheduled(), queued == 1u);
        // Disabling also takes the request off the list; left there, it would be counted in the
        // next pass, and the pass for mode 2 would not find 0.
        probe.SetEnabled(false);
    }
    ReflectionProbe& baked = NewProbe(Vector3f(0, 0, 0));
    baked.AwakeAfterLoad(0);
    EXPECT_TRUE(GetReflectionProbes().GetImmediateRequests().empty());
}

TEST_F(ProbeUpdates, WithoutAFloatColourBufferHDRIsTurnedOffOnce)
{
    TestGfxDevice device;
    SetGfxDevice(&device);
    GpuCaps& caps = GetGpuCaps();
    const int format = device.GetDefaultHDRRenderTextureFormat();
    // The fixture does not save this table, so the test keeps the old flag and puts it back
    // itself.
    const bool saved = caps.supportsRenderTextureFormat[format];
    caps.supportsRenderTextureFormat[format] = false;
    ReflectionProbe& probe = RealtimeProbe(2, 0);
    {
        ConsoleCapture console;
        probe.AwakeAfterLoad(0);
        // The first awake has already turned HDR off, so this one has nothing to warn about.
        probe.AwakeAfterLoad(0);
        const std::string text = console.Text();
        const std::string warning = "HDR Render Texture not supported, disabling HDR on reflection probe.";
        const size_t at = text.find(warning);
        EXPECT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.find(warning, at + 1), std::string::npos) << text;
    }
    EXPECT_FALSE(probe.GetHDR());
    caps.supportsRenderTextureFormat[format] = true;
    ReflectionProbe& capable = RealtimeProbe(2, 0);
    capable.AwakeAfterLoad(0);
    EXPECT_TRUE(capable.GetHDR());
    caps.supportsRenderTextureFormat[format] = saved;
    // The device is a local, so the global pointer to it must be withdrawn before the test
    // returns.
    SetGfxDevice(nullptr);
}

TEST_F(ProbeUpdates, AStoredResolutionIsHeldToTheLargestCubeMap)
{
    GpuCaps& caps = GetGpuCaps();
    const int saved = caps.maxCubeMapSize;
    caps.maxCubeMapSize = 4096;
    ReflectionProbe& probe = NewProbe(Vector3f(0, 0, 0));
    // Both ends of the range are covered: 65536 comes down to the cap of 4096 and 1 goes up to 2,
    // while 4096 and 256 stay as they are.
    for (const auto& [stored, expected] : {std::pair{65536, 4096}, {4096, 4096}, {1, 2}, {256, 256}})
    {
        probe.SetResolution(stored);
        probe.CheckConsistency();
        EXPECT_EQ(probe.GetResolution(), expected) << stored;
    }
    caps.maxCubeMapSize = saved;
}
} // namespace
