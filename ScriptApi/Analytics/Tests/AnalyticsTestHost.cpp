// The analytics assembly's script classes in the embedded runtime, over the
// real cloud services and settings: C# case tables (KyvexAnalyticsTests.dll)
// drive CloudService, CloudServiceAdapter and KyvexAnalyticsManager, and
// look at the native side through the probe bindings below.
#include <gtest/gtest.h>

#include <fstream>

#include "Kits/HostOS/Device/AdvertisingIdentifierManager.h"
#include "Kits/HostOS/Device/Device.h"
#include "Kits/HostOS/Storage/Bundle.h"
#include "Runtime/CloudWebServices/Bindings/CloudServiceBindings.h"
#include "Runtime/CloudWebServices/Service/CloudWebServicesManager.h"
#include "Runtime/CloudWebServices/Tests/CloudTestSupport.h"
#include "Runtime/Files/Host/HostFolders.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Testing/BuildTreePath.h"
#include "Runtime/Foundation/Threads/MainThreadTasks.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingAssemblies.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/Testing/ManagedCaseTables.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/ManagerClasses.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Platform/Device/DeviceInfo.h"
#include "Runtime/ServiceSettings/AnalyticsManagerBindings.h"
#include "Runtime/ServiceSettings/KyvexAdsSettings.h"
#include "Runtime/ServiceSettings/KyvexAnalyticsManager.h"

// The collector scans stacks conservatively and keeps its memory until the
// process ends: no fake stacks, no leak checks.
extern "C" const char* __asan_default_options()
{
    // AddressSanitizer calls this function by name while it starts up, before main and before most
    // static objects exist, so it keeps C linkage and returns a plain literal. Options given in
    // the environment still override these.
    return "detect_leaks=0:detect_stack_use_after_return=0";
}

namespace
{
using namespace cloud_test;

// The test that runs a table: the probes reach its objects.
class AnalyticsScriptTest;
// The probes are free functions without a test argument, so they reach the fixture through this
// pointer. It is set as the last step of SetUp and cleared first in TearDown; the probes that use
// it do not test it for null, so they may be called only while a table runs.
AnalyticsScriptTest* gRunning = nullptr;

ScriptingImagePtr LoadManagedAssembly(const char* fileName)
{
    return LoadTestAssembly(BuildTreePath(KYVEX_MANAGED_DIR), fileName);
}

// Declared ahead because the environment registers the probes, while their bodies need the
// complete fixture class that comes after it.
void RegisterProbeBindings();

class AnalyticsRuntimeEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // The classes are entered before InitializeClassRegistry runs. The fixture later makes the
        // manager and the two settings objects by class ID, so a class used that way has to be
        // entered here.
        RegisterManagerClasses();
        RegisterManagerClassInfos();
        CloudWebServicesManager::RegisterClass();
        KyvexAdsSettings::RegisterClass();
        KyvexAnalyticsManager::RegisterClass();
        InitializeClassRegistry();
        SetAdsSettingsEnabledQuery(AreKyvexAdsSettingsEnabled);

        // A fatal assertion leaves SetUp at once, so no binding is registered and no assembly
        // loaded when the runtime did not start.
        ASSERT_TRUE(ScriptingStartRuntime(BuildTreePath(KYVEX_MANAGED_DIR)));
        RegisterAllInternalCalls();
        RegisterCloudServiceBindings();
        RegisterAnalyticsManagerBindings();
        // The probes go in with the engine's own bindings, before the test assembly is loaded and
        // before any table can call one.
        RegisterProbeBindings();
        ScriptingImagePtr engine = LoadManagedAssembly("KyvexEngine.dll");
        ScriptingImagePtr analytics = LoadManagedAssembly("KyvexEngine.Analytics.dll");
        ScriptingImagePtr tests = LoadManagedAssembly("KyvexAnalyticsTests.dll");
        ScriptingSetLoadedImages({engine, analytics, tests});
        ASSERT_TRUE(ScriptingBindEngineImage(engine));
    }
    // The runtime is left running: it cannot restart.
};

// The variable exists for its initializer: it hands the environment to the test framework during
// static initialization, ahead of RUN_ALL_TESTS. The framework owns the object from then on and
// deletes it, so nothing here may.
testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new AnalyticsRuntimeEnvironment);

