// Engine downloads through the host's connections, against loopback
// servers: statuses and header texts, request headers and bodies, progress,
// credentials, TLS trust, abort, destruction on other threads, and reports
// that must not reach a download they do not belong to.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <type_traits>

#include "Classes/Kyvex/WWWConnection.h"
#include "Classes/Kyvex/WWWConnectionDelegate.h"
#include "Classes/Kyvex/WWWRequestProvider.h"
#include "Kits/HostOS/Core/ClassRegistry.h"
#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Kits/HostOS/Tests/Support/LoopbackServer.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Runtime/Archives/StreamedArchive.h"
#include "Runtime/PlatformEngine/Downloads/iPhoneWWW.h"

using hostos_test::Certificate;
using hostos_test::HttpRequest;
using hostos_test::httpResponse;
using hostos_test::LoopbackServer;

namespace
{
// A download that writes down every report it receives, with the state
// the download shows right after it.
class RecordingWWW : public iPhoneWWW
{
public:
    using iPhoneWWW::iPhoneWWW;
    // Runs of data reports are collapsed into one "data" entry, so an expected trace does not
    // depend on how the network splits a body.
    std::vector<std::string> trace;
    // Holds one entry per data report, including those that trace collapses, so a test can follow
    // progress through the whole transfer.
    std::vector<float> progressAtData;
    bool doneAtResponse = false;
    // The length is passed explicitly, so zero bytes inside a body survive. A download without
    // data gives an empty string.
    std::string body() { return GetData() ? std::string(reinterpret_cast<const char*>(GetData()), GetSize()) : ""; }

protected:
    // As in the other overrides, the base class runs first. What is recorded afterwards is
    // therefore the state the download shows once it has dealt with the report.
    void HandleHTTPErrorStatus(int status, const char* reason) override
    {
        iPhoneWWW::HandleHTTPErrorStatus(status, reason);
        trace.push_back("error " + std::to_string(status) + " " + reason);
    }
    void HandleResponse(uint64_t expectedLength, const char* headerText) override
    {
        iPhoneWWW::HandleResponse(expectedLength, headerText);
        trace.push_back(std::string("response ") + (headerText ? "with header text" : "without header text"));
        // Read here rather than at the end, because a status such as 404 marks the download done
        // while its body is still to come.
        doneAtResponse = IsDone();
    }
    void HandleReceivedData(uint64_t received, uint64_t expected) override
    {
        iPhoneWWW::HandleReceivedData(received, expected);
        // Reads the last entry without checking for an empty trace, so it relies on a response
        // report having been recorded before the first data.
        if (trace.back() != "data")
            trace.push_back("data");
        progressAtData.push_back(GetProgress());
    }
    void HandleFailed(const char* error) override
    {
        iPhoneWWW::HandleFailed(error);
        trace.push_back(std::string("failed ") + error);
    }
    void HandleFinished() override
    {
        iPhoneWWW::HandleFinished();
        trace.push_back("finished");
    }
};

// Start and the tests cast the result of WWW::Create to RecordingWWW without a check. That is
// valid only while this function is the installed factory.
WWW* MakeRecordingWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cache,
                      CacheVersion version, uint32_t crc)
{
    return new RecordingWWW(url, postData, postLength, headers, cache, version, crc);
}

// Releases the download at the end of the scope.
struct Download
{
    // Each Download releases this pointer once, so it must not be copied: a second copy would
    // release the same download again. Start returns a temporary that is built directly in the
    // caller's variable.
    RecordingWWW* www;
    RecordingWWW* operator->() const { return www; }
    ~Download()
    {
        if (www)
            www->Release();
    }
};

std::string WithUser(std::string url, const std::string& userInfo)
{
    url.insert(url.find("//") + 2, userInfo + "@");
    return url;
}

