// The UI class library's tables over the scene stand-ins. The canvas event
// table comes first, so that its call without subscribers meets none (the
// canvas update registry subscribes for the rest of the process).
#include <gtest/gtest.h>

#include "ScriptApi/Tests/ScriptApiTestHost.h"

namespace
{
TEST(UILibrary, CanvasEventAndRectTransformUtility) { EXPECT_EQ(RunCaseTable("UICanvasCases"), ""); }
TEST(UILibrary, PoolsIndexedSetAndSetIfChanged) { EXPECT_EQ(RunCaseTable("UICollectionCases"), ""); }
TEST(UILibrary, CanvasUpdateRegistryAndClipping) { EXPECT_EQ(RunCaseTable("UIRegistryCases"), ""); }
TEST(UILibrary, LayoutRebuilderAndLayoutUtility) { EXPECT_EQ(RunCaseTable("UILayoutCases"), ""); }
}
