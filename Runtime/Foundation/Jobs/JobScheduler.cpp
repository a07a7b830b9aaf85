#include "Runtime/Foundation/Jobs/JobScheduler.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <linux/membarrier.h>
#include <memory>
#include <new>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Runtime/Foundation/Jobs/JobGroupRing.h"
#include "Runtime/Foundation/Jobs/JobRecordPool.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Atomic.h"
#include "Runtime/Platform/ProcessorCount.h"

// Memory-order notes. Records are recycled, so a thread holding an old fence
// or a stale stack/queue top may read a record while its next owner rewrites
// it. Every field such readers may touch (the state pair, the pending count,
// the schedule type, record and node links, node payload words) is therefore
// accessed atomically; the remaining fields are only touched by the thread
// that owns the record at that moment.

// One thread's ring of queued groups and record caches. The caches are
// touched only by the thread owning the slot (and by Shutdown, once nobody
// else uses it).
struct JobScheduler::ThreadSlot
{
  JobGroupRing ring;
  uintptr_t owner = 0; // the owning thread's id; 0 while an outside slot is free
  JobRecordCache groups; // free group records, by their pool link (the first job)
  JobRecordCache jobs;
  // The last batch this thread took from another thread's ring was small,
  // or it left a small one alone (see TakeGroupFromRings).
  bool waitBeforeTaking = false;
  // Groups of its ring this thread claimed while waiting, since it last
  // took the claimed entries out (see TakeOwnQueueEntry).
  uint32_t claimsInRing = 0;
  // A worker's part in the offered loops (RunWithIdleWorkers): the serial
  // of the offer whose part it runs (0 when none), which the offering
  // thread reads to know the part has returned (beside the record caches,
  // which a part touches only when it schedules jobs); and the last offer
  // it met, which it does not look at again.
  uint64_t inOffer = 0;
  uint64_t lastOffer = 0;
};

namespace
{
typedef unsigned __int128 StateBits;

JobRecordPool* g_GroupPool = nullptr; // free group records, by their pool link (the first job)
JobRecordPool* g_JobPool = nullptr; // free job records
JobScheduler* g_JobScheduler = nullptr;
uint64_t g_SchedulerSerial = 0;

constexpr int32_t kMaxWorkers = 128;
// The most workers one call wakes (see JobScheduler::WakeWorkers).
constexpr uint32_t kWakeUpsAtOnce = 2;
// A worker takes at once from the ring of a thread other than a worker
// only when it holds at least kEagerBatch groups (as many as one look
// reads; a batch is half of them). After a look that found fewer, or after
// a batch of fewer than kLittleTaken groups, it pauses this many spin-wait
// hints (some 15 microseconds) and then takes whatever it finds.
constexpr uint32_t kEagerBatch = 2 * JobGroupRing::kMaxBatch;
constexpr uint32_t kLittleTaken = 4;
// A waiting thread takes the claimed entries out of its ring after this
// many claims (see JobScheduler::TakeOwnQueueEntry).
constexpr uint32_t kClaimsBeforeRetiring = 16;
constexpr int kPausesBeforeTaking = 512;
// Slots for threads other than the workers; threads beyond them use the
// shared worker queue and the pools directly.
constexpr int32_t kOutsideSlots = 16;

// The calling thread's slot in the scheduler with the given serial.
struct SlotBinding
{
  uint64_t serial = 0;
  JobScheduler::ThreadSlot* slot = nullptr;
};
thread_local SlotBinding t_SlotBinding;

uintptr_t CurrentThreadKey()
{
  return static_cast<uintptr_t>(Thread::GetCurrentThreadID());
}

JobGroupState LoadState(const JobGroup* group)
{
  // A torn read only makes the following compare-and-swap fail.
  JobGroupState state;
  state.version = __atomic_load_n(&group->state.version, __ATOMIC_ACQUIRE);
  state.first = __atomic_load_n(&group->state.first, __ATOMIC_ACQUIRE);
  return state;
}

uint32_t LoadVersion(const JobGroup* group)
{
  return static_cast<uint32_t>(__atomic_load_n(&group->state.version, __ATOMIC_ACQUIRE));
}

bool CompareAndSwapState(JobGroup* group, JobGroupState expected, JobGroupState desired)
{
  StateBits expectedBits, desiredBits;
  __builtin_memcpy(&expectedBits, &expected, sizeof(StateBits));
  __builtin_memcpy(&desiredBits, &desired, sizeof(StateBits));
  return __sync_bool_compare_and_swap(reinterpret_cast<StateBits*>(&group->state), expectedBits, desiredBits);
}

// True while the fence's group has unclaimed or running jobs.
bool IsPending(const JobGroup* group, uint32_t fenceVersion)
{
  uint32_t version = LoadVersion(group);
  return version == fenceVersion - 2 || version == fenceVersion - 1;
}

int32_t LoadScheduleType(const JobGroup* group)
{
  return __atomic_load_n(&group->scheduleType, __ATOMIC_RELAXED);
}

JobInfo* NextJob(const JobInfo* job)
{
  return __atomic_load_n(&job->next, __ATOMIC_ACQUIRE);
}

void SetNextJob(JobInfo* job, JobInfo* next)
{
  __atomic_store_n(&job->next, next, __ATOMIC_RELAXED);
}

AtomicNode* AsNode(JobInfo* job)
{
  return reinterpret_cast<AtomicNode*>(job);
}

// What a one-job group's scheduling, claim and completion write ends before
// the record's second cache line (see JobGroup).
static_assert(offsetof(JobGroup, firstJob) + offsetof(JobInfo, group) <= 64,
              "the first job's changing fields share the group state's cache line");
static_assert(sizeof(JobGroup) == 128, "a group record is two cache lines");

// Counts the jobs of a group going onto the ready stack; written before
// the push that publishes them.
void NoteStackJobs(JobGroup* group, uint32_t count)
{
  __atomic_store_n(&group->stackJobs, count, __ATOMIC_RELAXED);
}

// A job taken off the ready stack to run, before it runs (its record may
// be free afterwards).
void NoteStackJobTaken(JobInfo* job)
{
  __atomic_add_fetch(&job->group->stackJobsTaken, 1, __ATOMIC_RELAXED);
}

// Whether jobs of the group may still lie on the ready stack.
bool MayHaveStackJobs(const JobGroup* group)
{
  return __atomic_load_n(&group->stackJobsTaken, __ATOMIC_RELAXED) <
         __atomic_load_n(&group->stackJobs, __ATOMIC_RELAXED);
}

// A free group record is linked through its (unused) first job, so taking
// and returning it touches the record alone, not its queue node.
AtomicNode* PoolLinkOfGroup(JobGroup* group)
{
  return reinterpret_cast<AtomicNode*>(&group->firstJob);
}

JobGroup* GroupOfPoolLink(AtomicNode* link)
{
  return reinterpret_cast<JobGroup*>(reinterpret_cast<char*>(link) - offsetof(JobGroup, firstJob));
}

JobGroup* GroupOfNode(AtomicNode* node)
{
  return static_cast<JobGroup*>(__atomic_load_n(&node->data[0], __ATOMIC_RELAXED));
}

void* AllocateRecord(size_t size, size_t alignment)
{
  return AllocateMemory(size, alignment, kMemThread, 0, __FILE__, __LINE__);
}

void CreateJobPools()
{
  if (g_GroupPool == nullptr)
    g_GroupPool = KYVEX_NEW(JobRecordPool, kMemThread)();
  if (g_JobPool == nullptr)
    g_JobPool = KYVEX_NEW(JobRecordPool, kMemThread)();
}

void FreePooledRecords()
{
  g_GroupPool->DrainRecords([](AtomicNode* link) {
    JobGroup* group = GroupOfPoolLink(link);
    FreeMemory(group->node, kMemThread);
    FreeMemory(group, kMemThread);
  });
  g_JobPool->DrainRecords([](AtomicNode* job) { FreeMemory(job, kMemThread); });
}

void DestroyJobPools()
{
  if (g_GroupPool == nullptr)
    return;
  FreePooledRecords();
  KYVEX_DELETE(g_GroupPool, kMemThread);
  KYVEX_DELETE(g_JobPool, kMemThread);
  g_GroupPool = nullptr;
  g_JobPool = nullptr;
}

void FillJob(JobInfo* job, void* function, void* userData, uint32_t index)
{
  job->function = function;
  job->userData = userData;
  job->index = index;
}

// The combine step lies on the record's second line: written only when it
// changes (see JobGroup).
void SetCombine(JobGroup* group, JobFunc combine, void* combineData)
{
  if (group->combine != combine)
    group->combine = combine;
  if (group->combineData != combineData)
    group->combineData = combineData;
}

void SetScheduleType(JobGroup* group, int32_t type)
{
  __atomic_store_n(&group->scheduleType, type, __ATOMIC_RELAXED);
}

// The pairing between a thread that publishes work and then looks for
// sleeping workers, and a worker that registers as asleep and then looks for
// work, needs a full barrier on both sides. The kernel's process-wide
// barrier moves the publisher's half to the rare side: a worker about to
// sleep forces a barrier onto every running thread of the process, so the
// publisher (scheduling thousands of jobs a frame) only keeps the compiler
// from reordering. Without that barrier both sides fence.
bool ProcessBarrierAvailable()
{
  static const bool available = syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
  return available;
}

void PublisherBarrier()
{
  if (ProcessBarrierAvailable())
    std::atomic_signal_fence(std::memory_order_seq_cst);
  else
    MemoryBarrier();
}

void SleeperBarrier()
{
  if (!ProcessBarrierAvailable() || syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) != 0)
    MemoryBarrier();
}

