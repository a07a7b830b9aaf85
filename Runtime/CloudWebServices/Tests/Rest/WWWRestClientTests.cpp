/*
 * Runs the REST client against a scripted platform that holds its requests until a test answers
 * them. StartPost sets up and sends a post, the test hands over header and error texts, and Poll
 * turns them into a status, a header map and calls on the downloader. Body data reaches the
 * downloader only for status 200, while the finish is reported for failures too. The tests also
 * cover header lookup, posting twice with one client and a request the platform refuses.
 */
#include <map>

#include "Runtime/CloudWebServices/Rest/WWWRestClient.h"
#include "Runtime/CloudWebServices/Tests/CloudTestSupport.h"

namespace
{
using namespace cloud_test;
using WWWRestClientTest = CloudTest;

// Acts as its own listener, so the body, the number of data calls and the number of finishes end
// up in one object.
class RecordingDownloader : public RestDownloader, public IRestDownloaderListener
{
public:
    RecordingDownloader() : RestDownloader(this) {}
    size_t OnData(const void* data, size_t length) override
    {
        body.append(static_cast<const char*>(data), length);
        ++dataCalls;
        // Returning the full length says that all bytes were taken.
        return length;
    }
    void OnDownloadFinished(RestDownloader*) override { ++finished; }

    std::string body;
    int dataCalls = 0;
    int finished = 0;
};

void StartPost(WWWRestClient& client, RestDownloader& downloader)
{
    // Static, so the bytes remain valid after this function returns; one test posts them a second
    // time without setting them again.
    static const char kBody[] = "{\"e\":1}";
    client.SetUrl("http://127.0.0.1/upload");
    // Leaves out the terminating null: the array has 8 bytes, the text 7.
    client.SetPostData(kBody, sizeof kBody - 1);
    client.SetRequestHeader("Content-Type", "application/json");
    client.SetDownloader(&downloader);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(client.Post());
}

TEST_F(WWWRestClientTest, AnswersAreJudgedFromHeaderAndErrorTexts)
{
    using Headers = std::map<std::string, std::string>;
    struct Case
    {
        const char* name;
        std::string headerText;
        std::string error; // "" for none
        int32_t status;
        Headers headers;
    };
    // The status is 200 unless a status line at the very start or an error text says otherwise.
    // Header lines are split at a colon followed by a space, which is why 'Y:z' is dropped while
    // 'X: ' is kept with an empty value. Names are stored in upper case. A status line that
    // follows a header counts neither as status nor as header.
    const Case cases[] = {
        {"a status line and two headers", "HTTP/1.1 200 OK\nETag: \"abc\"\ncontent-length: 4\n", "", 200,
         {{"ETAG", "\"abc\""}, {"CONTENT-LENGTH", "4"}}},
        {"no status line and no error", "Content-Type: text/plain\n", "", 200, {{"CONTENT-TYPE", "text/plain"}}},
        {"an error beginning with 404", "", "404 Not Found", 404, {}},
        {"an empty value is kept, a line without ': ' is not", "X: \nNoSeparator\nY:z\n", "", 200, {{"X", ""}}},
        {"a CR before the line end stays part of the value", "HTTP/1.1 200 OK\r\nETag: \"abc\"\r\n", "", 200,
         {{"ETAG", "\"abc\"\r"}}},
        {"the platform's status header counts as a header", "Status: HTTP/1.1 204 No Content\n", "", 200,
         {{"STATUS", "HTTP/1.1 204 No Content"}}},
        {"another 2xx in a status line fails", "HTTP/1.1 204 No Content\n", "", 204, {}},
        {"a status line after a header is no status", "A: 1\nHTTP/1.1 500 X\n", "", 200, {{"A", "1"}}},
        {"a connection failure", "", "Could not connect to the server", 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WWWRestClient client;
        RecordingDownloader downloader;
        StartPost(client, downloader);
        ASSERT_EQ(ScriptedPlatform::live.size(), 1u);
        ScriptedPlatform::live[0]->Answer(c.headerText, c.error, "body");
        client.Poll();
        EXPECT_TRUE(ScriptedPlatform::live.empty()); // released by the poll
        // Only exactly 200 is a success; the row with 204 in its status line expects a failure and
        // no data.
        const bool success = c.status == 200;
        EXPECT_EQ(downloader.finished, 1);
        EXPECT_EQ(downloader.HasFailed(), !success);
        EXPECT_EQ(downloader.dataCalls, success ? 1 : 0);
        EXPECT_EQ(downloader.body, success ? "body" : "");
        EXPECT_EQ(client.GetResponseCode(), c.status);
        // Copied into an ordered map, so the comparison does not depend on the order in which the
        // client keeps its headers.
        EXPECT_EQ(Headers(client.ResponseHeaders().begin(), client.ResponseHeaders().end()), c.headers);
    }
}

TEST_F(WWWRestClientTest, HeaderLookupsFallBackToUpperCase)
{
    WWWRestClient client;
    RecordingDownloader downloader;
    StartPost(client, downloader);
    ScriptedPlatform::live[0]->Answer("HTTP/1.1 200 OK\nETag: \"abc\"\n", "");
    client.Poll();
    // The header is stored as ETAG, so the name as written is not found and the upper-case form
    // gives the match.
    ASSERT_NE(client.GetResponseHeader("ETag"), nullptr);
    EXPECT_EQ(*client.GetResponseHeader("ETag"), "\"abc\"");
    EXPECT_EQ(client.GetResponseHeader("Missing"), nullptr);
    ASSERT_NE(client.GetRequestHeader("Content-Type"), nullptr);
    EXPECT_EQ(*client.GetRequestHeader("Content-Type"), "application/json");
    EXPECT_EQ(client.GetRequestHeader("content-type"), nullptr); // request names keep their case
    // The download layer adds its version header to http requests.
    EXPECT_EQ(ScriptedPlatform::headers[0].at("X-Kyvex-Version"), "5.2.1f1");
    EXPECT_EQ(ScriptedPlatform::bodies[0], "{\"e\":1}");
}

TEST_F(WWWRestClientTest, PostingAgainReleasesTheFirstRequestAndResetsTheDownloader)
{
    WWWRestClient client;
    RecordingDownloader downloader;
    StartPost(client, downloader);
    // Marks the downloader as failed and done by hand, without any answer, so that there is a
    // state for the second Post to reset.
    downloader.OnFailure();
    ASSERT_TRUE(downloader.IsDone());
    ASSERT_TRUE(client.Post());
    EXPECT_EQ(ScriptedPlatform::created, 2);
    EXPECT_EQ(ScriptedPlatform::live.size(), 1u); // the first one is gone
    EXPECT_FALSE(downloader.IsDone());
    EXPECT_FALSE(downloader.HasFailed());
    // The client kept URL, body and downloader: the second Post sends the same bytes without being
    // set up again.
    EXPECT_EQ(ScriptedPlatform::bodies, (std::vector<std::string>{"{\"e\":1}", "{\"e\":1}"}));
    EXPECT_FALSE(client.IsDone());
    // The client is done as soon as the platform has an answer; no Poll is needed for that.
    ScriptedPlatform::live[0]->Answer("", "");
    EXPECT_TRUE(client.IsDone());
}

TEST_F(WWWRestClientTest, ARequestThatCannotBeMadeIsNeverPolled)
{
    WWWRestClient client;
    RecordingDownloader downloader;
    client.SetUrl("http://127.0.0.1/upload");
    client.SetDownloader(&downloader);
    // Has to come before Post, where the platform request is made.
    ScriptedPlatform::RefuseNext(1);
    EXPECT_FALSE(client.Post());
    EXPECT_FALSE(client.IsDone());
    // With no request there is nothing to take in: no finish is reported and the response code
    // stays 0.
    client.Poll();
    EXPECT_EQ(downloader.finished, 0);
    EXPECT_EQ(client.GetResponseCode(), 0);
}
}
