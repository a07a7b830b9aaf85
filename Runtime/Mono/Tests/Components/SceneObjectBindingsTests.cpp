// The Object, GameObject, Component and Transform bindings over the real
// object model, driven from script code (SceneBindingScripts.cs).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingObjectOperations.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"

namespace
{
// Calls script methods by name and compares the text they answer with, so a case runs from managed
// code through the bindings into the real object model and back. Several tests are tables in which
// a row's name selects the case inside one script method; others get many results joined in a
// single string. Where text isn't enough, a test also reads captured logs, looks up instance IDs
// natively or counts live components. Script code keeps state between calls, and delayed
// destruction needs RunFrame, so calls within a test must stay in order.
class SceneObjectBindingsTest : public MonoBehaviourTest
{
};

// The script supplies the member list, so the lookup alone can't notice a member absent from that
// list. The counts per class close that gap: they fail when a class gains or loses an entry.
TEST_F(SceneObjectBindingsTest, EachClassRegistersItsMembers)
{
    std::istringstream names(CallStaticForString("SceneCalls", "NativeMembers"));
    std::map<std::string, int> perClass;
    for (std::string name; std::getline(names, name);)
    {
        EXPECT_NE(ScriptingLookupInternalCall(name.c_str()), nullptr) << name;
        // The text before "::" is the class key. A name without "::" would be counted whole, since
        // find then returns npos, and would show up as an unexpected map entry.
        ++perClass[name.substr(0, name.find("::"))];
    }
    EXPECT_EQ(perClass, (std::map<std::string, int>{{"KyvexEngine.Object", 10}, {"KyvexEngine.GameObject", 15},
                                                    {"KyvexEngine.Component", 4}, {"KyvexEngine.Transform", 26},
                                                    {"KyvexEngine.RectTransform", 11}, {"KyvexEngine.Vector3", 1},
                                                    {"KyvexEngine.Quaternion", 8}, {"KyvexEngine.Matrix4x4", 7},
                                                    {"KyvexEngine.Bounds", 4}}));
}

TEST_F(SceneObjectBindingsTest, RaisedAndLoggedTexts)
{
    // A null logged means the log isn't checked for that row; it doesn't assert that nothing was
    // logged.
    struct Case { const char* call; const char* answer; const char* logged; };
    const Case cases[] = {
        {"tag null", "NullReferenceException 'Tag: tag name is null.'", nullptr},
        {"tag unknown", "KyvexException 'Tag: Nope is not defined.'", nullptr},
        {"child -1", "KyvexException 'Transform child out of bounds'", nullptr},
        {"child count", "KyvexException 'Transform child out of bounds'", nullptr},
        {"null type", "ArgumentException 'Type cannot be null.'", nullptr},
        {"is child of null", "NullReferenceException ''", nullptr},
        {"primitive 6", "null", nullptr},
        {"keep null", "kept", nullptr},
        {"destroy allowing assets", "destroyed", nullptr},
        {"add second transform", "null", "Can't add component 'Transform' to Raiser because"},
        {"add single twice", "null",
         "Can't add 'OnlyPart' to Raiser because a 'OnlyPart' is already added to the game object!"},
        {"add single beside subclass", "null",
         "Can't add 'OnlyPart' to Raiser because a 'LaterOnlyPart' is already added to the game object!\n"
         "A GameObject can only contain one 'OnlyPart' component"},
        {"engine text", "Raiser (KyvexEngine.Camera)", nullptr},
        {"instantiate posed", "Raiser(Clone) at (1.0, 2.0, 3.0) facing (1.0, 0.0, 0.0)", nullptr},
        {"layer 32", "0", "A game object can only be in one layer. The layer needs to be in the range [0...31]"},
        {"add invalid", "null", "AddComponent asking for invalid type"},
        {"add non-engine", "null", "AddComponent asking for \"OtherPart\" which is not a Kyvex engine type."},
        {"find non-engine", "NullReferenceException 'Object reference not set to an instance of an object'",
         "FindAllObjectsOfType: The type has to be derived from KyvexEngine.Object. Type is String."},
        {"find none alive", "null", nullptr},
        {"dead wrapper", "True False 0 null True True NullReferenceException ''", nullptr},
    };
    for (const Case& c : cases)
    {
        // One capture per row, so an entry logged by an earlier row can't satisfy this one.
        LogCapture log;
        EXPECT_EQ(CallStaticForString("SceneCalls", "Raised", {ScriptingStringNew(c.call)}), c.answer) << c.call;
        if (c.logged)
        {
            std::vector<CapturedLog> entries = log.Entries();
            // front() on an empty vector is undefined, so this has to be an ASSERT. It also ends
            // the whole test, leaving later rows unrun.
            ASSERT_FALSE(entries.empty()) << c.call;
            // Just the start of the first entry is compared, which lets a row give the stable
            // beginning of a longer message, as the one ending in "because" does.
            EXPECT_THAT(entries.front().text, ::testing::StartsWith(c.logged)) << c.call;
        }
    }
}

TEST_F(SceneObjectBindingsTest, MathValueTypes)
{
    struct Case { const char* call; const char* answer; };
    // Quaternions are written x,y,z,w. As 0.7071 is both the sine and the cosine of 45 degrees,
    // half of a quarter turn, "0,0.7071,0,0.7071" is 90 degrees about y, and "0,0,0,1" is no turn.
    const Case cases[] = {
        {"angle axis zero", "0,0,0,1"},
        {"angle axis long", "0,0.7071,0,0.7071"},
        {"look along up", "-0.7071,0,0,0.7071"},  // no frame with that up: turns +z onto it
        {"look right", "0,0.7071,0,0.7071"},
        {"inverse unnormalised", "0,0,0,2"},
        {"slerp clamped", "0,0.7071,0,0.7071"},
        {"slerp unclamped", "0,0.7071,0,0.7071"},
        {"euler", "10,20,30"},
        {"euler of zero", "0,0,0"},
        {"axis angle", "60 0,0,1"},
        {"axis angle identity", "0 1,0,0"},
        {"axis angle full turn", "360 1,0,0"},  // w = -1: no axis to divide out
        {"vector slerp t 2", "0,1,0"},
        {"inverse zero", "zero"},
        {"invert zero", "False zero"},
        {"inverse trs", "-0.5,-1,-1.5"},
        {"transpose", "7"},
        {"identity 1e-5", "True"},
        {"identity 1e-4", "False"},
        {"ortho", "1"},
        {"perspective", "1"},
        {"contains face", "True"},
        {"sqr distance", "4"},
        {"ray inside", "True -1"},
        {"ray on slab plane", "True 4"},  // 0 x infinity on the y slab: that axis restricts nothing
        {"ray misses", "False"},
        {"closest outside", "1,0.5,-1"},
        {"closest inside", "0.25,0.5,0"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(CallStaticForString("MathCalls", "Case", {ScriptingStringNew(c.call)}), c.answer) << c.call;
        // Unlike the table of raised texts, each row here must also stay silent, so a degenerate
        // input that starts logging fails even if its answer is right.
        EXPECT_TRUE(log.Entries().empty()) << c.call;
    }

    // The zero viewing vector stands outside the table because it does log: it answers with the
    // identity rotation and leaves exactly one entry, of plain log mode rather than an error.
    LogCapture log;
    EXPECT_EQ(CallStaticForString("MathCalls", "Case", {ScriptingStringNew("look zero")}), "0,0,0,1");
    std::vector<CapturedLog> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_THAT(entries[0].text, ::testing::StartsWith("Look rotation viewing vector is zero"));
    EXPECT_EQ(entries[0].mode, kLogModeLog);
}

TEST_F(SceneObjectBindingsTest, ComponentSearches)
{
    // All searches come back in one string, with semicolons between the results, so the position
    // of a mismatch tells which search changed.
    EXPECT_EQ(CallStaticForString("SceneCalls", "Searches"),
              "first child root; all children root,a,b,c; active children root,c; parents of b root; components 2; "
              "interface root,a,b,c; list 4 nulls 28 version +1; interface list 5; own list 2 filled 2; "
              "delegated type root (ScenePart); under inactive null; inactive ancestor null");
}

// Script code keeps its last GetComponent<T>() answer per receiver: each
// row gives the same answer whether or not one was kept before the change.
TEST_F(SceneObjectBindingsTest, KeptComponentAnswersFollowEveryChange)
{
    struct Case { const char* row; const char* answer; };
    const Case cases[] = {
        {"first in order", "first"},
        {"subclass", "second"},
        {"interface", "first"},
        {"engine base class from a component", "transform"},
        {"another type asked before", "first"},
        {"added", "added"},
        {"added behind", "first"},
        {"first destroyed", "second"},
        {"only match destroyed", "null"},
        {"receiving component destroyed", "NullReferenceException"},
        {"receiving game object destroyed", "NullReferenceException"},
        {"game object of the receiver destroyed", "NullReferenceException"},
        {"asked on a worker", "second"},
        {"warmed on a worker", "second"},
    };
    // The 14 rows run twice each, 28 calls in all, against one expected answer. A failure in
    // "warm" alone points at a kept answer that outlived the change; a failure in both points at
    // the search itself.
    for (const Case& c : cases)
        for (const char* warm : {"cold", "warm"})
            EXPECT_EQ(CallStaticForString("SceneCalls", "KeptLookup", {ScriptingStringNew(c.row), ScriptingStringNew(warm)}),
                      c.answer)
                << c.row << ", " << warm;
    for (const char* warm : {"cold", "warm"})
    {
        // The lookup is split into two script calls because the frame has to be run from native
        // code between them. The answer is still ScenePart before the frame and must be LaterPart
        // after it, even if ScenePart was kept.
        EXPECT_EQ(CallStaticForString("SceneCalls", "KeptLookupBeforeFrame", {ScriptingStringNew(warm)}), "ScenePart") << warm;
        RunFrame();
        EXPECT_EQ(CallStaticForString("SceneCalls", "KeptLookupAfterFrame"), "LaterPart") << warm;
    }
}

TEST_F(SceneObjectBindingsTest, NamesDescriptionsAndDeadObjects)
{
    // A description is the object's name with its type in parentheses: the engine type carries its
    // namespace, while the script class ScenePart stands bare.
    EXPECT_EQ(CallStaticForString("SceneCalls", "Texts"),
              "New Game Object; New Game Object (KyvexEngine.Transform); New Game Object (ScenePart); null; null; found; "
              "NullReferenceException ''; NullReferenceException ''; null");
}

TEST_F(SceneObjectBindingsTest, TransformHierarchyAndPose)
{
    EXPECT_EQ(CallStaticForString("SceneCalls", "Hierarchy"),
              "self; parent; through inactive; True,True; 0,0,0,1; local kept 5,0,0; world kept 6,2,3; cycle refused; "
              "zero axis unturned; inverse 0; children 1 root of b root");
}

TEST_F(SceneObjectBindingsTest, TranslateMovesAlongOwnAxesUnlessToldWorld)
{
    // The positions build on each other: from 3,0,0 the world move adds 2 on z, the default move 1
    // on x and the last one 3 on y. An error in an early move therefore shows in the later ones
    // too.
    EXPECT_EQ(CallStaticForString("SceneCalls", "Moves"), "self 3,0,0; world 3,0,2; default 4,0,2; own up 4,3,2");
}

TEST_F(SceneObjectBindingsTest, DestroyWithoutDelayDisablesNowAndDestroysAtTheNextDelayedPass)
{
    auto liveComponents = [] {
        std::vector<Object*> components;
        Object::FindObjectsOfType(kClassID_Component, components, false);
        return components.size();
    };
    // Counted before the tree is made, so that equality at the end proves the whole tree is gone
    // without knowing how many components it had.
    const size_t componentsBefore = liveComponents();
    ScriptingObjectPtr root = CallStatic("SceneCalls", "MakeTree");
    // The ID is taken while the object is alive; afterwards it is the means to ask whether the
    // native object still exists.
    const int rootID = ScriptingObjectGetInstanceID(root);
    float delay = 0.0f;
    // A reference argument is passed as it is, but a value type such as the float goes by address,
    // so delay must stay alive during the call.
    CallStatic("SceneCalls", "Destroy", {root, &delay});
    EXPECT_EQ(CallStaticForString("SceneCalls", "DisabledNow"), "root,child");
    // Disabling is immediate but destruction isn't: the object must still be found until a frame
    // has run.
    EXPECT_NE(InstanceIDToObject(rootID), nullptr);
    RunFrame();
    EXPECT_EQ(InstanceIDToObject(rootID), nullptr);
    EXPECT_EQ(liveComponents(), componentsBefore);  // the descendants and every component went too

    // Destroying null from script must be harmless as well.
    CallStatic("SceneCalls", "Destroy", {nullptr, &delay});
    DestroyObjectFromScripting(123456, 0.0f);  // no such object: nothing happens
}

// A destroy with a delay disables nothing and destroys nothing before the
// delayed call fires (the frames here are 0.02 s apart).
TEST_F(SceneObjectBindingsTest, DestroyWithADelayLeavesTheObjectAsItWasUntilTheDelayIsOver)
{
    ScriptingObjectPtr root = CallStatic("SceneCalls", "MakeTree");
    const int rootID = ScriptingObjectGetInstanceID(root);
    float delay = 2.5f;
    CallStatic("SceneCalls", "Destroy", {root, &delay});
    EXPECT_EQ(CallStaticForString("SceneCalls", "DisabledNow"), "");
    // 120 frames of 0.02 s make 2.4 s, just short of the 2.5 s delay. The ten frames further down
    // bring it to 2.6 s, so the delay ends between the two checks with five frames to spare on
    // either side.
    for (int frame = 0; frame < 120; ++frame)
        RunFrame();
    EXPECT_NE(InstanceIDToObject(rootID), nullptr);
    EXPECT_EQ(CallStaticForString("SceneCalls", "DisabledNow"), "");
    for (int frame = 0; frame < 10; ++frame)
        RunFrame();
    EXPECT_EQ(InstanceIDToObject(rootID), nullptr);
}

TEST_F(SceneObjectBindingsTest, FindObjectsOfTypeReportsOnlyWhatLiesOnActiveGameObjects)
{
    // Only root is reported for both types, though the tree's other objects carry transforms too.
    EXPECT_EQ(CallStaticForString("SceneCalls", "FoundOnActiveObjects"), "parts root; transforms root");
}

TEST_F(SceneObjectBindingsTest, ScriptableObjectsByNameAndByType)
{
    // ScenePart is registered along with SceneNotes so that asking for it fails because of its
    // base class, not because its script is unknown.
    for (const char* name : {"SceneNotes", "ScenePart"})
    {
        MonoScript* script = CreateMonoScriptFromClass(TestClass(name));
        // Recorded so that the fixture destroys the script with the other objects made by the
        // test.
        m_Made.push_back(script->GetInstanceID());
        manager->AddRuntimeScript(*script);
    }
    LogCapture log;
    EXPECT_EQ(CallStaticForString("SceneCalls", "ScriptableObjects"),
              "SceneNotes id set pages 7; null; SceneNotes id set pages 7; null; SceneNotes id set pages 7; "
              "constructed 3; found 3");
    std::vector<std::string> texts;
    // Cuts each entry to its first line, as further lines may follow the message. Without a line
    // break, find returns npos and the text stays whole.
    for (const CapturedLog& entry : log.Entries())
        texts.push_back(entry.text.substr(0, entry.text.find('\n')));
    // Comparing the full list also proves that the successful creations logged nothing.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Instance of ScenePart couldn't be created. The the script class needs to derive from ScriptableObject."}));
}

TEST_F(SceneObjectBindingsTest, ManagedClassesMapToEngineClasses)
{
    EXPECT_EQ(ScriptingClassToEngineClassID(TestClass("ScenePart")), kClassID_MonoBehaviour);
    // This script class shares its name with the engine's Transform but lives in another namespace
    // and image, so a mapping by bare class name would give the wrong ID.
    EXPECT_EQ(ScriptingClassToEngineClassID(ScriptingFindClass("KyvexMonoTests", "KyvexTests.Shadow", "Transform")),
              kClassID_MonoBehaviour);
    EXPECT_EQ(ScriptingClassToEngineClassID(ScriptingFindClassInEngineImage("Transform", 0)), kClassID_Transform);
    // A class that is neither an engine class nor a script component has no engine class and gets
    // -1.
    EXPECT_EQ(ScriptingClassToEngineClassID(TestClass("OtherPart")), -1);
    // The class-ID table knows engine classes only: a user script has none.
    const ScriptingClassIDTable& table = GetScriptingClassIDTable();
    EXPECT_EQ(table.ScriptingClassToClassID(ScriptingFindClassInEngineImage("Transform", 0)), kClassID_Transform);
    EXPECT_EQ(table.ScriptingClassToClassID(TestClass("ScenePart")), -1);
}
}