// Runs one case table per test. The managed runtime is shared by the whole process, but the cloud
// manager is made anew for each test, so handlers and reference counts held by one table's manager
// do not reach the next.
class AnalyticsScriptTest : public CloudTest
{
public:
    void SetUp() override
    {
        CloudTest::SetUp();
        // The second folder is the home under the test's temporary directory; Probe_PersistentPath
        // answers with "home/Documents" below it, so the two names must change together.
        SetHostFolders("", Temp("home"));
        manager = static_cast<CloudWebServicesManager*>(
            Object::CreateByClassID(CloudWebServicesManager::kClassID, 0, kMemBaseObject));
        GetManagerContext().SetManager(kCloudWebServicesManagerSlot, manager);
        gRunning = this;
    }
    void TearDown() override
    {
        // Cleared before the manager is deleted, so no probe can reach a manager that is being
        // taken down.
        gRunning = nullptr;
        DeleteSingleObject(manager);
        // Settings exist only when a table asked for them through a probe, so either slot may be
        // empty here.
        for (int slot : {kAdsSettingsSlot, kAnalyticsManagerSlot})
            if (Object* settings = GetManagerContext().GetManager(slot))
                DeleteSingleObject(settings);
        // The framework switch, the booted device and the cached device facts belong to the
        // process and would outlast the test. The caches are reset after the device is shut down,
        // so nothing is read back from the old one.
        hostos::setFrameworkAvailable(hostos::kAdSupportFrameworkPath, false);
        hostos::Device::shutdown();
        ResetDeviceInfoCaches();
        // Checked after the manager is gone, so what its deletion sets off counts as well.
        EXPECT_FALSE(ScriptedPlatform::offMainThread);
        CloudTest::TearDown();
    }

    // Runs KyvexAnalyticsTests.<suite>.Run(); its report, empty when every case held.
    static std::string RunCaseTable(const char* suite)
    {
        // The tests compare this report with an empty string, so a failing table prints its own
        // account of the cases that did not hold.
        return RunManagedCaseTable("KyvexAnalyticsTests.dll", "KyvexAnalyticsTests", suite);
    }

    // The settings object of the slot, made when missing; null removes it.
    template<class T>
    T* Settings(int slot, bool present)
    {
        // The cast is unchecked: the slot and T must belong together, as kAdsSettingsSlot does
        // with KyvexAdsSettings.
        T* settings = static_cast<T*>(GetManagerContext().GetManager(slot));
        if (!present)
        {
            DeleteSingleObject(settings);
            return nullptr;
        }
        // An object already in the slot is reused, so a second call from the same table changes
        // its fields in place.
        if (settings == nullptr)
        {
            settings = static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
            GetManagerContext().SetManager(slot, settings);
        }
        return settings;
    }

    std::string Path(const std::string& name) const { return Temp(name); }
    static std::string LastLogged()
    {
        // An empty log gives an empty string, because back() on an empty vector is undefined.
        const std::vector<std::string> logged = Logged();
        return logged.empty() ? std::string() : logged.back();
    }

    CloudWebServicesManager* manager = nullptr;
};

// Probes: KyvexAnalyticsTests.Probe's static members.
int Probe_RefCount(int type)
{
    CloudServiceHandler* handler = gRunning->manager->FindHandler(type);
    // -1 tells a missing handler apart from one whose count has dropped to 0.
    return handler ? handler->GetRefCount() : -1;
}

uint8_t Probe_IsInitialized(int type)
{
    CloudServiceHandler* handler = gRunning->manager->FindHandler(type);
    // A missing handler also answers 0; Probe_RefCount tells the two cases apart.
    return handler != nullptr && handler->IsInitialized();
}

int64_t Probe_Handle(ScriptingObjectPtr service)
{
    // The address serves as an identity: two services with equal numbers share one handler, and a
    // service without a handler gives 0.
    return int64_t(reinterpret_cast<intptr_t>(GetCloudServiceHandler(service)));
}

ScriptingStringPtr Probe_LastLog()
{
    return ScriptingStringNew(AnalyticsScriptTest::LastLogged().c_str());
}

ScriptingStringPtr Probe_PersistentPath()
{
    return ScriptingStringNew(gRunning->Path("home/Documents").c_str());
}

// One frame: each running service's worker settled, then the cloud hook.
void Probe_Frame()
{
    // Draining a scheduler can post main-thread tasks, and those can give the schedulers new work,
    // so the two alternate four times before the hook runs. The second round does the same for
    // work the hook itself started. One call therefore drains up to eight times and runs the hook
    // twice.
    for (int round = 0; round < 2; ++round)
    {
        for (int settle = 0; settle < 4; ++settle)
        {
            // The list is fetched again on each pass, and the main-thread tasks run outside this
            // loop, so a task that starts or ends a service does not change the list while it is
            // being walked.
            for (CloudServiceHandler* handler : gRunning->manager->GetUpdateList())
                DrainScheduler(handler->GetScheduler());
            RunMainThreadTasks();
        }
        UpdateCloudWebServices();
    }
}

