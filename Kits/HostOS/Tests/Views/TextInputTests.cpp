/*
 * Drives text fields, text views, buttons, toolbars and an activity indicator, mostly through a
 * simulated device. The fixture listens for keyboard notifications and keeps their shortened names
 * in order, along with the last end frame. Tests clear that list before a step whose notifications
 * they want to see alone.
 */
#include "Kits/HostOS/Views/TextInput.h"

#include <gtest/gtest.h>

#include "Kits/HostOS/Views/Controls.h"
#include "Kits/HostOS/Core/NotificationCenter.h"
#include "Kits/HostOS/Device/TestDriver.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Kits/HostOS/Views/ViewController.h"
#include "Kits/HostOS/Views/Window.h"

namespace hostos {
namespace {

class TextInputTest : public ::testing::Test {
 protected:
  // The driver takes home's path, so home must stay declared before it: members are built in order
  // of declaration.
  TextInputTest() : driver(DeviceProfile{}, home.path()) {
    observer = NotificationCenter::defaultCenter().addObserver("", nullptr, [this](const Notification& n) {
      if (!n.name.starts_with("UIKeyboard")) return;
      const auto& info = std::any_cast<const Dictionary&>(n.userInfo);
      // Cuts the 10 letters of "UIKeyboard" from the front and the 12 of "Notification" from the
      // end: "UIKeyboardWillShowNotification" has 30, so 8 remain, "WillShow".
      keyboard.push_back(n.name.substr(10, n.name.size() - 22));
      lastEnd = std::any_cast<Rect>(info.at(kKeyboardFrameEndUserInfoKey));
    });
  }
  // The observer's callback captures this fixture, so it is removed before the members it writes
  // to are destroyed.
  ~TextInputTest() override { NotificationCenter::defaultCenter().removeObserver(observer); }

  hostos_test::TempFolder home;
  TestDriver driver;
  ObserverId observer = 0;
  std::vector<std::string> keyboard;
  Rect lastEnd;
};

// Gives up first responder on Return, which is what makes the keyboard hide in the test below.
struct ReturnCounter : TextFieldDelegate {
  int returns = 0;
  bool textFieldShouldReturn(TextField& field) override {
    ++returns;
    field.resignFirstResponder();
    return true;
  }
};

TEST_F(TextInputTest, FirstResponderBringsTheKeyboardAndTypingEditsTheText) {
  TextField field(makeRect(0, 0, 120, 30));
  ReturnCounter counter;
  field.delegate = &counter;
  field.setText("hello");
  EXPECT_FALSE(driver.typeText("x")) << "nothing is first responder";
  ASSERT_TRUE(field.becomeFirstResponder());
  EXPECT_EQ(keyboard, (std::vector<std::string>{"WillChangeFrame", "WillShow", "DidChangeFrame", "DidShow"}));
  // The keyboard's top at 264 plus its height of 216 gives 480, the bottom of the screen. Once
  // hidden, its top is at 480, just below the visible area.
  EXPECT_EQ(lastEnd, makeRect(0, 264, 320, 216));

  // Select everything and type over it, as a replacement of the whole text does.
  field.setSelectedTextRange({field.beginningOfDocument(), field.endOfDocument()});
  driver.typeText("new");
  // Lands after "new", because typing leaves the insertion point behind the inserted text.
  driver.typeText(" text");
  EXPECT_EQ(field.text(), "new text");
  // The text has 8 characters, so the range becomes 4 to 8 and covers "text", which "words"
  // replaces.
  field.setSelectedTextRange({4, 99});  // clamped
  driver.typeText("words");
  EXPECT_EQ(field.text(), "new words");

  keyboard.clear();
  EXPECT_TRUE(driver.pressReturn());
  EXPECT_EQ(counter.returns, 1);
  EXPECT_FALSE(field.isFirstResponder());
  EXPECT_EQ(keyboard, (std::vector<std::string>{"WillChangeFrame", "WillHide", "DidChangeFrame", "DidHide"}));
  EXPECT_EQ(lastEnd.minY(), 480);
}

TEST_F(TextInputTest, ResponderPassesBetweenInputsWithoutHidingTheKeyboard) {
  TextField field;
  TextView view;
  field.becomeFirstResponder();
  // Drops the notifications from the field's own turn, so that the list stays empty only if the
  // handover sends none.
  keyboard.clear();
  view.becomeFirstResponder();
  EXPECT_TRUE(view.isFirstResponder());
  EXPECT_FALSE(field.isFirstResponder());
  EXPECT_TRUE(keyboard.empty());
  // In a text view Return is typed into the text as a line break, whereas the field above passed
  // it to its delegate.
  driver.pressReturn();
  EXPECT_EQ(view.text(), "\n");
  field.resignFirstResponder();  // not the responder: nothing happens
  EXPECT_TRUE(keyboard.empty());
}

TEST_F(TextInputTest, ButtonsFireOnATouchThatEndsInsideAndItemsOnActivation) {
  driver.start(nullptr);
  auto controller = std::make_shared<ViewController>();
  Window window(Screen::mainScreen()->bounds());
  window.setRootViewController(controller);
  window.makeKeyAndVisible();
  int taps = 0;
  auto button = std::make_shared<Button>(1, makeRect(10, 10, 100, 40));
  button->action = [&] { ++taps; };
  controller->view().addSubview(button);
  // The button spans 10 to 110 across and 10 to 50 down. Touch 1 moves within it and counts; touch
  // 2 starts inside but ends at 300, 300.
  driver.touch(1, TouchPhase::Began, {20, 20});
  driver.touch(1, TouchPhase::Ended, {30, 30});
  driver.touch(2, TouchPhase::Began, {20, 20});
  driver.touch(2, TouchPhase::Ended, {300, 300});  // dragged off: no tap
  EXPECT_EQ(taps, 1);

  Toolbar toolbar(makeRect(0, 160, 320, 64));
  auto field = std::make_shared<TextField>(makeRect(0, 0, 120, 30));
  std::string pressed;
  toolbar.setItems({std::make_shared<BarButtonItem>(field),
                    std::make_shared<BarButtonItem>(BarButtonItem::Done, [&] { pressed += "done "; }),
                    std::make_shared<BarButtonItem>(BarButtonItem::Cancel, [&] { pressed += "cancel "; })});
  EXPECT_EQ(field->superview(), &toolbar);
  // Activated against their order in the bar, so "cancel done " shows that each item runs its own
  // action.
  toolbar.items()[2]->activate();
  toolbar.items()[1]->activate();
  EXPECT_EQ(pressed, "cancel done ");
  // Replacing the items must also detach the field that an old item had placed in the toolbar.
  toolbar.setItems({});
  EXPECT_EQ(field->superview(), nullptr);
}

TEST(ControlsTest, AnActivityIndicatorHidesWhenItStops) {
  ActivityIndicatorView spinner(2);
  spinner.startAnimating();
  EXPECT_TRUE(spinner.isAnimating());
  EXPECT_FALSE(spinner.hidden);
  spinner.stopAnimating();
  EXPECT_TRUE(spinner.hidden);
}

}  // namespace
}  // namespace hostos
