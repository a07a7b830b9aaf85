/*
 * Keeps counted references to command buffers in an array of per-event lists; running them and
 * releasing their temporaries leave the lists unchanged.
 */
#include "Runtime/Camera/CommandBufferEventLists.h"

CommandBufferEventLists::CommandBufferEventLists(int eventCount)
    : m_EventCount(eventCount), m_Lists(new dynamic_array<RenderingCommandBuffer*>[eventCount])
{
}

CommandBufferEventLists::~CommandBufferEventLists()
{
    // Must precede the delete: the lists hold raw pointers, so freeing them alone would release no
    // buffer.
    RemoveAll();
    delete[] m_Lists;
}

void CommandBufferEventLists::AddCommandBuffer(int event, RenderingCommandBuffer* buffer)
{
    // A buffer added twice is counted twice, matching the one Release per entry in RemoveAll.
    buffer->AddRef();
    m_Lists[event].push_back(buffer);
}

void CommandBufferEventLists::RemoveAll()
{
    for (int event = 0; event < m_EventCount; ++event)
    {
        for (RenderingCommandBuffer* buffer : m_Lists[event])
            buffer->Release();
        // Swapping with an empty temporary leaves the list usable for later adds.
        dynamic_array<RenderingCommandBuffer*>().swap(m_Lists[event]);
    }
}

void CommandBufferEventLists::ReleaseTemporaries()
{
    for (int event = 0; event < m_EventCount; ++event)
        for (RenderingCommandBuffer* buffer : m_Lists[event])
            buffer->ReleaseTemporaries();
}

void ExecuteCommandBuffers(const CommandBufferEventLists& lists, int event, GlobalShaderState& state)
{
    // With 4 lists, events 0 to 3 run and 4 is ignored.
    if (event < 0 || event >= lists.GetEventCount())
        return;
    for (RenderingCommandBuffer* buffer : lists.GetCommandBuffers(event))
        buffer->Execute(state);
}
