/*
 * Links the packages of a set of procedural materials into one binary and opens a render-engine
 * handle on it that the whole batch shares. Each material is pushed, its UIDs follow the linker's
 * renames and its outputs get channel shuffles; then the outputs are selected, the binary is
 * linked and stored, and the inputs get their indices in the engine handle. A material that cannot
 * be linked is marked kSubstanceBroken. The collision callback finds its material through a
 * file-wide pointer, so two batches must not run at the same time.
 */
#include "Runtime/Procedural/SubstanceLinker.h"

#include <algorithm>
#include <cstring>

#include "Kits/Procedural/Procedural.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/SubstanceLinkedData.h"

namespace
{
constexpr size_t kLinkedBinaryAlignment = 32;
constexpr int kUsageModeNormalMap = 3;
constexpr int kUsageModeInvertedGreen = 4;

// The material whose package is being pushed (the collision callback's target).
SubstanceMaterialData* gCurrentMaterial = nullptr;

// With kSubstanceConstantSizeAndSeed these two inputs are fixed into the binary, so
// AssignInputIndices accepts that they have no index there.
bool IsLinkTimeConstant(const SubstanceInput& input)
{
  return input.name == "$outputsize" || input.name == "$randomseed";
}

void MarkBroken(const std::vector<SubstanceMaterialData*>& materials)
{
  for (SubstanceMaterialData* material : materials)
    material->m_Flags |= kSubstanceBroken;
}

const void* PackageBytes(const SubstanceMaterialData& material)
{
  return material.packageData != nullptr ? material.packageData->packageData.data() : nullptr;
}

size_t PackageSize(const SubstanceMaterialData& material)
{
  return material.packageData != nullptr ? material.packageData->packageData.size() : 0;
}

// A linker context and handle, destroyed together (handle first).
struct LinkerSession
{
  SubstanceLinkerContext* context = nullptr;
  SubstanceLinkerHandle* handle = nullptr;

