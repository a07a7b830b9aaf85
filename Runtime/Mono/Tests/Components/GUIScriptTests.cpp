// The script-facing GUI over the real engine: the GUI bindings, events,
// styles, skins, GUIUtility and the single-call controls, driven by the case
// tables and the control scenes of GUIScriptScripts.cs. The GUI module runs
// with the engine assembly's own managed statics (Event, GUIUtility); a
// skin made by script stands in for the built-in default skin.
#include <sstream>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleMeasure.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/Components/GUIScriptTestSupport.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Tools/SkinImport/DefaultGUISkin.h"

TEST_F(GUIScriptTest, EveryBindingIsRegisteredUnderItsManagedName)
{
    // The nine counts add up to 116, the total expected of the declared names below, so a new
    // binding changes both its class's count and that total. An exact count also catches a binding
    // registered but no longer wanted, which a lookup by name would not.
    const std::pair<const char*, size_t> counts[] = {
        {"KyvexEngine.Event::", 30},      {"KyvexEngine.GUI::", 12},        {"KyvexEngine.GUILayoutUtility::", 2},
        {"KyvexEngine.GUISettings::", 1}, {"KyvexEngine.GUIStyleState::", 4}, {"KyvexEngine.RectOffset::", 13},
        {"KyvexEngine.GUIStyle::", 34},   {"KyvexEngine.GUIUtility::", 15}, {"KyvexEngine.GUIClip::", 5}};
    for (const auto& [prefix, count] : counts)
        EXPECT_EQ(ScriptingInternalCallCount(prefix), count) << prefix;
    // The script returns its names separated by white space and without the namespace, which is
    // put in front before each lookup.
    std::istringstream names(CallStaticForString("GUICases", "InternalCallNames"));
    size_t declared = 0;
    for (std::string name; names >> name; ++declared)
        EXPECT_NE(ScriptingLookupInternalCall(("KyvexEngine." + name).c_str()), nullptr) << name;
    // With an empty list the loop above would check nothing and pass, so the number of names is
    // checked as well.
    EXPECT_EQ(declared, 116u);
}

TEST_F(GUIScriptTest, BindingEdgeCases)
{
    EXPECT_EQ(CallStaticForString("GUICases", "Bindings"), "");
    EXPECT_EQ(GetSystemCopyBuffer(), "abc") << "the copy buffer is the process's own";
    // The table leaves "abc" behind, and the buffer is shared by the whole process, so it is
    // emptied for the tests that follow.
    SetSystemCopyBuffer("");
}

TEST_F(GUIScriptTest, ACommandNameIsSetNativelyOnly)
{
    InputEvent event;
    event.type = 14;
    event.SetCommandName("Copy");
    // The event is queued but no dispatch hook runs, so it is still in the queue when the script
    // case starts.
    GetGUIEventManager().QueueEvent(event);
    EXPECT_EQ(CallStaticForString("GUICases", "PoppedCommandName"), "True Copy False");
}

TEST_F(GUIScriptTest, AnEventMadeFromAnAddressBorrowsItsRecord)
{
    InputEvent record;
    record.type = InputEvent::kKeyDown;
    record.button = 3;
    // Value arguments are handed to a script method by their address. The value here is itself an
    // address, so the call gets a pointer to this local rather than the record's own address.
    InputEvent* address = &record;
    EXPECT_EQ(CallStaticForString("GUICases", "BorrowAndClean", {&address}), "KeyDown 3 0");
    // The record lives on this function's stack, so an event that treated it as its own and freed
    // it would corrupt memory. The button still being 3 shows that cleaning the event left the
    // record alone.
    EXPECT_EQ(record.button, 3) << "the borrowed record outlives the event";
}

TEST_F(GUIScriptTest, RecordsLeftToTheFinaliserThreadAreFreedThere)
{
    int count = 300;
    CallStatic("GUICases", "Abandon", {&count});
    // There is no expectation here: the test passes when the 300 abandoned records go through the
    // collections without bringing the process down.
    CallStatic("GUICases", "CollectAll");
    CallStatic("GUICases", "CollectAll");
}

