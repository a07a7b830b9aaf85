#include "Runtime/PlatformEngine/Input/TouchInput.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>

#include "Kits/HostOS/Device/Device.h"
#include "Kits/HostOS/Views/Touch.h"
#include "Kits/HostOS/Views/View.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/PlatformEngine/Input/MouseEmulation.h"
#include "Runtime/PlatformEngine/Input/SensorInput.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"

namespace
{
struct TouchSlot
{
    KyvexEngine::Touch touch{};
    std::shared_ptr<hostos::Touch> object;  // null: the slot is free
    uint32_t frame = 0;  // touch frame of the last write
    float timestamp = 0.0f;  // the platform touch's timestamp at its last update
    int pendingPhase = 0;  // an end that arrived while the slot still showed Began
};

TouchSlot gPool[kMaxTouchCount];
uint32_t gUsedCount = 0;  // one past the highest slot that may hold a touch
std::atomic<uint32_t> gTouchFrame{1};
TouchSlot gVisible[kMaxTouchCount];
uint32_t gVisibleCount = 0;
// Views whose touches are ignored, and views measured in the engine view's space.
std::set<std::shared_ptr<hostos::View>> gIgnoredViews;
std::set<std::shared_ptr<hostos::View>> gEngineSpaceViews;
hostos::View* (*gEngineViewAccessor)() = nullptr;
void (*gGameControllerPoll)() = nullptr;

bool IsTerminal(int phase)
{
    return phase == kTouchEnded || phase == kTouchCancelled;
}

bool Contains(const std::set<std::shared_ptr<hostos::View>>& views, const hostos::View* view)
{
    return std::any_of(views.begin(), views.end(), [view](const auto& held) { return held.get() == view; });
}

void Remove(std::set<std::shared_ptr<hostos::View>>& views, const hostos::View* view)
{
    std::erase_if(views, [view](const auto& held) { return held.get() == view; });
}

int FindSlot(const hostos::Touch* touch, uint32_t frame)
{
    for (uint32_t j = 0; j < gUsedCount; ++j)
    {
        const TouchSlot& slot = gPool[j];
        if (slot.object.get() == touch && !IsTerminal(slot.pendingPhase) &&
            (slot.frame < frame || !IsTerminal(slot.touch.phase)))
            return int(j);
    }
    return -1;
}

int TakeFreeSlot(hostos::Touch* touch)
{
    for (int j = 0; j < kMaxTouchCount; ++j)
    {
        if (gPool[j].object != nullptr)
            continue;
        gPool[j].object = touch->shared_from_this();
        gUsedCount = std::max(gUsedCount, uint32_t(j + 1));
        return j;
    }
    return -1;
}

void UpdatePhase(TouchSlot& slot, const hostos::Touch& touch, uint32_t frame)
{
    const int phase = int(touch.phase());
    KyvexEngine::Touch& record = slot.touch;
    const bool firstEventThisFrame = slot.frame < frame;
    if (phase == kTouchBegan || firstEventThisFrame)
    {
        if (phase == kTouchBegan)
            slot.timestamp = float(touch.timestamp());
        record.deltaPosition[0] = record.deltaPosition[1] = 0.0f;
        record.deltaTime = 0.0f;
        record.tapCount = 0;
        record.phase = phase;
        slot.pendingPhase = 0;
    }
    else if (phase == kTouchMoved)
    {
        if (record.phase == kTouchStationary)
            record.phase = kTouchMoved;
    }
    else if (IsTerminal(phase))
    {
        if (record.phase == kTouchBegan)
            slot.pendingPhase = phase;
        else
            record.phase = phase;
    }
}

void UpdatePlace(TouchSlot& slot, const hostos::Touch& touch, uint32_t frame)
{
    hostos::View* view = touch.view();
    if (Contains(gEngineSpaceViews, view) && gEngineViewAccessor != nullptr && gEngineViewAccessor() != nullptr)
        view = gEngineViewAccessor();
    const hostos::Point location = touch.locationInView(view);
    const hostos::Point previous = touch.previousLocationInView(view);
    KyvexEngine::Touch& record = slot.touch;
    float previousX = 0.0f, previousY = 0.0f;
    if (view != nullptr)
    {
        TouchPointToScreen(*view, float(location.x), float(location.y), record.position[0], record.position[1]);
        TouchPointToScreen(*view, float(previous.x), float(previous.y), previousX, previousY);
    }
    record.rawPosition[0] = float(location.x);
    record.rawPosition[1] = float(location.y);
    record.deltaPosition[0] += record.position[0] - previousX;
    record.deltaPosition[1] += record.position[1] - previousY;
    record.tapCount = touch.tapCount();

    const float elapsed = std::max(float(touch.timestamp() - slot.timestamp), 0.0f);
    record.deltaTime = std::max(record.deltaTime + elapsed, 0.0f);
    slot.timestamp = std::max(float(touch.timestamp()), 0.0f);
    slot.frame = frame;
}

void CancelStaleTouches(const std::vector<hostos::Touch*>& all)
{
    for (uint32_t j = 0; j < gUsedCount; ++j)
    {
        TouchSlot& slot = gPool[j];
        if (slot.object == nullptr || IsTerminal(slot.touch.phase) || IsTerminal(slot.pendingPhase))
            continue;
        if (std::find(all.begin(), all.end(), slot.object.get()) != all.end())
            continue;
        slot.touch.phase = kTouchCancelled;
        LogMessage("Stale touch detected!", 0, "", 0, kLogModeError, 0);
    }
}

void ReleaseSlot(TouchSlot& slot)
{
    slot.object.reset();
}
}

