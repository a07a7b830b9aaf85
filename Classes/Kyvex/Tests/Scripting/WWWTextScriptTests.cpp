// A script download's headers and text against a loopback server: the body
// decoded in the charset the Content-Type names (quoted, unknown or none),
// the text of a failed download, and both read before the download is done.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Kyvex/Tests/Scripting/WWWScriptTestSupport.h"
#include "Kits/HostOS/Tests/Support/LoopbackServer.h"

using hostos_test::HttpRequest;
using hostos_test::LoopbackServer;

namespace
{
// Picks the canned response by target. "/plain" has no branch of its own, so it falls through to
// the last line: UTF-8 bytes C3 A9 with no Content-Type passed.
std::string Respond(const HttpRequest& request)
{
    if (request.target == "/latin")
        return hostos_test::httpResponse(200, "\xE9t\xE9", "Content-Type: text/plain; charset=\"iso-8859-1\"\r\n");
    if (request.target == "/unknown")
        return hostos_test::httpResponse(200, "\xC3\xA9", "Content-Type: text/plain; charset=x-no-such-set\r\n");
    if (request.target == "/missing")
        return hostos_test::httpResponse(404, "gone");
    return hostos_test::httpResponse(200, "\xC3\xA9");
}

class WWWTextScriptTest : public WWWScriptFixture
{
protected:
    void Download(const std::string& path)
    {
        CallStatic("DownloadTextCalls", "Start", {ScriptingStringNew(m_Server.url(path).c_str())});
        ASSERT_TRUE(RunUntil([] { return CallStaticForString("DownloadTextCalls", "IsDone") == "True"; }));
    }

    LoopbackServer m_Server{Respond};
};

TEST_F(WWWTextScriptTest, TheTextIsDecodedInTheNamedCharset)
{
    // The codes are the decoded characters in hex, then a bar and the error state. In "/latin" the
    // byte E9 is one character by itself, while "/plain" needs C3 A9 read together to give e9.
    // "/missing" still yields its body, 67 6f 6e 65 for "gone", beside the error.
    struct Case
    {
        const char* path;
        const char* codes;
    } cases[] = {{"/latin", "e9 74 e9|no error"}, {"/plain", "e9|no error"}, {"/missing", "67 6f 6e 65|error"}};
    for (const Case& c : cases)
    {
        LogCapture log;
        Download(c.path);
        EXPECT_EQ(CallStaticForString("DownloadTextCalls", "Text"), c.codes) << c.path;
        EXPECT_TRUE(log.Entries().empty()) << c.path;
    }
    Download("/latin");
    EXPECT_EQ(CallStaticForString("DownloadTextCalls", "Header", {ScriptingStringNew("CONTENT-TYPE")}),
              "text/plain; charset=\"iso-8859-1\"");
    // The same header was just found as "CONTENT-TYPE", so the lookup is case-sensitive and
    // scripts have to ask in upper case.
    EXPECT_EQ(CallStaticForString("DownloadTextCalls", "Header", {ScriptingStringNew("Content-Type")}), "absent");
}

TEST_F(WWWTextScriptTest, AnUnknownCharsetIsLoggedOnceAndReadAsUTF8)
{
    Download("/unknown");
    // Capture starts after the download, so the single entry comes from reading the text.
    LogCapture log;
    EXPECT_EQ(CallStaticForString("DownloadTextCalls", "Text"), "e9|no error");
    const std::vector<CapturedLog> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_THAT(entries.front().text, ::testing::HasSubstr("x-no-such-set"));
}

TEST_F(WWWTextScriptTest, TextAndHeadersBeforeTheDownloadIsDoneRaise)
{
    // Start is called directly, without the wait in Download, so the script reads text and headers
    // while the request is still running.
    CallStatic("DownloadTextCalls", "Start", {ScriptingStringNew(m_Server.url("/plain").c_str())});
    EXPECT_EQ(CallStaticForString("DownloadTextCalls", "Early"),
              "KyvexException 'WWW is not ready downloading yet'; KyvexException 'WWW is not ready downloading yet'");
}
}
