// A service's downloads over the host's real connections, against a
// recording server on 127.0.0.1: one request after the other, the entity
// tag sent and received, and the file written only on success.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "Classes/Kyvex/WWWConnection.h"
#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/HostOS/Network/UrlConnection.h"
#include "Kits/HostOS/Tests/Support/LoopbackServer.h"
#include "Runtime/CloudWebServices/Service/CloudServiceHandler.h"
#include "Runtime/Files/Host/HostFolders.h"
#include "Runtime/Files/Tests/FilesTestSupport.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/PlatformEngine/Downloads/iPhoneWWW.h"

namespace
{
using hostos_test::HttpRequest;
using hostos_test::httpResponse;
using hostos_test::LoopbackServer;

// The answers by path.
std::string Answer(const HttpRequest& request)
{
    // The answer depends on the path alone; the If-None-Match header is not looked at. The tag abc
    // equals the one the test sends, xyz differs from it.
    if (request.target == "/same")
        return httpResponse(200, "same body", "ETag: abc\r\n");
    if (request.target == "/other")
        return httpResponse(200, "other body", "ETag: xyz\r\n");
    // Carries the matching tag but no body, as a 304 does.
    if (request.target == "/not-modified")
        return httpResponse(304, "", "ETag: abc\r\n");
    // Every other path, such as /plain, gets a body without an entity tag.
    return httpResponse(200, "plain body");
}

// The fixture is the service's listener itself, so reports arrive in m_Reports on the object that
// the tests read.
class DownloadLoopbackTest : public FilesTest, public ICloudServiceListener
{
protected:
    struct Report
    {
        std::string fileName, etag;
        bool changed;
        int32_t code;
        size_t requestsSeen; // by the server when the report came
    };

    // The home folder is pointed into the temporary folder before Initialize, which builds the
    // service's folders. The type is also set first, since it names the service.
    void SetUp() override
    {
        FilesTest::SetUp();
        InstallWWWConnections();
        RegisterIPhoneWWW();
        SetHostFolders("", Temp("home"));
        m_Service = new CloudServiceHandler();
        m_Service->SetServiceType(kCloudServiceAnalytics);
        ASSERT_TRUE(m_Service->Initialize("project"));
        m_Service->SetListener(this);
    }
    // The service goes first, then the run loop turns until its connections have ended, so that
    // none of them reaches into the next test.
    void TearDown() override
    {
        m_Service->Release();
        hostos::RunLoop::main().runUntil([] { return hostos::UrlLoader::main().activeCount() == 0; }, 10);
        FilesTest::TearDown();
    }

    void OnFileDownloaded(const std::string& fileName, const std::string& etag, bool changed,
                          int32_t responseCode) override
    {
        // The number of requests is taken at the moment of the report. Read at the end of the
        // test, it would no longer show whether the second request had waited.
        m_Reports.push_back({fileName, etag, changed, responseCode, m_Server.requests().size()});
    }
    void OnFileRestored(const std::string&, const std::string&, bool) override {}

    // The main loop's frames until `count` downloads reported, at most 10 s.
    bool RunFramesUntilReports(size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The count is the total since the start of the test, not the number of new reports. If it
        // is reached already, no frame runs.
        while (std::chrono::steady_clock::now() < deadline && m_Reports.size() < count)
        {
            hostos::RunLoop::main().runOnce(0.005);
            m_Service->UpdateDownloads();
        }
        return m_Reports.size() >= count;
    }
    std::string File(const std::string& name) const { return m_Service->GetServiceFolder() + "/" + name; }

    LoopbackServer m_Server{Answer};
    // Held by reference count: created in SetUp and given up with Release in TearDown, not
    // deleted.
    CloudServiceHandler* m_Service = nullptr;
    std::vector<Report> m_Reports;
};

TEST_F(DownloadLoopbackTest, DownloadsGoOutOneAfterTheOther)
{
    // Both downloads are asked for before any frame runs, so only the service itself can keep the
    // second one back.
    ASSERT_TRUE(m_Service->SaveFileFromServer("first", m_Server.url("/plain"), {}));
    ASSERT_TRUE(m_Service->SaveFileFromServer("second", m_Server.url("/other"), {}));
    ASSERT_TRUE(RunFramesUntilReports(2));
    EXPECT_EQ(m_Reports[0].fileName, "first");
    EXPECT_EQ(m_Reports[0].requestsSeen, 1u) << "the second request waited for the first report";
    EXPECT_EQ(m_Reports[1].fileName, "second");
    const std::vector<HttpRequest> seen = m_Server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/plain");
    EXPECT_EQ(seen[0].header("X-Kyvex-Version"), "5.2.1f1");
    EXPECT_EQ(seen[1].target, "/other");
    EXPECT_EQ(ReadText(File("first")), "plain body");
    EXPECT_EQ(ReadText(File("second")), "other body");
}

TEST_F(DownloadLoopbackTest, TheEntityTagTellsWhetherTheFileChanged)
{
    // The file counts as unchanged when the answer's tag equals the abc that was sent, even with
    // status 200: /same reports false and still writes its body. An answer without a tag counts as
    // changed. The 304 reports its tag and status but leaves no content in the file.
    struct Case
    {
        const char* path;
        bool changed;
        const char* etag;
        int32_t code;
        const char* file;
    } const cases[] = {
        {"/same", false, "abc", 200, "same body"},
        {"/other", true, "xyz", 200, "other body"},
        {"/plain", true, "", 200, "plain body"},
        {"/not-modified", false, "abc", 304, ""},
    };
    size_t round = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // A new name in each round, so that content from an earlier answer cannot pass for this
        // one's.
        const std::string name = "file" + std::to_string(round);
        ASSERT_TRUE(m_Service->SaveFileFromServer(name, m_Server.url(c.path), {{"If-None-Match", "abc"}}));
        // Reports pile up over the rounds, so the wait is for the total: file0 waits for 1 report,
        // file1 for 2.
        ASSERT_TRUE(RunFramesUntilReports(++round));
        EXPECT_EQ(m_Server.requests().back().header("If-None-Match"), "abc");
        const Report& report = m_Reports.back();
        EXPECT_EQ(report.changed, c.changed);
        EXPECT_EQ(report.etag, c.etag);
        EXPECT_EQ(report.code, c.code);
        EXPECT_EQ(ReadText(File(name)), c.file);
    }
}
}
