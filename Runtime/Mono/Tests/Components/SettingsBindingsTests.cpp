// The quality-settings and layer-mask bindings over real managers, driven
// from script code (SettingsBindingScripts.cs).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/Lighting/CullingGroup.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Objects/Tags/TagManager.h"

namespace
{
// Runs the bindings against real tag and quality managers. Each test gets new ones with default
// values, so nothing a script stores carries over.
class SettingsBindingsTest : public MonoBehaviourTest
{
protected:
    static void SetUpTestSuite()
    {
        RegisterClassesOnce({{TagManager::kClassID, &TagManager::RegisterClass},
                             {QualitySettings::kClassID, &QualitySettings::RegisterClass}});
        MonoBehaviourTest::SetUpTestSuite();
    }

    // Creates a manager by its class ID, resets it and puts it in the given slot. The slot must be
    // the one for that manager type, since nothing here checks it. The caller owns the result and
    // must clear the slot before deleting it.
    template<class Manager>
    static Manager* Install(int slot)
    {
        auto* manager = static_cast<Manager*>(Object::CreateByClassID(Manager::kClassID, 0, kMemBaseObject));
        // Defaults are filled in before the manager becomes reachable through its slot.
        manager->ResetToDefaults();
        GetManagerContext().SetManager(slot, manager);
        return manager;
    }

    void SetUp() override
    {
        MonoBehaviourTest::SetUp();
        m_Tags = Install<TagManager>(kTagManagerSlot);
        m_Quality = Install<QualitySettings>(kQualitySettingsSlot);
    }

    void TearDown() override
    {
        // Both slots are emptied before either manager is deleted, so neither can be reached
        // through the context while the other goes away.
        GetManagerContext().SetManager(kTagManagerSlot, nullptr);
        GetManagerContext().SetManager(kQualitySettingsSlot, nullptr);
        DeleteSingleObject(m_Tags);
        DeleteSingleObject(m_Quality);
        MonoBehaviourTest::TearDown();
    }

    TagManager* m_Tags = nullptr;
    QualitySettings* m_Quality = nullptr;
};

TEST_F(SettingsBindingsTest, EachClassRegistersItsMembers)
{
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.QualitySettings::"), 3u);
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.LayerMask::"), 2u);
}

// The two out-of-range indices give empty names, and each logs one entry, hence two entries for
// the two empty brackets.
TEST_F(SettingsBindingsTest, LayerNamesOutOfRangeLogAndNameNothing)
{
    LogCapture log;
    EXPECT_EQ(CallStaticForString("SettingsCalls", "Layers"), "[Default] [] [] 2 -1");
    std::vector<CapturedLog> entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_THAT(entries[0].text, ::testing::StartsWith("Layer index out of bounds"));
}

// An unknown layer gives the same 0 as the default one, so a script cannot tell them apart by this
// value.
TEST_F(SettingsBindingsTest, TheDefaultAndUnknownSortingLayersSortAtZero)
{
    EXPECT_EQ(CallStaticForString("SettingsCalls", "SortingValues"), "0 0");
}

// A negative count is neither clamped nor refused. It is checked through the script and again on
// the native object.
TEST_F(SettingsBindingsTest, PixelLightCountIsStoredAsGiven)
{
    EXPECT_EQ(CallStaticForString("SettingsCalls", "PixelLights"), "-5");
    EXPECT_EQ(m_Quality->GetCurrent().pixelLightCount, -5);
}
} // namespace

namespace
{
// Script culling groups own native ones, so these tests follow both sides: the native pointer held
// in the script object, and the live count and group list on the native side.
class CullingGroupBindingsTest : public MonoBehaviourTest
{
protected:
    // A script culling group, which owns the native group its constructor made.
    static ScriptingObjectPtr MakeOwning()
    {
        ScriptingObjectPtr group = CallStatic("CullingGroupCalls", "Make");
        // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a value.
        EXPECT_NE(ManagedNativePointerField<CullingGroup>(group), nullptr);
        return group;
    }
    // One cull for camera 0 (the group's target: no camera set), at the
    // origin looking down -z.
    static void CullForCameraZero()
    {
        SceneCullingParameters parameters;
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.5f, 100.0f);
        Plane planes[6];
        // The planes come from the projection alone, with no view matrix, and that is what puts
        // the camera at the origin.
        ExtractProjectionPlanes(projection, planes);
        SetCullingPlanes(parameters, planes, 6);
        SceneCullingOutput output;
        // The empty fence means there is no earlier job to wait for.
        GetCullingGroupManager().CullForCamera(parameters, 0, output, JobFence());
    }
};