// A waiter with nothing to run spins, with ever longer pauses between its
// looks, for some 100 microseconds (most jobs it waits for end sooner), and
// only then gives its processor to another runnable thread at each further
// look: on a busy machine the threads it waits for may be the ones without
// a processor. Yielding sooner hands the processor away on every short wait
// (and on a loaded machine gets it back only a time slice later).
class WaitBackoff
{
public:
  void Pause()
  {
    if (m_Pauses >= kPausesBeforeYielding)
    {
      sched_yield();
      return;
    }
    const int pauses = std::min(1 << std::min(m_Looks++, 6), kPausesBeforeYielding - m_Pauses);
    for (int i = 0; i < pauses; ++i)
      CpuYield();
    m_Pauses += pauses;
  }
  void Reset() { m_Looks = m_Pauses = 0; }

private:
  static constexpr int kPausesBeforeYielding = 4096;
  int m_Looks = 0;
  int m_Pauses = 0;
};
} // namespace

inline JobScheduler::ThreadSlot* JobScheduler::CurrentSlot()
{
  if (__builtin_expect(t_SlotBinding.serial == m_Serial, 1))
    return t_SlotBinding.slot;
  return BindCurrentSlot();
}

inline void JobScheduler::WakeWorkers(uint32_t count)
{
  // The work is published before this read (the barrier pair orders a
  // ring push before it); a worker registers as asleep before its last
  // look for work, so one of the two sees the other. Only registered
  // sleepers are signalled, each claimed first: while no worker sleeps, a
  // schedule reads one rarely written word and signals nobody. A wake-up
  // is a system call (and on a virtual machine a slow one): one call wakes
  // at most kWakeUpsAtOnce workers, and each woken worker that still sees
  // work wakes the next ones, so a large group rouses every sleeper in a
  // few steps while the scheduling thread pays for two.
  if (m_WorkerCount <= 0)
    return;
  PublisherBarrier();
  const uint32_t sleeping = __atomic_load_n(&m_SleepingWorkers, __ATOMIC_SEQ_CST);
  if (sleeping != 0)
    WakeSleepingWorkers(count, sleeping);
}

JobScheduler::JobScheduler(int32_t workerCount, int32_t processorBase, const char* workerName)
  : m_Serial(__atomic_add_fetch(&g_SchedulerSerial, 1, __ATOMIC_RELAXED)), m_WorkerCount(workerCount),
    m_WakeUp(workerCount)
{
  CreateJobPools();
  ProcessBarrierAvailable(); // registers before any worker may sleep
  m_Slots = new ThreadSlot[std::max(workerCount, 0) + kOutsideSlots];
  m_SlotsInUse = std::max(workerCount, 0);
  m_ReadyStack = CreateAtomicStack();
  m_WorkerQueue = CreateAtomicQueue();
  m_MainThreadQueue = CreateAtomicQueue();
  JobGroup* defaultGroup = AllocateGroup(0, nullptr, 0);
  m_DefaultDependency.group = defaultGroup;
  m_DefaultDependency.version = LoadVersion(defaultGroup) + 2;
  if (workerCount <= 0)
    return;
  m_Workers = new Thread[workerCount];
  for (int32_t i = 0; i < workerCount; ++i)
  {
    m_Workers[i].SetName(workerName);
    int32_t hint = processorBase < 0 ? -1 : static_cast<int32_t>(1u << ((processorBase + i) & 31));
    m_Workers[i].Run(&JobScheduler::WorkerLoop, this, 0, hint);
  }
}

JobScheduler::~JobScheduler()
{
  Shutdown(kQuitImmediately);
}

void JobScheduler::Shutdown(QuitMode mode)
{
  if (m_ShutDown)
    return;
  m_ShutDown = true;
  AtomicStore(&m_QuitMode, mode);
  for (int32_t i = 0; i < m_WorkerCount; ++i)
    m_WakeUp.Signal();
  for (int32_t i = 0; i < m_WorkerCount; ++i)
    m_Workers[i].WaitForExit(true);
  delete[] m_Workers;
  m_Workers = nullptr;

  while (RunMainThreadGroup())
  {
  }
  DiscardAbandonedWork();
  ReturnGroupRecord(m_DefaultDependency.group);
  m_DefaultDependency = JobFence();
  for (int32_t i = 0; i < m_SlotsInUse; ++i)
    FlushSlotCaches(m_Slots[i]);
  delete[] m_Slots;
  m_Slots = nullptr;
  // Threads bound to the slots must not find them any more.
  m_Serial = __atomic_add_fetch(&g_SchedulerSerial, 1, __ATOMIC_RELAXED);
  FreePooledRecords();
  DestroyAtomicQueue(m_WorkerQueue);
  DestroyAtomicStack(m_ReadyStack);
  DestroyAtomicQueue(m_MainThreadQueue);
  m_WorkerQueue = m_MainThreadQueue = nullptr;
  m_ReadyStack = nullptr;
}

void JobScheduler::SetWorkerPriority(ThreadPriority priority)
{
  for (int32_t i = 0; i < m_WorkerCount; ++i)
    m_Workers[i].SetPriority(priority);
}

JobScheduler::ThreadSlot* JobScheduler::BindCurrentSlot()
{
  ThreadSlot* slot = ClaimOutsideSlot();
  t_SlotBinding = SlotBinding{m_Serial, slot};
  return slot;
}

JobScheduler::ThreadSlot* JobScheduler::ClaimOutsideSlot()
{
  if (m_Slots == nullptr)
    return nullptr;
  // A thread met before (or a worker back from another scheduler) finds its
  // slot again; a new thread takes a free one. A slot of a thread that
  // ended passes to the next thread with the same id.
  const uintptr_t self = CurrentThreadKey();
  const int32_t total = std::max(m_WorkerCount, 0) + kOutsideSlots;
  for (int32_t i = 0; i < total; ++i)
  {
    if (__atomic_load_n(&m_Slots[i].owner, __ATOMIC_ACQUIRE) == self)
      return &m_Slots[i];
  }
  for (int32_t i = std::max(m_WorkerCount, 0); i < total; ++i)
  {
    uintptr_t expected = 0;
    if (!__atomic_compare_exchange_n(&m_Slots[i].owner, &expected, self, false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_RELAXED))
      continue;
    int32_t inUse = AtomicLoad(&m_SlotsInUse);
    while (inUse < i + 1 && !AtomicCompareExchange(&m_SlotsInUse, i + 1, inUse))
      inUse = AtomicLoad(&m_SlotsInUse);
    return &m_Slots[i];
  }
  return nullptr;
}