  // False when the context or the handle cannot be made.
  bool Open(SubstanceLinkerUIDCollisionCallback onCollision)
  {
    if (substanceLinkerCreateContext(&context, SUBSTANCE_LINKER_VERSION, Substance_Linker_Platform_Default) != 0)
      return false;
    if (onCollision != nullptr &&
        substanceLinkerSetCallback(context, Substance_Linker_Callback_UIDCollision,
                                   reinterpret_cast<void*>(onCollision)) != 0)
      return false;
    // After a failure here or above, whatever was made stays in the members, and the destructor
    // destroys it.
    return substanceLinkerCreateHandle(&handle, context) == 0;
  }
  void Close()
  {
    if (handle != nullptr)
      substanceLinkerDestroyHandle(handle);
    if (context != nullptr)
      substanceLinkerDestroyContext(context);
    // Clearing both lets Close run again, as it does when the destructor follows an explicit
    // Close.
    handle = nullptr;
    context = nullptr;
  }
  ~LinkerSession() { Close(); }
};

// Learns the stored UIDs of the inputs from a throw-away link of the
// package alone: each input's UID is the one at its stored index.
bool LearnInputUIDs(SubstanceMaterialData& material, SubstanceContext* engineContext)
{
  // Opened without a callback: renames in this private link must not reach the material that
  // gCurrentMaterial points at.
  LinkerSession session;
  const void* bytes = nullptr;
  size_t size = 0;
  if (!session.Open(nullptr) ||
      substanceLinkerHandlePushAssemblyMemory(session.handle, PackageBytes(material), PackageSize(material)) != 0 ||
      substanceLinkerHandleLink(session.handle, &bytes, &size) != 0)
    return false;
  SubstanceHandle* engine = nullptr;
  if (substanceHandleInit(&engine, engineContext, bytes, size, nullptr) != 0)
    return true;
  for (SubstanceInput& input : material.m_Inputs)
  {
    SubstanceInputDesc description;
    // internalIndex is still the asset's own index here. AssignInputIndices later overwrites it
    // with the index in the batch's handle, so the UIDs have to be learned before that.
    if (substanceHandleDescribeInput(engine, input.internalIndex, &description) == 0)
      input.internalIdentifier = description.inputId;
  }
  substanceHandleDestroy(engine);
  return true;
}

// Fixes "$outputsize" and "$randomseed" into the linked binary.
void SetConstantInputs(SubstanceLinkerHandle* handle, const SubstanceMaterialData& material)
{
  for (const SubstanceInput& input : material.m_Inputs)
  {
    if (!IsLinkTimeConstant(input))
      continue;
    int values[4];
    // The constants are passed as whole numbers, so a fraction is cut off: 9.7 becomes 9.
    for (int i = 0; i < 4; ++i)
      values[i] = int(input.value.scalar[i]);
    // The batch linker knows the input by its UID after renames, which is why this runs after the
    // push.
    if (substanceLinkerHandleSetConstantInput(handle, input.linkedIdentifier, values) != 0)
      return;
  }
}

// The index in `engine` of the input with `uid`, or -1 (as uint32).
uint32_t FindInputIndex(SubstanceHandle* engine, uint32_t uid)
{
  SubstanceInputDesc description;
  // A describe call that fails marks the end of the inputs, so no count is needed.
  for (uint32_t index = 0; substanceHandleDescribeInput(engine, index, &description) == 0; ++index)
    if (description.inputId == uid)
      return index;
  return uint32_t(-1);
}

// Gives every input its index in the engine handle; false (logged) when an
// input the material needs is missing.
bool AssignInputIndices(SubstanceMaterialData& material, SubstanceHandle* engine)
{
  for (SubstanceInput& input : material.m_Inputs)
  {
    // The stored index does not carry over to a binary that may hold several packages; the UID
    // after renames finds the input again.
    input.internalIndex = FindInputIndex(engine, input.linkedIdentifier);
    if (input.internalIndex != uint32_t(-1))
      continue;
    // A fixed input may be gone from the binary. It keeps the index -1 and does not fail the
    // material.
    if ((material.m_Flags & kSubstanceConstantSizeAndSeed) != 0 && IsLinkTimeConstant(input))
      continue;
    ObjectLogError("Failed to pack substances (SubstanceInputDesc)", material.ownerInstanceID);
    return false;
  }
  return true;
}

unsigned int KitPixelFormat(int textureFormat)
{
  // Both PVRTC variants share one kit format, and a format not listed here is produced as plain
  // RGBA.
  switch (textureFormat)
  {
  case kTexFormatDXT1:
    return Substance_PF_DXT1;
  case kTexFormatDXT5:
    return Substance_PF_DXT5;
  case kTexFormatPVRTC_RGB_4BPP:
  case kTexFormatPVRTC_RGBA_4BPP:
    return Substance_PF_PVRTC4;
  case kTexFormatETC1_RGB:
    return Substance_PF_ETC1;
  default:
    return Substance_PF_RGBA;
  }
}

// The channel description of one output: entries R, G, B, A (A, R, G, B
// for ARGB32), by usage mode; levels (0, 1) pass a channel, (1, 0) invert it.
SubstanceLinkerShuffle DescribeChannels(const SubstanceOutputInfo& output)
{
  const uint32_t uid = output.linkedUID;
  // Each entry is source UID, source channel, low level and high level. These defaults pass the
  // four channels through unchanged.
  SubstanceLinkerChannel r{uid, 0, 0, 1}, g{uid, 1, 0, 1}, b{uid, 2, 0, 1}, a{uid, 3, 0, 1};
  int useLevels = 0;
  if (output.usageMode == kUsageModeNormalMap)
  {
    useLevels = 1;
    // Red, green and blue all take source channel 1 inverted, and alpha takes source channel 0 as
    // it is. A source with 0.2 in channel 0 and 0.3 in channel 1 gives 0.7 in the three colour
    // channels and 0.2 in alpha.
    r = g = b = {uid, 1, 1, 0};
    a = {uid, 0, 0, 1};
  }
  else if (output.usageMode == kUsageModeInvertedGreen)
  {
    useLevels = 1;
    g.levelLow = 1, g.levelHigh = 0;
  }
  else
  {
    const bool fromAlphaSource = output.alphaSource != 0 && output.linkedAlphaSourceUID != 0;
    // Without a usable alpha source the output's own UID is read. The grayscale flag picks channel
    // 0 instead of 3: an output with UID 10, alpha source UID 20 and the flag set takes its alpha
    // from channel 0 of 20.
    a = {fromAlphaSource ? output.linkedAlphaSourceUID : uid, output.alphaSourceIsGrayscale ? 0 : 3, 0, 1};
    if (output.alphaSourceIsInverted)
    {
      useLevels = 1;
      a.levelLow = 1, a.levelHigh = 0;
    }
  }
  SubstanceLinkerShuffle shuffle{};
  if (output.textureFormat == kTexFormatARGB32)
    shuffle = {{a, r, g, b}, useLevels};
  else
    shuffle = {{r, g, b, a}, useLevels};
  return shuffle;
}

// One link batch: the batch linker and the materials packed so far.
class PackBatch
{
public:
  PackBatch(const std::vector<SubstanceMaterialData*>& materials, SubstanceContext* engine)
      : m_Materials(materials), m_Engine(engine)
  {
  }
  // Covers the early returns of Run; after a complete run FinishLinking finds nothing left to
  // close. Dropping the creator's reference destroys the linked data unless somebody else holds it
  // by then.
  ~PackBatch()
  {
    FinishLinking();
    if (m_Linked != nullptr)
      m_Linked->Release();
  }

