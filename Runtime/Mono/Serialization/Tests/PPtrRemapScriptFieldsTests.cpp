/*
 * Tests that run a PPtrRemapTransfer over script objects and check which references it visits, in
 * which order and with which flags, and what it stores. RecordingFunctor stands in for the ID
 * source: it logs each request and answers from a table, so a test can compare the log and then
 * look at the object's fields. Remap performs one pass, and its writeBack argument decides whether
 * answers reach the object. Several tests run both settings to pin down the difference.
 */
#include <map>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/Serialization/ScriptFieldRuntime.h"
#include "Runtime/Mono/Serialization/Tests/ScriptFieldTestSupport.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"

namespace
{
// Records every call and answers from its table (unlisted IDs unchanged).
class RecordingFunctor : public GenerateIDFunctor
{
public:
    struct Call
    {
        SInt32 instanceID;
        UInt32 metaFlags;
    };
    std::vector<Call> calls;
    std::map<SInt32, SInt32> answers;

    SInt32 GenerateInstanceID(SInt32 instanceID, UInt32 metaFlags) override
    {
        calls.push_back({instanceID, metaFlags});
        // An ID without an entry comes back as it was, so a test lists only the references it
        // wants changed. The request is logged in either case.
        auto answer = answers.find(instanceID);
        return answer != answers.end() ? answer->second : instanceID;
    }
    std::vector<SInt32> IDs() const
    {
        std::vector<SInt32> ids;
        for (const Call& call : calls)
            ids.push_back(call.instanceID);
        return ids;
    }
};

void Remap(ScriptingObjectPtr object, RecordingFunctor& functor, bool writeBack, UInt32 outerFlags = 0)
{
    PPtrRemapTransfer transfer(0, writeBack);
    transfer.SetGenerateIDFunctor(&functor);
    // The flag is never popped, which is fine because the transfer lives for this one pass only.
    if (outerFlags != 0)
        transfer.PushMetaFlag(outerFlags);
    TransferScriptFields(transfer, object, ScriptingObjectGetClass(object), nullptr);
}
}

TEST_F(ScriptFieldTest, RemapVisitsNothingInScriptsWithoutReferences)
{
    SerializationCommandList list;
    BuildSerializationCommands(TestClass("NumericOnly"), kTransferKeyRemap, 0, list);
    // An empty command list shows that the class is filtered out when the list is built; the pass
    // below then confirms that no ID is asked for at run time either.
    EXPECT_TRUE(list.commands.empty());
    RecordingFunctor functor;
    Remap(New("NumericOnly"), functor, true);
    EXPECT_TRUE(functor.calls.empty());
}

TEST_F(ScriptFieldTest, RemapReplacesReferencesOnlyWithWriteBack)
{
    ScriptingObjectPtr a = ScriptingWrapperFor(MakeProbe());
    ScriptingObjectPtr b = ScriptingWrapperFor(MakeProbe());
    ScriptingObjectPtr other = ScriptingWrapperFor(MakeProbe(FieldProbeObject::kOtherProbeClassID));
    const SInt32 idA = ScriptingObjectGetInstanceID(a), idB = ScriptingObjectGetInstanceID(b);
    for (bool writeBack : {true, false})
    {
        // A new holder for each setting, so that the b stored with write-back cannot carry over
        // into the pass without it.
        ScriptingObjectPtr holder = New("ReferenceHolder");
        Field<ScriptingObjectPtr>(holder, "probe") = a;
        RecordingFunctor functor;
        functor.answers = {{idA, idB}};
        Remap(holder, functor, writeBack, 0x40);
        // The null array passes no ID; the field passes a's with 0x800 and the outer flags.
        ASSERT_EQ(functor.calls.size(), 1u);
        EXPECT_EQ(functor.calls[0].instanceID, idA);
        EXPECT_EQ(functor.calls[0].metaFlags, 0x840u);
        EXPECT_EQ(Field<ScriptingObjectPtr>(holder, "probe"), writeBack ? b : a);
    }
    // A null reference passes 0 and stays null; an answer of another class stores null.
    ScriptingObjectPtr holder = New("ReferenceHolder");
    RecordingFunctor functor;
    Remap(holder, functor, true);
    // The braces matter: they make a list with the single element 0, whereas parentheses would
    // make an empty one.
    EXPECT_EQ(functor.IDs(), std::vector<SInt32>{0});
    Field<ScriptingObjectPtr>(holder, "probe") = a;
    // The answer is a valid object, but of a class the field does not accept. The functor still
    // holds the call from the previous pass, so only the field is checked from here on.
    functor.answers = {{idA, ScriptingObjectGetInstanceID(other)}};
    Remap(holder, functor, true);
    EXPECT_EQ(Field<ScriptingObjectPtr>(holder, "probe"), nullptr);
}

