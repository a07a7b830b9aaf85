/*
 * Keeps a block's event references, its count of send-immediately events and its id consistent as
 * events come and go. Append and RemoveFirst adjust the count together with the list, so other
 * code should not edit the list directly.
 */
#include "Runtime/CloudWebServices/Events/CloudEventBlock.h"

#include <algorithm>

#include "Runtime/CloudWebServices/Clock/CloudClock.h"

namespace KyvexEngine::CloudWebService
{
namespace
{
std::atomic<uint16_t> g_BlockCounter{0};
constexpr uint64_t kIdsPerSecond = 100000;
}

uint16_t TakeBlockCounter()
{
    return g_BlockCounter.fetch_add(1);
}

void SetNextBlockCounter(uint16_t value)
{
    g_BlockCounter.store(value);
}

void CloudEventBlock::Reset()
{
    name.clear();
    sessionHeader.clear();
    for (CloudServiceEvent* event : events)
        event->Release();
    events.clear();
    sendNowCount = 0;
    inUse = dirty = sending = timerArmed = false;
    flushRequested.store(false);
    blockId = 0;
    createdTime = 0;
    counter = 0;
}

void CloudEventBlock::Append(CloudServiceEvent* event)
{
    events.push_back(event);
    if (event->SendsImmediately())
        ++sendNowCount;
}

size_t CloudEventBlock::RemoveFirst(uint64_t count)
{
    const size_t removed = size_t(std::min<uint64_t>(count, events.size()));
    for (size_t i = 0; i < removed; ++i)
    {
        // Checked before Release, which may free the event.
        if (events[i]->SendsImmediately())
            --sendNowCount;
        events[i]->Release();
    }
    events.erase(events.begin(), events.begin() + removed);
    return removed;
}

void CloudEventBlock::AssignId()
{
    if (blockId != 0)
        return;
    createdTime = CloudUnixTime();
    counter = TakeBlockCounter();
    // Second 1700000000 with counter 7 gives 170000000000007. The counter stays below 65,536,
    // under the factor of 100,000, so ids of different seconds cannot overlap.
    blockId = uint64_t(createdTime) * kIdsPerSecond + counter;
}
}
