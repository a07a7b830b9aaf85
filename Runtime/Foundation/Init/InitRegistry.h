#pragma once
// The initialisation registry: engine files set up their process-wide
// objects without depending on the order of static construction. A file's
// static initialiser records an initialiser/clean-up pair with an order;
// the runtime start-up runs all initialisers once, by ascending order, after
// the memory manager exists; the runtime clean-up runs clean-ups in reverse.
//
//   static int sRegistered = RegisterInitAndCleanupStatic(0, &InitFoo, &CleanupFoo, 0, nullptr);
//
// Threading: registration during static initialisation; running and
// cleaning on the main thread. No locks.
#include <cstdint>

typedef void (*InitCallback)(void* userData);
typedef void (*CleanupCallback)(void* userData);

constexpr int kMaxInitCleanupEntries = 350;

// A fixed table of initialiser/clean-up pairs. The process has one, used
// through the free functions below; it is a class so that its ordering
// rules can be exercised on a private instance.
class InitCleanupRegistry
{
public:
  void Register(InitCallback initialiser, CleanupCallback cleanup, int order, void* userData);
  void RunInitializers();
  void RunCleanups();
  int GetCount() const { return m_Count; }

private:
  struct Entry
  {
    int32_t order;
    void* userData;
    InitCallback initialiser; // may be null
    CleanupCallback cleanup;  // may be null
    bool done;                // the initialiser ran
  };
  int32_t m_Count = 0;
  Entry m_Entries[kMaxInitCleanupEntries] = {};
};

// Appends an entry; the 351st stops the process (a build-time limit).
void RegisterInitAndCleanup(InitCallback initialiser, CleanupCallback cleanup, int order, void* userData);
// The same, returning `result` so it can initialise a static variable.
int RegisterInitAndCleanupStatic(int result, InitCallback initialiser, CleanupCallback cleanup, int order,
                                 void* userData);

// Runs every initialiser not run yet, sorted by order. Entries registered by
// an initialiser run in the same pass, after the existing ones.
void RunInitializers();
// Runs every clean-up, last entry first (whether or not its initialiser ran).
void RunCleanups();

int GetInitCleanupEntryCount();
