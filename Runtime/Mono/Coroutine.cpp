#include "Runtime/Mono/Coroutine.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Assets/AsyncOperation.h"
#include "Runtime/Downloads/WWW.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryPool.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Objects/Managers/DelayedCallManager.h"

namespace
{
// Orders the record's end on the main thread against the managed handle's
// finaliser (on the runtime's finaliser thread): exactly one of them frees it.
std::mutex g_ManagedHandleMutex;

std::atomic<int> gLiveCoroutines{0};  // records are freed on the finaliser thread too

// Where coroutine records live: slabs of kRecordsPerSlab records packed
// sizeof(Coroutine) apart, each starting a cache line, handed out in address
// order and reused last freed first. A frame resumes its coroutines in the
// order they last waited, for a steady set the order they were made, so its
// walk reads the records' lines one after another at a fixed stride, which
// the hardware prefetcher follows; the general heap placed each record
// wherever its free lists had room, a placement that changed with what the
// process had allocated before. The finaliser thread frees records too,
// hence the lock (taken only to make or free a record, never in a step).
// Never destroyed: a record may be freed late in the process's exit.
// Under AddressSanitizer each record is an allocation of its own, so that a
// use after free is still caught.
class CoroutineRecordPool
{
public:
    static constexpr uint32_t kRecordsPerSlab = 256;  // 48 KB slabs

    static CoroutineRecordPool& Get()
    {
        alignas(CoroutineRecordPool) static unsigned char storage[sizeof(CoroutineRecordPool)];
        static CoroutineRecordPool* pool = new (storage) CoroutineRecordPool;
        return *pool;
    }

    void* Allocate()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Records.Allocate();
    }

    void Free(void* record)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Records.Deallocate(record);
    }

private:
    std::mutex m_Lock;
    MemoryPool m_Records{false, "Coroutines", sizeof(Coroutine), kRecordsPerSlab * sizeof(Coroutine),
                         kMemScriptingNativeRuntime, alignof(Coroutine)};
};

// Delayed-call modes of the waits.
constexpr int kNextFrameMode = kDelayedCallFrame | kDelayedCallWaitForNextFrame;

// The first instance field of a managed object (the native pointer or the seconds).
template <typename T>
T& FirstField(ScriptingObjectPtr object)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + kScriptingObjectHeaderSize);
}

bool IsA(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return base && ScriptingClassIsSubclassOf(klass, base);
}

int OwnerID(const Coroutine* coroutine)
{
    return coroutine->owner ? coroutine->owner->GetInstanceID() : 0;
}
}

Coroutine::Coroutine()
{
    nextFrame.callback = ContinueCoroutine;
    nextFrame.cleanup = Release;
    nextFrame.userData = this;
    nextFrame.liveObject = &owner;
    nextFrame.resume = ResumeNextFrames;
    ++gLiveCoroutines;
}

Coroutine::~Coroutine()
{
    --gLiveCoroutines;
}

#if defined(__SANITIZE_ADDRESS__)
void* Coroutine::operator new(size_t size)
{
    return ::operator new(size, std::align_val_t(alignof(Coroutine)));
}

void Coroutine::operator delete(void* record)
{
    ::operator delete(record, std::align_val_t(alignof(Coroutine)));
}
#else
void* Coroutine::operator new(size_t)  // the record's size: the class is final
{
    void* record = CoroutineRecordPool::Get().Allocate();
    if (!record)
        std::abort();  // as the global operator new: the out-of-memory report has been printed
    return record;
}

void Coroutine::operator delete(void* record)
{
    if (record)
        CoroutineRecordPool::Get().Free(record);
}
#endif

const EnumeratorCalls& Coroutine::CallsFor(ScriptingMethodPtr moveNext, ScriptingMethodPtr current)
{
    // The entries are found before the lock is taken: making one may run
    // managed code, which may start a coroutine.
    const EnumeratorCalls calls{{moveNext, ScriptingMethodThunkFor(moveNext)}, {current, ScriptingMethodThunkFor(current)}};
    static std::mutex mutex;
    static std::map<std::pair<ScriptingMethodPtr, ScriptingMethodPtr>, EnumeratorCalls> pairs;  // nodes never move
    std::lock_guard<std::mutex> lock(mutex);
    return pairs.try_emplace({moveNext, current}, calls).first->second;
}

