/*
 * Compares the class registry's answers with the engine's class table and with a few literal
 * values. TableSaysDerived follows the base numbers in the table itself, so derivation and the
 * list of concrete classes are checked against a result the registry did not compute.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Tests/ObjectTestSupport.h"

namespace
{
// The derivation answer computed from the table itself.
bool TableSaysDerived(int classID, int baseClassID)
{
    const auto& table = EngineClassTable();
    for (int current = classID; current >= 0;)
    {
        if (current == baseClassID)
            return true;
        // The row is used without a test for end(), so each number met on the way up needs a row
        // in the table. A negative base number ends the walk.
        auto row = std::find_if(table.begin(), table.end(), [&](const ClassTableRow& r) { return r.classID == current; });
        current = row->baseClassID;
    }
    return false;
}
}

TEST(ClassRegistry, DerivationMatchesTheClassTableForEveryPair)
{
    for (const ClassTableRow& derived : EngineClassTable())
    {
        for (const ClassTableRow& base : EngineClassTable())
        {
            ASSERT_EQ(IsDerivedFrom(derived.classID, base.classID), TableSaysDerived(derived.classID, base.classID))
                << derived.name << " / " << base.name;
        }
    }
}

TEST(ClassRegistry, DerivationIsFalseForUnknownAndOutOfRangeClassIDs)
{
    // An unknown number is not even derived from itself (65535 / 65535), while a registered class
    // is (4 / 4 below).
    struct Case
    {
        int classID, baseClassID;
    } cases[] = {
        {1011, 2}, {2, 1011}, {321, 0}, {0, 321}, {-1, 0}, {0, -1}, {65535, 65535},
        {7, 0},   // inside the space but never registered
        {2, 7},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(IsDerivedFrom(c.classID, c.baseClassID)) << c.classID << " / " << c.baseClassID;
    EXPECT_TRUE(IsDerivedFrom(224, 2));
    EXPECT_FALSE(IsDerivedFrom(2, 224));
    EXPECT_TRUE(IsDerivedFrom(4, 4));
}

TEST(ClassRegistry, NamesAndBasesAnswerAsRegistered)
{
    EXPECT_EQ(ClassNameToID("GameObject"), 1);
    EXPECT_EQ(ClassNameToID("gameobject"), -1);
    EXPECT_EQ(ClassNameToID("NoSuchClass"), -1);
    EXPECT_STREQ(ClassIDToName(224), "RectTransform");
    EXPECT_STREQ(ClassIDToName(7), "");
    EXPECT_EQ(FindClassInfo(7), nullptr);
    // GameObject registered first brought its bases with it.
    EXPECT_EQ(GetBaseClassID(1), 18);
    EXPECT_EQ(GetBaseClassID(18), 0);
    // Class 0 answers itself as its base although its info has a null base, so a walk with
    // GetBaseClassID has to stop at 0.
    EXPECT_EQ(GetBaseClassID(0), 0);
    EXPECT_EQ(FindClassInfo(0)->base, nullptr);
    EXPECT_EQ(FindClassInfo(0)->factory, nullptr);
    EXPECT_TRUE(FindClassInfo(0)->isAbstract);
}

TEST(ClassRegistry, ConcreteComponentClassesAreListedInAscendingOrder)
{
    std::vector<int> concrete;
    FindAllDerivedClasses(kClassID_Component, concrete, true);
    std::vector<int> expected;
    for (const ClassTableRow& row : EngineClassTable())
    {
        if (TableSaysDerived(row.classID, kClassID_Component) && !row.isAbstract)
            expected.push_back(row.classID);
    }
    // Only the expected list is sorted; the registry must deliver ascending order itself.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(concrete, expected);
    // Literal numbers also catch a wrong isAbstract flag in the table, which the comparison above
    // would share.
    for (int abstractClass : {8, 25, 56, 57, 53})
        EXPECT_EQ(std::count(concrete.begin(), concrete.end(), abstractClass), 0) << abstractClass;
}

TEST(ClassRegistry, DuplicateClassCallbacksAreReportedOnce)
{
    LogCapture log;
    RegisterClassCallbacks(319, [] {}, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(319, [] {}, nullptr, nullptr, nullptr);
    // The log was captured from before the first call, so one message means that only the repeat
    // was reported.
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "ClassID: 319 is already registered. ClassID's have to be unique");
}
