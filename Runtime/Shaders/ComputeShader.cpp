/*
 * Loads compute shaders as stored variants and turns the one fitting the current device into
 * programs and constant buffers. AwakeAfterLoad drops what an earlier load made, picks a variant
 * by renderer and, on OpenGL, by level, checks its sizes and copies its bind points into
 * per-kernel tables. DestroyGpuResources has to run before FreeKernelStates, because the kernel
 * states hold the program handles.
 */
#include "Runtime/Shaders/ComputeShader.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

namespace {
bool IsOpenGLRenderer(int renderer)
{
  return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
         renderer == kGfxRendererOpenGLCore;
}

// The levels a lower variant may come from: ES levels for an ES context,
// desktop core levels for every other one.
bool IsSameLevelFamily(int wanted, int level)
{
  return IsGfxLevelES(wanted) ? IsGfxLevelES(level) : IsGfxLevelCore(level);
}

// The fixed tables take at most 16 entries; asset data asking for more, or
// for a negative buffer size, is refused before anything is created.
bool FitsTables(const ComputeShaderVariant& variant)
{
  // CreateGpuResources fills its tables without further bounds checks, so this test is what keeps
  // large asset counts from writing past them.
  if (variant.constantBuffers.size() > size_t(ComputeShader::kMaxConstantBuffers))
  {
    ErrorString(FormatString("ComputeShader: %zu constant buffers, at most %d are supported",
                             variant.constantBuffers.size(), ComputeShader::kMaxConstantBuffers));
    return false;
  }
  for (const ComputeShaderCB& buffer : variant.constantBuffers)
    if (buffer.byteSize < 0)
    {
      ErrorString(FormatString("ComputeShader: constant buffer size %d is negative", int(buffer.byteSize)));
      return false;
    }
  // Each kind is counted by itself: a kernel with 16 textures and 16 input buffers passes, one
  // with 17 textures is refused.
  for (const ComputeShaderKernel& kernel : variant.kernels)
    for (size_t count : {kernel.cbs.size(), kernel.textures.size(), kernel.builtinSamplers.size(),
                         kernel.inBuffers.size(), kernel.outBuffers.size()})
      if (count > size_t(ComputeShader::kMaxResources))
      {
        ErrorString(FormatString("ComputeShader: a kernel lists %zu resources of one kind, at most %d are supported",
                                 count, ComputeShader::kMaxResources));
        return false;
      }
  return true;
}
}  // namespace

namespace {
// A property name is stored as its string, in a node of type
// "FastPropertyName" holding the field "name"; reading interns it.
struct StoredPropertyName
{
  std::string name;
  static const char* GetTypeString() { return "FastPropertyName"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(name, "name");
  }
};

// Stores the text and not the index, because an index has meaning only within the running name
// registry.
template<class TransferFunction>
void TransferPropertyName(TransferFunction& transfer, FastPropertyName& value, const char* field)
{
  StoredPropertyName stored;
  if (!transfer.IsReading())
    stored.name = FastPropertyName::GetName(value.index);
  transfer.Transfer(stored, field);
  bool read = transfer.IsReading();
  // The safe reader may not find the field in older data. The value then keeps what it held
  // instead of being replaced by a name that was never read.
  if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    read = transfer.DidReadLastField();
  if (read)
    value = FastPropertyName(stored.name.c_str());
}
}  // namespace

template<class TransferFunction>
void ComputeShaderResource::Transfer(TransferFunction& transfer)
{
  TransferPropertyName(transfer, name, "name");
  TransferPropertyName(transfer, generatedName, "generatedName");
  transfer.Transfer(bindPoint, "bindPoint");
  transfer.Transfer(secondaryBindPoint, "secondaryBindPoint");
}

template<class TransferFunction>
void ComputeShaderBuiltinSampler::Transfer(TransferFunction& transfer)
{
  transfer.Transfer(sampler, "sampler");
  transfer.Transfer(bindPoint, "bindPoint");
}

