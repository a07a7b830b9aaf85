/*
 * Tests compute shaders and compute buffers against a fake device that records what it is asked to
 * do. The fixture installs that device and sets a known OpenGL ES level; a test then fills in
 * variants, calls AwakeAfterLoad and compares the chosen variant, the kernel tables and the
 * device's records. The graphics level and the current device are global, so the fixture puts the
 * level back and unsets the device after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Tests/ShaderAssetTestSupport.h"

namespace {
// A device that hands out numbered compute programs and keeps compute
// buffer uploads.
class ComputeDevice : public TestGfxDevice
{
public:
  // Each handle is a heap integer holding its creation number, counted from 1, so a test can tell
  // which programs are still alive and not just how many. The code is copied by its size, as it
  // has no terminating zero.
  ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override
  {
    auto* handle = new int(++created);
    live.insert(handle);
    codes.emplace_back(reinterpret_cast<const char*>(code), size);
    return handle;
  }
  void DestroyComputeProgram(ComputeProgramHandle& program) override
  {
    // A null handle is ignored. Otherwise the handle leaves the live set before it is deleted, and
    // the caller's copy is cleared, so a second call with it does nothing.
    if (!program)
      return;
    live.erase(static_cast<int*>(program));
    delete static_cast<int*>(program);
    program = nullptr;
  }
  // Hands out null for every requested buffer and keeps only the count of each request.
  void CreateComputeConstantBuffers(unsigned count, const uint32_t*, ComputeConstantBufferHandle* handles) override
  {
    constantBufferRequests.push_back(count);
    for (unsigned i = 0; i < count; ++i)
      handles[i] = nullptr;
  }
  // Only the byte size is kept, which is what the tests on cutting data to size compare.
  void SetComputeBufferData(ComputeBufferID, const void*, size_t size) override { uploads.push_back(size); }
  void CreateComputeBuffer(ComputeBufferID, size_t, size_t, uint32_t) override { ++buffersCreated; }
  void CopyComputeBufferCount(ComputeBufferID, ComputeBufferID, uint32_t offset) override
  {
    countCopies.push_back(offset);
  }
  int created = 0;
  std::set<int*> live;
  std::vector<std::string> codes;
  std::vector<unsigned> constantBufferRequests;
  std::vector<size_t> uploads;
  int buffersCreated = 0;
  std::vector<uint32_t> countCopies;
};

ComputeShaderKernel Kernel(const char* code)
{
  ComputeShaderKernel kernel;
  kernel.name = FastPropertyName("CSMain");
  // Copies the text without its terminating zero, so the code the device records equals the plain
  // string: "level1" gives 6 bytes.
  kernel.code.assign(code, code + std::strlen(code));
  return kernel;
}

ComputeShaderVariant Variant(int renderer, int level, const char* code)
{
  ComputeShaderVariant variant;
  variant.targetRenderer = renderer;
  variant.targetLevel = level;
  variant.kernels.push_back(Kernel(code));
  return variant;
}

class ComputeShaderTest : public ShaderAssetTest
{
protected:
  // The device is installed last, once its renderer and the global level are set. Tests that need
  // another context change both again before they awake a shader.
  void SetUp() override
  {
    ShaderAssetTest::SetUp();
    device.SetRenderer(kGfxRendererOpenGLES3x);
    savedLevel = GetGpuCaps().gl.level;
    GetGpuCaps().gl.level = kGfxLevelES3;
    SetGfxDevice(&device);
  }
  void TearDown() override
  {
    // The base class cleans up while the fake device is still installed, so whatever it destroys
    // can still reach that device.
    ShaderAssetTest::TearDown();
    SetGfxDevice(nullptr);
    GetGpuCaps().gl.level = savedLevel;
  }
  ComputeDevice device;
  int savedLevel = 0;
};
}  // namespace

// The context is at ES3. The ES2 variant is below it and fits, the ES 3.1 one is above it, and the
// Metal one has the right level but the wrong renderer. Only one program may be created.
TEST_F(ComputeShaderTest, TheHighestLowerLevelOfTheRendererIsChosen)
{
  ComputeShader& shader = New<ComputeShader>();
  shader.GetVariants() = {Variant(kGfxRendererOpenGLES3x, kGfxLevelES2, "level1"),
                          Variant(kGfxRendererOpenGLES3x, kGfxLevelES31, "level3"),
                          Variant(kGfxRendererMetal, kGfxLevelES3, "metal")};
  shader.AwakeAfterLoad(0);
  ASSERT_EQ(shader.GetKernelCount(), 1);
  EXPECT_EQ(device.codes, std::vector<std::string>{"level1"});
}

TEST_F(ComputeShaderTest, WithoutAFittingVariantAnEmptyOneIsAdded)
{
  ComputeShader& shader = New<ComputeShader>();
  shader.GetVariants() = {Variant(kGfxRendererOpenGLES3x, kGfxLevelES31, "level3")};
  shader.AwakeAfterLoad(0);
  EXPECT_EQ(shader.GetKernelCount(), 0);
  // The stored variant stays at index 0; the added one follows it and carries the context's own
  // level, with no kernels.
  ASSERT_EQ(shader.GetVariants().size(), 2u);
  EXPECT_EQ(shader.GetVariants()[1].targetLevel, kGfxLevelES3);
}

// Neither an uninitialized level nor an ES level counts as a lower desktop level, so the first
// shader gets an empty third variant at the 4.2 level. The second shader also lists a 3.2 core
// variant, which is taken.
TEST_F(ComputeShaderTest, ADesktopContextTakesLowerVariantsOfTheDesktopLevelsOnly)
{
  device.SetRenderer(kGfxRendererOpenGLCore);
  GetGpuCaps().gl.level = kGfxLevelCore42;
  ComputeShader& shader = New<ComputeShader>();
  shader.GetVariants() = {Variant(kGfxRendererOpenGLCore, kGfxLevelUninitialized, "level0"),
                          Variant(kGfxRendererOpenGLCore, kGfxLevelES31, "es31")};
  shader.AwakeAfterLoad(0);
  EXPECT_EQ(shader.GetKernelCount(), 0);
  ASSERT_EQ(shader.GetVariants().size(), 3u);
  EXPECT_EQ(shader.GetVariants()[2].targetLevel, kGfxLevelCore42);

  ComputeShader& withCore = New<ComputeShader>();
  withCore.GetVariants() = {Variant(kGfxRendererOpenGLCore, kGfxLevelUninitialized, "level0"),
                            Variant(kGfxRendererOpenGLCore, kGfxLevelCore32, "core32")};
  withCore.AwakeAfterLoad(0);
  // One entry in all also proves that the first shader created no program.
  EXPECT_EQ(device.codes, std::vector<std::string>{"core32"});
}

// Two kernels give two programs per awake, so the second awake creates numbers 3 and 4 and has to
// destroy 1 and 2.
TEST_F(ComputeShaderTest, AwakingTwiceFreesTheFirstProgramsAndOpenGLDropsConstantBuffers)
{
  ComputeShader& shader = New<ComputeShader>();
  ComputeShaderVariant variant = Variant(kGfxRendererOpenGLES3x, kGfxLevelES3, "a");
  variant.kernels.push_back(Kernel("b"));
  variant.constantBuffers.push_back({FastPropertyName("Params"), 64, {}});
  variant.kernels[0].cbs.push_back({FastPropertyName("Params"), FastPropertyName("Params"), 3, -1});
  shader.GetVariants() = {variant};
  shader.AwakeAfterLoad(0);
  EXPECT_EQ(device.live.size(), 2u);
  shader.AwakeAfterLoad(0);
  // Programs 1 and 2 are gone, 3 and 4 live.
  std::set<int> live;
  for (int* handle : device.live)
    live.insert(*handle);
  EXPECT_EQ(live, (std::set<int>{3, 4}));
  // The constant buffer list is emptied, and the kernel's binding to it becomes -1 although 3 was
  // stored.
  EXPECT_TRUE(shader.GetVariants()[0].constantBuffers.empty());
  EXPECT_EQ(shader.GetKernelState(0).cbBindPoints[0], -1);
  shader.ReleaseRuntimeData();
  EXPECT_TRUE(device.live.empty());
}

TEST_F(ComputeShaderTest, KernelTablesKeepSamplerValuesAndSecondaryBindPoints)
{
  ComputeShader& shader = New<ComputeShader>();
  ComputeShaderVariant variant = Variant(kGfxRendererOpenGLES3x, kGfxLevelES3, "k");
  ComputeShaderKernel& kernel = variant.kernels[0];
  kernel.textures.push_back({FastPropertyName("Input"), FastPropertyName("Input"), 2, -1});
  kernel.builtinSamplers.push_back({0x23, 5});
  kernel.inBuffers.push_back({FastPropertyName("Points"), FastPropertyName("Points"), 1, 7});
  kernel.outBuffers.push_back({FastPropertyName("Result"), FastPropertyName("Result"), 3, 9});
  shader.GetVariants() = {variant};
  shader.AwakeAfterLoad(0);
  ASSERT_EQ(shader.GetKernelCount(), 1);
  const ComputeShader::KernelState& state = shader.GetKernelState(0);
  EXPECT_EQ(state.textureBindPoints[0], 2);
  // The sampler value goes into the upper 16 bits and the bind point into the lower ones: 0x23 and
  // 5 give 0x00230005.
  EXPECT_EQ(state.builtinSamplers[0], 0x00230005u);
  // Buffers keep two bind points in separate tables, so each pair here uses two different numbers
  // to reveal a mix-up.
  EXPECT_EQ(state.inBufferBindPoints[0], 1);
  EXPECT_EQ(state.inBufferSecondaryBindPoints[0], 7);
  EXPECT_EQ(state.outBufferBindPoints[0], 3);
  EXPECT_EQ(state.outBufferSecondaryBindPoints[0], 9);
}

// Each case spoils one part of an otherwise valid variant. The shader must report the problem and
// end with no kernels.
TEST_F(ComputeShaderTest, TablesOverflowingOrNegativeSizesAreRefused)
{
  struct Case
  {
    const char* name;
    void (*spoil)(ComputeShaderVariant&);
  };
  const Case cases[] = {
      {"17 constant buffers", [](ComputeShaderVariant& v) { v.constantBuffers.resize(17); }},
      {"negative byteSize", [](ComputeShaderVariant& v) { v.constantBuffers.push_back({{}, -4, {}}); }},
      {"17 textures", [](ComputeShaderVariant& v) { v.kernels[0].textures.resize(17); }},
      {"17 out buffers", [](ComputeShaderVariant& v) { v.kernels[0].outBuffers.resize(17); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ComputeShader& shader = New<ComputeShader>();
    ComputeShaderVariant variant = Variant(kGfxRendererOpenGLES3x, kGfxLevelES3, "k");
    c.spoil(variant);
    shader.GetVariants() = {variant};
    // Captures anew for each case, so a message from an earlier case cannot satisfy the check.
    ConsoleCapture console;
    shader.AwakeAfterLoad(0);
    EXPECT_NE(console.Text().find("ComputeShader: "), std::string::npos);
    EXPECT_EQ(shader.GetKernelCount(), 0);
  }
  // All cases share one device, so zero here means that every refusal came before any program was
  // created.
  EXPECT_EQ(device.created, 0);
}

// The buffer holds 32 bytes in elements of 4. Ten bytes are cut to 8, the two whole elements, and
// 100 are capped at 32. A buffer of size zero still uploads, with 0 bytes.
TEST_F(ComputeShaderTest, BufferDataIsCutToWholeElements)
{
  ComputeBuffer buffer(8, 4, 0);
  uint8_t data[100] = {};
  buffer.SetData(data, 10);
  buffer.SetData(data, 100);
  ComputeBuffer empty(8, 0, 0);
  empty.SetData(data, 100);
  EXPECT_EQ(device.uploads, (std::vector<size_t>{8, 32, 0}));
  buffer.Release();
  buffer.SetData(data, 100);
  // The count stays at 3: setting data after Release uploads nothing.
  EXPECT_EQ(device.uploads.size(), 3u);
}

// Only append (2) and counter (4) buffers carry a hidden count to copy.
TEST_F(ComputeShaderTest, CountsAreCopiedOnlyFromBuffersThatCarryACounter)
{
  // Flags 3 contain the 2 bit and are copied too, so the type is tested by bits and not by
  // equality.
  const struct { uint32_t typeFlags; bool copied; } cases[] = {{0, false}, {1, false}, {2, true}, {4, true}, {3, true}};
  ComputeBuffer destination(4, 4, 0);
  for (const auto& c : cases)
  {
    device.countCopies.clear();
    ComputeBuffer source(8, 4, c.typeFlags);
    // The destination offset 12 must reach the device unchanged, as that is the value it records.
    ComputeBuffer::CopyCount(&source, &destination, 12);
    EXPECT_EQ(device.countCopies, c.copied ? std::vector<uint32_t>{12} : std::vector<uint32_t>{}) << c.typeFlags;
  }
  device.countCopies.clear();
  ComputeBuffer released(8, 4, 2);
  released.Release();
  ComputeBuffer::CopyCount(&released, &destination, 0);
  ComputeBuffer::CopyCount(&released, nullptr, 0);
  EXPECT_TRUE(device.countCopies.empty()) << "a released or missing buffer copies nothing";
}

// Negative sizes are refused, and so is 65536 * 65536 = 4294967296, which is one more than 32 bits
// can hold and would wrap to 0. Create answers null and logs the reason.
TEST_F(ComputeShaderTest, BufferSizesThatDoNotFitAreRefusedAtCreation)
{
  const struct { int count, stride; } sizes[] = {{-1, 4}, {4, -1}, {65536, 65536}};
  for (const auto& size : sizes)
  {
    ConsoleCapture console;
    EXPECT_EQ(ComputeBuffer::Create(size.count, size.stride, 0), nullptr);
    EXPECT_NE(console.Text().find("is not a valid buffer size"), std::string::npos);
  }
  // Checked before the valid buffer is made, to show that the refused sizes never reached the
  // device.
  EXPECT_EQ(device.buffersCreated, 0);
  std::unique_ptr<ComputeBuffer> fine(ComputeBuffer::Create(8, 4, 0));
  EXPECT_NE(fine, nullptr);
}

// Writes a filled shader, reads it into a new one, compares selected fields and then writes the
// copy again.
TEST_F(ComputeShaderTest, VariantsRoundTripThroughTheStoredForm)
{
  ComputeShader& stored = New<ComputeShader>();
  stored.SetName("Blur");
  // Five code bytes are not a multiple of four, so the size check below holds only if the stream
  // pads.
  ComputeShaderVariant variant = Variant(kGfxRendererOpenGLES3x, kGfxLevelES31, "abcde");
  variant.kernels[0].outBuffers.push_back({FastPropertyName("Result"), FastPropertyName("Result"), 2, 5});
  variant.kernels[0].builtinSamplers.push_back({4, 1});
  variant.constantBuffers.push_back({FastPropertyName("Params"), 32, {{FastPropertyName("_Size"), 0, 16, 1, 1, 4}}});
  variant.resourcesResolved = true;
  stored.GetVariants() = {variant};
  const std::vector<UInt8> bytes = WriteStream(stored);
  ComputeShader& read = New<ComputeShader>();
  // The reader must consume exactly what was written; a field missing on one side would shift the
  // rest.
  EXPECT_EQ(ReadStream(bytes, read), bytes.size());
  EXPECT_EQ(bytes.size() % 4, 0u);
  ASSERT_EQ(read.GetVariants().size(), 1u);
  const ComputeShaderVariant& back = read.GetVariants()[0];
  EXPECT_EQ(back.targetLevel, kGfxLevelES31);
  EXPECT_TRUE(back.resourcesResolved);
  ASSERT_EQ(back.kernels.size(), 1u);
  EXPECT_STREQ(FastPropertyName::GetName(back.kernels[0].name.index), "CSMain");
  EXPECT_EQ(std::string(back.kernels[0].code.begin(), back.kernels[0].code.end()), "abcde");
  ASSERT_EQ(back.kernels[0].outBuffers.size(), 1u);
  EXPECT_EQ(back.kernels[0].outBuffers[0].secondaryBindPoint, 5);
  ASSERT_EQ(back.constantBuffers.size(), 1u);
  EXPECT_EQ(back.constantBuffers[0].params[0].colCount, 4);
  // Equal bytes on the second write also cover stored fields that are not compared one by one
  // above.
  EXPECT_EQ(WriteStream(read), bytes);
  TypeTree tree;
  read.BuildTypeTree(tree, 0);
  const std::vector<std::string> lines = DescribeTypeTree(tree);
  // Looks for the text inside any line, so the checks do not depend on the depth or order of the
  // type tree.
  const auto has = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("name FastPropertyName"));
  EXPECT_TRUE(has("data ComputeShaderVariant"));
  EXPECT_TRUE(has("resourcesResolved bool 1"));
}
