#pragma once
// CloudJobScheduler: the one private background thread of a cloud service,
// "CloudJobScheduler::FileSystemJobQueue" at below-normal priority. The
// event queue and the dispatcher hand it the work that writes and reads
// the archive files and prepares uploads; its jobs run one at a time, in
// the order they were scheduled.
//
// A job runs holding the scheduler's job lock, and RunExclusive runs work
// on the calling thread under the same lock: the few steps the main thread
// takes on the jobs' data (flushing the open block when the event handler
// stops, storing new settings) therefore never overlap a job.
//
// Threading: Start, Stop and the destructor on the main thread; Schedule
// from the main thread and from running jobs; RunExclusive from the main
// thread (a job already holds the lock).
// Ownership: owns its JobQueue while started; never owns a job's user data.
#include <atomic>

#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Threads/Mutex.h"

namespace KyvexEngine::CloudWebService
{
// A job: a plain function of one pointer.
using CloudJob = void (*)(void* userData);

class ICloudJobScheduler
{
public:
    virtual bool Start() = 0;
    virtual bool Stop() = 0;
    virtual bool Schedule(CloudJob function, void* userData) = 0;
    virtual ~ICloudJobScheduler() = default;
};

class CloudJobScheduler final : public ICloudJobScheduler
{
public:
    static constexpr const char* kThreadName = "CloudJobScheduler::FileSystemJobQueue";

    CloudJobScheduler() = default;
    ~CloudJobScheduler() override; // stops a started scheduler
    CloudJobScheduler(const CloudJobScheduler&) = delete;
    CloudJobScheduler& operator=(const CloudJobScheduler&) = delete;

    // Makes the worker; false (the first worker kept) when already started.
    bool Start() override;
    // Runs every job already queued, then ends the worker; false when stopped.
    bool Stop() override;
    // Queues a job of its own; false (nothing queued) when stopped.
    bool Schedule(CloudJob function, void* userData) override;

    bool IsStarted() const { return m_Started; }
    // Runs work now on the calling thread, never while a job runs.
    template<class Work>
    void RunExclusive(Work&& work)
    {
        Mutex::AutoLock lock(m_JobLock);
        work();
    }

private:
    static void RunJob(void* record);

    bool m_Started = false;
    // Null while stopped; read by running jobs that schedule more.
    std::atomic<JobQueue*> m_JobQueue{nullptr};
    Mutex m_JobLock;
};
}
