// The road from a rebuild request to pixels: queueing snapshots on the main
// thread, linking and computing them on the worker, and the kit's output
// callback. Delivery to the textures is in SubstanceSystem.cpp.
#include <algorithm>
#include <cstring>

#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/SubstanceCache.h"
#include "Runtime/Procedural/SubstanceLinkedData.h"
#include "Runtime/Procedural/SubstanceLinker.h"
#include "Runtime/Procedural/SubstanceSystem.h"

namespace
{
// A computation goes over inputs and outputs twice: the value pass sends real values and queues
// the outputs, then the hint pass repeats the round with the 0x800 bit set in the kit's flags.
constexpr int kValuePass = 0;
constexpr int kHintPass = 1;

bool IsNotGenerated(int loadingBehavior)
{
  return loadingBehavior == kSubstanceLoadingNotGenerated || loadingBehavior == kSubstanceLoadingNotGeneratedCached;
}

bool IsBakedConstant(const SubstanceMaterialData& data, const SubstanceInput& input)
{
  return (data.m_Flags & kSubstanceConstantSizeAndSeed) != 0 &&
         (input.name == "$outputsize" || input.name == "$randomseed");
}

// Commands carry snapshots, so two requests for one material hold different pointers; the owner's
// instance ID is what they share. The command's pointer must be a material snapshot.
bool ForMaterial(const SubstanceCommand& command, const void* key)
{
  return static_cast<const SubstanceMaterialData*>(command.pointer)->ownerInstanceID == *static_cast<const int*>(key);
}

bool ForLinkedData(const SubstanceCommand& command, const void* key)
{
  return static_cast<const SubstanceMaterialData*>(command.pointer)->linkedData == key;
}

SubstanceHandle* HandleOf(const SubstanceMaterialData& data)
{
  return data.linkedData != nullptr ? data.linkedData->engineHandle : nullptr;
}
} // namespace

void SubstanceSystem::QueueLink(ProceduralMaterial& material)
{
  const int id = material.GetInstanceID();
  // Nothing to do when linking cannot help, has already given a handle, or is already queued. The
  // request counter below therefore counts only links really posted.
  if ((material.GetSubstanceFlags() & kSubstanceBroken) != 0 || material.GetEngineHandle() != nullptr ||
      MainQueueHolds(kSubstanceAddToWaitingList, ForMaterial, &id))
    return;
  PostToMainQueue(SubstanceCommand::WithPointer(kSubstanceAddToWaitingList, Snapshot(material)));
  m_LinkRequests.fetch_add(1);
}

// Takes one of three roads: a material without an engine handle is sent to be linked, a release
// request drops its texture inputs and queues a memory trim, and anything else queues a
// computation.
void SubstanceSystem::QueueSubstance(ProceduralMaterial& material, bool releaseMemory)
{
  SubstanceMaterialData& data = material.GetSubstanceData();
  if ((data.m_Flags & kSubstanceBroken) != 0)
    return;
  if (material.GetEngineHandle() == nullptr)
  {
    // ProcessWaitingList would only apply such a material in play mode. The flag makes it generate
    // too, and must be set before QueueLink takes the snapshot.
    if (IsInPlayMode() && IsNotGenerated(data.m_LoadingBehavior))
      data.m_Flags |= kSubstanceGenerateAfterLink;
    QueueLink(material);
    return;
  }
  if (releaseMemory)
  {
    ReleaseTextureInputs(material.GetEngineHandle());
    // The trim concerns the linked data, so one queued trim serves every snapshot that points to
    // the same data.
    if (!MainQueueHolds(kSubstanceTrimMemory, ForLinkedData, data.linkedData))
      PostToMainQueue(SubstanceCommand::WithPointer(kSubstanceTrimMemory, Snapshot(material)));
    return;
  }
  const int id = material.GetInstanceID();
  // The computation already queued serves this request as well, so the request takes itself off
  // the pending count instead of posting a second one.
  if (MainQueueHolds(kSubstanceCompute, ForMaterial, &id))
  {
    material.AddPendingRebuilds(-1);
    return;
  }
  PostToMainQueue(SubstanceCommand::WithPointer(kSubstanceCompute, Snapshot(material)));
}