int Probe_QueuedReleases()
{
    return int(QueuedCloudServiceHandlerReleaseCount());
}

void Probe_QuitPlayer()
{
    // Only the quit callbacks run; the process and the runtime go on, and the table can look at
    // its services afterwards.
    RunGlobalCallbacks(GlobalCallbacks::kPlayerQuit);
}

int Probe_LiveDownloads()
{
    return int(ScriptedPlatform::live.size());
}

ScriptingStringPtr Probe_LiveUrl(int index)
{
    // The index is a position in the live list, not a lasting ID, so it must be looked up again
    // once the list changes. at() throws for an index past the end, and for a negative one too,
    // since -1 becomes the largest size_t.
    return ScriptingStringNew(ScriptedPlatform::live.at(size_t(index))->GetUrl().c_str());
}

// The request header's value, "" when the request has none.
ScriptingStringPtr Probe_LiveHeader(int index, ICallString name)
{
    const WWWHeaders& headers = ScriptedPlatform::live.at(size_t(index))->headers;
    // find leaves the request's headers as they are, where operator[] would add an empty entry. A
    // header with an empty value and a missing one look alike to the table.
    auto found = headers.find(name.ToUTF8());
    return ScriptingStringNew(found == headers.end() ? "" : found->second.c_str());
}

void Probe_AnswerDownload(int index, ICallString headerText, ICallString error, ICallString body)
{
    ScriptedPlatform::live.at(size_t(index))->Answer(headerText.ToUTF8(), error.ToUTF8(), body.ToUTF8());
}

// 0: no ads settings; 1: disabled; 2: enabled.
void Probe_SetAdsSettings(int state)
{
    // State 0 makes Settings remove the object and return null, which skips the assignment. State
    // 1 keeps or makes the object and stores false, and state 2 stores true.
    if (KyvexAdsSettings* settings = gRunning->Settings<KyvexAdsSettings>(kAdsSettingsSlot, state != 0))
        settings->m_Enabled = state == 2;
}

// A null identifier: the platform has no advertising service (as for the
// whole process: no identifier of an earlier case is left cached).
void Probe_SetPlatformAdvertising(ICallString identifier, uint8_t tracking)
{
    // Only a null identifier switches the framework off; an empty string still counts as an
    // identifier.
    hostos::setFrameworkAvailable(hostos::kAdSupportFrameworkPath, !identifier.IsNull());
    if (identifier.IsNull())
    {
        // Reset after the framework is switched off, so the next query is answered from the new
        // state.
        ResetDeviceInfoCaches();
        return;
    }
    hostos::AdvertisingIdentifierManager::sharedManager()->setAdvertisingIdentifier(identifier.ToUTF8());
    hostos::AdvertisingIdentifierManager::sharedManager()->setAdvertisingTrackingEnabled(tracking != 0);
}

// A null event URL removes the analytics settings.
void Probe_SetAnalyticsSettings(uint8_t enabled, uint8_t testMode, ICallString eventUrl, ICallString configUrl)
{
    KyvexAnalyticsManager* settings =
        gRunning->Settings<KyvexAnalyticsManager>(kAnalyticsManagerSlot, !eventUrl.IsNull());
    // Null here means the settings were just removed, and there is nothing to fill in.
    if (settings == nullptr)
        return;
    settings->m_Enabled = enabled != 0;
    settings->m_TestMode = testMode != 0;
    settings->m_TestEventUrl = eventUrl.ToUTF8();
    settings->m_TestConfigUrl = configUrl.ToUTF8();
}

// Boots the headless device; its vendor identifier.
ScriptingStringPtr Probe_BootDevice()
{
    hostos::DeviceProfile profile;
    std::string error;
    const std::string home = gRunning->Path("device");
    // The stream is a temporary, destroyed at the end of this statement; that flushes and closes
    // the file before loadFile opens it. A named stream would still hold the text in its buffer.
    std::ofstream(home + ".profile") << "model = iPhone7,2\nsystemName = iPhone OS\nsystemVersion = 8.2\n";
    // Boot is tried only when the profile loaded, so the error text comes from the step that
    // failed. It goes back as the result, where the table sees it in place of an identifier.
    if (!profile.loadFile(home + ".profile", error) || !hostos::Device::boot(profile, home, error))
        return ScriptingStringNew(("boot failed: " + error).c_str());
    return ScriptingStringNew(hostos::Device::currentOrNull()->identifierForVendor().c_str());
}

