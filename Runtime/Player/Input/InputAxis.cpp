/*
 * Fills input axes with presets and turns key, mouse or joystick input into `value` and `rawValue`
 * on each Update. Key axes carry `value` from one update to the next, moving it by sensitivity and
 * gravity, while mouse and joystick axes compute it afresh. Inversion is applied around all three,
 * so the methods for each type work on uninverted values.
 */
#include "Runtime/Player/Input/InputAxis.h"

#include <algorithm>

#include "Runtime/Foundation/Hash/StringHash.h"
#include "Runtime/Player/Input/InputManager.h"

void InputAxis::SetName(const std::string& name)
{
    m_Name = name;
    // Name and hash change together, so the hash stays valid for the name.
    m_NameHash = HashStringFNV(m_Name.c_str());
}

void InputAxis::MakeTwoWayKeyAxis(int positive, int negative, int altPositive, int altNegative)
{
    positiveButton = positive;
    negativeButton = negative;
    altPositiveButton = altPositive;
    altNegativeButton = altNegative;
    type = kKeyOrMouseButton;
    gravity = 3.0f;
    sensitivity = 3.0f;
    snap = true;
}

void InputAxis::MakeButton(int positive, int altPositive)
{
    positiveButton = positive;
    altPositiveButton = altPositive;
    negativeButton = altNegativeButton = 0;
    type = kKeyOrMouseButton;
    // Large enough to act at once: 0.016 s times 1000 is 16, which UpdateKeyAxis limits to 1.
    gravity = 1000.0f;
    sensitivity = 1000.0f;
    snap = false;
}

void InputAxis::MakeMouseAxis(int whichAxis)
{
    type = kMouseMovement;
    axis = whichAxis;
    dead = 0.0f;
    sensitivity = 0.1f;
}

void InputAxis::MakeJoystickAxis(int whichAxis)
{
    type = kJoystickAxis;
    axis = whichAxis;
    gravity = 0.0f;
    dead = 0.19f;
    sensitivity = 1.0f;
    snap = false;
    invert = false;
}

void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // Undoes the inversion stored by the last update, so a key axis continues from its true side.
    // `rawValue` needs no such step because it is set anew.
    if (invert)
        value = -value;
    switch (type)
    {
        case kKeyOrMouseButton: UpdateKeyAxis(input, deltaTime); break;
        case kMouseMovement: UpdateMouseAxis(input); break;
        case kJoystickAxis: UpdateJoystickAxis(input); break;
        default: break;
    }
    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

void InputAxis::UpdateKeyAxis(const InputManager& input, float deltaTime)
{
    const bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
    const bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
    rawValue = 0.0f;
    // With both directions held `value` stays where it is, without gravity.
    if (positive && negative)
        return;
    if (positive)
    {
        // Snapping uses up this update; growth from 0 starts with the next one.
        if (snap && value < 0.0f)
            value = 0.0f;
        else
        {
            // Without snap, gravity helps while the value is still on the wrong side. With both
            // rates 3 and a step of 0.1 s, -0.5 becomes -0.2 and then 0.1.
            value += deltaTime * sensitivity;
            if (value < 0.0f)
                value += deltaTime * gravity;
        }
        value = std::min(value, 1.0f);
        rawValue = 1.0f;
    }
    else if (negative)
    {
        if (snap && value > 0.0f)
            value = 0.0f;
        else
        {
            value -= deltaTime * sensitivity;
            if (value > 0.0f)
                value -= deltaTime * gravity;
        }
        value = std::max(value, -1.0f);
        rawValue = -1.0f;
    }
    else
        ApplyGravity(deltaTime);
}

void InputAxis::ApplyGravity(float deltaTime)
{
    if (gravity == 0.0f)
        return;
    const float step = gravity * deltaTime;
    // The limit at 0 stops a long step from swinging to the other side: 0.1 less 0.3 gives 0.
    if (value > 0.0f)
        value = std::max(value - step, 0.0f);
    else if (value < 0.0f)
        value = std::min(value + step, 0.0f);
}

void InputAxis::UpdateMouseAxis(const InputManager& input)
{
    float delta;
    switch (axis)
    {
        case 0: delta = input.mouseDelta.x; break;
        case 1: delta = input.mouseDelta.y; break;
        case 3: delta = input.mouseScrollDelta.x; break;
        default: delta = input.mouseScrollDelta.y; break;
    }
    rawValue = delta;
    value = sensitivity * delta;
}

void InputAxis::UpdateJoystickAxis(const InputManager& input)
{
    const float raw = input.GetJoystickAxis(joyNum, axis);
    rawValue = raw;
    const float v = sensitivity * raw;
    if (v > 1.0f)
        value = 1.0f;
    else if (v < -1.0f)
        value = -1.0f;
    else if (-dead < v && v < dead)
        value = 0.0f;
    else if (v > 0.0f)
        value = (v - dead) / (1.0f - dead);
    else
        value = -((-v - dead) / (1.0f - dead));
}
