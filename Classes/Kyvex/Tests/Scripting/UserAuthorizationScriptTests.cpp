// The scripts' permission request through the host's real request: a second
// request while the first is pending is refused with the host's message and
// gives a handle without an operation; finalising that handle (and the
// others) does not end the process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Kyvex/UserAuthorization.h"
#include "Kits/Media/MediaAuthorization.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/PlatformEngine/HostEvents/HostEventQueue.h"
#include "Runtime/PlatformEngine/Authorization/UserAuthorizationRequest.h"

namespace
{
using UserAuthorizationScriptTest = MonoBehaviourTest;

TEST_F(UserAuthorizationScriptTest, ARefusedSecondRequestIsFinalisedQuietly)
{
    InstallUserAuthorizationService();
    media::SetMediaAuthorizationStatus(media::kMediaVideo, media::kAuthorizationNotDetermined);
    media::SetMediaAuthorizationStatus(media::kMediaAudio, media::kAuthorizationNotDetermined);

    LogCapture log;
    EXPECT_EQ(CallStaticForString("ServiceCalls", "RequestTwiceAndCollect"), "True True");
    std::vector<CapturedLog> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_THAT(entries.front().text, ::testing::StartsWith("A RequestUserAuthorization is already pending."));

    media::AnswerMediaPrompts(true);
    ProcessHostEvents();
    SetUserAuthorizationRequest(nullptr);
}
}