TEST_F(CullingGroupBindingsTest, DisposeReleasesOnce)
{
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.CullingGroup::"), 11u);
    // Counts are compared with a starting value, so groups alive elsewhere do not matter.
    const int before = CullingGroup::GetLiveCount();
    ScriptingObjectPtr group = MakeOwning();
    CallStatic("CullingGroupCalls", "DisposeTwice", {group});
    EXPECT_EQ(ManagedNativePointerField<CullingGroup>(group), nullptr);
    // A second release would push the count below the starting value.
    EXPECT_EQ(CullingGroup::GetLiveCount(), before);
}

// A group left to the finaliser is released on the main thread's next
// frame, never on the finaliser's thread while culling may read it.
TEST_F(CullingGroupBindingsTest, AGroupFinalisedElsewhereIsReleasedOnTheMainThread)
{
    const int before = CullingGroup::GetLiveCount();
    ScriptingObjectPtr group = MakeOwning();
    LogCapture log;
    CallStatic("CullingGroupCalls", "FinaliseElsewhere", {group});
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_THAT(log.Entries()[0].text,
                ::testing::StartsWith("Culling group was not disposed. You have to call Dispose explicitly from the main "
                                      "thread. This will likely result in a crash."));
    // The script object lets go at once, while the native group stays alive, as the count of one
    // more than before shows.
    EXPECT_EQ(ManagedNativePointerField<CullingGroup>(group), nullptr);
    EXPECT_EQ(CullingGroup::GetLiveCount(), before + 1);
    // Stands for the main thread's next frame: the pending release is carried out together with
    // the deferred logs.
    ProcessDeferredLogs();
    EXPECT_EQ(CullingGroup::GetLiveCount(), before);
}

// Visible spheres are reported first, then the others (the one behind the
// camera changed its band); the spheres past 10 are in band 1; a disposed
// group leaves the manager and hears nothing more.
TEST_F(CullingGroupBindingsTest, AScriptGroupSeesItsSpheresAfterACull)
{
    const size_t groups = GetCullingGroupManager().GetGroups().size();
    ScriptingObjectPtr group = CallStatic("CullingGroupCalls", "MakeThree");
    EXPECT_EQ(GetCullingGroupManager().GetGroups().size(), groups + 1);
    // Each sphere is shown as v or - for visible or not, followed by its band. Before the first
    // cull all three are hidden in band 0.
    EXPECT_EQ(CallStaticForString("CullingGroupCalls", "Report", {group}), "events | -0 -0 -0");
    CullForCameraZero();
    // Spheres 0 and 2 became visible and come first; sphere 1 stays hidden but moved from band 0
    // to 1, so it follows them.
    EXPECT_EQ(CallStaticForString("CullingGroupCalls", "Report", {group}), "events 0 2 1 | v0 -1 v1");
    CullForCameraZero();
    // An identical cull changes nothing, so there are no events, but the states remain readable.
    EXPECT_EQ(CallStaticForString("CullingGroupCalls", "Report", {group}), "events | v0 -1 v1");
    EXPECT_EQ(CallStaticForString("CullingGroupCalls", "DisposeAndReport", {group}), "events |");
    EXPECT_EQ(GetCullingGroupManager().GetGroups().size(), groups);
    CullForCameraZero();
    EXPECT_EQ(CallStaticForString("CullingGroupCalls", "EventsSinceLastReport"), "events |");
}
} // namespace

namespace
{
// Installs no settings in SetUp, because the test first needs the bindings to find none.
class RenderSettingsBindingsTest : public MonoBehaviourTest
{
protected:
    static void SetUpTestSuite()
    {
        RegisterClassesOnce({{RenderSettings::kClassID, &RenderSettings::RegisterClass}});
        MonoBehaviourTest::SetUpTestSuite();
    }
};

TEST_F(RenderSettingsBindingsTest, FogOfTheLoadedSettingsOrNothing)
{
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.RenderSettings::"), 4u);
    // With no settings loaded the getters answer zero instead of raising.
    EXPECT_EQ(CallStaticForString("RenderSettingsCalls", "Fog"), "0 0 0 0");
    auto* settings = static_cast<RenderSettings*>(Object::CreateByClassID(RenderSettings::kClassID, 0, kMemBaseObject));
    ASSERT_NE(settings, nullptr);
    // Mode 1 is what the script prints as Linear; 0.5, 2 and 40 come back in the order given. The
    // colour is not part of the text.
    settings->SetFog(1, ColorRGBAf(1, 1, 1, 1), 0.5f, 2.0f, 40.0f);
    GetManagerContext().SetManager(kRenderSettingsSlot, settings);
    EXPECT_EQ(CallStaticForString("RenderSettingsCalls", "Fog"), "Linear 0.5 2 40");
    // Cleared before the delete, so the context is not left with a dangling pointer.
    GetManagerContext().SetManager(kRenderSettingsSlot, nullptr);
    DeleteSingleObject(settings);
}
} // namespace
