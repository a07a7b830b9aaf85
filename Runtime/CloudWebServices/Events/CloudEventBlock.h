#pragma once
// CloudEventBlock: one block of events of a cloud service's queue, from its
// first event to its upload. A queue has four; the dispatcher has one more
// of its own for blocks read back from the archive. A block is free,
// current (receiving events), held by the dispatcher while it is sent
// (`sending`), or archived only (reset in memory, its folder on disk).
//
// A block's id is its creation time (seconds since the Unix epoch) times
// 100,000 plus a process-wide 16-bit counter; its archive folder is named
// after the id and a hash of its session header (CloudEventArchive.h).
//
// Threading: a block is changed by the service's jobs, or by the main
// thread inside CloudJobScheduler::RunExclusive; only `flushRequested` is
// set by the main thread's flush timer outside that lock.
// Ownership: each entry of `events` holds one reference.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/CloudWebServices/Events/CloudServiceEvent.h"

namespace KyvexEngine::CloudWebService
{
class CloudEventQueue;

struct CloudEventBlock
{
    CloudEventBlock() = default;
    ~CloudEventBlock() { Reset(); }
    CloudEventBlock(const CloudEventBlock&) = delete;
    CloudEventBlock& operator=(const CloudEventBlock&) = delete;

    // Empties the name and session header, releases every event and clears
    // the flags and the id; archiveDir, owner and index stay.
    void Reset();
    // Appends an event, taking over one reference of the caller's.
    void Append(CloudServiceEvent* event);
    // Releases the first count events (all when fewer); answers how many went.
    size_t RemoveFirst(uint64_t count);
    // Gives the block its id when it has none yet.
    void AssignId();
    // The block's index in the low 16 bits and its creation time in the high
    // 32: tells the block that armed the flush timer from a later use of
    // the same record.
    uint64_t Token() const { return uint64_t(index) | (uint64_t(createdTime) << 32); }

    std::string archiveDir; // the service's "ArchivedEvents" folder
    std::string name;       // empty until first archived or loaded
    CloudEventQueue* owner = nullptr;
    std::string sessionHeader; // a JSON value: the session header when the block was claimed
    std::vector<CloudServiceEvent*> events; // oldest first
    int64_t sendNowCount = 0;               // events with kCloudEventSendImmediately
    bool inUse = false;
    bool dirty = false; // changed since last archived
    bool sending = false;
    bool timerArmed = false;
    std::atomic<bool> flushRequested{false};
    uint64_t blockId = 0;
    uint16_t index = 0;       // 0-3 in the queue
    uint32_t createdTime = 0; // seconds since the Unix epoch when the id was given
    uint16_t counter = 0;     // the process-wide counter's value taken for the id
};

// The process-wide block counter: starts at 0, shared by every queue, wraps
// at 65,536. Take answers the value and moves it on; tests set the next one.
uint16_t TakeBlockCounter();
void SetNextBlockCounter(uint16_t value);
}