// A pass hands a resume the waiter, which lies inside the record (the
// record is standard-layout, so the offset is fixed); its userData is on
// the record's second line, which a step does not otherwise read.
inline Coroutine* Coroutine::OfNextFrame(NextFrameWaiter& waiter)
{
    static_assert(std::is_standard_layout_v<Coroutine>);
    static_assert(offsetof(Coroutine, nextFrame) + offsetof(NextFrameWaiter, callback) <= 64,
                  "a step reads the record's first line only");
    return reinterpret_cast<Coroutine*>(reinterpret_cast<char*>(&waiter) - offsetof(Coroutine, nextFrame));
}

int Coroutine::GetLiveCount()
{
    return gLiveCoroutines;
}

void Coroutine::LogStepException(const Coroutine* coroutine, bool inMoveNext)
{
    ScriptingLogCallException(inMoveNext ? coroutine->calls->moveNext : coroutine->calls->current,
                              coroutine->stepException, coroutine->contextInstanceID);
}

// True when the enumerator moved on; false when it ended or threw
// (stepException tells which; the caller logs what was thrown). Inline with
// ProcessCurrent: both are on every step's path.
[[gnu::always_inline]] inline bool Coroutine::MoveNext(Coroutine* coroutine)
{
    return ScriptingInvokeCallBool(coroutine->calls->moveNext, coroutine->enumerator, &coroutine->stepException);
}

void Coroutine::ScheduleNextFrame(Coroutine* coroutine)
{
    ++coroutine->refCount;
    GetDelayedCallManager().AddNextFrameWaiter(coroutine->nextFrame, OwnerID(coroutine));
}

template <bool kPassesReference>
[[gnu::always_inline]] inline Coroutine::Next Coroutine::ProcessCurrent(Coroutine* coroutine)
{
    ScriptingObjectPtr current =
        ScriptingInvokeCall(coroutine->calls->current, coroutine->enumerator, &coroutine->stepException);
    if (coroutine->stepException) [[unlikely]]
    {
        LogStepException(coroutine, false);
        return kWaits;
    }
    if (current)
        return HandleYieldInstruction(coroutine, current);
    if constexpr (!kPassesReference)
    {
        ScheduleNextFrame(coroutine);
        return kWaits;
    }
    return kWaitsWithReference;
}

template <bool kPassesReference>
[[gnu::always_inline]] inline bool Coroutine::Step(Coroutine* coroutine)
{
    // A yield of an already finished coroutine continues at once; looping
    // here instead of recursing keeps the stack flat however often a script
    // does that.
    for (;;)
    {
        if (!MoveNext(coroutine)) [[unlikely]]
        {
            if (!coroutine->stepException)  // it ended
                Finish(coroutine);
            else
                LogStepException(coroutine, true);
            return false;
        }
        if (!coroutine->owner)
            return false;
        if (const Next next = ProcessCurrent<kPassesReference>(coroutine); next != kContinueNow)
            return next == kWaitsWithReference;
        if constexpr (kPassesReference)
        {
            // Out of line, so the common step keeps no loop state; the
            // plain step takes references of its own.
            Run(coroutine);
            return false;
        }
    }
}

void Coroutine::Run(Coroutine* coroutine)
{
    Step<false>(coroutine);
}

// The enumerator ended: the waiter, if any, goes on inside this call.
void Coroutine::Finish(Coroutine* coroutine)
{
    Coroutine* waiter = coroutine->waiter;
    if (!waiter)
        return;
    waiter->waitingFor = nullptr;
    coroutine->waiter = nullptr;
    if (waiter->owner)
        Run(waiter);
    Release(waiter);
}

void Coroutine::Schedule(Coroutine* coroutine, int mode, float delay)
{
    ++coroutine->refCount;
    GetDelayedCallManager().AddDelayedCall(ContinueCoroutine, OwnerID(coroutine), coroutine, Release, mode, delay, 0.0f,
                                           &coroutine->owner);
}

