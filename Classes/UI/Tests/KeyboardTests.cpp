// The on-screen keyboard: requests, Done and Cancel, hiding the input,
// placing it against the keyboard's frame, the engine entry points and the
// script keyboard object's pending show.
#include <gtest/gtest.h>

#include "Classes/UI/Keyboard.h"
#include "Classes/UI/Tests/UITestSupport.h"
#include "Runtime/PlatformEngine/Keyboard/OnScreenKeyboard.h"
#include "Runtime/PlatformEngine/Keyboard/TouchScreenKeyboardNative.h"

namespace
{
using hostos::makeRect;

// Tests drive the keyboard through the free engine functions and read the result from the
// delegate's views. The delegate is one object per process, so its state outlives each test and
// the destructor has to put it back.
class KeyboardTest : public ui_test::HostUITest
{
protected:
    // The base class boots the device and sets up app.engine first, so the view that the edit view
    // is expected to land in exists before the host is registered.
    explicit KeyboardTest(const std::string& profile = "model = iPhone7,2\nscreen = 320x480@2\n")
        : ui_test::HostUITest(profile)
    {
        RegisterKeyboardHost();
    }
    // Runs before the base destructor, while the app controller is still installed. Without these
    // resets a hidden input or a shown keyboard would carry over into the next test of the same
    // process.
    ~KeyboardTest() override
    {
        HideKeyboard();
        SetKeyboardInputHidden(false);
        TakeKeyboardInputHiddenChange();
    }

