// Bindings of KyvexEngine.Input and KyvexEngine.Gyroscope: keys, mouse
// buttons and axes of the input manager, touches and the gyroscope of the
// platform layer, and the text-composition state. Invalid key codes, mouse
// buttons and touch indices raise ArgumentException before anything is
// read. Main thread only.
#include <cstdint>
#include <string>

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/PlatformEngine/Input/SensorInput.h"
#include "Runtime/PlatformEngine/Input/TouchInput.h"
#include "Runtime/PlatformEngine/Scripting/ScriptHostServices.h"
#include "Runtime/Player/Input/InputManager.h"

namespace
{
// The key code of mouse button 0. The buttons follow one another, so button 6 is key 329.
constexpr int kFirstMouseButtonKey = 323;
// Valid buttons are 0 to 6.
constexpr unsigned kMouseButtonCount = 7;

// Scripts run only once the global managers are loaded; before that the
// query raises as an engine failure.
InputManager& Input()
{
    // Fetched anew for each query, so no pointer is kept from before the managers were loaded. The
    // dereference below relies on the raise not returning.
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        ScriptingRaiseKyvexException("Internal error.");
    return *input;
}

// Maps a button to its key code, so that the mouse queries can use the same key functions as the
// keyboard. Button 2 gives 325.
int MouseButtonKey(int button)
{
    // The unsigned comparison covers both ends: -1 becomes a very large number and is refused just
    // like 7.
    if (unsigned(button) >= kMouseButtonCount)
        ScriptingRaiseArgumentException("Invalid mouse button index.");
    return kFirstMouseButtonKey + button;
}

// The key is checked before the input manager is fetched, so a bad code raises ArgumentException
// whether or not the manager is loaded.
uint8_t Input_GetKeyDownInt(int key)
{
    // Key 0 is accepted and simply never pressed, so it answers false instead of raising.
    if (key == 0)
        return false;
    // The count itself is already out of range; the last valid code is kKeyCodeCount - 1.
    if (key < 0 || key >= kKeyCodeCount)
        ScriptingRaiseArgumentException("Invalid KeyCode enum.");
    return Input().GetKeyDown(key);
}

// The axis name is not checked here; what an unknown name gives is up to the input manager.
float Input_GetAxisRaw(ICallString axisName)
{
    return Input().GetAxisRaw(axisName.ToUTF8());
}

uint8_t Input_GetButtonDown(ICallString buttonName)
{
    return Input().GetButtonDown(buttonName.ToUTF8());
}

// Held, or pressed this frame.
uint8_t Input_GetMouseButton(int button)
{
    // A statement of its own, so that the button is checked before Input() runs. Written as an
    // argument of GetKey, the check could come after the manager had been fetched.
    const int key = MouseButtonKey(button);
    return Input().GetKey(key);
}

uint8_t Input_GetMouseButtonDown(int button)
{
    // Checked first, in the same order as in Input_GetMouseButton.
    const int key = MouseButtonKey(button);
    return Input().GetKeyDown(key);
}

uint8_t Input_GetMouseButtonUp(int button)
{
    // An invalid button raises here too, instead of reading as not released.
    const int key = MouseButtonKey(button);
    return Input().GetKeyUp(key);
}

void Input_INTERNAL_get_mousePosition(Vector3f* value)
{
    // The manager keeps two coordinates while the script expects three, so z is filled with 0.
    const Vector2f& position = Input().mousePosition;
    *value = Vector3f(position.x, position.y, 0.0f);
}

void Input_INTERNAL_get_mouseScrollDelta(Vector2f* value)
{
    *value = Input().mouseScrollDelta;
}

// No mouse is ever connected on this platform.
uint8_t Input_get_mousePresent()
{
    return false;
}

// Returns the touch by value. Valid indices run from 0 to the touch count minus 1, so with no
// touches even index 0 raises.
KyvexEngine::Touch Input_GetTouch(int index)
{
    // The sign is tested first, so the cast to unsigned only sees values from 0 up.
    if (index < 0 || uint32_t(index) >= GetTouchCount())
        ScriptingRaiseArgumentException("Index out of bounds.");
    KyvexEngine::Touch touch = {};
    // The index has passed the test by now, so a failure at this point is reported as an engine
    // error and not as a bad argument.
    if (!GetTouch(uint32_t(index), touch))
        ScriptingRaiseKyvexException("Internal error.");
    return touch;
}

// The same count that Input_GetTouch checks against, so a loop up to this value stays within its
// range.
int Input_get_touchCount()
{
    return int(GetTouchCount());
}

// The mode is stored as it comes, without a range check.
void Input_set_imeCompositionMode(int mode)
{
    Input().imeCompositionMode = mode;
}

ScriptingStringPtr Input_get_compositionString()
{
    // A reference to the manager's own text, read at once by the next line.
    const std::string& text = Input().compositionString;
    // The length is passed along, so the text does not have to end at its first zero byte.
    return ScriptingStringNewLength(text.data(), text.size());
}

void Input_INTERNAL_set_compositionCursorPos(const Vector2f* value)
{
    Input().compositionCursorPosition = *value;
}

// The platform has one gyroscope.
int Input_mainGyroIndex_Internal()
{
    return 0;
}

// The index is ignored, in keeping with the single gyroscope reported above. The platform's vector
// type is copied field by field into the script's.
Vector3f Gyroscope_rotationRateUnbiased_Internal(int)
{
    const SensorVector3 rate = GetGyroRotationRateUnbiased();
    return Vector3f(rate.x, rate.y, rate.z);
}

void Gyroscope_setEnabled_Internal(int, uint8_t enabled)
{
    // The host may leave this function unset; the request then has no effect and raises nothing.
    if (GetScriptHostServices().setGyroEnabled)
        GetScriptHostServices().setGyroEnabled(enabled != 0);
}
}

