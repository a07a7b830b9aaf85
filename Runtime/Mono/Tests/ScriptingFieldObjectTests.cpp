/*
 * Checks how the object in a script reference field is fetched, or constructed if the field is
 * empty, and when it is written back. Each case builds a new owner, calls GetOrCreateFieldObject
 * on one field and then looks at the field's memory directly. Constructor runs are counted on the
 * script side, so tests compare against a count taken at their start.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Mono/ScriptingFieldObject.h"
#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/Tests/ScriptingTestHost.h"

namespace
{
int ConstructedCount()
{
    return UnboxInt(CallStatic("FieldObjects", "Constructed"));
}

struct FieldObjectCase
{
    // Must stay first: the owner and the field below are initialized from it in declaration order.
    ScriptingClassPtr ownerClass = TestClass("FieldOwner");
    ScriptingObjectPtr owner = ScriptingObjectNew(ownerClass);
    ScriptingFieldPtr held = ScriptingClassGetFieldFromName(ownerClass, "held");

    ScriptingObjectPtr& Slot(ScriptingFieldPtr field) const
    {
        // For an object the field offset counts from its start, header included, so it is added to
        // the pointer unchanged.
        return *reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(owner) + ScriptingFieldGetOffset(field));
    }
    ScriptingFieldObject Get(ScriptingFieldPtr field, bool store) const
    {
        return GetOrCreateFieldObject(field, ScriptingFieldOwner{true, owner}, store);
    }
};
}

TEST(GetOrCreateFieldObject, EmptyFieldGetsANewObjectStoredOnlyWhenAsked)
{
    FieldObjectCase c;
    const int before = ConstructedCount();
    ScriptingFieldObject unstored = c.Get(c.held, false);
    ASSERT_NE(unstored.object, nullptr);
    EXPECT_TRUE(unstored.isObject);
    EXPECT_EQ(unstored.klass, TestClass("CountingConstructor"));
    EXPECT_EQ(ConstructedCount(), before + 1);
    EXPECT_EQ(c.Slot(c.held), nullptr);

    ScriptingFieldObject stored = c.Get(c.held, true);
    EXPECT_NE(stored.object, unstored.object);
    EXPECT_EQ(c.Slot(c.held), stored.object);

    // Once the field is filled, the store flag makes no difference and no constructor runs.
    for (bool store : {false, true})
    {
        ScriptingFieldObject again = c.Get(c.held, store);
        EXPECT_EQ(again.object, stored.object) << store;
        EXPECT_EQ(again.klass, stored.klass) << store;
    }
    // One run for the unstored object, one for the stored object and none in the loop.
    EXPECT_EQ(ConstructedCount(), before + 2);
}

TEST(GetOrCreateFieldObject, NullDataGivesNoObjectAndNoClass)
{
    FieldObjectCase c;
    // Asks for storing as well, so the call must notice the null owner before it touches the
    // field.
    ScriptingFieldObject result = GetOrCreateFieldObject(c.held, ScriptingFieldOwner{true, nullptr}, true);
    EXPECT_TRUE(result.isObject);
    EXPECT_EQ(result.object, nullptr);
    EXPECT_EQ(result.klass, nullptr);
}

TEST(GetOrCreateFieldObject, ValueTypeDataIsReadWithoutTheObjectHeader)
{
    ScriptingFieldPtr field = ScriptingClassGetFieldFromName(TestClass("FieldOwnerValue"), "held");
    // Stops here if the layout differs, since the copy below relies on it: offset 24 less a
    // 16-byte header is 8 in headerless data.
    ASSERT_EQ(ScriptingFieldGetOffset(field), 24);
    ScriptingObjectPtr held = ScriptingObjectNew(TestClass("CountingConstructor"));
    alignas(8) char data[16] = {};
    std::memcpy(data + 8, &held, sizeof(held));
    ScriptingFieldObject result = GetOrCreateFieldObject(field, ScriptingFieldOwner{false, data}, false);
    EXPECT_EQ(result.object, held);
}

TEST(GetOrCreateFieldObject, ThrowingConstructorIsLoggedAndItsObjectKept)
{
    FieldObjectCase c;
    ScriptingFieldPtr throwing = ScriptingClassGetFieldFromName(c.ownerClass, "throwing");
    LogCapture log;
    ScriptingFieldObject result = c.Get(throwing, true);
    // The object exists before its constructor runs, so an exception there still leaves one to
    // return and store.
    ASSERT_NE(result.object, nullptr);
    EXPECT_EQ(c.Slot(throwing), result.object);
    // Stops the test if nothing was logged, because the next line reads entry 0.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_NE(log.Entries()[0].text.find("ArgumentException: ctor failed"), std::string::npos);
}
