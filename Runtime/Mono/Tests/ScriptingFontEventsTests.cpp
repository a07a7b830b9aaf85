/*
 * Exercises the path from a native font's texture rebuild to a static method in managed code, and
 * what happens when that method throws. The fixture registers the engine classes, then points the
 * shared method slot at a test class that records its calls. The test drives the font and reads
 * the recorded count and instance ID back as one string.
 */
#include <gtest/gtest.h>

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptingTestHost.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Text/Font.h"

namespace
{
class ScriptingFontEvents : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Object::RegisterClass();
        RegisterClassCallbacks(Font::kClassID, Font::RegisterClass, nullptr, nullptr, nullptr);
        InitializeClassRegistry();
        if (GetInstanceIDMap() == nullptr)
            InitializeInstanceIDMap();
        GetScriptingClassIDTable().Rebuild();
        FillCommonScriptingClasses(GetCommonScriptingClasses());
        GetCommonScriptingClasses().fontInvokeTextureRebuilt =
            TestMethod("FontEventCalls", "InvokeTextureRebuilt_Internal", 1);
    }

    Font* MakeFont()
    {
        Font* font = NewObject<Font>(kMemBaseObject, 0);
        // The managed side reports the font by its instance ID, so the font needs one before the
        // callback runs.
        Object::AssignNewInstanceID(font);
        return font;
    }
};
}

// A rebuilt texture reaches the managed Font's static call (a stand-in) with
// the font's managed object; a throwing call is logged and the font goes on.
TEST_F(ScriptingFontEvents, ARebuiltTextureCallsTheManagedFont)
{
    ASSERT_NE(GetCommonScriptingClasses().fontInvokeTextureRebuilt, nullptr);
    Font* font = MakeFont();
    bool refuse = false;
    CallStatic("FontEventCalls", "Reset", {&refuse});
    font->InvokeTextureRebuilt();
    EXPECT_EQ(CallStaticForString("FontEventCalls", "Calls"), "1," + std::to_string(font->GetInstanceID()));

    // Reset also clears the recorded calls: the text expected below starts with 1 again, not 2.
    // That the throwing call appears in it shows that the method records before it throws.
    refuse = true;
    CallStatic("FontEventCalls", "Reset", {&refuse});
    LogCapture capture;
    font->InvokeTextureRebuilt();
    EXPECT_EQ(CallStaticForString("FontEventCalls", "Calls"), "1," + std::to_string(font->GetInstanceID()));
    bool logged = false;
    for (const CapturedLog& entry : capture.Entries())
        logged |= entry.text.find("font rebuild refused") != std::string::npos;
    EXPECT_TRUE(logged);
    DeleteSingleObject(font);
}
