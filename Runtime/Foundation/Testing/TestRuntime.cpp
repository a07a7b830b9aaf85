/*
 * Brings the runtime up and down around the tests: memory is set up before the initialisers run
 * and is cleaned up last.
 */
#include "Runtime/Foundation/Testing/TestRuntime.h"

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"

void StartTestRuntime()
{
  Thread::SetCurrentThreadAsMainThread();
  InitializeMemory();
  RunInitializers();
}

void StopTestRuntime()
{
  RunCleanups();
  CleanupLogging();
  GetMemoryManager().FrameMaintenance(true);
  CleanupMemory();
}
