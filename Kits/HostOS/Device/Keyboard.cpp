/*
 * Tracks the keyboard as one optional frame, where an empty value means hidden, and announces each
 * change through the default notification center. `show` and `hide` work out a begin and an end
 * frame, update the state and then post. The Will and Did notifications go out back to back in the
 * same call; the duration is only passed along as information.
 */
#include "Kits/HostOS/Device/Keyboard.h"

#include "Kits/HostOS/Device/Application.h"
#include "Kits/HostOS/Device/Device.h"
#include "Kits/HostOS/Core/NotificationCenter.h"

namespace hostos {
namespace {
// Without a main screen the frame's own bottom edge stands in, so a frame at y 264 with height 216
// gives 480.
double screenBottom(const Rect& fallback) {
  Screen* screen = Screen::mainScreen();
  return screen ? screen->bounds().maxY() : fallback.maxY();
}

// Posts in the order of `names`, with the same info for each.
void postAll(std::initializer_list<const char*> names, const Rect& begin, const Rect& end, double duration) {
  const Dictionary info{{kKeyboardFrameBeginUserInfoKey, begin},
                        {kKeyboardFrameEndUserInfoKey, end},
                        {kKeyboardAnimationDurationUserInfoKey, duration}};
  for (const char* name : names) NotificationCenter::defaultCenter().post(name, nullptr, info);
}
}  // namespace

Keyboard& Keyboard::system() {
  static Keyboard keyboard;
  return keyboard;
}

void Keyboard::show(const Rect& endFrame, double duration) {
  // A hidden keyboard starts just below the screen, with the x and size it will end with.
  const Rect offscreen = makeRect(endFrame.minX(), screenBottom(endFrame), endFrame.size.width, endFrame.size.height);
  const Rect begin = frame_.value_or(offscreen);
  const bool wasShown = frame_.has_value();
  // Set before posting, so that an observer asking for `frame()` gets the new one; `wasShown` has
  // to be read earlier.
  frame_ = endFrame;
  if (wasShown)
    postAll({kKeyboardWillChangeFrameNotification, kKeyboardDidChangeFrameNotification}, begin, endFrame, duration);
  else
    postAll({kKeyboardWillChangeFrameNotification, kKeyboardWillShowNotification, kKeyboardDidChangeFrameNotification,
             kKeyboardDidShowNotification},
            begin, endFrame, duration);
}

void Keyboard::showDefault() {
  Screen* screen = Screen::mainScreen();
  const Rect bounds = screen ? screen->bounds() : makeRect(0, 0, 320, 480);
  const bool pad = Device::currentOrNull() && Device::current().userInterfaceIdiom() == Idiom::Pad;
  const bool landscape = bounds.size.width > bounds.size.height;
  // A 320x480 phone screen is portrait, so the height is 216 and the top lies at 480 - 216 = 264.
  // With no device booted the phone heights apply.
  const double height = pad ? (landscape ? 352 : 264) : (landscape ? 162 : 216);  // points
  show(makeRect(0, bounds.maxY() - height, bounds.size.width, height));
}

void Keyboard::hide(double duration) {
  // Hiding a hidden keyboard posts nothing.
  if (!frame_) return;
  const Rect begin = *frame_;
  const Rect end = makeRect(begin.minX(), screenBottom(begin), begin.size.width, begin.size.height);
  frame_.reset();
  postAll({kKeyboardWillChangeFrameNotification, kKeyboardWillHideNotification, kKeyboardDidChangeFrameNotification,
           kKeyboardDidHideNotification},
          begin, end, duration);
}

}  // namespace hostos
