/*
 * Runs small compute kernels on the real device and checks what they leave in buffers, textures
 * and uniforms. Most tests follow one path: build a kernel from GLSL text, create and bind
 * resources, dispatch, then read the result back and destroy what was made. Others count the
 * memory barriers in a GL call trace or look for the console message a refused request prints. All
 * share the one device, so random-write targets are cleared after use. Where the level is below ES
 * 3.1, tests that need compute skip or check that creation yields null.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/GLCallTrace.h"
#include "Runtime/Image/RenderTextureLookup.h"

namespace {
// Element i becomes 3i + 1, so each value is distinct and none is 0; an element the kernel missed
// shows up against a zeroed array. Each group covers 4 elements.
const char kFillKernel[] =
    "#version 310 es\nlayout(local_size_x = 4) in;\nlayout(std430, binding = 0) buffer Out { uint v[]; };\n"
    "void main() { v[gl_GlobalInvocationID.x] = gl_GlobalInvocationID.x * 3u + 1u; }\n";
// The result uses both the first and the last component of scale. A uniform that does not affect
// the output may be removed by the GLSL compiler, and its location would then be -1.
const char kUniformKernel[] =
    "#version 310 es\nlayout(local_size_x = 1) in;\nlayout(std430, binding = 0) buffer Out { float v[]; };\n"
    "uniform vec4 scale;\nvoid main() { v[0] = scale.x + scale.w; }\n";

ComputeProgramHandle Build(const char* source)
{
  // The device takes the program as bytes with a length, so the GLSL text goes in without its
  // terminating zero.
  return Device().CreateComputeProgram(reinterpret_cast<const uint8_t*>(source), std::strlen(source));
}
ComputeProgramHandle BuildFillKernel() { return Build(kFillKernel); }

// Doubles the buffer at binding 1 into the buffer at binding 2.
const char kDoubleKernel[] =
    "#version 310 es\nlayout(local_size_x = 4) in;\n"
    "layout(std430, binding = 1) readonly buffer In { uint a[]; };\n"
    "layout(std430, binding = 2) buffer Out { uint b[]; };\n"
    "void main() { uint i = gl_GlobalInvocationID.x; b[i] = a[i] * 2u; }\n";

// The binding numbers must match those in kDoubleKernel: 1 is read and 2 is written. One group of
// 4 invocations covers exactly the 4 elements of the buffers these tests use.
void DispatchDoubling(ComputeProgramHandle program, ComputeBufferID in, ComputeBufferID out)
{
  const int inBinding = 1;
  const uint32_t outBinding = 2;
  const TextureID noTexture = 0;
  Device().UpdateComputeResources(0, nullptr, nullptr, nullptr, nullptr, 1, &in, &inBinding, nullptr, 1, &out,
                                  &noTexture, &outBinding, nullptr);
  Device().DispatchComputeProgram(program, 1, 1, 1);
}
}  // namespace

TEST(DeviceCompute, AKernelWritesABufferThatReadsBack)
{
  if (GetDeviceTestContext().level < kGfxLevelES31)
  {
    EXPECT_EQ(BuildFillKernel(), nullptr);
    const uint32_t sizes[2] = {16, 64};
    // The handles start as non-null so that the checks prove the call writes null, rather than
    // leaving the array as it was.
    int stale = 0;
    ComputeConstantBufferHandle handles[2] = {&stale, &stale};
    Device().CreateComputeConstantBuffers(2, sizes, handles);
    EXPECT_EQ(handles[0], nullptr) << "no constant buffers without compute";
    EXPECT_EQ(handles[1], nullptr);
    return;
  }
  GfxDeviceGLES& device = Device();
  ComputeProgramHandle program = BuildFillKernel();
  ASSERT_NE(program, nullptr);
  const ComputeBufferID buffer = device.CreateComputeBufferID();
  // Eight elements of 4 bytes each, matching the two groups of 4 invocations dispatched below. The
  // last element is then 7 * 3 + 1 = 22.
  device.CreateComputeBuffer(buffer, 8, 4, 0);
  device.SetRandomWriteTargetBuffer(0, buffer);
  device.DispatchComputeProgram(program, 2, 1, 1);
  device.ClearRandomWriteTargets();
  uint32_t values[8] = {};
  device.GetComputeBufferData(buffer, values, sizeof(values));
  for (uint32_t i = 0; i < 8; ++i)
    EXPECT_EQ(values[i], i * 3 + 1);
  device.DestroyComputeBuffer(buffer);
  device.DestroyComputeProgram(program);
  // Destroying a program also resets the caller's handle, so it cannot be used again by mistake.
  EXPECT_EQ(program, nullptr);
}

TEST(DeviceCompute, RandomWriteIndicesPastSevenAreRefused)
{
  ConsoleCapture console;
  // Valid indices are 0 to 7, so 8 is the first one refused. No kernel is needed for this check,
  // so it runs at every level.
  Device().SetRandomWriteTargetTexture(8, 5);
  EXPECT_NE(console.Text().find("Random write target index out of bounds"), std::string::npos);
  Device().ClearRandomWriteTargets();
}

TEST(DeviceCompute, UniformSizesAreCheckedAgainstTheParameter)
{
  if (GetDeviceTestContext().level < kGfxLevelES31)
    GTEST_SKIP() << "no compute at this level";
  ComputeProgramHandle program = Build(kUniformKernel);
  ASSERT_NE(program, nullptr);
  GfxComputeParamDesc param;
  // The handle points to the GL program name, which lets the test ask GL directly about the
  // program.
  param.location = glGetUniformLocation(*static_cast<GLuint*>(program), "scale");
  param.columns = 4;
  // Sizes are passed in bytes: 20 for five floats and 12 for three, against the 16 that the four
  // columns take.
  const float five[5] = {1, 2, 3, 4, 5}, three[3] = {7, 7, 7};
  {
    ConsoleCapture console;
    Device().SetComputeUniform(program, param, sizeof(five), five);
    EXPECT_NE(console.Text().find("ComputeShader: Trying to set uniform with 5 elements whereas only 4 were expected. "
                                  "The excess data is being discarded."),
              std::string::npos);
  }
  {
    ConsoleCapture console;
    Device().SetComputeUniform(program, param, sizeof(three), three);
    EXPECT_NE(console.Text().find("ComputeShader: Trying to set uniform with 3 elements whereas 4 were expected. "
                                  "Could not set uniform."),
              std::string::npos);
  }
  // Reading back from GL shows which upload counted. The first four of the five values were
  // stored, and the short upload of sevens changed nothing.
  float set[4] = {};
  glGetUniformfv(*static_cast<GLuint*>(program), param.location, set);
  EXPECT_EQ(set[0], 1.0f);
  EXPECT_EQ(set[3], 4.0f);
  Device().DestroyComputeProgram(program);
}

TEST(DeviceCompute, AnImageWrittenByADispatchIsFencedOnceForTheDrawsThatSampleIt)
{
  if (GetDeviceTestContext().level < kGfxLevelES31)
    GTEST_SKIP() << "no compute at this level";
  GfxDeviceGLES& device = Device();
  const char kernel[] =
      "#version 310 es\nlayout(local_size_x = 1) in;\nlayout(rgba8, binding = 0) writeonly uniform highp image2D img;\n"
      "void main() { imageStore(img, ivec2(gl_GlobalInvocationID.xy), vec4(0.0, 1.0, 0.0, 1.0)); }\n";
  ComputeProgramHandle program = Build(kernel);
  ASSERT_NE(program, nullptr);
  const TextureID id = device.CreateTextureID();
  RenderSurfaceHandle surface = device.CreateRenderColorSurface(id, 4, 4, 1, 1, 2, 0, 0);
  // The image binding looks up the format by texture ID, so it has to be registered before the
  // texture becomes a random-write target.
  RegisterRenderTextureFormat(id, 0);
  device.SetRandomWriteTargetTexture(0, id);
  // With a local size of 1, the 4 by 4 groups write each of the 16 pixels once.
  device.DispatchComputeProgram(program, 4, 4, 1);
  device.ClearRandomWriteTargets();
  // The trace starts after the dispatch, so it sees only barriers issued for the draws.
  GLCallTrace trace;
  const GfxTextureBinding binding{0, 4, id};
  // Both rounds bind and prepare the same texture. The first must fence the image write, and the
  // second must find nothing left to fence.
  for (int draw = 0; draw < 2; ++draw)
  {
    device.SetTextures(kShaderStageFragment, 1, &binding);
    device.BeforeDrawCall();
  }
  EXPECT_EQ(trace.Count("glMemoryBarrier"), 1);
  // 0x8 is GL_TEXTURE_FETCH_BARRIER_BIT. Together with the count above, this shows that the single
  // barrier is the one for sampling.
  EXPECT_EQ(trace.Count("glMemoryBarrier 0x8"), 1);
  RenderTargetSetup setup;
  InitRenderTargetSetup(setup, surface, nullptr);
  device.SetRenderTargets(setup);
  EXPECT_EQ(ReadPixel(2, 3), Rgba(0, 255, 0));
  // The back buffer is made current again first, so the surface is not destroyed while it is still
  // the render target.
  device.SetRenderTargets(BackBufferSetup());
  UnregisterRenderTextureFormat(id);
  device.DestroyRenderSurface(surface);
  device.DestroyComputeProgram(program);
}

TEST(DeviceCompute, ATextureWithoutARenderTextureIsNotBoundAsAnImage)
{
  ConsoleCapture console;
  // The ID is new and has no registered render texture format, so the lookup fails and the bind is
  // refused with a message.
  const TextureID id = Device().CreateTextureID();
  Device().BindImageTexture(id, 0);
  EXPECT_NE(console.Text().find("Bad render texture format for random writes: Not supported as GL image unit format."),
            std::string::npos);
}

TEST(DeviceCompute, TheHiddenCounterCopiesIntoAnotherBuffer)
{
  if (GetDeviceTestContext().level < kGfxLevelES31)
    GTEST_SKIP() << "no compute at this level";
  GfxDeviceGLES& device = Device();
  const ComputeBufferID counted = device.CreateComputeBufferID(), plain = device.CreateComputeBufferID(),
                        target = device.CreateComputeBufferID();
  // The last argument of 2 gives this buffer a hidden counter; the plain one passes 0 and has
  // none.
  device.CreateComputeBuffer(counted, 4, 4, 2);
  device.CreateComputeBuffer(plain, 4, 4, 0);
  device.CreateComputeBuffer(target, 4, 4, 0);
  // The target is filled with all bits set so that a copied count of 0 can be told from an
  // untouched element.
  const uint32_t ones[4] = {~0u, ~0u, ~0u, ~0u};
  device.SetComputeBufferData(target, ones, sizeof(ones));
  device.CopyComputeBufferCount(plain, target, 0);    // no counter: nothing
  // The offset is in bytes, so 4 lands on element 1. The target holds 4 * 4 = 16 bytes, which
  // makes 16 in the next call the first offset past its end.
  device.CopyComputeBufferCount(counted, target, 4);
  device.CopyComputeBufferCount(counted, target, 16);  // past the end: nothing
  uint32_t values[4] = {};
  device.GetComputeBufferData(target, values, sizeof(values));
  EXPECT_EQ(values[0], ~0u);
  EXPECT_EQ(values[1], 0u);
  EXPECT_EQ(values[2], ~0u);
  for (ComputeBufferID id : {counted, plain, target})
    device.DestroyComputeBuffer(id);
}

// An append buffer bound as a random-write target: its counter is the
// kernel's "<block>_counter" at the target's index and starts from zero at
// every binding, so two dispatches each count their own appends.
TEST(DeviceCompute, AnAppendTargetCountsEachBindingsAppendsFromZero)
{
  if (GetDeviceTestContext().level < kGfxLevelES31)
    GTEST_SKIP() << "no compute at this level";
  GfxDeviceGLES& device = Device();
  ComputeProgramHandle program = Build(
      "#version 310 es\nlayout(local_size_x = 4) in;\nlayout(binding = 1, offset = 0) uniform atomic_uint Out_counter;\n"
      "layout(std430, binding = 1) buffer Out { uint v[]; };\n"
      "void main() { if (gl_GlobalInvocationID.x % 2u == 0u) v[atomicCounterIncrement(Out_counter)] = 7u; }\n");
  ASSERT_NE(program, nullptr);
  const ComputeBufferID appended = device.CreateComputeBufferID(), arguments = device.CreateComputeBufferID();
  device.CreateComputeBuffer(appended, 16, 4, 2);
  device.CreateComputeBuffer(arguments, 4, 4, 256);
  // The second round shows the restart: a counter that carried on from the first would read 12
  // instead of 6.
  for (int round = 0; round < 2; ++round)
  {
    device.SetRandomWriteTargetBuffer(1, appended);
    device.DispatchComputeProgram(program, 3, 1, 1);  // 12 invocations, 6 appends
    device.ClearRandomWriteTargets();
    // The counter cannot be read directly here, so it is copied into an ordinary buffer and
    // fetched from there.
    device.CopyComputeBufferCount(appended, arguments, 0);
    uint32_t count = 0;
    device.GetComputeBufferData(arguments, &count, sizeof(count));
    EXPECT_EQ(count, 6u) << "round " << round;
  }
  device.DestroyComputeBuffer(appended);
  device.DestroyComputeBuffer(arguments);
  device.DestroyComputeProgram(program);
}

TEST(DeviceCompute, KernelResourcesBindBuffersReadAndWritten)
{
  GfxDeviceGLES& device = Device();
  ComputeConstantBufferHandle handles[2] = {};
  const uint32_t sizes[2] = {16, 64};
  device.CreateComputeConstantBuffers(2, sizes, handles);
  if (GetDeviceTestContext().level < kGfxLevelES31)
  {
    // The handles were already null before the call, so here the test only shows that creation did
    // not fill them in.
    EXPECT_EQ(handles[0], nullptr);
    EXPECT_EQ(handles[1], nullptr);
    return;
  }
  EXPECT_NE(handles[0], nullptr);
  // Destroying the buffers also sets the caller's handles to null, which the next check confirms
  // on the second one.
  device.DestroyComputeConstantBuffers(2, handles);
  EXPECT_EQ(handles[1], nullptr);
  ComputeProgramHandle program = Build(kDoubleKernel);
  ASSERT_NE(program, nullptr);
  const ComputeBufferID in = device.CreateComputeBufferID(), out = device.CreateComputeBufferID();
  device.CreateComputeBuffer(in, 4, 4, 0);
  device.CreateComputeBuffer(out, 4, 4, 0);
  const uint32_t values[4] = {1, 2, 3, 40};
  device.SetComputeBufferData(in, values, sizeof(values));
  DispatchDoubling(program, in, out);
  uint32_t doubled[4] = {};
  device.GetComputeBufferData(out, doubled, sizeof(doubled));
  EXPECT_EQ(doubled[0], 2u);
  EXPECT_EQ(doubled[3], 80u);
  device.DestroyComputeBuffer(in);
  device.DestroyComputeBuffer(out);
  device.DestroyComputeProgram(program);
}

// The first dispatch's own flush issues a storage barrier for the buffer it
// reads; that barrier precedes the dispatch's writes, so the second dispatch,
// which reads what the first wrote, still needs one of its own.
TEST(DeviceCompute, AKernelReadingWhatTheLastKernelWroteGetsABarrierAfterThatWrite)
{
  if (GetDeviceTestContext().level < kGfxLevelES31)
    GTEST_SKIP() << "no compute at this level";
  GfxDeviceGLES& device = Device();
  ComputeProgramHandle program = Build(kDoubleKernel);
  ASSERT_NE(program, nullptr);
  const ComputeBufferID first = device.CreateComputeBufferID(), second = device.CreateComputeBufferID(),
                        third = device.CreateComputeBufferID();
  for (ComputeBufferID id : {first, second, third})
    device.CreateComputeBuffer(id, 4, 4, 0);
  // The values pass through two kernels, so each ends up multiplied by 4: 1 becomes 4, and 4
  // becomes 16.
  const uint32_t values[4] = {1, 2, 3, 4};
  device.SetComputeBufferData(first, values, sizeof(values));
  DispatchDoubling(program, first, second);
  // The trace begins between the two dispatches, which leaves out the first dispatch's own
  // barrier.
  GLCallTrace trace;
  DispatchDoubling(program, second, third);
  // 0x2000 is GL_SHADER_STORAGE_BARRIER_BIT, the barrier that makes storage buffer writes visible
  // to later shader reads.
  EXPECT_EQ(trace.Count("glMemoryBarrier 0x2000"), 1);
  uint32_t result[4] = {};
  device.GetComputeBufferData(third, result, sizeof(result));
  EXPECT_EQ(result[0], 4u);
  EXPECT_EQ(result[3], 16u);
  for (ComputeBufferID id : {first, second, third})
    device.DestroyComputeBuffer(id);
  device.DestroyComputeProgram(program);
}

TEST(DeviceCompute, NewDataForABufferTheGPUJustUsedTakesAFreshBufferWithoutABarrier)
{
  if (GetDeviceTestContext().level < kGfxLevelES31)
    GTEST_SKIP() << "no compute at this level";
  GfxDeviceGLES& device = Device();
  ComputeProgramHandle program = BuildFillKernel();
  const ComputeBufferID buffer = device.CreateComputeBufferID();
  device.CreateComputeBuffer(buffer, 8, 4, 0);
  device.SetRandomWriteTargetBuffer(0, buffer);
  // This leaves the buffer both written by a kernel and possibly still in use by the GPU, the
  // situation in which new data could need a barrier.
  device.DispatchComputeProgram(program, 2, 1, 1);
  device.ClearRandomWriteTargets();
  const uint32_t values[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  GLCallTrace trace;
  // The upload replaces all 32 bytes, so nothing of the old contents has to be kept.
  device.SetComputeBufferData(buffer, values, sizeof(values));
  // The count is checked before the read-back, so that a barrier issued by GetComputeBufferData
  // would not be charged to the upload.
  EXPECT_EQ(trace.Count("glMemoryBarrier"), 0);
  uint32_t read[8] = {};
  device.GetComputeBufferData(buffer, read, sizeof(read));
  // The kernel had left 22 in this element, so 9 shows that the read sees the new data.
  EXPECT_EQ(read[7], 9u);
  device.DestroyComputeBuffer(buffer);
  device.DestroyComputeProgram(program);
}
