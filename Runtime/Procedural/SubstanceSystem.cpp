/*
 * Runs procedural-texture work on one worker thread and brings the results back to the main
 * thread. Commands collect in m_MainQueue, which Update swaps into m_WorkerList when the worker is
 * idle; the worker answers through m_ResultList, guarded by a small lock, and Update runs those
 * answers. Generated pixels then wait in m_Delivery until DeliverOutputs uploads them, a limited
 * number of materials per call. When the worker needs something from the main thread, it sleeps on
 * m_ResponseSemaphore until Update or the destructor answers, so Update has to keep running while
 * work is pending. Three counters (commands, outputs awaiting upload, GPU fences) tell
 * IsProcessing whether anything is left.
 */
#include "Runtime/Procedural/SubstanceSystem.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceLinkedData.h"
#include "Runtime/Procedural/TextureInput.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
SubstanceSystem* gSystem = nullptr;

// The record of an error report posted by the worker.
struct SubstanceErrorReport
{
  std::string message;
  int materialID;
  unsigned int code;
};

// The kinds whose pointer is a snapshot owned by the command. A new kind that carries a snapshot
// has to be listed here, or FreeCommand leaks it at shutdown.
bool IsSnapshotCommand(int32_t kind)
{
  return kind == kSubstanceTrimMemory || kind == kSubstanceCompute || kind == kSubstanceAddToWaitingList ||
         kind == kSubstanceApplyAndGenerate || kind == kSubstanceApply;
}

SubstanceTexture& OutputOf(SubstanceCommand& command)
{
  static_assert(sizeof(SubstanceTexture) == sizeof(command.payload));
  return *reinterpret_cast<SubstanceTexture*>(command.payload);
}

// Kit callbacks: the kit runs them on the worker, inside its operations.
void* OnMalloc(size_t bytes, size_t alignment)
{
  // The alignment is raised to at least 16, so a request for 4 gets 16 and one for 32 keeps 32.
  // Running out of memory is logged and returned to the caller as null.
  void* block = AllocateMemory(bytes, std::max<size_t>(alignment, 16), kMemSubstance,
                               kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
  if (block == nullptr)
    ObjectLogError("Could not allocate memory in OnMalloc (SubstanceSystem)");
  return block;
}
void OnFree(void* block) { KYVEX_FREE(kMemSubstance, block); }
void OnInputImageLock(SubstanceHandle*, unsigned int inputIndex, SubstanceTextureInput* image)
{
  // The kit passes only the input index; which material it belongs to comes from the computation
  // now running. Outside a computation the image is left as it is.
  if (gSystem != nullptr && gSystem->GetCurrentComputation() != nullptr)
    ApplyTextureInput(*gSystem->GetCurrentComputation(), inputIndex, *image);
}
void OnInputImageUnlock(SubstanceHandle*, unsigned int, SubstanceTextureInput*) {}
void OnBudgetExceededCallback(SubstanceHandle*, size_t, size_t)
{
  if (gSystem != nullptr)
    gSystem->OnBudgetExceeded();
}
void OnOutputCompletedCallback(SubstanceHandle* handle, unsigned int outputIndex)
{
  if (gSystem != nullptr)
    gSystem->OnOutputCompleted(handle, outputIndex);
}

uint64_t BudgetOfLevel(int level)
{
  switch (level)
  {
  case 0:
    return SubstanceSystem::kBaseMemoryBudget;
  case 1:
    return SubstanceSystem::kBaseMemoryBudget * 2;
  case 2:
    return SubstanceSystem::kBaseMemoryBudget * 4;
  case 3:
    return 0;
  default:
    // For any other level 1 is a marker: SetMemoryBudget replaces it with the base budget for an
    // active handle and passes it on unchanged for an idle one.
    return 1;
  }
}
} // namespace

void* SubstanceAllocate(size_t bytes) { return OnMalloc(bytes, 16); }
void SubstanceFree(void* block) { OnFree(block); }

