#pragma once
// ComputeShader: the asset carrying compiled compute kernels, one variant
// per target renderer and API level, each with its kernels (program code
// and the resources a kernel uses) and its constant buffers. Awaking the
// asset picks the variant for the current device, has the device build one
// compute program per kernel and the variant's constant buffers, and keeps
// a binding table per kernel; releasing frees all of that again.
//
// Threading: main thread (the device calls). Ownership: the asset owns its
// variants, its kernel states and the device handles in them.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Shaders/FastPropertyName.h"

struct ComputeShaderResource
{
  static const char* GetTypeString() { return "ComputeShaderResource"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer);
  FastPropertyName name;
  FastPropertyName generatedName;
  int32_t bindPoint = -1;
  int32_t secondaryBindPoint = -1;
};

struct ComputeShaderBuiltinSampler
{
  static const char* GetTypeString() { return "ComputeShaderBuiltinSampler"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer);
  int32_t sampler = 0;
  int32_t bindPoint = 0;
};

struct ComputeShaderKernel
{
  static const char* GetTypeString() { return "ComputeShaderKernel"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer);
  FastPropertyName name;
  std::vector<ComputeShaderResource> cbs, textures;
  std::vector<ComputeShaderBuiltinSampler> builtinSamplers;
  std::vector<ComputeShaderResource> inBuffers, outBuffers;
  std::vector<uint8_t> code;  // program code handed to the device
};

struct ComputeShaderParam
{
  static const char* GetTypeString() { return "ComputeShaderParam"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer);
  FastPropertyName name;
  int32_t type = 0, offset = 0, arraySize = 1, rowCount = 1, colCount = 1;
};

struct ComputeShaderCB
{
  static const char* GetTypeString() { return "ComputeShaderCB"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer);
  FastPropertyName name;
  int32_t byteSize = 0;
  std::vector<ComputeShaderParam> params;
};

struct ComputeShaderVariant
{
  static const char* GetTypeString() { return "ComputeShaderVariant"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer);
  int32_t targetRenderer = 0;
  int32_t targetLevel = 0;  // OpenGL renderers: the context level
  std::vector<ComputeShaderKernel> kernels;
  std::vector<ComputeShaderCB> constantBuffers;
  bool resourcesResolved = false;
};

class ComputeShader : public NamedObject
{
public:
  static constexpr int kClassID = 72;
  // The fixed tables: constant buffers of a variant, entries of one
  // resource list of a kernel.
  static constexpr int kMaxConstantBuffers = 16;
  static constexpr int kMaxResources = 16;

  struct KernelState
  {
    ComputeProgramHandle program = nullptr;
    int32_t cbBindPoints[kMaxConstantBuffers];
    int32_t textureBindPoints[kMaxResources] = {};
    // Bind point in the low 16 bits, the sampler's value in the high 16.
    uint32_t builtinSamplers[kMaxResources] = {};
    int32_t inBufferBindPoints[kMaxResources] = {};
    int32_t inBufferSecondaryBindPoints[kMaxResources] = {};
    int32_t outBufferBindPoints[kMaxResources] = {};
    int32_t outBufferSecondaryBindPoints[kMaxResources] = {};
  };

  ComputeShader(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}
  ~ComputeShader() override;
  int GetClassID() const override { return kClassID; }
  KYVEX_DECLARE_OBJECT_TRANSFERS
  void AwakeAfterLoad(int mode) override;
  void ReleaseRuntimeData() override;
  void CleanupBeforeDestroy() override;

  std::vector<ComputeShaderVariant>& GetVariants() { return m_Variants; }
  // The variant for the current device; an empty one is added when none fits.
  ComputeShaderVariant& FindOrAddVariant();
  int GetKernelCount() const { return int(m_KernelStates.size()); }
  const KernelState& GetKernelState(int kernel) const { return m_KernelStates[kernel]; }
  int GetConstantBufferOffset(int buffer) const { return m_CBOffsets[buffer]; }
  int GetConstantBufferTotalSize() const { return m_CBTotalSize; }

  static void RegisterClass();

private:
  void CreateGpuResources();
  void DestroyGpuResources();
  void FreeKernelStates();

  std::vector<ComputeShaderVariant> m_Variants;
  std::vector<KernelState> m_KernelStates;
  std::unique_ptr<uint8_t[]> m_CBData;  // all constant buffers, back to back, zeroed
  int32_t m_CBTotalSize = 0;
  int32_t m_CBOffsets[kMaxConstantBuffers] = {};
  uint32_t m_CBSizes[kMaxConstantBuffers] = {};
  ComputeConstantBufferHandle m_CBHandles[kMaxConstantBuffers] = {};
  int m_CBCount = 0;  // constant buffers created on the device
};
