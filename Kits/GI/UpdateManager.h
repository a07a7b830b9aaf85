#pragma once
// The update manager: the host's one handle on the solver. It holds the
// systems, probe sets, cube maps, lights and environments, each keyed by
// its GUID, takes changes as queued commands and runs one solve step per
// Update.
//
// UpdateManager runs each command at once, on the calling thread.
// ThreadedUpdateManager runs them on a worker thread of its own, in queue
// order; Flush returns once every command queued before it has run. Update
// first flushes, then spreads the solve step over the properties' thread
// group (on the calling thread when there is none) and waits for it.
//
// A solve step solves every object that is dirty or whose update counter
// asks for it (-1: every step; n > 0: n more steps). A system's texel is
// ambient x albedo + emission: the mean radiance of the system's
// environment times the albedo texel under it (albedo size is half the
// output size each way), plus the decoded emission texel; it is written as
// 8-bit RGBM (range kOutputRgbmRange) into every bound output, row by row
// at the output's pitch. A probe set writes, per probe, the environment's
// first-order harmonics (Environment.h). A cube map gets the environment's
// radiance per face texel as RGBM and is committed. Objects whose
// environment GUID names no environment see black. Lights are kept but not
// solved: this solver covers the environment only.
//
// Allocation failures never leave half-made objects: Allocate* answers
// null, the queuing operations answer false and queue nothing.
//
// Threading: every operation is called from one host thread (the main
// thread); commands run on the worker thread, solve tasks on the thread
// group's threads while Update waits.
// Ownership: objects from Allocate* are the manager's; an allocated object
// that was never added is freed by Remove* (or ReleaseProbeSet) or at
// Release. The thread group of the properties belongs to the manager from
// construction on and is released with it. Release frees the manager.
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "Kits/GI/Commands.h"
#include "Kits/GI/Environment.h"
#include "Kits/GI/GpuTexture.h"
#include "Kits/GI/Systems.h"
#include "Kits/GI/ThreadGroup.h"

namespace kgi
{
constexpr int32_t kOutputFormatRgbm8 = 6;

struct UpdateManagerProperties
{
  IGpuTextureAllocator* textureAllocator = nullptr; // may be null: no cube maps
  int32_t irradianceOutputFormat = kOutputFormatRgbm8; // only RGBM8 is written
  int32_t cubemapOutputFormat = kOutputFormatRgbm8;
  int32_t outputFormatByteOrder = 1; // ByteOrder (Rgbm.h)
  int32_t solveType = 0;
  IThreadGroup* threadGroup = nullptr;
  int32_t workerThreadAffinity = -1;
};

class UpdateManager
{
public:
  explicit UpdateManager(const UpdateManagerProperties& properties);
  virtual ~UpdateManager();
  UpdateManager(const UpdateManager&) = delete;
  UpdateManager& operator=(const UpdateManager&) = delete;

  // Stops the worker and frees the manager and everything it holds.
  void Release();

  // A system from its precomputed records (kept by the host while the
  // system lives); binds output 0, and 1 when the core is directional.
  // Null when the records do not match, the GUID is taken, or memory fails.
  BaseSystem* AllocateSystem(const SystemCore* core, const InputWorkspace* inputWorkspace, const void* visibility,
                             uint32_t flags);
  bool AddSystem(BaseSystem* system);
  bool RemoveSystem(const Guid& guid);

  // output: probeCount x coefficients x 3 floats of the host's.
  BaseProbeSet* AllocateProbeSet(const ProbeSetCore* core, int32_t coefficients, float* output);
  bool AddProbeSet(BaseProbeSet* probeSet);
  bool RemoveProbeSet(const Guid& guid);
  // Frees a probe set that was allocated but never added.
  void ReleaseProbeSet(BaseProbeSet* probeSet);

  // Creates the cube map's texture now (through the allocator) and queues it.
  bool AddCubeMap(const Guid& guid, int32_t edge, const Guid& environment);
  bool RemoveCubeMap(const Guid& guid);

  bool UpdateLight(const Guid& guid, const InputLight& light, const LightOptions& options);
  bool RemoveLight(const Guid& guid);
  // Copies the values now. Objects using the environment become dirty.
  bool UpdateEnvironment(const EnvironmentInfo& info);
  bool RemoveEnvironment(const Guid& guid);

  bool MarkAllDirty(); // systems, probe sets and cube maps
  bool SetAllUpdateCounters(int32_t counter);
  bool SetWorkerProperties(const WorkerProperties& properties);

