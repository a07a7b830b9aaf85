// The player's entry point: starts the runtime, runs the requested number
// of frames, cleans up and reports what it did.
//   kyvex-player [--frames N]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/RuntimeInitialize.h"

namespace
{
constexpr int kDefaultFrames = 1;

// Answers false (after printing why) for an unusable command line.
bool ParseFrameCount(int argc, char** argv, int* frames)
{
  *frames = kDefaultFrames;
  for (int i = 1; i < argc; ++i)
  {
    if (std::strcmp(argv[i], "--frames") != 0)
    {
      std::fprintf(stderr, "Unknown argument '%s'. Usage: kyvex-player [--frames N]\n", argv[i]);
      return false;
    }
    char* end = nullptr;
    long value = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : -1;
    if (end == nullptr || *end != '\0' || value < 0 || value > 1000000)
    {
      std::fprintf(stderr, "--frames needs a count between 0 and 1000000\n");
      return false;
    }
    *frames = static_cast<int>(value);
    ++i;
  }
  return true;
}
} // namespace

int main(int argc, char** argv)
{
  int frames;
  if (!ParseFrameCount(argc, argv, &frames))
    return 2;

  RuntimeInitialize();
  SetupCommandLine(argc, argv);
  MemoryManager& memory = GetMemoryManager();
  ConsolePrintf("Runtime initialised: memory manager with %d allocators, %d initialisers run\n",
                memory.GetAllocatorCount(), GetInitCleanupEntryCount());

  for (int frame = 0; frame < frames; ++frame)
    PlayerLoop();
  ConsolePrintf("Ran %d frames\n", GetPlayerLoopFrameCount());

  RuntimeCleanup();
  ConsolePrintf("Runtime cleaned up\n");
  return 0;
}
