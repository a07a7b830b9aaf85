#pragma once
// The solver's objects: a system (one precomputed patch of lightmap texels)
// and a probe set, each known to the update manager by its GUID, and the
// dynamic cube maps.
//
// CpuSystem is what the manager makes for a system by default: it owns one
// texel buffer per bound output. A host that wants the texels elsewhere
// (for example straight in its own textures) subclasses it and lets its
// update manager's system factory make the subclass; the solver then writes
// through GetOutputPointer and GetOutputPitch, marks what it wrote with
// SetOutputWritten and calls OnOutputsWritten once the step is over.
//
// Threading: the setters run inside queued commands (the manager's worker
// thread); output writes inside solve tasks (the update's worker threads);
// BindOutput and OnOutputsWritten on the thread that calls the manager.
// Ownership: objects are made and destroyed by their update manager.
#include <cstdint>

#include "Kits/GI/GpuTexture.h"
#include "Kits/GI/Inputs.h"
#include "Kits/GI/Records.h"

namespace kgi
{
constexpr int kOutputCount = 5;
// -1: solved at every step.
constexpr int32_t kUpdateEveryStep = -1;

// What the solve-step bookkeeping shares between systems, probe sets and cube maps.
class SolvedObject
{
public:
  virtual ~SolvedObject() = default;
  const Guid& GetGuid() const { return m_Guid; }
  const Guid& GetEnvironmentGuid() const { return m_Environment; }
  // Stores the GUID; marks the object dirty only when it changed.
  void SetEnvironmentGuid(const Guid& environment);
  bool IsDirty() const { return m_Dirty; }
  void MarkDirty() { m_Dirty = true; }
  int32_t GetUpdateCounter() const { return m_UpdateCounter; }
  void SetUpdateCounter(int32_t counter) { m_UpdateCounter = counter; }
  // Whether the next step solves it: dirty, or its counter asks for it.
  bool NeedsSolve() const { return m_Dirty || m_UpdateCounter != 0; }
  // After a solve: clears the dirty flag and counts a positive counter down.
  void Solved();

protected:
  explicit SolvedObject(const Guid& guid) : m_Guid(guid) {}

private:
  Guid m_Guid;
  Guid m_Environment;
  bool m_Dirty = true;
  int32_t m_UpdateCounter = 0;
};

class BaseSystem : public SolvedObject
{
public:
  BaseSystem(const SystemCore& core, const InputWorkspace& inputWorkspace, const void* visibility);

  const SystemCore& GetCore() const { return m_Core; }
  const InputWorkspace& GetInputWorkspace() const { return m_InputWorkspace; }
  // Copies the record and marks the system dirty.
  void SetAlbedoData(const SystemAlbedoData& data);
  const SystemAlbedoData& GetAlbedoData() const { return m_Albedo; }

private:
  const SystemCore& m_Core;               // the host's, outlives the system
  const InputWorkspace& m_InputWorkspace; // the host's
  const void* m_Visibility;               // the host's
  SystemAlbedoData m_Albedo;
};

class CpuSystem : public BaseSystem
{
public:
  using BaseSystem::BaseSystem;
  ~CpuSystem() override;

  // Makes output `index` writable; false when it cannot be.
  virtual bool BindOutput(int index);
  virtual void* GetOutputPointer(int index);
  virtual int32_t GetOutputPitch(int index); // bytes per row
  virtual void SetOutputWritten(int index, bool written);
  virtual void OnOutputsWritten();

  bool WasOutputWritten(int index) const { return m_Written[index]; }

private:
  uint8_t* m_Outputs[kOutputCount] = {};
  bool m_Written[kOutputCount] = {};
};

class BaseProbeSet : public SolvedObject
{
public:
  // output: probeCount x coefficients x 3 floats, the host's.
  BaseProbeSet(const ProbeSetCore& core, int32_t coefficients, float* output);

  const ProbeSetCore& GetCore() const { return m_Core; }
  int32_t GetCoefficientCount() const { return m_Coefficients; }
  float* GetOutput() const { return m_Output; }

private:
  const ProbeSetCore& m_Core;
  int32_t m_Coefficients;
  float* m_Output;
};

class CubeMap : public SolvedObject
{
public:
  CubeMap(const Guid& guid, int32_t edge, IGpuTexture* texture);
  ~CubeMap() override;

  int32_t GetEdge() const { return m_Edge; }
  IGpuTextureUpdater* GetUpdater() const { return m_Texture->GetUpdater(); }

private:
  int32_t m_Edge;
  IGpuTexture* m_Texture; // owned: released with the cube map
};
} // namespace kgi
