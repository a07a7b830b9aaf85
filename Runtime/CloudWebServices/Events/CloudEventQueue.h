#pragma once
// CloudEventQueue: the event handler of a cloud service. Events arrive one
// at a time and are added, by jobs on the service's worker, to the current
// of four blocks. A block is flushed when it holds maxEventsPerBlock events
// (0: every event; a negative limit never), when it has waited
// flushIntervalSeconds since its first event (checked once a frame, not
// while paused), or at once after an event flagged to be sent immediately.
// A flushed block is archived (CloudEventArchive.h) and offered to the
// listener, the dispatcher, which may keep it to send it; otherwise it is
// reset and lives on in the archive only.
//
// Only single-line texts are queued: a line break would split an event in
// two in the archive. An event that finds all four blocks in use (the
// listener holds them) is dropped after QueueEvent accepted it: drops are
// counted and logged.
//
// Threading: Init, the start, pause and stop operations, QueueEvent,
// Shutdown and UpdateFlushTimer on the main thread; the blocks change on
// the worker, and on the main thread only under the scheduler's job lock.
// The listener is called on the worker.
// Ownership: the queue owns its blocks; the scheduler and the listener are
// not owned.
#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/CloudWebServices/CloudServiceState.h"
#include "Runtime/CloudWebServices/Events/CloudEventBlock.h"
#include "Runtime/CloudWebServices/Scheduler/CloudJobScheduler.h"

namespace KyvexEngine::CloudWebService
{
class IDataProducerListener
{
public:
    // A block's first event archived it early (kCloudEventArchiveImmediately):
    // its folder exists while the block still fills.
    virtual void OnBlockOpened(CloudEventBlock* block) = 0;
    // A block was flushed; set its `sending` to keep it.
    virtual void OnBlockReady(CloudEventBlock* block) = 0;
    virtual ~IDataProducerListener() = default;
};

class CloudEventQueue
{
public:
    static constexpr int32_t kBlockCount = 4;
    static constexpr int32_t kNoBlock = 4; // `current` when no block receives events

    CloudEventQueue() = default;
    CloudEventQueue(const CloudEventQueue&) = delete;
    CloudEventQueue& operator=(const CloudEventQueue&) = delete;

    // Off -> ready, the blocks archived under archiveDir.
    bool Init(const std::string& archiveDir, CloudJobScheduler* scheduler);
    void SetListener(IDataProducerListener* listener) { m_Listener = listener; }

    // Ready or paused -> running with these settings (the current block
    // keeps the session header it was claimed with); true when running.
    bool StartEventHandler(const std::string& sessionInfo, int32_t maxEventsPerBlock, int32_t flushIntervalSeconds);
    // Running -> paused; with flush, a job flushes the current block.
    bool PauseEventHandler(bool flush);
    // Running or paused -> ready. With no event job pending the current
    // block is archived at once (not offered to the listener); otherwise the
    // last pending job does it.
    bool StopEventHandler();
    // Queues a job that adds the event (running or paused only). False, and
    // nothing queued, in any other state or for a text with a line break.
    // The caller keeps its reference.
    bool QueueEvent(CloudServiceEvent* event);
    // -> off. Jobs still queued archive the open block when the last runs.
    void Shutdown();
    // The timed flush (main thread, once a frame).
    void UpdateFlushTimer();

    int32_t GetState() const { return m_State.load(); }
    // Events dropped because every block was in use.
    uint64_t GetDroppedEventCount() const { return m_DroppedEvents.load(); }
    CloudEventBlock& GetBlock(int32_t index) { return m_Blocks[index]; }
    int32_t GetCurrentBlockIndex() const { return m_Current.load(); }

private:
    static void AddToQueueJob(void* event);
    static void PauseFlushJob(void* queue);
    static void TimedFlushJob(void* block);

    bool IsActive() const { return IsCloudServiceActive(m_State.load()); }
    bool Claim();
    bool AddToQueue(CloudServiceEvent* event);
    void FlushBlock(CloudEventBlock& block);
    void ReportDrop();

    std::atomic<int32_t> m_State{kCloudServiceOff};
    int32_t m_MaxEventsPerBlock = 0;
    int32_t m_FlushIntervalSeconds = 0;
    std::string m_SessionInfo;
    CloudJobScheduler* m_Scheduler = nullptr;
    IDataProducerListener* m_Listener = nullptr;
    CloudEventBlock m_Blocks[kBlockCount];
    std::atomic<int32_t> m_Current{kNoBlock};
    std::atomic<int32_t> m_PendingJobs{0}; // queued add jobs not yet finished
    std::atomic<int32_t> m_OpenFlag{0};    // 1 while a block waits for its timed flush
    std::atomic<uint64_t> m_OpenToken{0};  // CloudEventBlock::Token of that block
    // The timer's own view (main thread).
    uint64_t m_TimerToken = 0;
    double m_TimerStart = 0; // seconds since start-up
    std::atomic<uint64_t> m_DroppedEvents{0};
    bool m_DropReported = false; // the current run of drops was logged (worker)
};
}