class WWWConnectionTest : public ::testing::Test
{
protected:
    // Runs once for the whole suite, not per test. A test that swaps the connection entries must
    // therefore put the real ones back itself.
    static void SetUpTestSuite() { InstallWWWConnections(); }
    void SetUp() override
    {
        // The factory, class names, limits and anchors are global and tests change them freely.
        // Setting them all here gives each test the same start, whatever the previous one left
        // behind.
        SetWWWPlatformFactory(MakeRecordingWWW);
        WWWConnectionDelegateClassName = "KyvexWWWConnectionDelegate";
        WWWRequestProviderClassName = "KyvexWWWRequestDefaultProvider";
        KyvexWWWConnectionDelegate::SetDownloadLimits(WWWDownloadLimits());
        KyvexWWWConnectionSelfSignedCertDelegate::SetAnchorCertificates("");
        // The sink captures this fixture, so it has to be removed before the fixture is destroyed.
        hostos::setSystemLogSink([this](const std::string& line) { m_Log.push_back(line); });
    }
    void TearDown() override
    {
        // Connections of downloads the test released may still be winding down. Waiting for them
        // comes before the sink is removed, so that their last log lines still reach m_Log.
        RunUntil([] { return hostos::UrlLoader::main().activeCount() == 0; });
        hostos::setSystemLogSink(nullptr);
        RegisterIPhoneWWW();
    }

    // Nothing connects yet when this returns: the start is queued and runs on a turn of the main
    // run loop. A test can thus inspect, cancel or release the download before any request goes
    // out.
    static Download Start(const std::string& url, const void* post = nullptr, int postLength = 0,
                          const WWWHeaders& headers = {})
    {
        return Download{static_cast<RecordingWWW*>(
            WWW::Create(url.c_str(), post, postLength, headers, false, CacheVersion(), 0))};
    }
    static bool RunUntil(const std::function<bool()>& done, double seconds = 10.0)
    {
        return hostos::RunLoop::main().runUntil(done, seconds);
    }
    static void Finish(const Download& download)
    {
        // IsDone alone is not enough, because an error status sets it before the body arrives. It
        // is tested first so that trace.back() is not called on the empty trace of a download that
        // has received no report. A failed assertion here leaves only this helper, and the calling
        // test goes on.
        ASSERT_TRUE(RunUntil([&] { return download->IsDone() && download->trace.back() == "finished"; }))
            << ::testing::PrintToString(download->trace);
    }
    bool Logged(const std::string& text) const
    {
        for (const std::string& line : m_Log)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> m_Log;
};

constexpr const char* kHttpWarning = "You are using download over http. Currently kyvex adds NSAllowsArbitraryLoads to "
                                     "Info.plist to simplify transition, but it will be removed soon. Please consider "
                                     "updating to https.";

// Requests that give up after one second below the minimum rate.
class OneSecondTimeOutProvider : public KyvexWWWRequestDefaultProvider
{
public:
    std::unique_ptr<hostos::UrlRequest> allocRequestForHTTPMethod(const std::string& method, const hostos::Url& url,
                                                                  const hostos::HeaderList& headers) override
    {
        auto request = KyvexWWWRequestDefaultProvider::allocRequestForHTTPMethod(method, url, headers);
        // The rest of the request stays as the default provider made it. The shorter time-out lets
        // a test see it expire without a long wait.
        request->timeoutInterval = 1;
        return request;
    }
};
// Registration under this string is what lets a test choose the class by assigning the name to
// WWWRequestProviderClassName.
hostos::RegisterClass<OneSecondTimeOutProvider, KyvexWWWRequestProvider> g_OneSecondTimeOut("OneSecondTimeOutProvider");

// Engine entries whose connections never start: the test plays the connection.
WWWConnection* NoConnection(WWWDownloadId, const hostos::HeaderList&, const char*)
{
    // With no connection behind the download, the only reports it gets are those a test delivers
    // by hand, through a delegate or the static functions of iPhoneWWW.
    return nullptr;
}
WWWConnection* NoPostConnection(WWWDownloadId, const hostos::HeaderList&, const char*, const void*, size_t)
{
    return nullptr;
}
}