JobGroup* JobScheduler::PopGroupRecord()
{
  ThreadSlot* slot = CurrentSlot();
  AtomicNode* link = slot != nullptr ? slot->groups.Take(*g_GroupPool) : g_GroupPool->Take();
  return link != nullptr ? GroupOfPoolLink(link) : nullptr;
}

JobInfo* JobScheduler::PopJobRecord()
{
  ThreadSlot* slot = CurrentSlot();
  AtomicNode* node = slot != nullptr ? slot->jobs.Take(*g_JobPool) : g_JobPool->Take();
  if (node != nullptr)
    return reinterpret_cast<JobInfo*>(node);
  return new (AllocateRecord(sizeof(JobInfo), alignof(JobInfo))) JobInfo();
}

void JobScheduler::ReturnGroupRecord(JobGroup* group)
{
  if (ThreadSlot* slot = CurrentSlot())
    slot->groups.Give(PoolLinkOfGroup(group), *g_GroupPool);
  else
    g_GroupPool->Give(PoolLinkOfGroup(group));
}

void JobScheduler::ReturnJobRecord(JobInfo* job)
{
  if (ThreadSlot* slot = CurrentSlot())
    slot->jobs.Give(AsNode(job), *g_JobPool);
  else
    g_JobPool->Give(AsNode(job));
}

void JobScheduler::FlushSlotCaches(ThreadSlot& slot)
{
  slot.groups.Flush(*g_GroupPool);
  slot.jobs.Flush(*g_JobPool);
}

JobGroup* JobScheduler::AllocateGroup(uint32_t count, JobGroup* dependency, uint32_t dependencyVersion)
{
  JobGroup* group = PopGroupRecord();
  if (group == nullptr)
  {
    AtomicNode* node = new (AllocateRecord(sizeof(AtomicNode), alignof(AtomicNode))) AtomicNode();
    group = new (AllocateRecord(sizeof(JobGroup), alignof(JobGroup))) JobGroup();
    __atomic_store_n(&node->data[0], static_cast<void*>(group), __ATOMIC_RELAXED);
    group->node = node;
    group->firstJob.group = group;
  }
  SetCombine(group, nullptr, nullptr);
  if (__atomic_load_n(&group->stackJobs, __ATOMIC_RELAXED) != 0)
  {
    __atomic_store_n(&group->stackJobs, 0u, __ATOMIC_RELAXED);
    __atomic_store_n(&group->stackJobsTaken, 0u, __ATOMIC_RELAXED);
  }
  if (__atomic_load_n(&group->dependency, __ATOMIC_RELAXED) != dependency)
    __atomic_store_n(&group->dependency, dependency, __ATOMIC_RELAXED);
  if (__atomic_load_n(&group->dependencyVersion, __ATOMIC_RELAXED) != dependencyVersion)
    __atomic_store_n(&group->dependencyVersion, static_cast<uint64_t>(dependencyVersion), __ATOMIC_RELAXED);
  SetScheduleType(group, JobScheduleQueued);

  JobInfo* first = nullptr;
  JobInfo* last = nullptr;
  for (uint32_t i = 0; i < count; ++i)
  {
    JobInfo* job = i == 0 ? &group->firstJob : PopJobRecord();
    if (i != 0)
      job->group = group;
    SetNextJob(job, nullptr);
    if (last != nullptr)
      SetNextJob(last, job);
    else
      first = job;
    last = job;
  }
  group->last = last;
  __atomic_store_n(&group->pending, count, __ATOMIC_RELAXED);
  // The version carries over from the record's previous life.
  __atomic_store_n(&group->state.first, first, __ATOMIC_RELEASE);
  return group;
}

JobFence JobScheduler::ScheduleGroup(JobGroup* group, int32_t type)
{
  uint32_t jobCount = __atomic_load_n(&group->pending, __ATOMIC_RELAXED);
  if (type == JobScheduleDirect)
  {
    JobGroupState state = LoadState(group);
    SetScheduleType(group, type);
    CompareAndSwapState(group, state, JobGroupState{nullptr, state.version + 1});
    NoteStackJobs(group, jobCount);
    m_ReadyStack->PushAll(AsNode(state.first), AsNode(group->last));
    WakeWorkers(jobCount);
    return JobFence{group, static_cast<uint32_t>(state.version) + 2};
  }
  JobFence fence = MarkQueued(group, type);
  // Read everything needed first: once queued the group may complete.
  AtomicNode* node = group->node;
  if (type == JobScheduleMainThread)
  {
    ResetQueueNode(group);
    m_MainThreadQueue->Enqueue(node);
    return fence;
  }
  ThreadSlot* slot = CurrentSlot();
  if (slot == nullptr || !slot->ring.Push(group))
  {
    ResetQueueNode(group);
    m_WorkerQueue->Enqueue(node);
  }
  WakeWorkers(jobCount);
  return fence;
}

JobFence JobScheduler::PrepareQueuedGroup(JobGroup* group, int32_t type)
{
  ResetQueueNode(group);
  return MarkQueued(group, type);
}

void JobScheduler::ResetQueueNode(JobGroup* group)
{
  AtomicNode* node = group->node;
  __atomic_store_n(&node->next, nullptr, __ATOMIC_RELAXED);
  __atomic_store_n(&node->data[1], nullptr, __ATOMIC_RELAXED);
  __atomic_store_n(&node->data[2], nullptr, __ATOMIC_RELAXED);
}

JobFence JobScheduler::MarkQueued(JobGroup* group, int32_t type)
{
  SetScheduleType(group, type);
  // Not in any queue yet: only this thread changes the count.
  uint32_t pending = __atomic_load_n(&group->pending, __ATOMIC_RELAXED);
  __atomic_store_n(&group->pending, pending | kJobQueueReference, __ATOMIC_RELAXED);
  return JobFence{group, LoadVersion(group) + 2};
}

void JobScheduler::EnqueueGroupChain(JobGroup* first, JobGroup* last, uint32_t jobCount)
{
  m_WorkerQueue->EnqueueAll(first->node, last->node);
  WakeWorkers(jobCount);
}

void JobScheduler::WakeSleepingWorkers(uint32_t count, uint32_t sleeping)
{
  uint32_t wakeUps;
  do
  {
    // A worker moving from polling to sleeping is counted as sleeping
    // first: read in between it counts twice, and then its own last look
    // (after this read) finds the work.
    if (sleeping == 0)
      return;
    const uint32_t polling = __atomic_load_n(&m_PollingWorkers, __ATOMIC_SEQ_CST);
    if (count <= polling)
      return;
    wakeUps = std::min({count - polling, sleeping, kWakeUpsAtOnce});
  } while (!__atomic_compare_exchange_n(&m_SleepingWorkers, &sleeping, sleeping - wakeUps, false, __ATOMIC_SEQ_CST,
                                        __ATOMIC_SEQ_CST));
  for (uint32_t i = 0; i < wakeUps; ++i)
    m_WakeUp.Signal();
}

bool JobScheduler::HasQueuedWork() const
{
  if (!m_ReadyStack->IsEmpty() || m_WorkerQueue->PeekFirstPayload() != nullptr)
    return true;
  const int32_t slots = AtomicLoad(&m_SlotsInUse);
  for (int32_t i = 0; i < slots; ++i)
  {
    if (!m_Slots[i].ring.IsEmpty())
      return true;
  }
  return false;
}

