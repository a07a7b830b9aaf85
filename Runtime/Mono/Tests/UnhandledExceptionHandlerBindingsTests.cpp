// The native side of an exception no script caught: on the main thread the
// process ends with a failure status; on another thread the call returns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "Runtime/Mono/ScriptingBindings.h"

namespace
{
using NativeHandler = void (*)();

NativeHandler RegisteredHandler()
{
    return reinterpret_cast<NativeHandler>(const_cast<void*>(
        ScriptingLookupInternalCall("KyvexEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler()")));
}

TEST(UnhandledExceptionHandlerDeathTest, OnTheMainThreadTheProcessEnds)
{
    NativeHandler handler = RegisteredHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EXIT(handler(), testing::ExitedWithCode(EXIT_FAILURE), "");
}

TEST(UnhandledExceptionHandler, OnAnotherThreadTheCallReturns)
{
    NativeHandler handler = RegisteredHandler();
    ASSERT_NE(handler, nullptr);
    bool returned = false;
    std::thread worker([&] {
        handler();
        returned = true;
    });
    worker.join();
    EXPECT_TRUE(returned);
}
}