// The statuses sit on both sides of the success range: 199 and 300 are errors, 200 and 299 are
// not. An error comes in front of the response in the trace, yet the header text is still
// delivered.
TEST_F(WWWConnectionTest, StatusTableReportsErrorsBeforeTheResponseWithTheHeaderText)
{
    WWWConnectionEntries silent;
    silent.startGet = NoConnection;
    silent.startPost = NoPostConnection;
    // Kept to be put back at the end, as the entries are shared by all tests of the suite.
    const WWWConnectionEntries real = GetWWWConnectionEntries();
    SetWWWConnectionEntries(silent);
    struct Case
    {
        int status;
        const char* error;  // null: no error report
    };
    for (const Case& c : {Case{199, "199: informational"}, Case{200, nullptr}, Case{299, nullptr},
                          Case{300, "300: multiple choices"}, Case{304, "304: not modified"}, Case{404, "404: not found"}})
    {
        Download download = Start("http://127.0.0.1:9/x");
        // The delegate is given the download's id, and that id is the only link between the two.
        // The calls on the delegate below therefore show up in this download's trace.
        auto delegate = KyvexWWWConnectionDelegate::newDelegateWithCStringURL("http://127.0.0.1:9/x",
                                                                              download->GetDownloadId());
        hostos::UrlResponse response(*hostos::Url::parse("http://127.0.0.1:9/x"));
        response.isHTTP = true;
        response.statusCode = c.status;
        response.allHeaderFields = {{"Content-Type", "text/plain"}, {"X-Reply", "one, two"}};
        hostos::UrlConnection connection(hostos::UrlRequest(response.url), nullptr);
        delegate->didReceiveResponse(connection, response);
        const std::string reason = hostos::UrlResponse::localizedStringForStatusCode(c.status);
        const std::vector<std::string> expected =
            c.error ? std::vector<std::string>{"error " + std::to_string(c.status) + " " + reason, "response with header text"}
                    : std::vector<std::string>{"response with header text"};
        EXPECT_EQ(download->trace, expected) << c.status;
        // An error status completes the download at the response, while a successful one still
        // waits for its end, which is not sent here.
        EXPECT_EQ(download->IsDone(), c.error != nullptr) << c.status;
        EXPECT_STREQ(download->GetError(), c.error) << c.status;
        EXPECT_EQ(download->GetResponseHeaders(), "Status: HTTP/1.1 " + std::to_string(c.status) + " " + reason +
                                                       "\nContent-Type: text/plain\nX-Reply: one, two\n");
        // No length given: the first buffer holds 1024 bytes.
        delegate->didReceiveData(connection, reinterpret_cast<const uint8_t*>("body"), 4);
        EXPECT_EQ(delegate->data().capacity(), 1024u);
    }
    SetWWWConnectionEntries(real);
}

TEST_F(WWWConnectionTest, AnnouncedLengthIsNeverReservedBeyondTheCapAndSizesStay64Bit)
{
    // A 10 GiB body may be held here, so that the announcement alone refuses nothing.
    WWWDownloadLimits limits;
    // The cast comes before the shift because 16 << 30 does not fit in an int.
    limits.maxHeldBytes = uint64_t(16) << 30;
    KyvexWWWConnectionDelegate::SetDownloadLimits(limits);
    LoopbackServer server([](const HttpRequest&) {
        // Announces 10 GiB, sends nine bytes and closes, so the transfer ends as a lost connection
        // with the nine bytes kept.
        return std::string("HTTP/1.1 200 X\r\nContent-Length: 10737418240\r\nConnection: close\r\n\r\nonly this");
    });
    Download download = Start(server.url("/huge"));
    Finish(download);
    // The size lies beyond 32 bits: cut to 32 bits, 10737418240 would read as 2147483648.
    EXPECT_EQ(download->GetExpectedSize(), 10737418240ull);
    EXPECT_EQ(download->body(), "only this");
    EXPECT_STREQ(download->GetError(), "The network connection was lost.");
    ASSERT_FALSE(download->progressAtData.empty());
    // Nine bytes of 10737418240 are about 8e-10, so progress is measured against the announced
    // length and not against what arrived.
    EXPECT_LT(download->progressAtData.back(), 1e-6f);

    // A delegate driven by hand shows its buffer directly. One byte of data is enough to make it
    // allocate, and the capacity then equals the cap although 10 GiB were announced.
    auto delegate = KyvexWWWConnectionDelegate::newDelegateWithCStringURL("http://127.0.0.1:9/", 0);
    hostos::UrlResponse response(*hostos::Url::parse("http://127.0.0.1:9/"));
    response.isHTTP = true;
    response.statusCode = 200;
    response.expectedContentLength = 10737418240;
    hostos::UrlConnection connection(hostos::UrlRequest(response.url), nullptr);
    delegate->didReceiveResponse(connection, response);
    delegate->didReceiveData(connection, reinterpret_cast<const uint8_t*>("x"), 1);
    EXPECT_EQ(delegate->data().capacity(), KyvexWWWConnectionDelegate::kMaxReservedBytes);
}