    // Existing() can be null and is not checked here, so call this only after PrepareKeyboard or
    // after a script keyboard has been constructed.
    KeyboardDelegate& keyboard() { return *KeyboardDelegate::Existing(); }
    // Taps the Done (0) or Cancel (1) item of the toolbar in use.
    void Tap(hostos::BarButtonItem::SystemItem which)
    {
        // The one-line field and the multi-line text view have a toolbar each. The input view in
        // use decides which one is tapped, so the same call serves both kinds of request.
        const auto& items = keyboard().inputView() == keyboard().textView().get() ? keyboard().viewToolbar()->items()
                                                                                   : keyboard().fieldToolbar()->items();
        for (const auto& item : items)
            if (item->systemItem == which)
                item->activate();
    }
};

// Cancel sets done as well as canceled, so code that waits for done must also look at canceled to
// know whether the text was confirmed. The text goes from "initial" to "initial and more" and
// back.
TEST_F(KeyboardTest, CancelReturnsTheInitialTextWhateverWasTyped)
{
    PrepareKeyboard(0, 1, false, false, 0, "initial", "hint");
    ShowKeyboard();
    ASSERT_TRUE(driver.typeText(" and more"));
    EXPECT_EQ(GetKeyboardText(), "initial and more");
    Tap(hostos::BarButtonItem::Cancel);
    EXPECT_EQ(GetKeyboardText(), "initial");
    EXPECT_TRUE(IsKeyboardCanceled());
    EXPECT_TRUE(IsKeyboardDone());
    EXPECT_FALSE(IsKeyboardActive());
}

// The third argument of PrepareKeyboard, true here, asks for the multi-line input, so Done is
// found on the text view's toolbar. Done without canceled marks confirmed text.
TEST_F(KeyboardTest, DoneKeepsTheTypedText)
{
    PrepareKeyboard(0, 1, true, false, 0, "", "");
    ShowKeyboard();
    driver.typeText("line");
    Tap(hostos::BarButtonItem::Done);
    EXPECT_EQ(GetKeyboardText(), "line");
    EXPECT_TRUE(IsKeyboardDone());
    EXPECT_FALSE(IsKeyboardCanceled());
}

// Active follows from the request and not from being on screen: the edit view has no superview
// yet. Null text and a null placeholder are accepted, and the text reads back as empty.
TEST_F(KeyboardTest, APreparedKeyboardIsActiveBeforeItIsShown)
{
    PrepareKeyboard(0, 1, false, false, 0, nullptr, nullptr);
    EXPECT_TRUE(IsKeyboardActive());
    EXPECT_FALSE(IsKeyboardDone());
    EXPECT_EQ(GetKeyboardText(), "");
    EXPECT_EQ(keyboard().editView()->superview(), nullptr);
}

TEST_F(KeyboardTest, ANewRequestHidesTheOldOneAndStartsAfresh)
{
    PrepareKeyboard(0, 1, false, false, 0, "first", "");
    ShowKeyboard();
    // Kept in a variable because the second request changes from one-line to multi-line, after
    // which editView() need not return this view.
    hostos::View* oldEditView = keyboard().editView();
    ASSERT_EQ(oldEditView->superview(), app.engine.get());
    Tap(hostos::BarButtonItem::Cancel);
    // Showing again does not clear the canceled flag. The PrepareKeyboard below does, and it also
    // takes the old edit view off the screen.
    ShowKeyboard();
    ASSERT_TRUE(IsKeyboardCanceled());

    PrepareKeyboard(0, 1, true, false, 0, "second", "");
    EXPECT_EQ(oldEditView->superview(), nullptr);
    EXPECT_FALSE(IsKeyboardDone());
    EXPECT_FALSE(IsKeyboardCanceled());
    EXPECT_TRUE(IsKeyboardActive());
    EXPECT_EQ(GetKeyboardText(), "second");
}

// Number and phone pads have no return key on iOS, so with the toolbar hidden there would be no
// way left to finish. Types 4 and 5 therefore keep their input, while types 0 and 7 lose it and
// get return key type 9.
TEST_F(KeyboardTest, HidingTheInputSparesThePads)
{
    SetKeyboardInputHidden(true);
    struct Case
    {
        unsigned keyboardType;
        bool hidden;
        int returnKey;
    } cases[] = {{0, true, 9}, {4, false, 0}, {7, true, 9}, {5, false, 0}};
    for (const Case& c : cases)
    {
        PrepareKeyboard(c.keyboardType, 1, false, false, 0, "", "");
        ShowKeyboard();
        EXPECT_EQ(keyboard().fieldToolbar()->hidden, c.hidden) << c.keyboardType;
        EXPECT_EQ(keyboard().textField()->hidden, c.hidden) << c.keyboardType;
        EXPECT_EQ(keyboard().textField()->traits.returnKeyType, c.returnKey) << c.keyboardType;
        HideKeyboard();
    }
}

// The keyboard starts at 400. Taking off the toolbar's 48 points and 20 for the status bar gives a
// top of 332, and from there to the keyboard's end at 480 the area is 148 high.
TEST_F(KeyboardTest, TheOneLineToolbarSitsAboveKeyboardAndStatusBar)
{
    PrepareKeyboard(0, 1, false, false, 0, "", "");
    ShowKeyboard();
    driver.showKeyboard(makeRect(0, 400, 320, 80));
    EXPECT_EQ(keyboard().fieldToolbar()->frame(), makeRect(0, 332, 320, 48));
    EXPECT_EQ(keyboard().textField()->frame().size.width, 320 - 54 - 100);
    EXPECT_FALSE(keyboard().fieldToolbar()->hidden);
    // The area covers keyboard and toolbar.
    EXPECT_EQ(keyboard().queryArea(), makeRect(0, 332, 320, 148));
}

TEST_F(KeyboardTest, AFrameAtTheViewsHeightHidesTheInputAndClearsTheArea)
{
    PrepareKeyboard(0, 1, false, false, 0, "", "");
    ShowKeyboard();
    ASSERT_FALSE(keyboard().fieldToolbar()->hidden);
    // The view is 480 points high, so a frame starting at 480 lies wholly below it. Its height is
    // still 216: the position, not the size, says the keyboard is gone.
    const hostos::Dictionary info{{hostos::kKeyboardFrameEndUserInfoKey, makeRect(0, 480, 320, 216)}};
    hostos::NotificationCenter::defaultCenter().post(hostos::kKeyboardDidChangeFrameNotification, nullptr, info);
    EXPECT_TRUE(keyboard().fieldToolbar()->hidden);
    EXPECT_EQ(keyboard().queryArea(), hostos::Rect{});
}

// The notification is posted with no information dictionary, so the handler has no frame to place
// the toolbar by and must leave it where it was.
TEST_F(KeyboardTest, AShowNotificationWithoutFramesIsIgnored)
{
    PrepareKeyboard(0, 1, false, false, 0, "", "");
    const hostos::Rect before = keyboard().fieldToolbar()->frame();
    hostos::NotificationCenter::defaultCenter().post(hostos::kKeyboardDidShowNotification);
    EXPECT_EQ(keyboard().fieldToolbar()->frame(), before);
}

// Autocorrection turns round on the way: 0 in the request becomes the platform's 1 (no), and 1
// becomes 0 (default). Type 12 comes out as platform type 0, and an alert request gives appearance
// 1.
TEST_F(KeyboardTest, ScriptValuesMapToThePlatformsSettings)
{
    struct Case
    {
        unsigned type;
        int autocorrection, alert;
        int platformType, platformAutocorrection, appearance;
    } cases[] = {{0, 0, 0, 0, 1, 0}, {1, 1, 1, 1, 0, 1}, {7, 1, 0, 7, 0, 0}, {12, 0, 0, 0, 1, 0}};
    for (const Case& c : cases)
    {
        PrepareKeyboard(c.type, c.autocorrection, false, true, c.alert, "", "p");
        const hostos::TextInputTraits& traits = keyboard().textField()->traits;
        EXPECT_EQ(traits.keyboardType, c.platformType) << c.type;
        EXPECT_EQ(traits.autocorrectionType, c.platformAutocorrection) << c.type;
        EXPECT_EQ(traits.keyboardAppearance, c.appearance) << c.type;
        EXPECT_TRUE(traits.secureTextEntry);
        EXPECT_EQ(keyboard().textField()->placeholder, "p");
    }
}

// Constructing the script object already makes the request active, but the edit view joins the
// engine view only in ShowPendingKeyboard. That call uses up the pending show, so a second one
// after hiding brings nothing back.
TEST_F(KeyboardTest, AScriptKeyboardIsShownAtTheNextRepaint)
{
    TouchScreenKeyboardNative native("abc", 0, true, false, false, false, "hint");
    EXPECT_TRUE(IsKeyboardActive());
    EXPECT_EQ(keyboard().editView()->superview(), nullptr);
    TouchScreenKeyboardNative::ShowPendingKeyboard();
    EXPECT_EQ(keyboard().editView()->superview(), app.engine.get());
    HideKeyboard();
    TouchScreenKeyboardNative::ShowPendingKeyboard();  // nothing pending
    EXPECT_EQ(keyboard().editView()->superview(), nullptr);
    EXPECT_EQ(native.placeholder, "hint");
}

TEST_F(KeyboardTest, SetTextReplacesTheInputsText)
{
    PrepareKeyboard(0, 1, true, false, 0, "old", "");
    SetKeyboardText("new text");
    EXPECT_EQ(GetKeyboardText(), "new text");
}

class KeyboardMultilineTest : public KeyboardTest
{
protected:
    explicit KeyboardMultilineTest(const char* model)
        : KeyboardTest(std::string("model = ") + model + "\nscreen = 320x480@2\n")
    {
        PrepareKeyboard(0, 1, true, false, 0, "", "");
        // The input is placed directly, without a notification. The expected top of 252 lies 48
        // points above the keyboard's top at 300.
        keyboard().positionInput(makeRect(0, 300, 320, 180), 0, 300);
    }
};

// This fixture and the next differ only in the model. Both screens have scale 2, so it is the dots
// per inch, not the scale, that give 75 or 100 points.
class KeyboardOnDenseScreenTest : public KeyboardMultilineTest
{
protected:
    KeyboardOnDenseScreenTest() : KeyboardMultilineTest("iPhone7,2") {}  // 326 dots per inch
};

class KeyboardOnPlainScreenTest : public KeyboardMultilineTest
{
protected:
    KeyboardOnPlainScreenTest() : KeyboardMultilineTest("iPhone2,1") {}  // 163 dots per inch
};

TEST_F(KeyboardOnDenseScreenTest, AMultiLineInputIs75PointsHigh)
{
    EXPECT_EQ(keyboard().textView()->frame(), makeRect(0, 252, 320, 75));
}

TEST_F(KeyboardOnPlainScreenTest, AMultiLineInputIs100PointsHigh)
{
    EXPECT_EQ(keyboard().textView()->frame(), makeRect(0, 252, 320, 100));
}

TEST(KeyboardStartDeathTest, BeforeAnyRequestHideKeyboardStillSetsDone)
{
    // A process of its own: the keyboard is made once per process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process can report only through its exit code, so the checks are folded into 0 or
    // 1. The flags are read into `quiet` before HideKeyboard sets done.
    EXPECT_EXIT(
        {
            KeyboardDelegate::Initialize();
            const bool quiet = !IsKeyboardActive() && !IsKeyboardDone() && !IsKeyboardCanceled();
            ShowKeyboard();  // no input to show
            HideKeyboard();
            std::exit(quiet && IsKeyboardDone() && !IsKeyboardActive() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Instance() makes the delegate first, so the second construction or the late Initialize is what
// stops the process. Each block runs in a child of its own and starts without the other's
// delegate.
TEST(KeyboardStartDeathTest, ASecondKeyboardDelegateStopsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            KeyboardDelegate::Instance();
            KeyboardDelegate second;
        },
        "You can have only one instance of KeyboardDelegate");
    EXPECT_DEATH(
        {
            KeyboardDelegate::Instance();
            KeyboardDelegate::Initialize();
        },
        "\\[KeyboardDelegate Initialize\\] called after creating keyboard");
}
}
