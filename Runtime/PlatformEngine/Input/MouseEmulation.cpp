#include "Runtime/PlatformEngine/Input/MouseEmulation.h"

#include <limits>

#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/PlatformEngine/Input/TouchInput.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"

namespace
{
// The finger (pool slot) of the touch holding each emulated button at the
// last frame step; -1 while the button is up.
int gButtonHolders[3] = {-1, -1, -1};
Vector2f gPreviousMean;
bool gPreviousGUIButton[2] = {false, false};

// The first three active touches in published order: the fingers that hold
// buttons 0 to 2 (-1 for a button no touch holds), and which of them began
// in this frame step.
void FindButtonHolders(int holders[3], bool began[3])
{
    int button = 0;
    KyvexEngine::Touch touch;
    for (uint32_t i = 0; i < GetTouchCount() && button < 3; ++i)
        if (GetTouch(i, touch) && touch.phase != kTouchEnded && touch.phase != kTouchCancelled)
        {
            holders[button] = touch.fingerId;
            began[button++] = touch.phase == kTouchBegan;
        }
    for (; button < 3; ++button)
    {
        holders[button] = -1;
        began[button] = false;
    }
}

bool HoldsAButton(const int holders[3], int finger)
{
    return finger == holders[0] || finger == holders[1] || finger == holders[2];
}

// A tap the host stretched over two frame steps can end in the same step
// as the next tap begins: the new touch then takes over the button of the
// ended one. The button goes up first, so that each tap reaches scripts and
// the GUI as its own press and release.
void ReleaseForNewTap(InputManager* input, int button)
{
    if (input != nullptr && input->mouseFromTouches)
        input->SetKeyState(kMouseButtonKeyCode + button, false);
    if (button < 2 && gPreviousGUIButton[button])
    {
        SendMouseButtonEvent(button, false);
        gPreviousGUIButton[button] = false;
    }
}
}

void EmulateMouseFromTouches()
{
    InputManager* input = GetInputManagerPtr();
    int holders[3];
    bool began[3];
    FindButtonHolders(holders, began);
    bool down[3];
    for (int i = 0; i < 3; ++i)
    {
        down[i] = holders[i] >= 0;
        const int previous = gButtonHolders[i];
        if (down[i] && previous >= 0 && previous != holders[i] && began[i] && !HoldsAButton(holders, previous))
            ReleaseForNewTap(input, i);
        gButtonHolders[i] = holders[i];
        if (input == nullptr || !input->mouseFromTouches)
            continue;
        if (down[i])
            input->SetKeyState(kMouseButtonKeyCode + i, true);
        else if (previous >= 0)
            input->SetKeyState(kMouseButtonKeyCode + i, false);
    }

    const uint32_t count = GetTouchCount();
    if (count > 0 && input != nullptr)
    {
        Vector2f sum(0.0f, 0.0f);
        KyvexEngine::Touch touch;
        for (uint32_t i = 0; i < count; ++i)
            if (GetTouch(i, touch))
                sum = sum + Vector2f(touch.position[0], touch.position[1]);
        const float reciprocal = 1.0f / float(count);
        const Vector2f mean = sum * reciprocal;
        input->mousePosition = mean;
        input->mouseDelta = mean - gPreviousMean;
        input->mouseScrollDelta = Vector2f(0.0f, 0.0f);
        gPreviousMean = mean;
    }
    SendTouchMouseEvents(down);
}

bool IsMousePresent()
{
    return false;
}

void SendTouchMouseEvents(const bool down[2])
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    const Vector2f d = input->mouseDelta;
    const Vector2f s = input->mouseScrollDelta;
    const float moved = d.x * d.x + d.y * d.y + s.x * s.x + s.y * s.y;
    if (double(moved) > 0.000001)
    {
        InputEvent event;
        FillMouseEventFromTouches(event);
        event.type = InputEvent::kMouseMove;
        event.button = 0;
        if (down[0] && gPreviousGUIButton[0])
            event.type = InputEvent::kMouseDrag;
        if (down[1] && gPreviousGUIButton[1])
        {
            event.type = InputEvent::kMouseDrag;
            event.button = 1;
        }
        GetGUIEventManager().QueueEvent(event);
    }
    for (int button = 0; button < 2; ++button)
    {
        if (down[button] == gPreviousGUIButton[button])
            continue;
        SendMouseButtonEvent(button, down[button]);
        gPreviousGUIButton[button] = down[button];
    }
}

void FillMouseEventFromTouches(InputEvent& event)
{
    event = InputEvent();
    const InputManager* input = GetInputManagerPtr();
    const ScreenManager* screen = GetScreenManagerPtr();
    const float height = screen ? float(screen->GetHeight()) : 0.0f;
    if (input != nullptr)
    {
        event.mousePosition[0] = input->mousePosition.x;
        event.mousePosition[1] = height - input->mousePosition.y;
        // The delta follows the position into the GUI's y-down space, so a
        // finger dragged down the screen reports a downward delta.
        event.delta[0] = input->mouseDelta.x;
        event.delta[1] = -input->mouseDelta.y;
    }
    event.button = 0;
    event.pressure = 1.0f;
    event.clickCount = 1;
    KyvexEngine::Touch touch;
    for (uint32_t i = 0; i < GetActiveTouchCount(); ++i)
        if (GetTouch(i, touch) && touch.tapCount > event.clickCount)
            event.clickCount = touch.tapCount;
}

void SendMouseButtonEvent(int button, bool down)
{
    InputEvent event;
    FillMouseEventFromTouches(event);
    event.button = button;
    event.type = down ? InputEvent::kMouseDown : InputEvent::kMouseUp;
    GetGUIEventManager().QueueEvent(event);
    if (down)
        return;
    InputEvent away;
    away.type = InputEvent::kMouseUp;
    away.mousePosition[0] = away.mousePosition[1] = std::numeric_limits<float>::max();
    GetGUIEventManager().QueueEvent(away);
}
