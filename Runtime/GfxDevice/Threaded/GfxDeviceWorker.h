#pragma once
// GfxDeviceWorker: owns the real device when device calls are recorded as a
// command stream (GfxCommands.h) and replays them on it. With a render
// thread it runs "KyvexGfxDeviceWorker", which takes the graphics context
// over from the creating thread, reads the main stream and executes every
// command; it answers the client's synchronous commands through the reply
// semaphore, paces presentation (present semaphore), passes CPU fences
// (fence semaphore), snapshots the render thread's statistics and lends the
// context back on request. Without a render thread it starts no thread and
// commands run on the calling thread (RunCommand, PlayDisplayListDirect).
//
// Threading: the run loop, RunCommand and the device run on the render
// thread; WaitFor* and GetStatsSnapshot are the client's, one waiting thread
// per semaphore. Direct display-list playback uses the worker's reader stack
// and is allowed only while the render thread is idle.
// Ownership: the worker owns the real device, the thread and the list
// readers; the main stream belongs to the client. With a thread, destroy the
// worker only after it executed kGfxCmd_Quit: the destructor joins the
// thread, takes the context back and destroys the device on its own thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Foundation/Jobs/CrossThreadStreamBuffer.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/Threaded/ClientGeometryJobs.h"

class GfxThreadableDevice;
class ThreadedDisplayList;

class GfxDeviceWorker
{
public:
  static constexpr int kDefaultMaxDepth = 4; // display lists calling lists, counting the outermost
  static constexpr const char* kThreadName = "KyvexGfxDeviceWorker";

  GfxDeviceWorker(int maxDepth, CrossThreadStreamBuffer* mainStream);
  virtual ~GfxDeviceWorker();
  GfxDeviceWorker(const GfxDeviceWorker&) = delete;
  GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

  // Creates the real device for the renderer and makes the calling thread
  // its render thread; with startThread, hands the context to the worker
  // thread and starts it. Null (and no thread) when no device is made.
  GfxThreadableDevice* Startup(int renderer, bool startThread);

  virtual void ReportUnhandledCommand(int32_t lastID, int32_t id, CrossThreadStreamBuffer& reader);
  virtual int32_t GetThreadProcessor() const { return -1; }
  virtual ThreadPriority GetThreadPriority() const { return kNormalPriority; }
  // Runs commands from the current reader until Quit.
  virtual void RunLoop();

  // Reads and executes one command (waiting for it to be published).
  void RunCommand(CrossThreadStreamBuffer& reader);
  // The address of one data block's bytes, valid until the next release.
  const void* ReadBufferData(CrossThreadStreamBuffer& reader, uint32_t size, bool byPointer);
  void ReleaseScratch();
  // Plays a list to its end on the calling thread.
  void PlayDisplayListDirect(ThreadedDisplayList* list);

  // The client's side.
  void WaitForReply() { m_ReplySemaphore.WaitForSignal(); }
  void WaitForPresent() { m_PresentSemaphore.WaitForSignal(); }
  // Waits until the fence has passed; returns at once for a passed fence.
  void WaitForCPUFence(int32_t fence);
  void GetStatsSnapshot(GfxDeviceStats& destination);

  GfxThreadableDevice* GetRealDevice() const { return m_RealDevice; }
  const Thread* GetThread() const { return m_Thread.get(); }
  CrossThreadStreamBuffer& GetCurrentReader() const { return *m_CurrentReader; }
  int32_t GetDepth() const { return m_Depth; }
  int32_t GetCompletedFences() const { return m_CompletedFences.load(std::memory_order_acquire); }
  size_t GetScratchCapacity() const { return m_Scratch.capacity(); }
  bool IsQuitting() const { return m_Quit; }
  // The ID of the command any worker executed last.
  static int32_t GetLastCommandID() { return s_LastCommandID.load(std::memory_order_relaxed); }

  // Executes one command's payload (defined per command of the table).
  template <uint32_t ID>
  void Execute(CrossThreadStreamBuffer& reader);

private:
  static void* ThreadEntry(void* worker);
  void PushDisplayList(ThreadedDisplayList* list);
  void Reply() { m_ReplySemaphore.Signal(); }
  template <class Proxy, class Begin, class End>
  void WriteIntoBuffer(CrossThreadStreamBuffer& reader, Begin begin, End end, const char* caller);

  std::vector<uint8_t> m_Scratch; // streamed data blocks
  ClientGeometryJobs m_GeometryJobs;
  Semaphore m_PresentSemaphore;
  Semaphore m_FenceSemaphore;
  Semaphore m_ReplySemaphore;
  Mutex m_StatsMutex;
  GfxDeviceStats m_StatsSnapshot; // guarded by m_StatsMutex
  GfxThreadableDevice* m_RealDevice = nullptr;
  std::unique_ptr<Thread> m_Thread; // null without a render thread
  CrossThreadStreamBuffer* m_CurrentReader;
  CrossThreadStreamBuffer* m_MainStream;
  std::vector<std::unique_ptr<CrossThreadStreamBuffer>> m_ListReaders; // one per level
  std::vector<ThreadedDisplayList*> m_ActiveLists;                      // one reference each
  int32_t m_Depth = 0;
  int32_t m_MaxDepth;
  std::atomic<int32_t> m_CompletedFences{0};
  bool m_Quit = false;
  static inline std::atomic<int32_t> s_LastCommandID{0};
};
