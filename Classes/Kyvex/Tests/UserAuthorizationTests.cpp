// The scripts' camera and microphone request: done at once when decided,
// one pending at a time, completed once through the host event drain after
// every answer has come in on its worker thread.
#include <gtest/gtest.h>

#include "Classes/Kyvex/HostMediaAuthorization.h"
#include "Classes/Kyvex/UserAuthorization.h"
#include "Kits/Media/MediaAuthorization.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/PlatformEngine/Authorization/UserAuthorizationRequest.h"
#include "Runtime/PlatformEngine/HostEvents/HostEventQueue.h"

namespace
{
int gCompletions = 0;

struct UserAuthorizationFixture : ::testing::Test
{
    void SetUp() override
    {
        InstallUserAuthorizationService();
        // Authorization is process-wide, so answers given in one test would otherwise make the
        // next test's request decided from the start.
        media::SetMediaAuthorizationStatus(media::kMediaVideo, media::kAuthorizationNotDetermined);
        media::SetMediaAuthorizationStatus(media::kMediaAudio, media::kAuthorizationNotDetermined);
        gCompletions = 0;
    }
    // A request whose completion counts into gCompletions.
    static AsyncOperation* Request(int flags)
    {
        AsyncOperation* operation = RequestUserAuthorization(flags);
        // The count sits in the last callback and the first does nothing, so a test sees how often
        // the operation finished with its callback data. A refused request returns null and gets
        // no callback.
        if (operation)
            operation->SetCoroutineCallback([](Object*, void*) {}, 0, nullptr, [](void*) { ++gCompletions; });
        return operation;
    }
};

// Flag 1 is the camera and 2 the microphone, so 3 asks for both; a combined result of 1 means
// granted and 2 denied. With flags 3, a denied camera settles the request as 2 even though the
// microphone is undecided, and with flags 0 nothing is asked, which counts as granted.
TEST_F(UserAuthorizationFixture, DecidedRequestsAreDoneAtOnce)
{
    struct Case
    {
        int flags;
        media::AuthorizationStatus video, audio;
        int combined;
    } cases[] = {
        {0, media::kAuthorizationNotDetermined, media::kAuthorizationNotDetermined, 1},
        {1, media::kAuthorizationGranted, media::kAuthorizationNotDetermined, 1},
        {3, media::kAuthorizationDenied, media::kAuthorizationNotDetermined, 2},
        {3, media::kAuthorizationGranted, media::kAuthorizationDenied, 2},
        {3, media::kAuthorizationGranted, media::kAuthorizationGranted, 1},
    };
    for (const Case& c : cases)
    {
        media::SetMediaAuthorizationStatus(media::kMediaVideo, c.video);
        media::SetMediaAuthorizationStatus(media::kMediaAudio, c.audio);
        EXPECT_EQ(GetCombinedMediaAuthorization(c.flags), c.combined) << c.flags;
        AsyncOperation* operation = RequestUserAuthorization(c.flags);
        ASSERT_NE(operation, nullptr);
        EXPECT_TRUE(operation->IsDone());
        // An operation that is done from the start still reports progress 0, so callers must test
        // IsDone and not wait for the progress to reach 1.
        EXPECT_EQ(operation->GetProgress(), 0);
        operation->Release();
    }
    // Undecided media appear in several rows, yet none of them raised a prompt.
    EXPECT_EQ(media::PendingMediaPrompts(), 0);
}

TEST_F(UserAuthorizationFixture, SecondRequestWhilePendingIsRefused)
{
    AsyncOperation* operation = Request(1);
    ASSERT_NE(operation, nullptr);
    EXPECT_FALSE(operation->IsDone());
    ConsoleCapture console;
    // The second request asks for the microphone while the first waits for the camera: the limit
    // is one pending request altogether, not one for each medium.
    EXPECT_EQ(RequestUserAuthorization(2), nullptr);
    EXPECT_NE(console.Text().find("A RequestUserAuthorization is already pending."), std::string::npos);
    media::AnswerMediaPrompts(true);
    // The answer alone does not complete the operation; the drain does, and it also frees the
    // place for the next request.
    ProcessHostEvents();
    EXPECT_TRUE(operation->IsDone());
    operation->Release();

    // Right after that completion a new undecided request is pending again,
    // not done until its own answer arrives.
    media::SetMediaAuthorizationStatus(media::kMediaAudio, media::kAuthorizationNotDetermined);
    AsyncOperation* next = Request(2);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->IsDone());
    media::AnswerMediaPrompts(true);
    ProcessHostEvents();
    EXPECT_TRUE(next->IsDone());
    next->Release();
}

