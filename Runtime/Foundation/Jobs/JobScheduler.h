#pragma once
// The job scheduler: short functions (jobs) run on a pool of worker threads
// ("KyvexWorker"), scheduled in groups - one job, several different jobs, or
// one function per index followed by an optional combine step. A group may
// depend on another group's fence. A thread that waits for a fence runs the
// awaited group's unstarted jobs itself instead of sleeping.
//
// Queued groups go into the scheduling thread's own ring (JobGroupRing):
// the thread takes back a group it waits for when it is the oldest there,
// and idle workers take the oldest groups of the other threads, half of
// what they find at a time (the rest into their own rings, from which
// other idle workers take in turn); from a thread that is not a worker
// they take at once only a long backlog, and otherwise after a short
// pause, so that a thread scheduling a burst keeps its cache lines. Groups
// handed over as a chain (the batch dispatcher), and those of threads
// without a ring of their own, go through one shared worker queue instead.
// Each thread also keeps blocks of free group and job records
// (JobRecordPool) in front of the two process-wide pools. Idle workers
// poll a while before they sleep, and offer their processor to other
// threads meanwhile; while a thread keeps them polling
// (JobWorkersPollingScope) they poll longer, across the short serial parts
// between the job passes of a frame. A thread may also offer one loop at a
// time to the idle workers themselves (RunWithIdleWorkers): they join it
// by reading one word, not by taking jobs off a shared stack.
//
// Threading: lock-free. Any thread may schedule and wait (workers schedule
// follow-up groups from inside jobs). A fence is synced or cleared only by
// the thread that owns it; main-thread groups hold a single job.
// Ownership: group and job records live in two process-wide pools (or a
// thread's cache) and are never freed while a scheduler runs.
#include <algorithm>
#include <cstdint>

#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Foundation/Threads/CappedSemaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"

struct JobFunctionAndData
{
  JobFunc function;
  void* userData;
};

class JobScheduler
{
public:
  // workerCount may be 0: queued jobs then run on the threads that wait for
  // them. processorBase < 0 gives the workers no processor hint.
  JobScheduler(int32_t workerCount, int32_t processorBase, const char* workerName);
  ~JobScheduler(); // Shutdown(kQuitImmediately)

  enum QuitMode : int32_t
  {
    kRunning = 0,
    kQuitImmediately = 1, // workers leave at their next check; queued work is abandoned
    kQuitWhenIdle = 2, // workers finish all work first
  };
  // Only the first call has an effect.
  void Shutdown(QuitMode mode);

  int32_t GetWorkerCount() const { return m_WorkerCount; }
  void SetWorkerPriority(ThreadPriority priority);

  // Allocates a group of count jobs (all for-each jobs when forEach), not yet
  // scheduled. With count 0 the group has no jobs.
  JobGroup* AllocateGroup(uint32_t count, JobGroup* dependency, uint32_t dependencyVersion);
  // The dependency a new group gets from a depends-on fence and the flags.
  void ResolveDependency(const JobFence& dependsOn, int32_t flags, JobGroup*& group, uint32_t& version) const
  {
    const JobFence& fence = dependsOn.HasGroup()                      ? dependsOn
                            : (flags & JobScheduleNoDefaultDependency) ? JobFence()
                                                                       : m_DefaultDependency;
    group = fence.group;
    version = fence.version;
  }
  // Schedules a group that has jobs; its fence comes back.
  JobFence ScheduleGroup(JobGroup* group, int32_t type);
  // Marks a group as referenced by a queue it has not entered yet; its fence
  // comes back.
  JobFence PrepareQueuedGroup(JobGroup* group, int32_t type = JobScheduleQueued);
  // Hands a chain of unclaimed queued groups (linked through their nodes) to
  // the workers at once; wakes min(jobs, workers) workers.
  void EnqueueGroupChain(JobGroup* first, JobGroup* last, uint32_t jobCount);

