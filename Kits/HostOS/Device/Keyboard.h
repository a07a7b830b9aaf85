#pragma once
// The system keyboard of the headless device. It appears when a text input
// becomes first responder (or when a test shows it) and posts the keyboard
// notifications with the frames in screen points:
//   show:         WillChangeFrame, WillShow, DidChangeFrame, DidShow
//   frame change: WillChangeFrame, DidChangeFrame
//   hide:         WillChangeFrame, WillHide, DidChangeFrame, DidHide
// userInfo is a Dictionary with the begin frame, the end frame (Rect) and
// the animation duration (double). Main thread only.
#include <optional>

#include "Kits/HostOS/Views/Geometry.h"

namespace hostos {

inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* kKeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
inline constexpr const char* kKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";

class Keyboard {
 public:
  static Keyboard& system();

  // Shows the keyboard at `endFrame`, or moves it there when it is shown.
  void show(const Rect& endFrame, double duration = 0.25);
  // Shows it at the bottom of the main screen with the device's usual height.
  void showDefault();
  void hide(double duration = 0.25);
  std::optional<Rect> frame() const { return frame_; }
  void reset() { frame_.reset(); }  // forget the state without notifications (a new device)

 private:
  std::optional<Rect> frame_;
};

}  // namespace hostos
