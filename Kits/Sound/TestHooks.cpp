/*
 * Keeps a table of operations due to fail, keyed by name, for the kit's operations to consult on
 * entry. A mutex guards the table, and an atomic flag written under it tells callers whether
 * looking is worth a lock.
 */
#include "Kits/Sound/TestHooks.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace ksound {
namespace {

struct InjectedFailure
{
  Result result = OK;
  int remaining = 0;   // <= 0: every call
};

std::mutex gFailureMutex;
std::map<std::string, InjectedFailure> gFailures;   // under gFailureMutex
std::atomic<bool> gAnyFailure{false};

}  // namespace

void InjectFailure(const char* operation, Result result, int times)
{
  std::lock_guard<std::mutex> guard(gFailureMutex);
  gFailures[operation] = InjectedFailure{result, times};
  gAnyFailure = true;
}

void ClearInjectedFailures()
{
  std::lock_guard<std::mutex> guard(gFailureMutex);
  gFailures.clear();
  gAnyFailure = false;
}

Result TakeInjectedFailure(const char* operation)
{
  if (!gAnyFailure.load(std::memory_order_relaxed))
    return OK;
  std::lock_guard<std::mutex> guard(gFailureMutex);
  auto found = gFailures.find(operation);
  if (found == gFailures.end())
    return OK;
  Result result = found->second.result;
  // A count of 2 drops to 1, then to 0, which erases the entry; a starting count of 0 or less is
  // never decremented, so that entry stays until cleared or replaced.
  if (found->second.remaining > 0 && --found->second.remaining == 0)
    gFailures.erase(found);
  gAnyFailure = !gFailures.empty();
  return result;
}

}  // namespace ksound
