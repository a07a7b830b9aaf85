/*
 * Checks the client side of the threaded graphics device in two ways. The first group creates
 * clients that have no worker, so nothing drains the command stream, and each test reads back the
 * IDs and payloads it has just recorded. The second group puts the real OpenGL ES device, a direct
 * client and a threaded client behind one fixture, and compares their pixels with the real
 * device's or with known colours. Shader values come from one shared fake property sheet, which
 * the tests change before a bind or a list call and restore afterwards. Display lists and records
 * are reference counted or owned by the worker, so tests without a worker release by hand what it
 * would have released.
 */
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <deque>
#include <vector>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GLES/FramebufferCacheGLES.h"
#include "Runtime/GfxDevice/GLES/TransformFeedbackSkinningGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestHost.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderServices.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDynamicVBO.h"
#include "Runtime/Image/Image.h"

namespace
{
// --- Clients without a worker: what they record and what they answer -----------------

Matrix4x4f Translation(float x, float y)
{
  // Column 3 holds the translation, in rows 0 and 1. With both offsets 0 the result is the
  // identity, and several tests call it that way for an identity matrix.
  Matrix4x4f matrix;
  matrix.SetIdentity();
  matrix.Get(0, 3) = x;
  matrix.Get(1, 3) = y;
  return matrix;
}

// With no worker, whatever a call records stays in the stream for the test to read. The downcast
// relies on the factory returning a client for these flags; with kClientDeviceNone it returns the
// real device instead.
std::unique_ptr<GfxDeviceClient> StreamClient()
{
  return std::unique_ptr<GfxDeviceClient>(static_cast<GfxDeviceClient*>(
      CreateClientGfxDevice(kGfxRendererOpenGLES3x, kClientDeviceThreaded | kClientDeviceNoWorker)));
}
// Write position in bytes. Two readings around a call show how much the call recorded, and equal
// readings show that it recorded nothing.
uint32_t Written(GfxDeviceClient& client) { return client.GetCurrentStream().GetWriteStreamPosition(); }

// The IDs and payloads of what the client published, read back in order.
struct StreamReader
{
  // Commits the pending writes so that the reads below can see them, which is why tests build the
  // reader after the calls they want to inspect.
  explicit StreamReader(GfxDeviceClient& client) : stream(client.GetCurrentStream()) { stream.CommitWrite(); }
  uint32_t NextID() { return stream.ReadValue<uint32_t>(); }
  // Reads one command: its ID, then its fixed items. Data that trails the items, such as value
  // blocks or handle arrays, is left in the stream, and the caller must consume it before the next
  // call or the following ID is read from the wrong place. A wrong ID is reported but does not
  // stop the read.
  template <uint32_t ID>
  typename GfxCommand<ID>::Items Next()
  {
    EXPECT_EQ(NextID(), ID);
    return ReadGfxCommandItems<ID>(stream);
  }
  CrossThreadStreamBuffer& stream;
};

TEST(GfxDeviceClient, ThreadedFencesCountUpAndAFutureFenceIsRefused)
{
  // A threaded client numbers its fences itself, from 1 upwards, so it can answer without a
  // worker. GetNextCPUFence names the number the next insert will take and does not insert
  // anything.
  auto client = StreamClient();
  EXPECT_EQ(client->InsertCPUFence(), 1);
  EXPECT_EQ(client->InsertCPUFence(), 2);
  EXPECT_EQ(client->InsertCPUFence(), 3);
  EXPECT_EQ(client->GetNextCPUFence(), 4);
  ConsoleCapture capture;
  // Fence 4 has not been inserted, so nothing would ever complete it. The client logs the refusal
  // and returns; without that, this call would have no way to end.
  client->WaitOnCPUFence(client->GetNextCPUFence());
  EXPECT_NE(capture.Text().find("CPU fence is invalid or very old!"), std::string::npos);
  StreamReader reader(*client);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(reader.NextID(), kGfxCmd_InsertCPUFence);
}

TEST(GfxDeviceClient, TransformShadowsAnswerWithoutTheWorker)
{
  // The client keeps its own copies of the matrices and multiplies them itself, so the answers
  // below need no worker.
  auto client = StreamClient();
  Matrix4x4f world, view;
  world.SetIdentity();
  view.SetIdentity();
  world.Get(0, 3) = 2; // translate x
  view.Get(1, 1) = 3;  // scale y
  client->SetWorldMatrix(world);
  client->SetViewMatrix(view);
  // The world matrix was set first and then the view, and setting the view puts the world back to
  // the identity. The product is therefore the view alone, without the x offset of 2. Callers must
  // set the view before the world.
  EXPECT_EQ(std::memcmp(&client->GetWorldViewMatrix(), &view, sizeof(view)), 0) << "the view resets the world";
  client->SetViewMatrix(view);
  client->SetWorldMatrix(world);
  // In the right order both parts survive: the product has 2 at (0, 3) from the world and 3 at (1,
  // 1) from the view. The comparison is bytewise, so the client must multiply in the same order as
  // this line.
  const Matrix4x4f expected = view * world;
  EXPECT_EQ(std::memcmp(&client->GetWorldViewMatrix(), &expected, sizeof(expected)), 0);
}

TEST(GfxDeviceClient, StateShadowsAndWhatTheyRecord)
{
  auto client = StreamClient();
  EXPECT_FALSE(client->IsScissorEnabled());
  // Setting a rectangle also switches the scissor on; there is no separate enable call here.
  client->SetScissorRect({1, 2, 3, 4});
  EXPECT_TRUE(client->IsScissorEnabled());
  client->DisableScissor();
  EXPECT_FALSE(client->IsScissorEnabled());
  // No targets have been set yet, and a new client already reports one active colour target.
  EXPECT_EQ(client->GetActiveRenderTargetCount(), 1);

  client->SetInvertProjectionMatrix(true);
  // The first call changes the value and may record. The position is taken after it, so the
  // comparison covers the repeated call alone.
  const uint32_t afterFirst = Written(*client);
  client->SetInvertProjectionMatrix(true);
  EXPECT_EQ(Written(*client), afterFirst) << "an unchanged value records nothing";

  const uint32_t before = Written(*client);
  // Acquires nest. The client stops serializing at the first one and resumes at the last release,
  // so the inner pair changes nothing and must not reach the stream.
  client->AcquireThreadContext();
  client->AcquireThreadContext();
  EXPECT_FALSE(client->IsSerializing());
  client->ReleaseThreadContext();
  EXPECT_FALSE(client->IsSerializing());
  client->ReleaseThreadContext();
  EXPECT_TRUE(client->IsSerializing());
  // Each of the two recorded commands is a bare 4-byte ID without a payload, which makes 8 bytes.
  // If the inner pair were recorded as well, the difference would be 16.
  EXPECT_EQ(Written(*client), before + 8) << "one acquire and one release";
}

TEST(GfxDeviceClient, StateDescriptorsAndDeclarationsAreCreatedOnce)
{
  auto client = StreamClient();
  GfxBlendState blend = {};
  // The client looks descriptors up by content and returns the record it made before. Callers may
  // therefore compare state pointers, and a repeated request costs no command.
  DeviceBlendState* first = client->CreateBlendState(blend);
  const uint32_t afterFirst = Written(*client);
  EXPECT_EQ(client->CreateBlendState(blend), first);
  GfxDepthState depth = {};
  DeviceDepthState* depthRecord = client->CreateDepthState(depth);
  EXPECT_EQ(client->CreateDepthState(depth), depthRecord);
  // Four create calls with two distinct descriptors leave two records, one for blend and one for
  // depth.
  EXPECT_EQ(client->GetStateRecordCount(), 2u);

  ChannelInfo channels[kVertexChannelCount] = {};
  // Channel 0 takes three components from offset 0, which fits the 12-byte vertices of three
  // floats used throughout these tests.
  channels[0] = {0, 0, 0, 3};
  VertexDeclaration* declaration = client->GetVertexDeclaration(channels);
  EXPECT_EQ(client->GetVertexDeclaration(channels), declaration);

  StreamReader reader(*client);
  EXPECT_EQ(std::get<0>(reader.Next<kGfxCmd_CreateBlendState>()), first);
  // After one command the read position already equals the position noted after the first create,
  // so that command is the whole of what the first create wrote.
  EXPECT_EQ(reader.stream.GetReadStreamPosition(), afterFirst);
  reader.Next<kGfxCmd_CreateDepthState>();
  reader.Next<kGfxCmd_GetVertexDeclaration>();
  EXPECT_EQ(reader.stream.GetReadStreamPosition(), Written(*client)) << "nothing else was recorded";
}

TEST(GfxDeviceClient, TwoPresentsAskTheWorkerForOneSignal)
{
  auto client = StreamClient();
  // Expected sequence: the first present asks for a signal with count 1, the second finds one
  // outstanding and asks for none with count 2, the begin takes up the outstanding one, and the
  // third present asks again.
  client->PresentCurrentFrame();
  client->PresentCurrentFrame();
  client->BeginFrame();
  client->PresentCurrentFrame();
  StreamReader reader(*client);
  for (const auto& [signal, count] : {std::pair{1, 1u}, std::pair{0, 2u}})
  {
    // Bit 0 alone of signalPresent is compared, so the test says nothing about the remaining bits.
    auto [present] = reader.Next<kGfxCmd_PresentFrame>();
    EXPECT_EQ(present.signalPresent & 1, signal);
    EXPECT_EQ(present.presentCount, count);
  }
  reader.Next<kGfxCmd_BeginFrame>();
  auto [afterBegin] = reader.Next<kGfxCmd_PresentFrame>();
  EXPECT_EQ(afterBegin.signalPresent & 1, 1) << "the begin consumed the outstanding present";
}

// An upload of half the ring goes in place; one byte more goes streamed.
TEST(GfxDeviceClient, UploadsAtTheHalfRingBoundary)
{
  const uint32_t half = GfxDeviceClient::kMainStreamSize / 2;
  // One byte longer than half the ring, so both upload sizes read inside the vector.
  const std::vector<uint8_t> texels(half + 1, 0x5A);
  // The 4 bytes are the command ID in front of the fixed payload.
  constexpr uint32_t kHeader = 4 + sizeof(GfxCmdUploadTexture2D);
  for (uint32_t size : {half, half + 1})
  {
    // A new client for each size starts with an empty stream, which lets the written position be
    // compared with an absolute byte count.
    auto client = StreamClient();
    client->UploadTexture2D(9, 2, texels.data(), size, 1, 1, 4, 1, 0, 0);
    // Data is padded to whole 4-byte words: sizes 5 to 8 all give 8.
    const uint32_t padded = (size + 3) / 4 * 4;
    const uint32_t chunks = (size + kGfxStreamChunkSize - 1) / kGfxStreamChunkSize;
    // In place, the bytes follow the header directly. Streamed, they are preceded by a 4-byte
    // size, and each chunk adds one more 4-byte word. The chunk count is rounded up, so a last
    // partial chunk costs a full word too.
    const uint32_t expected = size == half ? kHeader + padded : kHeader + 4 + padded + 4 * chunks;
    EXPECT_EQ(Written(*client), expected) << size;
    StreamReader reader(*client);
    auto [upload] = reader.Next<kGfxCmd_UploadTexture2D>();
    EXPECT_EQ(upload.dataSize, size);
    if (size != half)
    {
      EXPECT_EQ(reader.stream.ReadValue<uint32_t>(), size) << "a streamed block starts with its size";
    }
  }
}

// Operations with a base behaviour of their own are recorded by a
// threaded client (none of them may run on this thread).
TEST(GfxDeviceClient, RemainingOperationsAreRecorded)
{
  // Pairs a call with the command ID it must produce. A plain function pointer is enough because
  // the lambdas capture nothing.
  struct Case
  {
    uint32_t id;
    void (*call)(GfxDeviceClient&);
  };
  // Static storage lets the lambdas below name the array without capturing it; a capture would
  // prevent their conversion to function pointers.
  static uint32_t destination[4];
  const Case cases[] = {
    {kGfxCmd_SynchronizeStats, [](GfxDeviceClient& c) { c.SynchronizeStats(); }},
    {kGfxCmd_CreateSparseTexture, [](GfxDeviceClient& c) { c.CreateSparseTexture(5, 64, 64, 4, 1, 0); }},
    {kGfxCmd_UploadSparseTextureTile, [](GfxDeviceClient& c) { c.UploadSparseTextureTile(5, 0, 0, 0, nullptr, 0, 0); }},
    {kGfxCmd_ReinitBackBuffer, [](GfxDeviceClient& c) { c.ReinitBackBuffer(7); }},
    {kGfxCmd_SetComputeBufferData, [](GfxDeviceClient& c) { c.SetComputeBufferData(3, destination, 16); }},
    {kGfxCmd_GetComputeBufferData, [](GfxDeviceClient& c) { c.GetComputeBufferData(3, destination, 16); }},
    {kGfxCmd_CreateComputeBuffer, [](GfxDeviceClient& c) { c.CreateComputeBuffer(3, 4, 4, 0); }},
    {kGfxCmd_DestroyComputeBuffer, [](GfxDeviceClient& c) { c.DestroyComputeBuffer(3); }},
    {kGfxCmd_SetTextureName, [](GfxDeviceClient& c) { c.SetTextureName(5, "albedo"); }},
    {kGfxCmd_SetGpuProgramName, [](GfxDeviceClient& c) { c.SetGpuProgramName(nullptr, "lit"); }},
    {kGfxCmd_DrawNullGeometry, [](GfxDeviceClient& c) { c.DrawNullGeometry(kPrimitiveTriangles, 3, 1); }},
    {kGfxCmd_DrawNullGeometryIndirect, [](GfxDeviceClient& c) { c.DrawNullGeometryIndirect(0, 3, 0); }},
    {kGfxCmd_InvokePluginCallback, [](GfxDeviceClient& c) { c.InvokePluginCallback([](void*) {}, destination); }},
    {kGfxCmd_SetStereoTarget, [](GfxDeviceClient& c) { c.SetStereoTarget(1); }},
    {kGfxCmd_CountSetPassCall, [](GfxDeviceClient& c) { c.CountSetPassCall(); }},
  };
  // Each case gets its own client, so the first ID in the stream belongs to that case. The payload
  // is not read.
  for (const Case& c : cases)
  {
    auto client = StreamClient();
    c.call(*client);
    StreamReader reader(*client);
    EXPECT_EQ(reader.NextID(), c.id) << GetGfxCommandName(c.id);
  }
  auto client = StreamClient();
  const uint32_t before = Written(*client);
  client->DestroyComputeBuffer(0);
  // A named variable is needed because DestroyComputeProgram takes the handle by reference and
  // sets it to null.
  ComputeProgramHandle none = nullptr;
  client->DestroyComputeProgram(none);
  client->DispatchComputeProgram(nullptr, 1, 1, 1);
  client->UpdateComputeConstantBuffers(0, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(Written(*client), before) << "null handles, ID 0 and a count of 0 record nothing";
}

TEST(GfxDeviceClient, StagedBufferWrites)
{
  auto client = StreamClient();
  IndexBuffer* indices = client->CreateIndexBuffer();
  // Sizes the buffer to 24 bytes without supplying data. The record then has no data block after
  // its items, which is why the reader below can go straight on to the next command.
  client->UpdateIndexBuffer(indices, 0, 0, 24, nullptr, 0);
  // A size of 0 means the rest of the buffer as last updated, here 24 bytes. The client allocates
  // staging memory for the caller to fill and records nothing until the write ends.
  client->BeginIndexBufferWrite(indices, 0, 0);
  EXPECT_EQ(static_cast<ThreadedIndexBuffer*>(indices)->stagingSize, 24u) << "the size of the last update";
  client->EndIndexBufferWrite(indices, 24);
  EXPECT_EQ(static_cast<ThreadedIndexBuffer*>(indices)->stagingData, nullptr);

  VertexBuffer* vertices = client->CreateVertexBuffer();
  client->BeginVertexBufferWrite(vertices, 0, 16);
  const uint32_t before = Written(*client);
  // Ending with 0 bytes written must still free the staging memory, although no command is
  // recorded.
  client->EndVertexBufferWrite(vertices, 0);
  EXPECT_EQ(Written(*client), before) << "nothing written, nothing recorded";
  EXPECT_EQ(static_cast<ThreadedVertexBuffer*>(vertices)->stagingData, nullptr);

  StreamReader reader(*client);
  reader.Next<kGfxCmd_CreateIndexBuffer>();
  reader.Next<kGfxCmd_UpdateIndexBuffer>();
  // The written bytes follow this command and stay unread, which is fine because it is the last
  // one inspected.
  auto [write] = reader.Next<kGfxCmd_EndIndexBufferWrite>();
  EXPECT_EQ(write.size, 24u);
  // Recorded deletions hand the proxies to the worker; without one, free them here.
  client->DeleteIndexBuffer(indices);
  client->DeleteVertexBuffer(vertices);
  delete static_cast<ThreadedIndexBuffer*>(indices);
  delete static_cast<ThreadedVertexBuffer*>(vertices);
}

TEST(GfxDeviceClient, SurfaceRecords)
{
  auto client = StreamClient();
  // The surfaces are 32 x 16 and 8 x 8 on purpose, to provoke the size mismatch message below.
  RenderSurfaceHandle color = client->CreateRenderColorSurface(7, 32, 16, 1, 0, 2, 0, 0);
  RenderSurfaceHandle depth = client->CreateRenderDepthSurface(7, 8, 8, 1, 2, 1, 0);

  ConsoleCapture capture;
  RenderTargetSetup setup;
  setup.color[0] = color;
  setup.depth = depth;
  setup.colorCount = 1;
  client->SetRenderTargets(setup);
  EXPECT_NE(capture.Text().find("Dimensions of color surface does not match dimensions of depth surface"),
            std::string::npos);
  // The mismatch is reported but not refused: the client still takes both surfaces as its current
  // targets, and its size comes from the colour surface.
  EXPECT_EQ(client->GetActiveRenderColorSurface(0), color);
  EXPECT_EQ(client->GetActiveRenderDepthSurface(), depth);
  EXPECT_EQ(client->GetCurrentTargetWidth(), 32);

  auto* destination = static_cast<ThreadedRenderSurface*>(client->AllocRenderSurface(true));
  RenderSurfaceBase realSurface;
  // Any distinct address will do here, since the test only compares the pointer before and after
  // the copy.
  destination->real = &realSurface;
  client->CopyRenderSurfaceDesc(destination, color);
  // The copy transfers the description (size, texture ID, dimension) but must leave each proxy its
  // own real surface. If that pointer were copied too, two proxies would name one real surface.
  EXPECT_EQ(destination->real, &realSurface);
  EXPECT_EQ(destination->width, 32);
  EXPECT_EQ(destination->textureID, 7u);
  EXPECT_EQ(destination->dimension, 2);

  RenderSurfaceHandle none = nullptr;
  const uint32_t before = Written(*client);
  client->DestroyRenderSurface(none);
  EXPECT_EQ(Written(*client), before);
  // Destroying through the client sets the passed handle to null, so a copy is passed and the
  // record stays reachable through color for the deletion below.
  RenderSurfaceHandle handle = color;
  client->DestroyRenderSurface(handle);
  EXPECT_EQ(handle, nullptr);
  for (RenderSurfaceBase* record : {color, depth, static_cast<RenderSurfaceBase*>(destination)})
    delete static_cast<ThreadedRenderSurface*>(record);
}

TEST(GfxDeviceClient, ComputeConstantBufferCallsAboveSixteenAreRefused)
{
  auto client = StreamClient();
  // All 17 entries exist, so even the call that must be refused is given arrays of the length it
  // claims.
  std::vector<uint32_t> sizes(17, 16);
  std::vector<ComputeConstantBufferHandle> handles(17, nullptr);
  ConsoleCapture capture;
  client->CreateComputeConstantBuffers(17, sizes.data(), handles.data());
  EXPECT_NE(capture.Text().find("17 constant buffers, at most 16"), std::string::npos);
  // Refusal covers the whole call; it does not create the first 16.
  EXPECT_EQ(handles[0], nullptr);
  client->CreateComputeConstantBuffers(2, sizes.data(), handles.data());
  EXPECT_NE(handles[1], nullptr);
  // The destroy call nulls the handles it is given, so the record pointers are saved first for the
  // deletions at the end.
  const std::vector<ComputeConstantBufferHandle> records(handles.begin(), handles.begin() + 2);
  client->DestroyComputeConstantBuffers(2, handles.data());
  EXPECT_EQ(handles[0], nullptr);
  EXPECT_EQ(handles[1], nullptr);
  StreamReader reader(*client);
  // The first command in the stream has count 2, which also shows that the refused call recorded
  // nothing.
  EXPECT_EQ(std::get<0>(reader.Next<kGfxCmd_CreateComputeConstantBuffers>()), 2);
  // The create command is followed by its two record pointers, aligned to 8. They must be stepped
  // over so that the next read starts at the destroy command's ID.
  reader.stream.GetReadPointer(2 * sizeof(void*), 8);
  EXPECT_EQ(std::get<0>(reader.Next<kGfxCmd_DestroyComputeConstantBuffers>()), 2);
  // Recorded destructions hand the records to the worker; without one, free them here.
  for (ComputeConstantBufferHandle record : records)
    delete static_cast<ComputeConstantBufferRecord*>(record);
}

// A program of the kind that binds both stages.
class BothStagesProgram : public GpuProgram
{
public:
  BothStagesProgram() { m_ImplType = 6; }
  // Consumes none of the value buffer. The programs in these tests are recorded and never applied,
  // so the body has no further work.
  const uint8_t* ApplyGpuProgram(const GpuProgramParameters&, const uint8_t* buffer) override { return buffer; }
};

TEST(GfxDeviceClient, DisplayListRecording)
{
  auto client = StreamClient();
  ASSERT_TRUE(client->BeginRecording());
  ConsoleCapture capture;
  // The refused begin leaves the running recording intact, as the successful end below shows.
  EXPECT_FALSE(client->BeginRecording()) << "recordings do not nest";
  EXPECT_NE(capture.Text().find("already being recorded"), std::string::npos);
  BothStagesProgram program;
  // The program sits in entry 1 alone, yet after the list is called both the vertex stage and
  // stage 2 report active. The client has to derive that from the kind of program.
  GpuProgram* programs[kShaderStageCount] = {nullptr, &program};
  const GpuProgramParameters* params[kShaderStageCount] = {};
  client->SetShadersMainThread(programs, params, nullptr);
  ThreadedDisplayList* list = nullptr;
  // Ending a recording also queues one call of the new list on the main stream, in addition to
  // handing the list to the caller.
  ASSERT_TRUE(client->EndRecording(&list, nullptr));
  ASSERT_NE(list, nullptr);

  GpuProgram* none[kShaderStageCount] = {};
  // Clears the shadowed shader state first, so that the active stages seen afterwards can only
  // come from calling the list.
  client->SetShadersMainThread(none, params, nullptr);
  EXPECT_FALSE(client->IsShaderActive(kShaderStageVertex));
  client->CallDisplayList(*list, nullptr);
  EXPECT_TRUE(client->IsShaderActive(kShaderStageVertex)) << "what the list left active";
  EXPECT_TRUE(client->IsShaderActive(ShaderStage(2)));

  // The counter is shared by all lists, so the test compares against a starting value instead of
  // expecting an absolute number.
  const int destroyed = ThreadedDisplayList::GetDestroyedCount();
  ASSERT_TRUE(client->BeginRecording());
  const uint8_t texel[4] = {};
  // A texture upload makes the recording unfit for reuse. EndRecording then returns false and
  // hands out no list, but what was recorded is still queued once, as the third list call in the
  // stream shows.
  client->UploadTexture2D(99, 2, texel, 4, 1, 1, 4, 1, 0, 0);
  // A non-null starting value shows that a failed EndRecording writes null and does not just leave
  // the argument alone.
  ThreadedDisplayList* invalid = reinterpret_cast<ThreadedDisplayList*>(1);
  EXPECT_FALSE(client->EndRecording(&invalid, nullptr));
  EXPECT_EQ(invalid, nullptr);

  // The main stream holds each list's queued calls (the worker drops them).
  StreamReader reader(*client);
  reader.Next<kGfxCmd_CallDisplayList>();
  reader.Next<kGfxCmd_SetShadersMainThread>();
  auto [second] = reader.Next<kGfxCmd_CallDisplayList>();
  auto [uploading] = reader.Next<kGfxCmd_CallDisplayList>();
  EXPECT_EQ(second, list);
  EXPECT_EQ(ThreadedDisplayList::GetDestroyedCount(), destroyed) << "the queued call holds a reference";
  // Reference count by example: list has three, the test's own and one for each of its two queued
  // calls, while the uploading list has just its queued one. This loop destroys the uploading
  // list, and the release after it destroys list, which gives 2.
  for (ThreadedDisplayList* queued : {list, list, uploading})
    queued->Release();
  list->Release();
  EXPECT_EQ(ThreadedDisplayList::GetDestroyedCount(), destroyed + 2);
}

// Each call of a list carries the values of the sheet at that call; what
// the sheet lacks gives zeros, the identity or a zero texture binding.
TEST(GfxDeviceClient, DisplayListValuesAreComputedAtEachCall)
{
  FakeShaderSheet& sheet = Sheet();
  GpuProgramParameters params;
  // Five kinds of value are covered. _ListAbsent, _ListMatrix and _ListTexture are never put into
  // the sheet, so they exercise the defaults.
  params.AddVectorParam("_ListFade", 0, kGpuParamFloat, 1, -1, nullptr);
  params.AddVectorParam("_ListTint", 1, kGpuParamFloat, 4, -1, nullptr);
  params.AddVectorParam("_ListAbsent", 2, kGpuParamFloat, 4, -1, nullptr);
  params.AddMatrixParam("_ListMatrix", 3, kGpuParamFloat, 4, 4, -1, nullptr);
  params.AddTextureParam("_ListTexture", 0, 1, 2, nullptr);
  params.AddTextureParam("_ListSampled", 1, 2, 2, nullptr);
  params.AddBufferParam(0, "_ListBuffer", 0, nullptr);
  const int32_t tint = sheet.Name("_ListTint"), fade = sheet.Name("_ListFade");
  // The sheet is shared with other tests, so these entries are appended at the end and popped
  // again once the last list call has been made.
  sheet.sheet.vectors.push_back({tint, {1, 2, 3, 4}});
  sheet.sheet.floats.push_back({fade, 0.5f});
  sheet.sheet.textures.push_back({sheet.Name("_ListSampled"), {7}});
  sheet.sheet.buffers.push_back({sheet.Name("_ListBuffer"), 42});

  auto client = StreamClient();
  ASSERT_TRUE(client->BeginRecording());
  BothStagesProgram program;
  GpuProgram* programs[kShaderStageCount] = {nullptr, &program};
  const GpuProgramParameters* stageParams[kShaderStageCount] = {nullptr, &params};
  client->SetShadersMainThread(programs, stageParams, sheet.Sheet());
  ThreadedDisplayList* list = nullptr;
  // The call queued here takes the sheet's present values: 0.5, {1, 2, 3, 4}, texture 7 and buffer
  // 42.
  ASSERT_TRUE(client->EndRecording(&list, sheet.Sheet()));
  const GpuProgramPatchRecord& patches = list->GetPatches();
  ASSERT_EQ(patches.floats.size(), 1u);
  ASSERT_EQ(patches.vectors.size(), 2u);
  ASSERT_EQ(patches.matrices.size(), 1u);
  ASSERT_EQ(patches.textures.size(), 2u);
  ASSERT_EQ(patches.buffers.size(), 1u);
  EXPECT_EQ(patches.textures[0].sourcePosition, -1) << "a texture found nowhere";
  EXPECT_GE(patches.textures[1].sourcePosition, 0);
  // The order of the two vector patches is not assumed. The slot holding the tint is found by name
  // and used again when the recorded calls are read.
  const size_t tintSlot = patches.vectors[0].name == tint ? 0 : 1;
  float recorded[4];
  // The offset counts bytes from the start of the list's data. The third component there is 3, the
  // value at recording time, which shows that the patch points at the right bytes.
  std::memcpy(recorded, list->GetData() + patches.vectors[tintSlot].offset, sizeof(recorded));
  EXPECT_EQ(recorded[2], 3.0f) << "the patch names the value's place in the list";

  // Changing the sheet after the recording must affect this call and not the one already queued,
  // because the values are copied into the stream when the call is made.
  sheet.sheet.vectors.back().second = {5, 6, 7, 8};
  sheet.sheet.floats.back().second = 0.25f;
  sheet.sheet.textures.back().second.texture = 8;
  sheet.sheet.buffers.back().second = 43;
  client->CallDisplayList(*list, sheet.Sheet());
  sheet.sheet.vectors.pop_back();
  sheet.sheet.floats.pop_back();
  sheet.sheet.textures.pop_back();
  sheet.sheet.buffers.pop_back();

  StreamReader reader(*client);
  // First the call queued by EndRecording, then the explicit one. Both floats are exact in binary,
  // so comparing them with == is reliable.
  for (float expectedFade : {0.5f, 0.25f})
  {
    const bool first = expectedFade == 0.5f;
    auto [called] = reader.Next<kGfxCmd_CallDisplayList>();
    EXPECT_EQ(called, list);
    EXPECT_EQ(reader.stream.ReadValue<float>(), expectedFade);
    float vectors[2][4];
    // The values follow the command grouped by kind, in the order floats, vectors, matrices,
    // textures, buffers. Reading in another order, or skipping a group, would shift everything
    // after it.
    std::memcpy(vectors, reader.stream.GetReadPointer(sizeof(vectors), 4), sizeof(vectors));
    EXPECT_EQ(vectors[tintSlot][0], first ? 1.0f : 5.0f);
    for (float value : vectors[1 - tintSlot])
      EXPECT_EQ(value, 0.0f) << "a missing vector";
    Matrix4x4f matrix;
    std::memcpy(matrix.m_Data, reader.stream.GetReadPointer(64, 4), 64);
    const Matrix4x4f identity = Translation(0, 0);
    EXPECT_EQ(std::memcmp(&matrix, &identity, sizeof(matrix)), 0) << "a missing matrix";
    // The parameter was declared with sampler 1, yet the binding holds sampler 0: a missing
    // texture clears the whole binding, not just the texture ID. The found one keeps its declared
    // unit 1 and sampler 2.
    const GfxTextureBinding missing = reader.stream.ReadValue<GfxTextureBinding>();
    EXPECT_EQ(missing.textureUnit, 0);
    EXPECT_EQ(missing.samplerIndex, 0);
    EXPECT_EQ(missing.textureID, 0u) << "a texture found nowhere: a zero binding";
    const GfxTextureBinding sampled = reader.stream.ReadValue<GfxTextureBinding>();
    EXPECT_EQ(sampled.textureUnit, 1);
    EXPECT_EQ(sampled.samplerIndex, 2);
    EXPECT_EQ(sampled.textureID, first ? 7u : 8u);
    EXPECT_EQ(reader.stream.ReadValue<uint32_t>(), first ? 42u : 43u) << "the buffer";
  }
  // The two list calls fill the main stream completely. The shader call made during the recording
  // went into the list instead.
  EXPECT_EQ(reader.stream.GetReadStreamPosition(), Written(*client));
  // These drop the references of the two queued calls, which a worker would do after playing them;
  // the last release is the test's own.
  for (int queued = 0; queued < 2; ++queued)
    list->Release();
  list->Release();
}

// The pass code hands the client only the material's sheet; a value set
// globally (here one that the lookups find only when they are given the
// engine's global state) must still reach the draw and every list call.
const GlobalShaderState* const kEngineGlobals = reinterpret_cast<const GlobalShaderState*>(&kEngineGlobals);
// Keeps the original hooks at namespace scope, because the replacement lambda captures nothing and
// still has to forward to them. The same copy restores the hooks at the end of the test.
ShaderServiceHooks g_SheetOnlyHooks;

TEST(GfxDeviceClient, GlobalPropertiesReachTheValuesAndEveryListCall)
{
  FakeShaderSheet& sheet = Sheet();
  g_SheetOnlyHooks = GetShaderServiceHooks();
  ShaderServiceHooks hooks = g_SheetOnlyHooks;
  // kEngineGlobals is a pointer holding its own address, a convenient unique non-null value. The
  // lookup below recognises it by comparison.
  hooks.globalShaderState = [] { return kEngineGlobals; };
  hooks.lookupVectorProperty = [](const Quillform::PropertySheet* given, const GlobalShaderState* state, int32_t name,
                                  PropertySource& source) -> const float* {
    // The source is cleared first, so that a refused lookup returns null and also leaves no stale
    // position behind.
    source = {};
    return state == kEngineGlobals ? g_SheetOnlyHooks.lookupVectorProperty(given, state, name, source) : nullptr;
  };
  SetShaderServiceHooks(hooks);
  GpuProgramParameters params;
  params.AddVectorParam("_GlobalTint", 0, kGpuParamFloat, 4, -1, nullptr);
  // The value goes into the global part and not into the sheet given to the client. It can be
  // found only if the client asks the hook for the engine's state and passes that on.
  sheet.global.vectors.push_back({sheet.Name("_GlobalTint"), {1, 2, 3, 4}});

  auto client = StreamClient();
  BothStagesProgram program;
  GpuProgram* programs[kShaderStageCount] = {nullptr, &program};
  const GpuProgramParameters* stageParams[kShaderStageCount] = {nullptr, &params};
  // Outside a recording, the client computes the value block at once and writes it behind the
  // command. The same call inside the recording below goes into the list.
  client->SetShadersMainThread(programs, stageParams, sheet.Sheet());
  ASSERT_TRUE(client->BeginRecording());
  client->SetShadersMainThread(programs, stageParams, sheet.Sheet());
  ThreadedDisplayList* list = nullptr;
  ASSERT_TRUE(client->EndRecording(&list, sheet.Sheet()));
  // Changed between the two list calls: the one queued by EndRecording carries {1, 2, 3, 4}, the
  // explicit one {5, 6, 7, 8}.
  sheet.global.vectors.back().second = {5, 6, 7, 8};
  list->Call(sheet.Sheet());
  sheet.global.vectors.pop_back();
  // The hooks can go back before the stream is read, because the values were already copied into
  // it.
  SetShaderServiceHooks(g_SheetOnlyHooks);

  StreamReader reader(*client);
  auto [shaders] = reader.Next<kGfxCmd_SetShadersMainThread>();
  // One vector of four floats makes a 16-byte block for stage entry 1.
  ASSERT_EQ(shaders.dataSizes[1], 16);
  float drawn[4];
  std::memcpy(drawn, ReadGfxArray<uint8_t>(reader.stream, 16), sizeof(drawn));
  EXPECT_EQ(drawn[2], 3.0f) << "the global value in the draw's block";
  for (float expected : {3.0f, 7.0f})
  {
    reader.Next<kGfxCmd_CallDisplayList>();
    float called[4];
    std::memcpy(called, reader.stream.GetReadPointer(sizeof(called), 4), sizeof(called));
    EXPECT_EQ(called[2], expected) << "the global value at each call of the list";
  }
  for (int queued = 0; queued < 2; ++queued)
    list->Release();
  list->Release();
}

TEST(GfxDeviceClient, ThreadedDynamicVBOSendsOnlyWhatCanBeDrawn)
{
  auto client = StreamClient();
  auto& vbo = static_cast<ThreadedDynamicVBO&>(client->GetDynamicVBO());
  ChannelInfo channels[kVertexChannelCount] = {};
  channels[0] = {0, 0, 0, 3};
  VertexDeclaration* declaration = client->GetVertexDeclaration(channels);
  VertexChannelBindings bindings;
  // Taken after the declaration was requested, so that its command does not count as something the
  // chunks sent.
  const uint32_t start = Written(*client);

  struct Case
  {
    uint32_t maxIndices, vertices, indices;
    bool drawable;
  };
  // Two ways of having nothing to draw: no vertices at all, and a chunk obtained with room for 6
  // indices but released with none, although it has 3 vertices.
  for (const Case& c : {Case{0, 0, 0, false}, Case{6, 3, 0, false}})
  {
    DynamicVBOChunk chunk;
    ASSERT_TRUE(vbo.GetChunk(12, 3, c.maxIndices, kPrimitiveTriangles, chunk));
    vbo.ReleaseChunk(chunk, c.vertices, c.indices);
    vbo.DrawChunk(chunk, bindings, declaration, 12, 0, 0, 0, 0);
    EXPECT_EQ(vbo.IsDrawable(), c.drawable);
    EXPECT_EQ(Written(*client), start) << "nothing is sent for a chunk with nothing to draw";
  }

  DynamicVBOChunk chunk;
  // Room for 4 vertices is requested and 3 are released. The stream must then carry 3 * 12 = 36
  // bytes, sized by the release and not by the request.
  ASSERT_TRUE(vbo.GetChunk(12, 4, 0, kPrimitiveTriangles, chunk));
  ASSERT_NE(chunk.vertices, nullptr);
  EXPECT_EQ(chunk.indices, nullptr);
  std::memset(chunk.vertices, 0, 36);
  vbo.ReleaseChunk(chunk, 3, 0);
  // With an index limit of 0 the chunk is non-indexed, so an index count of 0 does not stop the
  // draw, unlike in the second case above.
  EXPECT_TRUE(vbo.IsDrawable()) << "non-indexed";
  vbo.DrawChunk(chunk, bindings, declaration, 12, 0, 0, 0, 0);

  StreamReader reader(*client);
  reader.Next<kGfxCmd_GetVertexDeclaration>();
  auto [release] = reader.Next<kGfxCmd_DynamicVBOReleaseChunk>();
  EXPECT_EQ(release.vertexCount, 3u);
  EXPECT_EQ(release.indexCount, 0u);
  EXPECT_EQ(release.chunkRecord, chunk.record);
  std::vector<uint8_t> bytes(36);
  // The vertex bytes follow the release command as a streamed block. They have to be read with the
  // alignment and chunk size used for writing, and read in full, before the draw command can be
  // found.
  reader.stream.ReadStreamingData(bytes.data(), 36, 4, kGfxStreamChunkSize);
  auto [draw] = reader.Next<kGfxCmd_DynamicVBODrawChunk>();
  EXPECT_EQ(draw.vertexCount, 3u) << "zero means the released count";
  EXPECT_EQ(draw.indexCount, 0u);
}

// --- Clients in front of the OpenGL ES device on Mesa ------------------------------------

constexpr int kPixels = kBackBufferSize * kBackBufferSize;
constexpr uint32_t kClearColor = 1, kClearAll = 7;
using Image = std::vector<uint32_t>;
// As 8-bit channels this is 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153, the colour the
// pixel checks expect where nothing was drawn.
const float kBlue[4] = {0.2f, 0.4f, 0.6f, 1};
const float kGreen[4] = {0, 1, 0, 1};
// This triangle covers the half of clip space below the diagonal from the top left to the bottom
// right, so it includes pixel 0.
const std::vector<float> kLowerLeft = {-1, -1, 0, -1, 1, 0, 1, -1, 0};
const std::vector<float> kUpperRight = {1, 1, 0, 1, 0, 0, 0, 1, 0}; // the top-right corner

// A device as the test hook makes it: the real device (kClientDeviceNone),
// a direct client (0) or a threaded client.
class DeviceUnderTest
{
public:
  explicit DeviceUnderTest(uint32_t flags)
  {
    const int renderer = GetGfxHostRenderingAPI() == 2 ? kGfxRendererOpenGLES20 : kGfxRendererOpenGLES3x;
    device.reset(CreateClientGfxDevice(renderer, flags));
    // The constructor cannot report failure, so a missing device is left null, and each test
    // asserts on device or client before using it.
    if (device == nullptr)
      return;
    // The device is registered globally here, so two fixtures must not be alive together; tests
    // comparing several devices put each in its own scope.
    SetGfxDevice(device.get());
    client = (flags & kClientDeviceNone) ? nullptr : static_cast<GfxDeviceClient*>(device.get());
    // Lent by the worker thread when there is one.
    if (client != nullptr)
      client->AcquireThreadContext();
    auto& real = static_cast<GfxDeviceGLES&>(client != nullptr ? *client->GetRealDevice() : *device);
    // The capabilities are read after the device has been created, so that the test level follows
    // the device under test.
    SetDeviceTestLevel(GetGpuCaps().gl.level);
    real.DescribeBackBuffer(kBackBufferSize, kBackBufferSize);
    if (client != nullptr)
      client->ReleaseThreadContext();
  }
  ~DeviceUnderTest()
  {
    // The device is destroyed while it is still the registered one; the global pointer is cleared
    // after that.
    device.reset();
    SetGfxDevice(nullptr);
  }
  std::unique_ptr<GfxDevice> device;
  // Borrowed view of device, not a second owner. It stays null when the fixture holds the real
  // device or creation failed.
  GfxDeviceClient* client = nullptr;
};

void BindColorProgram(GfxDevice& device, GpuProgram* program, CreateGpuProgramOutput& output)
{
  GpuProgram* programs[kShaderStageCount] = {nullptr, program};
  const GpuProgramParameters* params[kShaderStageCount] = {nullptr, output.params};
  // The real device wants ready value blocks, so the values are computed here from the sheet. A
  // client does that step itself from the parameters and the sheet. In both cases the values are
  // taken at this call, so a colour must be set before binding.
  if (auto* real = dynamic_cast<GfxThreadableDevice*>(&device))
  {
    std::vector<uint8_t> values;
    output.GetOrCreateParams().PrepareValues(Sheet().Sheet(), nullptr, values, 0, nullptr, nullptr);
    const uint8_t* buffers[kShaderStageCount] = {nullptr, values.data()};
    real->SetShadersThreadable(programs, params, buffers);
  }
  else
    device.SetShadersMainThread(programs, params, Sheet().Sheet());
}

void TargetBackBuffer(GfxDevice& device)
{
  RenderTargetSetup backBuffer;
  InitRenderTargetSetup(backBuffer, device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
  device.SetRenderTargets(backBuffer);
}

// Clears, a scissored clear, a buffer draw, a dynamic-buffer draw and an
// immediate-mode draw into the back buffer, then a render texture cleared,
// drawn into and read back; the back buffer's pixels, then the texture's.
Image RenderScene(GfxDevice& device)
{
  RenderTargetSetup backBuffer;
  InitRenderTargetSetup(backBuffer, device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
  device.SetRenderTargets(backBuffer);
  device.Clear(kClearAll, kBlue, 1, 0);
  // The rectangle covers columns and rows 4 to 11. The checks on the reference use both sides of
  // its edge: column 10 in row 6 is green, column 12 in row 4 is still blue.
  device.SetScissorRect({4, 4, 8, 8});
  device.Clear(kClearColor, kGreen, 1, 0);
  device.DisableScissor();
  Matrix4x4f identity;
  identity.SetIdentity();
  // Identity matrices make the vertex positions clip-space coordinates. Setting the view
  // afterwards resets the world, which does no harm because the world is the identity as well.
  device.SetWorldMatrix(identity);
  device.SetViewMatrix(identity);
  device.SetProjectionMatrix(identity);

  CreateGpuProgramOutput output;
  const std::string source = ColorSnippet();
  GpuProgram* program = device.CreateGpuProgram(source.c_str(), output);
  EXPECT_NE(program, nullptr);
  const VertexChannelBindings& bindings = output.GetOrCreateChannelBindings();
  SetColor(1, 0, 0, 1);
  BindColorProgram(device, program, output);
  VertexBuffer* vertices = device.CreateVertexBuffer();
  device.UpdateVertexBuffer(vertices, 0, 0, kLowerLeft.size() * sizeof(float), kLowerLeft.data(), 0);
  ChannelInfo channels[kVertexChannelCount] = {};
  channels[0] = {0, 0, 0, 3};
  VertexDeclaration* declaration = device.GetVertexDeclaration(channels);
  const VertexStreamSource stream{vertices, 12, 0};
  DrawBuffersRange range;
  range.vertexCount = 3;
  device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, bindings);

  // Binding again is what makes the new colour count; changing the sheet alone would leave the
  // previous values in use.
  SetColor(1, 1, 0, 1);
  BindColorProgram(device, program, output);
  DynamicVBO& vbo = device.GetDynamicVBO();
  DynamicVBOChunk chunk;
  EXPECT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, chunk));
  // Three vertices of 12 bytes. The chunk is writable between GetChunk and ReleaseChunk, so the
  // copy has to stand between them.
  std::memcpy(chunk.vertices, kUpperRight.data(), 36);
  vbo.ReleaseChunk(chunk, 3, 0);
  vbo.DrawChunk(chunk, bindings, declaration, 12, 0, 0, 0, 0);

  SetColor(1, 0, 1, 1);
  BindColorProgram(device, program, output);
  device.ImmediateBegin(kPrimitiveTriangles, &bindings);
  device.ImmediateVertex(-1, 1, 0);
  device.ImmediateVertex(0, 1, 0);
  device.ImmediateVertex(-1, 0, 0);
  device.ImmediateEnd();

  // The back buffer is captured before the target changes to the texture. The call waits for its
  // answer, so the pixels are filled in on return, with a threaded client too.
  Image pixels(kPixels);
  EXPECT_TRUE(device.CaptureScreenshot(0, 0, kBackBufferSize, kBackBufferSize,
                                       reinterpret_cast<uint8_t*>(pixels.data())));

  constexpr int kTextureSize = 8;
  RenderSurfaceHandle surface =
      device.CreateRenderColorSurface(device.CreateTextureID(), kTextureSize, kTextureSize, 1, 1, 2, 0, 0);
  RenderTargetSetup texture;
  InitRenderTargetSetup(texture, surface, nullptr);
  device.SetRenderTargets(texture);
  device.Clear(kClearColor, kGreen, 1, 0);
  SetColor(0, 0, 1, 1);
  BindColorProgram(device, program, output);
  // The triangle leaves the far corner of the texture untouched, so the first texel is blue from
  // the draw and the last stays green from the clear.
  device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, bindings);
  ::Image image(kTextureSize, kTextureSize, kTexFormatRGBA32);
  EXPECT_TRUE(device.ReadbackTexture(image, 0, 0, kTextureSize, kTextureSize, 0, 0));
  const auto* texels = reinterpret_cast<const uint32_t*>(image.GetImageData());
  // Appending the texels lets one vector comparison cover both targets: reference[kPixels] is the
  // first texel and back() the last.
  pixels.insert(pixels.end(), texels, texels + kTextureSize * kTextureSize);
  // The texture stops being the current target before its surface is destroyed.
  device.SetRenderTargets(backBuffer);
  device.DestroyRenderSurface(surface);
  device.DeleteVertexBuffer(vertices);
  device.FinishRendering();
  device.DestroyGpuProgram(program);
  return pixels;
}