Coroutine::Next Coroutine::HandleYieldInstruction(Coroutine* coroutine, ScriptingObjectPtr current)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptingClassPtr klass = ScriptingObjectGetClass(current);
    if (IsA(klass, common.waitForSeconds))
        Schedule(coroutine, kNextFrameMode, FirstField<float>(current));
    else if (IsA(klass, common.waitForFixedUpdate))
        Schedule(coroutine, kDelayedCallFixedStep, 0.0f);
    else if (IsA(klass, common.waitForEndOfFrame))
        Schedule(coroutine, kDelayedCallEndOfFrame, -1.0f);
    else if (IsA(klass, common.coroutine))
    {
        Coroutine* other = FirstField<Coroutine*>(current);
        if (!other || other->done)
            return kContinueNow;
        if (other->waiter)
        {
            LogMessage("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait "
                       "for another coroutine!",
                       0, "", 0, kLogModeLog, OwnerID(coroutine));
            return kWaits;
        }
        ++coroutine->refCount;
        other->waiter = coroutine;
        coroutine->waitingFor = other;
    }
    else if (IsA(klass, common.www))
    {
        WWW* download = FirstField<WWW*>(current);
        if (!download)
            return kWaits;
        ++coroutine->refCount;
        download->CallWhenDone(ContinueCoroutine, coroutine->owner, coroutine, Release);
    }
    else if (IsA(klass, common.asyncOperation) && FirstField<AsyncOperation*>(current))
    {
        AsyncOperation* operation = FirstField<AsyncOperation*>(current);
        if (operation->IsDone())
            ScheduleNextFrame(coroutine);
        else if (!operation->HasCompletionCallback())
        {
            ++coroutine->refCount;
            operation->SetCoroutineCallback(ContinueAfterOperation, OwnerID(coroutine), coroutine, Release);
            operation->Retain();
            coroutine->asyncOperation = operation;
        }
        else
        {
            LogMessage("This asynchronous operation is already being yielded from another coroutine. An asynchronous "
                       "operation can only be yielded once.",
                       0, "", 0, kLogModeError, 0);
            ScheduleNextFrame(coroutine);
        }
    }
    else
        ScheduleNextFrame(coroutine);
    return kWaits;
}

[[gnu::always_inline]] inline void Coroutine::Continue(Object* behaviour, Coroutine* coroutine)
{
    if (behaviour && coroutine->owner == behaviour)
        Step<false>(coroutine);
    else
        ErrorString("Coroutine continue failure");
}

[[gnu::always_inline]] inline void Coroutine::DropReference(Coroutine* coroutine)
{
    if (--coroutine->refCount <= 0)
        FreeUnreferenced(coroutine);
}

void Coroutine::ContinueCoroutine(Object* behaviour, void* userData)
{
    Continue(behaviour, static_cast<Coroutine*>(userData));
}

void Coroutine::ResumeNextFrames(NextFrameWaiter& first, DelayedCallManager& calls)
{
    // One call for the whole run, so a step pays no call and register
    // saves of its own, and the pass's bookkeeping is inline here.
    NextFrameWaiter* waiter = &first;
    do
    {
        if (ResumeNextFrame(*waiter)) [[likely]]
            calls.RequeueWaiter(*waiter);
    } while ((waiter = calls.TakeNextWaiter(ResumeNextFrames)));
}

[[gnu::always_inline]] inline bool Coroutine::ResumeNextFrame(NextFrameWaiter& waiter)
{
    // The owner still carries the wait's ID (it is alive and this is still
    // its coroutine): the step goes on at once, and a plain yield hands the
    // wait's reference on to the next wait, which the pass queues.
    Coroutine* coroutine = OfNextFrame(waiter);
    if (Object* owner = coroutine->owner; !owner || owner->GetInstanceID() != waiter.object) [[unlikely]]
        return ResumeWithoutOwner(coroutine);
    if (Step<true>(coroutine)) [[likely]]
    {
        // The owner keeps its ID while it owns the coroutine, so the next
        // wait is bound to the same ID; one stopped meanwhile (by the
        // yielded value's getter) has none.
        if (!coroutine->owner) [[unlikely]]
            coroutine->nextFrame.object = 0;
        return true;
    }
    return ReleaseAfterResume(coroutine);
}