TEST_F(GUIScriptTest, SetDefaultFontWithADestroyedFontSetsNone)
{
    Font& kept = NewFont();
    ScriptingObjectPtr keptWrapper = ScriptingWrapperFor(&kept);
    // A living font is set first, so that the null seen at the end must come from the second call
    // and not from the state the test started in.
    CallStatic("GUICases", "SetDefaultFont", {keptWrapper});
    EXPECT_EQ(GetFont(GUIStyle()), &kept);
    Font& gone = NewFont();
    // The wrapper has to be made while the font is alive. After the destroy the reference `gone`
    // may no longer be used, and only the managed object is left to pass on.
    ScriptingObjectPtr goneWrapper = ScriptingWrapperFor(&gone);
    DestroyObjectWithChecks(&gone);
    CallStatic("GUICases", "SetDefaultFont", {goneWrapper});
    EXPECT_EQ(GetFont(GUIStyle()), nullptr) << "no default font, and no built-in one in this test";
}

TEST_F(GUIScriptTest, KeyboardEventsParseCompareAndHash)
{
    EXPECT_EQ(InsidePass("Events"), "");
}

TEST_F(GUIScriptTest, AKeyNameThatMatchesNothingLogsOneErrorAndKeepsKeyCodeZero)
{
    for (const char* description : {"^", "#nonsense"})
    {
        LogCapture log;
        const std::string parsed = CallStaticForString("GUICases", "ParsedKey", {ScriptingStringNew(description)});
        // The two results differ only in their second number, 2 for the ^ prefix and 1 for #, so
        // the prefix still counts when the rest names no key.
        EXPECT_EQ(parsed, std::string(description[0] == '^' ? "4 2 0 0" : "4 1 0 0")) << description;
        const auto errors = log.WithMode(kScriptErrorMode);
        ASSERT_EQ(errors.size(), 1u) << description;
        EXPECT_EQ(errors[0].text.find("Unable to find key name that matches '"), 0u) << errors[0].text;
    }
}

TEST_F(GUIScriptTest, AssigningNullToCurrentBeforeAnyDispatchRaises)
{
    // Neither a Pass nor a Dispatch comes before this call. Adding one would give the GUI a
    // current event and take away the condition being tested.
    EXPECT_EQ(CallStaticForString("GUICases", "CurrentBeforeDispatch"), "null raised");
}

TEST_F(GUIScriptTest, LineHeightRoundsHalvesToEven)
{
    Font& font = NewFont();
    SetDefaultFont(&font);
    // Rounding halves up would turn 14.5 into 15 and 2.5 into 3, and cutting off the fraction
    // would turn 15.5 into 15. The rows together therefore allow neither, while 15.4 checks a
    // value that is not a half.
    for (auto [spacing, expected] : {std::pair{14.5f, 14.0f}, {15.5f, 16.0f}, {15.4f, 15.0f}, {2.5f, 2.0f}})
    {
        // The font is changed in place and not set as the default again, so a height remembered
        // from the first row would fail on the second, 14 against 16.
        font.m_LineSpacing = spacing;
        EXPECT_EQ(UnboxFloat(CallStatic("GUICases", "LineHeight")), expected) << spacing;
    }
}

TEST_F(GUIScriptTest, StylesStatesAndOffsets)
{
    EXPECT_EQ(CallStaticForString("GUICases", "Styles"), "");
    ScriptingObjectPtr style = CallStatic("GUICases", "NewStyle");
    GUIStyle& native = *ManagedNativePointer<GUIStyle>(style);
    // Word wrap is turned on so that the height could depend on the width at all; only then does
    // the fixed height of 20 decide the answer.
    native.wordWrap = true;
    native.fixedHeight = 20;
    EXPECT_EQ(CallStaticForString("GUICases", "DependsOnWidth", {style}), "False")
        << "a fixed height does not depend on the width";
    CallStatic("GUICases", "SetNormalTextColor", {style});
    EXPECT_EQ(native.normal().textColor, ColorRGBAf(0.25f, 0.5f, 0.75f, 1)) << "the state wrapper writes into the style";
}

