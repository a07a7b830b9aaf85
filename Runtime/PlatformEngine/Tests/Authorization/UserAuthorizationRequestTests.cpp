// The scripts' permission request reaches the host's request with its flags;
// without a host it answers no operation and says why.
#include <gtest/gtest.h>

#include "Runtime/Assets/AsyncOperation.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/PlatformEngine/Authorization/UserAuthorizationRequest.h"

namespace
{
struct DoneOperation : AsyncOperation
{
    bool IsDone() const override { return true; }
    float GetProgress() const override { return 1; }
};

int g_Flags = -1;

TEST(UserAuthorizationRequest, GoesToTheHostsRequestOrLogsWithoutOne)
{
    SetUserAuthorizationRequest(nullptr);
    {
        ConsoleCapture console;
        EXPECT_EQ(ApplicationRequestUserAuthorization(3), nullptr);
        EXPECT_NE(console.Text().find("no camera or microphone permission request"), std::string::npos);
    }
    SetUserAuthorizationRequest([](int flags) -> AsyncOperation* {
        g_Flags = flags;
        return new DoneOperation();
    });
    AsyncOperation* operation = ApplicationRequestUserAuthorization(2);
    ASSERT_NE(operation, nullptr);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(g_Flags, 2);
    operation->Release();
    SetUserAuthorizationRequest(nullptr);
}
}  // namespace