SubstanceCommand SubstanceCommand::WithPointer(int32_t kind, void* pointer)
{
  SubstanceCommand command;
  command.kind = kind;
  command.pointer = pointer;
  return command;
}

SubstanceCommand SubstanceCommand::WithIDs(int32_t kind, int32_t first, int32_t second)
{
  SubstanceCommand command;
  command.kind = kind;
  command.ids[0] = first;
  command.ids[1] = second;
  return command;
}

SubstanceSystem* GetSubstanceSystem() { return gSystem; }

void SubstanceSystem::Create()
{
  if (gSystem == nullptr)
    gSystem = KYVEX_NEW(SubstanceSystem, kMemSubstance)();
}

void SubstanceSystem::Destroy()
{
  if (gSystem != nullptr)
    KYVEX_DELETE(gSystem, kMemSubstance);
  // Cleared only after the destructor has run, so kit callbacks and GetSubstanceSystem still reach
  // the object while it waits for the worker.
  gSystem = nullptr;
}

void SubstanceSystem::UpdateForPlayerLoop()
{
  if (gSystem != nullptr)
    gSystem->Update(0);
}

SubstanceSystem::SubstanceSystem()
{
  // Set here and not only in Create, because the callbacks and the worker started below look the
  // system up through gSystem before Create gets its pointer back.
  gSystem = this;
  substanceEngineCreateContext(&m_Context, this, SUBSTANCE_ENGINE_VERSION, 0);
  const std::pair<unsigned int, void*> callbacks[] = {
      {Substance_Callback_Malloc, reinterpret_cast<void*>(&OnMalloc)},
      {Substance_Callback_Free, reinterpret_cast<void*>(&OnFree)},
      {Substance_Callback_InputImageLock, reinterpret_cast<void*>(&OnInputImageLock)},
      {Substance_Callback_InputImageUnlock, reinterpret_cast<void*>(&OnInputImageUnlock)},
      {Substance_Callback_MemoryBudgetExceeded, reinterpret_cast<void*>(&OnBudgetExceededCallback)},
      {Substance_Callback_OutputCompleted, reinterpret_cast<void*>(&OnOutputCompletedCallback)},
  };
  for (const auto& [type, function] : callbacks)
    substanceEngineSetCallback(m_Context, type, function);
  m_Thread.SetName("KyvexSubstanceThread");
  m_Thread.Run(ThreadMain, this);
  m_Thread.SetPriority(kLowPriority);
}

SubstanceSystem::~SubstanceSystem()
{
  m_Thread.SignalQuit();
  m_WorkSemaphore.Signal();
  // The worker may be waiting for this thread: a texture input or the result lock.
  while (m_WorkerBusy.load() != 0)
  {
    // A worker asleep in RequestTextureInput or LockResults cannot finish its batch, and Update no
    // longer runs, so both waits are answered from this loop.
    ServeTextureInputRequest();
    int32_t waiter = 1;
    if (m_LockWaiter.compare_exchange_strong(waiter, 0))
      m_ResponseSemaphore.Signal();
    Thread::Sleep(0.001);
  }
  m_Thread.WaitForExit(false);
  // The flag has to be 0 from here on: a DestroyEngineHandle call during the clean-up then
  // destroys the handle at once instead of appending to m_MainQueue, which the loop below is
  // walking.
  m_WorkerBusy.store(0);
  // Queued commands are not run, but what they carry is freed.
  for (std::vector<SubstanceCommand>* list : {&m_MainQueue, &m_WorkerList, &m_ResultList})
  {
    for (SubstanceCommand& command : *list)
      FreeCommand(command);
    list->clear();
  }
  for (SubstanceMaterialData* snapshot : m_WaitingList)
    DestroySnapshot(snapshot);
  m_WaitingList.clear();
  // Pixel blocks come from OnMalloc and belong to whichever table holds them, so undelivered ones
  // are freed before the context goes.
  for (auto& [textureID, output] : m_OutputTable)
    OnFree(output.buffer);
  for (auto& [materialID, outputs] : m_Delivery)
    for (auto& [textureID, output] : outputs)
      OnFree(output.buffer);
  m_TextureInputUsers.clear();
  substanceEngineDestroyContext(m_Context);
}