TEST(GfxDeviceClientOnDevice, DirectAndThreadedClientsDrawWhatTheDeviceDraws)
{
  Image reference;
  {
    DeviceUnderTest direct(kClientDeviceNone);
    ASSERT_NE(direct.device, nullptr);
    reference = RenderScene(*direct.device);
  }
  // Pixels are indexed as row * kBackBufferSize + column, with row 0 at the bottom. These checks
  // make sure that the reference itself is right before the clients are compared with it.
  EXPECT_EQ(reference[0], Rgba(255, 0, 0));                        // the buffer draw
  EXPECT_EQ(reference[kPixels - 1], Rgba(255, 255, 0));            // the dynamic-buffer draw
  EXPECT_EQ(reference[6 * kBackBufferSize + 10], Rgba(0, 255, 0)); // the scissored clear
  EXPECT_EQ(reference[4 * kBackBufferSize + 12], Rgba(51, 102, 153)); // the clear
  EXPECT_EQ(reference[15 * kBackBufferSize], Rgba(255, 0, 255));     // the immediate-mode draw
  EXPECT_EQ(reference[kPixels], Rgba(0, 0, 255));                      // the texture's draw
  EXPECT_EQ(reference.back(), Rgba(0, 255, 0));                        // the texture's clear

  {
    DeviceUnderTest direct(0);
    ASSERT_NE(direct.client, nullptr);
    // A direct client still has a worker object, but no thread behind it.
    EXPECT_EQ(direct.client->GetWorker()->GetThread(), nullptr);
    EXPECT_EQ(RenderScene(*direct.device), reference);
    EXPECT_EQ(Written(*direct.client), 0u) << "a direct client never writes its stream";
    EXPECT_EQ(direct.client->InsertCPUFence(), 0);
    EXPECT_EQ(direct.client->GetNextCPUFence(), 0);
    // No fence 5 exists, and on a direct client the wait must simply return: commands have already
    // run when their calls return, so there is nothing to wait for.
    direct.client->WaitOnCPUFence(5);
  }
  {
    DeviceUnderTest threaded(kClientDeviceThreaded);
    ASSERT_NE(threaded.client, nullptr);
    ASSERT_NE(threaded.client->GetWorker()->GetThread(), nullptr);
    EXPECT_EQ(RenderScene(*threaded.device), reference);
    const int fence = threaded.client->InsertCPUFence();
    threaded.client->WaitOnCPUFence(fence);
    // The inserted fence is the newest one, so once the wait is over the worker's completed number
    // equals it exactly.
    EXPECT_EQ(threaded.client->GetWorker()->GetCompletedFences(), fence);
  }
}

