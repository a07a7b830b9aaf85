#pragma once
// The engine's touch input: the host's touch callbacks update a fixed pool of
// 128 touch slots whose index is the finger ID; once per frame the pool is
// published as the snapshot scripts read (ordered by finger ID), touches that
// ended are published once more with their final phase and then freed, and
// the mouse is emulated from the snapshot. Views may be set to be ignored
// (the keyboard's input views) or measured in the engine view's space (the
// ad banner).
// Threading: main thread only (the accelerometer queue in SensorInput.h is
// the one exception and reads only the touch frame counter).

#include <cstdint>
#include <vector>

namespace hostos
{
class Event;
class Touch;
class View;
}

enum TouchPhase
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCancelled = 4,
};

namespace KyvexEngine
{
// The touch record scripts receive; its layout is shared with the managed
// value type of the same name.
struct Touch
{
    int32_t fingerId;          // pool slot, 0 to 127
    float position[2];         // screen pixels, origin bottom left
    float rawPosition[2];      // points in the reference view, origin top left
    float deltaPosition[2];    // screen pixels since the previous frame step
    float deltaTime;           // seconds; 0 for a touch that began this frame
    int32_t tapCount;
    int32_t phase;             // TouchPhase
};
static_assert(sizeof(Touch) == 40, "the managed Touch is 40 bytes");
}

constexpr int kMaxTouchCount = 128;

// The engine view's four touch callbacks; each passes the event's touches on.
void OnTouchesBegan(const std::vector<hostos::Touch*>& touches, const hostos::Event& event);
void OnTouchesMoved(const std::vector<hostos::Touch*>& touches, const hostos::Event& event);
void OnTouchesEnded(const std::vector<hostos::Touch*>& touches, const hostos::Event& event);
void OnTouchesCancelled(const std::vector<hostos::Touch*>& touches, const hostos::Event& event);

void ProcessTouches(const std::vector<hostos::Touch*>& changed, const std::vector<hostos::Touch*>& all);
// A view point (points, origin top left) to screen pixels (origin bottom left).
void TouchPointToScreen(const hostos::View& view, float x, float y, float& screenX, float& screenY);
// The frame step: publishes the snapshot, frees ended touches, emulates the
// mouse, then polls the game controllers.
void UpdateTouchesForFrame();

uint32_t GetTouchCount();
// False (output untouched) when index is not below the touch count.
bool GetTouch(uint32_t index, KyvexEngine::Touch& touch);
// Published touches that are neither ended nor cancelled.
uint32_t GetActiveTouchCount();
void ResetTouches();
// The touch frame counter (any thread).
uint32_t GetTouchFrame();

// Policy 0 ignores the view's touches, 1 measures them in the engine view's
// space; any other value restores the default handling.
void SetViewTouchPolicy(hostos::View* view, int policy);
void ClearViewTouchPolicy(hostos::View* view);

// The application's engine view, for touches measured in its space; tests set
// their own. Null (or an accessor answering null) measures in the touch's view.
void SetEngineViewAccessor(hostos::View* (*accessor)());
// What the frame step calls last: the host's game-controller poll.
void SetGameControllerPoll(void (*poll)());

// Start-up (touch frame 1, pool and acceleration queue cleared) and shutdown
// (pool and queue cleared, device-orientation notifications stopped).
void InitializeInputLayer();
void ShutdownInputLayer();
// Nothing to do on this platform: focus loss and leaving the pause.
void InputFocusLostHook();
void InputUnpauseHook();