// An announced body beyond the limit fails at its response; an endless one
// (a file, a body without a length) as soon as it passes the limit. Either
// way the download holds none of it.
TEST_F(WWWConnectionTest, BodiesBeyondTheHeldLimitFailTheDownload)
{
    WWWDownloadLimits limits;
    // This is 1048576 bytes. The first server announces exactly twice that. The second sends
    // pieces of 65536 bytes, so sixteen of them just fill the limit and the seventeenth goes past
    // it.
    limits.maxHeldBytes = 1 << 20;
    KyvexWWWConnectionDelegate::SetDownloadLimits(limits);
    LoopbackServer announced([](const HttpRequest&) {
        return std::string("HTTP/1.1 200 X\r\nContent-Length: 2097152\r\nConnection: close\r\n\r\nstart");
    });
    // The loop ends only when a send fails, so this server stops once the download has dropped the
    // connection.
    LoopbackServer endless([](const HttpRequest&, const LoopbackServer::Sender& send) {
        const std::string piece(65536, 'e');
        if (send("HTTP/1.1 200 X\r\nConnection: close\r\n\r\n"))
            while (send(piece))
                continue;
    });
    for (LoopbackServer* server : {&announced, &endless})
    {
        m_Log.clear();
        const auto started = std::chrono::steady_clock::now();
        Download download = Start(server->url("/big"));
        Finish(download);
        // The bound shows that the download ends by itself at the limit and does not wait for a
        // time-out.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        EXPECT_EQ(download->trace.back(), "finished");
        EXPECT_STREQ(download->GetError(), "resource exceeds maximum size");
        EXPECT_EQ(download->GetSize(), 0u);
        EXPECT_TRUE(Logged(server->url("/big") + ": the response is larger than the 1048576 bytes a download may hold"));
    }
}

// Two bytes a second pass the request's own floor of one; engine downloads
// ask for at least the limits' minimum rate, so the trickle ends.
TEST_F(WWWConnectionTest, TrickleBelowTheMinimumRateTimesOut)
{
    WWWRequestProviderClassName = "OneSecondTimeOutProvider";
    LoopbackServer trickle([](const HttpRequest&, const LoopbackServer::Sender& send) {
        if (!send("HTTP/1.1 200 X\r\nConnection: close\r\n\r\n"))
            return;
        // A byte every half second means no gap reaches the one-second time-out. A check for
        // silence alone would let this body run forever; only a minimum rate ends it.
        while (send("t"))
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
    });
    const auto started = std::chrono::steady_clock::now();
    Download download = Start(trickle.url("/slow"));
    Finish(download);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_STREQ(download->GetError(), "The request timed out.");
}

TEST_F(WWWConnectionTest, NotFoundIsDoneBeforeItsBodyArrives)
{
    LoopbackServer server([](const HttpRequest&) { return httpResponse(404, "missing"); });
    Download download = Start(server.url("/absent"));
    Finish(download);
    // The body of an error answer is still received and kept after the download is done, which is
    // why data follows the error and response entries.
    EXPECT_EQ(download->trace, (std::vector<std::string>{"error 404 not found", "response with header text", "data",
                                                        "finished"}));
    EXPECT_TRUE(download->doneAtResponse);
    EXPECT_STREQ(download->GetError(), "404: not found");
    EXPECT_EQ(download->body(), "missing");
    // Searching backwards from position 0 can match only at the start, so this tests the first
    // line and leaves the other headers open.
    EXPECT_EQ(download->GetResponseHeaders().rfind("Status: HTTP/1.1 404 not found\n", 0), 0u);
}

TEST_F(WWWConnectionTest, FileUrlGivesStatus200WithoutHeaderText)
{
    hostos_test::TempFolder folder;
    folder.write("feed.json", "{\"items\":[]}");
    Download download = Start("file://" + folder.file("feed.json"));
    Finish(download);
    EXPECT_EQ(download->trace, (std::vector<std::string>{"response without header text", "data", "finished"}));
    EXPECT_EQ(download->GetError(), nullptr);
    EXPECT_EQ(download->GetResponseHeaders(), "");
    EXPECT_EQ(download->body(), "{\"items\":[]}");
    // The file's length is not reported as an expected size, and the missing header text reads
    // back as an empty string instead of null.
    EXPECT_EQ(download->GetExpectedSize(), 0u);
}