// A small triangle in the lower-left corner of clip space; the draws below
// move it by whole halves of the target.
const float kCorner[9] = {-1, -1, 0, -1, -0.5f, 0, -0.5f, -1, 0}; // clockwise
void WriteCornerTriangle(void* jobOutput)
{
  auto* output = static_cast<GeometryJobOutput*>(jobOutput);
  // The output may carry no vertex memory, in which case the job writes nothing.
  if (output->vertices != nullptr)
    std::memcpy(output->vertices, kCorner, sizeof(kCorner));
}
// The corner triangle moved into the upper-right quarter.
void WriteUpperRightTriangle(void* jobOutput)
{
  auto* output = static_cast<GeometryJobOutput*>(jobOutput);
  if (output->vertices == nullptr)
    return;
  float moved[9];
  // Every third float is z and stays as it is; x and y move by 1.5. The first vertex goes from
  // (-1, -1) to (0.5, 0.5).
  for (int i = 0; i < 9; ++i)
    moved[i] = kCorner[i] + (i % 3 == 2 ? 0.0f : 1.5f);
  std::memcpy(output->vertices, moved, sizeof(moved));
}
// Vertex `part` of the corner triangle moved to the right of the middle.
void WriteRightTriangleVertex(void* jobOutput, uint32_t part)
{
  auto* output = static_cast<GeometryJobOutput*>(jobOutput);
  if (output->vertices == nullptr)
    return;
  // Each part handles a single vertex. Part 0 goes from (-1, -1) to (0.5, -0.25).
  const float moved[3] = {kCorner[3 * part] + 1.5f, kCorner[3 * part + 1] + 0.75f, kCorner[3 * part + 2]};
  // A part touches just its own 12 bytes, at float offset 3 * part, so the parts need no
  // particular order and may run at the same time.
  std::memcpy(static_cast<float*>(output->vertices) + 3 * part, moved, sizeof(moved));
}
const char kComputeKernel[] =
    "#version 310 es\nlayout(local_size_x = 4) in;\n"
    "layout(std140, binding = 1) uniform Params { uint scale; uint bias; };\n"
    "layout(std430, binding = 0) buffer Out { uint v[]; };\n"
    "void main() { v[gl_GlobalInvocationID.x] = gl_GlobalInvocationID.x * scale + bias; }\n";

