#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "Runtime/Platform/AbortProcess.h"

namespace
{
void ReportExitHandlerRan()
{
    std::fputs("exit handlers ran\n", stderr);
}

// The process ends with a failure status and no exit handler runs.
TEST(AbortProcessDeathTest, EndsTheProcessAtOnceWithAFailureStatus)
{
    EXPECT_EXIT(
        {
            std::atexit(ReportExitHandlerRan);
            AbortProcess();
        },
        testing::ExitedWithCode(EXIT_FAILURE), "^$");
}
}