  void WaitForGroup(JobGroup* group, uint32_t fenceVersion, bool helpWithMainThreadQueue);
  // Runs at most one group of the main-thread queue; answers whether it ran one.
  bool RunMainThreadGroup();
  // Runs one ready job, or else takes one group from the worker queue.
  bool ExecuteOneJob();
  // Runs function(userData, 0) on the calling thread and, at once, on each
  // idle worker that comes while it runs (sleeping ones are woken), and
  // returns when every one of them has returned: for a loop whose function
  // shares out its own indices (a worker that comes late finds nothing
  // left). A worker joins by reading one word the caller wrote, so that a
  // pass reaches the idle workers without a shared line passing from one
  // of them to the next. False, with nothing run, without workers or while
  // another thread's loop is on offer (one at a time). A joined worker
  // counts as polling until its part returns.
  bool RunWithIdleWorkers(JobForEachFunc function, void* userData);

  // While any thread keeps the workers polling (KeepWorkersPolling not yet
  // matched by StopKeepingWorkersPolling), a worker out of work polls for up
  // to kExtraPollMicroseconds more before it sleeps: for a thread about to
  // hand out several job passes with short serial parts between them,
  // each of which would otherwise find the workers asleep and pay for
  // waking them (a system call each, and each worker's late start). Calls
  // nest.
  static constexpr int64_t kExtraPollMicroseconds = 1000;
  void KeepWorkersPolling();
  void StopKeepingWorkersPolling();
  // The calling thread's place among the threads that run jobs: a
  // worker's index (from 0), the worker count for any other thread.
  int32_t CurrentThreadIndex();
  // Workers registered as asleep and not yet signalled (a diagnostic: the
  // count changes as workers come and go).
  uint32_t GetSleepingWorkerCount() const;

  JobGroup* GetDefaultDependencyGroup() const { return m_DefaultDependency.group; }
  uint32_t GetDefaultDependencyVersion() const { return m_DefaultDependency.version; }

  struct ThreadSlot;

private:
  enum ClaimResult
  {
    kNotClaimed,
    kClaimedAndCompleted, // the group had one job, now run
    kClaimedOthersPending, // the first job ran; the others are on the ready stack
  };

