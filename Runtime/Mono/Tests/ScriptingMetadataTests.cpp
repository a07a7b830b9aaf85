/*
 * Checks the lookups native code makes in managed metadata: methods, classes, fields and field
 * offsets. Lookups go by name and give null when nothing fits. The handles they return are
 * compared by pointer, since one class or method is expected to give one handle. Expected names,
 * counts and sizes mirror the managed classes of the test assembly, so a change there needs one
 * here. Where a miss can be logged or silent, a log capture tells the two apart.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Mono/ScriptingLog.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/Tests/ScriptingTestHost.h"

namespace
{
// One lookup and its outcome. An argumentCount of -1 accepts a method whatever its number of
// parameters, and flags narrow the search further.
struct FindMethodCase
{
    const char* className;
    const char* name;
    int argumentCount;
    int flags;
    const char* expectedDeclaringClass;  // null: nothing found
    int expectedParameterCount;
};

class ScriptingFindMethodTable : public testing::TestWithParam<FindMethodCase> {};
}

TEST_P(ScriptingFindMethodTable, FindsTheFirstMatchingMethod)
{
    const FindMethodCase& c = GetParam();
    ScriptingMethodPtr method = ScriptingFindMethod(TestClass(c.className), c.name, c.argumentCount, c.flags);
    if (c.expectedDeclaringClass == nullptr)
    {
        EXPECT_EQ(method, nullptr);
        return;
    }
    ASSERT_NE(method, nullptr);
    // The declaring class is compared, not the class searched, because the search climbs to base
    // classes: Update asked of Derived is found on Base. The parameter count tells overloads of
    // one name apart, as with Run.
    EXPECT_STREQ(ScriptingClassGetName(ScriptingMethodGetClass(method)), c.expectedDeclaringClass);
    EXPECT_EQ(ScriptingMethodGetArgumentCount(method), c.expectedParameterCount);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptingFindMethodTable, testing::Values(
    FindMethodCase{"Derived", "Update", 0, 0, "Base", 0},                                // found on the base class
    FindMethodCase{"Derived", "Update", 0, kScriptingMethodThisClassOnly, nullptr, 0},   // not with "this class only"
    FindMethodCase{"Derived", "Run", -1, 0, "Derived", 1},                                // first overload in order
    FindMethodCase{"Derived", "Run", -1, kScriptingMethodNoParameters, "Derived", 0},    // skips the one with a parameter
    FindMethodCase{"Derived", "Run", 1, kScriptingMethodStaticOnly, "Derived", 1},       // the static Run(string)
    FindMethodCase{"Derived", "Run", 1, kScriptingMethodInstanceOnly, "Derived", 1},
    FindMethodCase{"Derived", "Run", 2, 0, nullptr, 0},
    FindMethodCase{"Derived", "Generic", -1, 0, "Derived", 1},                            // the open generic is skipped
    FindMethodCase{"Derived", "run", -1, 0, nullptr, 0}));                                // names are case-sensitive

TEST(ScriptingFindMethod, StaticOnlyRejectsInstanceOverloads)
{
    // Run has a static and an instance overload with one parameter; the static flag leaves the one
    // that takes a string. Asking for the type of parameter 1, one past the last, gives null.
    ScriptingMethodPtr method = ScriptingFindMethod(TestClass("Derived"), "Run", 1, kScriptingMethodStaticOnly);
    ASSERT_NE(method, nullptr);
    EXPECT_FALSE(ScriptingMethodIsInstance(method));
    EXPECT_EQ(ScriptingTypeGetKind(ScriptingMethodGetParamType(method, 0)), kScriptingTypeString);
    EXPECT_EQ(ScriptingMethodGetParamType(method, 1), nullptr);
}

TEST(ScriptingFindMethod, SignatureAndAttributesOfAMethod)
{
    ScriptingMethodPtr add = ScriptingFindMethod(TestClass("Calls"), "Add", 2, 0);
    ASSERT_NE(add, nullptr);
    EXPECT_STREQ(ScriptingMethodGetName(add), "Add");
    EXPECT_EQ(ScriptingTypeGetKind(ScriptingMethodGetReturnType(add)), kScriptingTypeI4);
    EXPECT_EQ(ScriptingTypeGetKind(ScriptingMethodGetParamType(add, 1)), kScriptingTypeI4);
    // Converting the handle gives back the same pointer, so converted and looked-up methods can be
    // compared directly.
    EXPECT_EQ(MakeScriptingMethodPtr(add), add);
    ScriptingClassPtr marker = TestClass("MarkerAttribute");
    // The flag is needed to pick the instance overload of Run, which carries the attribute, from
    // the two that take one parameter.
    EXPECT_TRUE(ScriptingMethodHasAttribute(ScriptingFindMethod(TestClass("Derived"), "Run", 1, kScriptingMethodInstanceOnly), marker));
    EXPECT_FALSE(ScriptingMethodHasAttribute(add, marker));
    std::vector<ScriptingMethodPtr> methods;
    ScriptingClassGetMethods(TestClass("Base"), methods);
    EXPECT_EQ(methods.size(), 3u);  // Update, Corners, the constructor
}

TEST(ScriptingFindMethod, HierarchyAndBelowClassSearches)
{
    ScriptingClassPtr derived = TestClass("Derived");
    ScriptingClassPtr base = TestClass("Base");
    // This search climbs to the base class unless the this-class-only flag is set. A null class is
    // accepted and gives null, so a caller can pass on the result of a failed class lookup.
    EXPECT_NE(ScriptingFindMethodInClassHierarchy(derived, "Update", 0), nullptr);
    EXPECT_EQ(ScriptingFindMethodInClassHierarchy(derived, "Update", kScriptingMethodThisClassOnly), nullptr);
    EXPECT_EQ(ScriptingFindMethodInClassHierarchy(nullptr, "Update", 0), nullptr);
    // The last argument is where the climb stops, and that class is itself left out. With null the
    // climb gets to Base and finds Update; with Base as the limit it ends after Derived and gives
    // null.
    EXPECT_NE(ScriptingFindMethodBelowClass("Update", derived, nullptr), nullptr);
    EXPECT_EQ(ScriptingFindMethodBelowClass("Update", derived, base), nullptr);
    EXPECT_NE(ScriptingFindMethodByName("KyvexMonoTests.dll", "KyvexTests", "Calls", "Add"), nullptr);
    EXPECT_EQ(ScriptingFindMethodByName("KyvexMonoTests.dll", "KyvexTests", "NoSuchClass", "Add"), nullptr);
}

TEST(ScriptingFindMethod, VirtualMethodResolvesToTheOverride)
{
    ScriptingMethodPtr baseCorners = ScriptingFindMethod(TestClass("Base"), "Corners", 0, 0);
    ScriptingObjectPtr derived = ScriptingObjectNew(TestClass("Derived"));
    // Resolution goes by the object's class: the Corners found on Base becomes the override in
    // Derived. A method that is not virtual comes back unchanged, so callers can resolve without
    // checking first.
    ScriptingMethodPtr resolved = ScriptingObjectGetVirtualMethod(derived, baseCorners);
    EXPECT_STREQ(ScriptingClassGetName(ScriptingMethodGetClass(resolved)), "Derived");
    ScriptingMethodPtr nonVirtual = ScriptingFindMethod(TestClass("Base"), "Update", 0, 0);
    EXPECT_EQ(ScriptingObjectGetVirtualMethod(derived, nonVirtual), nonVirtual);
}

TEST(ScriptingClasses, SearchCoreLibraryThenLoadedImages)
{
    EXPECT_EQ(ScriptingClassGetImage(ScriptingFindClass("", "System", "String")), ScriptingGetCorlibImage());
    EXPECT_STREQ(ScriptingClassGetAssemblyName(ScriptingFindClass("", "KyvexEngine", "Object")), "KyvexEngine");
    EXPECT_STREQ(ScriptingClassGetAssemblyName(TestClass("Derived")), "KyvexMonoTests");
    EXPECT_EQ(ScriptingFindClass("", "KyvexTests", "Nothing"), nullptr);
}

TEST(ScriptingClasses, EngineImageMissLogsUnlessQuiet)
{
    LogCapture log;
    EXPECT_NE(ScriptingFindClassInEngineImage("Object", 0), nullptr);
    // Derived is loaded, but from the test assembly, so a search of the engine image alone misses
    // it. The quiet flag takes away the log entry, not the null result; the same miss without the
    // flag logs one error.
    EXPECT_EQ(ScriptingFindClassInEngineImage("Derived", kScriptingFindClassQuiet), nullptr);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(ScriptingFindClassInEngineImage("Derived", 0), nullptr);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].mode, kScriptingLogError);
    EXPECT_NE(log.Entries()[0].text.find("Mono Class Derived couldn't be found! This might lead to random crashes later on!"),
              std::string::npos);
}

TEST(ScriptingClasses, KindsFlagsAndRelations)
{
    ScriptingClassPtr derived = TestClass("Derived");
    ScriptingClassPtr shape = TestClass("IShape");
    ScriptingClassPtr marker = TestClass("MarkerAttribute");
    // The subclass test is wider than its name: a class counts as a subclass of itself and of an
    // interface it implements. From base to derived it is false.
    EXPECT_TRUE(ScriptingClassIsSubclassOf(derived, TestClass("Base")));
    EXPECT_TRUE(ScriptingClassIsSubclassOf(derived, derived));
    EXPECT_TRUE(ScriptingClassIsSubclassOf(derived, shape));
    EXPECT_FALSE(ScriptingClassIsSubclassOf(TestClass("Base"), derived));
    EXPECT_TRUE(ScriptingClassIsInterface(shape));
    EXPECT_TRUE(ScriptingClassIsAbstract(shape));
    EXPECT_FALSE(ScriptingClassIsAbstract(derived));
    EXPECT_TRUE(ScriptingClassHasAttribute(derived, marker));
    EXPECT_FALSE(ScriptingClassHasAttribute(TestClass("Base"), marker));
    EXPECT_TRUE(ScriptingClassIsValueType(TestClass("Mixed")));
    EXPECT_TRUE(ScriptingClassIsEnum(TestClass("SmallEnum")));
    EXPECT_EQ(ScriptingClassGetParent(derived), TestClass("Base"));
    // Going from a class to its System.Type object and back gives the starting class. Null is
    // passed through as null in both directions.
    EXPECT_EQ(ScriptingClassFromSystemType(ScriptingClassGetSystemType(derived)), derived);
    EXPECT_EQ(ScriptingClassGetSystemType(nullptr), nullptr);
    EXPECT_EQ(ScriptingClassFromSystemType(nullptr), nullptr);
    EXPECT_EQ(ScriptingClassFromType(ScriptingClassGetType(derived)), derived);
    EXPECT_EQ(ScriptingTypeGetName(ScriptingClassGetType(derived)), "KyvexTests.Derived");
    EXPECT_EQ(ScriptingClassGetNamespace(derived), std::string("KyvexTests"));
    // Static fields take no space in an instance, so staticField adds nothing to these 24 bytes.
    EXPECT_EQ(ScriptingClassGetInstanceSize(derived), 16 + 4 + 4);  // header, two int fields
    EXPECT_NE(ScriptingClassGetFlags(shape) & 0x20, 0u);             // TypeAttributes.Interface
    EXPECT_STREQ(ScriptingClassGetName(derived), "Derived");
}

TEST(ScriptingClasses, NestingAndArrayElementClasses)
{
    ScriptingClassPtr outer = TestClass("Outer");
    ScriptingTypePtr itemsType = ScriptingFieldGetType(ScriptingClassGetFieldFromName(outer, "items"));
    EXPECT_EQ(ScriptingTypeGetKind(itemsType), kScriptingTypeSZArray);
    // For an array type the answer is the element class, here Mixed, and for a plain class type
    // the class itself. A caller that has to tell them apart needs the type's kind, checked above.
    EXPECT_EQ(ScriptingTypeGetClassOrElementClass(itemsType), TestClass("Mixed"));
    EXPECT_EQ(ScriptingTypeGetClassOrElementClass(ScriptingClassGetType(outer)), outer);

    // The nested class is reached through the type of a field that uses it, not by its name. A
    // class that is not nested has null as its nesting class.
    ScriptingClassPtr inner = ScriptingClassFromType(ScriptingFieldGetType(ScriptingClassGetFieldFromName(outer, "inner")));
    EXPECT_STREQ(ScriptingClassGetName(inner), "Inner");
    EXPECT_EQ(ScriptingClassGetNestingClass(inner), outer);
    EXPECT_EQ(ScriptingClassGetNestingClass(outer), nullptr);
}

TEST(ScriptingClasses, GenericDefinitionsAndInstances)
{
    ScriptingClassPtr holder = ScriptingFindClass("", "KyvexTests", "Holder`1");
    ASSERT_NE(holder, nullptr);
    ScriptingClassPtr intHolder = TestClass("IntHolder");
    // IntHolder derives from the closed instance, so its parent yields that instance without
    // building one. The open definition and the instance both count as generic; the plain class
    // derived from the instance does not.
    ScriptingClassPtr instance = ScriptingClassGetParent(intHolder);  // Holder<int>
    EXPECT_TRUE(ScriptingClassIsGeneric(holder));
    EXPECT_TRUE(ScriptingClassIsGeneric(instance));
    EXPECT_FALSE(ScriptingClassIsGeneric(intHolder));
    // The search climbs until it meets a class that is not generic: IntHolder is one already,
    // while Holder<int> leads on to System.Object. The second argument is a limit at which the
    // climb ends, so the generic instance itself is returned when it is that limit.
    EXPECT_EQ(ScriptingFirstNonGenericClass(intHolder, nullptr), intHolder);
    EXPECT_EQ(ScriptingFirstNonGenericClass(instance, nullptr), ScriptingFindClass("", "System", "Object"));
    EXPECT_EQ(ScriptingFirstNonGenericClass(instance, instance), instance);
}

TEST(ScriptingClasses, ValueSizeInArray)
{
    struct Case { ScriptingClassPtr klass; int size; };
    // Value types take their own size in an array, references the size of a pointer. SmallEnum
    // takes the 2 bytes of its Int16, Mixed takes 4 + 4 + 1 rounded up to 12 by the alignment of
    // int, and Derived takes 8 because just the reference is stored.
    const Case cases[] = {
        {ScriptingFindClass("", "System", "Byte"), 1},
        {TestClass("SmallEnum"), 2},
        {ScriptingFindClass("", "System", "Int32"), 4},
        {ScriptingFindClass("", "System", "Double"), 8},
        {TestClass("Mixed"), 12},
        {TestClass("Derived"), 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptingClassValueSizeInArray(c.klass), c.size) << ScriptingClassGetName(c.klass);
    EXPECT_EQ(ScriptingClassGetElementClass(TestClass("SmallEnum")), ScriptingFindClass("", "System", "Int16"));
    // Asking the array class for its element size has to give the same 12 as asking Mixed
    // directly, and its element class leads back to Mixed. The 1 is the array's rank.
    ScriptingClassPtr arrayClass = ScriptingClassGetArrayClass(TestClass("Mixed"), 1);
    EXPECT_EQ(ScriptingClassArrayElementSize(arrayClass), 12);
    EXPECT_EQ(ScriptingClassGetElementClass(arrayClass), TestClass("Mixed"));
}

TEST(ScriptingFields, OwnFieldsInDeclarationOrder)
{
    std::vector<ScriptingFieldPtr> fields;
    // The list holds the fields Derived itself declares, the static one included. The checks below
    // rely on their position in it.
    ScriptingClassGetFields(TestClass("Derived"), fields);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_STREQ(ScriptingFieldGetName(fields[0]), "publicField");
    EXPECT_STREQ(ScriptingFieldGetName(fields[1]), "privateField");
    EXPECT_STREQ(ScriptingFieldGetName(fields[2]), "staticField");
    EXPECT_TRUE(ScriptingFieldIsPublic(fields[0]));
    EXPECT_FALSE(ScriptingFieldIsPublic(fields[1]));
    EXPECT_TRUE(ScriptingFieldHasAttribute(fields[0], TestClass("MarkerAttribute")));
    EXPECT_FALSE(ScriptingFieldHasAttribute(fields[1], TestClass("MarkerAttribute")));
    EXPECT_EQ(ScriptingFieldGetParent(fields[0]), TestClass("Derived"));
    // Offsets count from the start of the object, header included, so an instance field cannot lie
    // below the header size.
    EXPECT_GE(ScriptingFieldGetOffset(fields[0]), kScriptingObjectHeaderSize);
    EXPECT_EQ(ScriptingTypeGetKind(ScriptingFieldGetType(fields[0])), kScriptingTypeI4);
    // Lookup by name climbs to base classes: value is declared in the generic base of IntHolder.
    EXPECT_EQ(ScriptingClassGetFieldFromName(TestClass("IntHolder"), "value") != nullptr, true);  // from the base
    EXPECT_EQ(ScriptingClassGetFieldFromName(TestClass("Derived"), "missing"), nullptr);
    // The message is built from the field's type, name and class without a test that the type is
    // an enum, as this int field shows.
    EXPECT_EQ(ScriptingFieldUnsupportedEnumMessage(fields[0]),
              "Unsupported enum type 'System.Int32' used for field 'publicField' in class 'Derived'");
}

TEST(ScriptingFields, GenericListLayoutIsFoundByName)
{
    ScriptingClassPtr list = ScriptingFindClass("", "System.Collections.Generic", "List`1");
    EXPECT_TRUE(ScriptingClassIsGenericList(list));
    EXPECT_FALSE(ScriptingClassIsGenericList(TestClass("Derived")));
    ASSERT_NE(ScriptingGenericListItemsField(list), nullptr);
    EXPECT_STREQ(ScriptingFieldGetName(ScriptingGenericListItemsField(list)), "_items");
    // A class that is not a generic list gives null, so the result has to be checked before its
    // offset is taken.
    EXPECT_EQ(ScriptingGenericListItemsField(TestClass("Derived")), nullptr);
    const ScriptingLayout& layout = GetScriptingLayout();
    // The bound offset has to equal the one found through the field's name; a layout bound to a
    // different field would show up here.
    EXPECT_EQ(layout.listItemsOffset, ScriptingFieldGetOffset(ScriptingGenericListItemsField(list)));
    EXPECT_NE(layout.listSizeOffset, layout.listItemsOffset + 8);  // the count does not follow the array here
    EXPECT_GT(layout.listVersionOffset, 0);
}

TEST(ScriptingFields, EngineObjectLayoutBoundByName)
{
    const ScriptingLayout& layout = GetScriptingLayout();
    ScriptingClassPtr engineObject = ScriptingFindClass("", "KyvexEngine", "Object");
    // Both offsets are compared with fields looked up by name, not with fixed numbers, so
    // reordering the managed fields does not break the test but a wrong binding does.
    EXPECT_EQ(layout.instanceIDOffset, ScriptingFieldGetOffset(ScriptingClassGetFieldFromName(engineObject, "instanceID")));
    EXPECT_EQ(layout.cachedPtrOffset, ScriptingFieldGetOffset(ScriptingClassGetFieldFromName(engineObject, "cachedPtr")));
    // A class without the two fields is refused and the bound layout kept.
    LogCapture log;
    EXPECT_FALSE(ScriptingBindEngineObjectLayout(TestClass("Derived")));
    EXPECT_EQ(log.WithMode(kScriptingLogError).size(), 1u);
    EXPECT_EQ(GetScriptingLayout().instanceIDOffset, layout.instanceIDOffset);
}