TEST_F(WWWConnectionTest, RequestsCarryTheVersionAndPostsOneContentLength)
{
    // The certificate names both the host name and the loopback address, so a URL with either one
    // matches it.
    const Certificate certificate = hostos_test::makeSelfSignedCertificate("localhost", "DNS:localhost,IP:127.0.0.1");
    KyvexWWWConnectionSelfSignedCertDelegate::SetAnchorCertificates(certificate.certificatePem);
    WWWConnectionDelegateClassName = "KyvexWWWConnectionSelfSignedCertDelegate";
    auto echo = [](const HttpRequest& r) { return httpResponse(200, r.method + " " + r.body); };
    LoopbackServer plain(echo);
    LoopbackServer secure(echo, &certificate);
    for (LoopbackServer* server : {&plain, &secure})
    {
        const std::string body = "a=1&b=two";
        Download get = Start(server->url("/get"), body.data(), 0);  // a body of length 0 makes a GET
        Download post = Start(server->url("/post"), body.data(), int(body.size()), {{"Content-Type", "text/plain"}});
        Finish(get);
        Finish(post);
        // The echo is the method, a space and the body. Nothing after the space shows that the
        // pointer passed along with length 0 was not sent.
        EXPECT_EQ(get->body(), "GET ");
        EXPECT_EQ(post->body(), "POST " + body);
        EXPECT_EQ(post->GetUploadProgress(), 1.0f);
        const std::vector<HttpRequest> seen = server->requests();
        ASSERT_EQ(seen.size(), 2u);
        for (const HttpRequest& request : seen)
            EXPECT_EQ(request.header("X-Kyvex-Version"), "5.2.1f1") << server->url("/");
        // Both downloads run at the same time on the main loop, so the server may see them in
        // either order.
        const HttpRequest& posted = seen[0].method == "POST" ? seen[0] : seen[1];
        // Counted as well as compared, because a second header with the same value would pass the
        // comparison alone.
        EXPECT_EQ(posted.count("Content-Length"), 1);
        EXPECT_EQ(posted.header("Content-Length"), std::to_string(body.size()));
        EXPECT_EQ(posted.header("Content-Type"), "text/plain");
    }
}

TEST_F(WWWConnectionTest, PlainHttpIsWarnedAboutInAnyLetterCaseButHttpsIsNot)
{
    struct Case
    {
        const char* url;
        bool warned;
    };
    for (const Case& c : {Case{"http://127.0.0.1:9/", true}, Case{"HtTp://127.0.0.1:9/", true},
                          Case{"https://127.0.0.1:9/", false}, Case{"file:///tmp/none", false}})
    {
        m_Log.clear();
        // Creating the delegate is enough to log the warning, so no download is started and
        // nothing has to listen on these addresses.
        KyvexWWWConnectionDelegate::newDelegateWithCStringURL(c.url, 0);
        EXPECT_EQ(Logged(kHttpWarning), c.warned) << c.url;
    }
}

TEST_F(WWWConnectionTest, ProgressIsZeroWithoutALengthAndExactlyOneWhenDone)
{
    const std::string body(100000, 'p');
    LoopbackServer unsized([&](const HttpRequest&) { return "HTTP/1.1 200 X\r\nConnection: close\r\n\r\n" + body; });
    LoopbackServer sized([&](const HttpRequest&) { return httpResponse(200, body); });
    Download withoutLength = Start(unsized.url("/"));
    Download withLength = Start(sized.url("/"));
    // The run loop has not turned since Start, so these values are those of a download that has
    // not connected.
    EXPECT_EQ(withoutLength->GetProgress(), 0.0f);
    EXPECT_EQ(withoutLength->GetUploadProgress(), 0.0f);
    Finish(withoutLength);
    Finish(withLength);
    for (float progress : withoutLength->progressAtData)
        EXPECT_EQ(progress, 0.0f);
    // With an announced length, the last piece already brings progress to exactly 1. Without one
    // it stays 0 through all the data and jumps to 1 only on completion.
    EXPECT_EQ(withLength->progressAtData.back(), 1.0f);
    EXPECT_EQ(withoutLength->GetProgress(), 1.0f);
    EXPECT_EQ(withoutLength->GetUploadProgress(), 1.0f);  // a GET's upload is complete once answered
    EXPECT_EQ(withoutLength->GetETA(), 0.0);
    EXPECT_EQ(withoutLength->GetSize(), body.size());
}

