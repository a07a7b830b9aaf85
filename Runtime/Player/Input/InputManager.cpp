/*
 * Records key, mouse and joystick state and turns it into the values of the virtual axes. Setters
 * note state as it arrives; once per frame the joystick arrays are merged and the axes updated,
 * queries read the result, and the press and release bits are cleared afterwards. Initialising the
 * class builds the key-name map and fills the frame loop's hooks, which fetch the manager anew on
 * each call. The map has to exist before default axes are made or stored ones read, because both
 * turn key names into codes.
 */
#include "Runtime/Player/Input/InputManager.h"

#include <cmath>
#include <type_traits>

#include "Runtime/Foundation/Hash/StringHash.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Player/PlayerLoopServices.h"

namespace
{
// Meta flag of fields an editor shows as settings.
constexpr UInt32 kSettingMetaFlag = 0x800;

// A key code is stored as its key name; reading maps the name back, and a
// safe read replaces the code only when the stored data has the field.
template<class TransferFunction>
void TransferKeyName(TransferFunction& transfer, int& code, const char* name)
{
    std::string keyName;
    // A code without a name is written as an empty string and comes back as 0. On reading, keyName
    // starts empty, so mapping it after a safe read that lacks the field would replace the current
    // key with 0.
    if (!transfer.IsReading())
        keyName = KeyNameFromCode(code);
    transfer.Transfer(keyName, name, kSettingMetaFlag);
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.DidReadLastField())
            code = KeyCodeFromName(keyName);
    }
    else if (transfer.IsReading())
        code = KeyCodeFromName(keyName);
}

void AddTwoWayKeyAxis(InputManager::Axes& axes, const char* name, const char* positive, const char* negative,
                      const char* altPositive, const char* altNegative)
{
    InputAxis axis(name);
    axis.MakeTwoWayKeyAxis(KeyCodeFromName(positive), KeyCodeFromName(negative), KeyCodeFromName(altPositive),
                           KeyCodeFromName(altNegative));
    axes.push_back(axis);
}

void AddButton(InputManager::Axes& axes, const char* name, const char* positive, const char* altPositive)
{
    InputAxis axis(name);
    axis.MakeButton(KeyCodeFromName(positive), KeyCodeFromName(altPositive));
    axes.push_back(axis);
}

void AddMovementAxis(InputManager::Axes& axes, const char* name, bool joystick, int which)
{
    InputAxis axis(name);
    if (joystick)
        axis.MakeJoystickAxis(which);
    else
        axis.MakeMouseAxis(which);
    axes.push_back(axis);
}

void ProcessInputOfFrame()
{
    InputManager* input = GetInputManagerPtr();
    const TimeManager* time = GetTimeManagerPtr();
    if (input != nullptr)
        input->ProcessInput(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void InitializeInputManagerClass()
{
    BuildKeyNameMap();
    PlayerLoopServices& loop = GetPlayerLoopServices();
    loop.processInput = ProcessInputOfFrame;
    loop.clearInputFrameState = [] {
        if (InputManager* input = GetInputManagerPtr())
            input->ClearFrameState();
    };
    loop.isInputAxesResetRequested = [] {
        const InputManager* input = GetInputManagerPtr();
        return input != nullptr && input->textFieldInput;
    };
    loop.resetInputAxes = [] {
        if (InputManager* input = GetInputManagerPtr())
            input->ResetInputAxes();
    };
    loop.getMousePosition = [](float& x, float& y) {
        const InputManager* input = GetInputManagerPtr();
        if (input == nullptr)
            return false;
        x = input->mousePosition.x;
        y = input->mousePosition.y;
        return true;
    };
}

void CleanupInputManagerClass()
{
    FreeKeyNameMap();
}
}

template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    // The hash is not stored, so it is rebuilt once the name may have changed. With a stale hash
    // the look-ups would skip this axis although its name matches.
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
        m_NameHash = HashStringFNV(m_Name.c_str());
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    TransferKeyName(transfer, negativeButton, "negativeButton");
    TransferKeyName(transfer, positiveButton, "positiveButton");
    TransferKeyName(transfer, altNegativeButton, "altNegativeButton");
    TransferKeyName(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", kSettingMetaFlag);
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type", kSettingMetaFlag);
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}

InputManager::InputManager(MemLabelIdentifier label, int mode)
    : GlobalGameManager(label, mode), m_JoystickAxes(kJoystickArrayCount * kJoystickAxisCount, 0.0f)
{
    AddDefaultAxes(m_Axes);
}

void InputManager::ResetToDefaults()
{
    // AddDefaultAxes appends, so without the clear a reset would leave the old axes in front of
    // the defaults.
    m_Axes.clear();
    compositionString.clear();
    AddDefaultAxes(m_Axes);
}

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kSerializedVersion);
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Axes, "m_Axes", kSettingMetaFlag);
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Data from before "Submit" and "Cancel" existed gains them.
        if (transfer.IsVersionSmallerOrEqual(1))
            AddSubmitAndCancelAxes(m_Axes);
    }
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(InputManager)

