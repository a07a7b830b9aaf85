#pragma once
// The client-side stand-ins that the command stream names by address. The
// client allocates one when it asks for a device object and can name it in
// the stream at once; the worker stores the real object into it when it
// executes the creating command and looks it up for every later command.
//
// Threading: `real` is written by the worker thread and read by it; the
// client reads it only while it holds the graphics context (or without a
// render thread). Records the worker frees (buffers, surfaces) are allocated
// with new.
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/GfxDevice/Threaded/DisplayListPatches.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

class GfxDeviceClient;

// One distinct state description. Callers hold it as the device's state
// object (its head is the description); `real` is the real device's.
template <class Real>
struct ThreadedStateRecord : Real
{
  const Real* real = nullptr;
};
using ThreadedBlendState = ThreadedStateRecord<DeviceBlendState>;
using ThreadedDepthState = ThreadedStateRecord<DeviceDepthState>;
using ThreadedStencilState = ThreadedStateRecord<DeviceStencilState>;
using ThreadedRasterState = ThreadedStateRecord<DeviceRasterState>;

// Buffers: the head keeps usage, mode and size of the last update; an open
// Begin...Write on a recording client stages its bytes here until the end.
template <class Base>
struct ThreadedBuffer : Base
{
  Base* real = nullptr;
  uint8_t* stagingData = nullptr; // owned while a write is open
  uint64_t stagingOffset = 0;     // bytes
  uint64_t stagingSize = 0;       // bytes
};
using ThreadedIndexBuffer = ThreadedBuffer<IndexBuffer>;
using ThreadedVertexBuffer = ThreadedBuffer<VertexBuffer>;

// A declaration of the client's cache; `initialized` once the real one was
// asked for (by command or directly).
class ThreadedVertexDeclaration : public VertexDeclaration
{
public:
  using VertexDeclaration::VertexDeclaration;
  VertexDeclaration* real = nullptr; // owned by the real device's cache
  bool initialized = false;
};
class ThreadedVertexDeclarationCache : public VertexDeclarationCache
{
protected:
  VertexDeclaration* CreateVertexDeclaration(const ChannelInfo (&channels)[kVertexChannelCount]) override
  {
    return new ThreadedVertexDeclaration(channels);
  }
  void DestroyVertexDeclaration(VertexDeclaration* declaration) override { delete declaration; }
};

// A render surface as the client names it: the head describes it as
// created; null `real` means the device has not (or could not) create it.
struct ThreadedRenderSurface : RenderSurfaceBase
{
  RenderSurfaceHandle real = nullptr;
  int32_t dimension = 2;
  int32_t depthFormat = 0;
  int32_t usageState = 0; // 0 hinted/discarded, 1 cleared, 2 drawn, 3 left with contents
};

// A pose buffer as the client hands it out; the worker frees it after the
// real buffer's deletion.
struct ThreadedGPUSkinPoseBuffer final : GfxSkinPoseBuffer
{
  int GetBoneCount() const override { return boneCount; }
  GfxSkinPoseBuffer* real = nullptr;
  int boneCount = 0; // of the last update, as given (the real buffer may round it up)
};

// Compute objects as the client hands them out (a program's handle cell,
// a constant buffer's record); the worker frees them after destroying the
// real ones. `real` may change on any update (a busy buffer is replaced).
struct ComputeProgramCell
{
  void* real = nullptr;
};
struct ComputeConstantBufferRecord
{
  void* real = nullptr;
  uint32_t size = 0; // bytes
};

// A recorded stretch of command stream, replayed by the worker. Reference
// counted: the recorder holds one reference, every pending call of the list
// holds one, and the worker drops the call's reference at the list's end.
// Threading: references may be added and dropped on any thread; Call only
// on the thread that drives the recording client.
class ThreadedDisplayList : public GfxDisplayList
{
public:
  using StageFlags = std::array<bool, kShaderStageCount>;
  explicit ThreadedDisplayList(std::vector<uint8_t> bytes, bool setsShaders = false, const StageFlags& stages = {},
                               int32_t deviceValue = 0, GpuProgramPatchRecord patches = {},
                               GfxDeviceClient* client = nullptr)
    : m_Bytes(std::move(bytes)), m_Patches(std::move(patches)), m_StageFlags(stages), m_DeviceValue(deviceValue),
      m_SetsShaders(setsShaders), m_Client(client)
  {
  }

  // Through the client that recorded the list: queued for the worker while
  // the client records commands, else played at once on this thread. A list
  // built without a client has nowhere to run and does nothing.
  void Call(const Quillform::PropertySheet* properties) override;

  const uint8_t* GetData() const { return m_Bytes.data(); }
  // Where property values lie in the bytes (DisplayListPatches.h), and the
  // writing of one kind's values there by the thread about to play it.
  const GpuProgramPatchRecord& GetPatches() const { return m_Patches; }
  void WritePatchValues(int kind, const uint8_t* values)
  {
    ApplyDisplayListPatches(m_Patches, kind, values, m_Bytes.data());
  }
  uint32_t GetSize() const { return static_cast<uint32_t>(m_Bytes.size()); }
  // What the recording left on the client: the shader stages it bound (when
  // it bound any) and the stencil bits of the last SetDeviceValue2.
  bool SetsShaders() const { return m_SetsShaders; }
  const StageFlags& GetStageFlags() const { return m_StageFlags; }
  int32_t GetDeviceValue() const { return m_DeviceValue; }

  // Counts deletions, for tests that follow a list's lifetime.
  static int GetDestroyedCount() { return s_Destroyed.load(); }

private:
  ~ThreadedDisplayList() override { s_Destroyed.fetch_add(1); }

  std::vector<uint8_t> m_Bytes; // the recorded stream; new aligns it to 16, enough for 8-byte items
  GpuProgramPatchRecord m_Patches;
  StageFlags m_StageFlags;
  int32_t m_DeviceValue;
  bool m_SetsShaders;
  GfxDeviceClient* m_Client; // the recorder; outlives its lists' calls
  static inline std::atomic<int> s_Destroyed{0};
};
