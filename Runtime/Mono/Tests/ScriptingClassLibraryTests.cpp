#include <gtest/gtest.h>

#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Mono/Tests/ScriptingTestHost.h"

// The managed folder is a complete runtime root: scripts format numbers,
// load System and System.Core and make web requests like any program on the
// runtime.
TEST(ScriptingClassLibrary, ScriptsFormatNumbersAndUseSystemAndSystemCore)
{
    EXPECT_EQ(CallStaticForString("ClassLibraryUse", "FormatFloat"), "1.5");

    ScriptingObjectPtr ran = CallStatic("ClassLibraryUse", "StopwatchRuns");
    ASSERT_NE(ran, nullptr);
    EXPECT_TRUE(*reinterpret_cast<const bool*>(reinterpret_cast<const char*>(ran) + kScriptingObjectHeaderSize));
    EXPECT_EQ(UnboxInt(CallStatic("ClassLibraryUse", "SumWithLinq")), 30);
    EXPECT_EQ(CallStaticForString("ClassLibraryUse", "WebRequestKind"), "HttpWebRequest");
}
