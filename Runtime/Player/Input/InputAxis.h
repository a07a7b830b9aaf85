#pragma once
// InputAxis: one named virtual axis of the input manager. It maps keys or
// mouse buttons (type 0), mouse movement (type 1) or a joystick axis
// (type 2) to a smoothed value between -1 and 1. Several axes may share a
// name; look-ups compare the name hash before the name.
// Threading: main thread only.

#include <string>

#include "Runtime/Serialize/SerializeTypes.h"

class InputManager;

class InputAxis
{
public:
    enum Type
    {
        kKeyOrMouseButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
    };

    InputAxis() = default;
    explicit InputAxis(const std::string& name) { SetName(name); }

    // The four default shapes an axis is given.
    void MakeTwoWayKeyAxis(int positive, int negative, int altPositive, int altNegative);
    void MakeButton(int positive, int altPositive);
    void MakeMouseAxis(int whichAxis);
    void MakeJoystickAxis(int whichAxis);

    // Advances the value by one frame of deltaTime seconds.
    void Update(const InputManager& input, float deltaTime);

    const std::string& GetName() const { return m_Name; }
    UInt32 GetNameHash() const { return m_NameHash; }
    void SetName(const std::string& name);
    float GetValue() const { return value; }
    float GetRawValue() const { return rawValue; }
    // The value and raw value of a reset.
    void ResetValue() { value = rawValue = 0.0f; }

    static const char* GetTypeString() { return "InputAxis"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::string descriptiveName;
    std::string descriptiveNegativeName;
    int positiveButton = 0;  // key codes; 0 is no key
    int negativeButton = 0;
    int altPositiveButton = 0;
    int altNegativeButton = 0;
    int joyNum = 0;  // 0 any joystick, 1 to 11 that joystick
    int type = kKeyOrMouseButton;
    int axis = 0;  // which mouse or joystick axis types 1 and 2 read
    float gravity = 0.0f;  // units per second back to 0 (key axes)
    float dead = 0.001f;  // dead zone of a joystick axis
    float sensitivity = 0.1f;  // units per second (keys) or multiplier
    bool snap = false;  // jump to 0 when the opposite direction is pressed
    bool invert = false;

private:
    void UpdateKeyAxis(const InputManager& input, float deltaTime);
    void UpdateJoystickAxis(const InputManager& input);
    void UpdateMouseAxis(const InputManager& input);
    void ApplyGravity(float deltaTime);

    std::string m_Name;
    UInt32 m_NameHash = 0;
    float value = 0.0f;  // smoothed; stored inverted when invert is set
    float rawValue = 0.0f;  // input of the last update
};