TEST_F(WWWConnectionTest, UrlCredentialsAnswerOnlyTheFirstChallengeOfTheirOwnServerOverHttps)
{
    const Certificate certificate = hostos_test::makeSelfSignedCertificate("localhost", "DNS:localhost,IP:127.0.0.1");
    KyvexWWWConnectionSelfSignedCertDelegate::SetAnchorCertificates(certificate.certificatePem);
    WWWConnectionDelegateClassName = "KyvexWWWConnectionSelfSignedCertDelegate";
    const char* challenge = "WWW-Authenticate: Basic realm=\"kyvex\"\r\n";
    // Answers with the body only if the header matches exactly; anything else gets another
    // challenge. The number of requests a server sees thus tells whether a challenge was answered.
    auto guarded = [&](const HttpRequest& r) {
        return r.header("Authorization") == "Basic dXNlcjpwYXNz" ? httpResponse(200, "secret")
                                                                : httpResponse(401, "", challenge);
    };
    LoopbackServer secure(guarded, &certificate);
    LoopbackServer plain(guarded);
    LoopbackServer alwaysDenies([&](const HttpRequest&) { return httpResponse(401, "", challenge); }, &certificate);
    LoopbackServer otherHost(guarded, &certificate);
    // Declared before the redirecting server because that server's handler refers to it and runs
    // on requests made later.
    const std::string elsewhere = otherHost.url("/landing", "localhost");
    LoopbackServer redirects([&](const HttpRequest&) { return httpResponse(302, "", "Location: " + elsewhere + "\r\n"); },
                             &certificate);

    struct Case
    {
        std::string url;
        const char* error;  // null: the answer arrives
        LoopbackServer* server;
        // Two requests mean the first challenge was answered with credentials; one means the
        // download was cancelled at that challenge. For the redirect the requests are counted on
        // the server it leads to, which is asked once and gets no credentials.
        size_t requests;
        bool logged;
    };
    // In order: a correct answer, an empty password that is not sent at all, a second challenge
    // after a refused answer, a challenge over plain http, and a challenge from a server reached
    // by redirect. Only the last two are logged.
    const std::vector<Case> cases = {
        {WithUser(secure.url("/a"), "user:pass"), nullptr, &secure, 2, false},
        {WithUser(secure.url("/b"), "user:"), "cancelled", &secure, 1, false},
        {WithUser(alwaysDenies.url("/c"), "user:pass"), "cancelled", &alwaysDenies, 2, false},
        {WithUser(plain.url("/d"), "user:pass"), "cancelled", &plain, 1, true},
        {WithUser(redirects.url("/e"), "user:pass"), "cancelled", &otherHost, 1, true},
    };
    for (const Case& c : cases)
    {
        m_Log.clear();
        // A server keeps its requests across cases, and the first two cases share one, so the
        // difference is compared.
        const size_t before = c.server->requests().size();
        Download download = Start(c.url);
        Finish(download);
        EXPECT_STREQ(download->GetError(), c.error) << c.url;
        EXPECT_EQ(download->body(), c.error ? "" : "secret") << c.url;
        EXPECT_EQ(c.server->requests().size() - before, c.requests) << c.url;
        EXPECT_EQ(Logged("WWW: the credential challenge of"), c.logged) << c.url;
        EXPECT_EQ(download->GetUrl().find("user"), std::string::npos) << download->GetUrl();
    }
    // Neither the server behind the redirect nor the plain one may see an Authorization header on
    // any request, not even the first.
    for (const HttpRequest& request : otherHost.requests())
        EXPECT_EQ(request.header("Authorization"), "");
    for (const HttpRequest& request : plain.requests())
        EXPECT_EQ(request.header("Authorization"), "");
}

TEST_F(WWWConnectionTest, RequestUrlKeepsEverythingButTheUserInformation)
{
    // Echoes the request target, which shows what went over the wire: path and query are sent,
    // while the fragment stays in GetUrl only.
    LoopbackServer server([](const HttpRequest& r) { return httpResponse(200, r.target); });
    const std::string url = WithUser(server.url("/path/file.txt?q=1&r=2#frag"), "user:secret");
    Download download = Start(url);
    // The URL is returned by value, so a caller's copy stays valid after the download is gone.
    static_assert(std::is_same_v<decltype(download->GetUrl()), std::string>);
    EXPECT_EQ(download->GetUrl(), server.url("/path/file.txt?q=1&r=2#frag"));
    Finish(download);
    EXPECT_EQ(download->body(), "/path/file.txt?q=1&r=2");
    // This server sends no challenge, and the credentials from the URL are not offered unasked.
    EXPECT_EQ(server.requests().at(0).header("Authorization"), "");
}

