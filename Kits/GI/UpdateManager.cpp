/*
 * Turns host calls into commands that change the manager's state, and solves the objects that need
 * it on Update. Allocate calls build objects in the unadded maps and reserve their GUIDs; the Add,
 * Remove and settings calls queue commands, which run under m_StateLock. UpdateManager runs a
 * command at once on the calling thread, while ThreadedUpdateManager hands it to one worker in
 * first-in, first-out order. The unadded maps and GUID sets are used outside that lock, so the
 * calls that touch them must not overlap. Update waits for the queued commands before it solves.
 */
#include "Kits/GI/UpdateManager.h"

#include <vector>

#include "Kits/GI/Solver.h"

namespace kgi
{
// Takes no lock, so the caller must hold m_StateLock. A system whose add command has not run yet
// is not found.
template<>
BaseSystem* FindAddedObject<BaseSystem>(UpdateManager& manager, const Guid& guid)
{
  auto found = manager.m_Systems.find(guid);
  return found == manager.m_Systems.end() ? nullptr : found->second;
}

template<>
BaseProbeSet* FindAddedObject<BaseProbeSet>(UpdateManager& manager, const Guid& guid)
{
  auto found = manager.m_ProbeSets.find(guid);
  return found == manager.m_ProbeSets.end() ? nullptr : found->second;
}

namespace
{
// Unlinks the entry and passes ownership of the object to the caller. An unknown GUID gives null,
// which Delete ignores.
template<class Map>
typename Map::mapped_type Take(Map& map, const Guid& guid)
{
  auto found = map.find(guid);
  if (found == map.end())
    return nullptr;
  auto object = found->second;
  map.erase(found);
  return object;
}

template<class Map, class Function>
void ForEachObject(Map& map, Function function)
{
  for (auto& entry : map)
    function(*entry.second);
}
} // namespace

UpdateManager::UpdateManager(const UpdateManagerProperties& properties) : m_Properties(properties)
{
  if (m_Properties.threadGroup != nullptr)
  {
    m_Properties.threadGroup->StartThreads();
    // Records that a StopThreads call is owed. StopWorker clears it, so the destructor does not
    // stop the threads a second time.
    m_ThreadsStarted = true;
  }
}

UpdateManager::~UpdateManager()
{
  DestroyAll();
  if (m_Properties.threadGroup != nullptr)
  {
    if (m_ThreadsStarted)
      m_Properties.threadGroup->StopThreads();
    // The group is released even when StopWorker has already stopped its threads.
    m_Properties.threadGroup->Release();
  }
}

void UpdateManager::Release()
{
  // Stopping comes before destruction: in a ThreadedUpdateManager the worker still runs commands
  // against the maps that the destructors tear down.
  StopWorker();
  Delete(this);
}

// Once AddAllocated has returned, an object is no longer in its unadded map, so no pointer is
// deleted twice here. No lock is taken, so no command may be running.
void UpdateManager::DestroyAll()
{
  for (auto& entry : m_UnaddedSystems)
    Delete(entry.second);
  for (auto& entry : m_UnaddedProbeSets)
    Delete(entry.second);
  for (auto& entry : m_UnaddedCubeMaps)
    Delete(entry.second);
  for (auto& entry : m_Systems)
    Delete(entry.second);
  for (auto& entry : m_ProbeSets)
    Delete(entry.second);
  for (auto& entry : m_CubeMaps)
    Delete(entry.second);
  m_UnaddedSystems.clear();
  m_UnaddedProbeSets.clear();
  m_UnaddedCubeMaps.clear();
  m_Systems.clear();
  m_ProbeSets.clear();
  m_CubeMaps.clear();
}

// Wraps the callable in a command allocated and counted under the same name. False means the
// allocation failed and nothing was queued. Callables must capture by value, because a worker may
// run them after the calling function has returned.
template<class Function>
bool UpdateManager::Queue(const char* what, Function&& function)
{
  return Count(what, EnqueueCommand(New<FunctionCommand<std::decay_t<Function>>>(what, std::forward<Function>(function))));
}

// Counts accepted commands, not attempts: two queued and one failed allocation under the same name
// give 2.
bool UpdateManager::Count(const char* what, bool queued)
{
  if (queued)
    ++m_CommandCounts[what];
  return queued;
}

uint64_t UpdateManager::GetCommandCount(const std::string& what) const
{
  auto found = m_CommandCounts.find(what);
  return found == m_CommandCounts.end() ? 0 : found->second;
}

void UpdateManager::Flush()
{
  ++m_FlushCount;
  WaitForCommands();
}

// Takes ownership of the command. Null is what New returns when memory runs out, so it is reported
// as a failure here and callers need no check of their own.
bool UpdateManager::EnqueueCommand(Command* command)
{
  if (command == nullptr)
    return false;
  Submit(command);
  return true;
}

void UpdateManager::Submit(Command* command) { Run(command); }

void UpdateManager::Run(Command* command)
{
  {
    // Commands must not call members that take m_StateLock themselves, such as FindSystem, because
    // a std::mutex cannot be locked twice by one thread.
    std::lock_guard<std::mutex> lock(m_StateLock);
    command->Execute(*this);
  }
  // Deleted after the lock is released, so freeing captured data, such as an environment, does not
  // keep others waiting for the state.
  Delete(command);
}

CpuSystem* UpdateManager::CreateSystem(const SystemCore& core, const InputWorkspace& inputWorkspace,
                                       const void* visibility)
{
  return New<CpuSystem>("CpuSystem", core, inputWorkspace, visibility);
}

// The new system takes part in solving only after AddSystem. Both inputs must carry the same
// system GUID; a zero width or height is accepted, a negative one is not.
BaseSystem* UpdateManager::AllocateSystem(const SystemCore* core, const InputWorkspace* inputWorkspace,
                                          const void* visibility, uint32_t flags)
{
  if (core == nullptr || inputWorkspace == nullptr || visibility == nullptr)
    return nullptr;
  const Guid guid = core->header.system;
  // The set covers unadded, queued and added systems alike, so a duplicate is caught even while
  // the first add still waits in the queue.
  if (inputWorkspace->header.system != guid || core->header.outputWidth < 0 || core->header.outputHeight < 0 ||
      m_SystemGuids.count(guid) != 0)
    return nullptr;
  CpuSystem* system = CreateSystem(*core, *inputWorkspace, visibility);
  if (system == nullptr)
    return nullptr;
  const bool directional = (core->header.flags & kSystemCoreDirectional) != 0;
  // Output 1 is bound only for a directional core. The system is not registered yet, so on failure
  // deleting it is enough and the GUID stays free.
  if (!system->BindOutput(0) || (directional && !system->BindOutput(1)))
  {
    Delete(system);
    return nullptr;
  }
  m_UnaddedSystems[guid] = system;
  m_SystemGuids.insert(guid);
  return system;
}

// Moves an object from its unadded map to the added map given by the member pointer. Comparing the
// address as well as the GUID refuses an object that was already added or belongs to another
// manager.
template<class T>
bool UpdateManager::AddAllocated(std::map<Guid, T*>& unadded, std::map<Guid, T*> UpdateManager::*added,
                                 const SolvedObject* object, const char* what)
{
  if (object == nullptr)
    return false;
  auto found = unadded.find(object->GetGuid());
  if (found == unadded.end() || found->second != object)
    return false;
  T* typed = found->second;
  if (!Queue(what, [typed, added](UpdateManager& manager) { (manager.*added)[typed->GetGuid()] = typed; }))
    return false;
  // Erased only once the command is queued, so after a failure the object is still unadded and the
  // add can be tried again.
  unadded.erase(found);
  return true;
}

// An unadded object is unknown to the commands and is deleted on the spot; any other is deleted by
// a command, which runs after the one that added it. An unknown GUID counts as success.
template<class T>
bool UpdateManager::RemoveByGuid(std::map<Guid, T*>& unadded, std::set<Guid>& guids,
                                 std::map<Guid, T*> UpdateManager::*added, const Guid& guid, const char* what)
{
  if (T* object = Take(unadded, guid))
  {
    Delete(object);
    guids.erase(guid);
    return true;
  }
  if (guids.count(guid) == 0)
    return true;
  if (!Queue(what, [guid, added](UpdateManager& manager) { Delete(Take(manager.*added, guid)); }))
    return false;
  // The GUID is free as soon as the removal is queued. If the host removes G, then allocates and
  // adds a new G, the new add runs behind the removal and the two objects never meet in the map.
  guids.erase(guid);
  return true;
}

bool UpdateManager::AddSystem(BaseSystem* system)
{
  return AddAllocated(m_UnaddedSystems, &UpdateManager::m_Systems, system, "AddSystemCommand");
}

bool UpdateManager::RemoveSystem(const Guid& guid)
{
  return RemoveByGuid(m_UnaddedSystems, m_SystemGuids, &UpdateManager::m_Systems, guid, "RemoveSystemCommand");
}

// Zero probes are accepted, but at least one coefficient and an output buffer are required.
BaseProbeSet* UpdateManager::AllocateProbeSet(const ProbeSetCore* core, int32_t coefficients, float* output)
{
  if (core == nullptr || output == nullptr || coefficients < 1 || core->header.probeCount < 0)
    return nullptr;
  const Guid guid = core->header.probeSet;
  if (m_ProbeSetGuids.count(guid) != 0)
    return nullptr;
  BaseProbeSet* probeSet = New<BaseProbeSet>("ProbeSet", *core, coefficients, output);
  if (probeSet == nullptr)
    return nullptr;
  m_UnaddedProbeSets[guid] = probeSet;
  m_ProbeSetGuids.insert(guid);
  return probeSet;
}

bool UpdateManager::AddProbeSet(BaseProbeSet* probeSet)
{
  return AddAllocated(m_UnaddedProbeSets, &UpdateManager::m_ProbeSets, probeSet, "AddProbeSetCommand");
}

bool UpdateManager::RemoveProbeSet(const Guid& guid)
{
  return RemoveByGuid(m_UnaddedProbeSets, m_ProbeSetGuids, &UpdateManager::m_ProbeSets, guid,
                      "RemoveProbeSetCommand");
}

// Drops a probe set that was never added. Null and sets already handed to AddProbeSet are ignored;
// the latter go through RemoveProbeSet.
void UpdateManager::ReleaseProbeSet(BaseProbeSet* probeSet)
{
  if (probeSet == nullptr)
    return;
  auto found = m_UnaddedProbeSets.find(probeSet->GetGuid());
  if (found == m_UnaddedProbeSets.end() || found->second != probeSet)
    return;
  m_UnaddedProbeSets.erase(found);
  // The GUID is read from the object, so this must come before Delete.
  m_ProbeSetGuids.erase(probeSet->GetGuid());
  Delete(probeSet);
}

bool UpdateManager::AddCubeMap(const Guid& guid, int32_t edge, const Guid& environment)
{
  if (m_Properties.textureAllocator == nullptr || edge < 1 || m_CubeMapGuids.count(guid) != 0)
    return false;
  // The allocator receives only the low 32 bits of guid.a: 0x100000002 and 2 both arrive as 2.
  IGpuTexture* texture = m_Properties.textureAllocator->CreateCubeMap(edge, uint32_t(guid.a));
  if (texture == nullptr)
    return false;
  CubeMap* cubeMap = New<CubeMap>("CubeMap", guid, edge, texture);
  if (cubeMap == nullptr)
  {
    // No cube map exists to hold the texture, so it is given back here.
    texture->Release();
    return false;
  }
  cubeMap->SetEnvironmentGuid(environment);
  m_UnaddedCubeMaps[guid] = cubeMap;
  if (!AddAllocated(m_UnaddedCubeMaps, &UpdateManager::m_CubeMaps, cubeMap, "AddCubeMapCommand"))
  {
    Delete(Take(m_UnaddedCubeMaps, guid));
    return false;
  }
  // The GUID is reserved last, so the failure paths above have nothing to undo in the set.
  m_CubeMapGuids.insert(guid);
  return true;
}

bool UpdateManager::RemoveCubeMap(const Guid& guid)
{
  return RemoveByGuid(m_UnaddedCubeMaps, m_CubeMapGuids, &UpdateManager::m_CubeMaps, guid, "RemoveCubeMapCommand");
}

bool UpdateManager::UpdateLight(const Guid& guid, const InputLight& light, const LightOptions& options)
{
  return Queue("UpdateLightCommand", [guid, light, options](UpdateManager& manager) {
    manager.m_Lights[guid] = Light{light, options};
  });
}

bool UpdateManager::RemoveLight(const Guid& guid)
{
  return Queue("RemoveLightCommand", [guid](UpdateManager& manager) { manager.m_Lights.erase(guid); });
}

template<class Function>
void UpdateManager::ForEachSolvedObject(Function function)
{
  ForEachObject(m_Systems, function);
  ForEachObject(m_ProbeSets, function);
  ForEachObject(m_CubeMaps, function);
}

// Called from inside commands, so m_StateLock is already held.
void UpdateManager::MarkUsersDirty(const Guid& environment)
{
  ForEachSolvedObject([&environment](SolvedObject& object) {
    if (object.GetEnvironmentGuid() == environment)
      object.MarkDirty();
  });
}

bool UpdateManager::UpdateEnvironment(const EnvironmentInfo& info)
{
  Environment environment;
  // Done on the calling thread, so unusable input is reported at once rather than inside a command
  // whose result nobody sees.
  if (!MakeEnvironment(info, environment))
    return false;
  const Guid guid = info.guid;
  return Queue("UpdateEnvironmentCommand", [guid, environment = std::move(environment)](UpdateManager& manager) {
    manager.m_Environments[guid] = environment;
    manager.MarkUsersDirty(guid);
  });
}

bool UpdateManager::RemoveEnvironment(const Guid& guid)
{
  return Queue("RemoveEnvironmentCommand", [guid](UpdateManager& manager) {
    // Objects keep naming the removed environment. They are marked dirty so that the next solve
    // runs for them, with a null environment.
    if (manager.m_Environments.erase(guid) != 0)
      manager.MarkUsersDirty(guid);
  });
}

bool UpdateManager::MarkAllDirty()
{
  return Queue("MarkAllDirtyCommand", [](UpdateManager& manager) {
    manager.ForEachSolvedObject([](SolvedObject& object) { object.MarkDirty(); });
  });
}

bool UpdateManager::SetAllUpdateCounters(int32_t counter)
{
  return Queue("SetUpdateCountersCommand", [counter](UpdateManager& manager) {
    manager.ForEachSolvedObject([counter](SolvedObject& object) { object.SetUpdateCounter(counter); });
  });
}

bool UpdateManager::SetWorkerProperties(const WorkerProperties& properties)
{
  return Queue("WorkerPropertiesCommand",
               [properties](UpdateManager& manager) { manager.m_WorkerProperties = properties; });
}

void UpdateManager::Update()
{
  // Must come before the lock: a worker needs m_StateLock to run its commands, so waiting for it
  // while holding the lock would never end.
  Flush();
  std::lock_guard<std::mutex> lock(m_StateLock);
  SolveStep();
}

// The caller holds m_StateLock throughout. The tasks keep plain pointers to objects and
// environments, and the lock stops commands from deleting either during the solve.
void UpdateManager::SolveStep()
{
  std::vector<SolveTask> tasks;
  auto environmentOf = [this](const SolvedObject& object) -> const Environment* {
    auto found = m_Environments.find(object.GetEnvironmentGuid());
    return found == m_Environments.end() ? nullptr : &found->second;
  };
  auto collect = [&](SolveTask::Kind kind, SolvedObject& object) {
    if (object.NeedsSolve())
      tasks.push_back(SolveTask{kind, &object, environmentOf(object)});
  };
  // Tasks are grouped by kind, and run in GUID order within each kind because the maps are sorted.
  ForEachObject(m_Systems, [&](SolvedObject& object) { collect(SolveTask::kSystem, object); });
  ForEachObject(m_ProbeSets, [&](SolvedObject& object) { collect(SolveTask::kProbeSet, object); });
  ForEachObject(m_CubeMaps, [&](SolvedObject& object) { collect(SolveTask::kCubeMap, object); });
  if (tasks.empty())
    return;

  TaskQueue queue(std::move(tasks), m_Properties.outputFormatByteOrder);
  // After StopWorker the group is passed over and the calling thread solves everything.
  IThreadGroup* group = m_ThreadsStarted ? m_Properties.threadGroup : nullptr;
  const int32_t threads = group ? group->GetNumThreads() : 0;
  if (threads > 0)
  {
    std::vector<WorkRecord> records(static_cast<size_t>(threads));
    // Three threads get worker indices 0, 1 and 2, all drawing from the one queue.
    for (int32_t i = 0; i < threads; ++i)
      records[size_t(i)] = WorkRecord{&queue, nullptr, i};
    group->RunOnAllThreads(records.data());
  }
  // Does all the work when there are no threads, and otherwise finishes what they left. Index 0
  // can be reused because RunOnAllThreads has returned by now.
  while (ExecuteNextTask(&queue, 0))
  {
  }

  // What must happen on the host's thread once every task is done.
  for (const SolveTask& task : queue.GetTasks())
  {
    // The casts rely on collect having paired each kind with objects from the matching map.
    if (task.kind == SolveTask::kSystem)
      static_cast<CpuSystem*>(task.object)->OnOutputsWritten();
    else if (task.kind == SolveTask::kCubeMap)
      static_cast<CubeMap*>(task.object)->GetUpdater()->Commit();
    task.object->Solved();
  }
}

void UpdateManager::StopWorker()
{
  if (m_ThreadsStarted)
  {
    m_Properties.threadGroup->StopThreads();
    m_ThreadsStarted = false;
  }
}

// The lock covers the lookup only. The returned pointer is good until a removal command for that
// GUID runs.
BaseSystem* UpdateManager::FindSystem(const Guid& guid)
{
  std::lock_guard<std::mutex> lock(m_StateLock);
  return FindAddedObject<BaseSystem>(*this, guid);
}

BaseProbeSet* UpdateManager::FindProbeSet(const Guid& guid)
{
  std::lock_guard<std::mutex> lock(m_StateLock);
  return FindAddedObject<BaseProbeSet>(*this, guid);
}

CubeMap* UpdateManager::FindCubeMap(const Guid& guid)
{
  std::lock_guard<std::mutex> lock(m_StateLock);
  auto found = m_CubeMaps.find(guid);
  return found == m_CubeMaps.end() ? nullptr : found->second;
}

bool UpdateManager::HasLight(const Guid& guid)
{
  std::lock_guard<std::mutex> lock(m_StateLock);
  return m_Lights.count(guid) != 0;
}

bool UpdateManager::HasEnvironment(const Guid& guid)
{
  std::lock_guard<std::mutex> lock(m_StateLock);
  return m_Environments.count(guid) != 0;
}

// Counts added systems; allocated ones and those whose add is still queued are left out.
size_t UpdateManager::GetSystemCount()
{
  std::lock_guard<std::mutex> lock(m_StateLock);
  return m_Systems.size();
}

size_t UpdateManager::GetProbeSetCount()
{
  std::lock_guard<std::mutex> lock(m_StateLock);
  return m_ProbeSets.size();
}

WorkerProperties UpdateManager::GetWorkerProperties()
{
  std::lock_guard<std::mutex> lock(m_StateLock);
  return m_WorkerProperties;
}

ThreadedUpdateManager::ThreadedUpdateManager(const UpdateManagerProperties& properties)
    : UpdateManager(properties), m_Running(true)
{
  // Started in the body, when the base class and the members the loop uses are already
  // constructed.
  m_Worker = std::thread(&ThreadedUpdateManager::WorkerLoop, this);
}

ThreadedUpdateManager::~ThreadedUpdateManager()
{
  // Returns at once if Release has already stopped the worker. Otherwise it joins the thread,
  // which must end before the queue and its lock are destroyed.
  Stop();
  // Commands the worker never took still own resources.
  for (Command* command : m_Queue)
    Delete(command);
  m_Queue.clear();
}

void ThreadedUpdateManager::Submit(Command* command)
{
  {
    std::lock_guard<std::mutex> lock(m_QueueLock);
    if (m_Running)
    {
      m_Queue.push_back(command);
      // Worker and flushing threads wait on the same condition variable, so all are woken and each
      // checks its own condition.
      m_Changed.notify_all();
      return;
    }
  }
  // After Stop, commands run on the calling thread, outside m_QueueLock.
  Run(command);
}

void ThreadedUpdateManager::WorkerLoop()
{
  std::unique_lock<std::mutex> lock(m_QueueLock);
  for (;;)
  {
    // The queue is checked before leaving, so a stop request still lets the commands already
    // queued run first.
    m_Changed.wait(lock, [this] { return m_Stopping || !m_Queue.empty(); });
    if (m_Queue.empty())
      return; // stopping, and everything queued has run
    Command* command = m_Queue.front();
    m_Queue.pop_front();
    // Set under the same lock as the pop. Otherwise a flush could see an empty queue and return
    // while the last command is still running.
    m_Executing = true;
    // Unlocked so that callers can go on queuing while this command runs or waits for a solve to
    // release m_StateLock.
    lock.unlock();
    Run(command);
    lock.lock();
    m_Executing = false;
    m_Changed.notify_all();
  }
}

void ThreadedUpdateManager::WaitForCommands()
{
  std::unique_lock<std::mutex> lock(m_QueueLock);
  // The m_Running test lets a flush return after Stop.
  m_Changed.wait(lock, [this] { return !m_Running || (m_Queue.empty() && !m_Executing); });
}

void ThreadedUpdateManager::Stop()
{
  {
    std::lock_guard<std::mutex> lock(m_QueueLock);
    if (!m_Running)
      return;
    m_Stopping = true;
    m_Changed.notify_all();
  }
  // Joined without holding m_QueueLock, which the worker needs in order to drain the queue and
  // exit.
  m_Worker.join();
  std::lock_guard<std::mutex> lock(m_QueueLock);
  // Cleared only after the join, so a command that Submit runs directly cannot overlap one on the
  // worker.
  m_Running = false;
  m_Changed.notify_all();
}

void ThreadedUpdateManager::StopWorker()
{
  // The command worker ends first, then the base class stops the solver threads.
  Stop();
  UpdateManager::StopWorker();
}
} // namespace kgi
