#pragma once
// Coroutine: the native record of one running script coroutine (a script
// method that returned an IEnumerator). The engine steps the enumerator
// (MoveNext, then get_Current) and, from the yielded object, decides when to
// step it again: a delayed call of the frame, the fixed step or the end of
// the frame; the completion of a download or an asynchronous operation; or
// the end of another coroutine, which resumes its one waiter.
//
// Ownership: reference counted by plain integer. References are held by a
// pending continuation (until its clean-up, after the step it runs), a wait
// link (held on the waiter) and an asynchronous operation's callback; every
// caller of a step holds one of them, or the starter's own, for the step. A
// next-frame wait that resumes into a plain yield hands its reference on to
// the next one, so the count is not touched.
// At zero the record is done and unlinked; it is freed then, or later by
// ReleaseFromManaged while a managed KyvexEngine.Coroutine still refers to it.
// Threading: main thread, except ReleaseFromManaged, which the managed
// handle's finaliser calls on the runtime's finaliser thread; a mutex orders
// it against the record's end.
#include "Runtime/Foundation/Types/ScriptingTypes.h"
#include <cstddef>

#include "Runtime/Mono/ScriptingInvocation.h"

#include "Runtime/Objects/ListNode.h"
#include "Runtime/Objects/Managers/DelayedCallManager.h"

class AsyncOperation;
class Object;

// An iterator class's own MoveNext and Current, each with its native entry:
// one pair for every coroutine of the class (see Coroutine::CallsFor), so
// that frames of many coroutines keep it in the first-level cache.
struct EnumeratorCalls
{
    ScriptingMethodCall moveNext;
    ScriptingMethodCall current;
};

// Laid out by use: a step of a coroutine that yields null reads its first
// line only (the exception slot, the enumerator, its calls, the owner and
// the fields of the wait a pass reads); the rest of the wait opens the
// second line, read with the third when the coroutine starts, ends, is
// cancelled or waits for something else. The record starts a cache line.
struct alignas(64) Coroutine final
{
    // What the step's last managed call threw (null for nothing). Kept in
    // the record rather than on the stack, so the step needs fewer
    // registers: a running coroutine has no other continuation, so no step
    // of the same record runs inside one of those calls.
    ScriptingExceptionPtr stepException = nullptr;
    ScriptingObjectPtr enumerator = nullptr;
    // Called on the enumerator; what they throw is logged with
    // contextInstanceID (the owner's ID). Set when it starts.
    const EnumeratorCalls* calls = nullptr;
    // The script component running it; null once stopped. Its
    // delayed resumes read it in place of looking the owner up.
    Object* owner = nullptr;
    // The plain wait for the next frame: ContinueCoroutine, then Release, on
    // this record, with the owner taken from `owner`; a pass runs both in
    // one call (ResumeNextFrames).
    NextFrameWaiter nextFrame;
    int contextInstanceID = 0;
    int refCount = 1;
    ScriptingMethodPtr method = nullptr;    // the method that returned the enumerator; null when started from one
    ListNode<Coroutine> node{this};         // in the owner's coroutine list while running
    Coroutine* waiter = nullptr;            // resumed when this one finishes (holds one reference on it)
    Coroutine* waitingFor = nullptr;
    AsyncOperation* asyncOperation = nullptr;  // one reference held
    ScriptingGCHandle enumeratorHandle = 0; // keeps the enumerator alive; freed when done
    bool managedRef = false;                // a managed Coroutine object refers to this record
    bool done = false;                      // refCount reached 0 and the record is unlinked

