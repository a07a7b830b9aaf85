#include <gtest/gtest.h>

#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/Tests/ScriptingTestHost.h"

TEST(ScriptingMetadata, FindsClassesInLoadedImages)
{
    EXPECT_NE(ScriptingFindClass("", "KyvexEngine", "Object"), nullptr);
    EXPECT_NE(TestClass("Derived"), nullptr);
}
void RegisterTestBindings() {}