bool JobScheduler::PollForWork()
{
  // A few tens of microseconds, looking every sixteen pauses (some 0.4
  // microseconds): a frame's passes find the workers within about that of
  // being handed out, and the shared lines are still read only every few
  // pauses, so polling workers barely slow the threads that push work.
  // Every few microseconds the worker offers its processor to another
  // runnable thread: a worker woken onto the processor of the thread that
  // woke it (the kernel's usual choice on a busy machine) would otherwise
  // keep that thread, which is about to schedule more work, off its
  // processor for the whole poll.
  constexpr int kPolls = 128;
  constexpr int kPausesPerPoll = 16;
  constexpr int kPollsPerYield = 16;
  __atomic_add_fetch(&m_PollingWorkers, 1, __ATOMIC_SEQ_CST);
  ThreadSlot& own = *CurrentSlot();
  bool found = false;
  int64_t extraUntil = 0;
  for (int i = 1; !found && (i <= kPolls || PollsOn(extraUntil)); ++i)
  {
    for (int pause = 0; pause < kPausesPerPoll; ++pause)
      CpuYield();
    if (i % kPollsPerYield == 0)
      sched_yield();
    // An offered loop is joined from here: the polling count is not
    // changed on the way in, when all idle workers come at once, but when
    // the parts end, which they do at different times.
    found = JoinOfferedLoop(own) || HasQueuedWork() || AtomicLoad(&m_QuitMode) != kRunning;
  }
  if (found)
  {
    __atomic_sub_fetch(&m_PollingWorkers, 1, __ATOMIC_SEQ_CST);
    return true;
  }
  __atomic_add_fetch(&m_SleepingWorkers, 1, __ATOMIC_SEQ_CST);
  __atomic_sub_fetch(&m_PollingWorkers, 1, __ATOMIC_SEQ_CST);
  SleeperBarrier();
  if (!OfferAwaits(own) && !HasQueuedWork() && AtomicLoad(&m_QuitMode) == kRunning)
    return false;
  // Work came after all: withdraw the registration, unless a scheduler
  // has claimed every sleeper; then its signal is this worker's to take.
  uint32_t sleeping = __atomic_load_n(&m_SleepingWorkers, __ATOMIC_SEQ_CST);
  while (sleeping != 0)
  {
    if (__atomic_compare_exchange_n(&m_SleepingWorkers, &sleeping, sleeping - 1, false, __ATOMIC_SEQ_CST,
                                    __ATOMIC_SEQ_CST))
      return true;
  }
  SleepUntilWoken();
  return true;
}

bool JobScheduler::PollsOn(int64_t& untilMicroseconds) const
{
  if (AtomicLoad(&m_PollingKeepers) == 0)
    return false;
  const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
  if (untilMicroseconds == 0)
    untilMicroseconds = now + kExtraPollMicroseconds;
  return now < untilMicroseconds;
}

void JobScheduler::KeepWorkersPolling()
{
  __atomic_add_fetch(&m_PollingKeepers, 1, __ATOMIC_RELAXED);
}

void JobScheduler::StopKeepingWorkersPolling()
{
  __atomic_sub_fetch(&m_PollingKeepers, 1, __ATOMIC_RELAXED);
}

int32_t JobScheduler::CurrentThreadIndex()
{
  ThreadSlot* slot = CurrentSlot();
  const int32_t index = slot != nullptr ? int32_t(slot - m_Slots) : m_WorkerCount;
  return std::min(index, m_WorkerCount);
}

uint32_t JobScheduler::GetSleepingWorkerCount() const
{
  return __atomic_load_n(&m_SleepingWorkers, __ATOMIC_SEQ_CST);
}

void JobScheduler::SleepUntilWoken()
{
  m_WakeUp.WaitForSignal();
  // A loop on offer counts: its thread woke only the first of its joiners.
  const bool offerOpen = (__atomic_load_n(&m_OfferSerial, __ATOMIC_ACQUIRE) & 1) != 0;
  if (AtomicLoad(&m_QuitMode) == kRunning && (offerOpen || HasQueuedWork()))
    WakeWorkers(kWakeUpsAtOnce);
}

void* JobScheduler::WorkerLoop(void* scheduler)
{
  static_cast<JobScheduler*>(scheduler)->RunWorker();
  return nullptr;
}

void JobScheduler::RunWorker()
{
  ThreadSlot& own = m_Slots[AtomicIncrement(&m_StartedWorkers) - 1];
  __atomic_store_n(&own.owner, CurrentThreadKey(), __ATOMIC_RELEASE);
  t_SlotBinding = SlotBinding{m_Serial, &own};
  while (AtomicLoad(&m_QuitMode) != kQuitImmediately)
  {
    if (JoinOfferedLoop(own) || RunOneReadyJob() || TakeQueuedGroup())
      continue;
    // Another worker is taking a group: its jobs are about to appear.
    if (AtomicLoad(&m_ActiveDispatchCount) != 0)
    {
      CpuYield();
      continue;
    }
    // A steal that lost a race leaves the work to a retry.
    if (AtomicLoad(&m_QuitMode) == kQuitWhenIdle)
    {
      if (HasQueuedWork())
        continue;
      break;
    }
    if (PollForWork())
      continue;
    // Records this worker freed go back to the threads that schedule before
    // it sleeps; while it polls they stay, and go back a full block at a
    // time (a thread scheduling a pass after pass then takes back one block
    // for many groups instead of one block, nearly empty, for each record).
    FlushSlotCaches(own);
    SleepUntilWoken();
  }
}

bool JobScheduler::RunOneReadyJob()
{
  JobInfo* job = reinterpret_cast<JobInfo*>(m_ReadyStack->Pop());
  if (job == nullptr)
    return false;
  NoteStackJobTaken(job);
  RunJob(job, 1);
  return true;
}

bool JobScheduler::ExecuteOneJob()
{
  return RunOneReadyJob() || TakeQueuedGroup();
}

bool JobScheduler::RunWithIdleWorkers(JobForEachFunc function, void* userData)
{
  if (m_WorkerCount <= 0 || AtomicLoad(&m_OfferTaken) != 0 || !AtomicCompareExchange(&m_OfferTaken, 1, 0))
    return false;
  m_OfferFunction = function;
  m_OfferData = userData;
  const uint64_t serial = m_OfferSerial + 1; // only the offering thread writes it
  __atomic_store_n(&m_OfferSerial, serial, __ATOMIC_RELEASE);
  WakeWorkers(uint32_t(m_WorkerCount));
  function(userData, 0);
  // Closed before the workers' parts are looked at, each worker marking
  // its part before it looks at the offer again (all four in one total
  // order): either the worker sees the offer closed and runs nothing, or
  // the wait below sees its part.
  __atomic_store_n(&m_OfferSerial, serial + 1, __ATOMIC_SEQ_CST);
  WaitForJoinedWorkers(serial);
  __atomic_store_n(&m_OfferTaken, 0, __ATOMIC_RELEASE);
  return true;
}

inline bool JobScheduler::OfferAwaits(const ThreadSlot& own) const
{
  const uint64_t serial = __atomic_load_n(&m_OfferSerial, __ATOMIC_ACQUIRE);
  return (serial & 1) != 0 && serial != own.lastOffer;
}

bool JobScheduler::JoinOfferedLoop(ThreadSlot& own)
{
  // One read decides: read again, the offer may have closed meanwhile.
  const uint64_t serial = __atomic_load_n(&m_OfferSerial, __ATOMIC_ACQUIRE);
  if ((serial & 1) == 0 || serial == own.lastOffer)
    return false;
  own.lastOffer = serial;
  __atomic_store_n(&own.inOffer, serial, __ATOMIC_SEQ_CST);
  // Still open after the part was marked: the offering thread waits for
  // it, so the offer's fields stay as they are until it returns.
  bool ran = false;
  if (__atomic_load_n(&m_OfferSerial, __ATOMIC_SEQ_CST) == serial)
  {
    m_OfferFunction(m_OfferData, 0);
    ran = true;
  }
  __atomic_store_n(&own.inOffer, uint64_t(0), __ATOMIC_RELEASE);
  return ran;
}

void JobScheduler::WaitForJoinedWorkers(uint64_t serial) const
{
  for (int32_t worker = 0; worker < m_WorkerCount; ++worker)
  {
    WaitBackoff backoff;
    while (__atomic_load_n(&m_Slots[worker].inOffer, __ATOMIC_SEQ_CST) == serial)
      backoff.Pause();
  }
}

