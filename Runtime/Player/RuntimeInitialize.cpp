/*
 * Brings the process-wide runtime up and down in mirrored order, with one flag making repeated
 * calls harmless no-ops.
 */
#include "Runtime/Player/RuntimeInitialize.h"

#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
bool gRuntimeInitialized = false;

void DestroyFileSystemRegistry()
{
  if (FileSystem* fileSystem = GetFileSystem())
    fileSystem->SetCurrentDirectory("");
  DestroyFileSystem();
}
} // namespace

bool RuntimeInitialize()
{
  if (gRuntimeInitialized)
    return false;
  // Set before the work, so a nested call from an initialiser returns false.
  gRuntimeInitialized = true;
  Thread::SetCurrentThreadAsMainThread();
  InitializeMemory();
  CreateFileSystem();
  RunInitializers();
  return true;
}

void RuntimeCleanup()
{
  if (!gRuntimeInitialized)
    return;
  RunCleanups();
  CleanupLogging();
  DestroyFileSystemRegistry();
  GetMemoryManager().FrameMaintenance(true);
  // Memory goes last, since the steps above may still free allocations.
  CleanupMemory();
  gRuntimeInitialized = false;
}

bool IsRuntimeInitialized()
{
  return gRuntimeInitialized;
}