void* SubstanceSystem::ThreadMain(void* data)
{
  auto* system = static_cast<SubstanceSystem*>(data);
  system->m_WorkerThreadID.store(Thread::GetCurrentThreadID());
  for (;;)
  {
    system->m_WorkSemaphore.WaitForSignal();
    if (system->m_Thread.IsQuitSignaled())
      break;
    system->ExecuteCommands(system->m_WorkerList);
    // Cleared only once ExecuteCommands has emptied the list, because a 0 allows Update to swap
    // new commands into m_WorkerList.
    system->m_WorkerBusy.store(0);
  }
  return nullptr;
}

// Shared by both threads: the worker runs m_WorkerList, Update runs m_ResultList with the result
// lock held. The list must not grow while it is walked, so a command run from m_ResultList may
// post to m_MainQueue but not back to the results.
void SubstanceSystem::ExecuteCommands(std::vector<SubstanceCommand>& list)
{
  for (SubstanceCommand& command : list)
  {
    Execute(command);
    // Lowered after the command has run, so follow-up work it posts is already counted: with 1
    // pending, a post makes 2 and this line brings it back to 1, and a waiter does not see a false
    // 0.
    m_PendingCommands.fetch_sub(1);
  }
  // clear() keeps the capacity, so after an unusually long batch the list is swapped with an empty
  // one to give the memory back.
  if (list.size() > kKeptListCapacity)
    std::vector<SubstanceCommand>().swap(list);
  else
    list.clear();
}

// Running a command uses up what it carries: snapshots and reports are destroyed or handed on
// here, and the list is cleared without calling FreeCommand.
void SubstanceSystem::Execute(SubstanceCommand& command)
{
  switch (command.kind)
  {
  case kSubstanceRegisterTextureInputUser:
  {
    SubstanceHandle* handle = nullptr;
    std::memcpy(&handle, command.payload, sizeof(handle));
    m_TextureInputUsers[handle].insert(command.ids[0]);
    break;
  }
  case kSubstanceTrimMemory:
  {
    auto* snapshot = static_cast<SubstanceMaterialData*>(command.pointer);
    // The snapshot's reference keeps the linked data alive, so the budget has to be changed before
    // DestroySnapshot drops it.
    if (snapshot->linkedData != nullptr && snapshot->linkedData->engineHandle != nullptr)
      SetMemoryBudget(*snapshot->linkedData, false, false);
    DestroySnapshot(snapshot);
    break;
  }
  case kSubstanceErrorReport:
    LogError(command);
    break;
  case kSubstanceProcessWaitingList:
    ProcessWaitingList();
    break;
  case kSubstanceCompute:
    ComputeSubstance(static_cast<SubstanceMaterialData*>(command.pointer));
    break;
  case kSubstanceTrimAfterBatch:
    if (auto* material = dynamic_cast<ProceduralMaterial*>(InstanceIDToObject(command.ids[0])))
      QueueSubstance(*material, true);
    break;
  case kSubstanceAddToWaitingList:
    // The waiting list owns the snapshot from here on; the destructor frees those still in it.
    m_WaitingList.push_back(static_cast<SubstanceMaterialData*>(command.pointer));
    m_WaitingCount.store(int32_t(m_WaitingList.size()));
    break;
  case kSubstanceApplyAndGenerate:
  {
    auto* snapshot = static_cast<SubstanceMaterialData*>(command.pointer);
    // Read before ApplyResult, which destroys the snapshot.
    const int materialID = snapshot->ownerInstanceID;
    ApplyResult(snapshot);
    if (auto* material = dynamic_cast<ProceduralMaterial*>(InstanceIDToObject(materialID)))
      QueueSubstance(*material);
    break;
  }
  case kSubstanceDestroyEngineHandle:
    substanceHandleDestroy(static_cast<SubstanceHandle*>(command.pointer));
    break;
  case kSubstanceApply:
    ApplyResult(static_cast<SubstanceMaterialData*>(command.pointer));
    break;
  case kSubstanceDeliverOutput:
    // The pixel block passes from the command to m_Delivery, grouped by material ID. The upload
    // count rises before ExecuteCommands lowers the command count, so IsProcessing stays true
    // across the handover.
    m_Delivery[command.ids[0]].emplace_back(command.ids[1], OutputOf(command));
    m_OutputsAwaitingUpload.fetch_add(1);
    break;
  case kSubstanceWaitForFence:
    if (IsGfxDevice())
      GetGfxDevice().WaitOnCPUFence(command.ids[0]);
    // Lowered even without a graphics device, otherwise IsProcessing would stay true and
    // WaitForCompletion would not return.
    m_GPUFences.fetch_sub(1);
    break;
  case kSubstanceGenerationFailed:
    // A failed generation brings no outputs to DeliverMaterial, so its pending rebuild is taken
    // back here instead.
    if (auto* material = dynamic_cast<ProceduralMaterial*>(FindLoadedObject(command.ids[0])))
      material->AddPendingRebuilds(-1);
    break;
  case kSubstanceForgetEngineHandle:
    // The handle is only a map key here and is not dereferenced, so it may already have been
    // destroyed.
    m_TextureInputUsers.erase(static_cast<SubstanceHandle*>(command.pointer));
    break;
  default:
    break;
  }
}