void InputManager::ProcessInput(float deltaTime)
{
    float* merged = m_JoystickAxes.data();
    // Array 0 is rebuilt from zero: per axis it takes the value of largest magnitude among
    // joysticks 1 to 11, sign kept, so -0.8 on one and 0.5 on another give -0.8. A value set
    // directly on joystick 0 lasts only until here. The merge precedes the axis updates so that
    // they see this frame's values.
    std::fill(merged, merged + kJoystickAxisCount, 0.0f);
    for (int joystick = 1; joystick < kJoystickArrayCount; ++joystick)
    {
        const float* values = merged + joystick * kJoystickAxisCount;
        for (int i = 0; i < kJoystickAxisCount; ++i)
            if (std::fabs(values[i]) > std::fabs(merged[i]))
                merged[i] = values[i];
    }
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

void InputManager::ClearFrameState()
{
    // Held keys and the mouse position carry over to the next frame. A press bit left set would
    // make GetKeyDown repeat and GetKey report a released key as held.
    m_KeysDown.reset();
    m_KeysUp.reset();
    mouseDelta = Vector2f(0.0f, 0.0f);
    mouseScrollDelta = Vector2f(0.0f, 0.0f);
}

void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
        axis.ResetValue();
    // The held bits are cleared directly, so a reset reports no key-up. For a key still physically
    // down, the later release sets no release bit, and another down report counts as a new press.
    m_KeyState.reset();
    ClearFrameState();
    std::fill(m_JoystickAxes.begin(), m_JoystickAxes.end(), 0.0f);
}

void InputManager::SetKeyState(int code, bool down)
{
    if (!KeyInRange(code))
        return;
    if (down)
    {
        // The edge bits are set only on a change, so a repeated down report is not a second press.
        // Down and up within one frame leave both edge bits set and the held bit clear.
        if (!m_KeyState.test(code))
            m_KeysDown.set(code);
        m_KeyState.set(code);
    }
    else
    {
        if (m_KeyState.test(code))
            m_KeysUp.set(code);
        m_KeyState.reset(code);
    }
}

bool InputManager::GetKey(int code) const
{
    return KeyInRange(code) && (m_KeyState.test(code) || m_KeysDown.test(code));
}

bool InputManager::GetKeyDown(int code) const
{
    return KeyInRange(code) && m_KeysDown.test(code);
}

bool InputManager::GetKeyUp(int code) const
{
    return KeyInRange(code) && m_KeysUp.test(code);
}

// An unused key slot holds 0, which GetKeyDown rejects. A matching axis that was not pressed does
// not end the search, as a name can have several entries: the default "Fire1" has one for left
// ctrl and mouse 0 and another for joystick button 0.
bool InputManager::GetButtonDown(const std::string& name) const
{
    const UInt32 hash = HashStringFNV(name.c_str());
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.GetNameHash() != hash || axis.GetName() != name || axis.type != InputAxis::kKeyOrMouseButton)
            continue;
        if (GetKeyDown(axis.positiveButton) || GetKeyDown(axis.negativeButton) ||
            GetKeyDown(axis.altPositiveButton) || GetKeyDown(axis.altNegativeButton))
            return true;
    }
    return false;
}

