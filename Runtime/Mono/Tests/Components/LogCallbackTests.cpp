// Engine log messages reach the scripts' log handlers: the main-thread
// handler, then the any-thread one, with the message and its log type;
// messages logged on other threads are not handed on.
#include <thread>

#include "Runtime/Mono/ScriptingLogCallback.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"

namespace
{
class LogCallbackTest : public MonoBehaviourTest
{
protected:
    void SetUp() override
    {
        MonoBehaviourTest::SetUp();
        CallStatic("LogCallbackCalls", "Subscribe");
        InstallScriptingLogCallback();
    }

    void TearDown() override
    {
        RemoveScriptingLogCallback();
        CallStatic("LogCallbackCalls", "Unsubscribe");
        MonoBehaviourTest::TearDown();
    }
};

TEST_F(LogCallbackTest, MainThreadMessagesReachBothHandlersInOrder)
{
    LogCapture quiet;
    LogMessage("first", 0, "", 0, kLogModeWarning, 0);
    LogMessage("second", 0, "", 0, kLogModeError, 0);
    EXPECT_EQ(CallStaticForString("LogCallbackCalls", "Take"),
              "main Warning first\nany Warning first\nmain Error second\nany Error second\n");
}

TEST_F(LogCallbackTest, OtherThreadsMessagesAreNotHandedOn)
{
    LogCapture quiet;
    std::thread([] { LogMessage("elsewhere", 0, "", 0, kLogModeLog, 0); }).join();
    EXPECT_EQ(CallStaticForString("LogCallbackCalls", "Take"), "");
}
}
