// The hardware survey over the host's real connections: one form POST to a
// loopback endpoint, "StatsDone" kept even when the endpoint is
// unreachable, and not a socket opened without an endpoint.
#include <gtest/gtest.h>

#include <dirent.h>

#include <map>

#include "Classes/Kyvex/WWWConnection.h"
#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/HostOS/Network/UrlConnection.h"
#include "Kits/HostOS/Tests/Support/LoopbackServer.h"
#include "Runtime/Files/Prefs/Preferences.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/PlatformEngine/Downloads/iPhoneWWW.h"
#include "Runtime/PlatformEngine/Survey/HardwareSurvey.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
// Keeps preferences in a map that the tests read directly, to see what the survey stored without
// touching real preferences.
class MemoryPreferences : public IPreferenceStore
{
public:
    std::string GetString(const std::string& key, const std::string& defaultValue) override
    {
        // Looks the key up with find because operator[] would insert it, and one test requires
        // that the map stays empty.
        auto found = values.find(key);
        return found == values.end() ? defaultValue : found->second;
    }
    void SetString(const std::string& key, const std::string& value) override { values[key] = value; }
    std::map<std::string, std::string> values;
};

// Sockets this process has open.
int OpenSockets()
{
    int count = 0;
    DIR* folder = opendir("/proc/self/fd");
    while (dirent* entry = readdir(folder))
    {
        // readlink adds no terminator, so the array starts zeroed and its last byte is held back.
        // Links to sockets read as "socket:" and an inode number; "." and ".." are no links, so
        // readlink fails on them and they are skipped.
        char target[64] = {};
        const std::string path = std::string("/proc/self/fd/") + entry->d_name;
        if (readlink(path.c_str(), target, sizeof(target) - 1) > 0 && std::string(target).rfind("socket:", 0) == 0)
            ++count;
    }
    closedir(folder);
    return count;
}

class HardwareSurveyDeliveryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallWWWConnections();
        RegisterIPhoneWWW();
        SetPreferenceStore(&m_Prefs);
        PlayerSettings::RegisterClass();
        // The settings object is made by hand and placed in the manager slot, so the fixture has
        // to take it out and destroy it again.
        m_Settings = static_cast<PlayerSettings*>(Object::CreateByClassID(PlayerSettings::kClassID, 0, kMemBaseObject));
        m_Settings->ResetToDefaults();
        GetManagerContext().SetManager(kPlayerSettingsSlot, m_Settings);
    }
    void TearDown() override
    {
        // The survey is released first and the loader then drained, so that no transfer is still
        // running when the settings and preferences go away.
        ReleaseHardwareSurvey();
        hostos::RunLoop::main().runUntil([] { return hostos::UrlLoader::main().activeCount() == 0; }, 10);
        SetHardwareSurveyEndpoint("");
        // The slot is emptied before the object is destroyed, or it would point at a dead object.
        GetManagerContext().SetManager(kPlayerSettingsSlot, nullptr);
        DestroyObjectByInstanceID(m_Settings->GetInstanceID());
        // The store is a member of the fixture, so the global pointer must be cleared before the
        // fixture dies.
        SetPreferenceStore(nullptr);
    }
    static bool RunUntilIdle()
    {
        return hostos::RunLoop::main().runUntil([] { return hostos::UrlLoader::main().activeCount() == 0; }, 10);
    }

    MemoryPreferences m_Prefs;
    PlayerSettings* m_Settings = nullptr;
};
}

TEST_F(HardwareSurveyDeliveryTest, OneFormPostReachesTheEndpoint)
{
    hostos_test::LoopbackServer server([](const hostos_test::HttpRequest&) { return hostos_test::httpResponse(200, "ok"); });
    SetHardwareSurveyEndpoint(server.url("/HWStats.cgi"));
    SendHardwareSurvey();
    // An idle loader alone does not prove that a request arrived, so the server's count is awaited
    // first. Draining after that lets the second send meet a finished first one; it must add no
    // request.
    ASSERT_TRUE(hostos::RunLoop::main().runUntil([&] { return server.requests().size() == 1; }, 10));
    ASSERT_TRUE(RunUntilIdle());
    SendHardwareSurvey();
    EXPECT_TRUE(RunUntilIdle());
    const std::vector<hostos_test::HttpRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/HWStats.cgi");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[0].header("X-Kyvex-Version"), "5.2.1f1");
    // Counted because a repeated Content-Length makes the length of a request ambiguous.
    EXPECT_EQ(seen[0].count("Content-Length"), 1);
    // The expected body is rebuilt from a fresh reading, so the values must read the same twice.
    // The graphics version is trimmed before hashing, since the hash and the body both use the
    // trimmed text.
    HardwareSurveyValues values = ReadHardwareSurveyValues();
    values.gfxVersion = TrimGraphicsVersion(values.gfxVersion, values.gfxDriver);
    EXPECT_EQ(seen[0].body,
              BuildHardwareSurveyBody(values, ComputeHardwareSurveyHash(kDefaultHardwareSurveyHashConstant, values)));
    EXPECT_EQ(m_Prefs.values["StatsDone"], "yes");
}

TEST_F(HardwareSurveyDeliveryTest, UnreachableEndpointStillMarksTheReportDone)
{
    // The server lives only long enough to learn a port. Once the block closes it, nothing listens
    // there and the connection fails.
    int port;
    {
        hostos_test::LoopbackServer closed([](const hostos_test::HttpRequest&) { return std::string(); });
        port = closed.port();
    }
    SetHardwareSurveyEndpoint("http://127.0.0.1:" + std::to_string(port) + "/HWStats.cgi");
    SendHardwareSurvey();
    EXPECT_TRUE(RunUntilIdle());
    EXPECT_EQ(m_Prefs.values["StatsDone"], "yes");
    // The loader is idle by now, yet the survey still counts as in flight: the flag does not
    // follow the end of the transfer.
    EXPECT_TRUE(IsHardwareSurveyInFlight());
}

TEST_F(HardwareSurveyDeliveryTest, WithoutAnEndpointNoSocketIsOpened)
{
    // Compared with a count taken beforehand, since the process may already hold sockets of its
    // own.
    const int before = OpenSockets();
    SendHardwareSurvey();
    hostos::RunLoop::main().runOnce(0);
    EXPECT_EQ(OpenSockets(), before);
    EXPECT_EQ(hostos::UrlLoader::main().activeCount(), 0u);
    EXPECT_EQ(iPhoneWWW::GetLiveCount(), 0u);
    EXPECT_FALSE(IsHardwareSurveyInFlight());
    // No "StatsDone" either: a survey that was not sent must not be marked as done.
    EXPECT_TRUE(m_Prefs.values.empty());
}