bool JobScheduler::TakeQueuedGroup()
{
  ThreadSlot* own = CurrentSlot();
  if (own != nullptr)
  {
    if (JobGroup* group = own->ring.Take())
    {
      RunTakenGroup(group, false);
      return true;
    }
  }
  return TakeGroupFromWorkerQueue() || TakeGroupFromRings(own);
}

bool JobScheduler::TakeGroupFromRings(ThreadSlot* own)
{
  // Victims in turn from the slot after the thread's own, so thieves spread.
  const int32_t slots = AtomicLoad(&m_SlotsInUse);
  const int32_t start = own != nullptr ? static_cast<int32_t>(own - m_Slots) + 1 : 0;
  // Idle workers that take each group as soon as it is queued keep pulling
  // the ring's cache lines away from the thread filling it (a burst of
  // schedules then runs at the speed of those transfers), and take single
  // jobs away from the thread about to wait for them (which then waits for
  // their lines to come back). So a worker takes at once from the ring of
  // a thread other than a worker only when the ring holds a full look's
  // worth of groups (its look then stops short of the cells being filled);
  // after a look that found fewer, or a small batch from any ring, it lets
  // the rings fill for a moment and then takes what it finds. Ready jobs
  // (a claimed group's) end the pause at once. Workers' rings hold the
  // rest of their batches and are taken from at once.
  bool patient = own == nullptr; // no pause to come back from
  if (own != nullptr && own->waitBeforeTaking)
  {
    own->waitBeforeTaking = false;
    for (int i = 0; i < kPausesBeforeTaking; ++i)
    {
      CpuYield();
      if (i % 16 == 15 && !m_ReadyStack->IsEmpty())
        return false;
    }
    patient = true;
  }
  bool leftSome = false;
  for (int32_t i = 0; i < slots; ++i)
  {
    const int32_t index = (start + i) % slots;
    ThreadSlot& victim = m_Slots[index];
    if (&victim == own)
      continue;
    const uint32_t minimum = patient || index < m_WorkerCount ? 1 : kEagerBatch;
    JobGroup* groups[JobGroupRing::kMaxBatch];
    const uint32_t taken = victim.ring.TakeBatch(groups, minimum);
    if (taken == 0)
    {
      leftSome = leftSome || (minimum > 1 && !victim.ring.IsEmpty());
      continue;
    }
    // The rest of a batch goes into this thread's own ring, where it is
    // run next unless another idle worker takes it from there.
    for (uint32_t j = 1; j < taken; ++j)
      QueueTakenGroup(own, groups[j]);
    if (own != nullptr)
      own->waitBeforeTaking = taken < kLittleTaken;
    RunTakenGroup(groups[0], true);
    return true;
  }
  if (own != nullptr)
    own->waitBeforeTaking = leftSome;
  return false;
}

void JobScheduler::QueueTakenGroup(ThreadSlot* own, JobGroup* group)
{
  if (own != nullptr && own->ring.Push(group))
    return;
  AtomicNode* node = group->node;
  ResetQueueNode(group);
  m_WorkerQueue->Enqueue(node);
}

void JobScheduler::RunTakenGroup(JobGroup* group, bool stolen)
{
  JobInfo* first = Claim(group, LoadState(group));
  if (first == nullptr)
  {
    ReleaseQueueReference(group); // a waiting thread claimed it meanwhile
    return;
  }
  // The rest went onto the ready stack; workers that went idle while this
  // thread stole the group must learn of it.
  if (stolen && NextJob(first) != nullptr)
    WakeWorkers((__atomic_load_n(&group->pending, __ATOMIC_RELAXED) & ~kJobQueueReference) - 1);
  RunJob(first, kJobQueueReference | 1);
}

bool JobScheduler::TakeGroupFromWorkerQueue()
{
  if (m_WorkerQueue->PeekFirstPayload() == nullptr)
    return false;
  AtomicIncrement(&m_ActiveDispatchCount);
  AtomicNode* node = m_WorkerQueue->Dequeue();
  if (node == nullptr)
  {
    AtomicDecrement(&m_ActiveDispatchCount);
    return false;
  }
  // The rest of the group goes onto the ready stack at the claim; idle
  // workers need not spin for the first job, which may run long.
  RunDequeuedGroup(node);
  return true;
}

void JobScheduler::RunDequeuedGroup(AtomicNode* node)
{
  JobGroup* group = GroupOfNode(node);
  group->node = node; // the dequeue hands back a different node than was queued
  JobInfo* first = Claim(group, LoadState(group));
  AtomicDecrement(&m_ActiveDispatchCount);
  if (first != nullptr)
    RunJob(first, kJobQueueReference | 1);
  else
    ReleaseQueueReference(group); // a waiting thread claimed it meanwhile
}

void JobScheduler::TakeOwnQueueEntry(JobGroup* group)
{
  // Without this, the waiter claims the group itself and the entry keeps the
  // record out of the pool until a worker gets round to dequeuing it: a
  // burst of schedule/sync pairs then holds thousands of records. With
  // workers, the entry stays in the thread's ring for the moment (the head
  // of the ring is a line the workers write; taking entries one by one
  // there would cost the waiter a transfer for each) and every few claims
  // the thread takes the entries at the head that are claimed already, at
  // once. Without workers only the oldest entry can be taken (a burst is
  // awaited in the order it was scheduled); an entry behind others, or one
  // a worker took along in a batch, stays for the thread that holds it.
  ThreadSlot* own = CurrentSlot();
  if (own != nullptr && m_WorkerCount > 0)
  {
    if (++own->claimsInRing >= kClaimsBeforeRetiring)
      RetireClaimedEntries(*own);
  }
  else if (own != nullptr && own->ring.TakeIfOldest(group))
  {
    RunTakenGroup(group, false);
    return;
  }
  if (m_WorkerQueue->PeekFirstPayload() != group)
    return;
  AtomicIncrement(&m_ActiveDispatchCount);
  AtomicNode* node = m_WorkerQueue->Dequeue();
  if (node == nullptr)
  {
    AtomicDecrement(&m_ActiveDispatchCount);
    return;
  }
  if (GroupOfNode(node) == group)
  {
    RunDequeuedGroup(node);
    return;
  }
  // Another thread took ours first: the entry goes back, at the end.
  JobGroup* other = GroupOfNode(node);
  other->node = node;
  m_WorkerQueue->Enqueue(node);
  AtomicDecrement(&m_ActiveDispatchCount);
  WakeWorkers(1);
}

void JobScheduler::RetireClaimedEntries(ThreadSlot& own)
{
  own.claimsInRing = 0;
  JobGroup* groups[JobGroupRing::kMaxBatch];
  const uint32_t count =
    own.ring.TakeOldestWhile([](const JobGroup* group) { return LoadState(group).first == nullptr; }, groups);
  for (uint32_t i = 0; i < count; ++i)
    ReleaseQueueReference(groups[i]);
}

JobInfo* JobScheduler::Claim(JobGroup* group, JobGroupState expected)
{
  if (expected.first == nullptr ||
      !CompareAndSwapState(group, expected, JobGroupState{nullptr, expected.version + 1}))
    return nullptr;
  if (JobInfo* second = NextJob(expected.first))
  {
    // Unclaimed until now, so none of its jobs has finished yet.
    NoteStackJobs(group, (__atomic_load_n(&group->pending, __ATOMIC_RELAXED) & ~kJobQueueReference) - 1);
    m_ReadyStack->PushAll(AsNode(second), AsNode(group->last));
  }
  return expected.first;
}

JobScheduler::ClaimResult JobScheduler::ClaimAndRun(JobGroup* group, JobGroupState expected)
{
  JobInfo* first = Claim(group, expected);
  if (first == nullptr)
    return kNotClaimed;
  bool single = NextJob(first) == nullptr;
  RunJob(first, 1);
  return single ? kClaimedAndCompleted : kClaimedOthersPending;
}

void JobScheduler::ReleaseQueueReference(JobGroup* group)
{
  uint32_t left = __atomic_add_fetch(&group->pending, kJobQueueReference, __ATOMIC_SEQ_CST);
  if (left != 0)
    return;
  // The last job may still be storing the final version.
  while (LoadVersion(group) & 1)
    CpuYield();
  ReturnGroupRecord(group);
}