void RegisterProbeBindings()
{
// One name yields both sides: KYVEX_PROBE(RefCount) binds "KyvexAnalyticsTests.Probe::RefCount" to
// Probe_RefCount. A new probe needs a line below, or the script's call finds no native function.
#define KYVEX_PROBE(member) \
    ScriptingAddInternalCall("KyvexAnalyticsTests.Probe::" #member, SCRIPTING_BINDING(Probe_##member))
    KYVEX_PROBE(RefCount);
    KYVEX_PROBE(IsInitialized);
    KYVEX_PROBE(Handle);
    KYVEX_PROBE(LastLog);
    KYVEX_PROBE(PersistentPath);
    KYVEX_PROBE(Frame);
    KYVEX_PROBE(QueuedReleases);
    KYVEX_PROBE(QuitPlayer);
    KYVEX_PROBE(LiveDownloads);
    KYVEX_PROBE(LiveUrl);
    KYVEX_PROBE(LiveHeader);
    KYVEX_PROBE(AnswerDownload);
    KYVEX_PROBE(SetAdsSettings);
    KYVEX_PROBE(SetPlatformAdvertising);
    KYVEX_PROBE(SetAnalyticsSettings);
    KYVEX_PROBE(BootDevice);
#undef KYVEX_PROBE
}
}

// The argument is the name of a C# class in the test assembly, looked up at run time, so a renamed
// table shows up only when its test runs.
TEST_F(AnalyticsScriptTest, ServicesOfOneTypeShareOneHandler) { EXPECT_EQ(RunCaseTable("SharingCases"), ""); }
TEST_F(AnalyticsScriptTest, UnknownServiceTypesGetNoHandler) { EXPECT_EQ(RunCaseTable("ServiceTypeCases"), ""); }
TEST_F(AnalyticsScriptTest, NullArgumentsAndFiles) { EXPECT_EQ(RunCaseTable("ArgumentCases"), ""); }
TEST_F(AnalyticsScriptTest, FoldersAndTheNamesInThem) { EXPECT_EQ(RunCaseTable("FolderCases"), ""); }
TEST_F(AnalyticsScriptTest, PlayerQuitSparesTheEditorService) { EXPECT_EQ(RunCaseTable("QuitCases"), ""); }
TEST_F(AnalyticsScriptTest, ACollectedServiceIsReleasedAtTheNextFrame) { EXPECT_EQ(RunCaseTable("FinalizerCases"), ""); }
TEST_F(AnalyticsScriptTest, DownloadsReportToTheirCallbackObject) { EXPECT_EQ(RunCaseTable("DownloadCases"), ""); }
TEST_F(AnalyticsScriptTest, AnalyticsSettingsAndIdentifiers) { EXPECT_EQ(RunCaseTable("SettingsCases"), ""); }
TEST_F(AnalyticsScriptTest, TheAdapterDrivesTheAnalyticsService) { EXPECT_EQ(RunCaseTable("AdapterCases"), ""); }

// The analytics client over a fake cloud service, fake device facts and a fake clock.
TEST_F(AnalyticsScriptTest, JsonKeepsOrderAndWholeNumbersAndReportsBadText) { EXPECT_EQ(RunCaseTable("JsonCases"), ""); }
TEST_F(AnalyticsScriptTest, StoreGettersAndSavingWrites) { EXPECT_EQ(RunCaseTable("StoreCases"), ""); }
TEST_F(AnalyticsScriptTest, APersistedStoreLivesInTheServiceFolder) { EXPECT_EQ(RunCaseTable("PersistedStoreCases"), ""); }
TEST_F(AnalyticsScriptTest, ConfigurationMembersAndTheirRanges) { EXPECT_EQ(RunCaseTable("ConfigCases"), ""); }
TEST_F(AnalyticsScriptTest, CustomEventLimitsAndTheHourlyWindow) { EXPECT_EQ(RunCaseTable("CustomEventCases"), ""); }
TEST_F(AnalyticsScriptTest, StartUpResultsAndUnsupportedPlatforms) { EXPECT_EQ(RunCaseTable("StartUpCases"), ""); }
TEST_F(AnalyticsScriptTest, SessionsAcrossPausesAndLaunches) { EXPECT_EQ(RunCaseTable("SessionCases"), ""); }
TEST_F(AnalyticsScriptTest, DeviceInformationWhenATrackedPropertyChanges) { EXPECT_EQ(RunCaseTable("DeviceInfoCases"), ""); }
TEST_F(AnalyticsScriptTest, ConfigurationDownloadAndTheDispatcher) { EXPECT_EQ(RunCaseTable("ConfigDownloadCases"), ""); }
TEST_F(AnalyticsScriptTest, OneActivityAFrame) { EXPECT_EQ(RunCaseTable("TrackerCases"), ""); }