    Coroutine();
    ~Coroutine();
    // Records come from slabs of their own (see Coroutine.cpp): records
    // made one after another lie next to each other, wherever the process's
    // other allocations fell. Any thread.
    static void* operator new(size_t size);
    static void operator delete(void* record);
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    // Steps the enumerator until it waits, finishes, throws or is stopped.
    // The caller holds a reference for the whole call.
    static void Run(Coroutine* coroutine);
    // The continuation of every wait: runs the coroutine when `behaviour`
    // still owns it, else logs "Coroutine continue failure".
    static void ContinueCoroutine(Object* behaviour, void* coroutine);
    // ContinueCoroutine for a completed asynchronous operation, after letting it go.
    static void ContinueAfterOperation(Object* behaviour, void* coroutine);
    // Drops one reference (the clean-up of every continuation).
    static void Release(void* coroutine);
    // The last reference is gone: gives up the wait links, the operation and
    // the enumerator, and frees the record unless managed code still holds it.
    static void FreeUnreferenced(Coroutine* coroutine);
    // Unlinks the record from its owner and gives up its wait link.
    static void Stop(Coroutine* coroutine);
    // The managed handle is gone: frees a done record, else unmarks it.
    static void ReleaseFromManaged(Coroutine* coroutine);
    // The managed KyvexEngine.Coroutine for a record (null for null); marks the record.
    static ScriptingObjectPtr Wrap(Coroutine* coroutine);
    // The record a managed KyvexEngine.Coroutine refers to; null for null.
    static Coroutine* FromManaged(ScriptingObjectPtr handle);

    // The calls of the iterator class whose MoveNext and Current these are,
    // made the first time and kept while the process lives, as the methods'
    // native entries are. Any thread.
    static const EnumeratorCalls& CallsFor(ScriptingMethodPtr moveNext, ScriptingMethodPtr current);

    // Records not yet freed, for leak checks.
    static int GetLiveCount();

private:
    // kWaitsWithReference: a plain yield whose next-frame wait the caller
    // queues on the reference the step was called with (only when the
    // caller passes it on).
    enum Next { kWaits, kContinueNow, kWaitsWithReference };
    // Run's body, inline in ContinueCoroutine. With kPassesReference a plain
    // yield returns true for the caller to queue the next wait on its reference.
    template <bool kPassesReference> static bool Step(Coroutine* coroutine);
    // The resume of `nextFrame`: for it and each like waiter after it that
    // the pass has due (a frame's coroutines, one after another),
    // ContinueCoroutine, then Release; a plain yield queues the next wait
    // on the resumed wait's reference instead.
    static void ResumeNextFrames(NextFrameWaiter& first, DelayedCallManager& calls);
    // ResumeNextFrames for one waiter (true: queue the next wait on its reference).
    static bool ResumeNextFrame(NextFrameWaiter& waiter);
    // The resume when the owner no longer carries the wait's ID: the
    // waiter's callback with the object the ID names (ContinueCoroutine
    // logs the failure), then Release; false.
    [[gnu::noinline, gnu::cold]] static bool ResumeWithoutOwner(Coroutine* coroutine);
    // The end of a resume that does not wait for the next frame: Release; false.
    // Both out of line, so the common resume keeps only the record in a register.
    [[gnu::noinline]] static bool ReleaseAfterResume(Coroutine* coroutine);
    static void Continue(Object* behaviour, Coroutine* coroutine);  // ContinueCoroutine's body
    static void DropReference(Coroutine* coroutine);               // Release's body
    static bool MoveNext(Coroutine* coroutine);
    // Logs what the step's MoveNext (else its Current) threw, with the owner's ID as the context.
    [[gnu::noinline, gnu::cold]] static void LogStepException(const Coroutine* coroutine, bool inMoveNext);
    template <bool kPassesReference> static Next ProcessCurrent(Coroutine* coroutine);
    static Next HandleYieldInstruction(Coroutine* coroutine, ScriptingObjectPtr current);
    static void Schedule(Coroutine* coroutine, int mode, float delay);
    static void ScheduleNextFrame(Coroutine* coroutine);  // the plain wait for the next frame
    static Coroutine* OfNextFrame(NextFrameWaiter& waiter);  // the record whose `nextFrame` it is
    static void Finish(Coroutine* coroutine);
};
