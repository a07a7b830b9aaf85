// The service bindings driven from script code (ServiceBindingScripts.cs):
// registration per class, the random generator, the input table, script
// logging, level loading, the application's facts, operation handles that
// are finalised without an operation, preferences across a reload of the
// store (and a store that cannot be written), resources by path, script
// data objects, compute buffers, displays and the ads bridge.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <sstream>

#include "Kits/HostOS/Core/SystemLog.h"
#include "Kits/HostOS/Device/Device.h"
#include "Kits/HostOS/Storage/UserDefaults.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Runtime/Assets/Resources/ResourceManager.h"
#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/PlatformEngine/Input/SensorInput.h"
#include "Runtime/PlatformEngine/Authorization/UserAuthorizationRequest.h"
#include "Runtime/PlatformEngine/Scripting/ScriptHostServices.h"
#include "Runtime/Player/Input/InputManager.h"

namespace
{
// Holds the shared ground for the service tests: a real InputManager sits in the manager context
// while a test runs, and most checks call a static method of the script class ServiceCalls and
// compare the text it returns. Tests that replace process-wide state, such as host services, the
// graphics device or the command line, put it back themselves, because TearDown only undoes the
// input manager.
class ServiceBindingsTest : public MonoBehaviourTest
{
protected:
    static void SetUpTestSuite()
    {
        // The class must be registered before SetUp, which creates the manager by its class ID.
        RegisterClassesOnce({{InputManager::kClassID, &InputManager::RegisterClass}});
        MonoBehaviourTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        MonoBehaviourTest::SetUp();
        m_Input = static_cast<InputManager*>(Object::CreateByClassID(InputManager::kClassID, 0, kMemBaseObject));
        m_Input->ResetToDefaults();
        // The fixture keeps ownership; TearDown deletes the manager through m_Input.
        GetManagerContext().SetManager(kInputManagerSlot, m_Input);
    }

    void TearDown() override
    {
        // The slot is emptied before the delete, so the context never points at a destroyed
        // manager.
        GetManagerContext().SetManager(kInputManagerSlot, nullptr);
        DeleteSingleObject(m_Input);
        MonoBehaviourTest::TearDown();
    }

    // The argument picks the case inside the script method, so one script method serves many
    // checks.
    static std::string Call(const char* method, const char* argument)
    {
        return CallStaticForString("ServiceCalls", method, {ScriptingStringNew(argument)});
    }

