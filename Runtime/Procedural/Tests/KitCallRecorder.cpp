/*
 * Puts a recording layer between callers and the procedural kit. With the linker's symbol
 * wrapping, a call to one of these kit functions lands in its __wrap_ twin, which notes some
 * arguments in the shared recorder and then passes the call on unchanged to __real_, returning the
 * kit's own result. The recorder's mutex is released before the kit runs, so a long kit call does
 * not block a test that reads or clears the records.
 */
#include "Runtime/Procedural/Tests/KitCallRecorder.h"

#include <chrono>
#include <thread>

#include "Kits/Procedural/Procedural.h"

KitCallRecorder& GetKitCalls()
{
  static KitCallRecorder recorder;
  return recorder;
}

extern "C" {
unsigned int __real_substanceHandleSetInput(SubstanceHandle*, unsigned int, unsigned int, unsigned int, const void*,
                                            void*);
unsigned int __wrap_substanceHandleSetInput(SubstanceHandle* handle, unsigned int flags, unsigned int index,
                                            unsigned int type, const void* value, void* reserved)
{
  {
    std::lock_guard lock(GetKitCalls().mutex);
    GetKitCalls().setInputs.push_back({flags, index, type});
  }
  return __real_substanceHandleSetInput(handle, flags, index, type, value, reserved);
}
unsigned int __real_substanceHandleSetResources(SubstanceHandle*, unsigned int, const SubstanceHardResources*, void*,
                                                unsigned int);
unsigned int __wrap_substanceHandleSetResources(SubstanceHandle* handle, unsigned int flags,
                                                const SubstanceHardResources* resources, void* reserved,
                                                unsigned int count)
{
  {
    std::lock_guard lock(GetKitCalls().mutex);
    GetKitCalls().budgets.push_back(resources->systemMemoryBudget);
  }
  return __real_substanceHandleSetResources(handle, flags, resources, reserved, count);
}
unsigned int __real_substanceHandleCompute(SubstanceHandle*, unsigned int);
unsigned int __wrap_substanceHandleCompute(SubstanceHandle* handle, unsigned int flags)
{
  {
    std::lock_guard lock(GetKitCalls().mutex);
    ++GetKitCalls().computes;
  }
  // Waits after counting and outside the lock, so a test can see that a compute has been reached
  // while it is held back. The calling thread stays here until the test sets holdComputes to
  // false.
  while (GetKitCalls().holdComputes.load())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return __real_substanceHandleCompute(handle, flags);
}
unsigned int __real_substanceHandleQueueOutputs(SubstanceHandle*, unsigned int, const unsigned int*, unsigned int,
                                                void*);
unsigned int __wrap_substanceHandleQueueOutputs(SubstanceHandle* handle, unsigned int flags, const unsigned int* uids,
                                                unsigned int count, void* reserved)
{
  if (flags == 2)
  {
    std::lock_guard lock(GetKitCalls().mutex);
    // Copies the UIDs, because the caller's array need not outlive the call.
    GetKitCalls().queued.emplace_back(uids, uids + count);
  }
  return __real_substanceHandleQueueOutputs(handle, flags, uids, count, reserved);
}
}