template<class TransferFunction>
void ComputeShaderKernel::Transfer(TransferFunction& transfer)
{
  TransferPropertyName(transfer, name, "name");
  transfer.Transfer(cbs, "cbs");
  transfer.Transfer(textures, "textures");
  transfer.Transfer(builtinSamplers, "builtinSamplers");
  transfer.Transfer(inBuffers, "inBuffers");
  transfer.Transfer(outBuffers, "outBuffers");
  transfer.Transfer(code, "code");
  // The code is a byte array of any length, so padding follows it before the next kernel in the
  // array.
  transfer.Align();
}

template<class TransferFunction>
void ComputeShaderParam::Transfer(TransferFunction& transfer)
{
  TransferPropertyName(transfer, name, "name");
  transfer.Transfer(type, "type");
  transfer.Transfer(offset, "offset");
  transfer.Transfer(arraySize, "arraySize");
  transfer.Transfer(rowCount, "rowCount");
  transfer.Transfer(colCount, "colCount");
}

template<class TransferFunction>
void ComputeShaderCB::Transfer(TransferFunction& transfer)
{
  TransferPropertyName(transfer, name, "name");
  transfer.Transfer(byteSize, "byteSize");
  transfer.Transfer(params, "params");
}

template<class TransferFunction>
void ComputeShaderVariant::Transfer(TransferFunction& transfer)
{
  transfer.Transfer(targetRenderer, "targetRenderer");
  transfer.Transfer(targetLevel, "targetLevel");
  transfer.Transfer(kernels, "kernels");
  transfer.Transfer(constantBuffers, "constantBuffers");
  transfer.Transfer(resourcesResolved, "resourcesResolved");
  transfer.Align();
}