TEST_F(GUIScriptTest, TheCursorBlinksFromTheLastInput)
{
    sHostNow = 10.0;
    Dispatch(InputEvent::kMouseDown, 0, 0);  // the last input
    auto cursorAlpha = [this](double after) {
        // Each call sets the clock from the same 10.0, so the times do not add up: 0.5 and 1.5 are
        // both measured from the mouse press.
        sHostNow = 10.0 + after;
        Pass pass(InputEvent::kRepaint);
        // Null selects the default skin, the same object whose flash speed is set to 0 further
        // down.
        CallStatic("GUICases", "SetActiveSkin", {nullptr});
        ScriptingObjectPtr color = CallStatic("GUICases", "CursorColor");
        // The colour comes back boxed, with its four floats directly behind the object header, so
        // the header is skipped before the alpha is read.
        return reinterpret_cast<const ColorRGBAf*>(reinterpret_cast<const char*>(color) + kScriptingObjectHeaderSize)->a;
    };
    EXPECT_EQ(cursorAlpha(0.5), 1.0f) << "the settings' white cursor in the first half of the period";
    EXPECT_EQ(cursorAlpha(1.5), 0.0f) << "clear in the second half";
    float speed = 0;
    CallStatic("GUICases", "SetCursorFlashSpeed", {m_DefaultSkin, &speed});
    EXPECT_EQ(cursorAlpha(1.5), 1.0f) << "speed 0: always shown";
}

TEST_F(GUIScriptTest, SkinsFindStylesByNameLetterCaseAside)
{
    EXPECT_EQ(CallStaticForString("GUICases", "Skins"), "");
}

TEST_F(GUIScriptTest, AMissingStyleGivesTheRedStretchingErrorStyleAndOneWarning)
{
    GetGUIState().MakeEventCurrent(InputEvent());  // the warning names the current event's type
    LogCapture log;
    ScriptingObjectPtr found = CallStatic("GUICases", "Lookup", {m_DefaultSkin, ScriptingStringNew("nothing")});
    ScriptingObjectPtr error = CallStatic("GUICases", "ErrorStyle");
    // This compares object references: a failed lookup hands out the one shared error style, not a
    // new style that looks the same.
    EXPECT_EQ(found, error);
    EXPECT_EQ(Native(error).normal().textColor, ColorRGBAf(1, 0, 0, 1));
    EXPECT_TRUE(Native(error).stretchHeight);
    const auto warnings = log.WithMode(kScriptWarningMode);
    // Both script calls above ran under the capture, so a count of one also shows that fetching
    // the error style logs no warning of its own.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text.find("Unable to find style 'nothing' in skin '"), 0u) << warnings[0].text;
    EXPECT_TRUE(log.WithMode(kScriptErrorMode).empty());
}

TEST_F(GUIScriptTest, WithoutACurrentSkinANamedStyleIsTheErrorStyleAndOneError)
{
    CallStatic("GUICases", "ForgetCurrentSkin");
    // Capturing starts after the skin is forgotten, so the single error counted below belongs to
    // the lookup by name.
    LogCapture log;
    EXPECT_EQ(CallStatic("GUICases", "FromName", {ScriptingStringNew("box")}), CallStatic("GUICases", "ErrorStyle"));
    EXPECT_EQ(log.WithMode(kScriptErrorMode).size(), 1u);
}

TEST_F(GUIScriptTest, AStyleNameConvertsToTheCurrentSkinsStyle)
{
    CallStatic("GUICases", "MakeCurrent", {m_DefaultSkin});
    ScriptingObjectPtr converted = CallStatic("GUICases", "Converted", {ScriptingStringNew("BOX")});
    EXPECT_EQ(converted, CallStatic("GUICases", "Lookup", {m_DefaultSkin, ScriptingStringNew("box")}));
    // Two failed lookups would both give the shared error style and satisfy the comparison above,
    // so this rules that out.
    EXPECT_NE(converted, CallStatic("GUICases", "ErrorStyle"));
    CallStatic("GUICases", "ForgetCurrentSkin");
    LogCapture log;
    EXPECT_EQ(CallStatic("GUICases", "Converted", {ScriptingStringNew("box")}), CallStatic("GUICases", "ErrorStyle"));
    EXPECT_EQ(log.WithMode(kScriptErrorMode).size(), 1u) << "no current skin";
}

TEST_F(GUIScriptTest, TheCurrentSkinsFontIsTheDefaultFont)
{
    ScriptingObjectPtr other = NewSkin();
    // The order matters: a skin's font becomes the default font when it is set while that skin is
    // current, so the skin is made current first.
    CallStatic("GUICases", "MakeCurrent", {m_DefaultSkin});
    Font& font = NewFont();
    CallStatic("GUICases", "SetFont", {m_DefaultSkin, ScriptingWrapperFor(&font)});
    EXPECT_EQ(GetFont(GUIStyle()), &font) << "at once, for the current skin";
    Font& notUsed = NewFont();
    CallStatic("GUICases", "SetFont", {other, ScriptingWrapperFor(&notUsed)});
    EXPECT_EQ(GetFont(GUIStyle()), &font) << "not for another skin";
}

