/*
 * Copies the state of the connected controllers into joystick keys and axes of the input manager.
 * PollGameControllers walks the list, picks the extended or the plain report for each controller,
 * and gathers the shared any-joystick keys in a map that it writes out at the end.
 * ControllerPausedHandler flips flags between polls, which the next poll reports as button 0 and
 * clears. Until LoadGameControllerFramework has found the class, the list is empty and a poll
 * writes nothing.
 */
#include "Classes/Input/GameControllers.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "Kits/HostOS/Device/GameController.h"
#include "Runtime/PlatformEngine/Input/SensorInput.h"
#include "Runtime/Player/Input/KeyCodes.h"

namespace
{
hostos::GameControllerClass* gControllerClass = nullptr;
bool gFrameworkLoaded = false;
bool gPauseFlags[4] = {false, false, false, false};
// While a poll runs: the any-joystick keys ("joystick button B") it has seen,
// each held when any controller holds B. They are written once at the end of
// the poll, so a second controller does not release what the first holds.
std::map<int, bool>* gPollAnyJoystickButtons = nullptr;

std::vector<hostos::GameController*> GetConnectedControllers()
{
    return gControllerClass ? gControllerClass->controllers() : std::vector<hostos::GameController*>();
}

void SetKeyOfName(const char* name, bool pressed)
{
    SetJoystickKeyState(KeyCodeFromName(name), pressed);
}

// A button or d-pad direction: its key, then a 0 or 1 axis of the same number.
void ReportButton(int joystick, int number, const hostos::ControllerButton& button)
{
    SetJoystickButtonState(joystick, number, button.isPressed);
    // The key follows isPressed and the axis follows value, so a trigger at 0.3 already gives axis
    // 1.0, whatever its key says.
    SetJoystickAxisValue(joystick, number, button.value != 0.0f ? 1.0f : 0.0f);
}

void ReportDirections(int joystick, const hostos::ControllerDirectionPad& dpad)
{
    ReportButton(joystick, 4, dpad.up);
    ReportButton(joystick, 5, dpad.right);
    ReportButton(joystick, 6, dpad.down);
    ReportButton(joystick, 7, dpad.left);
}

void ReportFaceAndShoulderButtons(int joystick, const hostos::Gamepad& pad)
{
    ReportButton(joystick, 14, pad.buttonA);
    ReportButton(joystick, 13, pad.buttonB);
    ReportButton(joystick, 12, pad.buttonY);
    ReportButton(joystick, 15, pad.buttonX);
    ReportButton(joystick, 8, pad.leftShoulder);
    ReportButton(joystick, 9, pad.rightShoulder);
}

void ReportExtendedGamepad(int joystick, const hostos::ExtendedGamepad& pad)
{
    SetJoystickAxisValue(joystick, 0, pad.leftThumbstick.xAxis.value);
    // The y axis changes sign: a stick value of 0.5 is written as -0.5.
    SetJoystickAxisValue(joystick, 1, -pad.leftThumbstick.yAxis.value);
    SetJoystickAxisValue(joystick, 2, pad.rightThumbstick.xAxis.value);
    SetJoystickAxisValue(joystick, 3, -pad.rightThumbstick.yAxis.value);
    ReportDirections(joystick, pad.dpad);
    ReportFaceAndShoulderButtons(joystick, pad);
    ReportButton(joystick, 10, pad.leftTrigger);
    ReportButton(joystick, 11, pad.rightTrigger);
}

// Here the d-pad drives axes 0 and 1 as well as its buttons 4 to 7; axes 2 and 3 are not written.
void ReportGamepad(int joystick, const hostos::Gamepad& pad)
{
    SetJoystickAxisValue(joystick, 0, pad.dpad.xAxis.value);
    SetJoystickAxisValue(joystick, 1, -pad.dpad.yAxis.value);
    ReportDirections(joystick, pad.dpad);
    ReportFaceAndShoulderButtons(joystick, pad);
}
}

void LoadGameControllerFramework()
{
    if (gFrameworkLoaded)
        return;
    gControllerClass = hostos::loadGameControllerClass("/System/Library/Frameworks/GameController.framework",
                                                       "GCController");
    gFrameworkLoaded = true;
}

void ControllerPausedHandler(hostos::GameController* controller)
{
    const std::vector<hostos::GameController*> controllers = GetConnectedControllers();
    const auto found = std::find(controllers.begin(), controllers.end(), controller);
    const size_t index = size_t(found - controllers.begin());
    // For an unknown controller index equals the list size, which can be below 4, so the found
    // test is needed besides the bound of gPauseFlags.
    if (found != controllers.end() && index < 4)
        gPauseFlags[index] = !gPauseFlags[index];
}

namespace
{
void SetAnyJoystickButton(int button, bool pressed)
{
    char name[64];
    std::snprintf(name, sizeof(name), "joystick button %d", button);
    SetKeyOfName(name, pressed);
}
}

void SetJoystickButtonState(int joystick, int button, bool pressed)
{
    char name[64];
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    SetKeyOfName(name, pressed);
    // A new entry starts as false, so a button nobody holds is still written as released. If
    // joystick 1 holds 14 and joystick 2 does not, true or false leaves it held.
    if (gPollAnyJoystickButtons)
        (*gPollAnyJoystickButtons)[button] |= pressed;
    else
        SetAnyJoystickButton(button, pressed);
}

void PollGameControllers()
{
    std::map<int, bool> anyJoystickButtons;
    // Points at a local, so it must be reset before the function returns.
    gPollAnyJoystickButtons = &anyJoystickButtons;
    for (size_t i = 0; i < GetConnectedControllers().size(); ++i)
    {
        hostos::GameController* controller = GetConnectedControllers()[i];
        const int joystick = int(i) + 1;
        if (!controller->controllerPausedHandler)
            controller->controllerPausedHandler = ControllerPausedHandler;
        if (const hostos::ExtendedGamepad* extended = controller->extendedGamepad())
            ReportExtendedGamepad(joystick, *extended);
        else
            ReportGamepad(joystick, *controller->gamepad());
        const bool paused = i < 4 && gPauseFlags[i];
        // Called for each controller, also with false: that releases button 0 in the poll after a
        // pause press.
        SetJoystickButtonState(joystick, 0, paused);
        if (i < 4)
            gPauseFlags[i] = false;
    }
    gPollAnyJoystickButtons = nullptr;
    for (const auto& [button, pressed] : anyJoystickButtons)
        SetAnyJoystickButton(button, pressed);
}