TEST_F(WWWConnectionTest, SelfSignedServerNeedsItsCertificateAsAnchor)
{
    const Certificate certificate = hostos_test::makeSelfSignedCertificate("localhost", "DNS:localhost,IP:127.0.0.1");
    // Carries the same names as the server's certificate but is made separately. Matching names
    // are therefore not enough: the anchor must be the certificate itself.
    const Certificate stranger = hostos_test::makeSelfSignedCertificate("localhost", "DNS:localhost,IP:127.0.0.1");
    LoopbackServer server([](const HttpRequest&) { return httpResponse(200, "trusted"); }, &certificate);
    struct Case
    {
        const char* delegate;
        std::string anchors;
        const char* error;
    };
    // The first case has the right anchor but the default delegate, which does not use it. The
    // next two use the self-signed delegate with no anchor and with the wrong one. Only the right
    // delegate and the right anchor together succeed.
    const std::vector<Case> cases = {
        {"KyvexWWWConnectionDelegate", certificate.certificatePem, "The certificate for this server is invalid."},
        {"KyvexWWWConnectionSelfSignedCertDelegate", "", "The certificate for this server is invalid."},
        {"KyvexWWWConnectionSelfSignedCertDelegate", stranger.certificatePem, "The certificate for this server is invalid."},
        {"KyvexWWWConnectionSelfSignedCertDelegate", certificate.certificatePem, nullptr},
    };
    for (const Case& c : cases)
    {
        WWWConnectionDelegateClassName = c.delegate;
        KyvexWWWConnectionSelfSignedCertDelegate::SetAnchorCertificates(c.anchors);
        Download download = Start(server.url("/"));
        Finish(download);
        EXPECT_STREQ(download->GetError(), c.error) << c.delegate;
        EXPECT_EQ(download->body(), c.error ? "" : "trusted");
    }
}

TEST_F(WWWConnectionTest, ReportsAreKeyedByIdsThatAreNeverReused)
{
    WWWConnectionEntries silent;
    silent.startGet = NoConnection;
    silent.startPost = NoPostConnection;
    const WWWConnectionEntries real = GetWWWConnectionEntries();
    SetWWWConnectionEntries(silent);
    // Held as a plain pointer because it has to be released in the middle of the test, before the
    // next download is created.
    RecordingWWW* old = static_cast<RecordingWWW*>(WWW::Create("http://a/", nullptr, 0, {}, false, CacheVersion(), 0));
    const WWWDownloadId oldId = old->GetDownloadId();
    old->Release();
    Download fresh = Start("http://a/");
    // The new download may be given the memory of the old one, so an address could not tell them
    // apart; the ids still differ.
    EXPECT_NE(fresh->GetDownloadId(), oldId);
    // Late reports for the released download. Each must find no receiver and leave the new one
    // untouched.
    iPhoneWWW::OnHTTPErrorStatus(oldId, 404, "not found");
    iPhoneWWW::OnFailed(oldId, "old failure");
    iPhoneWWW::OnFinished(oldId);
    EXPECT_TRUE(fresh->trace.empty());
    EXPECT_FALSE(fresh->IsDone());
    EXPECT_EQ(fresh->GetError(), nullptr);
    SetWWWConnectionEntries(real);
}

TEST_F(WWWConnectionTest, DownloadDestroyedBeforeItsStartNeverConnects)
{
    LoopbackServer server([](const HttpRequest& r) { return httpResponse(200, r.target); });
    {
        // Released at the closing brace, before the run loop has turned, so its start is still
        // queued when it goes away.
        Download gone = Start(server.url("/gone"));
    }
    Download next = Start(server.url("/next"));
    Finish(next);
    EXPECT_EQ(next->body(), "/next");
    // The second download has gone all the way through the loop by now, so a start left over from
    // the first would have shown up as a request.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/next");
    EXPECT_EQ(iPhoneWWW::GetLiveCount(), 1u);
}

TEST_F(WWWConnectionTest, DestroyingOnAnotherThreadHandsTheTeardownToTheMainThread)
{
    LoopbackServer server([](const HttpRequest&) {
        // The delay keeps the answer pending, so the release happens while the connection is
        // active.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return httpResponse(200, std::string(200000, 'z'));
    });
    RecordingWWW* www = static_cast<RecordingWWW*>(
        WWW::Create(server.url("/slow").c_str(), nullptr, 0, {}, false, CacheVersion(), 0));
    ASSERT_TRUE(RunUntil([] { return hostos::UrlLoader::main().activeCount() == 1; }));
    std::thread releaser([www] { www->Release(); });
    // The main thread keeps running the loop (and the connection's callbacks) meanwhile.
    while (iPhoneWWW::GetLiveCount() != 0)
        hostos::RunLoop::main().runOnce(0.001);
    // Joined only after the loop above: waiting for the thread first would stop the main run loop,
    // which has to turn for the teardown handed to it.
    releaser.join();
    EXPECT_TRUE(RunUntil([] { return hostos::UrlLoader::main().activeCount() == 0; }));
}