// Frees what an unrun command owns. The remaining kinds carry only IDs or a handle used as a key.
void SubstanceSystem::FreeCommand(SubstanceCommand& command)
{
  if (IsSnapshotCommand(command.kind))
    DestroySnapshot(static_cast<SubstanceMaterialData*>(command.pointer));
  else if (command.kind == kSubstanceErrorReport)
    KYVEX_DELETE(static_cast<SubstanceErrorReport*>(command.pointer), kMemSubstance);
  else if (command.kind == kSubstanceDeliverOutput)
    OnFree(OutputOf(command).buffer);
  else if (command.kind == kSubstanceDestroyEngineHandle)
    substanceHandleDestroy(static_cast<SubstanceHandle*>(command.pointer));
}

void SubstanceSystem::LogError(const SubstanceCommand& command)
{
  auto* report = static_cast<SubstanceErrorReport*>(command.pointer);
  // The material may be gone by the time the report is read; the message then names it INVALID and
  // is logged with object ID 0.
  Object* material = InstanceIDToObject(report->materialID);
  const std::string name = material != nullptr ? static_cast<ProceduralMaterial*>(material)->GetName() : "INVALID";
  ObjectLogError(ObjectFormat("%s Material(%s) Error Code (%u)", report->message.c_str(), name.c_str(), report->code),
                 material != nullptr ? report->materialID : 0);
  KYVEX_DELETE(report, kMemSubstance);
}

// Takes no lock, so it is for the thread that runs Update; the worker answers through PostResult.
void SubstanceSystem::PostToMainQueue(const SubstanceCommand& command)
{
  m_MainQueue.push_back(command);
  m_PendingCommands.fetch_add(1);
}

// Sees only commands not yet handed over: once Update has swapped the queue, a command in the
// worker's list is no longer found.
bool SubstanceSystem::MainQueueHolds(int32_t kind, bool (*same)(const SubstanceCommand&, const void*),
                                     const void* key) const
{
  return std::any_of(m_MainQueue.begin(), m_MainQueue.end(),
                     [&](const SubstanceCommand& command) { return command.kind == kind && same(command, key); });
}

