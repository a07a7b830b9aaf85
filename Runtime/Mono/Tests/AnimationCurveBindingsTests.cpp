// The float curve bindings driven from script code (AnimationCurveScripts.cs).
#include <gtest/gtest.h>

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/Tests/ScriptingTestHost.h"

namespace
{
TEST(AnimationCurveBindings, RegistersItsSixCalls)
{
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.AnimationCurve::"), 6u);
}

TEST(AnimationCurveBindings, KeysEvaluationErrorsCleanupAndNaNTimes)
{
    // GetKeys makes its arrays of the common key class, which this host does not fill.
    ScriptingClassPtr& keyframe = GetCommonScriptingClasses().keyframe;
    if (keyframe == nullptr)
        keyframe = ScriptingFindClass("KyvexEngine.dll", "KyvexEngine", "Keyframe");
    ASSERT_NE(keyframe, nullptr);
    EXPECT_EQ(CallStaticForString("AnimationCurveCases", "Run"), "");
}
} // namespace