  template<class Object, class Value>
  bool SetParameter(const Guid& target, void (Object::*setter)(const Value&), const Value& value)
  {
    return Count("SetParameterCommand",
                 EnqueueCommand(New<SetParameterCommand<Object, Value>>("SetParameterCommand", target, setter, value)));
  }
  // Takes ownership; false for null.
  bool EnqueueCommand(Command* command);

  // Returns once every command queued before it has run.
  void Flush();
  void Update();
  // Runs what is queued, stops the worker and the thread group's threads;
  // later commands run at once and steps on the calling thread.
  virtual void StopWorker();

  // What the added objects are (after a Flush; the host's thread only).
  BaseSystem* FindSystem(const Guid& guid);
  BaseProbeSet* FindProbeSet(const Guid& guid);
  CubeMap* FindCubeMap(const Guid& guid);
  bool HasLight(const Guid& guid);
  bool HasEnvironment(const Guid& guid);
  size_t GetSystemCount();
  size_t GetProbeSetCount();
  WorkerProperties GetWorkerProperties();
  const UpdateManagerProperties& GetProperties() const { return m_Properties; }
  // The host's traffic so far: commands queued under a name (the queuing
  // operations' own, "SetParameterCommand" for parameters) and flushes
  // (Update's own included).
  uint64_t GetCommandCount(const std::string& what) const;
  const std::map<std::string, uint64_t>& GetCommandCounts() const { return m_CommandCounts; }
  uint64_t GetFlushCount() const { return m_FlushCount; }

protected:
  // Waits for the queue; the base runs commands at once and has none.
  virtual void WaitForCommands() {}
  // The system object for a core; hosts override it to make their own
  // CpuSystem kind (allocated with the kit allocator).
  virtual CpuSystem* CreateSystem(const SystemCore& core, const InputWorkspace& inputWorkspace,
                                  const void* visibility);
  // Hands a command over; the base runs it at once.
  virtual void Submit(Command* command);
  void Run(Command* command);

private:
  template<class Function>
  bool Queue(const char* what, Function&& function);
  template<class T>
  bool AddAllocated(std::map<Guid, T*>& unadded, std::map<Guid, T*> UpdateManager::*added,
                    const SolvedObject* object, const char* what);
  template<class T>
  bool RemoveByGuid(std::map<Guid, T*>& unadded, std::set<Guid>& guids, std::map<Guid, T*> UpdateManager::*added,
                    const Guid& guid, const char* what);
  template<class Function>
  void ForEachSolvedObject(Function function);
  bool Count(const char* what, bool queued);
  void MarkUsersDirty(const Guid& environment);
  void SolveStep();
  void DestroyAll();

  UpdateManagerProperties m_Properties;
  bool m_ThreadsStarted = false;
  std::map<std::string, uint64_t> m_CommandCounts; // host thread only
  uint64_t m_FlushCount = 0;

  // The host thread's book of GUIDs: allocated-and-unadded objects and
  // every GUID in use, so that duplicates are refused without waiting.
  std::map<Guid, CpuSystem*> m_UnaddedSystems;
  std::map<Guid, BaseProbeSet*> m_UnaddedProbeSets;
  std::map<Guid, CubeMap*> m_UnaddedCubeMaps;
  std::set<Guid> m_SystemGuids, m_ProbeSetGuids, m_CubeMapGuids;

  // The solver's state: touched only under m_StateLock.
  std::mutex m_StateLock;
  struct Light
  {
    InputLight light;
    LightOptions options;
  };
  std::map<Guid, CpuSystem*> m_Systems;
  std::map<Guid, BaseProbeSet*> m_ProbeSets;
  std::map<Guid, CubeMap*> m_CubeMaps;
  std::map<Guid, Light> m_Lights;
  std::map<Guid, Environment> m_Environments;
  WorkerProperties m_WorkerProperties;

  template<class Object>
  friend Object* FindAddedObject(UpdateManager& manager, const Guid& guid);
};

class ThreadedUpdateManager : public UpdateManager
{
public:
  explicit ThreadedUpdateManager(const UpdateManagerProperties& properties);
  ~ThreadedUpdateManager() override;

  void StopWorker() override;

protected:
  void WaitForCommands() override;
  void Submit(Command* command) override;

private:
  void WorkerLoop();
  void Stop();

  std::mutex m_QueueLock;
  std::condition_variable m_Changed;
  std::deque<Command*> m_Queue;
  bool m_Executing = false;
  bool m_Stopping = false;
  bool m_Running = false;
  std::thread m_Worker;
};
} // namespace kgi