// A geometry job's triangle (lower left), one written in parts (right of
// the middle), a dynamic batch (lower middle), a
// sprite batch (upper left), a billboard batch (centre), a dynamic-buffer
// job's chunk (upper right), a GPU-skinned triangle (middle left, where
// transform feedback exists), then the back buffer's pixels and, where
// compute exists, the values a kernel wrote with its constants from a
// constant buffer.
Image RenderWorkScene(GfxDevice& device)
{
  RenderTargetSetup backBuffer;
  InitRenderTargetSetup(backBuffer, device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
  device.SetRenderTargets(backBuffer);
  device.Clear(kClearAll, kBlue, 1, 0);
  const Matrix4x4f identity = Translation(0, 0);
  device.SetWorldMatrix(identity);
  device.SetViewMatrix(identity);
  device.SetProjectionMatrix(identity);
  CreateGpuProgramOutput output;
  const std::string source = ColorSnippet();
  GpuProgram* program = device.CreateGpuProgram(source.c_str(), output);
  const VertexChannelBindings& bindings = output.GetOrCreateChannelBindings();
  ChannelInfo channels[kVertexChannelCount] = {};
  channels[0] = {0, 0, 0, 3};
  VertexDeclaration* declaration = device.GetVertexDeclaration(channels);
  DrawBuffersRange range;
  range.vertexCount = 3;
  // 36 zero bytes that give a buffer its size. A job or the skinning pass replaces them, and if
  // that failed the triangle would collapse to a point and the pixel check would notice.
  const std::vector<uint8_t> zeros(sizeof(kCorner));

  // A geometry job's triangle: the job writes into a buffer of its own; the
  // wait unlocks it before the draw. A threaded client's worker runs the job
  // and its wait later, so the output records live as long as the scene.
  std::vector<VertexBuffer*> jobBuffers;
  // A deque keeps its elements in place when it grows. The jobs hold pointers to these records,
  // and a growing vector would move them.
  std::deque<GeometryJobOutput> jobOutputs;
  // The two job triangles differ just in how they are scheduled, so that step is passed in and the
  // buffer, fence, wait and draw are shared.
  auto drawJobTriangle = [&](auto schedule, float r, float g, float b) {
    VertexBuffer* vertices = jobBuffers.emplace_back(device.CreateVertexBuffer());
    device.UpdateVertexBuffer(vertices, 1, 0, zeros.size(), zeros.data(), 0);
    GeometryJobData job;
    job.fence = device.CreateGeometryJobFence();
    job.output = &jobOutputs.emplace_back();
    job.vertexBuffer = vertices;
    job.vertexSize = sizeof(kCorner);
    schedule(job);
    device.WaitForGeometryJob(job.fence);
    SetColor(r, g, b, 1);
    BindColorProgram(device, program, output);
    const VertexStreamSource stream{vertices, 12, 0};
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, bindings);
  };
  drawJobTriangle([&](GeometryJobData& job) { device.ScheduleGeometryJobs(&WriteCornerTriangle, &job, 1); }, 1, 0, 0);
  // One written in three parts, a vertex each, into the one locked buffer.
  drawJobTriangle(
    [&](GeometryJobData& job) { device.ScheduleGeometryJobParts(&WriteRightTriangleVertex, nullptr, job, 3); }, 0, 0,
    1);

  SetColor(0, 1, 0, 1);
  BindColorProgram(device, program, output);
  GfxVertexDataLayout layout;
  layout.channels[0] = channels[0];
  layout.streams[0] = {1, 0, 12};
  layout.data = reinterpret_cast<const uint8_t*>(kCorner);
  layout.vertexCount = 3;
  static const uint16_t kTriangle[3] = {0, 1, 2};
  device.BeginDynamicBatching(bindings, 1, 12, declaration, 3, 3, kPrimitiveTriangles);
  // Moving the corner triangle by 1 in x puts its right angle at clip x = 0, so the check looks at
  // the middle column of the bottom row.
  device.DynamicBatchMesh(Translation(1, 0), layout, 0, 3, kTriangle, 3, 0);
  device.EndDynamicBatching(0);

  // A sprite batch: 20-byte records (position, uv) become 24-byte vertices.
  struct SpriteVertex
  {
    float position[3], uv[2];
  };
  static const SpriteVertex kSprite[3] = {{{kCorner[0], kCorner[1], 0}, {0, 0}},
                                          {{kCorner[3], kCorner[4], 0}, {0, 1}},
                                          {{kCorner[6], kCorner[7], 0}, {1, 0}}};
  SetColor(1, 0, 1, 1);
  BindColorProgram(device, program, output);
  // An offset of 1.5 in y takes the triangle to y = 0.5 to 1 at the left edge, which is why the
  // check reads column 0 of row 12.
  const Matrix4x4f spriteMatrix = Translation(0, 1.5f);
  // The stride is 24, but the same declaration serves: it reads three floats from byte 0, where
  // the position still is.
  device.BeginDynamicBatching(bindings, 1, 24, declaration, 3, 3, kPrimitiveTriangles);
  device.DynamicBatchSprite(&spriteMatrix, kSprite, 3, kTriangle, 3, 0xFFFFFFFFu);
  device.EndDynamicBatching(0);

  // A billboard batch whose image vertices are the positions (at byte 16
  // of each 40-byte vertex), placed in the middle.
  static const float kImageVertices[6] = {0, 0, 0, 0.5f, 0.5f, 0};
  static const GfxBillboardImage kImage{reinterpret_cast<const uint32_t*>(kImageVertices), 3, kTriangle, 3};
  const uint32_t instance[kBillboardInstanceWords] = {};
  ChannelInfo billboardChannels[kVertexChannelCount] = {};
  // Two components at byte 16. OpenGL ES fills the components an attribute does not supply, with z
  // = 0 and w = 1, so the image vertices become valid positions.
  billboardChannels[0] = {0, 16, 0, 2};
  VertexDeclaration* billboardDeclaration = device.GetVertexDeclaration(billboardChannels);
  SetColor(0, 1, 1, 1);
  BindColorProgram(device, program, output);
  device.BeginDynamicBatching(bindings, 1, kBillboardVertexSize, billboardDeclaration, 3, 3, kPrimitiveTriangles);
  device.DynamicBatchBillboards(&kImage, 1, instance, kBillboardInstanceWords, 3, 3);
  device.EndDynamicBatching(0);

  // A dynamic-buffer job: the device places it in a chunk that the wait
  // releases; the caller then draws the chunk.
  DynamicVBOChunk chunk;
  // The worker may write this record later than the scheduling call, so it has to outlive the job.
  // The finish at the end of the function comes before it goes out of scope.
  GeometryJobOutput chunkOutput;
  GeometryJobData chunkJob;
  chunkJob.fence = device.CreateGeometryJobFence();
  chunkJob.output = &chunkOutput;
  // No vertex buffer is named here. The stride and count tell the device how large a piece of the
  // dynamic buffer to take.
  chunkJob.vertexStride = 12;
  chunkJob.vertexCount = 3;
  device.ScheduleDynamicVBOGeometryJobs(&WriteUpperRightTriangle, &chunkJob, 1, kPrimitiveTriangles, &chunk);
  device.WaitForGeometryJob(chunkJob.fence);
  SetColor(1, 1, 0, 1);
  BindColorProgram(device, program, output);
  // The zero counts mean the counts with which the chunk was released, here by the wait.
  device.GetDynamicVBO().DrawChunk(chunk, bindings, declaration, 12, 0, 0, 0, 0);

  if (GetGpuCaps().hasTransformFeedback)
  {
    VertexBuffer* bindPose = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(bindPose, 0, 0, sizeof(kCorner), kCorner, 0);
    // One bone index per vertex, all naming bone 0, which matches the single influence per vertex
    // passed to SkinOnGPU.
    const int32_t boneOfVertex[3] = {0, 0, 0};
    VertexBuffer* influences = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(influences, 0, 0, sizeof(boneOfVertex), boneOfVertex, 0);
    VertexBuffer* skinned = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(skinned, 0, 0, zeros.size(), zeros.data(), 0);
    GfxSkinPoseBuffer* poses = device.CreateGPUSkinPoseBuffer();
    // The bone lifts the triangle by 1 in y, so its right angle lands at the left edge in the
    // middle row, the pixel at index kPixels / 2.
    const Matrix4x4f bone = Translation(0, 1);
    device.UpdateSkinPoseBuffer(poses, &bone, 1);
    // The real buffer rounds the count up to 8 for its programs; the
    // client's record answers the count it was given.
    EXPECT_EQ(poses->GetBoneCount(), dynamic_cast<GfxDeviceClient*>(&device) != nullptr ? 1 : 8);
    device.SkinOnGPU(GfxSkinSource{bindPose}, influences, poses, skinned, 3, 1, kSkinChannelPosition, true);
    SetColor(1, 1, 1, 1);
    BindColorProgram(device, program, output);
    const VertexStreamSource skinnedStream{skinned, 12, 0};
    device.DrawBuffers(nullptr, &skinnedStream, 1, &range, 1, declaration, bindings);
    device.DeleteGPUSkinPoseBuffer(poses);
    for (VertexBuffer* buffer : {bindPose, influences, skinned})
      device.DeleteVertexBuffer(buffer);
  }

  // The capture comes after the batches, jobs and skinning and before the compute part, whose
  // results are appended behind the pixels.
  Image pixels(kPixels);
  EXPECT_TRUE(device.CaptureScreenshot(0, 0, kBackBufferSize, kBackBufferSize,
                                       reinterpret_cast<uint8_t*>(pixels.data())));
  for (VertexBuffer* buffer : jobBuffers)
    device.DeleteVertexBuffer(buffer);

  if (GetGpuCaps().gl.level >= kGfxLevelES31)
  {
    ComputeProgramHandle kernel =
        device.CreateComputeProgram(reinterpret_cast<const uint8_t*>(kComputeKernel), sizeof(kComputeKernel) - 1);
    EXPECT_NE(kernel, nullptr);
    const uint32_t constantSize = 16, offset = 0;
    const int bindPoint = 1;
    ComputeConstantBufferHandle constants = nullptr;
    device.CreateComputeConstantBuffers(1, &constantSize, &constants);
    // Four 32-bit values fill the 16-byte constant buffer. The kernel uses the first two, scale 3
    // and bias 5.
    const uint32_t params[4] = {3, 5, 0, 0};
    device.UpdateComputeConstantBuffers(1, &constants, 1, reinterpret_cast<const uint8_t*>(params), &constantSize,
                                        &offset, &bindPoint);
    const ComputeBufferID values = device.CreateComputeBufferID();
    device.CreateComputeBuffer(values, 8, 4, 0);
    const uint32_t writeBinding = 0;
    const TextureID noTexture = 0;
    device.UpdateComputeResources(0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 1, &values,
                                  &noTexture, &writeBinding, nullptr);
    // Two groups of four invocations write elements 0 to 7, exactly the 8 elements of 4 bytes the
    // buffer has. Element i becomes i * 3 + 5.
    device.DispatchComputeProgram(kernel, 2, 1, 1);
    uint32_t written[8] = {};
    // Waits until the values have been copied, so the array can be used in the next line.
    device.GetComputeBufferData(values, written, sizeof(written));
    pixels.insert(pixels.end(), written, written + 8);
    device.DestroyComputeBuffer(values);
    device.DestroyComputeConstantBuffers(1, &constants);
    device.DestroyComputeProgram(kernel);
    EXPECT_EQ(kernel, nullptr);
  }
  device.FinishRendering();
  device.DestroyGpuProgram(program);
  return pixels;
}