void SubstanceSystem::ProcessWaitingList()
{
  if (m_WaitingList.empty())
    return;
  PackSubstances(m_WaitingList, m_Context);
  const bool playing = IsInPlayMode();
  // Posted snapshots belong to the main thread at once: nothing of them is read after.
  const int lastMaterialID = m_WaitingList.back()->ownerInstanceID;
  bool trim = false;
  for (SubstanceMaterialData* snapshot : m_WaitingList)
  {
    // Broken materials are only applied. So are those set not to generate, but just in play mode
    // and without the generate flag; outside play mode they are generated.
    const bool applyOnly = (snapshot->m_Flags & kSubstanceBroken) != 0 ||
                           ((snapshot->m_Flags & kSubstanceGenerateAfterLink) == 0 &&
                            IsNotGenerated(snapshot->m_LoadingBehavior) && playing);
    if (!applyOnly)
      trim |= !IsNotGenerated(snapshot->m_LoadingBehavior);
    PostResult(SubstanceCommand::WithPointer(applyOnly ? kSubstanceApply : kSubstanceApplyAndGenerate, snapshot),
               true);
  }
  // Posted after the loop so that the trim follows the commands of the whole batch. It is left out
  // when no snapshot in the batch both generates and has a generating load behaviour.
  if (trim)
    PostResult(SubstanceCommand::WithIDs(kSubstanceTrimAfterBatch, lastMaterialID), true);
  // Drops the pointers only; the snapshots now belong to whoever takes the posted results.
  m_WaitingList.clear();
  m_WaitingCount.store(0);
}

void SubstanceSystem::ComputeSubstance(SubstanceMaterialData* snapshot)
{
  // OnOutputCompleted finds the running material through this pointer and ignores calls while it
  // is null.
  m_Current = snapshot;
  m_OutputTable.clear();
  const bool done = StartSubstanceComputation(*snapshot);
  // Copied now because the main thread may take the snapshot as soon as the results are unlocked.
  const int materialID = snapshot->ownerInstanceID;
  // One lock covers the whole group, so the main thread sees the apply command together with its
  // outputs, and before them. Three outputs make four commands, each counted as pending.
  LockResults();
  m_ResultList.push_back(SubstanceCommand::WithPointer(kSubstanceApply, snapshot));
  m_PendingCommands.fetch_add(1);
  if (done)
  {
    for (auto& [textureID, output] : m_OutputTable)
    {
      SubstanceCommand command = SubstanceCommand::WithIDs(kSubstanceDeliverOutput, materialID, textureID);
      // The record is copied bytewise, pixel pointer included, so the block passes to the command.
      // Clearing the table below then frees no pixels.
      std::memcpy(command.payload, &output, sizeof(output));
      m_ResultList.push_back(command);
      m_PendingCommands.fetch_add(1);
    }
  }
  else
  {
    // Blocks not handed over are freed here (nothing should remain).
    for (auto& [textureID, output] : m_OutputTable)
      SubstanceFree(output.buffer);
    m_ResultList.push_back(SubstanceCommand::WithIDs(kSubstanceGenerationFailed, materialID));
    m_PendingCommands.fetch_add(1);
  }
  UnlockResults();
  m_OutputTable.clear();
  m_Current = nullptr;
}

