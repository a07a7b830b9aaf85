// The Object, GameObject, Component and Transform bindings over the real
// object model, driven from script code (SceneBindingScripts.cs).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "Runtime/Mono/ScriptingObjectOperations.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"

namespace
{
class SceneObjectBindingsTest : public MonoBehaviourTest
{
};

TEST_F(SceneObjectBindingsTest, EachClassRegistersItsMembers)
{
    std::istringstream names(CallStaticForString("SceneCalls", "NativeMembers"));
    std::map<std::string, int> perClass;
    for (std::string name; std::getline(names, name);)
    {
        EXPECT_NE(ScriptingLookupInternalCall(name.c_str()), nullptr) << name;
        ++perClass[name.substr(0, name.find("::"))];
    }
    EXPECT_EQ(perClass, (std::map<std::string, int>{{"KyvexEngine.Object", 10}, {"KyvexEngine.GameObject", 15},
                                                    {"KyvexEngine.Component", 4}, {"KyvexEngine.Transform", 26},
                                                    {"KyvexEngine.RectTransform", 11}}));
}

TEST_F(SceneObjectBindingsTest, RaisedAndLoggedTexts)
{
    struct Case { const char* call; const char* answer; const char* logged; };
    const Case cases[] = {
        {"tag null", "NullReferenceException 'Tag: tag name is null.'", nullptr},
        {"tag unknown", "KyvexException 'Tag: Nope is not defined.'", nullptr},
        {"child -1", "KyvexException 'Transform child out of bounds'", nullptr},
        {"child count", "KyvexException 'Transform child out of bounds'", nullptr},
        {"null type", "ArgumentException 'Type cannot be null.'", nullptr},
        {"is child of null", "NullReferenceException ''", nullptr},
        {"layer 32", "0", "A game object can only be in one layer. The layer needs to be in the range [0...31]"},
        {"add invalid", "null", "AddComponent asking for invalid type"},
        {"add non-engine", "null", "AddComponent asking for \"OtherPart\" which is not a Kyvex engine type."},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(CallStaticForString("SceneCalls", "Raised", {ScriptingStringNew(c.call)}), c.answer) << c.call;
        if (c.logged)
        {
            std::vector<CapturedLog> entries = log.Entries();
            ASSERT_FALSE(entries.empty()) << c.call;
            EXPECT_THAT(entries.front().text, ::testing::StartsWith(c.logged)) << c.call;
        }
    }
}

TEST_F(SceneObjectBindingsTest, ComponentSearches)
{
    EXPECT_EQ(CallStaticForString("SceneCalls", "Searches"),
              "first child root; all children root,a,b,c; active children root,c; parents of b root; components 2; "
              "interface root,a,b,c; list 4 nulls 28 version +1; interface list 5");
}

TEST_F(SceneObjectBindingsTest, NamesDescriptionsAndDeadObjects)
{
    EXPECT_EQ(CallStaticForString("SceneCalls", "Texts"),
              "New Game Object; New Game Object (KyvexEngine.Transform); New Game Object (KyvexTests.ScenePart); null; null; found; "
              "NullReferenceException ''; NullReferenceException ''");
}

TEST_F(SceneObjectBindingsTest, TransformHierarchyAndPose)
{
    EXPECT_EQ(CallStaticForString("SceneCalls", "Hierarchy"),
              "self; parent; through inactive; True,True; 0,0,0,1; local kept 5,0,0; world kept 6,2,3; cycle refused; "
              "inverse 0; children 1 root of b root");
}

TEST_F(SceneObjectBindingsTest, DestroyWithoutDelayDisablesNowAndDestroysAtTheNextDelayedPass)
{
    ScriptingObjectPtr root = CallStatic("SceneCalls", "MakeTree");
    const int rootID = ScriptingObjectGetInstanceID(root);
    float delay = 0.0f;
    CallStatic("SceneCalls", "Destroy", {root, &delay});
    EXPECT_EQ(CallStaticForString("SceneCalls", "DisabledNow"), "root,child");
    EXPECT_NE(InstanceIDToObject(rootID), nullptr);
    RunFrame();
    EXPECT_EQ(InstanceIDToObject(rootID), nullptr);

    CallStatic("SceneCalls", "Destroy", {nullptr, &delay});
    DestroyObjectFromScripting(123456, 0.0f);  // no such object: nothing happens
}

TEST_F(SceneObjectBindingsTest, ManagedClassesMapToEngineClasses)
{
    EXPECT_EQ(ScriptingClassToEngineClassID(TestClass("ScenePart")), kClassID_MonoBehaviour);
    EXPECT_EQ(ScriptingClassToEngineClassID(ScriptingFindClass("KyvexMonoTests", "KyvexTests.Shadow", "Transform")),
              kClassID_MonoBehaviour);
    EXPECT_EQ(ScriptingClassToEngineClassID(ScriptingFindClassInEngineImage("Transform", 0)), kClassID_Transform);
    EXPECT_EQ(ScriptingClassToEngineClassID(TestClass("OtherPart")), -1);
}
}