  void Run()
  {
    if (!m_Session.Open(OnLinkerUIDCollision))
    {
      ObjectLogError("Failed to initialize substance linker");
      MarkBroken(m_Materials);
      return;
    }
    for (SubstanceMaterialData* material : m_Materials)
      if ((material->m_Flags & kSubstanceBroken) == 0 && material->m_LoadingBehavior != kSubstanceLoadingBakedKeep)
        Pack(*material);
    if (!Select() || !CreateLinkedData())
      return;
    const void* bytes = nullptr;
    size_t size = 0;
    if (!LinkBinary(bytes, size))
      return;
    // The linker can go now, because m_Linked->binary points at a copy or at the package's kept
    // data and no longer at the linker's result.
    FinishLinking();
    OpenEngineHandle(size);
  }

private:
  // The order matters: the stored UIDs are first taken over as the linked ones, the push may then
  // replace them through OnLinkerUIDCollision, and the shuffles and constants read the result. A
  // material that fails on the way is not added to m_Packed, so the later steps do not handle it.
  void Pack(SubstanceMaterialData& material)
  {
    gCurrentMaterial = &material;
    for (SubstanceOutputInfo& output : material.outputs)
      output.linkedUID = output.storedUID;
    // Only the first input is tested; a zero there stands for UIDs that have not been learned.
    if (!material.m_Inputs.empty() && material.m_Inputs[0].internalIdentifier == 0 &&
        !LearnInputUIDs(material, m_Engine))
    {
      ObjectLogError("Failed to initialize substance linker", material.ownerInstanceID);
      material.m_Flags |= kSubstanceBroken;
      return;
    }
    for (SubstanceInput& input : material.m_Inputs)
      input.linkedIdentifier = input.internalIdentifier;
    for (SubstanceOutputInfo& output : material.outputs)
      output.linkedAlphaSourceUID = output.storedAlphaSourceUID;
    if (!Push(material))
      return;
    if (const unsigned int code = ShuffleOutputs(m_Session.handle, material.outputs, material.m_Inputs))
    {
      ObjectLogError(ObjectFormat("Failed to pack substance (ShuffleOutputs, %d)", int(code)));
      material.m_Flags |= kSubstanceBroken;
      return;
    }
    if ((material.m_Flags & kSubstanceConstantSizeAndSeed) != 0)
      SetConstantInputs(m_Session.handle, material);
    m_Packed.push_back(&material);
  }

  // Pushes the package unless it is in the batch already for another
  // prototype; a second instance of one prototype needs its own copy.
  bool Push(SubstanceMaterialData& material)
  {
    SubstanceArchiveData* package = material.packageData;
    // Two materials with prototypes A and B on one package push it once. A second material with
    // prototype A pushes it again, and the renames the linker reports for that copy go to that
    // second material.
    const bool needed = package == nullptr || !package->pushed ||
                        package->pushedPrototypes.count(material.m_PrototypeName) != 0;
    if (needed &&
        (package == nullptr ||
         substanceLinkerHandlePushAssemblyMemory(m_Session.handle, package->packageData.data(),
                                                 package->packageData.size()) != 0))
    {
      ObjectLogError("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", material.ownerInstanceID);
      material.m_Flags |= kSubstanceBroken;
      return false;
    }
    package->pushed = true;
    package->pushedPrototypes.insert(material.m_PrototypeName);
    return true;
  }

