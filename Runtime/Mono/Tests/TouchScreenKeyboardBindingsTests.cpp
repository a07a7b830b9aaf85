// The keyboard bindings over a recording host keyboard: the argument record
// reaches the host mapped, the object reads and changes the one host
// keyboard, a new keyboard shows at the next repaint, and a destroyed one
// reads as empty and ignores changes.
#include <gtest/gtest.h>

#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/Tests/ScriptingTestHost.h"
#include "Runtime/PlatformEngine/Keyboard/OnScreenKeyboard.h"
#include "Runtime/PlatformEngine/Keyboard/TouchScreenKeyboardNative.h"

namespace
{
// Keeps what the bindings send in plain fields and answers queries from them, so a test can
// compare both ends.
class RecordingKeyboardHost : public IKeyboardHost
{
public:
    bool InstanceExists() override { return true; }
    void SetKeyboardParams(const KeyboardParams& p) override
    {
        params = p;
        // The record carries plain character pointers, so the text is copied, with null taken as
        // empty.
        text = p.text ? p.text : "";
        placeholder = p.placeholder ? p.placeholder : "";
        active = true;
        done = false;
    }
    void SetText(const std::string& t) override { text = t; }
    std::string GetText() override { return text; }
    void Show() override { ++shown; }
    void Hide() override { done = true; active = false; }
    bool IsActive() override { return active; }
    bool IsDone() override { return done; }
    bool IsCanceled() override { return false; }
    void UpdateInputHidden() override { inputHiddenUpdates++; }

    KeyboardParams params;
    std::string text, placeholder;
    bool active = false, done = false;
    int shown = 0, inputHiddenUpdates = 0;
};

TEST(TouchScreenKeyboardBindings, AScriptKeyboardDrivesTheHostKeyboard)
{
    RecordingKeyboardHost host;
    SetKeyboardHost(&host);
    CallStatic("KeyboardCalls", "Open", {ScriptingStringNew("abc"), ScriptingStringNew("hint")});
    EXPECT_EQ(host.params.keyboardType, 4);
    EXPECT_EQ(host.params.autocorrectionType, 0);  // autocorrection on: the platform's default
    EXPECT_EQ(host.params.keyboardAppearance, 0);
    EXPECT_TRUE(host.params.secure);
    EXPECT_FALSE(host.params.multiline);
    EXPECT_EQ(host.text, "abc");
    EXPECT_EQ(host.placeholder, "hint");
    // Opening only hands the parameters over; the host is not shown until the pending keyboard is
    // processed.
    EXPECT_EQ(host.shown, 0);
    TouchScreenKeyboardNative::ShowPendingKeyboard();
    EXPECT_EQ(host.shown, 1);

    CallStatic("KeyboardCalls", "SetText", {ScriptingStringNew("typed")});
    // The fields are the text, active, done and one more flag, which stays False throughout this
    // test.
    EXPECT_EQ(CallStaticForString("KeyboardCalls", "State"), "typed|True|False|False");
    CallStatic("KeyboardCalls", "HideInput");
    // Hiding the input both sets the shared request and notifies the host, once.
    EXPECT_TRUE(GetKeyboardInputHiddenRequest());
    EXPECT_EQ(host.inputHiddenUpdates, 1);
    CallStatic("KeyboardCalls", "Close");
    EXPECT_EQ(CallStaticForString("KeyboardCalls", "State"), "typed|False|True|False");

    CallStatic("KeyboardCalls", "Destroy");
    CallStatic("KeyboardCalls", "SetText", {ScriptingStringNew("ignored")});
    EXPECT_EQ(host.text, "typed");
    // The host still holds "typed" and is done, so the empty text and the False flags show that a
    // destroyed keyboard no longer asks it.
    EXPECT_EQ(CallStaticForString("KeyboardCalls", "State"), "|False|False|False");
    CallStatic("KeyboardCalls", "Destroy");  // twice is harmless

    // The host is a local of this test, so the global pointer to it must be cleared before it goes
    // out of scope.
    SetKeyboardHost(nullptr);
    SetKeyboardInputHidden(false);
    // The hidden request outlives the test as well. Resetting it may leave a change pending, and
    // taking that change keeps it from reaching a later reader.
    TakeKeyboardInputHiddenChange();
}
}