    InputManager* m_Input = nullptr;
};

// The script side supplies the names, one per line. Each must resolve to a native function, and
// the count per class must match the table.
TEST_F(ServiceBindingsTest, EachClassRegistersItsMembers)
{
    std::istringstream names(CallStaticForString("ServiceCalls", "NativeMembers"));
    std::map<std::string, int> perClass;
    for (std::string name; std::getline(names, name);)
    {
        EXPECT_NE(ScriptingLookupInternalCall(name.c_str()), nullptr) << name;
        // Cuts out what lies between the 12-character prefix and the "::". In a name starting
        // "KyvexEngine.Time::" the "::" is at 16, so 16 - 12 = 4 characters remain: "Time". A
        // nested namespace stays in the key, as with Advertisements.KyvexAdsInternal.
        ++perClass[name.substr(std::string("KyvexEngine.").size(), name.find("::") - std::string("KyvexEngine.").size())];
    }
    // Comparing whole maps makes an absent class, an extra class and a wrong count all fail.
    EXPECT_EQ(perClass, (std::map<std::string, int>{
                            {"Time", 7}, {"Random", 3}, {"Input", 15}, {"Gyroscope", 2}, {"Application", 20},
                            {"Debug", 3}, {"AsyncOperation", 1}, {"WWW", 9}, {"AssetBundle", 3},
                            {"AssetBundleCreateRequest", 2}, {"Resources", 2}, {"ScriptableObject", 3},
                            {"Coroutine", 1}, {"ComputeBuffer", 4}, {"Display", 7}, {"PlayerPrefs", 4},
                            {"Advertisements.KyvexAdsInternal", 6}}));
}

// The second number counts frames and goes on through a load (2, 3, 4). The first and last stand
// still over the load's own frame and move by 0.02 on the one after it.
TEST_F(ServiceBindingsTest, ClocksComeFromTheTimeManager)
{
    RunFrame();
    RunFrame();  // 0.02 s per frame
    m_Time->DidLoadLevel();
    EXPECT_EQ(CallStaticForString("ServiceCalls", "Clocks"), "0.02 2 0.02 0");
    RunFrame();  // the load's frame: the clocks count from the load
    EXPECT_EQ(CallStaticForString("ServiceCalls", "Clocks"), "0.02 3 0.02 0");
    RunFrame();
    EXPECT_EQ(CallStaticForString("ServiceCalls", "Clocks"), "0.04 4 0.02 0.02");
}

TEST_F(ServiceBindingsTest, BundleRequestsAndBundlesWithoutNativeObjects)
{
    EXPECT_EQ(CallStaticForString("ServiceCalls", "Requests"),
              "True True NullReferenceException '' NullReferenceException ''");
}

// Seeds the generator with a known state so that one step can be worked out by hand, then ties the
// range call to the value call.
TEST_F(ServiceBindingsTest, RandomStepsTheSharedGenerator)
{
    GlobalRandomState& state = GetGlobalRandomState();
    // A copy, not a reference: the generator is shared by the whole process, and the last line of
    // the test puts this state back.
    const GlobalRandomState saved = state;
    state = {1, 2, 3, 4};
    const float value = UnboxFloat(CallStatic("ServiceCalls", "RandomValue"));
    // One xorshift step from 1, 2, 3, 4: t = 1 ^ (1 << 11) = 2049, and the new w is 4 ^ (4 >> 19)
    // ^ 2049 ^ (2049 >> 8) = 4 ^ 0 ^ 2049 ^ 8 = 2061.
    EXPECT_EQ(state.w, 2061u);
    // The factor is the float just above 2^-23, which is 1 / (2^23 - 1) rounded to a float. The
    // value is therefore about 0.000246.
    EXPECT_EQ(value, 2061.0f * std::bit_cast<float>(0x34000001u));

    float two = 2.0f;
    // Equal bounds must give exactly that bound, whatever the generator draws. Floats are passed
    // by address, while strings elsewhere are passed as object pointers.
    EXPECT_EQ(UnboxFloat(CallStatic("ServiceCalls", "RandomRange", {&two, &two})), 2.0f);
    const GlobalRandomState before = state;
    float zero = 0.0f, one = 1.0f;
    const float range = UnboxFloat(CallStatic("ServiceCalls", "RandomRange", {&zero, &one}));
    // Rewinds the generator so that both calls use the same draw.
    state = before;
    // For bounds 0 and 1 the range is one minus the draw: the draw weighs the lower bound, so a
    // large draw lands near the minimum. Swapping the weights would change every sequence scripts
    // get from a seed.
    EXPECT_EQ(range, 1.0f - UnboxFloat(CallStatic("ServiceCalls", "RandomValue")));
    state = saved;
}

TEST_F(ServiceBindingsTest, InputTable)
{
    // No frame runs after this, so the button counts both as held and as pressed in this frame,
    // and "mouse up 0" stays false.
    m_Input->SetKeyState(323, true);  // mouse button 0 goes down this frame
    struct Case { const char* call; const char* answer; };
    // Bad key codes and button indices raise instead of answering false. There are no touches
    // here, so "touches" is 0 and both touch lookups raise.
    const Case cases[] = {
        {"key 0", "False"},
        {"key 570", "ArgumentException 'Invalid KeyCode enum.'"},
        {"key -1", "ArgumentException 'Invalid KeyCode enum.'"},
        {"key space", "False"},
        {"mouse -1", "ArgumentException 'Invalid mouse button index.'"},
        {"mouse down 7", "ArgumentException 'Invalid mouse button index.'"},
        {"mouse 0", "True"},
        {"mouse down 0", "True"},
        {"mouse up 0", "False"},
        {"touch count", "ArgumentException 'Index out of bounds.'"},
        {"touch -1", "ArgumentException 'Index out of bounds.'"},
        {"touches", "0"},
        {"axis", "0"},
        {"button", "False"},
        {"mouse present", "False"},
        {"gyro", "True"},
        {"position", "0,0,0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call("Input", c.call), c.answer) << c.call;
}

// Kept at namespace scope so that the host hook can be a lambda without captures.
bool gGyroEnabled = false;

// Covers both directions: a rate set natively is read by the script, and switching the gyroscope
// on from the script reaches the host's hook.
TEST_F(ServiceBindingsTest, TheGyroscopeIsThePlatformsOne)
{
    SetGyroRotationRateUnbiased(0.5f, -1.0f, 2.0f);
    EXPECT_EQ(Call("Input", "gyro rate"), "0.5,-1,2");
    ScriptHostServices host;
    host.setGyroEnabled = [](bool enabled) { gGyroEnabled = enabled; };
    SetScriptHostServices(host);
    EXPECT_EQ(Call("Input", "gyro on"), "on");
    EXPECT_TRUE(gGyroEnabled);
    // Default services replace the hook, and the rate below goes back to zero, so later tests see
    // neither.
    SetScriptHostServices(ScriptHostServices());
    SetGyroRotationRateUnbiased(0.0f, 0.0f, 0.0f);
}

// Levels 0, 1 and 2 each have their own mode; a level on either side of that range, here 3 and -1,
// gets the assertion mode instead of being dropped.
TEST_F(ServiceBindingsTest, ScriptLogLevelsOutsideTheTableAssert)
{
    for (int level : {3, -1, 0, 1, 2})
    {
        // A new capture for each pass, so the first entry belongs to this level.
        LogCapture log;
        CallStatic("ServiceCalls", "Log", {&level, ScriptingStringNew("logged")});
        const std::vector<CapturedLog> entries = log.Entries();
        ASSERT_FALSE(entries.empty()) << level;
        // All four modes share 0x4000. The table adds 0x400, 0x200 or 0x100 to it, and a level
        // outside the table adds 0x200000.
        const int expected = level == 0 ? 0x4400 : level == 1 ? 0x4200 : level == 2 ? 0x4100 : 0x204000;
        EXPECT_EQ(entries.front().mode, expected) << level;
    }
}

TEST_F(ServiceBindingsTest, ApplicationFacts)
{
    {
        // The inner scope ends this capture before the other facts are asked for. The scene is
        // asked for by name, and the message shows -1 as its index.
        LogCapture log;
        EXPECT_EQ(Call("Application", "missing"), "null");
        const std::vector<CapturedLog> entries = log.Entries();
        ASSERT_FALSE(entries.empty());
        EXPECT_THAT(entries.front().text,
                    ::testing::StartsWith("Scene 'Missing' (-1) couldn't be loaded because it has not been added"));
    }
    EXPECT_EQ(Call("Application", "version"), "5.2.1f1");
    EXPECT_EQ(Call("Application", "level"), "0 ''");
    EXPECT_EQ(Call("Application", "platform"), "IPhonePlayer 8 False False True");

    // The array is laid out like main's arguments, with the program name first and included in the
    // count.
    const char* const batch[] = {"player", "-batchmode"};
    SetupCommandLine(2, batch);
    EXPECT_EQ(Call("Application", "human"), "False");
    const char* const plain[] = {"player"};
    // Besides checking the other answer, this takes -batchmode off the command line for the tests
    // that follow.
    SetupCommandLine(1, plain);
    EXPECT_EQ(Call("Application", "human"), "True");

    EXPECT_EQ(Call("Application", "quit"), "quit");
    // Quitting from a script only raises a flag on the input manager, which is why the test
    // process carries on.
    EXPECT_TRUE(m_Input->quitRequested);
}

// An operation that never finishes. The constructor and destructor keep sLive equal to the number
// of live instances, so a test can see whether a handle released its operation.
class PendingRequest : public AsyncOperation
{
public:
    PendingRequest() { ++sLive; }
    ~PendingRequest() override { --sLive; }
    bool IsDone() const override { return false; }
    float GetProgress() const override { return 0.0f; }
    static inline int sLive = 0;
};

// A host that, like the real one, refuses a request while one is pending.
AsyncOperation* RequestWhilePending(int)
{
    // Never cleared, so only the first call in the process gets an operation; the test below
    // relies on being that caller.
    static bool pending = false;
    if (pending)
    {
        ErrorString("A RequestUserAuthorization is already pending.");
        // The null leaves the second script handle without an operation, which is the case under
        // test.
        return nullptr;
    }
    pending = true;
    return new PendingRequest;
}

TEST_F(ServiceBindingsTest, HandlesWithoutOperationsAreFinalisedQuietly)
{
    SetUserAuthorizationRequest(RequestWhilePending);
    LogCapture log;
    EXPECT_EQ(CallStaticForString("ServiceCalls", "RequestTwiceAndCollect"), "True True");
    const std::vector<CapturedLog> entries = log.Entries();
    // The single entry is the refusal itself; finalising the two handles must add nothing to the
    // log.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_THAT(entries.front().text, ::testing::StartsWith("A RequestUserAuthorization is already pending."));
    // A leaked operation would leave 1 here.
    EXPECT_EQ(PendingRequest::sLive, 0);  // released once, by its handle
    SetUserAuthorizationRequest(nullptr);
}

// Gives each test a preference store of its own, by booting a device whose home lies in a
// temporary folder.
class ServicePrefsTest : public ServiceBindingsTest
{
protected:
    void SetUp() override
    {
        ServiceBindingsTest::SetUp();
        hostos::Device::shutdown();
        // Drops the store held so far, so that the next use opens the one under the new home.
        hostos::UserDefaults::resetStandard();
        std::string error;
        // A failed boot is fatal here: the test body is skipped, but TearDown still runs.
        ASSERT_TRUE(hostos::Device::boot(hostos::DeviceProfile(), m_Home.file("home"), error)) << error;
    }
    void TearDown() override
    {
        hostos::UserDefaults::resetStandard();
        hostos::Device::shutdown();
        ServiceBindingsTest::TearDown();
    }
    // A member outlives TearDown, so the folder object still exists while the device shuts down.
    hostos_test::TempFolder m_Home;
};

// Without the reset between the two calls, the values could be answered from memory and prove
// nothing about the file.
TEST_F(ServicePrefsTest, ValuesSetAreReadAfterTheStoreIsReadAgain)
{
    EXPECT_EQ(Call("Prefs", "set"), "set");
    hostos::UserDefaults::resetStandard();  // as a later run: the store is read from disk
    EXPECT_EQ(Call("Prefs", "get"), "12 Grace -7 []");  // text of an integer key: empty
}

TEST_F(ServicePrefsTest, AStoreThatCannotBeWrittenIsReported)
{
    // A directory now stands at the store's file path, so opening that path for writing fails.
    std::filesystem::create_directories(hostos::UserDefaults::standard().path());  // the file's place is taken
    std::vector<std::string> logged;
    // The sink refers to the local vector, so it must be removed before the test returns.
    hostos::setSystemLogSink([&logged](const std::string& line) { logged.push_back(line); });
    // The "try" case answers false for each failed write, with one system log line apiece, while
    // the plain setter further down raises an exception.
    EXPECT_EQ(Call("Prefs", "try"), "False False");
    hostos::setSystemLogSink(nullptr);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_THAT(logged.front(), ::testing::HasSubstr("cannot write"));
    EXPECT_EQ(Call("Prefs", "set raises"), "PlayerPrefsException 'Could not store preference value'");
}

TEST_F(ServiceBindingsTest, ResourcesAreFoundByPathInAnyCase)
{
    Kyvex::GameObject& prefab = NewPlacedGameObject("Prefab");
    MonoBehaviour& part = NewBehaviour("ResourcePart", &prefab);
    // The manager lives on the stack, so its slot is cleared at the end, before it goes out of
    // scope.
    ResourceManager resources(kMemBaseObject, 0);
    resources.AddResource("Prefabs/Thing", &prefab);
    GetManagerContext().SetManager(kResourceManagerSlot, &resources);

    ScriptingObjectPtr gameObjectType = ScriptingClassGetSystemType(ScriptingFindClassInEngineImage("GameObject", 0));
    ScriptingObjectPtr partType = CallStatic("ServiceCalls", "PartType");
    // Compares object pointers: loading must return the wrapper the prefab already has, not a
    // second one.
    EXPECT_EQ(CallStatic("ServiceCalls", "Load", {ScriptingStringNew("prefabs/THING"), gameObjectType}),
              ScriptingWrapperFor(&prefab));
    // The path names the game object and the type chooses what comes back, so asking for the
    // behaviour's type gives the component on the prefab. An unknown path gives null, not an
    // exception.
    EXPECT_EQ(CallStatic("ServiceCalls", "Load", {ScriptingStringNew("PREFABS/thing"), partType}), part.GetInstance());
    EXPECT_EQ(CallStatic("ServiceCalls", "Load", {ScriptingStringNew("prefabs/other"), partType}), nullptr);
    GetManagerContext().SetManager(kResourceManagerSlot, nullptr);
}

// An object made with new earns one warning but keeps working. A script name that does not exist
// gives one error.
TEST_F(ServiceBindingsTest, ScriptDataObjectsMadeWithNewWarnAndStillWork)
{
    LogCapture log;
    EXPECT_EQ(CallStaticForString("ServiceCalls", "ScriptData"), "3 True 3 True True True");
    // 512 is 0x200, the bit that sets script log level 1 apart in the log-level test above.
    const std::vector<CapturedLog> warnings = log.WithMode(512);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings.front().text, ::testing::StartsWith("KyvexTests.SettingsAsset must be instantiated using the "
                                                             "ScriptableObject.CreateInstance method instead of new SettingsAsset."));
    const std::vector<CapturedLog> errors = log.WithMode(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors.front().text,
                ::testing::StartsWith("Instance of NoSuchScript couldn't be created because there is no script with that name."));
}

// Notes the byte size of each upload instead of sending anything to a GPU.
class RecordingComputeDevice : public TestGfxDevice
{
public:
    void SetComputeBufferData(ComputeBufferID, const void* data, size_t size) override { uploads.push_back(size); }
    std::vector<size_t> uploads;
};

TEST_F(ServiceBindingsTest, ComputeBufferDataIsCutToTheBuffer)
{
    RecordingComputeDevice device;
    SetGfxDevice(&device);
    EXPECT_EQ(Call("Buffers", "make"), "made");  // 4 elements of 4 bytes
    Call("Buffers", "10 bytes");
    Call("Buffers", "too many");
    Call("Buffers", "null");
    // The buffer holds 16 bytes. Ten bytes are cut to two whole elements, 10 / 4 = 2 and 2 * 4 =
    // 8; too much data is cut to 16; null uploads nothing, so three calls leave two entries.
    EXPECT_EQ(device.uploads, (std::vector<size_t>{8, 16}));
    EXPECT_EQ(Call("Buffers", "release"), "released");
    EXPECT_EQ(Call("Buffers", "after release"), "NullReferenceException 'GetRef'");
    // The device is a local object, so it is taken out before it is destroyed. The buffer was
    // released while the device was still in place.
    SetGfxDevice(nullptr);
}

TEST_F(ServiceBindingsTest, DisplaysComeFromTheHost)
{
    // Without host hooks the sizes are zero and the buffers are reported as absent.
    EXPECT_EQ(CallStaticForString("ServiceCalls", "Displays"), "0x0 0x0 False 0,0,0 1");
    ScriptHostServices host;
    // A null handle stands for the main display. Any other handle gives width 1, so a wrong handle
    // would show up in the text.
    host.displaySystemSize = [](void* display, int* width, int* height) {
        *width = display ? 1 : 640;
        *height = 480;
    };
    // Rendered at three quarters of the display.
    host.displayRenderingSize = [](void* display, int* width, int* height) {
        *width = display ? 1 : 480;
        *height = 360;
    };
    // Any non-null colour pointer will do, so the out-parameter's own address is used; it turns
    // the False above into True.
    host.displayRenderBuffers = [](void*, void** color, void**) { *color = color; };
    SetScriptHostServices(host);
    EXPECT_EQ(CallStaticForString("ServiceCalls", "Displays"), "640x480 480x360 True 0,0,0 1");
    SetScriptHostServices(ScriptHostServices());
}

TEST_F(ServiceBindingsTest, NoAdIsEverShown)
{
    EXPECT_EQ(CallStaticForString("ServiceCalls", "Ads"), "False False");
}
}
