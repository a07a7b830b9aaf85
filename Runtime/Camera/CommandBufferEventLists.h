#pragma once
// The command buffers a camera (23 events, CameraEvent) or a light (4
// events, LightEvent) runs at its events: one list per event, each entry
// holding one reference to its buffer, run in list order.
//
// Ownership: created and destroyed with the owner; destruction gives every
// reference still held back. Threading: main thread.
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Lighting/LightCommandBuffers.h"

constexpr int kCameraEventCount = 23;

class CommandBufferEventLists
{
public:
    explicit CommandBufferEventLists(int eventCount);
    ~CommandBufferEventLists();
    CommandBufferEventLists(const CommandBufferEventLists&) = delete;
    CommandBufferEventLists& operator=(const CommandBufferEventLists&) = delete;

    // Appends `buffer` to the event's list, taking a reference.
    void AddCommandBuffer(int event, RenderingCommandBuffer* buffer);
    // Gives up every reference, in event and list order, and frees the lists.
    void RemoveAll();
    // After a camera render: every buffer of every event gives its temporary
    // render textures back to the pool.
    void ReleaseTemporaries();

    int GetEventCount() const { return m_EventCount; }
    const dynamic_array<RenderingCommandBuffer*>& GetCommandBuffers(int event) const { return m_Lists[event]; }

private:
    int m_EventCount;
    dynamic_array<RenderingCommandBuffer*>* m_Lists; // m_EventCount lists
};

// Runs the buffers of `event`, in list order.
void ExecuteCommandBuffers(const CommandBufferEventLists& lists, int event, GlobalShaderState& state);