// The bindings differ in how they pass structs: mouse position, scroll delta and cursor position
// go through a pointer, while GetTouch and the rotation rate return theirs by value. Each has to
// follow its script declaration.
void RegisterInputBindings()
{
    ScriptingAddInternalCall("KyvexEngine.Input::GetKeyDownInt", SCRIPTING_BINDING(Input_GetKeyDownInt));
    ScriptingAddInternalCall("KyvexEngine.Input::GetAxisRaw", SCRIPTING_BINDING(Input_GetAxisRaw));
    ScriptingAddInternalCall("KyvexEngine.Input::GetButtonDown", SCRIPTING_BINDING(Input_GetButtonDown));
    ScriptingAddInternalCall("KyvexEngine.Input::GetMouseButton", SCRIPTING_BINDING(Input_GetMouseButton));
    ScriptingAddInternalCall("KyvexEngine.Input::GetMouseButtonDown", SCRIPTING_BINDING(Input_GetMouseButtonDown));
    ScriptingAddInternalCall("KyvexEngine.Input::GetMouseButtonUp", SCRIPTING_BINDING(Input_GetMouseButtonUp));
    ScriptingAddInternalCall("KyvexEngine.Input::INTERNAL_get_mousePosition",
                             SCRIPTING_BINDING(Input_INTERNAL_get_mousePosition));
    ScriptingAddInternalCall("KyvexEngine.Input::INTERNAL_get_mouseScrollDelta",
                             SCRIPTING_BINDING(Input_INTERNAL_get_mouseScrollDelta));
    ScriptingAddInternalCall("KyvexEngine.Input::get_mousePresent", SCRIPTING_BINDING(Input_get_mousePresent));
    ScriptingAddInternalCall("KyvexEngine.Input::GetTouch", SCRIPTING_BINDING(Input_GetTouch));
    ScriptingAddInternalCall("KyvexEngine.Input::get_touchCount", SCRIPTING_BINDING(Input_get_touchCount));
    ScriptingAddInternalCall("KyvexEngine.Input::set_imeCompositionMode", SCRIPTING_BINDING(Input_set_imeCompositionMode));
    ScriptingAddInternalCall("KyvexEngine.Input::get_compositionString", SCRIPTING_BINDING(Input_get_compositionString));
    ScriptingAddInternalCall("KyvexEngine.Input::INTERNAL_set_compositionCursorPos",
                             SCRIPTING_BINDING(Input_INTERNAL_set_compositionCursorPos));
    ScriptingAddInternalCall("KyvexEngine.Input::mainGyroIndex_Internal", SCRIPTING_BINDING(Input_mainGyroIndex_Internal));
    ScriptingAddInternalCall("KyvexEngine.Gyroscope::rotationRateUnbiased_Internal",
                             SCRIPTING_BINDING(Gyroscope_rotationRateUnbiased_Internal));
    ScriptingAddInternalCall("KyvexEngine.Gyroscope::setEnabled_Internal",
                             SCRIPTING_BINDING(Gyroscope_setEnabled_Internal));
}