TEST(GfxDeviceClientOnDevice, JobsBatchesSkinningAndComputeMatchTheDevice)
{
  Image reference;
  {
    DeviceUnderTest direct(kClientDeviceNone);
    ASSERT_NE(direct.device, nullptr);
    reference = RenderWorkScene(*direct.device);
  }
  EXPECT_EQ(reference[0], Rgba(255, 0, 0)) << "the geometry job's triangle";
  // The part-written triangle starts at clip (0.5, -0.25), so the sample is taken right of the
  // middle and a little below it.
  EXPECT_EQ(reference[6 * kBackBufferSize + 12], Rgba(0, 0, 255)) << "the geometry job written in parts";
  EXPECT_EQ(reference[kBackBufferSize / 2], Rgba(0, 255, 0)) << "the dynamic batch";
  EXPECT_EQ(reference[12 * kBackBufferSize + 12], Rgba(255, 255, 0)) << "the dynamic-buffer job's chunk";
  EXPECT_EQ(reference[12 * kBackBufferSize], Rgba(255, 0, 255)) << "the sprite batch";
  EXPECT_EQ(reference[8 * kBackBufferSize + 8], Rgba(0, 255, 255)) << "the billboard batch";
  EXPECT_EQ(reference[kBackBufferSize - 1], Rgba(51, 102, 153)) << "the clear";
  if (GetGpuCaps().hasTransformFeedback)
  {
    EXPECT_EQ(reference[kPixels / 2], Rgba(255, 255, 255)) << "the skinned triangle";
  }
  if (GetGpuCaps().gl.level >= kGfxLevelES31)
  {
    // An assertion and not an expectation, because the next line indexes past the pixels.
    ASSERT_EQ(reference.size(), size_t(kPixels + 8));
    // 7 * 3 + 5 = 26; the last element proves that both constants and both groups took effect.
    EXPECT_EQ(reference[kPixels + 7], 7u * 3u + 5u) << "the kernel's constants came through";
  }
  for (uint32_t flags : {0u, uint32_t(kClientDeviceThreaded)})
  {
    DeviceUnderTest client(flags);
    ASSERT_NE(client.client, nullptr);
    EXPECT_EQ(RenderWorkScene(*client.device), reference) << "threaded " << flags;
  }
}

