// Allocate+free of 16..256-byte blocks: the default label and the temporary
// stack against the system heap (glibc malloc/free) and mimalloc in the same
// run. Each iteration takes a batch of blocks of mixed sizes and frees them
// in reverse order.
//
// mimalloc is opened privately (RTLD_LOCAL): linked normally, its exported
// malloc would replace glibc's for the whole process, baseline included.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <dlfcn.h>

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
constexpr int kBatch = 32;

size_t SizeOf(int i)
{
  return 16 + static_cast<size_t>((i * 7) % 16) * 16; // 16..256
}

template <class Allocate, class Free>
void RunBatches(benchmark::State& state, Allocate allocate, Free release)
{
  void* blocks[kBatch];
  for (auto _ : state)
  {
    for (int i = 0; i < kBatch; ++i)
      blocks[i] = allocate(SizeOf(i));
    benchmark::DoNotOptimize(blocks);
    for (int i = kBatch - 1; i >= 0; --i)
      release(blocks[i]);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void Malloc(benchmark::State& state)
{
  RunBatches(state, [](size_t size) { return std::malloc(size); }, [](void* p) { std::free(p); });
}

struct Mimalloc
{
  void* (*allocate)(size_t) = nullptr;
  void (*release)(void*) = nullptr;

  Mimalloc()
  {
    if (void* library = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL))
    {
      allocate = reinterpret_cast<void* (*)(size_t)>(dlsym(library, "mi_malloc"));
      release = reinterpret_cast<void (*)(void*)>(dlsym(library, "mi_free"));
    }
  }
};

const Mimalloc& GetMimalloc()
{
  static const Mimalloc mimalloc;
  return mimalloc;
}

void MimallocBaseline(benchmark::State& state)
{
  const Mimalloc& mimalloc = GetMimalloc();
  if (mimalloc.allocate == nullptr || mimalloc.release == nullptr)
  {
    state.SkipWithError("libmimalloc.so.2 not found");
    return;
  }
  RunBatches(state, mimalloc.allocate, mimalloc.release);
}

void DefaultLabel(benchmark::State& state)
{
  RunBatches(
      state, [](size_t size) { return AllocateMemory(size, 16, kMemDefault, 0, __FILE__, __LINE__); },
      [](void* p) { FreeMemory(p, kMemDefault); });
}

void TempAlloc(benchmark::State& state)
{
  RunBatches(
      state, [](size_t size) { return AllocateMemory(size, 16, kMemTempAlloc, 0, __FILE__, __LINE__); },
      [](void* p) { FreeMemory(p, kMemTempAlloc); });
}
} // namespace

BENCHMARK(Malloc);
BENCHMARK(MimallocBaseline);
BENCHMARK(DefaultLabel);
BENCHMARK(Malloc)->Threads(4);
BENCHMARK(MimallocBaseline)->Threads(4);
BENCHMARK(DefaultLabel)->Threads(4);
BENCHMARK(TempAlloc); // the main thread's stack

int main(int argc, char** argv)
{
  Thread::SetCurrentThreadAsMainThread();
  InitializeMemory();
  RunInitializers();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RunCleanups();
  CleanupMemory();
  return 0;
}