template<class TransferFunction>
void ComputeShader::Transfer(TransferFunction& transfer)
{
  NamedObject::Transfer(transfer);
  transfer.Transfer(m_Variants, "variants");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(ComputeShader)

ComputeShader::~ComputeShader() { FreeKernelStates(); }

// Prefers an exact match, then the closest lower level, and otherwise adds an empty variant. The
// reference points into m_Variants and is valid until that vector changes.
ComputeShaderVariant& ComputeShader::FindOrAddVariant()
{
  const int renderer = GetGfxDevice().GetRenderer();
  const bool openGL = IsOpenGLRenderer(renderer);
  const int level = openGL ? GetGpuCaps().gl.level : 0;
  ComputeShaderVariant* best = nullptr;
  for (ComputeShaderVariant& variant : m_Variants)
  {
    if (variant.targetRenderer != renderer)
      continue;
    // Level matters on OpenGL alone; for other renderers the first variant of that renderer is
    // taken.
    if (!openGL || variant.targetLevel == level)
      return variant;
    // Keeps the highest level below the context's. Numbering one family's levels 1 to 4, a context
    // at 3 with variants for 1, 2 and 4 gets 2, since 4 may need features the context lacks.
    if (IsSameLevelFamily(level, variant.targetLevel) && variant.targetLevel < level && (!best || variant.targetLevel > best->targetLevel))
      best = &variant;
  }
  if (best)
    return *best;
  // The added variant has no kernels, so creation goes on with zero programs and zero constant
  // buffers.
  ComputeShaderVariant added;
  added.targetRenderer = renderer;
  added.targetLevel = level;
  m_Variants.push_back(std::move(added));
  return m_Variants.back();
}

void ComputeShader::CreateGpuResources()
{
  ComputeShaderVariant& variant = FindOrAddVariant();
  // Comes before any device call, so a refused shader has no kernel states and nothing to hand
  // back.
  if (!FitsTables(variant))
    return;
  GfxDevice& device = GetGfxDevice();
  // OpenGL kernels take their values as uniforms: no constant buffers.
  if (IsOpenGLRenderer(device.GetRenderer()))
    variant.constantBuffers.clear();
  // Sized once ahead of the loop, so the references to single states stay valid while it runs.
  m_KernelStates.resize(variant.kernels.size());
  for (size_t k = 0; k < variant.kernels.size(); ++k)
  {
    const ComputeShaderKernel& kernel = variant.kernels[k];
    KernelState& state = m_KernelStates[k];
    state.program = device.CreateComputeProgram(kernel.code.data(), kernel.code.size());
    // -1 marks a constant buffer this kernel does not name. On OpenGL the buffer list is empty by
    // now, so every entry stays -1.
    std::fill(std::begin(state.cbBindPoints), std::end(state.cbBindPoints), -1);
    for (const ComputeShaderResource& cb : kernel.cbs)
    {
      // Kernels refer to constant buffers by name. The table is indexed by the buffer's position
      // in the variant, the same index m_CBOffsets and m_CBSizes use; a name without a match is
      // ignored.
      const auto it = std::find_if(variant.constantBuffers.begin(), variant.constantBuffers.end(),
                                   [&](const ComputeShaderCB& buffer) { return buffer.name == cb.name; });
      if (it != variant.constantBuffers.end())
        state.cbBindPoints[it - variant.constantBuffers.begin()] = cb.bindPoint;
    }
    for (size_t i = 0; i < kernel.textures.size(); ++i)
      state.textureBindPoints[i] = kernel.textures[i].bindPoint;
    // Packs the bind point into the low 16 bits and the sampler into the high 16: bind point 3
    // with sampler 2 gives 0x00020003. The mask keeps a negative bind point from spilling into the
    // sampler half.
    for (size_t i = 0; i < kernel.builtinSamplers.size(); ++i)
      state.builtinSamplers[i] = (uint32_t(kernel.builtinSamplers[i].bindPoint) & 0xFFFFu) |
                                 (uint32_t(kernel.builtinSamplers[i].sampler) << 16);
    for (size_t i = 0; i < kernel.inBuffers.size(); ++i)
    {
      state.inBufferBindPoints[i] = kernel.inBuffers[i].bindPoint;
      state.inBufferSecondaryBindPoints[i] = kernel.inBuffers[i].secondaryBindPoint;
    }
    for (size_t i = 0; i < kernel.outBuffers.size(); ++i)
    {
      state.outBufferBindPoints[i] = kernel.outBuffers[i].bindPoint;
      state.outBufferSecondaryBindPoints[i] = kernel.outBuffers[i].secondaryBindPoint;
    }
  }
  m_CBCount = int(variant.constantBuffers.size());
  int64_t total = 0;
  for (int i = 0; i < m_CBCount; ++i)
  {
    // The buffers lie back to back in one block: sizes 16, 64 and 32 get offsets 0, 16 and 80,
    // with a total of 112.
    m_CBOffsets[i] = int32_t(total);
    m_CBSizes[i] = uint32_t(variant.constantBuffers[i].byteSize);
    total += variant.constantBuffers[i].byteSize;
  }
  m_CBTotalSize = int32_t(total);
  // The trailing parentheses zero the block, so values that were never set read as 0.
  m_CBData.reset(new uint8_t[size_t(total)]());
  device.CreateComputeConstantBuffers(unsigned(m_CBCount), m_CBSizes, m_CBHandles);
}

void ComputeShader::DestroyGpuResources()
{
  GfxDevice& device = GetGfxDevice();
  for (KernelState& state : m_KernelStates)
    device.DestroyComputeProgram(state.program);
  device.DestroyComputeConstantBuffers(unsigned(m_CBCount), m_CBHandles);
  // Stops a later call from handing the same constant buffers back again.
  m_CBCount = 0;
}

void ComputeShader::FreeKernelStates()
{
  m_KernelStates.clear();
  m_CBData.reset();
  m_CBTotalSize = 0;
}

void ComputeShader::AwakeAfterLoad(int)
{
  // Creation overwrites the program and buffer handles without releasing them, so a reload has to
  // destroy the old ones first.
  DestroyGpuResources();
  FreeKernelStates();
  CreateGpuResources();
}

void ComputeShader::ReleaseRuntimeData()
{
  DestroyGpuResources();
  FreeKernelStates();
}

// The destructor frees just the memory on the CPU side, so the device objects have to be given
// back here, before it runs.
void ComputeShader::CleanupBeforeDestroy() { DestroyGpuResources(); }

void ComputeShader::RegisterClass() { RegisterClassAfterBase<ComputeShader, NamedObject>("ComputeShader", false); }