// Frames through a threaded client: the second of two presents asks for
// no signal, so each begin waits exactly once and never hangs.
TEST(GfxDeviceClientOnDevice, PresentPacingThroughTheThreadedClient)
{
  DeviceUnderTest threaded(kClientDeviceThreaded);
  ASSERT_NE(threaded.client, nullptr);
  GfxDevice& device = *threaded.device;
  for (int frame = 0; frame < 3; ++frame)
  {
    device.BeginFrame();
    device.Clear(kClearColor, kGreen, 1, 0);
    device.EndFrame();
    device.PresentCurrentFrame();
    // Just the middle frame presents twice. If the following begin counted presents instead of
    // requested signals, it would wait for a signal that never comes.
    if (frame == 1)
      device.PresentCurrentFrame();
  }
  device.BeginFrame();
  device.EndFrame();
  device.FinishRendering();
  EXPECT_EQ(threaded.client->GetRealDevice()->IsInsideFrame(), false);
}

// A threaded client whose worker runs no thread plays what it recorded on
// this thread whenever it must wait: a begin that waits for the previous
// present goes on, and each frame's clear reaches the screen.
TEST(GfxDeviceClientOnDevice, FramesGoOnWithoutTheWorkerThread)
{
  DeviceUnderTest device(kClientDeviceThreaded | kClientDeviceDontStartThread);
  ASSERT_NE(device.client, nullptr);
  ASSERT_EQ(device.client->GetWorker()->GetThread(), nullptr);
  GfxDevice& client = *device.device;
  TargetBackBuffer(client);
  // Two colours tell the frames apart: green at the end means that the second frame's clear was
  // played, and not just the first.
  for (const float* color : {kBlue, kGreen})
  {
    client.BeginFrame();
    client.Clear(kClearColor, color, 1, 0);
    client.EndFrame();
    client.PresentCurrentFrame();
  }
  // This begin has the second frame's present to wait for. With no thread to play it, the client
  // has to do so here or it would not return.
  client.BeginFrame();
  Image pixels(kPixels);
  ASSERT_TRUE(client.CaptureScreenshot(0, 0, kBackBufferSize, kBackBufferSize,
                                       reinterpret_cast<uint8_t*>(pixels.data())));
  EXPECT_EQ(pixels[0], Rgba(0, 255, 0));
  client.EndFrame();
}

