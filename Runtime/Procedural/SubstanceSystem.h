#pragma once
// SubstanceSystem: the process-wide service that generates the textures of
// procedural materials away from the main thread. It owns the kit's render
// context, the worker thread "KyvexSubstanceThread", the command lists that
// carry work between the main thread and the worker, the memory budgets of
// the kit's engine handles, and the per-frame step the player loop runs
// (Update): it hands queued work to the worker, runs the worker's results,
// serves the worker's texture-input requests, animates "$time" and uploads
// generated outputs into their ProceduralTexture objects (at most 40
// materials a frame), then fences the device so that IsProcessing stays true
// until the uploads are consumed.
//
// A material's state travels as a snapshot (a heap copy of its
// SubstanceMaterialData): linked in batches with the other waiting
// snapshots, computed by the kit, and applied back to the material.
//
// Threading: the main queue belongs to the main thread; the worker list to
// the worker between a hand-over and the reset of the busy flag; the result
// list is guarded by a spin lock the worker waits for (sleeping on the
// response semaphore) and the main thread only tries. The main thread never
// blocks on the worker, except in WaitForCompletion.
// Ownership: one instance, created when the ProceduralMaterial class is
// initialised and destroyed at its clean-up; commands own their snapshots
// and output pixel blocks until executed (or until destruction).
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Kits/Procedural/Procedural.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Procedural/SubstanceMaterialData.h"
#include "Runtime/Procedural/SubstanceOutputInfo.h"

class Image;
class ProceduralMaterial;
struct SubstanceLinkedData;

// What a command does; the stored values of the kinds.
enum SubstanceCommandKind : int32_t
{
  kSubstanceRegisterTextureInputUser = 0, // result list: ids = material, handle in pointer
  kSubstanceTrimMemory = 1,               // main queue: snapshot
  kSubstanceErrorReport = 2,              // result list: pointer = message record
  kSubstanceProcessWaitingList = 3,       // main queue
  kSubstanceCompute = 6,                  // main queue: snapshot
  kSubstanceTrimAfterBatch = 7,           // result list: ids[0] = material
  kSubstanceAddToWaitingList = 8,         // main queue: snapshot
  kSubstanceApplyAndGenerate = 9,         // result list: snapshot
  kSubstanceDestroyEngineHandle = 10,     // main queue: pointer = engine handle
  kSubstanceApply = 11,                   // result list: snapshot
  kSubstanceDeliverOutput = 12,           // result list: ids = material, texture; payload = output
  kSubstanceWaitForFence = 13,            // main queue: ids[0] = fence
  kSubstanceGenerationFailed = 14,        // result list: ids[0] = material
  kSubstanceForgetEngineHandle = 15,      // result list: pointer = engine handle (released on the worker)
};

struct SubstanceCommand
{
  int32_t kind = 0;
  union
  {
    void* pointer;
    int32_t ids[2];
  };
  uint8_t payload[16] = {};

  SubstanceCommand() : pointer(nullptr) {}
  static SubstanceCommand WithPointer(int32_t kind, void* pointer);
  static SubstanceCommand WithIDs(int32_t kind, int32_t first, int32_t second = 0);
};

// WaitForCompletion's progress: output receives done x scale / total (1.0
// when total is 0).
struct SubstanceProgress
{
  float* output = nullptr;
  float scale = 1.0f;
  float total = 0.0f;
  float done = 0.0f;
};

class SubstanceSystem
{
public:
  static constexpr int kMaxMaterialsDeliveredPerFrame = 40;
  static constexpr size_t kKeptListCapacity = 32; // lists of more commands free their storage
  static constexpr uint64_t kBaseMemoryBudget = 0x4000000; // 64 MiB
  static constexpr int kMaxBudgetLevel = 3;

  static void Create();
  static void Destroy();

  // Main thread.
  void Update(int skipAnimation);
  bool IsProcessing() const;
  void WaitForCompletion(SubstanceProgress* progress);
  void QueueLink(ProceduralMaterial& material);
  void QueueSubstance(ProceduralMaterial& material, bool releaseMemory = false);
  void RegisterAnimated(ProceduralMaterial& material);
  void SetProceduralInput(ProceduralMaterial& material, SubstanceInput& input, const SubstanceInputValue& value);
  void UnregisterTextureInputUser(SubstanceHandle* handle, int materialID);
  void ReleaseTextureInputs(SubstanceHandle* handle);
  void DestroyEngineHandle(SubstanceHandle* handle);

  // Any thread.
  void PostResult(const SubstanceCommand& command, bool locked);
  void PostError(const char* message, int materialID, unsigned int code);
  void RegisterTextureInputUser(SubstanceHandle* handle, int materialID);
  // A SubstanceLinkedData's last reference is going away.
  void ForgetLinkedData(SubstanceLinkedData& linked);