// With `locked` false the caller must already hold the result lock, for instance to post several
// commands together. The lock is not recursive: locking it twice on one thread waits for itself.
void SubstanceSystem::PostResult(const SubstanceCommand& command, bool locked)
{
  if (locked)
    LockResults();
  m_ResultList.push_back(command);
  m_PendingCommands.fetch_add(1);
  if (locked)
    UnlockResults();
}

void SubstanceSystem::PostError(const char* message, int materialID, unsigned int code)
{
  // The text is copied into the report, so the caller's buffer need not outlive the call.
  auto* report = KYVEX_NEW(SubstanceErrorReport, kMemSubstance){message, materialID, code};
  PostResult(SubstanceCommand::WithPointer(kSubstanceErrorReport, report), true);
}

void SubstanceSystem::RegisterTextureInputUser(SubstanceHandle* handle, int materialID)
{
  SubstanceCommand command = SubstanceCommand::WithIDs(kSubstanceRegisterTextureInputUser, materialID);
  // The handle travels as raw bytes in the payload beside the material ID in ids[0]; Execute reads
  // it back the same way and changes the map on the main thread.
  std::memcpy(command.payload, &handle, sizeof(handle));
  PostResult(command, true);
}

void SubstanceSystem::UnregisterTextureInputUser(SubstanceHandle* handle, int materialID)
{
  // Changes the map directly, so this is for the main thread. An emptied entry stays until its
  // handle is forgotten.
  auto users = m_TextureInputUsers.find(handle);
  if (users != m_TextureInputUsers.end())
    users->second.erase(materialID);
}

void SubstanceSystem::ReleaseTextureInputs(SubstanceHandle* handle)
{
  auto users = m_TextureInputUsers.find(handle);
  if (users == m_TextureInputUsers.end())
    return;
  for (int materialID : users->second)
    if (auto* material = dynamic_cast<ProceduralMaterial*>(InstanceIDToObject(materialID)))
      material->GetSubstanceData().ReleaseTextureInputImages();
}

void SubstanceSystem::ForgetLinkedData(SubstanceLinkedData& linked)
{
  // The holder is reset only if it still names this linked data; left in place, the stale pointer
  // would be dereferenced by the next SwitchMemoryBudget.
  SubstanceLinkedData* expected = &linked;
  m_BudgetHolder.compare_exchange_strong(expected, nullptr);
  // The map belongs to the main thread; the worker hands the change over.
  if (!IsWorkerThread())
    m_TextureInputUsers.erase(linked.engineHandle);
  else
    PostResult(SubstanceCommand::WithPointer(kSubstanceForgetEngineHandle, linked.engineHandle), true);
}

// While the worker is busy, another thread may not pull a handle from under it, so the destruction
// is queued behind the current batch. An idle worker cannot start meanwhile, since Update, on the
// calling main thread, is what sets it going.
void SubstanceSystem::DestroyEngineHandle(SubstanceHandle* handle)
{
  if (handle == nullptr)
    return;
  if (!IsWorkerThread() && m_WorkerBusy.load() != 0)
    PostToMainQueue(SubstanceCommand::WithPointer(kSubstanceDestroyEngineHandle, handle));
  else
    substanceHandleDestroy(handle);
}

bool SubstanceSystem::IsWorkerThread() const
{
  return pthread_equal(pthread_self(), m_WorkerThreadID.load()) != 0;
}

// Meant for the worker: a failed attempt sets the waiter flag and sleeps until Update has drained
// the results. The main thread must not block here, as it is the one that wakes the sleeper. The
// loop tries again because being woken does not pass on the lock.
void SubstanceSystem::LockResults()
{
  for (;;)
  {
    int32_t expected = 0;
    if (m_ResultLock.compare_exchange_strong(expected, 1))
      return;
    m_LockWaiter.store(1);
    m_ResponseSemaphore.WaitForSignal();
  }
}