  static void* WorkerLoop(void* scheduler);
  // Counts the queue's reference on a group about to be queued.
  JobFence MarkQueued(JobGroup* group, int32_t type);
  // Clears the group's node before it enters an atomic queue.
  static void ResetQueueNode(JobGroup* group);
  void RunWorker();
  // Wakes up to count sleeping workers, less the ones polling for work.
  void WakeWorkers(uint32_t count);
  void WakeSleepingWorkers(uint32_t count, uint32_t sleeping);
  // A worker out of work polls a short while before it sleeps (a sleeping
  // worker costs the next scheduler a kernel wake-up); answers whether work
  // (or a quit) came meanwhile. False: the worker is registered as asleep
  // and must wait for the wake-up semaphore.
  bool PollForWork();
  // Whether a worker whose normal poll is over polls on: a thread keeps the
  // workers polling and the worker's extra time (from its first call, with
  // `untilMicroseconds` 0) is not over.
  bool PollsOn(int64_t& untilMicroseconds) const;
  // Waits for the wake-up semaphore, then passes the wake-up on while work
  // is left.
  void SleepUntilWoken();
  bool HasQueuedWork() const;
  // Whether a loop is on offer that the worker owning `own` has not met yet.
  bool OfferAwaits(const ThreadSlot& own) const;
  // Runs the worker's part of the loop on offer, if it is still on offer;
  // answers whether it ran.
  bool JoinOfferedLoop(ThreadSlot& own);
  // After the offer is closed: waits until no worker runs a part of it.
  void WaitForJoinedWorkers(uint64_t serial) const;
  bool RunOneReadyJob();
  // Runs a group from the thread's own ring, one taken from another
  // thread's ring, or one from the shared worker queue.
  bool TakeQueuedGroup();
  bool TakeGroupFromRings(ThreadSlot* own);
  // Queues a group taken from another thread's ring (with its queue
  // reference) in the thread's own ring, or else the shared worker queue.
  void QueueTakenGroup(ThreadSlot* own, JobGroup* group);
  bool TakeGroupFromWorkerQueue();
  // Claims a group taken from a ring and runs its first job (the ring's
  // reference goes with it), or drops the reference when another thread
  // claimed it.
  void RunTakenGroup(JobGroup* group, bool stolen);
  // The calling thread's slot of this scheduler: a worker's own, or an
  // outside thread's (taken on first use); null when all are taken.
  ThreadSlot* CurrentSlot();
  ThreadSlot* BindCurrentSlot(); // CurrentSlot on the thread's first call
  ThreadSlot* ClaimOutsideSlot();
  // Claims a dequeued group and runs its first job (the queue reference goes
  // with it), or drops the reference when another thread claimed it. Ends
  // the caller's count in m_ActiveDispatchCount once the claim is done.
  void RunDequeuedGroup(AtomicNode* node);
  // A waiter about to claim its own queued group takes its queue entry when
  // it is first in the queue (or, with workers, retires the claimed entries
  // of its ring every few claims), so the record returns soon after the
  // group ends.
  void TakeOwnQueueEntry(JobGroup* group);
  // Takes the entries at the head of the thread's ring that are claimed
  // already and drops their queue references.
  void RetireClaimedEntries(ThreadSlot& own);
  void RetireQueueEntryWithoutRunning();
  // Ends a queue entry without running its group: claims it when still
  // unclaimed (its jobs then run when awaited, or are dropped when
  // discardJobs), then drops the queue's reference.
  void RetireEntry(JobGroup* group, bool discardJobs);
  JobGroup* PopGroupRecord(); // a free group record, or null
  JobInfo* PopJobRecord();
  void ReturnGroupRecord(JobGroup* group);
  void ReturnJobRecord(JobInfo* job);
  // Moves a slot's cached records to the process-wide pools.
  static void FlushSlotCaches(ThreadSlot& slot);
  // Claims an unclaimed group: all but its first job go onto the ready
  // stack and the first comes back (null when another thread claimed it).
  JobInfo* Claim(JobGroup* group, JobGroupState expected);
  ClaimResult ClaimAndRun(JobGroup* group, JobGroupState expected);
  void ReleaseQueueReference(JobGroup* group);
  // Runs a job and subtracts decrement from its group's pending count;
  // answers whether that completed the group.
  bool RunJob(JobInfo* job, uint32_t decrement);
  // The bookkeeping after a job: completes the group when it was the last
  // (running combine first) and returns the record to its pool.
  bool FinishJob(JobInfo* job, uint32_t decrement, JobFunc combine, void* combineData);
  void DiscardAbandonedWork();
  void WaitForDependency(JobGroup* dependency, uint32_t fenceVersion);
  void HelpUntilComplete(JobGroup* group, uint32_t fenceVersion, bool helpWithMainThreadQueue);
  void WaitForMainThreadGroup(JobGroup* group, uint32_t fenceVersion);
  bool WaitsForMainThreadGroup(const JobGroup* group) const;
  JobInfo* TakeJobOfGroup(JobGroup* group, uint32_t fenceVersion);