// Destroying the program applied last leaves the device holding none,
// whichever client it went through.
TEST(GfxDeviceClientOnDevice, TheDeviceForgetsTheAppliedProgramWhenItIsDestroyed)
{
  for (uint32_t flags : {0u, uint32_t(kClientDeviceThreaded)})
  {
    DeviceUnderTest device(flags);
    ASSERT_NE(device.client, nullptr);
    GfxDeviceClient& client = *device.client;
    CreateGpuProgramOutput output;
    const std::string source = ColorSnippet();
    GpuProgram* program = client.CreateGpuProgram(source.c_str(), output);
    ASSERT_NE(program, nullptr);
    // The program is still the applied one when it is destroyed; no other program is bound in
    // between.
    BindColorProgram(client, program, output);
    client.DestroyGpuProgram(program);
    // The real device may be queried once its context has been lent to this thread. The threaded
    // client must have played the queued destroy by then for the answer to be current.
    client.AcquireThreadContext();
    EXPECT_FALSE(client.GetRealDevice()->IsShaderActive(kShaderStageVertex)) << flags;
    client.ReleaseThreadContext();
  }
}

// Both calls are queued before the worker reaches either: each draws with
// the colour of its own call, in the viewport set before it.
TEST(GfxDeviceClientOnDevice, AListCalledTwiceRunsWithTheValuesOfEachCall)
{
  DeviceUnderTest threaded(kClientDeviceThreaded);
  ASSERT_NE(threaded.client, nullptr);
  GfxDeviceClient& client = *threaded.client;
  TargetBackBuffer(client);
  client.Clear(kClearAll, kBlue, 1, 0);
  const Matrix4x4f identity = Translation(0, 0);
  client.SetWorldMatrix(identity);
  client.SetViewMatrix(identity);
  client.SetProjectionMatrix(identity);
  CreateGpuProgramOutput output;
  const std::string source = ColorSnippet();
  GpuProgram* program = client.CreateGpuProgram(source.c_str(), output);
  const VertexChannelBindings& bindings = output.GetOrCreateChannelBindings();
  const std::vector<float> quad = FullQuad();
  VertexBuffer* vertices = client.CreateVertexBuffer();
  client.UpdateVertexBuffer(vertices, 0, 0, quad.size() * sizeof(float), quad.data(), 0);
  ChannelInfo channels[kVertexChannelCount] = {};
  channels[0] = {0, 0, 0, 3};
  VertexDeclaration* declaration = client.GetVertexDeclaration(channels);
  const VertexStreamSource stream{vertices, 12, 0};
  DrawBuffersRange range;
  // The quad is stored as three floats per vertex, so the vertex count is a third of the float
  // count.
  range.vertexCount = uint32_t(quad.size() / 3);

  ASSERT_TRUE(client.BeginRecording());
  // Red is the colour of the run queued by EndRecording. It fills the whole target and is then
  // covered by the two explicit calls, so red in the result would mean that a call used the
  // recorded colour.
  SetColor(1, 0, 0, 1);
  BindColorProgram(client, program, output);
  client.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, bindings);
  ThreadedDisplayList* list = nullptr;
  ASSERT_TRUE(client.EndRecording(&list, Sheet().Sheet()));
  const int half = kBackBufferSize / 2;
  // The viewport is set outside the list, so the list draws its full quad into whatever viewport
  // is current when it is played: the left half first, then the right half.
  client.SetViewport({0, 0, half, kBackBufferSize});
  SetColor(0, 1, 0, 1);
  client.CallDisplayList(*list, Sheet().Sheet());
  client.SetViewport({half, 0, half, kBackBufferSize});
  SetColor(1, 1, 0, 1);
  client.CallDisplayList(*list, Sheet().Sheet());

  Image pixels(kPixels);
  ASSERT_TRUE(client.CaptureScreenshot(0, 0, kBackBufferSize, kBackBufferSize, reinterpret_cast<uint8_t*>(pixels.data())));
  EXPECT_EQ(pixels[0], Rgba(0, 255, 0)) << "the first call's colour";
  EXPECT_EQ(pixels[kPixels - 1], Rgba(255, 255, 0)) << "the second call's colour";
  list->Release();
  client.DeleteVertexBuffer(vertices);
  client.FinishRendering();
  client.DestroyGpuProgram(program);
}

