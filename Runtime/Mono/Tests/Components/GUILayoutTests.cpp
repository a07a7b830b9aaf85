// The automatic layout, sliders, scrollbars, scroll areas and windows of the
// script-facing GUI over the real engine, driven by the case tables of
// GUILayoutScripts.cs: they build layout trees, run layout passes inside a
// GUI pass opened here, or queue events through the frame's dispatch
// (GUIDriver, registered here) to LayoutProbe behaviours playing the
// table's scene. The screen is 2048 x 1536.
#include <fstream>
#include <iterator>

#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/Tests/Components/GUIScriptTestSupport.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/Text/TextRenderingModule.h"

namespace
{
void GUIDriver_Dispatch(int type, float x, float y, float dx, float dy)
{
    InputEvent event;
    event.type = type;
    event.mousePosition[0] = x;
    event.mousePosition[1] = y;
    event.delta[0] = dx;
    event.delta[1] = dy;
    GetGUIEventManager().QueueEvent(event);
    GetPlayerLoopHooks().slots[kHookGUIProcessEvents]();
    GetGUIEventManager().Clear();
}

void GUIDriver_Repaint() { GetPlayerLoopHooks().slots[kHookGUIRepaint](); }

void GUIDriver_SetFixedSize(ScriptingObjectPtr style, float width, float height)
{
    GUIStyle& native = *ManagedNativePointer<GUIStyle>(style);
    native.fixedWidth = width;
    native.fixedHeight = height;
}

class LargeScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 2048; }
    int GetHeight() const override { return 1536; }
};

class GUILayoutTest : public GUIScriptTest
{
protected:
    static void SetUpTestSuite()
    {
        // The text module's generators (for wrapped text) make meshes.
        RegisterClassesOnce({{Kyvex::Material::kClassID, &Kyvex::Material::RegisterClass}, {Mesh::kClassID, &Mesh::RegisterClass}});
        GUIScriptTest::SetUpTestSuite();
        static bool registered = false;
        if (registered)
            return;
        registered = true;
        ScriptingAddInternalCalls("KyvexTests.GUIDriver::", {{"Dispatch", SCRIPTING_BINDING(GUIDriver_Dispatch)},
                                                              {"Repaint", SCRIPTING_BINDING(GUIDriver_Repaint)},
                                                              {"SetFixedSize", SCRIPTING_BINDING(GUIDriver_SetFixedSize)}});
    }

    void SetUp() override
    {
        GUIScriptTest::SetUp();
        SetScreenManagerFactory([]() -> ScreenManager* { return new LargeScreen(); });
        InitScreenManager();
    }

    void TearDown() override
    {
        CallStatic("GUILayoutCases", "Reset");
        DestroyMade();
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
        GUIScriptTest::TearDown();
    }

    MonoBehaviour& NewProbe(const char* name)
    {
        Kyvex::GameObject& gameObject = NewGameObject(true);
        gameObject.SetName(name);
        return NewBehaviour("LayoutProbe", &gameObject);
    }

    // A table run by a probe's scenes through the dispatch.
    std::string Played(const char* table)
    {
        NewProbe("Probe");
        return CallStaticForString("GUILayoutCases", table);
    }

    static int LiveTrees() { return UnboxInt(CallStatic("GUILayoutCases", "LiveTrees")); }
};
}

TEST_F(GUILayoutTest, OptionsAndEntries) { EXPECT_EQ(CallStaticForString("GUILayoutCases", "OptionsAndEntries"), ""); }

TEST_F(GUILayoutTest, GroupsCollapseMarginsShareSurplusAndRound) { EXPECT_EQ(CallStaticForString("GUILayoutCases", "Groups"), ""); }

TEST_F(GUILayoutTest, ScrollGroupsKeepTheirContentsSize) { EXPECT_EQ(CallStaticForString("GUILayoutCases", "ScrollGroups"), ""); }

TEST_F(GUILayoutTest, TheLayoutUtilityBuildsWalksAndPlacesTrees)
{
    Pass pass;
    GetGUIState().pixelsPerPoint = 2;
    EXPECT_EQ(CallStaticForString("GUILayoutCases", "LayoutUtility"), "");
}

