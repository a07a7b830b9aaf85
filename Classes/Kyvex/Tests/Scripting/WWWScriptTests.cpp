// Script downloads over the host's connections against a loopback HTTP
// server: the request headers InitWWW sends, the engine's version header,
// the body while running and when done, the placeholder texture, disposal,
// and a coroutine that yields a download.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Kyvex/Tests/Scripting/WWWScriptTestSupport.h"
#include "Kits/HostOS/Tests/Support/LoopbackServer.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/TextureClasses.h"

using hostos_test::HttpRequest;
using hostos_test::LoopbackServer;

namespace
{
class WWWScriptTest : public WWWScriptFixture
{
protected:
    static void SetUpTestSuite()
    {
        RegisterTextureClasses();
        WWWScriptFixture::SetUpTestSuite();
    }

    static bool DownloadDone() { return CallStaticForString("DownloadCalls", "IsDone") == "True"; }

    // The one request the server saw for these script headers.
    HttpRequest RequestWith(std::vector<const char*> pairs)
    {
        ScriptingArrayPtr headers = ScriptingArrayNew(GetCommonScriptingClasses().string, sizeof(void*), int(pairs.size()));
        for (size_t i = 0; i < pairs.size(); ++i)
            ScriptingArraySetObject(headers, i, ScriptingStringNew(pairs[i]));
        const size_t before = m_Server.requests().size();
        CallStatic("DownloadCalls", "StartWithHeaders", {ScriptingStringNew(m_Server.url("/h").c_str()), headers});
        EXPECT_TRUE(RunUntil(DownloadDone));
        const std::vector<HttpRequest> requests = m_Server.requests();
        EXPECT_EQ(requests.size(), before + 1);
        return requests.back();
    }

    LoopbackServer m_Server{[](const HttpRequest&) { return hostos_test::httpResponse(200, "hello"); }};
};

TEST_F(WWWScriptTest, ScriptHeadersGoInPairsAndTheVersionHeaderIsTheEngines)
{
    HttpRequest repeated = RequestWith({"A", "1", "A", "2"});
    EXPECT_EQ(repeated.count("A"), 1);
    EXPECT_EQ(repeated.header("A"), "2");

    HttpRequest trailing = RequestWith({"A", "1", "B"});
    EXPECT_EQ(trailing.header("A"), "1");
    EXPECT_EQ(trailing.count("B"), 0);

    HttpRequest version = RequestWith({"X-Kyvex-Version", "9.9"});
    EXPECT_EQ(version.count("X-Kyvex-Version"), 1);
    EXPECT_EQ(version.header("X-Kyvex-Version"), "5.2.1f1");
}

TEST_F(WWWScriptTest, BodyAndTextureBeforeAndAfterTheDownload)
{
    CallStatic("DownloadCalls", "Start", {ScriptingStringNew(m_Server.url("/body").c_str())});
    EXPECT_EQ(CallStaticForString("DownloadCalls", "Bytes"), "0");  // running: empty, not null
    auto* early = static_cast<Texture2D*>(ScriptingObjectGetCachedPtr(CallStatic("DownloadCalls", "Texture")));
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->GetDataWidth(), 8);
    EXPECT_EQ(early->GetDataHeight(), 8);
    ASSERT_TRUE(RunUntil(DownloadDone));
    EXPECT_EQ(CallStaticForString("DownloadCalls", "Text"), "hello|no error");
    EXPECT_EQ(CallStaticForString("DownloadCalls", "AudioClip"), "True");  // no audio module

    EXPECT_EQ(CallStaticForString("DownloadCalls", "Disposed"), "NullReferenceException 'WWW class has already been disposed.'");
    DestroyObjectWithChecks(early);
}

TEST_F(WWWScriptTest, ACoroutineYieldingADownloadResumesWhenItIsDone)
{
    NewProbe("DownloadProbe");
    CallStatic("DownloadProbe", "SetUrl", {ScriptingStringNew(m_Server.url("/coroutine").c_str())});
    StartInUpdate("Fetch");
    RunFrame();
    EXPECT_EQ(Joined(gSteps), "Update started");
    ASSERT_TRUE(RunUntil([&] {
        RunFrame();
        return gSteps.back() != "Update";
    }));
    EXPECT_EQ(gSteps.back(), "done True 5");
}

// Stopping all of a behaviour's coroutines (from a script, or by
// deactivating its game object) also drops their waits for downloads: the
// download finishing later resumes nothing and reports nothing. A coroutine
// may stop them from inside the resume its download gave it.
TEST_F(WWWScriptTest, StoppingAllCoroutinesEndsTheirDownloadWaits)
{
    struct StopCase
    {
        const char* name;
        const char* coroutine;
        std::function<void(MonoBehaviour&)> stop;  // right after the coroutine's first step; none: it stops itself
        const char* expected;
    };
    const std::vector<StopCase> cases = {
        {"stopped by the script", "Fetch", [](MonoBehaviour& probe) { probe.StopAllCoroutines(); }, "started"},
        {"game object deactivated", "Fetch", [](MonoBehaviour& probe) { probe.GetGameObject()->Deactivate(Kyvex::kNormalDeactivate); }, "started"},
        {"stopped from its own resume", "FetchThenStopAll", nullptr, "stopped all"},
    };
    for (const StopCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        gSteps.clear();
        MonoBehaviour& probe = NewProbe("DownloadProbe");
        CallStatic("DownloadProbe", "SetUrl", {ScriptingStringNew(m_Server.url("/stopped").c_str())});
        LogCapture log;
        probe.InvokeMethodOrCoroutineChecked(probe.FindMessageMethod(row.coroutine), nullptr);
        if (row.stop)
            row.stop(probe);
        ASSERT_TRUE(RunUntil([&] {
            RunFrame();
            return CallStaticForString("DownloadProbe", "LatestIsDone") == "True";
        }));
        for (int frame = 0; frame < 3; ++frame)
            RunFrame();
        std::vector<std::string> steps;
        for (const std::string& step : gSteps)
            if (step != "Update")
                steps.push_back(step);
        EXPECT_EQ(Joined(steps), row.expected);
        for (const CapturedLog& error : log.WithMode(kScriptingLogError))
            ADD_FAILURE() << "error logged: " << error.text;
        DestroyMade();
    }
}
}
