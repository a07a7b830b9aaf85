#pragma once
// InputManager: the project's input settings (the list of virtual axes) and
// the engine's input state: held keys with the keys pressed and released
// this frame, the mouse, twelve arrays of joystick axis values and the flags
// the GUI, the player loop and the host share. Touches drive the mouse and
// the mouse-button keys; game controllers drive the joystick values and keys.
// A global manager in context slot 1, read from "mainData" at start-up; its
// stored form is the axis list (version 2, each axis version 3).
//
// Per frame: ProcessInput early in the loop, ClearFrameState after
// rendering, ResetInputAxes at the end of a frame in which a text field
// started taking input.
// Threading: main thread only; no locks.

#include <bitset>
#include <string>
#include <vector>

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Player/Input/InputAxis.h"
#include "Runtime/Player/Input/KeyCodes.h"

class InputManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 13;
    static constexpr int kSerializedVersion = 2;
    static constexpr int kJoystickArrayCount = 12;  // 0 merged, 1 to 11 one joystick each
    static constexpr int kJoystickAxisCount = 20;
    typedef std::vector<InputAxis> Axes;

    InputManager(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    void ResetToDefaults() override;
    void CheckConsistency() override { ResetInputAxes(); }
    KYVEX_DECLARE_OBJECT_TRANSFERS

    static void RegisterClass();
    // Registration with the class callbacks: initialising the class builds
    // the key-name map and enters the input steps into the frame loop's table.
    static void RegisterClassCallbacksForPlayer();

    // Merges the joystick arrays into array 0, then updates every axis.
    void ProcessInput(float deltaTime);
    void ClearFrameState();
    void ResetInputAxes();

    // Codes outside 1 to 569 are ignored: code 0 is no key and is never held.
    void SetKeyState(int code, bool down);
    // Held, or pressed this frame (a key pressed and released between two
    // updates counts as held in that frame).
    bool GetKey(int code) const;
    bool GetKeyDown(int code) const;
    bool GetKeyUp(int code) const;

    bool GetButtonDown(const std::string& name) const;
    float GetAxisRaw(const std::string& name) const;
    const Axes& GetAxes() const { return m_Axes; }
    Axes& GetAxes() { return m_Axes; }

    // Joystick 0 to 11, axis 0 to 19; anything else reads 0 and is not stored.
    float GetJoystickAxis(int joystick, int axis) const;
    void SetJoystickAxis(int joystick, int axis, float value);

    Vector2f mouseDelta;        // screen pixels this frame
    Vector2f mouseScrollDelta;  // this frame
    Vector2f mousePosition;     // screen pixels, origin bottom left
    std::string compositionString;  // nothing on this platform writes it
    Vector2f compositionCursorPosition;
    bool textFieldInput = false;  // a GUI text field takes keyboard input
    int imeCompositionMode = 0;
    bool quitRequested = false;
    bool mouseFromTouches = true;  // touches drive the mouse-button keys

private:
    bool KeyInRange(int code) const { return code > 0 && code < kKeyCodeCount; }

    Axes m_Axes;
    std::bitset<kKeyCodeCount> m_KeyState;
    std::bitset<kKeyCodeCount> m_KeysDown;
    std::bitset<kKeyCodeCount> m_KeysUp;
    std::vector<float> m_JoystickAxes;  // kJoystickArrayCount x kJoystickAxisCount
};

// Appends the three axes "Submit", "Submit" and "Cancel".
void AddSubmitAndCancelAxes(InputManager::Axes& axes);
// Appends the default axes, "Submit" and "Cancel" last.
void AddDefaultAxes(InputManager::Axes& axes);

// The manager of context slot 1 (null before it is loaded).
InputManager* GetInputManagerPtr();
