/*
 * Gathers events into the current block and flushes it when it is full, when an event must go at
 * once, when the timer runs out, or on pause or stop. QueueEvent only schedules a job; AddToQueue
 * then fills the block inside that job, and FlushBlock archives it and offers it to the listener.
 * Init must come before StartEventHandler, and UpdateFlushTimer has to be called repeatedly for
 * timed flushes. The timer and the jobs meet through the atomic open flag, the token and the
 * block's flushRequested.
 */
#include "Runtime/CloudWebServices/Events/CloudEventQueue.h"

#include "Runtime/CloudWebServices/Clock/CloudClock.h"
#include "Runtime/CloudWebServices/Events/CloudEventArchive.h"
#include "Runtime/Foundation/Logging/Log.h"

namespace KyvexEngine::CloudWebService
{
bool CloudEventQueue::Init(const std::string& archiveDir, CloudJobScheduler* scheduler)
{
    if (m_State.load() != kCloudServiceOff)
        return false;
    m_Scheduler = scheduler;
    m_Current.store(kNoBlock);
    for (int32_t i = 0; i < kBlockCount; ++i)
    {
        CloudEventBlock& block = m_Blocks[i];
        block.Reset();
        block.index = uint16_t(i);
        block.owner = this;
        block.archiveDir = archiveDir;
    }
    m_State.store(kCloudServiceReady);
    return true;
}

bool CloudEventQueue::StartEventHandler(const std::string& sessionInfo, int32_t maxEventsPerBlock,
                                        int32_t flushIntervalSeconds)
{
    const int32_t state = m_State.load();
    if (state == kCloudServiceOff)
        return false;
    if (state == kCloudServiceRunning)
        return true;
    // The jobs read these two values, so they change under the job lock; the flush interval is
    // read only by UpdateFlushTimer.
    m_Scheduler->RunExclusive([&] {
        m_SessionInfo = sessionInfo;
        m_MaxEventsPerBlock = maxEventsPerBlock;
    });
    m_FlushIntervalSeconds = flushIntervalSeconds;
    m_OpenFlag.store(0);
    m_OpenToken.store(0);
    m_TimerToken = 0;
    m_State.store(kCloudServiceRunning);
    return true;
}

bool CloudEventQueue::PauseEventHandler(bool flush)
{
    if (m_State.load() != kCloudServiceRunning)
        return false;
    m_State.store(kCloudServicePaused);
    if (flush)
        m_Scheduler->Schedule(&CloudEventQueue::PauseFlushJob, this);
    return true;
}

bool CloudEventQueue::StopEventHandler()
{
    if (!IsActive())
        return false;
    m_Scheduler->RunExclusive([&] {
        m_State.store(kCloudServiceReady);
        m_OpenFlag.store(0);
        const int32_t current = m_Current.load();
        // With jobs still pending the block is left alone: their events belong in it, and the last
        // of them flushes it in AddToQueue.
        if (m_PendingJobs.load() == 0 && current != kNoBlock)
            FlushBlock(m_Blocks[current]);
    });
    return true;
}

bool CloudEventQueue::QueueEvent(CloudServiceEvent* event)
{
    if (!IsActive())
        return false;
    if (event->text.find('\n') != std::string::npos)
    {
        ErrorString("Cloud event refused: its text holds a line break (an event must be a single line)");
        return false;
    }
    // Counted before scheduling, because the job may run and subtract before Schedule returns.
    m_PendingJobs.fetch_add(1);
    event->owner = this;
    // This reference belongs to the job and is released at its end; the block takes its own in
    // AddToQueue.
    event->AddRef();
    if (m_Scheduler->Schedule(&CloudEventQueue::AddToQueueJob, event))
        return true;
    m_PendingJobs.fetch_sub(1);
    event->Release();
    return false;
}

void CloudEventQueue::Shutdown()
{
    // Leaves the blocks as they are; the next Init resets them.
    m_State.store(kCloudServiceOff);
}

void CloudEventQueue::UpdateFlushTimer()
{
    if (m_State.load() != kCloudServiceRunning || m_OpenFlag.load() == 0)
        return;
    const double now = CloudTimeSinceStartup();
    const uint64_t token = m_OpenToken.load();
    // A new token means another block armed the timer, so the wait starts at the first update that
    // sees it, not at the event itself.
    if (m_TimerToken != token)
    {
        m_TimerStart = now;
        m_TimerToken = token;
    }
    // The cast drops fractions: with an interval of 30, 29.9 s still waits and 30.0 s flushes.
    if (static_cast<int32_t>(now - m_TimerStart) < m_FlushIntervalSeconds)
        return;
    int32_t open = 1;
    // Fails when a job has closed the flag since the check above; that block is already being
    // flushed.
    if (!m_OpenFlag.compare_exchange_strong(open, 0))
        return;
    CloudEventBlock& block = m_Blocks[(m_TimerToken & 0xFFFF) % kBlockCount];
    block.flushRequested.store(true);
    m_Scheduler->Schedule(&CloudEventQueue::TimedFlushJob, &block);
}

void CloudEventQueue::AddToQueueJob(void* data)
{
    CloudServiceEvent* event = static_cast<CloudServiceEvent*>(data);
    CloudEventQueue* queue = event->owner;
    queue->AddToQueue(event);
    // Subtracted only after AddToQueue, which takes a count of 1 to mean that its own event is the
    // last one queued.
    queue->m_PendingJobs.fetch_sub(1);
    event->Release();
}

void CloudEventQueue::PauseFlushJob(void* data)
{
    CloudEventQueue* queue = static_cast<CloudEventQueue*>(data);
    const int32_t current = queue->m_Current.load();
    if (current == kNoBlock)
        return;
    queue->m_OpenFlag.store(0);
    queue->FlushBlock(queue->m_Blocks[current]);
}

void CloudEventQueue::TimedFlushJob(void* data)
{
    CloudEventBlock* block = static_cast<CloudEventBlock*>(data);
    CloudEventQueue* queue = block->owner;
    // The block may have been flushed, and even reused, since the job was scheduled. Flushing
    // clears both flags and arming clears flushRequested, so a stale request does nothing.
    if (block->timerArmed && block->flushRequested.load() && queue->IsActive())
        queue->FlushBlock(*block);
}

bool CloudEventQueue::Claim()
{
    for (int32_t i = 0; i < kBlockCount; ++i)
    {
        CloudEventBlock& block = m_Blocks[i];
        if (block.inUse)
            continue;
        block.inUse = true;
        // Copied at claim time, so a later StartEventHandler with other session info affects only
        // blocks claimed afterwards.
        block.sessionHeader = m_SessionInfo;
        m_Current.store(i);
        return true;
    }
    m_Current.store(kNoBlock);
    return false;
}

void CloudEventQueue::ReportDrop()
{
    const uint64_t dropped = m_DroppedEvents.fetch_add(1) + 1;
    // Logs once per run of drops: after three drops, an accepted event and a fourth drop, the log
    // shows totals 1 and 4.
    if (m_DropReported)
        return;
    m_DropReported = true;
    ErrorString(FormatString("Cloud event dropped: all %d event blocks are in use (%llu dropped so far)", kBlockCount,
                             static_cast<unsigned long long>(dropped)));
}

bool CloudEventQueue::AddToQueue(CloudServiceEvent* event)
{
    if (m_Current.load() == kNoBlock && !Claim())
    {
        ReportDrop();
        return false;
    }
    m_DropReported = false;
    CloudEventBlock& block = m_Blocks[m_Current.load()];
    event->AddRef();
    block.Append(event);
    // Must precede Token below, which contains the creation time set here.
    block.AssignId();
    block.dirty = true;

    bool flushNow = false;
    if (IsActive())
    {
        if (event->SendsImmediately())
            flushNow = true;
        else
        {
            if (event->flags & kCloudEventArchiveImmediately)
            {
                SaveBlock(block);
                if (m_Listener && block.events.size() == 1)
                    m_Listener->OnBlockOpened(&block);
            }
            if (!block.timerArmed)
            {
                // The token is stored before the flag opens, because UpdateFlushTimer reads the
                // token once it sees the flag set.
                m_OpenToken.store(block.Token());
                block.timerArmed = true;
                block.flushRequested.store(false);
                m_OpenFlag.store(1);
            }
        }
    }
    else
        flushNow = m_PendingJobs.load() == 1;

    // The limit is compared as an unsigned 64-bit number: negative never
    // triggers, 0 triggers on every event.
    const uint64_t limit = static_cast<uint64_t>(static_cast<int64_t>(m_MaxEventsPerBlock));
    if (flushNow || block.events.size() >= limit)
    {
        m_OpenFlag.store(0);
        FlushBlock(block);
    }
    return true;
}

void CloudEventQueue::FlushBlock(CloudEventBlock& block)
{
    int32_t current = block.index;
    // Clears the current index only if it is this block's, so the next event claims a free block
    // and another current block is left in place.
    m_Current.compare_exchange_strong(current, kNoBlock);
    block.timerArmed = false;
    block.flushRequested.store(false);
    if (block.dirty)
        SaveBlock(block);
    if (m_Listener && IsActive())
        m_Listener->OnBlockReady(&block);
    // A block the listener took for sending keeps its events and is reset by the dispatcher when
    // done; otherwise the record is free again here.
    if (!block.sending)
        block.Reset();
}
}
