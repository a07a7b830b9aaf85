#pragma once
// AtlasedSystem: the kind of GI system the engine's update manager makes.
// Its outputs are not buffers of its own but texels of the CPU copy of its
// realtime-lightmap atlas texture set, at the system's offset, so that the
// solver writes straight into the textures the renderers sample.
//
// The atlas textures come from the GI output-texture binding installed with
// SetAtlasOutputBinder; without one (or when the scene mapping has no atlas
// for the system) an output stays unbound: a null pointer the kit writes
// nothing through, which is not a failure.
//
// Threading: BindOutput and OnOutputsWritten run on the main thread;
// destruction may run on the kit's worker thread, so the texture set's
// reference count changes atomically.
#include <atomic>
#include <cstdint>

#include "Kits/GI/Systems.h"

// The textures of one atlas: slot 0 for output 0 (and 2 to 4), slot 1 for
// output 1, slot 2 the directionality texture.
struct AtlasTextureSet
{
  int32_t textures[3] = {0, 0, 0}; // instance IDs, 0: none
  uint8_t dirty[3] = {0, 0, 0};
  std::atomic<int32_t> referenceCount{1};
  int32_t extra = 0; // must be 0 for the set to be released
};

// Where output `index` of system `system` lies: its texture set (one
// reference added for the caller), first texel and row pitch. False: the
// output stays unbound.
struct AtlasOutput
{
  AtlasTextureSet* set = nullptr;
  void* texels = nullptr;
  int32_t pitch = 0; // bytes
};
using AtlasOutputBinder = bool (*)(const kgi::Guid& system, int index, AtlasOutput& out);
void SetAtlasOutputBinder(AtlasOutputBinder binder);

class AtlasedSystem : public kgi::CpuSystem
{
public:
  using kgi::CpuSystem::CpuSystem;
  ~AtlasedSystem() override;

  bool BindOutput(int index) override;
  void* GetOutputPointer(int index) override;
  int32_t GetOutputPitch(int index) override;
  void SetOutputWritten(int index, bool written) override;
  // Marks the texture slots of written outputs dirty and clears the flags.
  void OnOutputsWritten() override;

  AtlasTextureSet* GetTextureSet() const { return m_TextureSet; }

private:
  AtlasTextureSet* m_TextureSet = nullptr;
  void* m_Outputs[kgi::kOutputCount] = {};
  int32_t m_Pitches[kgi::kOutputCount] = {};
  int32_t m_Written[kgi::kOutputCount] = {};
};
