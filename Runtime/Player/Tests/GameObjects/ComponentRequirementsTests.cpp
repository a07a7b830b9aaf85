#include <gtest/gtest.h>

#include "Runtime/Player/GameObjects/ComponentRequirements.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Tests/GameObjects/GameObjectsTestSupport.h"

namespace
{
std::vector<int> AsVector(const ClassIDSet& set)
{
    return std::vector<int>(set.begin(), set.end());
}
}

TEST(ComponentRequirements, RulesReachEveryRegisteredDerivedClass)
{
    struct Row
    {
        int classID;
        std::vector<int> required;
        std::vector<int> conflicting;
    };
    const Row rows[] = {
        {59, {54}, {50, 53, 230}},          // HingeJoint inherits Joint's rules
        {65, {4}, {50, 53, 230}},           // BoxCollider inherits Collider's
        {58, {4}, {54, 56, 57, 75}},        // CircleCollider2D inherits Collider2D's
        {249, {}, {54, 56, 248}},           // AreaEffector2D: Effector2D conflicts with itself
        {169, {180}, {}},                   // the requirement names the abstract AudioBehaviour
        {102, {4, 23}, {33}},               // TextMesh
        {223, {224}, {}},                   // Canvas needs a RectTransform
        {23, {4}, {212}},                   // MeshRenderer: Renderer's requirement, its own conflict
        {224, {}, {}},                      // no rules
        {999, {}, {}},                      // not a class at all
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.classID);
        EXPECT_EQ(AsVector(FindRequiredComponentClasses(row.classID)), row.required);
        EXPECT_EQ(AsVector(FindConflictingComponentClasses(row.classID)), row.conflicting);
        EXPECT_EQ(GetConflictingComponentClasses(row.classID), row.conflicting);
    }
}

TEST(ComponentRequirements, MultipleAllowedIsExactClassNotInherited)
{
    EXPECT_TRUE(DoesComponentAllowMultiple(65));    // BoxCollider
    EXPECT_TRUE(DoesComponentAllowMultiple(114));   // MonoBehaviour
    EXPECT_TRUE(DoesComponentAllowMultiple(82));    // AudioSource
    EXPECT_FALSE(DoesComponentAllowMultiple(56));   // Collider, though BoxCollider may repeat
    EXPECT_FALSE(DoesComponentAllowMultiple(23));   // MeshRenderer
    EXPECT_FALSE(DoesComponentAllowMultiple(4));    // Transform
}

class ComponentRulesInObjectModel : public GameObjectsTest
{
};

// The game object's conflict query reads the installed rules.
TEST_F(ComponentRulesInObjectModel, GameObjectFindsTheFirstConflictingComponentInListOrder)
{
    Kyvex::GameObject& gameObject = NewGameObject("Physics");
    AddComponentWithChecks(gameObject, 58);  // CircleCollider2D
    EXPECT_EQ(gameObject.QueryComponentOfAnyClass(65), gameObject.QueryComponentExact(58));
    EXPECT_EQ(gameObject.QueryComponentOfAnyClass(33), nullptr);
}
