#pragma once
// Key codes: indices 0 to 569 into a fixed table of key names. Axes store
// key names; the host finds the codes of joystick buttons by name. Code 0 is
// no key. Mouse button b is code 323 + b; "joystick button B" (any joystick)
// is 330 + B; "joystick N button B" is 350 + 20 (N - 1) + B for N 1 to 11.
// The name-to-code map is built once when the input manager's class is
// initialised and freed at its clean-up; looking a name up before that
// answers 0.
// Threading: main thread only.

#include <string>

constexpr int kKeyCodeCount = 570;
constexpr int kMouseButtonKeyCode = 323;
constexpr int kAnyJoystickButtonKeyCode = 330;
constexpr int kJoystickButtonKeyCode = 350;  // joystick 1, button 0
constexpr int kJoystickButtonCount = 20;    // per joystick

// 0 for an empty name or one the table lacks.
int KeyCodeFromName(const std::string& name);
// The table's name; empty for codes without a name and outside 0 to 569.
std::string KeyNameFromCode(int code);

// Builds the name map (a second call changes nothing) and frees it.
void BuildKeyNameMap();
void FreeKeyNameMap();
