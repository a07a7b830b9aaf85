#include "Runtime/Player/Tests/Startup/StartupTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Tools/DataBuilder/DataDescription.h"

// Test programs that link the camera module (the host's) get its real
// graphics settings; the others get the stand-in below.
#ifndef KYVEX_TESTS_LINK_CAMERA_MODULE
#define KYVEX_TESTS_LINK_CAMERA_MODULE 0
#endif

namespace
{
// The graphics settings belong to the camera module, which the player core
// does not link; this field-less manager takes their slot in the tests.
class TestGraphicsSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = 30;
    using GlobalGameManager::GlobalGameManager;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass()
    {
        RegisterClassAfterBase<TestGraphicsSettings, GlobalGameManager>("GraphicsSettings", false);
    }
};
} // namespace

std::string MainDataDescription(const std::string& extra, bool withQualitySettings, const std::string& fileOptions,
                                const std::string& startupMethods)
{
    std::string text =
        "file mainData" + fileOptions + "\n"
        "object 1 129 PlayerSettings\nend\n"
        "object 2 13 InputManager\nend\n"
        "object 3 30 GraphicsSettings\nend\n"
        "object 4 300 RuntimeInitializeOnLoadManager\n" + startupMethods + "end\n"
        "object 5 141 BuildSettings\n"
        "  string[] scenes \"Assets/Scenes/Intro.kyvex\" \"Assets/Scenes/Forest.kyvex\"\n"
        "end\n";
    if (withQualitySettings)
        text += "object 6 47 QualitySettings\n  int m_CurrentQuality 0 flags 0x800\nend\n";
    return text + extra;
}

void StartupTest::SetUp()
{
    GTEST_FLAG_SET(death_test_style, "fast");
    if (!GetFileSystem())
        CreateFileSystem();  // the player's runtime start makes it; the test runtime does not
    char pattern[] = "/tmp/kyvex-startup-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_ContentsFolder = pattern;
    m_DataFolder = m_ContentsFolder + "/Data";
    std::filesystem::create_directory(m_DataFolder);
}

void StartupTest::TearDown()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_ContentsFolder, ignored);
}

void StartupTest::WriteData(const std::string& description)
{
    DataDescription parsed;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(description, parsed, error)) << error;
    ASSERT_TRUE(BuildDataFolder(parsed, m_DataFolder, error)) << error;
}

void StartupTest::RunWithFreshEngine(const std::function<void()>& body)
{
    EXPECT_EXIT(
        {
            // Another test environment may have built the class registry
            // already: the engine's start-up builds its own.
            if (FindClassInfo(kClassID_Object))
            {
                CallClassCleanupCallbacks();
                CleanupClassRegistry();
                CleanupMessageHandler();
            }
            if (!KYVEX_TESTS_LINK_CAMERA_MODULE)
                GetModuleLifecycleCallbacks().registerClasses.Register([] {
                    RegisterClassCallbacks(TestGraphicsSettings::kClassID, TestGraphicsSettings::RegisterClass,
                                           nullptr, nullptr, nullptr);
                });
            body();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