float InputManager::GetAxisRaw(const std::string& name) const
{
    const UInt32 hash = HashStringFNV(name.c_str());
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.GetNameHash() != hash || axis.GetName() != name)
            continue;
        // Key axes give their unsmoothed input, the other types their value. The largest magnitude
        // wins: 1 from a key and -0.4 from a stick give 1. Equal magnitudes keep the axis listed
        // first, and an unknown name gives 0.
        const float v = axis.type == InputAxis::kKeyOrMouseButton ? axis.GetRawValue() : axis.GetValue();
        if (std::fabs(v) > std::fabs(result))
            result = v;
    }
    return result;
}

float InputManager::GetJoystickAxis(int joystick, int axis) const
{
    // Both indices need their own check: the values lie in one block, joystick by joystick, so
    // axis 20 of joystick 0 would land on axis 0 of joystick 1.
    if (joystick < 0 || joystick >= kJoystickArrayCount || axis < 0 || axis >= kJoystickAxisCount)
        return 0.0f;
    return m_JoystickAxes[joystick * kJoystickAxisCount + axis];
}

void InputManager::SetJoystickAxis(int joystick, int axis, float value)
{
    if (joystick < 0 || joystick >= kJoystickArrayCount || axis < 0 || axis >= kJoystickAxisCount)
        return;
    m_JoystickAxes[joystick * kJoystickAxisCount + axis] = value;
}

void InputManager::RegisterClass()
{
    RegisterClassAfterBase<InputManager, GlobalGameManager>("InputManager", false);
}

void InputManager::RegisterClassCallbacksForPlayer()
{
    RegisterClassCallbacks(kClassID, RegisterClass, InitializeInputManagerClass, nullptr, CleanupInputManagerClass);
}

void AddSubmitAndCancelAxes(InputManager::Axes& axes)
{
    // A button axis takes two keys, so the four keys of "Submit" need two entries under one name.
    AddButton(axes, "Submit", "return", "joystick button 0");
    AddButton(axes, "Submit", "enter", "space");
    AddButton(axes, "Cancel", "escape", "joystick button 1");
}

void AddDefaultAxes(InputManager::Axes& axes)
{
    AddTwoWayKeyAxis(axes, "Horizontal", "right", "left", "d", "a");
    AddTwoWayKeyAxis(axes, "Vertical", "up", "down", "w", "s");
    AddButton(axes, "Fire1", "left ctrl", "mouse 0");
    AddButton(axes, "Fire2", "left alt", "mouse 1");
    AddButton(axes, "Fire3", "left shift", "mouse 2");
    AddButton(axes, "Jump", "space", "");
    AddMovementAxis(axes, "Mouse X", false, 0);
    AddMovementAxis(axes, "Mouse Y", false, 1);
    AddMovementAxis(axes, "Mouse ScrollWheel", false, 2);
    AddMovementAxis(axes, "Horizontal", true, 0);
    AddMovementAxis(axes, "Vertical", true, 1);
    // The last axis is the joystick "Vertical" just added, so this line has to stay directly after
    // it; the key axis of the same name is not inverted.
    axes.back().invert = true;
    AddButton(axes, "Fire1", "joystick button 0", "");
    AddButton(axes, "Fire2", "joystick button 1", "");
    AddButton(axes, "Fire3", "joystick button 2", "");
    AddButton(axes, "Jump", "joystick button 3", "");
    AddSubmitAndCancelAxes(axes);
}

InputManager* GetInputManagerPtr()
{
    // The cast is unchecked: the slot must hold an InputManager or null, and null passes through.
    return static_cast<InputManager*>(GetManagerContext().GetManager(kInputManagerSlot));
}