bool Coroutine::ResumeWithoutOwner(Coroutine* coroutine)
{
    if (Object* behaviour = NextFrameWaiterObject(coroutine->nextFrame))
        coroutine->nextFrame.callback(behaviour, coroutine);
    return ReleaseAfterResume(coroutine);
}

bool Coroutine::ReleaseAfterResume(Coroutine* coroutine)
{
    DropReference(coroutine);
    return false;
}

// The operation is done and its callback ends with the clean-up: the
// coroutine lets go of it before going on, so a later stop does not give
// back the callback's reference a second time.
void Coroutine::ContinueAfterOperation(Object* behaviour, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    AsyncOperation* operation = coroutine->asyncOperation;
    coroutine->asyncOperation = nullptr;
    ContinueCoroutine(behaviour, coroutine);
    if (operation)
        operation->Release();  // the completing caller still holds its own reference
}

void Coroutine::Release(void* userData)
{
    DropReference(static_cast<Coroutine*>(userData));
}

void Coroutine::FreeUnreferenced(Coroutine* coroutine)
{
    if (Coroutine* waiter = coroutine->waiter)
    {
        coroutine->waiter = nullptr;
        waiter->waitingFor = nullptr;
        Release(waiter);
    }
    if (Coroutine* waitedFor = coroutine->waitingFor)
    {
        waitedFor->waiter = nullptr;
        coroutine->waitingFor = nullptr;
    }
    coroutine->node.RemoveFromList();
    if (AsyncOperation* operation = coroutine->asyncOperation)
    {
        operation->SetCoroutineCallback(nullptr, 0, nullptr, nullptr);  // being released: no clean-up call back
        coroutine->asyncOperation = nullptr;
        operation->Release();
    }
    ScriptingGCHandleFree(coroutine->enumeratorHandle);
    coroutine->enumeratorHandle = 0;
    coroutine->enumerator = nullptr;
    bool unreferenced;
    {
        std::lock_guard<std::mutex> lock(g_ManagedHandleMutex);
        coroutine->done = true;
        unreferenced = !coroutine->managedRef;
    }
    if (unreferenced)
        delete coroutine;
}

void Coroutine::Stop(Coroutine* coroutine)
{
    coroutine->node.RemoveFromList();
    coroutine->owner = nullptr;
    if (Coroutine* waitedFor = coroutine->waitingFor)
    {
        waitedFor->waiter = nullptr;
        coroutine->waitingFor = nullptr;
        Release(coroutine);
    }
    else if (AsyncOperation* operation = coroutine->asyncOperation)
    {
        // The operation's clean-up gives back the reference its callback held.
        coroutine->asyncOperation = nullptr;
        operation->CancelCompletionCallback();
        operation->Release();
    }
}

void Coroutine::ReleaseFromManaged(Coroutine* coroutine)
{
    {
        std::lock_guard<std::mutex> lock(g_ManagedHandleMutex);
        if (!coroutine->managedRef)
            return;
        if (!coroutine->done)
        {
            coroutine->managedRef = false;  // the main thread frees it when it ends
            return;
        }
    }
    if (coroutine->node.IsInList())
    {
        // A done record is never listed; unlink it rather than leave the list pointing at freed memory.
        LogMessage("coroutine->IsInList()", 0, __FILE__, __LINE__, kLogModeAssert, 0);
        coroutine->node.RemoveFromList();
    }
    delete coroutine;
}

ScriptingObjectPtr Coroutine::Wrap(Coroutine* coroutine)
{
    if (!coroutine)
        return nullptr;
    ScriptingObjectPtr handle = ScriptingObjectNew(GetCommonScriptingClasses().coroutine);
    if (!handle)
        return nullptr;
    coroutine->managedRef = true;
    FirstField<Coroutine*>(handle) = coroutine;
    return handle;
}

Coroutine* Coroutine::FromManaged(ScriptingObjectPtr handle)
{
    return handle ? FirstField<Coroutine*>(handle) : nullptr;
}
