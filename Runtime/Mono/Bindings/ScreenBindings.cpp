// Bindings of KyvexEngine.Screen: size, density and orientation of the
// screen manager's screen, which orientations auto-rotation may turn to
// (bit 1 portrait, 2 portrait upside down, 4 landscape left, 8 landscape
// right) and the sleep timeout. Without a screen manager (a host with no
// screen) the reads are 0 or false and the writes do nothing.
#include <cstdint>
#include <string>

#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"

namespace
{
// One bit each, so that they combine in a mask. If portrait and landscape left are allowed, the
// mask is 1 | 4 = 5: 5 & 1 is nonzero, so portrait reads true, and 5 & 2 is 0, so upside down
// reads false. The values must agree with the mask the screen manager keeps.
constexpr unsigned kPortrait = 1, kPortraitUpsideDown = 2, kLandscapeLeft = 4, kLandscapeRight = 8;

// The manager is looked up on each call and not cached, so a missing one is noticed every time.
int Screen_get_width() { return GetScreenManagerPtr() != nullptr ? GetScreenManagerPtr()->GetWidth() : 0; }
int Screen_get_height() { return GetScreenManagerPtr() != nullptr ? GetScreenManagerPtr()->GetHeight() : 0; }
float Screen_get_dpi() { return GetScreenManagerPtr() != nullptr ? GetScreenManagerPtr()->GetDPI() : 0.0f; }

// The bit is a template argument because the script getter passes nothing that says which
// orientation it means. Each instantiation has its own address to register.
template<unsigned Bit>
uint8_t Screen_get_autorotate()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // The null test must come first, as it guards the call after it. The comparison turns the
    // masked bit into 0 or 1, so landscape right returns 1 and not 8.
    return screen != nullptr && (screen->GetAllowedOrientationMask() & Bit) != 0;
}

// Passes only its own bit with the new state, so the script does not have to read and rebuild the
// mask.
template<unsigned Bit>
void Screen_set_autorotate(uint8_t allowed)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetIsOrientationEnabled(Bit, allowed != 0);
}

int Screen_get_orientation() { return GetScreenManagerPtr() != nullptr ? GetScreenManagerPtr()->GetScreenOrientation() : 0; }

// The number is handed to the manager unchecked, as a request.
void Screen_set_orientation(int orientation)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestOrientation(orientation);
}

// Negative values are passed on like any other.
void Screen_set_sleepTimeout(int seconds)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetSleepTimeout(seconds);
}
} // namespace

void RegisterScreenBindings()
{
    const struct
    {
        const char* name;
        const void* function;
    } bindings[] = {
        {"get_width", SCRIPTING_BINDING(Screen_get_width)},
        {"get_height", SCRIPTING_BINDING(Screen_get_height)},
        {"get_dpi", SCRIPTING_BINDING(Screen_get_dpi)},
        {"get_autorotateToPortrait", SCRIPTING_BINDING(Screen_get_autorotate<kPortrait>)},
        {"set_autorotateToPortrait", SCRIPTING_BINDING(Screen_set_autorotate<kPortrait>)},
        {"get_autorotateToPortraitUpsideDown", SCRIPTING_BINDING(Screen_get_autorotate<kPortraitUpsideDown>)},
        {"set_autorotateToPortraitUpsideDown", SCRIPTING_BINDING(Screen_set_autorotate<kPortraitUpsideDown>)},
        {"get_autorotateToLandscapeLeft", SCRIPTING_BINDING(Screen_get_autorotate<kLandscapeLeft>)},
        {"set_autorotateToLandscapeLeft", SCRIPTING_BINDING(Screen_set_autorotate<kLandscapeLeft>)},
        {"get_autorotateToLandscapeRight", SCRIPTING_BINDING(Screen_get_autorotate<kLandscapeRight>)},
        {"set_autorotateToLandscapeRight", SCRIPTING_BINDING(Screen_set_autorotate<kLandscapeRight>)},
        {"get_orientation", SCRIPTING_BINDING(Screen_get_orientation)},
        {"set_orientation", SCRIPTING_BINDING(Screen_set_orientation)},
        {"set_sleepTimeout", SCRIPTING_BINDING(Screen_set_sleepTimeout)},
    };
    // The prefix is joined on here, giving for example KyvexEngine.Screen::get_dpi.
    for (const auto& binding : bindings)
        ScriptingAddInternalCall((std::string("KyvexEngine.Screen::") + binding.name).c_str(), binding.function);
}