// Threaded, the client sees the worker's figures of the previous request;
// direct, the real device's at once.
TEST(GfxDeviceClientOnDevice, SynchronizedStatisticsLagOneRequestWhenThreaded)
{
  for (uint32_t flags : {0u, uint32_t(kClientDeviceThreaded)})
  {
    DeviceUnderTest device(flags);
    ASSERT_NE(device.client, nullptr);
    GfxDeviceClient& client = *device.client;
    // Two calls are counted. Threaded, the first request finds no earlier figures and the client
    // sees 0; direct, it sees 2 at once.
    client.CountSetPassCall();
    client.CountSetPassCall();
    client.SynchronizeStats();
    EXPECT_EQ(client.GetFrameStats().GetSetPassCalls(), flags != 0 ? 0u : 2u);
    // Lets the worker answer the first request, so that the second one picks up its figures. The
    // result stays 2 on both kinds of client, so the earlier calls are not counted twice.
    client.FinishRendering();
    client.SynchronizeStats();
    EXPECT_EQ(client.GetFrameStats().GetSetPassCalls(), 2u);
  }
}

// Calls that wait for an answer, and fences, go past a list being
// recorded: inside it they would run only at its call, after the wait.
TEST(GfxDeviceClientOnDevice, WaitingCallsDuringARecordingDoNotWaitForTheList)
{
  for (uint32_t flags : {0u, uint32_t(kClientDeviceThreaded)})
  {
    DeviceUnderTest device(flags);
    ASSERT_NE(device.client, nullptr);
    GfxDeviceClient& client = *device.client;
    ASSERT_TRUE(client.BeginRecording());
    client.Clear(kClearColor, kGreen, 1, 0);
    Image pixels(kPixels);
    // Just the success of the capture matters here; the recorded clear has not run, so the pixels
    // are not checked.
    EXPECT_TRUE(client.CaptureScreenshot(0, 0, kBackBufferSize, kBackBufferSize,
                                         reinterpret_cast<uint8_t*>(pixels.data())));
    client.FinishRendering();
    // If the fence were recorded into the list, it would be reached no earlier than EndRecording,
    // and this wait would come before that and never end.
    client.WaitOnCPUFence(client.InsertCPUFence());
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client.EndRecording(&list, nullptr));
    // The test's reference can go at once, since the queued run holds one of its own.
    list->Release();
    EXPECT_TRUE(client.CaptureScreenshot(0, 0, kBackBufferSize, kBackBufferSize,
                                         reinterpret_cast<uint8_t*>(pixels.data())));
    EXPECT_EQ(pixels[0], Rgba(0, 255, 0)) << "the list's clear ran at its end " << flags;
  }
}

// A list is called through the display-list interface alone, without
// naming the client: it runs on the client that recorded it, queued when
// threaded and at once when direct.
TEST(GfxDeviceClientOnDevice, AListRunsWhenCalledThroughItsOwnInterface)
{
  for (uint32_t flags : {0u, uint32_t(kClientDeviceThreaded)})
  {
    DeviceUnderTest device(flags);
    ASSERT_NE(device.client, nullptr);
    GfxDeviceClient& client = *device.client;
    TargetBackBuffer(client);
    ASSERT_TRUE(client.BeginRecording());
    client.Clear(kClearColor, kGreen, 1, 0);
    ThreadedDisplayList* recorded = nullptr;
    ASSERT_TRUE(client.EndRecording(&recorded, nullptr));
    // EndRecording has already run the list's green clear once. Painting over it in blue means
    // that green in the capture can come only from the explicit call.
    client.Clear(kClearAll, kBlue, 1, 0);
    // The base interface is used from here on, so the list itself must know which client to run
    // on.
    GfxDisplayList& list = *recorded;
    list.Call(nullptr);
    Image pixels(kPixels);
    ASSERT_TRUE(client.CaptureScreenshot(0, 0, kBackBufferSize, kBackBufferSize,
                                         reinterpret_cast<uint8_t*>(pixels.data())));
    EXPECT_EQ(pixels[0], Rgba(0, 255, 0)) << "the list's clear ran after the blue one " << flags;
    list.Release();
  }
}

TEST(GfxDeviceClientOnDevice, AFailedChunkOnTheWorkerStillConsumesItsBytes)
{
  DeviceUnderTest threaded(kClientDeviceThreaded);
  ASSERT_NE(threaded.client, nullptr);
  // The test writes the command into the client's stream by hand, in order to give the worker a
  // handle that the normal calls would not produce.
  CrossThreadStreamBuffer& stream = threaded.client->GetCurrentStream();
  // Three vertices of 12 bytes, matching the stride and count in the command.
  const std::vector<uint8_t> bytes(3 * 12, 0xAB);
  ConsoleCapture capture;
  // A handle the record pool never gave out: the real GetChunk fails.
  BeginGfxCommand<kGfxCmd_DynamicVBOReleaseChunk>(
      stream, GfxCmdDynamicVBOReleaseChunk{12, 3, 0, kPrimitiveTriangles, ~0ull});
  // Written with the same alignment and chunk size the release command uses, so that the worker
  // can step over the block even though it has no memory to put it in.
  stream.WriteStreamingData(bytes.data(), uint32_t(bytes.size()), 4, kGfxStreamChunkSize);
  EndGfxCommand<kGfxCmd_DynamicVBOReleaseChunk>(stream);
  // Serves as a marker behind the failed command. If the worker left the 36 bytes unread, it would
  // take them for a command ID and this value would not arrive.
  threaded.client->SetDeviceValue(42);
  threaded.client->FinishRendering();
  EXPECT_EQ(threaded.client->GetRealDevice()->GetDeviceValue(), 42) << "the next command ran";
  // An unknown command ID would be logged as not handled, so the absence of that text shows that
  // the stream stayed aligned.
  EXPECT_EQ(capture.Text().find("not handled"), std::string::npos);
}
} // namespace
