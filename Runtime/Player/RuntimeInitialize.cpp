#include "Runtime/Player/RuntimeInitialize.h"

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"

// The file-system registry belongs to the file layer; the player links it
// when that layer is part of the build.
#if __has_include("Runtime/Files/VFS/FileSystem.h")
#include "Runtime/Files/VFS/FileSystem.h"
#define KYVEX_HAS_FILE_SYSTEM 1
#endif

namespace
{
bool gRuntimeInitialized = false;

void CreateFileSystemRegistry()
{
#if KYVEX_HAS_FILE_SYSTEM
  CreateFileSystem();
#endif
}

void DestroyFileSystemRegistry()
{
#if KYVEX_HAS_FILE_SYSTEM
  if (FileSystem* fileSystem = GetFileSystem())
    fileSystem->SetCurrentDirectory("");
  DestroyFileSystem();
#endif
}
} // namespace

bool RuntimeInitialize()
{
  if (gRuntimeInitialized)
    return false;
  gRuntimeInitialized = true;
  Thread::SetCurrentThreadAsMainThread();
  InitializeMemory();
  CreateFileSystemRegistry();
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
  CleanupMemory();
  gRuntimeInitialized = false;
}

bool IsRuntimeInitialized()
{
  return gRuntimeInitialized;
}