bool JobScheduler::RunJob(JobInfo* job, uint32_t decrement)
{
  JobGroup* group = job->group;
  JobFunc combine = group->combine;
  void* combineData = group->combineData;
  JobGroup* dependency = group->dependency;
  if (dependency != nullptr && dependency != m_DefaultDependency.group)
    WaitForDependency(dependency, static_cast<uint32_t>(group->dependencyVersion));

  if (job->index & kJobForEachBit)
    reinterpret_cast<JobForEachFunc>(job->function)(job->userData, job->index & ~kJobForEachBit);
  else
    reinterpret_cast<JobFunc>(job->function)(job->userData);
  return FinishJob(job, decrement, combine, combineData);
}

bool JobScheduler::FinishJob(JobInfo* job, uint32_t decrement, JobFunc combine, void* combineData)
{
  JobGroup* group = job->group;
  // Read before the count drops: then the group may complete and be reused.
  const bool pooled = job != &group->firstJob;
  uint32_t left = __atomic_sub_fetch(&group->pending, decrement, __ATOMIC_SEQ_CST);
  bool completed = (left & ~kJobQueueReference) == 0;
  if (completed)
  {
    if (combine != nullptr)
      combine(combineData);
    // Claimed groups hold no first job and nobody else changes the state
    // until it completes: storing the version alone completes it.
    const uint64_t version = __atomic_load_n(&group->state.version, __ATOMIC_RELAXED);
    __atomic_store_n(&group->state.version, version + 1, __ATOMIC_RELEASE);
    if (left == 0)
      ReturnGroupRecord(group);
  }
  if (pooled)
    ReturnJobRecord(job);
  return completed;
}

void JobScheduler::WaitForDependency(JobGroup* dependency, uint32_t fenceVersion)
{
  if (LoadScheduleType(dependency) == JobScheduleMainThread)
  {
    // Only the main thread runs it; when the main thread is the one waiting
    // here it must run its queue, or it would wait for itself.
    WaitBackoff backoff;
    while (IsPending(dependency, fenceVersion))
    {
      if (Thread::CurrentThreadIsMainThread() && RunMainThreadGroup())
        backoff.Reset();
      else
        backoff.Pause();
    }
    return;
  }
  HelpUntilComplete(dependency, fenceVersion, false);
}

void JobScheduler::HelpUntilComplete(JobGroup* group, uint32_t fenceVersion, bool helpWithMainThreadQueue)
{
  bool onMainThread = Thread::CurrentThreadIsMainThread();
  WaitBackoff backoff;
  for (;;)
  {
    JobGroupState state = LoadState(group);
    uint32_t version = static_cast<uint32_t>(state.version);
    if (version == fenceVersion - 2)
    {
      if (ClaimAndRun(group, state) == kClaimedAndCompleted)
        return;
      continue;
    }
    if (version != fenceVersion - 1)
      return;
    if (onMainThread && (helpWithMainThreadQueue || WaitsForMainThreadGroup(group)))
      RunMainThreadGroup();
    JobInfo* job = TakeJobOfGroup(group, fenceVersion);
    if (job == nullptr)
      backoff.Pause();
    else if (RunJob(job, 1))
      return;
    else
      backoff.Reset();
  }
}

bool JobScheduler::WaitsForMainThreadGroup(const JobGroup* group) const
{
  // Workers may be running jobs of the group (or of its dependencies) that
  // wait for a main-thread group: the main thread, waiting here, must run
  // it. Follows the chain of unfinished dependencies; the groups may be
  // recycled meanwhile, so their fields are read atomically.
  constexpr int kMaxChainDepth = 64;
  for (int depth = 0; depth < kMaxChainDepth; ++depth)
  {
    const JobGroup* dependency = __atomic_load_n(&group->dependency, __ATOMIC_RELAXED);
    uint64_t dependencyVersion = __atomic_load_n(&group->dependencyVersion, __ATOMIC_RELAXED);
    if (dependency == nullptr || dependency == m_DefaultDependency.group ||
        !IsPending(dependency, static_cast<uint32_t>(dependencyVersion)))
      return false;
    if (LoadScheduleType(dependency) == JobScheduleMainThread)
      return true;
    group = dependency;
  }
  return false;
}

JobInfo* JobScheduler::TakeJobOfGroup(JobGroup* group, uint32_t fenceVersion)
{
  JobInfo* found = nullptr;
  JobInfo* asideFirst = nullptr;
  JobInfo* asideLast = nullptr;
  uint32_t asideCount = 0;
  // Jobs of other groups set aside here are out of every other thread's
  // reach until they go back: no digging once the group's jobs are all off
  // the stack (the waiter then only watches for the group to complete).
  while (LoadVersion(group) == fenceVersion - 1 && MayHaveStackJobs(group))
  {
    JobInfo* job = reinterpret_cast<JobInfo*>(m_ReadyStack->Pop());
    if (job == nullptr)
      break;
    if (job->group == group)
    {
      NoteStackJobTaken(job);
      found = job;
      break;
    }
    SetNextJob(job, asideFirst);
    asideFirst = job;
    if (asideLast == nullptr)
      asideLast = job;
    ++asideCount;
  }
  if (asideFirst != nullptr)
  {
    m_ReadyStack->PushAll(AsNode(asideFirst), AsNode(asideLast));
    WakeWorkers(asideCount);
  }
  return found;
}

void JobScheduler::WaitForGroup(JobGroup* group, uint32_t fenceVersion, bool helpWithMainThreadQueue)
{
  if (group != nullptr)
  {
    const int32_t type = LoadScheduleType(group);
    if (type == JobScheduleMainThread)
    {
      WaitForMainThreadGroup(group, fenceVersion);
    }
    else
    {
      if (type == JobScheduleQueued && LoadVersion(group) == fenceVersion - 2)
        TakeOwnQueueEntry(group);
      HelpUntilComplete(group, fenceVersion, helpWithMainThreadQueue);
    }
  }
  if (m_WorkerCount == 0)
    RetireQueueEntryWithoutRunning();
}

void JobScheduler::WaitForMainThreadGroup(JobGroup* group, uint32_t fenceVersion)
{
  bool onMainThread = Thread::CurrentThreadIsMainThread();
  WaitBackoff backoff;
  while (IsPending(group, fenceVersion))
  {
    if (onMainThread)
    {
      if (RunMainThreadGroup())
        backoff.Reset();
      else
        backoff.Pause();
      continue;
    }
    JobInfo* job = TakeJobOfGroup(group, fenceVersion);
    if (job == nullptr)
      backoff.Pause();
    else if (RunJob(job, 1))
      return;
    else
      backoff.Reset();
  }
}

void JobScheduler::RetireQueueEntryWithoutRunning()
{
  // Without workers nobody else empties the queues: each wait retires one
  // entry (the oldest of the thread's own ring first), claiming the group
  // when still unclaimed so its jobs can be found on the ready stack by
  // whoever waits for it.
  ThreadSlot* own = CurrentSlot();
  if (own != nullptr)
  {
    if (JobGroup* group = own->ring.Take())
    {
      RetireEntry(group, false);
      return;
    }
  }
  if (AtomicNode* node = m_WorkerQueue->Dequeue())
  {
    JobGroup* group = GroupOfNode(node);
    group->node = node;
    RetireEntry(group, false);
    return;
  }
  const int32_t slots = AtomicLoad(&m_SlotsInUse);
  for (int32_t i = 0; i < slots; ++i)
  {
    if (JobGroup* group = m_Slots[i].ring.Take())
    {
      RetireEntry(group, false);
      return;
    }
  }
}