TEST_F(GUILayoutTest, AWindowsFunctionRunsInItsSkinAndItsFixedLayout)
{
    Pass pass;
    EXPECT_EQ(CallStaticForString("GUILayoutCases", "Windows"), "");
}

TEST_F(GUILayoutTest, WrappedTextIsAsHighAsItsPlacedWidthNeeds)
{
    UseLiberationSans();
    EXPECT_EQ(CallStaticForString("GUILayoutCases", "WrappedText"), "");
    CleanupTextRenderingModule();
}

TEST_F(GUILayoutTest, SlidersDragPageAndRepeatOnTheirClock) { EXPECT_EQ(Played("Sliders"), ""); }

TEST_F(GUILayoutTest, ScrollbarArrowsStepAndRepeat) { EXPECT_EQ(Played("Scrollbars"), ""); }

TEST_F(GUILayoutTest, ScrollAreasShowBarsClampAndScrollWithTheWheel) { EXPECT_EQ(Played("ScrollAreas"), ""); }

TEST_F(GUILayoutTest, LayoutScrollViewsShowBarsWhereTheirContentExceedsTheView)
{
    EXPECT_EQ(Played("LayoutScrollViews"), "");
}

// The first behaviour asks for one rectangle more after the layout event:
// the argument error names the mismatch, its tree keeps what the layout
// event made, and the second behaviour still gets the event.
TEST_F(GUILayoutTest, ARequestTheLayoutEventDidNotMakeRaisesAndTheNextBehaviourRuns)
{
    CallStatic("GUILayoutCases", "PlayMismatch");
    MonoBehaviour& first = NewProbe("First");
    NewProbe("Second");
    LogCapture log;
    gSteps.clear();
    GUIDriver_Dispatch(InputEvent::kMouseDown, 300, 300, 0, 0);
    const auto exceptions = log.WithMode(kScriptingLogException);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].text.find("ArgumentException"), std::string::npos) << exceptions[0].text;
    EXPECT_NE(exceptions[0].text.find("request 1 of a group that holds only 1 entries, in a MouseDown event"), std::string::npos)
        << exceptions[0].text;
    EXPECT_EQ(exceptions[0].instanceID, first.GetInstanceID());
    EXPECT_NE(Joined(gSteps).find("Second MouseDown"), std::string::npos) << Joined(gSteps);
    int firstID = first.GetInstanceID();
    EXPECT_EQ(UnboxInt(CallStatic("GUILayoutCases", "OwnerTreeEntries", {&firstID})), 1);
}

// A behaviour's tree goes when it leaves the GUI, a window's when the window
// goes: a scene of a layout script with a window made and unloaded 100
// times keeps one tree (the window's, until a layout pass no longer
// declares it).
TEST_F(GUILayoutTest, LayoutTreesGoWithTheirBehavioursAndWindows)
{
    uint8_t withWindow = 1;
    CallStatic("GUILayoutCases", "PlayLayoutAndWindow", {&withWindow});
    const int before = LiveTrees();
    for (int load = 0; load < 100; ++load)
    {
        Kyvex::GameObject& scene = NewGameObject(true);
        NewBehaviour("LayoutProbe", &scene);
        GUIDriver_Dispatch(InputEvent::kMouseDown, 10, 10, 0, 0);
        GUIDriver_Repaint();
        ASSERT_EQ(LiveTrees(), before + 2) << "load " << load << ": the behaviour's and the window's";
        DestroyObjectWithChecks(&scene);
        ASSERT_EQ(LiveTrees(), before + 1) << "unload " << load;
    }
    withWindow = 0;
    CallStatic("GUILayoutCases", "PlayLayoutAndWindow", {&withWindow});
    MonoBehaviour& behaviour = NewProbe("NoWindow");
    GUIDriver_Repaint();
    EXPECT_EQ(LiveTrees(), before + 1) << "the window went: only the behaviour's tree";
    behaviour.SetEnabled(false);
    EXPECT_EQ(LiveTrees(), before) << "a disabled behaviour leaves the GUI";
}
