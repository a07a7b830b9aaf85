// The hardware-survey report: its body byte for byte, the version trim,
// the form encoding, the capability word and the hash; and when it is sent
// (once, never in batch mode, never with submitAnalytics off or without an
// endpoint), through a recording download platform.
#include <gtest/gtest.h>

#include <map>

#include "Runtime/Downloads/WWW.h"
#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/Files/Prefs/Preferences.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/PlatformEngine/Survey/HardwareSurvey.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
HardwareSurveyValues FixtureValues()
{
    HardwareSurveyValues v;
    v.os = "iPhone OS 8.2";
    v.cpu = "arm64";
    v.gfxName = "PowerVR SGX 543";
    v.gfxVendor = "Imagination Technologies";
    v.gfxVersion = "OpenGL ES 2.0";  // trimmed from "OpenGL ES 2.0 X1-9"
    v.gfxDriver = "X1-9";
    v.cpuCount = 2;
    v.ramMB = 1016;
    v.vramMB = 256;
    v.screenWidth = 640;
    v.screenHeight = 1136;
    v.platform = 8;
    v.flags = ComputeHardwareSurveyFlags(false, false, true, true);
    v.appId = "com.example.caf\xc3\xa9 &=?";
    v.uuid = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    v.model = "iPhone5,2";
    v.engineVersion = "5.2.1f1";
    v.build = "5.2.1f1";
    return v;
}

const char* const kFixtureBody =
    "os=iPhone+OS+8.2&cpu=arm64&gfxname=PowerVR+SGX+543&gfxvendor=Imagination+Technologies"
    "&gfxversion=OpenGL+ES+2.0&gfxdriver=X1-9&cpucount=2&ram=1016&vram=256&screen=640+x+1136&platform=8"
    "&flags=-1023408055&hash=788f2d93d27ad734cffd7e0b25d7986f&appId=com.example.caf%c3%a9+%26%3d%3f"
    "&uuid=0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0&model=iPhone5,2&kyvex=5.2.1f1&build=5.2.1f1";

// Preferences in memory.
class MemoryPreferences : public IPreferenceStore
{
public:
    std::string GetString(const std::string& key, const std::string& defaultValue) override
    {
        auto found = values.find(key);
        return found == values.end() ? defaultValue : found->second;
    }
    void SetString(const std::string& key, const std::string& value) override { values[key] = value; }
    std::map<std::string, std::string> values;
};

// What WWW::Create was asked for.
struct Request
{
    std::string url, body;
    WWWHeaders headers;
};
std::vector<Request> g_Requests;

class InertWWW : public WWW
{
public:
    InertWWW() : WWW(false, CacheVersion(), 0) {}
    const uint8_t* GetData() override { return nullptr; }
    const uint8_t* GetPartialData() override { return nullptr; }
    size_t GetSize() override { return 0; }
    size_t GetPartialSize() override { return 0; }
    double GetETA() override { return 0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    float GetProgress() override { return 0; }
    float GetUploadProgress() override { return 0; }
    std::string GetUrl() override { return ""; }
    bool IsDownloaded() override { return false; }
    void WaitForArchive() override {}
    int GetKind() override { return kWWWKindPlain; }
    bool IsTransferDone() override { return false; }
    uint64_t GetExpectedSize() override { return 0; }
};

WWW* RecordRequest(const char* url, const void* post, int length, const WWWHeaders& headers, bool, CacheVersion,
                   uint32_t)
{
    g_Requests.push_back({url, std::string(static_cast<const char*>(post), size_t(length)), headers});
    return new InertWWW();
}

class HardwareSurveyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Requests.clear();
        SetPreferenceStore(&m_Prefs);
        SetWWWPlatformFactory(RecordRequest);
        PlayerSettings::RegisterClass();
        m_Settings = static_cast<PlayerSettings*>(Object::CreateByClassID(PlayerSettings::kClassID, 0, kMemBaseObject));
        m_Settings->ResetToDefaults();
        GetManagerContext().SetManager(kPlayerSettingsSlot, m_Settings);
        SetHardwareSurveyEndpoint("http://127.0.0.1:9/HWStats.cgi");
    }
    void TearDown() override
    {
        ReleaseHardwareSurvey();
        SetHardwareSurveyEndpoint("");
        SetHardwareSurveyHashConstant(kDefaultHardwareSurveyHashConstant);
        GetManagerContext().SetManager(kPlayerSettingsSlot, nullptr);
        DestroyObjectByInstanceID(m_Settings->GetInstanceID());
        SetWWWPlatformFactory(nullptr);
        SetPreferenceStore(nullptr);
        SetupCommandLine(0, nullptr);
    }
    static void CommandLine(std::vector<const char*> arguments)
    {
        arguments.insert(arguments.begin(), "kyvex-player");
        static std::vector<const char*> kept;
        kept = arguments;
        SetupCommandLine(int(kept.size()), kept.data());
    }

    MemoryPreferences m_Prefs;
    PlayerSettings* m_Settings = nullptr;
};
}