TEST_F(GUIScriptTest, BeginGUITakesTheOwnerAndTheDefaultSkinAndClearsChanged)
{
    int owner = 42, mode = 0;
    const std::string expected = "42 " + std::to_string(ScriptingObjectGetInstanceID(m_DefaultSkin));
    GUIState& state = GetGUIState();
    Pass pass;
    // Set to 1 after the pass has begun, so the 0 found below must have been written by BeginGUI.
    state.changed = 1;
    EXPECT_EQ(CallStaticForString("GUICases", "BeginGUI", {&mode, &owner}), expected);
    EXPECT_EQ(state.changed, 0);
    // A destroyed skin selects the default skin, as null does.
    ScriptingObjectPtr gone = NewSkin();
    // The managed wrapper outlives its native object, so its ID can still be used to find and
    // destroy that object, and the wrapper itself can still be passed on afterwards.
    DestroyObjectWithChecks(FindLoadedObject(ScriptingObjectGetInstanceID(gone)));
    CallStatic("GUICases", "SetActiveSkin", {gone});
    EXPECT_EQ(UnboxInt(CallStatic("GUICases", "ActiveSkinID")), ScriptingObjectGetInstanceID(m_DefaultSkin));
}

TEST_F(GUIScriptTest, UtilityCases)
{
    EXPECT_EQ(InsidePass("Utility"), "");
}

TEST_F(GUIScriptTest, TheSkinAndTheBoxNeedAnOnGUICall)
{
    // No Pass is opened around this call, unlike in the table tests that use InsidePass; being
    // outside OnGUI is the condition under test.
    EXPECT_EQ(CallStaticForString("GUICases", "OutsideOnGUI"), "");
}

TEST_F(GUIScriptTest, TexturesFitByScaleMode)
{
    EXPECT_EQ(CallStaticForString("GUICases", "TextureFits"), "");
}

// Press inside, release outside: false, and the hot control is gone; a press
// outside dragged onto the button never makes it true.
TEST_F(GUIScriptTest, AHoldButtonIsTrueOnlyWhileHeldOverIt)
{
    PlayScene("hold");
    Dispatch(InputEvent::kMouseDown, 10, 10);
    Repaint();
    Dispatch(InputEvent::kMouseUp, 200, 200);
    // Each step gives the event type, the button's result and whether a control is hot. A layout
    // step, 8, comes before each event: the press, 0, takes the hot control but returns False, the
    // repaint, 7, returns True while it is held, and the release, 1, returns False and lets go.
    EXPECT_EQ(Joined(gSteps), "hold 8 False hot False hold 0 False hot True hold 8 False hot True hold 7 True hot True "
                              "hold 8 False hot True hold 1 False hot False");
    gSteps.clear();
    Dispatch(InputEvent::kMouseDown, 200, 200);
    Dispatch(InputEvent::kMouseDrag, 10, 10);
    Repaint();
    // Three inputs make six steps, each with its layout. Hot stays False throughout, because the
    // press at 200, 200 missed the button and the drag, 3, does not take the hot control.
    EXPECT_EQ(Joined(gSteps), "hold 8 False hot False hold 0 False hot False hold 8 False hot False hold 3 False hot False "
                              "hold 8 False hot False hold 7 False hot False");
}

TEST_F(GUIScriptTest, AButtonClicksOnTheReleaseOverIt)
{
    PlayScene("button");
    Dispatch(InputEvent::kMouseDown, 10, 10);
    Dispatch(InputEvent::kMouseUp, 12, 10);
    Dispatch(InputEvent::kMouseDown, 10, 10);
    Dispatch(InputEvent::kMouseUp, 300, 10);
    // The first release, at 12, 10, is still over the button; the second, at 300, 10, is not. Two
    // presses thus leave a single step.
    EXPECT_EQ(Joined(gSteps), "clicked 1");
}

TEST_F(GUIScriptTest, TheScratchTextIsEmptyAfterThePass)
{
    PlayScene("label");
    Dispatch(InputEvent::kMouseDown, 10, 10);
    // Read after the dispatch has returned, so it shows what the pass left behind and not what the
    // label used while drawing.
    EXPECT_EQ(CallStaticForString("GUICases", "ScratchText"), "");
}