TEST_F(UserAuthorizationFixture, MicrophoneOnlyWaitsForOneAnswer)
{
    AsyncOperation* operation = Request(2);
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(media::PendingMediaPrompts(), 1);
    // A refusal is an answer too: the operation completes just as it would for a grant, and the
    // outcome has to be read from the status.
    media::AnswerMediaPrompts(false);
    EXPECT_FALSE(operation->IsDone());  // completes in the drain, not on the answering thread
    ProcessHostEvents();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(gCompletions, 1);
    EXPECT_EQ(media::GetMediaAuthorizationStatus(media::kMediaAudio), media::kAuthorizationDenied);
    operation->Release();
}

TEST_F(UserAuthorizationFixture, TwoAnswersOnTwoThreadsCompleteOnce)
{
    // The two answers arrive on separate threads, so the round is repeated to give different
    // interleavings a chance to occur.
    for (int round = 0; round < 50; ++round)
    {
        // Called by hand because the previous round granted both media and left the count at 1;
        // without the reset the next request would be done at once and no prompt would appear.
        SetUp();
        AsyncOperation* operation = Request(3);
        ASSERT_NE(operation, nullptr);
        EXPECT_EQ(media::PendingMediaPrompts(), 2);
        media::AnswerMediaPrompts(true);
        ProcessHostEvents();
        // A second drain would expose a completion queued twice, one for each answer, as a count
        // of 2.
        ProcessHostEvents();
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(gCompletions, 1);
        operation->Release();
        // Nothing pending any more: a new request is accepted.
        AsyncOperation* next = RequestUserAuthorization(3);
        ASSERT_NE(next, nullptr);
        // Done at once, since both media were granted by the answers above.
        EXPECT_TRUE(next->IsDone());
        next->Release();
    }
}

TEST_F(UserAuthorizationFixture, HostEntriesMapKindsToStatesAndPrompts)
{
    media::SetMediaAuthorizationStatus(media::kMediaVideo, media::kAuthorizationGranted);
    media::SetMediaAuthorizationStatus(media::kMediaAudio, media::kAuthorizationDenied);
    // Here a kind names a single medium and is not a set of flags: 3 does not mean both, but is an
    // unknown kind and reports 2, denied, like 0 and -1. The camera and microphone states differ,
    // so a mix-up of the two would show.
    const int states[][2] = {{1, 1}, {2, 2}, {0, 2}, {3, 2}, {-1, 2}};  // kind, state: no media type is refused
    for (const auto& s : states)
        EXPECT_EQ(GetMediaAuthorizationStatus(s[0]), s[1]) << s[0];
    media::SetMediaAuthorizationStatus(media::kMediaVideo, media::kAuthorizationNotDetermined);
    // Undecided is 0, distinct from the 2 that an unknown kind gets.
    EXPECT_EQ(GetMediaAuthorizationStatus(1), 0);

    RequestMediaAuthorization(3);
    EXPECT_EQ(media::PendingMediaPrompts(), 0) << "a kind without a media type asks nothing";
    RequestMediaAuthorization(1);
    EXPECT_EQ(media::PendingMediaPrompts(), 1);
    // The granted answer is visible in the status straight away; no drain is needed when no
    // operation is waiting.
    media::AnswerMediaPrompts(true);
    EXPECT_EQ(GetMediaAuthorizationStatus(1), 1);
}

// The engine's request for the scripts is this host's request once installed.
TEST_F(UserAuthorizationFixture, ScriptsRequestThroughTheEngineReachesTheHost)
{
    // Goes through the engine's entry point, while the prompt count and the refusal text below are
    // those of the host's service that SetUp installed.
    AsyncOperation* operation = ApplicationRequestUserAuthorization(1);
    ASSERT_NE(operation, nullptr);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(media::PendingMediaPrompts(), 1);
    ConsoleCapture console;
    EXPECT_EQ(ApplicationRequestUserAuthorization(1), nullptr);
    EXPECT_NE(console.Text().find("A RequestUserAuthorization is already pending."), std::string::npos);
    media::AnswerMediaPrompts(true);
    ProcessHostEvents();
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
}
}  // namespace