TEST_F(ScriptFieldTest, RemapPassesAStylesNineReferencesInOrder)
{
    ScriptingObjectPtr holder = New("StyleHolder");
    ScriptingObjectPtr style = NewDefaultConstructedObject(GetCommonScriptingClasses().guiStyle);
    GUIStyle& native = *WrapperNativeValue<GUIStyle>(style);
    // Gives every state its own number, from 100 up, so that the expected list proves the order
    // and not just the count.
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
        native.states[i].background = 100 + i;
    native.font = 200;
    Field<ScriptingObjectPtr>(holder, "style") = style;
    // A cached state wrapper shows that the style was told of its new values.
    ScriptingObjectPtr marker = ScriptingObjectNew(ScriptingClassFromName(GetCommonScriptingClasses().engineImage, "KyvexEngine", "GUIStyleState"));
    Field<ScriptingObjectPtr>(style, "m_Normal") = marker;

    RecordingFunctor functor;
    // Only the font's ID has a new answer; the eight backgrounds are asked for as well but keep
    // their values.
    functor.answers = {{200, 300}};
    Remap(holder, functor, true);
    EXPECT_EQ(functor.IDs(), (std::vector<SInt32>{100, 101, 102, 103, 104, 105, 106, 107, 200}));
    EXPECT_EQ(Field<ScriptingObjectPtr>(holder, "style"), style);
    // The native record was taken before the pass and still shows the new font, so the style was
    // changed in place and not replaced.
    EXPECT_EQ(native.font, 300);
    EXPECT_EQ(Field<ScriptingObjectPtr>(style, "m_Normal"), nullptr);

    // A null style field gets a new default style, whose nine zero references were passed.
    ScriptingObjectPtr empty = New("StyleHolder");
    RecordingFunctor collector;
    Remap(empty, collector, false);
    // Nine elements of 0, written with parentheses; in braces the same numbers would mean the two
    // elements 9 and 0.
    EXPECT_EQ(collector.IDs(), std::vector<SInt32>(9, 0));
    // The new style is kept in the field although this pass runs without write-back, unlike the
    // null list in the next test.
    ASSERT_NE(Field<ScriptingObjectPtr>(empty, "style"), nullptr);
    EXPECT_EQ(*WrapperNativeValue<GUIStyle>(Field<ScriptingObjectPtr>(empty, "style")), GUIStyle());
}

TEST_F(ScriptFieldTest, RemapOfNullListsAndCallbacksDependsOnWriteBack)
{
    for (bool writeBack : {true, false})
    {
        ScriptingObjectPtr holder = New("RefNestedHolder");
        RecordingFunctor functor;
        Remap(holder, functor, writeBack);
        ScriptingObjectPtr list = Field<ScriptingObjectPtr>(holder, "list");
        EXPECT_EQ(list != nullptr, writeBack);
        ScriptingObjectPtr callbacks = New("RemapCallbacks");
        // Takes out whatever was logged so far and ignores it, so that the check below sees only
        // the callbacks of this pass.
        CallStaticForString("RemapCallbacks", "TakeLog");
        Remap(callbacks, functor, writeBack);
        EXPECT_EQ(CallStaticForString("RemapCallbacks", "TakeLog"), writeBack ? "before after " : "before ");
    }
}

TEST_F(ScriptFieldTest, RemapVisitsClassArrayElementsInIndexOrder)
{
    ScriptingObjectPtr probes[3] = {ScriptingWrapperFor(MakeProbe()), ScriptingWrapperFor(MakeProbe()), ScriptingWrapperFor(MakeProbe())};
    ScriptingObjectPtr holder = CallStatic("RefNestedHolder", "WithItems", {probes[0], probes[1], probes[2]});
    // Remembered before the pass, to check afterwards that the holder still has the same array
    // object and not an equal copy.
    ScriptingArrayPtr items = Field<ScriptingArrayPtr>(holder, "items");
    RecordingFunctor functor;
    Remap(holder, functor, true, 0x40);
    // The null nested field got an object (its null reference passes 0), then the three elements.
    const std::vector<SInt32> expected = {0, ScriptingObjectGetInstanceID(probes[0]), ScriptingObjectGetInstanceID(probes[1]),
                                          ScriptingObjectGetInstanceID(probes[2])};
    EXPECT_EQ(functor.IDs(), expected);
    // References inside array elements and nested objects must carry the outer flag 0x40 just as a
    // top-level field does.
    for (const RecordingFunctor::Call& call : functor.calls)
        EXPECT_EQ(call.metaFlags, 0x840u);
    EXPECT_EQ(Field<ScriptingArrayPtr>(holder, "items"), items);
    EXPECT_EQ(ScriptingArrayLengthUnchecked(items), 3u);
}