TEST_F(GUIScriptTest, TextureDrawingActsOnRepaintsOnly)
{
    PlayScene("texture");
    LogCapture log;
    Dispatch(InputEvent::kMouseDown, 10, 10);
    EXPECT_TRUE(log.WithMode(kScriptWarningMode).empty()) << "layout and mouse events do nothing, not even warn";
    Repaint();
    // The same capture held no warning before the repaint, so this one is the repaint's. The
    // layout step that comes before a repaint adds none.
    EXPECT_EQ(log.WithMode(kScriptWarningMode).size(), 1u) << "a repaint without a texture warns";
}

// The state objects a behaviour's OnGUI made stay while it lives and go
// once a frame after it was destroyed.
TEST_F(GUIScriptTest, StateObjectsOfDestroyedOwnersAreDropped)
{
    MonoBehaviour& owner = NewBehaviour("GUIControlProbe", &NewGameObject(true));
    int ownerID = owner.GetInstanceID(), otherID = 0, mode = 0, control = 7777;
    auto pass = [&](int instanceID, const char* table, std::vector<void*> arguments) {
        // The frame closes when the lambda returns, after the call's result has been taken, so
        // each use is a complete pass with the given ID as its owner.
        Pass framed;
        CallStatic("GUICases", "BeginGUI", {&mode, &instanceID});
        return CallStatic("GUICases", table, std::move(arguments));
    };
    // The check runs under owner 0, not under the behaviour, so looking at the state does not
    // count as a pass of its owner.
    auto same = [&] { return ScriptingStringToUTF8(pass(otherID, "SameState", {&control})); };
    pass(ownerID, "KeepState", {&control});
    RunFrame();
    EXPECT_EQ(same(), "True") << "the owner lives";
    // The check above ran a pass for another owner, so the state is kept once more in the
    // behaviour's name before the behaviour is destroyed.
    pass(ownerID, "KeepState", {&control});
    // Destroying the game object takes the behaviour with it.
    DestroyObjectWithChecks(FindLoadedObject(owner.GetGameObjectInstanceID()));
    RunFrame();
    EXPECT_EQ(same(), "False") << "dropped with its owner";
}

namespace
{
// Node by node: name, type, size, meta flags, version and array mark.
std::string TreeDifference(const TypeTreeIterator& a, const TypeTreeIterator& b, const std::string& path)
{
    // The walk goes depth first and stops at the first mismatch; an empty result means the trees
    // agree.
    const TypeTreeNode& x = a.GetNode();
    const TypeTreeNode& y = b.GetNode();
    const std::string here = path + "/" + a.Name();
    // The message shows names, types and meta flags. When these look alike on both sides, the
    // mismatch is in the byte size, the version or the array mark.
    if (std::string(a.Name()) != b.Name() || std::string(a.Type()) != b.Type() || x.m_ByteSize != y.m_ByteSize ||
        x.m_MetaFlag != y.m_MetaFlag || x.m_Version != y.m_Version || x.m_IsArray != y.m_IsArray)
        return here + ": " + a.Type() + " " + std::to_string(x.m_MetaFlag) + " vs " + b.Name() + " " + b.Type() + " " +
               std::to_string(y.m_MetaFlag);
    TypeTreeIterator i = a.Children(), j = b.Children();
    for (; !i.IsNull() && !j.IsNull(); i = i.Next(), j = j.Next())
        if (std::string difference = TreeDifference(i, j, here); !difference.empty())
            return difference;
    // The loop ends as soon as either list runs out. With three children against two, two pairs
    // are compared, then one iterator is null and the other is not, which reports the count.
    return i.IsNull() && j.IsNull() ? "" : here + ": child counts differ";
}
}

