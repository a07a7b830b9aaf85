// The app's C# case tables (KyvexAppTests), each in a child process with an
// engine of its own over the case data (see
// Classes/App/Testing/PlayerCaseTables.h), against one loopback catalog service started for
// the whole run (App/Tests/Service/catalog_service.py): its address reaches
// the app through KYVEX_APP_SERVER, its folder (served files, request log)
// the tables through KYVEX_APP_TEST_SERVICE. The AR camera films the
// printed page's fixture (KYVEX_APP_TEST_PAGE), the video pages play a
// test movie (KYVEX_APP_TEST_VIDEO), and KyvexAppTests.Probe reads and sets
// what scripts cannot.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Classes/App/Testing/PlayerCaseTables.h"
#include "Kits/Tracking/ScriptEntryPoints.h"
#include "Runtime/Foundation/Testing/BuildTreePath.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/PlatformEngine/Screen/ScreenManagerIPhone.h"

namespace
{
class CatalogServiceEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        char folder[] = "/tmp/kyvex-app-service-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = folder;
        const std::string script = BuildTreePath(KYVEX_APP_SERVICE_SCRIPT);
        m_Server = fork();
        ASSERT_GE(m_Server, 0);
        if (m_Server == 0)
        {
            execlp("python3", "python3", script.c_str(), "--folder", folder, "--limit", "600", nullptr);
            std::_Exit(127);
        }
        // The server writes its port once it listens (30 s at most, for a loaded machine).
        const std::string portFile = m_Folder + "/port";
        for (int i = 0; i < 300 && !std::filesystem::exists(portFile); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ifstream port(portFile);
        std::string number;
        ASSERT_TRUE(std::getline(port, number)) << "the catalog service did not start";
        setenv("KYVEX_APP_SERVER", ("127.0.0.1:" + number).c_str(), 1);
        setenv("KYVEX_APP_TEST_SERVICE", m_Folder.c_str(), 1);
        setenv("KYVEX_APP_TEST_BUNDLES", BuildTreePath(KYVEX_APP_TEST_BUNDLES).c_str(), 1);
        setenv("KYVEX_APP_TEST_PAGE", BuildTreePath(KYVEX_APP_PAGE_FIXTURE).c_str(), 1);
        setenv("KYVEX_APP_TEST_VIDEO", BuildTreePath(KYVEX_APP_VIDEO_FIXTURE).c_str(), 1);
        // Each table's child process takes this over.
        KyvexTrackingSetCameraFrames((BuildTreePath(KYVEX_APP_PAGE_FIXTURE) + "/frames").c_str());
    }