  ThreadSlot* m_Slots = nullptr; // the workers' first, then kOutsideSlots for other threads
  int32_t m_SlotsInUse = 0; // workers plus outside slots taken so far
  uint64_t m_Serial; // tells this scheduler from earlier ones at the same address
  int32_t m_StartedWorkers = 0;
  AtomicStack* m_ReadyStack;
  AtomicQueue* m_WorkerQueue;
  AtomicQueue* m_MainThreadQueue;
  JobFence m_DefaultDependency;
  int32_t m_WorkerCount;
  Thread* m_Workers = nullptr;
  // Its count changes each time a worker sleeps or wakes: on a cache line of
  // its own, away from the fields every schedule reads.
  alignas(64) CappedSemaphore m_WakeUp;
  int32_t m_QuitMode = kRunning;
  int32_t m_ActiveDispatchCount = 0; // workers taking a group from the worker queue
  bool m_ShutDown = false;
  // Idle workers: the sleeping ones (or about to sleep) not yet claimed by a
  // thread that signals them, and the ones polling for work. Each on its own
  // cache line: every schedule reads the sleeping count, which changes only
  // when a worker falls asleep, while polling workers come and go all the
  // time during a burst.
  alignas(64) uint32_t m_SleepingWorkers = 0;
  alignas(64) uint32_t m_PollingWorkers = 0;
  // Threads keeping the workers polling: written twice a scope, read by
  // workers at the end of their normal poll (so mostly this thread's).
  alignas(64) int32_t m_PollingKeepers = 0;
  // The loop on offer (RunWithIdleWorkers), on a line the idle workers
  // read at every look. 1 while a thread offers one (its compare-and-swap
  // brings over the line the offer's stores then find); the serial, odd
  // while the offer is open, even once closed, written after the rest. The
  // fields are set again only once every worker that joined has left.
  alignas(64) int32_t m_OfferTaken = 0;
  uint64_t m_OfferSerial = 0;
  JobForEachFunc m_OfferFunction = nullptr;
  void* m_OfferData = nullptr;
};

// The engine's scheduler. CreateJobScheduler() starts
// JobWorkerCountForProcessors(processor count) workers named "KyvexWorker".
void CreateJobScheduler();
void CreateJobScheduler(int32_t workerCount);
void DestroyJobScheduler();
JobScheduler& GetJobScheduler();
bool IsJobSchedulerCreated();
int32_t GetJobWorkerThreadCount(); // 0 without a scheduler
// min(processors - 1, 128), never below 0.
int32_t JobWorkerCountForProcessors(int32_t processorCount);

// Fences.
void SyncJobFence(JobFence& fence);
void ClearJobFence(JobFence& fence);
bool IsJobFenceComplete(const JobFence& fence);

// Scheduling. Each first syncs the fence argument when it holds a group,
// then stores the new group's fence in it. flags: a JobScheduleType, with
// JobScheduleNoDefaultDependency or'ed in as wanted.
void ScheduleJob(JobFence& fence, JobFunc function, void* userData, int32_t flags = 0);
void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn,
                        int32_t flags = 0);
// count 0 does nothing at all, not even the sync of the fence.
void ScheduleDifferentJobsConcurrent(JobFence& fence, const JobFunctionAndData* jobs, uint32_t count,
                                     const JobFence& dependsOn, int32_t flags = 0);
void ScheduleDifferentJobsConcurrentNoDepends(JobFence& fence, const JobFunctionAndData* jobs, uint32_t count,
                                              int32_t flags = 0);
// function(userData, i) for i in [0, count), then combine(userData) once.
// count 0 schedules nothing: the fence comes back empty, combine never runs.
void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count,
                        JobFunc combine = nullptr, int32_t flags = 0);
void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count,
                               const JobFence& dependsOn, JobFunc combine = nullptr, int32_t flags = 0);
// function(userData, i) for i in [0, count), waited for: on the workers when
// a scheduler exists and count >= minimumForJobs, else on the calling thread
// in index order. count 0 does nothing.
void RunJobForEachAndWait(JobForEachFunc function, void* userData, uint32_t count, uint32_t minimumForJobs = 1,
                          int32_t flags = 0);