// Wakes nobody; Update and the destructor signal a waiter.
void SubstanceSystem::UnlockResults() { m_ResultLock.store(0); }

bool SubstanceSystem::IsProcessing() const
{
  return m_PendingCommands.load() > 0 || m_OutputsAwaitingUpload.load() > 0 || m_GPUFences.load() > 0;
}

void SubstanceSystem::Update(int skipAnimation)
{
  // Requests collapse: three since the last call still post one command.
  if (m_LinkRequests.exchange(0) >= 1)
    PostToMainQueue(SubstanceCommand::WithIDs(kSubstanceProcessWaitingList, 0));
  int32_t expected = 0;
  // Only tried, never waited for: if the worker holds the lock, the results stay for a later
  // Update.
  if (m_ResultLock.compare_exchange_strong(expected, 1))
  {
    ExecuteCommands(m_ResultList);
    UnlockResults();
    int32_t waiter = 1;
    // Signalled after the unlock, so the woken worker finds the lock free. Clearing the flag first
    // gives each announced wait one signal.
    if (m_LockWaiter.compare_exchange_strong(waiter, 0))
      m_ResponseSemaphore.Signal();
  }
  int32_t idle = 0;
  // Comes after the results have run, so commands they posted leave in the same batch. Setting the
  // flag to 1 reserves m_WorkerList before the swap; a busy worker leaves the queue to grow.
  if (!m_MainQueue.empty() && m_WorkerBusy.compare_exchange_strong(idle, 1))
  {
    m_MainQueue.swap(m_WorkerList);
    m_WorkSemaphore.Signal();
  }
  ServeTextureInputRequest();
  if (!m_Waiting && (skipAnimation & 1) == 0 && IsInPlayMode())
    UpdateAnimatedMaterials();
  DeliverOutputs();
}

void SubstanceSystem::WaitForCompletion(SubstanceProgress* progress)
{
  // Holds back animation, which could otherwise keep adding work while this loop waits for the end
  // of it.
  m_Waiting = true;
  int32_t before = m_WaitingCount.load();
  if (progress != nullptr)
    progress->total += float(before);
  while (IsProcessing())
  {
    // On the main thread the loop has to drive Update itself; on another thread it only polls and
    // relies on the main thread's updates.
    if (Thread::CurrentThreadIsMainThread())
      Update(0);
    if (progress != nullptr)
    {
      const int32_t now = m_WaitingCount.load();
      // Progress follows the waiting list: going from 5 to 3 adds 2. If the list grows, the
      // difference is negative and done falls back.
      progress->done = std::min(progress->done + float(before) - float(now), progress->total);
      if (progress->output != nullptr)
        *progress->output = progress->total == 0 ? 1.0f : progress->done * progress->scale / progress->total;
      before = now;
    }
    Thread::Sleep(0.001);
  }
  m_Waiting = false;
}

void SubstanceSystem::RequestTextureInput(int materialID, int textureID, Image& image)
{
  m_RequestMaterialID = materialID;
  m_RequestTextureID = textureID;
  m_RequestImage = &image;
  // Raised last, once the three request fields are in place. The caller then sleeps, so the image
  // it passed stays valid until the main thread has filled it.
  m_TextureRequestFlag.store(1);
  m_ResponseSemaphore.WaitForSignal();
}

