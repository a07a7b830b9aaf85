#include "Runtime/Foundation/Init/InitRegistry.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Foundation/Threads/Atomic.h"

namespace
{
// Initialised at compile time (constinit: no constructor runs at load):
// registration happens during static initialisation, possibly before this
// file's own initialisers.
constinit InitCleanupRegistry gRegistry;
} // namespace

void InitCleanupRegistry::Register(InitCallback initialiser, CleanupCallback cleanup, int order, void* userData)
{
  if (m_Count >= kMaxInitCleanupEntries)
  {
    std::fprintf(stderr, "Too many initialisers registered (at most %d)\n", kMaxInitCleanupEntries);
    if (!FatalErrorQuery())
      FatalErrorTrap();
    return;
  }
  m_Entries[m_Count++] = Entry{order, userData, initialiser, cleanup, false};
}

void InitCleanupRegistry::RunInitializers()
{
  std::sort(m_Entries, m_Entries + m_Count, [](const Entry& a, const Entry& b) { return a.order < b.order; });
  // The count is read again after every call: entries an initialiser
  // registers run in this same pass.
  for (int32_t i = 0; i < m_Count; ++i)
  {
    if (m_Entries[i].initialiser == nullptr || m_Entries[i].done)
      continue;
    m_Entries[i].initialiser(m_Entries[i].userData);
    m_Entries[i].done = true;
  }
}

void InitCleanupRegistry::RunCleanups()
{
  for (int32_t i = m_Count - 1; i >= 0; --i)
    if (m_Entries[i].cleanup != nullptr)
      m_Entries[i].cleanup(m_Entries[i].userData);
}

void RegisterInitAndCleanup(InitCallback initialiser, CleanupCallback cleanup, int order, void* userData)
{
  gRegistry.Register(initialiser, cleanup, order, userData);
}

int RegisterInitAndCleanupStatic(int result, InitCallback initialiser, CleanupCallback cleanup, int order,
                                 void* userData)
{
  gRegistry.Register(initialiser, cleanup, order, userData);
  return result;
}

void RunInitializers()
{
  gRegistry.RunInitializers();
}

void RunCleanups()
{
  gRegistry.RunCleanups();
}

int GetInitCleanupEntryCount()
{
  return gRegistry.GetCount();
}