TEST_F(WWWConnectionTest, CancelStopsAtOnceWithAnErrorAndDoesNothingOnceDone)
{
    LoopbackServer slow([](const HttpRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return httpResponse(200, "late");
    });
    // Before any data, after the connection started.
    Download started = Start(slow.url("/"));
    ASSERT_TRUE(RunUntil([] { return hostos::UrlLoader::main().activeCount() == 1; }));
    started->Cancel();
    EXPECT_TRUE(started->IsDone());
    EXPECT_STREQ(started->GetError(), "The download was aborted.");
    // The loop is not run between Cancel and these checks, so both reports are made inside the
    // call itself.
    EXPECT_EQ(started->trace, (std::vector<std::string>{"failed The download was aborted.", "finished"}));
    // Before the connection started: it never starts.
    Download queued = Start(slow.url("/queued"));
    queued->Cancel();
    EXPECT_TRUE(queued->IsDone());
    // One turn runs the queued start and drops the cancelled connection: nothing is left running.
    hostos::RunLoop::main().runOnce(0);
    EXPECT_EQ(hostos::UrlLoader::main().activeCount(), 0u);
    EXPECT_EQ(queued->trace, (std::vector<std::string>{"failed The download was aborted.", "finished"}));

    LoopbackServer quick([](const HttpRequest&) { return httpResponse(200, "done"); });
    Download finished = Start(quick.url("/"));
    Finish(finished);
    // A finished download keeps its result: the cancel adds neither an error nor a further report.
    finished->Cancel();
    EXPECT_EQ(finished->GetError(), nullptr);
    EXPECT_EQ(finished->trace.back(), "finished");
}

TEST_F(WWWConnectionTest, ArchiveErrorIsReportedWhenTheTransferHasNone)
{
    // A stored archive whose announced length is never reached.
    std::string archive("KyvexRaw\0", 9);
    // Appends the highest byte first, so 100 becomes the bytes 00 00 00 64.
    auto u32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            archive += char((v >> shift) & 0xff);
    };
    u32(2);
    archive += std::string("3.x.x\0", 6) + std::string("5.2.1f1\0", 8);
    u32(0);
    // The terms after the size are the fields still to be written: this value, two pairs of
    // numbers and the closing total. With 31 bytes so far the header comes to 55, and the total
    // written last is 155.
    const uint32_t headerSize = uint32_t(archive.size()) + 4 + 8 + 8 + 4;
    u32(headerSize);
    u32(1);
    u32(1);
    u32(0);
    u32(100);
    u32(headerSize + 100);
    // Only 20 of the 100 announced bytes follow. The HTTP transfer itself is complete and has no
    // error, so the one reported below comes from the archive.
    archive += std::string(20, '\x01');
    LoopbackServer server([&](const HttpRequest&) { return httpResponse(200, archive); });
    Download download = Start(server.url("/bundle"));
    Finish(download);
    ASSERT_NE(download->GetArchive(), nullptr);
    // Waits for the archive to be read before GetError is asked, since its error may not be there
    // when the transfer ends.
    download->WaitForArchive();
    ASSERT_NE(download->GetError(), nullptr);
    EXPECT_EQ(std::string(download->GetError()).find(" URL: " + server.url("/bundle")) != std::string::npos, true)
        << download->GetError();
    UpdateStreamedArchives();
}

TEST_F(WWWConnectionTest, ClassNamesMustNameADelegateSubclassAndAProvider)
{
    // In this style each death test starts the test program anew instead of only forking it, which
    // matters in a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child process, so the changed class name does not reach the tests
    // that follow.
    EXPECT_DEATH(
        {
            WWWConnectionDelegateClassName = "NSObject";
            KyvexWWWConnectionDelegate::newDelegateWithCStringURL("https://a/", 0);
        },
        "You MUST subclass KyvexWWWConnectionDelegate");
    EXPECT_DEATH(
        {
            WWWRequestProviderClassName = "KyvexWWWConnectionDelegate";
            KyvexWWWConnectionDelegate::newRequestForHTTPMethod("GET", *hostos::Url::parse("https://a/"), {});
        },
        "You MUST implement KyvexWWWRequestProvider protocol");
}