  // Worker.
  void RequestTextureInput(int materialID, int textureID, Image& image);
  void SetMemoryBudget(SubstanceLinkedData& linked, bool active, bool raise);
  void SwitchMemoryBudget(SubstanceLinkedData& linked);
  void OnBudgetExceeded();
  void OnOutputCompleted(SubstanceHandle* handle, unsigned int outputIndex);
  void SetOutputTable(std::map<int, SubstanceTexture> table);
  SubstanceMaterialData* GetCurrentComputation() const { return m_Current; }
  // The snapshot being computed (the worker sets it around a computation).
  void SetCurrentComputation(SubstanceMaterialData* data) { m_Current = data; }
  SubstanceContext* GetContext() const { return m_Context; }

  // Counters, for callers that wait and for tests.
  int32_t GetOutputsAwaitingUpload() const { return m_OutputsAwaitingUpload.load(); }
  size_t GetMainQueueSize() const { return m_MainQueue.size(); }
  size_t CountMainQueue(int32_t kind) const
  {
    return size_t(std::count_if(m_MainQueue.begin(), m_MainQueue.end(),
                                [&](const SubstanceCommand& command) { return command.kind == kind; }));
  }
  size_t GetResultListCapacity() const { return m_ResultList.capacity(); }
  size_t GetAnimatedCount() const { return m_Animated.size(); }
  bool IsWaitingForTextureInput() const { return m_TextureRequestFlag.load() != 0; }
  bool IsWorkerBusy() const { return m_WorkerBusy.load() != 0; }
  size_t GetTextureInputUserCount(SubstanceHandle* handle) const
  {
    const auto users = m_TextureInputUsers.find(handle);
    return users != m_TextureInputUsers.end() ? users->second.size() : 0;
  }

  // The per-frame step of the player loop (Update(0) when a system exists).
  static void UpdateForPlayerLoop();

  // Through Create and Destroy only.
  SubstanceSystem();
  ~SubstanceSystem();

private:

  static void* ThreadMain(void* system);
  void ExecuteCommands(std::vector<SubstanceCommand>& list);
  void Execute(SubstanceCommand& command);
  void PostToMainQueue(const SubstanceCommand& command);
  bool MainQueueHolds(int32_t kind, bool (*same)(const SubstanceCommand&, const void*), const void* key) const;
  bool IsWorkerThread() const;
  void LockResults();
  void UnlockResults();
  void ServeTextureInputRequest();
  void UpdateAnimatedMaterials();
  void DeliverOutputs();
  void DeliverMaterial(int materialID, std::vector<std::pair<int, SubstanceTexture>>& outputs);
  void ApplyResult(SubstanceMaterialData* snapshot);
  void LogError(const SubstanceCommand& command);
  SubstanceMaterialData* Snapshot(const ProceduralMaterial& material);
  static void DestroySnapshot(SubstanceMaterialData* snapshot);
  static void FreeCommand(SubstanceCommand& command);

  // Generation (worker).
  void ProcessWaitingList();
  void ComputeSubstance(SubstanceMaterialData* snapshot);
  bool StartSubstanceComputation(SubstanceMaterialData& data);
  void ApplySubstanceInputs(SubstanceMaterialData& data, bool& changed, int pass, std::set<uint32_t>& toCompute);
  void ApplySubstanceOutputs(SubstanceMaterialData& data, bool& changed, int pass, std::set<uint32_t>& toCompute,
                             const std::set<uint32_t>& fromCache);

  SubstanceContext* m_Context = nullptr;
  Semaphore m_WorkSemaphore;
  Semaphore m_ResponseSemaphore;
  std::atomic<int32_t> m_PendingCommands{0};
  std::atomic<int32_t> m_WorkerBusy{0};
  std::vector<SubstanceCommand> m_MainQueue, m_WorkerList, m_ResultList;
  std::atomic<int32_t> m_ResultLock{0};
  std::atomic<int32_t> m_LockWaiter{0};
  std::atomic<int32_t> m_LinkRequests{0};

  std::vector<SubstanceMaterialData*> m_WaitingList;      // worker
  std::atomic<int32_t> m_WaitingCount{0};                 // its size, for WaitForCompletion's progress
  SubstanceMaterialData* m_Current = nullptr;             // worker
  std::map<uint32_t, SubstanceOutputInfo> m_OutputInfos;  // worker: linked UID -> output
  std::map<int, SubstanceTexture> m_OutputTable;          // worker: texture ID -> output
  std::map<int, std::vector<std::pair<int, SubstanceTexture>>> m_Delivery; // main: material ID -> outputs
  std::atomic<int32_t> m_OutputsAwaitingUpload{0};
  std::atomic<int32_t> m_GPUFences{0};

  int m_RequestMaterialID = 0;
  int m_RequestTextureID = 0;
  Image* m_RequestImage = nullptr;
  std::atomic<int32_t> m_TextureRequestFlag{0};

  std::vector<int> m_Animated;
  std::atomic<SubstanceLinkedData*> m_BudgetHolder{nullptr};
  Thread m_Thread;
  std::atomic<ThreadId> m_WorkerThreadID{};
  bool m_Waiting = false;
  std::map<SubstanceHandle*, std::set<int>> m_TextureInputUsers; // main
};

// The instance, or null before creation and after destruction.
SubstanceSystem* GetSubstanceSystem();

// Blocks shared with the kit ("Substance" memory, 16-byte aligned); null on
// failure, logged.
void* SubstanceAllocate(size_t bytes);
void SubstanceFree(void* block);
