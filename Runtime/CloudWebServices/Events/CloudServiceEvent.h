#pragma once
// CloudServiceEvent: one event handed to a cloud service, its text (a JSON
// value as UTF-8, never parsed or escaped here) and its flags, shared by
// reference count between the caller, the queue's job and the event block.
//
// Threading: the count changes atomically on any thread; the text and flags
// are not changed once the event is queued.
// Ownership: Create gives one reference; the holder of the last frees it.
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace KyvexEngine::CloudWebService
{
class CloudEventQueue;

// The bits of an event's flags that change what the queue does; any other
// bit is kept and archived only.
enum CloudEventFlags : uint32_t
{
    kCloudEventSendImmediately = 1,   // the block is flushed right after this event
    kCloudEventArchiveImmediately = 2 // the block is archived right after this event
};

class CloudServiceEvent
{
public:
    static CloudServiceEvent* Create(std::string text, uint32_t flags);
    CloudServiceEvent(const CloudServiceEvent&) = delete;
    CloudServiceEvent& operator=(const CloudServiceEvent&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int32_t GetRefCount() const { return m_RefCount.load(); }

    bool SendsImmediately() const { return (flags & kCloudEventSendImmediately) != 0; }

    const std::string text;
    const uint32_t flags;
    CloudEventQueue* owner = nullptr; // the queue it was queued to

private:
    CloudServiceEvent(std::string text, uint32_t flags) : text(std::move(text)), flags(flags) {}
    ~CloudServiceEvent() = default;

    std::atomic<int32_t> m_RefCount{1};
};

inline CloudServiceEvent* CloudServiceEvent::Create(std::string text, uint32_t flags)
{
    return new CloudServiceEvent(std::move(text), flags);
}
}
