#include "Runtime/Foundation/Init/InitRegistry.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Foundation/Threads/Atomic.h"

namespace
{
struct InitCleanupEntry
{
  int32_t order;
  void* userData;
  InitCallback initialiser; // may be null
  CleanupCallback cleanup;  // may be null
  bool done;                // the initialiser ran
};

// Zero at load: registration happens during static initialisation, before
// any constructor of this file could run.
struct InitCleanupRegistry
{
  int32_t count;
  InitCleanupEntry entries[kMaxInitCleanupEntries];
} gRegistry;
} // namespace

void RegisterInitAndCleanup(InitCallback initialiser, CleanupCallback cleanup, int order, void* userData)
{
  if (gRegistry.count >= kMaxInitCleanupEntries)
  {
    std::fprintf(stderr, "Too many initialisers registered (at most %d)\n", kMaxInitCleanupEntries);
    if (!FatalErrorQuery())
      FatalErrorTrap();
    return;
  }
  gRegistry.entries[gRegistry.count++] = InitCleanupEntry{order, userData, initialiser, cleanup, false};
}

int RegisterInitAndCleanupStatic(int result, InitCallback initialiser, CleanupCallback cleanup, int order,
                                 void* userData)
{
  RegisterInitAndCleanup(initialiser, cleanup, order, userData);
  return result;
}

void RunInitializers()
{
  std::sort(gRegistry.entries, gRegistry.entries + gRegistry.count,
            [](const InitCleanupEntry& a, const InitCleanupEntry& b) { return a.order < b.order; });
  // The count is read again after every call: entries an initialiser
  // registers run in this same pass.
  for (int32_t i = 0; i < gRegistry.count; ++i)
  {
    InitCleanupEntry& entry = gRegistry.entries[i];
    if (entry.initialiser == nullptr || entry.done)
      continue;
    entry.initialiser(entry.userData);
    gRegistry.entries[i].done = true;
  }
}

void RunCleanups()
{
  for (int32_t i = gRegistry.count - 1; i >= 0; --i)
  {
    const InitCleanupEntry& entry = gRegistry.entries[i];
    if (entry.cleanup != nullptr)
      entry.cleanup(entry.userData);
  }
}

int GetInitCleanupEntryCount()
{
  return gRegistry.count;
}