void SubstanceSystem::ServeTextureInputRequest()
{
  int32_t requested = 1;
  // Claims the request, so it is answered once. Every path below must signal exactly once, or the
  // worker stays asleep or a later wait ends early.
  if (!m_TextureRequestFlag.compare_exchange_strong(requested, 0))
    return;
  Image& image = *m_RequestImage;
  auto* texture = dynamic_cast<Texture2D*>(InstanceIDToObject(m_RequestTextureID));
  if (texture != nullptr)
  {
    if (texture->ExtractImage(image, 0))
    {
      image.FlipImageY();
      m_ResponseSemaphore.Signal();
      return;
    }
    Object* material = InstanceIDToObject(m_RequestMaterialID);
    const std::string name = material != nullptr ? static_cast<ProceduralMaterial*>(material)->GetName() : "";
    const char* format = texture->GetImageData() == nullptr
                             ? "ProceduralMaterial(%s): Unexpected error (Texture input is not in RAM), try a reimport"
                             : "ProceduralMaterial(%s): Texture input is compressed in undecompressable format, you "
                               "should switch it to RAW, then reimport the material";
    ObjectLogError(ObjectFormat(format, name.c_str()), texture->GetInstanceID());
  }
  // A texture that is missing or cannot be read gives an opaque red image, so the computation goes
  // on.
  image.ClearImage(ColorRGBA32(255, 0, 0, 255));
  m_ResponseSemaphore.Signal();
}

void SubstanceSystem::RegisterAnimated(ProceduralMaterial& material)
{
  if ((material.GetSubstanceFlags() & kSubstanceAnimated) == 0)
    return;
  if (std::find(m_Animated.begin(), m_Animated.end(), material.GetInstanceID()) == m_Animated.end())
    m_Animated.push_back(material.GetInstanceID());
}

void SubstanceSystem::UpdateAnimatedMaterials()
{
  TimeManager* time = GetTimeManagerPtr();
  const float now = time != nullptr ? float(time->GetCurTime()) : 0.0f;
  // The index moves on only when nothing was erased, because erasing shifts the next ID into the
  // same slot. Materials that no longer exist drop out here.
  for (size_t i = 0; i < m_Animated.size();)
  {
    if (auto* material = dynamic_cast<ProceduralMaterial*>(InstanceIDToObject(m_Animated[i])))
    {
      material->UpdateAnimation(now);
      ++i;
    }
    else
      m_Animated.erase(m_Animated.begin() + std::ptrdiff_t(i));
  }
}

void SubstanceSystem::SetProceduralInput(ProceduralMaterial& material, SubstanceInput& input,
                                         const SubstanceInputValue& value)
{
  if ((material.GetSubstanceFlags() & kSubstanceBroken) == 0)
    material.SetInputValue(input, value);
}

void SubstanceSystem::SetMemoryBudget(SubstanceLinkedData& linked, bool active, bool raise)
{
  SubstanceHardResources resources{};
  resources.cpusUse[0] = 9;
  std::memset(resources.cpusUse + 1, 1, sizeof(resources.cpusUse) - 1);
  // The level goes up before the budget is looked up: raising from 1 to 2 gives four times the
  // base budget.
  if (raise)
    ++linked.memoryBudgetLevel;
  uint64_t budget = BudgetOfLevel(active ? linked.memoryBudgetLevel : linked.idleBudgetLevel);
  if (active && budget == 1)
    budget = kBaseMemoryBudget;
  resources.systemMemoryBudget = budget;
  if (substanceHandleSetResources(linked.engineHandle, 0, &resources, nullptr, 0) != 0)
    ObjectLogError("Failed to set substance memory budget");
  // The empty compute makes the kit take up the new budget. It is left out when raising, since
  // that call comes from a kit callback inside a running operation.
  if (!raise && substanceHandleCompute(linked.engineHandle, 0) != 0)
    ObjectLogError("Failed to update substance memory budget");
}

void SubstanceSystem::SwitchMemoryBudget(SubstanceLinkedData& linked)
{
  SubstanceLinkedData* old = m_BudgetHolder.exchange(nullptr);
  // The previous holder shrinks before the new one grows, so their active budgets do not add up.
  // Materials sharing one engine handle skip the shrinking.
  if (old != nullptr && old->engineHandle != linked.engineHandle)
    SetMemoryBudget(*old, false, false);
  SetMemoryBudget(linked, true, false);
  m_BudgetHolder.store(&linked);
}