// The data builder's default skin is stored as the engine stores a GUISkin
// (so it streams in without the read by names), and reads into twenty
// styles drawing with the skin's textures.
TEST_F(GUIScriptTest, TheBuiltDefaultSkinIsStoredAsTheEngineStoresAGUISkin)
{
    ScriptingClassPtr skinClass = ScriptingObjectGetClass(m_DefaultSkin);
    MonoScript* script = CreateMonoScriptFromClass(skinClass);
    m_Made.push_back(script->GetInstanceID());
    constexpr SInt64 kSkinID = 1, kFirstTexture = 500000;
    SerializedFileWriter writer;
    // Index 0 here and the described skin's scriptTypeIndex must be the same, since that index
    // ties the stored object to its script.
    writer.AddScriptType(0, script->GetInstanceID());
    DescribedSkin described;
    described.localIdentifier = kSkinID;
    described.scriptIdentifier = script->GetInstanceID();
    described.scriptTypeIndex = 0;
    described.firstTextureIdentifier = kFirstTexture;
    WriteDefaultGUISkin(described, writer);

    SerializedFile* file = new SerializedFile();
    ASSERT_EQ(file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(writer.Write()), 0), kSerializedFileOpened);
    auto* loaded = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassID_MonoBehaviour, 0, kMemBaseObject));
    m_Made.push_back(loaded->GetInstanceID());
    ObjectTransferTarget target(*loaded);
    const TypeTree* stored = nullptr;
    // Starts as true so that the false expected below must come from the read itself.
    bool safeRead = true;
    file->ReadObjectData(kSkinID, 0, true, &stored, &safeRead, target);
    ASSERT_NE(stored, nullptr);
    TypeTree engine;
    // The tree to compare with is built from the live skin made by script, so it follows the
    // engine's current layout of the class instead of a copy kept in the test.
    ObjectTransferTarget(*FindLoadedObject(ScriptingObjectGetInstanceID(m_DefaultSkin))).BuildTypeTree(engine, 0);
    EXPECT_EQ(TreeDifference(stored->Root(), engine.Root(), ""), "");
    // The stored tree was handed out by the file, so the comparison has to come before the file is
    // released.
    file->Release();
    EXPECT_FALSE(safeRead);
    loaded->AwakeAfterLoad(kDidLoadFromFile);  // enabling builds the style cache
    ScriptingObjectPtr skin = loaded->GetInstance();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(CallStaticForString("GUICases", "SkinSummary", {skin}),
              "20 styles box label window horizontalScrollbarThumb verticalScrollbarDownButton");
    auto style = [&](const char* name) -> const GUIStyle& {
        return Native(CallStatic("GUICases", "Lookup", {skin, ScriptingStringNew(name)}));
    };
    const std::vector<std::string>& textures = DefaultGUISkinTextureNames();
    auto textureOf = [&](const GUIStyleState& state) {
        // The read leaves the stored texture identifiers as they are, so the distance from the
        // first one is the index into the names: 500003 gives entry 3. A background of 0 means the
        // state has no texture.
        return state.background == 0 ? std::string("none") : textures[size_t(state.background - kFirstTexture)];
    };
    EXPECT_EQ(textureOf(style("box").normal()), "GameSkin/box.png");
    EXPECT_EQ(textureOf(style("button").states[GUIStyle::kHover]), "GameSkin/button hover.png");
    EXPECT_EQ(textureOf(style("window").states[GUIStyle::kOnNormal]), "GameSkin/window on.png");
    EXPECT_EQ(textureOf(style("textField").states[GUIStyle::kFocused]), "GameSkin/textfield on.png");
    EXPECT_EQ(textureOf(style("label").normal()), "none");
    EXPECT_EQ(style("horizontalScrollbarThumb").fixedHeight, 13.0f);
    EXPECT_EQ(style("box").border(), (RectOffset{6, 6, 6, 6}));
}

// The skin's textures land where the built-in resource table looks for them.
TEST_F(GUIScriptTest, TheSkinsTexturesFollowTheBuiltinResourceTable)
{
    // A separate manager is filled here, leaving alone the global one in which SetUp registered
    // the default skin.
    BuiltinResourceManager resources;
    resources.InitializeResources();
    const std::vector<std::string>& names = DefaultGUISkinTextureNames();
    ASSERT_EQ(names.size(), size_t(DescribedSkin::kTextureCount));
    for (const BuiltinResourceManager::Resource& resource : resources.GetResources())
        if (resource.classID == Texture2D::kClassID && resource.name.rfind("GameSkin/", 0) == 0)
        {
            // Identifiers count up from 11001 in the order of the names, so 11001 is entry 0 and
            // 11005 entry 4. An identifier outside that range makes at() throw, even one below
            // 11001, which becomes a huge unsigned index.
            EXPECT_EQ(names.at(size_t(resource.localIdentifier - 11001)), resource.name);
        }
}
