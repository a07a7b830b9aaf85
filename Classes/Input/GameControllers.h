#pragma once
// Game controllers as joysticks of the input manager: the framework is
// loaded once at launch, and once per frame every connected controller
// writes its sticks, d-pad and buttons as joystick N = index + 1 (axes and
// "joystick N button B" keys; "joystick button B" is held while any
// controller holds B). The pause button of
// the first four controllers reads as button 0 pressed for one frame.
// Threading: main thread only.

namespace hostos
{
class GameController;
}

// Once per process: later calls do nothing, also after a failed load.
void LoadGameControllerFramework();
void PollGameControllers();
void ControllerPausedHandler(hostos::GameController* controller);
void SetJoystickButtonState(int joystick, int button, bool pressed);
