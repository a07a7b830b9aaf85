#pragma once
// Game controllers and the framework that lists them. The framework is
// loaded at run time by its bundle path; it is absent unless a test marks it
// installed, and it lists the controllers the test connected. A controller
// has either an extended gamepad or a standard one. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hostos {

struct ControllerButton {
  bool isPressed = false;
  float value = 0;  // 0 to 1
};
struct ControllerAxis {
  float value = 0;  // -1 to 1
};
struct ControllerDirectionPad {
  ControllerAxis xAxis, yAxis;
  ControllerButton up, down, left, right;
};
struct Gamepad {
  ControllerDirectionPad dpad;
  ControllerButton buttonA, buttonB, buttonX, buttonY;
  ControllerButton leftShoulder, rightShoulder;
};
struct ExtendedGamepad : Gamepad {
  ControllerDirectionPad leftThumbstick, rightThumbstick;
  ControllerButton leftTrigger, rightTrigger;
};

class GameController {
 public:
  explicit GameController(bool extended) : extended_(extended) {}
  ExtendedGamepad* extendedGamepad() { return extended_ ? &pad_ : nullptr; }
  Gamepad* gamepad() { return &pad_; }
  // Called when the controller's pause button is pressed.
  std::function<void(GameController*)> controllerPausedHandler;
  void pressPause() {
    if (controllerPausedHandler) controllerPausedHandler(this);
  }

 private:
  bool extended_;
  ExtendedGamepad pad_;
};

// The framework's controller class.
class GameControllerClass {
 public:
  // The connected controllers, in connection order.
  std::vector<GameController*> controllers() const;
};

// Loads the framework bundle at `path` and looks the class `name` up: null
// when the framework is not installed or has no such class.
GameControllerClass* loadGameControllerClass(const std::string& path, const std::string& name);

// What is installed and connected; set by tests.
struct GameControllerHardware {
  bool frameworkInstalled = false;
  std::vector<std::shared_ptr<GameController>> connected;
};
GameControllerHardware& gameControllerHardware();

}  // namespace hostos