void OnTouchesBegan(const std::vector<hostos::Touch*>& touches, const hostos::Event& event)
{
    ProcessTouches(touches, event.allTouches());
}

void OnTouchesMoved(const std::vector<hostos::Touch*>& touches, const hostos::Event& event)
{
    ProcessTouches(touches, event.allTouches());
}

void OnTouchesEnded(const std::vector<hostos::Touch*>& touches, const hostos::Event& event)
{
    ProcessTouches(touches, event.allTouches());
}

void OnTouchesCancelled(const std::vector<hostos::Touch*>& touches, const hostos::Event& event)
{
    ProcessTouches(touches, event.allTouches());
}

void ProcessTouches(const std::vector<hostos::Touch*>& changed, const std::vector<hostos::Touch*>& all)
{
    const uint32_t frame = GetTouchFrame();
    for (hostos::Touch* touch : changed)
    {
        if (Contains(gIgnoredViews, touch->view()))
            continue;
        int j = FindSlot(touch, frame);
        if (j < 0)
            j = TakeFreeSlot(touch);
        if (j < 0)
        {
            LogMessage("Out of free touches!", 0, "", 0, kLogModeError, 0);
            continue;
        }
        TouchSlot& slot = gPool[j];
        slot.touch.fingerId = j;
        UpdatePhase(slot, *touch, frame);
        UpdatePlace(slot, *touch, frame);
    }
    CancelStaleTouches(all);
}

void TouchPointToScreen(const hostos::View& view, float x, float y, float& screenX, float& screenY)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    const float width = screen ? float(screen->GetWidth()) : 0.0f;
    const float height = screen ? float(screen->GetHeight()) : 0.0f;
    const hostos::Rect bounds = view.bounds();
    screenX = width * (x / float(bounds.size.width));
    screenY = height * (1.0f - y / float(bounds.size.height));
}

void UpdateTouchesForFrame()
{
    const uint32_t frame = GetTouchFrame();
    if (gUsedCount == 0)
    {
        gVisibleCount = 0;
        gTouchFrame.store(frame + 1);
    }
    else
    {
        for (uint32_t j = 0; j < gUsedCount; ++j)
        {
            TouchSlot& slot = gPool[j];
            if (slot.frame >= frame || slot.object == nullptr || IsTerminal(slot.touch.phase))
                continue;
            slot.touch.phase = IsTerminal(slot.pendingPhase) ? slot.pendingPhase : kTouchStationary;
            slot.pendingPhase = 0;
            slot.touch.deltaPosition[0] = slot.touch.deltaPosition[1] = 0.0f;
            slot.frame = frame;
        }
        gVisibleCount = 0;
        for (uint32_t j = 0; j < gUsedCount; ++j)
            if (gPool[j].object != nullptr)
                gVisible[gVisibleCount++] = gPool[j];
        gTouchFrame.store(frame + 1);
        uint32_t used = 0;
        for (uint32_t j = 0; j < gUsedCount; ++j)
        {
            if (IsTerminal(gPool[j].touch.phase))
                ReleaseSlot(gPool[j]);
            if (gPool[j].object != nullptr)
                used = j + 1;
        }
        gUsedCount = used;
    }
    EmulateMouseFromTouches();
    if (gGameControllerPoll != nullptr)
        gGameControllerPoll();
}

uint32_t GetTouchCount()
{
    return gVisibleCount;
}

bool GetTouch(uint32_t index, KyvexEngine::Touch& touch)
{
    if (index >= gVisibleCount)
        return false;
    touch = gVisible[index].touch;
    return true;
}

uint32_t GetActiveTouchCount()
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < gVisibleCount; ++i)
        if (gVisible[i].object != nullptr && !IsTerminal(gVisible[i].touch.phase))
            ++count;
    return count;
}

void ResetTouches()
{
    gUsedCount = 0;
    gVisibleCount = 0;
    for (int j = 0; j < kMaxTouchCount; ++j)
    {
        TouchSlot& slot = gPool[j];
        slot.touch.fingerId = j;
        ReleaseSlot(slot);
        slot.frame = 0;
        slot.touch.phase = kTouchCancelled;
        slot.pendingPhase = 0;
    }
}

uint32_t GetTouchFrame()
{
    return gTouchFrame.load(std::memory_order_relaxed);
}

void SetViewTouchPolicy(hostos::View* view, int policy)
{
    ClearViewTouchPolicy(view);
    if (view == nullptr)
        return;
    if (policy == 0)
        gIgnoredViews.insert(view->shared_from_this());
    else if (policy == 1)
        gEngineSpaceViews.insert(view->shared_from_this());
}

void ClearViewTouchPolicy(hostos::View* view)
{
    Remove(gIgnoredViews, view);
    Remove(gEngineSpaceViews, view);
}

void SetEngineViewAccessor(hostos::View* (*accessor)())
{
    gEngineViewAccessor = accessor;
}

void SetGameControllerPoll(void (*poll)())
{
    gGameControllerPoll = poll;
}

void InitializeInputLayer()
{
    gTouchFrame.store(1);
    ResetTouches();
    ClearAccelerationEvents();
}

void ShutdownInputLayer()
{
    ResetTouches();
    ClearAccelerationEvents();
    hostos::Device* device = hostos::Device::currentOrNull();
    if (device != nullptr && device->isGeneratingDeviceOrientationNotifications())
        device->endGeneratingDeviceOrientationNotifications();
}

void InputFocusLostHook()
{
}

void InputUnpauseHook()
{
}