void SubstanceSystem::OnBudgetExceeded()
{
  if (m_Current != nullptr && m_Current->linkedData != nullptr &&
      m_Current->linkedData->memoryBudgetLevel != kMaxBudgetLevel)
    SetMemoryBudget(*m_Current->linkedData, true, true);
}

SubstanceMaterialData* SubstanceSystem::Snapshot(const ProceduralMaterial& material)
{
  return KYVEX_NEW(SubstanceMaterialData, kMemSubstance)(material.GetSubstanceData());
}

void SubstanceSystem::DestroySnapshot(SubstanceMaterialData* snapshot)
{
  if (snapshot != nullptr)
    KYVEX_DELETE(snapshot, kMemSubstance);
}

// Consumes the snapshot, whether or not its material still exists.
void SubstanceSystem::ApplyResult(SubstanceMaterialData* snapshot)
{
  if (auto* material = dynamic_cast<ProceduralMaterial*>(InstanceIDToObject(snapshot->ownerInstanceID)))
    material->ApplyProcessedData(*snapshot);
  DestroySnapshot(snapshot);
}

void SubstanceSystem::DeliverOutputs()
{
  const size_t n = std::min(m_Delivery.size(), size_t(kMaxMaterialsDeliveredPerFrame));
  for (size_t i = 0; i < n; ++i)
  {
    auto entry = m_Delivery.begin();
    DeliverMaterial(entry->first, entry->second);
    m_Delivery.erase(entry);
  }
  // Once no output awaits upload, a fence is queued for the worker to wait on. Its count is raised
  // before the post and keeps IsProcessing true until the wait is over.
  if (n >= 1 && m_OutputsAwaitingUpload.load() == 0 && IsGfxDevice())
  {
    m_GPUFences.fetch_add(1);
    PostToMainQueue(SubstanceCommand::WithIDs(kSubstanceWaitForFence, GetGfxDevice().InsertCPUFence()));
  }
}

void SubstanceSystem::DeliverMaterial(int materialID, std::vector<std::pair<int, SubstanceTexture>>& outputs)
{
  auto* material = dynamic_cast<ProceduralMaterial*>(FindLoadedObject(materialID));
  if (material == nullptr)
  {
    for (auto& [textureID, output] : outputs)
      OnFree(output.buffer);
    // The whole group leaves the count at once, otherwise a destroyed material would keep
    // IsProcessing true.
    m_OutputsAwaitingUpload.fetch_sub(int32_t(outputs.size()));
    return;
  }
  std::map<int, void*> uploaded; // texture ID -> the block last uploaded into it
  for (auto& [textureID, output] : outputs)
  {
    auto* texture = dynamic_cast<ProceduralTexture*>(FindLoadedObject(textureID));
    if (texture != nullptr)
    {
      SubstanceOutputTexture pixels{static_cast<const uint8_t*>(output.buffer), output.level0Width,
                                    output.level0Height, output.mipmapCount};
      texture->UploadSubstanceOutput(pixels);
      // A first output finds a null entry. If blocks A and B arrive for one texture, B's upload
      // frees A, and B itself is freed at the end.
      void*& kept = uploaded[textureID];
      OnFree(kept); // an earlier output for the same texture is replaced
      kept = output.buffer;
    }
    else
      OnFree(output.buffer);
    m_OutputsAwaitingUpload.fetch_sub(1);
  }
  SubstanceMaterialData& data = material->GetSubstanceData();
  if ((data.m_Flags & kSubstanceLinkedPending) != 0)
  {
    // Clearing the flag makes each link lower pendingResults once, however many deliveries follow.
    data.m_Flags &= ~uint32_t(kSubstanceLinkedPending);
    if (data.linkedData != nullptr)
      data.linkedData->pendingResults.fetch_sub(1);
  }
  // One rebuild per delivered group, not per output: three textures still lower it by 1.
  material->AddPendingRebuilds(-1);
  for (auto& [textureID, block] : uploaded)
    OnFree(block);
}