TEST_F(HardwareSurveyTest, BodyMatchesTheFixtureByteForByte)
{
    const HardwareSurveyValues values = FixtureValues();
    EXPECT_EQ(ComputeHardwareSurveyHash(kDefaultHardwareSurveyHashConstant, values), "788f2d93d27ad734cffd7e0b25d7986f");
    EXPECT_EQ(BuildHardwareSurveyBody(values, ComputeHardwareSurveyHash(kDefaultHardwareSurveyHashConstant, values)),
              kFixtureBody);

    HardwareSurveyValues withProject = values;
    withProject.projectId = "p-42";
    EXPECT_EQ(BuildHardwareSurveyBody(withProject, "h"),
              std::string(kFixtureBody).replace(std::string(kFixtureBody).find("hash=") + 5, 32, "h") + "&projectId=p-42");
    EXPECT_EQ(std::string(kDefaultHardwareSurveyHashConstant).size(), 28u);
}

TEST_F(HardwareSurveyTest, DriverTextIsTrimmedFromTheVersionOnlyFromByteTwoOn)
{
    struct Case
    {
        const char* version;
        const char* driver;
        const char* expected;
    };
    for (const Case& c : {Case{"OpenGL ES 2.0 X1-9", "X1-9", "OpenGL ES 2.0"}, Case{"X1-9 OpenGL", "X1-9", "X1-9 OpenGL"},
                          Case{" X1-9 OpenGL", "X1-9", " X1-9 OpenGL"}, Case{"ab X1-9 cd", "X1-9", "ab cd"},
                          Case{"OpenGL ES 3.0", "X1-9", "OpenGL ES 3.0"}, Case{"OpenGL ES 3.0", "", "OpenGL ES 3.0"},
                          Case{"GL", "longer driver", "GL"}})
        EXPECT_EQ(TrimGraphicsVersion(c.version, c.driver), c.expected) << c.version << " / " << c.driver;
}

TEST_F(HardwareSurveyTest, FormEncodingKeepsOnlySafeBytes)
{
    EXPECT_EQ(FormEncode("a b"), "a+b");
    EXPECT_EQ(FormEncode("@&;:<>=?\"'/\\!#%+"), "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b");
    EXPECT_EQ(FormEncode("caf\xc3\xa9\t\x7f~"), "caf%c3%a9%09%7f~");
    EXPECT_EQ(FormEncode("Az09-_.,()*[]{}|^`$"), "Az09-_.,()*[]{}|^`$");
}

TEST_F(HardwareSurveyTest, CapabilityWordSetsItsFixedAndChosenBits)
{
    EXPECT_EQ(ComputeHardwareSurveyFlags(false, false, true, true), -1023408055);
    EXPECT_EQ(uint32_t(ComputeHardwareSurveyFlags(false, false, false, false)), 0xC0000849u);
    EXPECT_EQ(uint32_t(ComputeHardwareSurveyFlags(true, true, false, false)), 0xC0000842u);
    EXPECT_EQ(uint32_t(ComputeHardwareSurveyFlags(true, false, true, false)), 0xC100084Au);
    EXPECT_EQ(uint32_t(ComputeHardwareSurveyFlags(false, true, false, true)), 0xC2000841u);
}

TEST_F(HardwareSurveyTest, SentOnceAsAFormWithItsEndpointAndHeader)
{
    SendHardwareSurvey();
    ASSERT_EQ(g_Requests.size(), 1u);
    EXPECT_EQ(g_Requests[0].url, "http://127.0.0.1:9/HWStats.cgi");
    EXPECT_EQ(g_Requests[0].headers,
              (WWWHeaders{{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Kyvex-Version", "5.2.1f1"}}));
    const HardwareSurveyValues values = ReadHardwareSurveyValues();
    EXPECT_EQ(g_Requests[0].body.rfind("os=" + FormEncode(values.os) + "&cpu=", 0), 0u) << g_Requests[0].body;
    EXPECT_NE(g_Requests[0].body.find("&appId=com.Company.ProductName&uuid="), std::string::npos);
    EXPECT_TRUE(IsHardwareSurveyInFlight());
    EXPECT_EQ(m_Prefs.values["StatsDone"], "yes");

    ReleaseHardwareSurvey();
    EXPECT_FALSE(IsHardwareSurveyInFlight());
    SendHardwareSurvey();
    EXPECT_EQ(g_Requests.size(), 1u);
}

TEST_F(HardwareSurveyTest, NothingIsSentOrWrittenWhenNotAllowed)
{
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases = {
        {"batch mode", [] { CommandLine({"-batchmode"}); }},
        {"automated", [] { CommandLine({"-automated"}); }},
        {"submitAnalytics off", [this] { m_Settings->submitAnalytics = false; }},
        {"no endpoint", [] { SetHardwareSurveyEndpoint(""); }},
        {"already done", [this] { m_Prefs.values["StatsDone"] = "yes"; }},
    };
    for (const Case& c : cases)
    {
        m_Prefs.values.clear();
        c.arrange();
        const auto before = m_Prefs.values;
        SendHardwareSurvey();
        EXPECT_TRUE(g_Requests.empty()) << c.what;
        EXPECT_EQ(m_Prefs.values, before) << c.what;
        EXPECT_FALSE(IsHardwareSurveyInFlight()) << c.what;
        SetupCommandLine(0, nullptr);
        m_Settings->submitAnalytics = true;
        SetHardwareSurveyEndpoint("http://127.0.0.1:9/HWStats.cgi");
    }
}
