// Text inputs and the text editor of the script-facing GUI over the real
// engine, driven by the case tables of GUITextInputScripts.cs: the keyboard
// path through the frame's dispatch to a TextProbe behaviour, over a host
// keyboard that records what it was opened with and lets the table type and
// press done; the editor directly inside a GUI pass, measured with Liberation
// Sans as the default font.
#include <string>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/Components/GUIScriptTestSupport.h"
#include "Runtime/PlatformEngine/Keyboard/OnScreenKeyboard.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/TextRenderingModule.h"

namespace
{
// The host's keyboard as a test sees it: opening it records the request and
// clears done; the table types (the whole text so far) and presses done.
class RecordingKeyboard : public IKeyboardHost
{
public:
    // The host is reported as present on each query, so nothing in these tests depends on a real
    // device keyboard.
    bool InstanceExists() override { return true; }
    void SetKeyboardParams(const KeyboardParams& params) override
    {
        // A field that reopened the keyboard on every frame would show up in this count, which is
        // why openings are counted rather than flagged.
        ++opens;
        // A null text is recorded as empty, since building a std::string from a null pointer is
        // undefined.
        openedWith = params.text != nullptr ? params.text : "";
        multiline = params.multiline;
        secure = params.secure;
        // The typed text starts out as the opening text, so a read before the table types gives
        // back what the field already held. Clearing done as well keeps a press from an earlier
        // opening from ending this one.
        text = openedWith;
        done = false;
    }
    void SetText(const std::string& value) override { text = value; }
    std::string GetText() override { return text; }
    void Show() override { active = true; }
    // Only the active flag drops; the text and done stay readable after the keyboard is hidden.
    void Hide() override { active = false; }
    bool IsActive() override { return active; }
    bool IsDone() override { return done; }
    bool IsCanceled() override { return false; }
    void UpdateInputHidden() override {}

    int opens = 0;
    std::string openedWith, text;
    bool multiline = false, secure = false, done = false, active = false;
};

// Set in SetUp and cleared in TearDown. The driver functions below dereference it without a check,
// so scripts may call them only while a test of this fixture is running.
RecordingKeyboard* gKeyboard = nullptr;

int TextDriver_Opens() { return gKeyboard->opens; }
ScriptingStringPtr TextDriver_OpenedWith() { return ScriptingStringNew(gKeyboard->openedWith.c_str()); }
uint8_t TextDriver_OpenedMultiline() { return gKeyboard->multiline; }
uint8_t TextDriver_OpenedSecure() { return gKeyboard->secure; }
// Replaces the whole text instead of appending: typing "ab" and then "abc" leaves "abc".
void TextDriver_Type(ICallString text) { gKeyboard->text = text.ToUTF8(); }
void TextDriver_PressDone() { gKeyboard->done = true; }
// Stays null unless the test called UseDefaultFont, so only those tests can hand the script a font
// from here.
Font* gDefaultFont = nullptr;
ScriptingObjectPtr TextDriver_DefaultFont() { return ScriptingWrapperFor(gDefaultFont); }

// Swaps the recording keyboard in for the host's and runs one script case table per test. Played
// drives a table through a live TextProbe behaviour, Editor runs one inside a single GUI pass with
// the default font set. The returned text is compared with an empty string, so whatever the table
// reports appears in the failure message.
class GUITextInputTest : public GUIScriptTest
{
protected:
    static void DispatchMouse(int type, float x, float y) { Dispatch(type, x, y); }

    // Queues nothing itself: it builds a key-down event and hands it to the inherited dispatch.
    // Key code and character are narrowed to 16 bits, so a value above 65535 would lose its upper
    // bits.
    static void DispatchKey(int keyCode, int character, int modifiers)
    {
        InputEvent event;
        event.type = InputEvent::kKeyDown;
        event.keyCode = static_cast<uint16_t>(keyCode);
        event.character = static_cast<uint16_t>(character);
        event.modifiers = modifiers;
        DispatchEvent(event);
    }