// As RunJobForEachAndWait for loops of many short indices: one job per
// thread that can join in (workers + 1, fewer for short loops). The loop is
// cut into as many stretches; each thread starts on its own stretch (the
// same one on every run of a loop of the same length), claiming blocks of
// blockSize indices from its front until none is left there, and then helps
// with the other stretches from their far ends; a claim runs in index
// order. So a loop costs a few jobs, not one job per index, a thread held
// up delays only the claim it holds, a thread meets again the entries it
// worked on in the last pass over the same list, whose lines its caches may
// still hold, and a helper takes entries away from the ones the stretch's
// own thread is about to reach (and has asked the caches for).
// Without workers the calling thread runs every index in order. A loop
// with a stretch for every thread is offered to the idle workers
// (JobScheduler::RunWithIdleWorkers), which join it at once; a shorter one,
// or one started while another is on offer, goes out as jobs, straight
// onto the ready stack (of flags only JobScheduleNoDefaultDependency
// counts): a loop that is waited for at once gains nothing from a queue,
// and polling workers find it sooner there.
void RunJobForEachInBlocksAndWait(JobForEachFunc function, void* userData, uint32_t count, uint32_t blockSize,
                                  int32_t flags = 0);
// How RunJobForEachInBlocksAndWait hands out a loop's indices: one job and
// one stretch per thread that can join in (fewer for short loops). Each
// claim takes a block of blockSize indices from the unclaimed rest of a
// stretch, fewer as the rest nears a block's worth, then single indices:
// the stretch's own thread from the front, helpers from the back. So
// threads that keep pace run out of work within about one index of each
// other (within a few when one falls behind and the others take its
// blocks), and the two ends meet on the shared count only near a
// stretch's last block. What a loop's function may read of later indices
// without racing another thread: those of its own claim (ClaimEnd).
class BlockedForEachClaims
{
public:
  BlockedForEachClaims(uint32_t count, uint32_t blockSize, uint32_t workerCount);
  // The end of the indices the calling thread runs itself from `index` on,
  // asked from the loop's function while it runs `index` (< Count()):
  // Count() when one job runs the whole loop, else the end of the claim the
  // thread holds (`index` + 1 for a single claim).
  uint32_t ClaimEnd(uint32_t index) const { return m_Jobs <= 1 ? m_Count : RunningClaimEnd(index); }
  uint32_t Count() const { return m_Count; }
  uint32_t BlockSize() const { return m_BlockSize; } // >= 1
  uint32_t Jobs() const { return m_Jobs; } // also the number of stretches
  // The first index of a stretch (<= Jobs(); Jobs() gives Count()).
  uint32_t StretchStart(uint32_t stretch) const { return uint32_t(uint64_t(stretch) * m_Count / m_Jobs); }
  // How many indices the next claim takes from a stretch with `unclaimed`
  // indices left (0 when none is): a block, but no more than a job's share
  // of what lies beyond the stretch's last block's worth, so that claims
  // shrink towards it; over that last block's worth, one index.
  uint32_t ClaimSize(uint32_t unclaimed) const
  {
    if (unclaimed <= m_BlockSize)
      return std::min<uint32_t>(unclaimed, 1);
    return std::min(m_BlockSize, (unclaimed - m_BlockSize + m_Jobs - 1) / m_Jobs);
  }

private:
  // The end of the calling thread's claim when it holds `index`, else
  // `index` + 1.
  static uint32_t RunningClaimEnd(uint32_t index);

  uint32_t m_Count;
  uint32_t m_BlockSize;
  uint32_t m_Jobs;
};

// Keeps the engine scheduler's idle workers polling while it lives (see
// JobScheduler::KeepWorkersPolling); does nothing without a scheduler or
// workers. Lives on one thread, within the life of the scheduler it found.
class JobWorkersPollingScope
{
public:
  JobWorkersPollingScope();
  ~JobWorkersPollingScope();
  JobWorkersPollingScope(const JobWorkersPollingScope&) = delete;
  JobWorkersPollingScope& operator=(const JobWorkersPollingScope&) = delete;

private:
  JobScheduler* m_Scheduler = nullptr; // null: nothing to stop
};

// Runs at most one group of the engine scheduler's main-thread queue.
bool ExecuteMainThreadJobs();
// Runs one ready job or takes one queued group; false without a scheduler.
bool HelpWithJobs();
// For loops that wait on the main thread for work handed to the workers:
// runs one main-thread group, or else one queued job, on the calling thread.
// Answers whether anything ran (false without a scheduler or work).
bool ExecuteOneJobOnMainThread();
