#include "Runtime/Player/PlayerLoop.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
bool gInPlayerLoop = false;
int gFrameCount = 0;
} // namespace

void PlayerLoop()
{
  if (gInPlayerLoop)
  {
    ErrorString("PlayerLoop called recursively!");
    return;
  }
  gInPlayerLoop = true;
  ProcessDeferredLogs();
  GetMemoryManager().FrameMaintenance(false);
  ++gFrameCount;
  gInPlayerLoop = false;
}

int GetPlayerLoopFrameCount()
{
  return gFrameCount;
}