  // Selects the outputs of every packed material, last material first; a
  // material whose output cannot be selected is dropped from the batch.
  bool Select()
  {
    if (m_Packed.empty())
      return false;
    // Clears the selection first, so that only the outputs picked below are selected.
    if (substanceLinkerHandleSelectOutputs(m_Session.handle, Substance_Linker_Select_UnselectAll, 0) != 0)
    {
      ObjectLogError("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
      MarkBroken(m_Packed);
      return false;
    }
    // Going backwards lets the loop erase as it goes: dropping index 1 of 3 moves index 2 down,
    // which was already visited, and index 0 is still next.
    for (size_t i = m_Packed.size(); i-- > 0;)
    {
      SubstanceMaterialData& material = *m_Packed[i];
      for (const SubstanceOutputInfo& output : material.outputs)
      {
        const unsigned int code =
            substanceLinkerHandleSelectOutputs(m_Session.handle, Substance_Linker_Select_Select, output.selectionUID);
        if (code == 0)
          continue;
        ObjectLogError(ObjectFormat("Failed to pack substance (Substance_Linker_Select_Select, %d)", int(code)));
        material.m_Flags |= kSubstanceBroken;
        m_Packed.erase(m_Packed.begin() + std::ptrdiff_t(i));
        break;
      }
    }
    return !m_Packed.empty();
  }

  bool CreateLinkedData()
  {
    m_Linked = SubstanceLinkedData::Create();
    if (m_Linked == nullptr)
    {
      ObjectLogError("Could not allocate memory for Substance data (PackSubstances)");
      MarkBroken(m_Packed);
      return false;
    }
    // Create returns a count of zero. This reference belongs to the batch, and its destructor
    // gives it back.
    m_Linked->AddRef();
    return true;
  }

  // Whether the first packed material keeps its binary in its package.
  bool KeepsBinaryInPackage() const
  {
    const SubstanceMaterialData& first = *m_Packed.front();
    // The package stores the binary under one prototype name, so the batch must consist of a
    // single material.
    return m_Packed.size() == 1 && (first.m_Flags & kSubstanceKeepLinkedBinary) != 0 && first.packageData != nullptr;
  }

  // Links (unless the package already keeps the binary) and points the
  // linked data at the binary; `size` is 0 for a kept binary reused.
  bool LinkBinary(const void*& bytes, size_t& size)
  {
    SubstanceMaterialData& first = *m_Packed.front();
    const bool keep = KeepsBinaryInPackage();
    // A binary saved by an earlier pack of the same prototype is used as it is, without linking
    // again.
    const bool reuse = keep && SubstanceArchive::HasLinkedData(*first.packageData, first.m_PrototypeName);
    if (!reuse && substanceLinkerHandleLink(m_Session.handle, &bytes, &size) != 0)
    {
      ObjectLogError("Failed to pack substances (substanceLinkerHandleLink)", first.ownerInstanceID);
      MarkBroken(m_Packed);
      return false;
    }
    if (keep)
    {
      if (reuse ||
          SubstanceArchive::SaveLinkedData(*first.packageData, first.m_PrototypeName,
                                           static_cast<const uint8_t*>(bytes), size))
      {
        m_Linked->binary = SubstanceArchive::GetLinkedData(*first.packageData, first.m_PrototypeName);
        m_Linked->binaryOwnedByPackage = true;
        return true;
      }
      ObjectLog(kObjectLogScriptWarning,
                ObjectFormat("Failed to save SBSBIN data for material %s", first.m_PrototypeName.c_str()));
    }
    // Also reached when the package could not save the binary, which costs a warning but does not
    // break the material. The reuse case has returned above, so bytes comes from a link here.
    return CopyLinkedBinary(*m_Linked, bytes, size, m_Packed);
  }

  // Forgets what this batch pushed and closes the batch linker.
  void FinishLinking()
  {
    // Goes over the whole batch and not just m_Packed, because a material that failed after its
    // push has marked its package too. A mark left behind would make the next batch skip a push it
    // needs.
    for (SubstanceMaterialData* material : m_Materials)
      if (material->packageData != nullptr)
      {
        material->packageData->pushed = false;
        material->packageData->pushedPrototypes.clear();
      }
    m_Session.Close();
    gCurrentMaterial = nullptr;
  }

  void OpenEngineHandle(size_t size)
  {
    SubstanceMaterialData& first = *m_Packed.front();
    if (substanceHandleInit(&m_Linked->engineHandle, m_Engine, m_Linked->binary, size, nullptr) != 0)
    {
      // Keeps Release from being handed a handle that was never opened.
      m_Linked->engineHandle = nullptr;
      ObjectLogError("Failed to pack substances (substanceHandleInit)", first.ownerInstanceID);
      MarkBroken(m_Packed);
      return;
    }
    for (SubstanceMaterialData* material : m_Packed)
    {
      // A material with a missing input is marked broken and gets no linked data, while the others
      // of the batch carry on.
      if (!AssignInputIndices(*material, m_Linked->engineHandle))
      {
        material->m_Flags |= kSubstanceBroken;
        continue;
      }
      material->SetLinkedData(m_Linked);
      m_Linked->pendingResults.fetch_add(1);
      material->m_Flags |= kSubstanceLinkedPending;
    }
  }

  // Held by reference, so the caller's vector must outlive the batch.
  const std::vector<SubstanceMaterialData*>& m_Materials;
  SubstanceContext* m_Engine;
  LinkerSession m_Session;
  std::vector<SubstanceMaterialData*> m_Packed;
  SubstanceLinkedData* m_Linked = nullptr; // the creator's reference
};
} // namespace

void PackSubstances(const std::vector<SubstanceMaterialData*>& materials, SubstanceContext* engineContext)
{
  if (materials.empty())
    return;
  PackBatch batch(materials, engineContext);
  batch.Run();
}

// Needs the package pushed and the linked UIDs already brought up to date with the renames. It
// stops at the kit's first error and returns that code; outputs handled before it keep their new
// UIDs.
unsigned int ShuffleOutputs(SubstanceLinkerHandle* handle, std::vector<SubstanceOutputInfo>& outputs,
                            std::vector<SubstanceInput>& inputs)
{
  for (SubstanceOutputInfo& output : outputs)
  {
    // Saved before linkedUID is replaced below: Select passes this earlier UID to the linker,
    // while linkedUID becomes that of the shuffled output. DescribeChannels also reads linkedUID,
    // so it has to run before the replacement.
    output.selectionUID = output.linkedUID;
    const SubstanceLinkerShuffle description = DescribeChannels(output);
    unsigned int uid = 0;
    if (const unsigned int code =
            substanceLinkerHandleAddShuffledOutput(handle, &uid, KitPixelFormat(output.textureFormat),
                                                   unsigned(output.mipmaps), Substance_Linker_Layout_Bytes,
                                                   &description))
      return code;
    output.linkedUID = uid;
    if (output.alphaSource == 0)
      continue;
    // An input that changes the alpha source also changes the output that borrows it. If output 10
    // takes its alpha from 20, an input listing 20 gets 10 added. Stored UIDs are used on both
    // sides, and the set ignores repeats.
    for (SubstanceInput& input : inputs)
      if (input.alteredTexturesUID.count(output.storedAlphaSourceUID) != 0)
        input.alteredTexturesUID.insert(output.storedUID);
  }
  return 0;
}

// Matches against the stored UIDs, which renaming leaves alone, and writes only the linked ones.
// It does nothing while no material is being packed.
void OnLinkerUIDCollision(SubstanceLinkerHandle*, unsigned int kind, unsigned int oldUID, unsigned int newUID)
{
  SubstanceMaterialData* material = gCurrentMaterial;
  if (material == nullptr)
    return;
  if (kind == Substance_Linker_UIDCollision_Output)
  {
    // No early return here, since one rename can concern several outputs. If 20 becomes 35, output
    // 20 gets the linked UID 35, and an output with alpha source 20 gets 35 as its linked alpha
    // source.
    for (SubstanceOutputInfo& output : material->outputs)
    {
      if (output.storedUID == oldUID)
        output.linkedUID = newUID;
      if (output.storedAlphaSourceUID == oldUID)
        output.linkedAlphaSourceUID = newUID;
    }
  }
  else if (kind == Substance_Linker_UIDCollision_Input)
  {
    for (SubstanceInput& input : material->m_Inputs)
      if (input.internalIdentifier == oldUID)
      {
        input.linkedIdentifier = newUID;
        return;
      }
  }
}

// The copy belongs to the linked data: binaryOwnedByPackage stays false, so the last Release frees
// it. On failure the packed materials are marked broken here, and the caller only has to stop.
bool CopyLinkedBinary(SubstanceLinkedData& linked, const void* bytes, size_t size,
                      const std::vector<SubstanceMaterialData*>& packed)
{
  auto* copy = static_cast<uint8_t*>(AllocateMemory(size, kLinkedBinaryAlignment, kMemSubstance,
                                                    kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
  if (copy == nullptr)
  {
    ObjectLogError("Could not allocate memory for Substance linked data");
    MarkBroken(packed);
    return false;
  }
  std::memcpy(copy, bytes, size);
  linked.binary = copy;
  return true;
}