    static void SetUpTestSuite()
    {
        // The text module's generators (for measuring) make meshes.
        RegisterClassesOnce({{Kyvex::Material::kClassID, &Kyvex::Material::RegisterClass}, {Mesh::kClassID, &Mesh::RegisterClass}});
        GUIScriptTest::SetUpTestSuite();
        // The suite set-up can run more than once in a process, for example when the tests are
        // repeated, while the internal calls are to be added once; the static flag outlives the
        // suite.
        static bool registered = false;
        if (registered)
            return;
        registered = true;
        ScriptingAddInternalCalls("KyvexTests.TextDriver::", {
            {"Dispatch", SCRIPTING_BINDING(DispatchMouse)},
            {"Key", SCRIPTING_BINDING(DispatchKey)},
            {"Repaint", SCRIPTING_BINDING(Repaint)},
            {"Opens", SCRIPTING_BINDING(TextDriver_Opens)},
            {"OpenedWith", SCRIPTING_BINDING(TextDriver_OpenedWith)},
            {"OpenedMultiline", SCRIPTING_BINDING(TextDriver_OpenedMultiline)},
            {"OpenedSecure", SCRIPTING_BINDING(TextDriver_OpenedSecure)},
            {"Type", SCRIPTING_BINDING(TextDriver_Type)},
            {"PressDone", SCRIPTING_BINDING(TextDriver_PressDone)},
            {"DefaultFont", SCRIPTING_BINDING(TextDriver_DefaultFont)},
        });
    }

    void SetUp() override
    {
        GUIScriptTest::SetUp();
        // Kept so that TearDown can put back the host that was there before, whatever it was.
        m_Previous = GetKeyboardHost();
        gKeyboard = &m_Keyboard;
        SetKeyboardHost(&m_Keyboard);
    }

    void TearDown() override
    {
        // The order matters: the script state is reset and the made objects destroyed while the
        // keyboard, the font and the text module are still in place. Only then is the module
        // cleaned up, if this test used it, and the old host restored before m_Keyboard goes away
        // with the fixture.
        CallStatic("TextInputCases", "Reset");
        DestroyMade();
        if (m_TextModule)
            CleanupTextRenderingModule();
        SetKeyboardHost(m_Previous);
        gKeyboard = nullptr;
        gDefaultFont = nullptr;
        GUIScriptTest::TearDown();
    }

    // The probe must exist before the table starts, because the events the table dispatches reach
    // the text fields through its OnGUI.
    std::string Played(const char* table)
    {
        NewBehaviour("TextProbe", &NewGameObject(true));
        return CallStaticForString("TextInputCases", table);
    }

    // Call it before the table runs. The flag makes TearDown clean up the text module, which tests
    // without a font leave alone.
    void UseDefaultFont()
    {
        gDefaultFont = &UseLiberationSans();
        m_TextModule = true;
    }

    std::string Editor(const char* table)
    {
        UseDefaultFont();
        // The pass object lives until the function returns, so the whole table runs inside one
        // key-down GUI pass.
        Pass pass(InputEvent::kKeyDown);
        return CallStaticForString("TextInputCases", table);
    }

    // A new fixture object is made for each test, so the opening count starts at 0 every time.
    RecordingKeyboard m_Keyboard;
    IKeyboardHost* m_Previous = nullptr;
    bool m_TextModule = false;
};
}

TEST_F(GUITextInputTest, ATapOpensTheKeyboardAndDoneReportsTheChangeOnce) { EXPECT_EQ(Played("Keyboard"), ""); }

TEST_F(GUITextInputTest, HiddenFieldsMaskAndTextsAreCutToTheirLimitWhole) { EXPECT_EQ(Played("HiddenAndLimits"), ""); }

TEST_F(GUITextInputTest, TheDesktopPathEditsInPlaceWithTheMouseAndKeys)
{
    // Played does not set a font, so this table, which places the cursor with the mouse, has to
    // ask for one first.
    UseDefaultFont();
    EXPECT_EQ(Played("Desktop"), "");
}

TEST_F(GUITextInputTest, EveryCommandCodeEditsASmallText) { EXPECT_EQ(Editor("Commands"), ""); }

TEST_F(GUITextInputTest, CursorMovesStopAtTheEndsAndCollapseSelections) { EXPECT_EQ(Editor("Cursor"), ""); }

TEST_F(GUITextInputTest, WordMovesAndWordDrags) { EXPECT_EQ(Editor("Words"), ""); }

TEST_F(GUITextInputTest, UndoCopyPasteFlatteningAndPasswords) { EXPECT_EQ(Editor("CopyBuffer"), ""); }

TEST_F(GUITextInputTest, KeyTableAndScrolling) { EXPECT_EQ(Editor("KeysAndScrolling"), ""); }
