#pragma once
// GC handles, the application domain, thread attachment and collections.
//
// A thread must be attached to the runtime before it touches managed
// objects; the main thread is attached when the runtime starts. Callbacks
// that arrive on threads the engine does not own use the counted
// attachment: at most four such threads at a time.
#include "Runtime/Foundation/Types/ScriptingTypes.h"

// Strong, pinned handle; keeps the object alive until freed.
ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr object);
// Weak handle: does not keep the object alive; its target becomes null once
// the object is collected.
ScriptingGCHandle ScriptingGCHandleNewWeak(ScriptingObjectPtr object);
// Frees the handle; 0 and handles of an invalid kind are ignored.
void ScriptingGCHandleFree(ScriptingGCHandle handle);
// The handle's object; null for an invalid or freed handle.
ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle handle);

// The current domain; null on a thread that is not attached.
ScriptingDomainPtr ScriptingGetDomain();
// The root domain the runtime started with; null before it started.
ScriptingDomainPtr ScriptingGetRootDomain();
// The calling thread's runtime thread object; null when not attached.
ScriptingThreadPtr ScriptingThreadCurrent();
// Attaches the calling thread; null (and an error logged) when the collector
// cannot take it (it still holds the record of an ended thread that had the
// same identity).
ScriptingThreadPtr ScriptingThreadAttach(ScriptingDomainPtr domain);
void ScriptingThreadDetach(ScriptingThreadPtr thread);

// Counted attachment: the first call on a thread attaches it, later calls
// count; null (and nothing done) when four other threads hold entries or the
// thread cannot be attached, in which case the caller must skip its managed
// work. Guarded by its own mutex.
ScriptingThreadPtr ScriptingAttachThreadCounted(ScriptingDomainPtr domain);
// Undoes one counted attach; the last one detaches. False when the thread holds no entry.
bool ScriptingDetachThreadCounted();

int ScriptingGCMaxGeneration();
void ScriptingGCCollect(int generation);
