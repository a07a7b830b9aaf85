/*
 * Drives the shared download code through HandFedWWW, whose Arrive stands in for the network: it
 * appends bytes and calls OnDataReceived, which classifies the first bytes and feeds a recognised
 * archive. The archive decodes on its own thread, so tests call WaitForCompletion before they
 * check its outcome. Create hands over one reference, which the test releases.
 */
#include "Runtime/Downloads/WWW.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "Runtime/Archives/StreamedArchive.h"
#include "Runtime/Archives/Tests/ArchiveBuilder.h"
#include "Runtime/Downloads/Tests/HandFedWWW.h"
#include "Runtime/Files/Tests/FilesTestSupport.h"
#include "Runtime/Platform/PlatformTime.h"

namespace
{
class WWWTest : public FilesTest
{
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        SetWWWPlatformFactory(HandFedWWW::Make);
    }
    void TearDown() override
    {
        // The factory is process-wide; left installed, it would hand hand-fed downloads to later
        // tests of other suites.
        SetWWWPlatformFactory(nullptr);
        UpdateStreamedArchives();
        FilesTest::TearDown();
    }
    static HandFedWWW* Create(const char* url, const WWWHeaders& headers = {})
    {
        // The cast relies on the factory set in SetUp; a refused request comes through as null.
        // Caching is off and a CRC of 0 means no check.
        return static_cast<HandFedWWW*>(WWW::Create(url, nullptr, 0, headers, false, CacheVersion(), 0));
    }
};

// The bytes from "from" up to, but not including, "to".
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t to)
{
    return std::vector<uint8_t>(bytes.begin() + from, bytes.begin() + to);
}
}

TEST_F(WWWTest, VersionHeaderGoesOnUrlsBeginningWithLowerCaseHttp)
{
    struct Case
    {
        const char* url;
        const char* expected;  // null: no version header
    };
    // The engine's value replaces the caller's for the lower-case prefix "http", which "https"
    // shares. The other URLs keep "mine", including "htt", which is shorter than the prefix.
    for (const Case& c : {Case{"http://a/x", "5.2.1f1"}, Case{"https://a/x", "5.2.1f1"}, Case{"HTTP://a/x", "mine"},
                          Case{"file:///tmp/x", "mine"}, Case{"htt", "mine"}})
    {
        HandFedWWW* www = Create(c.url, {{"X-Kyvex-Version", "mine"}, {"Accept", "*/*"}});
        EXPECT_EQ(www->headers.at("X-Kyvex-Version"), c.expected) << c.url;
        EXPECT_EQ(www->headers.at("Accept"), "*/*");
        www->Release();
    }
    HandFedWWW* www = Create("https://a/x");
    EXPECT_EQ(www->headers, (WWWHeaders{{"X-Kyvex-Version", "5.2.1f1"}}));
    www->Release();
}

TEST_F(WWWTest, HeadersWithLineBreaksAreRefusedAndNothingIsSent)
{
    // CR or LF is enough, in name or value, and one such header among good ones refuses the whole
    // request.
    for (const WWWHeaders& headers : {WWWHeaders{{"X-Evil", "a\r\nHost: elsewhere"}}, WWWHeaders{{"X-Evil\n", "a"}},
                                      WWWHeaders{{"Accept", "*/*"}, {"X-Evil", "a\rb"}}})
    {
        EXPECT_EQ(Create("http://a/x", headers), nullptr);
        // The check comes before the factory call, so no download was made.
        EXPECT_EQ(HandFedWWW::live, 0);
    }
    EXPECT_TRUE(LoggedContains("WWW: the request header 'X-Evil' holds a line break; the request is not sent"));
    EXPECT_TRUE(LoggedContains("WWW: the request header 'X-Evil\n' holds a line break"));
}

TEST_F(WWWTest, LastReleaseDeletesAndNoPlatformMakesNothing)
{
    HandFedWWW* www = Create("http://a/");
    // The count goes from 1 to 2, back to 1 and then to 0, where the object deletes itself.
    www->Retain();
    www->Release();
    EXPECT_EQ(HandFedWWW::live, 1);
    www->Release();
    EXPECT_EQ(HandFedWWW::live, 0);

    SetWWWPlatformFactory(nullptr);
    EXPECT_EQ(WWW::Create("http://a/", nullptr, 0, {}, false, CacheVersion(), 0), nullptr);
    EXPECT_TRUE(LoggedContains("WWW: no download platform is installed"));
}

TEST_F(WWWTest, TimeLeftUsesTheAverageRateOverAtLeastATenthOfASecond)
{
    // EstimateTimeLeft reads the clock again a little later, hence the tolerances on the non-zero
    // results.
    const double now = GetTimeSinceStartup();
    // Started 0.01 s ago: the rate is taken over 0.1 s, so 100 bytes in give 1000 B/s.
    EXPECT_NEAR(WWW::EstimateTimeLeft(100, 600, now - 0.01), 0.5, 0.01);
    // More received than expected counts as nothing missing, not as a negative time.
    EXPECT_EQ(WWW::EstimateTimeLeft(700, 600, now), 0.0);
    EXPECT_EQ(WWW::EstimateTimeLeft(100, 0, now), 0.0);
    // No bytes yet means a rate of 0; the answer is 0 instead of a division by it.
    EXPECT_EQ(WWW::EstimateTimeLeft(0, 600, now), 0.0);
    // 100 bytes in 10 s are 10 B/s, so the missing 200 take 20 s.
    EXPECT_NEAR(WWW::EstimateTimeLeft(100, 300, now - 10.0), 20.0, 0.05);
}