// Returns true when the caller should deliver what the output table holds, which may be nothing,
// as for a broken or unlinked material. False means that no output had to be computed and the
// caller reports a failed generation.
bool SubstanceSystem::StartSubstanceComputation(SubstanceMaterialData& data)
{
  if ((data.m_Flags & kSubstanceBroken) != 0 || HandleOf(data) == nullptr)
    return true;
  std::set<uint32_t> fromCache;
  if (LoadOutputsFromCache(data, fromCache))
  {
    // No value was sent to the engine here, so only the must-push mark is cleared; the changed
    // mark stays set.
    for (SubstanceInput& input : data.m_Inputs)
      input.flags &= ~uint32_t(kSubstanceInputMustPush);
    return true;
  }
  SwitchMemoryBudget(*data.linkedData);
  std::set<uint32_t> toCompute;
  bool changed = false;
  ApplySubstanceInputs(data, changed, kValuePass, toCompute);
  // A readable material has all its outputs requested, whether or not an input changed.
  if ((data.m_Flags & kSubstanceReadable) != 0)
    for (const SubstanceOutputInfo& output : data.outputs)
      toCompute.insert(output.storedUID);
  // The order matters: the value inputs name the outputs they alter, the outputs are queued from
  // that set, and only then may the hint pass clear the input marks.
  ApplySubstanceOutputs(data, changed, kValuePass, toCompute, fromCache);
  ApplySubstanceInputs(data, changed, kHintPass, toCompute);
  ApplySubstanceOutputs(data, changed, kHintPass, toCompute, fromCache);
  SubstanceHandle* handle = HandleOf(data);
  if ((data.m_Flags & kSubstanceReadable) != 0 || changed)
  {
    if (const unsigned int code = substanceHandleCompute(handle, 0))
      PostError("Failed to start substance computation", data.ownerInstanceID, code);
    substanceHandleFlushQueue(handle);
    // OnOutputCompleted fills the table while the engine computes, so saving has to come after
    // that. Outputs read from the cache are in the table too and are skipped by their UIDs.
    SaveOutputsToCache(data, m_OutputTable, fromCache);
    return true;
  }
  substanceHandleFlushQueue(handle);
  return false;
}

void SubstanceSystem::ApplySubstanceInputs(SubstanceMaterialData& data, bool& changed, int pass,
                                           std::set<uint32_t>& toCompute)
{
  SubstanceHandle* handle = HandleOf(data);
  size_t imageIndex = 0;
  for (SubstanceInput& input : data.m_Inputs)
  {
    const bool isImage = input.internalType == kSubstanceInternalTypeImage;
    // Texture inputs are stored apart, so images have their own count: for float, image, float,
    // image the images get 0 and 1. Counting before any skip keeps the two lists in step.
    const size_t i = isImage ? imageIndex++ : 0;
    if (IsBakedConstant(data, input))
      continue;
    if (pass == kHintPass)
    {
      // Marks are cleared in this pass because the value pass still needs them. The push-as-hint
      // mark is left set, so that input is hinted in every computation.
      if ((input.flags & (kSubstanceInputChanged | kSubstanceInputPushAsHint)) != 0)
      {
        if ((input.flags & kSubstanceInputNeverHint) == 0)
          if (const unsigned int code =
                  substanceHandleSetInput(handle, 0x800, input.internalIndex, input.internalType, nullptr, nullptr))
            PostError("Failed to apply substance input as hint", data.ownerInstanceID, code);
        changed = true;
        input.flags &= ~uint32_t(kSubstanceInputChanged);
      }
      if ((input.flags & kSubstanceInputMustPush) != 0)
      {
        changed = true;
        input.flags &= ~uint32_t(kSubstanceInputMustPush);
      }
      continue;
    }
    // Images are sent every time, even when unchanged, so the outputs they alter are requested
    // every time as well.
    if ((input.flags & (kSubstanceInputChanged | kSubstanceInputMustPush)) == 0 && !isImage)
      continue;
    const void* value = nullptr;
    float floats[4];
    int ints[4];
    switch (input.internalType)
    {
    case Substance_IType_Float:
    case Substance_IType_Float2:
    case Substance_IType_Float3:
    case Substance_IType_Float4:
      std::copy(input.value.scalar, input.value.scalar + 4, floats);
      value = floats;
      break;
    case Substance_IType_Integer:
    case Substance_IType_Integer2:
    case Substance_IType_Integer3:
    case Substance_IType_Integer4:
      // Values are kept as floats; the conversion drops the fraction, so 2.9 becomes 2 and -2.9
      // becomes -2.
      for (int c = 0; c < 4; ++c)
        ints[c] = int(input.value.scalar[c]);
      value = ints;
      break;
    case Substance_IType_Image:
      if (i < data.textureInputs.size())
        value = &data.textureInputs[i].record;
      else
        PostError("Failed to apply substance input image", data.ownerInstanceID, 0);
      break;
    default:
      PostError("Unsupported substance input type", data.ownerInstanceID, 0);
      break;
    }
    if (value != nullptr &&
        substanceHandleSetInput(handle, 0, input.internalIndex, input.internalType, value, nullptr) != 0)
      PostError("Failed to apply substance input", data.ownerInstanceID, 0);
    toCompute.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
  }
}