void JobScheduler::RetireEntry(JobGroup* group, bool discardJobs)
{
  JobGroupState state = LoadState(group);
  if (state.first != nullptr && CompareAndSwapState(group, state, JobGroupState{nullptr, state.version + 1}))
  {
    if (!discardJobs)
    {
      NoteStackJobs(group, __atomic_load_n(&group->pending, __ATOMIC_RELAXED) & ~kJobQueueReference);
      m_ReadyStack->PushAll(AsNode(state.first), AsNode(group->last));
    }
    else
    {
      for (JobInfo* job = state.first; job != nullptr;)
      {
        JobInfo* next = NextJob(job);
        FinishJob(job, 1, nullptr, nullptr);
        job = next;
      }
    }
  }
  ReleaseQueueReference(group);
}

void JobScheduler::DiscardAbandonedWork()
{
  // Work left by a quit-at-once shutdown, and queue entries that no worker
  // retired, end without running so that every record returns to the pools.
  // Nobody else uses the scheduler any more, so no steal fails.
  while (JobInfo* job = reinterpret_cast<JobInfo*>(m_ReadyStack->Pop()))
    FinishJob(job, 1, nullptr, nullptr);
  while (AtomicNode* node = m_WorkerQueue->Dequeue())
  {
    JobGroup* group = GroupOfNode(node);
    group->node = node;
    RetireEntry(group, true);
  }
  for (int32_t i = 0; i < m_SlotsInUse; ++i)
  {
    while (JobGroup* group = m_Slots[i].ring.Take())
      RetireEntry(group, true);
  }
}

bool JobScheduler::RunMainThreadGroup()
{
  AtomicNode* node = m_MainThreadQueue->Dequeue();
  if (node == nullptr)
    return false;
  JobGroup* group = GroupOfNode(node);
  group->node = node;
  // Nobody else claims main-thread groups; the claim marks it running.
  JobInfo* first = Claim(group, LoadState(group));
  RunJob(first, kJobQueueReference | 1);
  return true;
}

// ---------------------------------------------------------------------------
// The engine scheduler and the scheduling functions.

int32_t JobWorkerCountForProcessors(int32_t processorCount)
{
  return std::max(0, std::min(processorCount - 1, kMaxWorkers));
}

void CreateJobScheduler()
{
  CreateJobScheduler(JobWorkerCountForProcessors(GetProcessorCountForJobs()));
}

void CreateJobScheduler(int32_t workerCount)
{
  CreateJobPools();
  g_JobScheduler = KYVEX_NEW(JobScheduler, kMemThread)(workerCount, -1, "KyvexWorker");
}

void DestroyJobScheduler()
{
  KYVEX_DELETE(g_JobScheduler, kMemThread);
  g_JobScheduler = nullptr;
  DestroyJobPools();
}

JobScheduler& GetJobScheduler()
{
  return *g_JobScheduler;
}

bool IsJobSchedulerCreated()
{
  return g_JobScheduler != nullptr;
}

int32_t GetJobWorkerThreadCount()
{
  return g_JobScheduler != nullptr ? g_JobScheduler->GetWorkerCount() : 0;
}

bool IsJobFenceComplete(const JobFence& fence)
{
  return !fence.HasGroup() || !IsPending(fence.group, fence.version);
}

void SyncJobFence(JobFence& fence)
{
  // A fence found complete costs one read of its group's state (a burst of
  // syncs overlaps those reads); without workers every wait also retires
  // a queue entry, so it always goes the long way.
  if (fence.HasGroup() &&
      (IsPending(fence.group, fence.version) || g_JobScheduler->GetWorkerCount() == 0))
    g_JobScheduler->WaitForGroup(fence.group, fence.version, false);
  fence = JobFence();
}

void ClearJobFence(JobFence& fence)
{
  fence = JobFence();
}

namespace
{
// Syncs the fence, allocates a group of count jobs with the dependency the
// arguments ask for, lets fill set up each job record, schedules it.
template <class Fill>
void ScheduleGroupOfJobs(JobFence& fence, uint32_t count, const JobFence& dependsOn, int32_t flags,
                         JobFunc combine, void* combineData, Fill fill)
{
  if (fence.HasGroup())
    SyncJobFence(fence);
  if (count == 0)
  {
    fence = JobFence();
    return;
  }
  JobScheduler& scheduler = GetJobScheduler();
  JobGroup* dependency;
  uint32_t dependencyVersion;
  scheduler.ResolveDependency(dependsOn, flags, dependency, dependencyVersion);
  JobGroup* group = scheduler.AllocateGroup(count, dependency, dependencyVersion);
  SetCombine(group, combine, combineData);
  uint32_t index = 0;
  for (JobInfo* job = group->state.first; job != nullptr; job = job->next)
    fill(job, index++);
  fence = scheduler.ScheduleGroup(group, flags & ~JobScheduleNoDefaultDependency);
}
} // namespace

void ScheduleJob(JobFence& fence, JobFunc function, void* userData, int32_t flags)
{
  ScheduleJobDepends(fence, function, userData, JobFence(), flags);
}

void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn, int32_t flags)
{
  ScheduleGroupOfJobs(fence, 1, dependsOn, flags, nullptr, nullptr, [&](JobInfo* job, uint32_t) {
    FillJob(job, reinterpret_cast<void*>(function), userData, 0);
  });
}

void ScheduleDifferentJobsConcurrent(JobFence& fence, const JobFunctionAndData* jobs, uint32_t count,
                                     const JobFence& dependsOn, int32_t flags)
{
  if (count == 0)
    return;
  ScheduleGroupOfJobs(fence, count, dependsOn, flags, nullptr, nullptr, [&](JobInfo* job, uint32_t i) {
    FillJob(job, reinterpret_cast<void*>(jobs[i].function), jobs[i].userData, 0);
  });
}

void ScheduleDifferentJobsConcurrentNoDepends(JobFence& fence, const JobFunctionAndData* jobs, uint32_t count,
                                              int32_t flags)
{
  ScheduleDifferentJobsConcurrent(fence, jobs, count, JobFence(), flags);
}

void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, JobFunc combine,
                        int32_t flags)
{
  ScheduleJobForEachDepends(fence, function, userData, count, JobFence(), combine, flags);
}

void RunJobForEachAndWait(JobForEachFunc function, void* userData, uint32_t count, uint32_t minimumForJobs,
                          int32_t flags)
{
  if (count == 0)
    return;
  if (!IsJobSchedulerCreated() || count < minimumForJobs)
  {
    for (uint32_t i = 0; i < count; ++i)
      function(userData, i);
    return;
  }
  JobFence fence;
  ScheduleJobForEach(fence, function, userData, count, nullptr, flags);
  SyncJobFence(fence);
}

namespace jobblocks
{
// The claim the calling thread runs in a blocked loop, [start, end); empty
// outside one. A loop run from inside another one's index (a wait that
// helps with other work) keeps its own and hands the outer one back.
struct RunningClaim
{
  uint32_t start = 0;
  uint32_t end = 0;
};
thread_local RunningClaim t_RunningClaim;

// One loop shared by a few jobs, cut into stretches (one a job): each
// thread claims from the front of its own stretch until none is left
// there, then from the backs of the others in turn (see
// BlockedForEachClaims), as a word of the stretches with indices left
// shows them: a thread leaving the loop reads that one word, not every
// other stretch's line. Each stretch's unclaimed indices are on a pair of
// lines of their own, where mostly its own thread claims: the caches fetch
// lines in neighbouring pairs, and one pair each keeps a thread's claims
// from pulling a neighbour's word away from its claimer.
struct ClaimedLoop
{
  // The unclaimed indices [front, back) of a stretch: the front in the low
  // half, the back in the high half, so that a claim from either end is one
  // compare-and-swap.
  struct alignas(128) Stretch
  {
    uint64_t unclaimed; // set for the loop's stretches only
  };
  static constexpr uint32_t kStretchesInPlace = 16;
  // Loops of more stretches look at each in turn.
  static constexpr uint32_t kStretchesInWord = 64;
  // A bit for each stretch that may have indices left; cleared by the
  // thread that finds the stretch used up.
  struct alignas(128) OpenStretches
  {
    uint64_t bits;
  };

