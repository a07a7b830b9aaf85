/*
 * Turns a back press into an escape key press when the device's profile has the button, and
 * otherwise ignores it after one message on stderr.
 */
#include "Classes/Input/HardwareBackButton.h"

#include <cstdio>

#include "Kits/HostOS/Device/Device.h"
#include "Runtime/PlatformEngine/Input/SensorInput.h"
#include "Runtime/Player/Input/KeyCodes.h"

bool HasHardwareBackButton() { return hostos::Device::current().profile().backButton; }

void PressHardwareBackButton()
{
    if (!HasHardwareBackButton())
    {
        static bool told = false;
        if (!told)
            std::fprintf(stderr, "The device has no back button: its presses are ignored\n");
        told = true;
        return;
    }
    // The input manager's key forward (the one game controllers' keys take).
    const int escape = KeyCodeFromName("escape");
    SetJoystickKeyState(escape, true);
    // Released in the same call, so the key is not left held.
    SetJoystickKeyState(escape, false);
}