TEST_F(WWWTest, PlainBytesAreClassifiedOnceAndNeverFed)
{
    ArchiveBuilder builder;
    builder.files = {{"archive/CAB-1", TestBytes(1000, 1)}};
    const std::vector<uint8_t> archive = builder.Build();
    // The first start fails at its first byte, the second only at its fourth: "Kyv" agrees with
    // both signatures, 'X' with neither.
    for (const std::vector<uint8_t>& first : {std::vector<uint8_t>{'{', '"', 'a'}, std::vector<uint8_t>{'K', 'y', 'v', 'X'}})
    {
        HandFedWWW* www = Create("http://a/feed.json");
        www->Arrive(first, false);
        // Later bytes that look like an archive change nothing.
        www->Arrive(archive, true);
        EXPECT_EQ(www->GetArchive(), nullptr);
        // Without an archive, done means that the transfer has ended.
        EXPECT_TRUE(www->IsDone());
        EXPECT_EQ(www->GetError(), nullptr);
        www->Release();
    }
}

TEST_F(WWWTest, ArchiveHeaderSplitAcrossBatchesIsFedEverythingOnce)
{
    ArchiveBuilder builder;
    builder.compressed = false;
    builder.files = {{"archive/CAB-1", TestBytes(300000, 2)}};
    const std::vector<uint8_t> bytes = builder.Build();
    HandFedWWW* www = Create("http://a/bundle");
    // Set before there is an archive: the value is stored and applied when one is created.
    www->SetPriority(kLowPriority);
    // Covers the 9 signature bytes and 3 more, so the header is read again once 24 bytes are in.
    www->Arrive(Slice(bytes, 0, 12), false);
    EXPECT_EQ(www->GetArchive(), nullptr);  // the signature so far: more bytes needed
    // The archive is created here and fed from byte 0, including the 12 bytes that arrived before
    // it existed.
    www->Arrive(Slice(bytes, 12, 200000), false);
    StreamedArchive* archive = www->GetArchive();
    ASSERT_NE(archive, nullptr);
    EXPECT_FALSE(www->UsesCache());
    www->Arrive(Slice(bytes, 200000, bytes.size()), true);
    archive->WaitForCompletion();
    EXPECT_TRUE(www->IsDone());
    EXPECT_EQ(www->GetError(), nullptr);
    // Consumed bytes leave out the header; a batch fed twice or skipped would change this count.
    EXPECT_EQ(archive->GetBytesConsumed(), bytes.size() - builder.Header(0).size());
    EXPECT_EQ(www->GetExpectedSize(), bytes.size());
    www->Release();
}

// A header whose first text never ends keeps asking for more bytes: 16 MiB
// arriving 256 bytes at a time must not be searched again on every arrival
// (that would be half a terabyte of searching).
TEST_F(WWWTest, HeaderThatNeverCompletesIsNotRescannedOnEveryArrival)
{
    // A full signature and four more bytes, then text that never gets its ending zero. Read at 13
    // bytes, the header is due again at 26, so the first text batch (269 bytes) triggers a read
    // and the next waits for 538.
    std::vector<uint8_t> start = {'K', 'y', 'v', 'e', 'x', 'W', 'e', 'b', 0, 0, 0, 0, 3};
    HandFedWWW* www = Create("http://a/endless-header");
    www->bytes.reserve(16 << 20);
    const auto started = std::chrono::steady_clock::now();
    www->Arrive(start, false);
    const std::vector<uint8_t> text(256, 'x');
    for (int i = 0; i < 64 * 1024; ++i)
        www->Arrive(text, false);
    // The last call reads the header once more whatever the size; still incomplete, it leaves a
    // plain download without an error.
    www->Arrive({}, true);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    EXPECT_EQ(www->GetArchive(), nullptr);
    EXPECT_TRUE(www->IsDone());
    EXPECT_EQ(www->GetError(), nullptr);
    www->Release();
}

TEST_F(WWWTest, ArchiveErrorIsTheDownloadErrorWithItsUrl)
{
    ArchiveBuilder builder;
    builder.compressed = false;
    builder.files = {{"archive/CAB-1", TestBytes(5000, 3)}};
    std::vector<uint8_t> bytes = builder.Build();
    // Ten bytes short of the length that the header announces.
    bytes.resize(bytes.size() - 10);
    HandFedWWW* www = Create("http://a/broken");
    www->Arrive(bytes, true);
    // The error is recorded while the archive processes its data, so reading it earlier could
    // still give null.
    www->GetArchive()->WaitForCompletion();
    ASSERT_NE(www->GetError(), nullptr);
    EXPECT_STREQ(www->GetError(), "Bad file length. URL: http://a/broken");
    // The composed text is stored, and GetError composes only while that store is empty, so the
    // replacement stays.
    www->SetError("replaced");
    EXPECT_STREQ(www->GetError(), "replaced");
    www->Release();
}