    void TearDown() override
    {
        if (m_Server > 0)
        {
            kill(m_Server, SIGTERM);
            waitpid(m_Server, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

private:
    pid_t m_Server = -1;
    std::string m_Folder;
};

testing::Environment* const g_Service = testing::AddGlobalTestEnvironment(new CatalogServiceEnvironment);

// Whether a collider takes part in the physics scene (scripts can only set it).
uint8_t Probe_ColliderEnabled(ScriptingObjectPtr collider)
{
    return ScriptingGetNativeReceiver<Collider>(collider).GetEnabled();
}

// Tags a game object as the main camera's (scripts cannot set tags).
void Probe_TagAsMainCamera(ScriptingObjectPtr gameObject)
{
    constexpr uint16_t kMainCameraTag = 5;  // the engine's built-in "MainCamera"
    ScriptingGetNativeReceiver<Kyvex::GameObject>(gameObject).SetTag(kMainCameraTag);
}

// Tags an object with one of the engine's built-in tags, by number.
void Probe_Tag(ScriptingObjectPtr gameObject, int tag)
{
    ScriptingGetNativeReceiver<Kyvex::GameObject>(gameObject).SetTag(uint16_t(tag));
}

// The screen orientation scripts asked for last (the screen turns later, with the host).
int Probe_RequestedOrientation() { return GetScreenState().requestedOrientation; }

void AddProbe()
{
    ScriptingAddInternalCall("KyvexAppTests.Probe::RequestedOrientation", SCRIPTING_BINDING(Probe_RequestedOrientation));
    ScriptingAddInternalCall("KyvexAppTests.Probe::ColliderEnabled", SCRIPTING_BINDING(Probe_ColliderEnabled));
    ScriptingAddInternalCall("KyvexAppTests.Probe::TagAsMainCamera", SCRIPTING_BINDING(Probe_TagAsMainCamera));
    ScriptingAddInternalCall("KyvexAppTests.Probe::Tag", SCRIPTING_BINDING(Probe_Tag));
}

class AppCaseTest : public testing::Test
{
protected:
    static void Table(const char* table)
    {
        ExpectCaseTableHolds({BuildTreePath(KYVEX_APP_CASE_BUNDLE), "KyvexAppTests.dll", "KyvexAppTests", AddProbe},
                             table);
    }
};

TEST_F(AppCaseTest, PreferencesPathsSizesAndDigests) { Table("PreferenceCases"); }
TEST_F(AppCaseTest, CatalogQueriesBindTheirValues) { Table("CatalogCases"); }
TEST_F(AppCaseTest, DebugConsoleKeepsTheNewestLines) { Table("ConsoleCases"); }
TEST_F(AppCaseTest, OverlaysAndTheirTimers) { Table("OverlayCases"); }
TEST_F(AppCaseTest, WorkerThreadsAndMainThreadQueues) { Table("ThreadingCases"); }
TEST_F(AppCaseTest, SocketDownloads) { Table("DownloadCases"); }
TEST_F(AppCaseTest, ServiceRequestsAndReplies) { Table("ServiceCases"); }
TEST_F(AppCaseTest, SceneNavigationAndBundles) { Table("NavigationCases"); }
TEST_F(AppCaseTest, EventsGoToTheAnalyticsClient) { Table("AnalyticsCases"); }
TEST_F(AppCaseTest, TrackedPagesShowTheirContent) { Table("PageHandlerCases"); }
TEST_F(AppCaseTest, PageAudioAndMultiTargetContent) { Table("PageContentCases"); }
TEST_F(AppCaseTest, ArCameraDataSetsAndGyroCamera) { Table("ArCameraCases"); }
TEST_F(AppCaseTest, OpeningItemsByKindAndFileState) { Table("OpeningCases"); }
TEST_F(AppCaseTest, ScannedCodesAndTheCameraPreview) { Table("ScanningCases"); }
TEST_F(AppCaseTest, VideoPagesPlayWhileInView) { Table("VideoPageCases"); }
TEST_F(AppCaseTest, SnapPagerSnapsToTheNearestPage) { Table("PagerCases"); }
TEST_F(AppCaseTest, TutorialPagesAndTheirEnd) { Table("TutorialCases"); }
TEST_F(AppCaseTest, CatalogAndContentScreens) { Table("ScreenCases"); }
TEST_F(AppCaseTest, JsonTreeAndParser) { Table("JsonTreeCases"); }
TEST_F(AppCaseTest, JsonTextAndBinaryForms) { Table("JsonFormCases"); }
TEST_F(AppCaseTest, WeatherPanelAndMapMarkers) { Table("WeatherCases"); }
TEST_F(AppCaseTest, GuiDrawingAndTouchLines) { Table("GuiDrawCases"); }
TEST_F(AppCaseTest, ChartAndDataExplorerPanels) { Table("ChartCases"); }
TEST_F(AppCaseTest, StripScrollAndGarbageTicker) { Table("StripCases"); }
TEST_F(AppCaseTest, InteractiveSceneBehaviours) { Table("SceneBehaviourCases"); }
TEST_F(AppCaseTest, WebPageScreenOverTheWebViewKit) { Table("WebPageCases"); }
TEST_F(AppCaseTest, PushRegistrationAndNotifications) { Table("PushCases"); }
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
