#include "Runtime/PlatformEngine/Input/MouseEmulation.h"

#include <limits>

#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/PlatformEngine/Input/TouchInput.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"

namespace
{
uint32_t gPreviousActiveCount = 0;
Vector2f gPreviousMean;
bool gPreviousGUIButton[2] = {false, false};
}

void EmulateMouseFromTouches()
{
    InputManager* input = GetInputManagerPtr();
    const uint32_t active = GetActiveTouchCount();
    bool down[3];
    for (uint32_t i = 0; i < 3; ++i)
    {
        down[i] = i < active;
        if (input == nullptr || !input->mouseFromTouches)
            continue;
        if (down[i])
            input->SetKeyState(kMouseButtonKeyCode + int(i), true);
        else if (i < gPreviousActiveCount)
            input->SetKeyState(kMouseButtonKeyCode + int(i), false);
    }
    gPreviousActiveCount = active;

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
        event.delta[0] = input->mouseDelta.x;
        event.delta[1] = input->mouseDelta.y;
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
