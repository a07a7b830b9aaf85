/*
 * Converts managed strings to property IDs and compares them with the native name registry, which
 * the fixture sets up before each test and cleans up after it.
 */
#include <gtest/gtest.h>

#include <bit>

#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingPropertyID.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
class ScriptingPropertyIDTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializePropertyNameRegistry(); }
    void TearDown() override { CleanupPropertyNameRegistry(); }

    // A binding receives the managed string reference itself.
    static int32_t IDOf(ScriptingStringPtr text) { return ScriptingStringToPropertyID(std::bit_cast<ICallString>(text)); }
};
}

TEST_F(ScriptingPropertyIDTest, NullIsMinusOneAndTheSameTextTheSameID)
{
    EXPECT_EQ(IDOf(nullptr), -1);
    const int32_t tint = IDOf(ScriptingStringNew("_Tint"));
    EXPECT_NE(tint, -1);
    // This is a second string object with equal text, so the ID must depend on the text and not on
    // the reference.
    EXPECT_EQ(IDOf(ScriptingStringNew("_Tint")), tint);
    EXPECT_STREQ(FastPropertyName::GetName(tint), "_Tint");
    // Empty text is a name with its own ID, unlike null.
    const int32_t empty = IDOf(ScriptingStringNew(""));
    EXPECT_NE(empty, -1);
    EXPECT_NE(empty, tint);
    EXPECT_EQ(IDOf(ScriptingStringNew("h\xC3\xA9llo")), FastPropertyName::GetOrCreateIndex("h\xC3\xA9llo"));
}