void SubstanceSystem::ApplySubstanceOutputs(SubstanceMaterialData& data, bool& changed, int pass,
                                            std::set<uint32_t>& toCompute, const std::set<uint32_t>& fromCache)
{
  // Textures that hold no pixels yet need their output even if no input changed, as on the first
  // computation.
  if (pass == kValuePass)
    for (const SubstanceOutputInfo& output : data.outputs)
      if (output.textureInstanceID != 0 && !output.holdsPixels)
      {
        toCompute.insert(output.storedUID);
        changed = true;
      }
  m_OutputInfos.clear();
  std::vector<unsigned int> queued;
  for (const SubstanceOutputInfo& output : data.outputs)
  {
    if (output.textureInstanceID == 0 || toCompute.count(output.storedUID) == 0 ||
        fromCache.count(output.storedUID) != 0)
      continue;
    // Outputs can share a linked UID; the engine is asked for it once.
    if (m_OutputInfos.count(output.linkedUID) == 0)
      queued.push_back(output.linkedUID);
    m_OutputInfos[output.linkedUID] = output;
  }
  // Clearing the set here also leaves the following hint pass with nothing to queue, which resets
  // the changed flag that its inputs may have set. Unless the material is readable, no computation
  // is then started.
  if (queued.empty())
  {
    toCompute.clear();
    changed = false;
    return;
  }
  const unsigned int flags = pass == kValuePass ? 2 : 0x802;
  if (const unsigned int code =
          substanceHandleQueueOutputs(HandleOf(data), flags, queued.data(), unsigned(queued.size()), nullptr))
    PostError("Failed to apply substance texture outputs", data.ownerInstanceID, code);
}

// Called by the engine for a finished output. The index leads to the description, its output ID to
// the info stored when queueing, and that info to the texture ID under which the pixels are kept.
// An output that was not queued is left with the engine.
void SubstanceSystem::OnOutputCompleted(SubstanceHandle*, unsigned int outputIndex)
{
  if (m_Current == nullptr)
    return;
  SubstanceHandle* handle = HandleOf(*m_Current);
  SubstanceOutputDesc description;
  if (substanceHandleDescribeOutput(handle, outputIndex, &description) != 0)
    return;
  const auto info = m_OutputInfos.find(description.outputId);
  if (info == m_OutputInfos.end())
    return;
  SubstanceTexture taken{};
  if (substanceHandleTakeOutputs(handle, 2, description.outputId, 1, &taken) != 0)
  {
    ObjectLogError("Failed to retrieve substance texture data", m_Current->ownerInstanceID);
    return;
  }
  SubstanceTexture& entry = m_OutputTable[info->second.textureInstanceID];
  SubstanceFree(entry.buffer); // a result replaced for the same texture
  entry = taken;
}

void SubstanceSystem::SetOutputTable(std::map<int, SubstanceTexture> table)
{
  // The new table brings its own pixel blocks, so those still held by the old one are freed before
  // it is replaced.
  for (auto& [textureID, output] : m_OutputTable)
    SubstanceFree(output.buffer);
  m_OutputTable = std::move(table);
}