  ClaimedLoop(JobForEachFunc loopFunction, void* loopData, const BlockedForEachClaims& loopClaims)
    : function(loopFunction), userData(loopData), claims(loopClaims)
  {
    if (claims.Jobs() > kStretchesInPlace)
    {
      heapStretches.reset(new Stretch[claims.Jobs()]);
      stretches = heapStretches.get();
    }
    // The last loop's claimers hold these lines: all asked for at once,
    // rather than each store waiting for its line in turn.
    for (uint32_t stretch = 0; stretch < claims.Jobs(); ++stretch)
      PrefetchForWriting(&stretches[stretch]);
    PrefetchForWriting(&open);
    for (uint32_t stretch = 0; stretch < claims.Jobs(); ++stretch)
      stretches[stretch].unclaimed =
        uint64_t(claims.StretchStart(stretch)) | uint64_t(claims.StretchStart(stretch + 1)) << 32;
    open.bits = claims.Jobs() >= kStretchesInWord ? ~uint64_t(0) : (uint64_t(1) << claims.Jobs()) - 1;
  }

  // The next stretch at or after `from` (in turn) that may have indices
  // left; false when none may.
  bool NextOpenStretch(uint32_t from, uint32_t& stretch) const
  {
    if (claims.Jobs() > kStretchesInWord)
    {
      stretch = from % claims.Jobs();
      return true;
    }
    const uint64_t bits = __atomic_load_n(&open.bits, __ATOMIC_RELAXED);
    if (bits == 0)
      return false;
    const uint32_t start = from % claims.Jobs();
    const uint64_t rotated = start == 0 ? bits : bits >> start | bits << (kStretchesInWord - start);
    stretch = (start + uint32_t(__builtin_ctzll(rotated))) % kStretchesInWord;
    return true;
  }
  void MarkUsedUp(uint32_t stretch)
  {
    const uint64_t bit = uint64_t(1) << (stretch % kStretchesInWord);
    if (claims.Jobs() <= kStretchesInWord && (__atomic_load_n(&open.bits, __ATOMIC_RELAXED) & bit) != 0)
      __atomic_fetch_and(&open.bits, ~bit, __ATOMIC_RELAXED);
  }

  // Takes the next claim of a stretch from its front or its back; false
  // once the stretch is used up.
  bool Claim(uint32_t stretch, bool fromFront, RunningClaim& claim)
  {
    uint64_t& unclaimed = stretches[stretch].unclaimed;
    // Read by adding nothing: that asks for the line to write at once, as
    // the compare-and-swap will, so that a line last written by another
    // thread (the one that set the loop up, or the other end's claimer)
    // comes over once rather than once to read and again to write.
    uint64_t seen = __atomic_fetch_add(&unclaimed, 0, __ATOMIC_RELAXED);
    for (;;)
    {
      const uint32_t front = uint32_t(seen);
      const uint32_t back = uint32_t(seen >> 32);
      const uint32_t size = claims.ClaimSize(back - front);
      if (size == 0)
        return false;
      claim.start = fromFront ? front : back - size;
      claim.end = claim.start + size;
      const uint64_t left = fromFront ? uint64_t(claim.end) | uint64_t(back) << 32
                                      : uint64_t(front) | uint64_t(claim.start) << 32;
      if (__atomic_compare_exchange_n(&unclaimed, &seen, left, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED))
      {
        if (uint32_t(left) == uint32_t(left >> 32))
          MarkUsedUp(stretch);
        return true;
      }
    }
  }

  JobForEachFunc function;
  void* userData;
  BlockedForEachClaims claims;
  Stretch inPlace[kStretchesInPlace];
  std::unique_ptr<Stretch[]> heapStretches; // more stretches than fit in place
  Stretch* stretches = inPlace;
  OpenStretches open;
};

void RunClaimedBlocks(void* userData, uint32_t)
{
  ClaimedLoop& loop = *static_cast<ClaimedLoop*>(userData);
  const uint32_t jobs = loop.claims.Jobs();
  // One job runs the loop alone (as without a scheduler): in index order.
  if (jobs <= 1)
  {
    for (uint32_t i = 0; i < loop.claims.Count(); ++i)
      loop.function(loop.userData, i);
    return;
  }
  const uint32_t home = uint32_t(GetJobScheduler().CurrentThreadIndex()) % jobs;
  const RunningClaim outer = t_RunningClaim;
  const auto runClaims = [&](uint32_t stretch, bool fromFront) {
    RunningClaim claim;
    while (loop.Claim(stretch, fromFront, claim))
    {
      t_RunningClaim = claim;
      for (uint32_t i = claim.start; i < claim.end; ++i)
        loop.function(loop.userData, i);
    }
    loop.MarkUsedUp(stretch);
  };
  runClaims(home, true);
  uint32_t stretch;
  for (uint32_t k = 1; k < jobs && loop.NextOpenStretch(home + k, stretch); ++k)
  {
    runClaims(stretch, false);
    k = (stretch + jobs - home) % jobs; // on from the stretch just helped
  }
  t_RunningClaim = outer;
}
} // namespace jobblocks

BlockedForEachClaims::BlockedForEachClaims(uint32_t count, uint32_t blockSize, uint32_t workerCount)
  : m_Count(std::min<uint32_t>(count, INT32_MAX / 2)), m_BlockSize(std::clamp<uint32_t>(blockSize, 1, INT32_MAX / 2))
{
  // One job per thread that can join in, fewer for short loops.
  const uint64_t blocks = (uint64_t(m_Count) + m_BlockSize - 1) / m_BlockSize;
  m_Jobs = uint32_t(std::min<uint64_t>(blocks, uint64_t(workerCount) + 1));
}

uint32_t BlockedForEachClaims::RunningClaimEnd(uint32_t index)
{
  const jobblocks::RunningClaim& claim = jobblocks::t_RunningClaim;
  return index >= claim.start && index < claim.end ? claim.end : index + 1;
}

void RunJobForEachInBlocksAndWait(JobForEachFunc function, void* userData, uint32_t count, uint32_t blockSize,
                                  int32_t flags)
{
  if (count == 0)
    return;
  const BlockedForEachClaims claims(count, blockSize, uint32_t(GetJobWorkerThreadCount()));
  jobblocks::ClaimedLoop loop(function, userData, claims);
  // With a stretch for every worker, offered to the idle ones; a shorter
  // loop, or one while another is on offer, as jobs.
  if (claims.Jobs() > 1 && claims.Jobs() == uint32_t(GetJobWorkerThreadCount()) + 1 &&
      GetJobScheduler().RunWithIdleWorkers(jobblocks::RunClaimedBlocks, &loop))
    return;
  // Straight onto the ready stack: the jobs start as soon as the polling
  // workers look, not after the group has passed through this thread's
  // ring (where a lone group waits out a worker's pause).
  const int32_t direct = (flags & JobScheduleNoDefaultDependency) | JobScheduleDirect;
  RunJobForEachAndWait(jobblocks::RunClaimedBlocks, &loop, claims.Jobs(), 1, direct);
}

void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count,
                               const JobFence& dependsOn, JobFunc combine, int32_t flags)
{
  ScheduleGroupOfJobs(fence, count, dependsOn, flags, combine, userData, [&](JobInfo* job, uint32_t i) {
    FillJob(job, reinterpret_cast<void*>(function), userData, i | kJobForEachBit);
  });
}

JobWorkersPollingScope::JobWorkersPollingScope()
{
  if (IsJobSchedulerCreated() && GetJobScheduler().GetWorkerCount() > 0)
  {
    m_Scheduler = &GetJobScheduler();
    m_Scheduler->KeepWorkersPolling();
  }
}

JobWorkersPollingScope::~JobWorkersPollingScope()
{
  if (m_Scheduler != nullptr)
    m_Scheduler->StopKeepingWorkersPolling();
}

bool ExecuteMainThreadJobs()
{
  return IsJobSchedulerCreated() && GetJobScheduler().RunMainThreadGroup();
}

bool HelpWithJobs()
{
  return IsJobSchedulerCreated() && GetJobScheduler().ExecuteOneJob();
}

bool ExecuteOneJobOnMainThread()
{
  return ExecuteMainThreadJobs() || HelpWithJobs();
}
