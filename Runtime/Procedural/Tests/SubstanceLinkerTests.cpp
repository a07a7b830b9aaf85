// Linking procedural materials against the procedural-texture kit: pushes
// per batch, UID renames of a second instance of one graph, input indices,
// link-time constants, learnt input UIDs, the channel shuffle of each
// output, binaries kept in the package, and the failure rules. The kit's
// pushes, links, selections and linker contexts are counted (and
// selections made to fail on request) through link-time wrappers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "Kits/Procedural/PackageFormat.h"
#include "Kits/Procedural/Procedural.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Procedural/SubstanceLinkedData.h"
#include "Runtime/Procedural/SubstanceLinker.h"
#include "Runtime/Procedural/Tests/ProceduralTestSupport.h"

namespace
{
// Written by the wrappers below and reset in SetUp, so the counts a test reads are its own.
struct KitCalls
{
  int pushes = 0;
  int links = 0;
  int contexts = 0; // linker contexts alive
  bool failSelect = false;
};
KitCalls gKit;
} // namespace

extern "C" {
// With the linker's --wrap option for a symbol, calls to it from other objects land in __wrap_ and
// __real_ reaches the kit's own function. The option is needed for each of the five functions
// here, since a __real_ name is otherwise undefined. extern "C" keeps the names unmangled, as the
// option matches them literally.
unsigned int __real_substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle*, const void*, size_t);
unsigned int __wrap_substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* bytes,
                                                            size_t size)
{
  ++gKit.pushes;
  return __real_substanceLinkerHandlePushAssemblyMemory(handle, bytes, size);
}
unsigned int __real_substanceLinkerHandleLink(SubstanceLinkerHandle*, const void**, size_t*);
unsigned int __wrap_substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** bytes, size_t* size)
{
  ++gKit.links;
  return __real_substanceLinkerHandleLink(handle, bytes, size);
}
unsigned int __real_substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle*, unsigned int, unsigned int);
unsigned int __wrap_substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, unsigned int mode,
                                                       unsigned int uid)
{
  // Only the mode that selects an output is made to fail; calls with other modes still reach the
  // kit.
  if (gKit.failSelect && mode == Substance_Linker_Select_Select)
    return Substance_Error_UnknownUid;
  return __real_substanceLinkerHandleSelectOutputs(handle, mode, uid);
}
unsigned int __real_substanceLinkerCreateContext(SubstanceLinkerContext**, unsigned int, unsigned int);
unsigned int __wrap_substanceLinkerCreateContext(SubstanceLinkerContext** context, unsigned int version,
                                                 unsigned int platform)
{
  const unsigned int status = __real_substanceLinkerCreateContext(context, version, platform);
  // Adds 1 on success and 0 on failure, so a context that was never created does not count as
  // alive.
  gKit.contexts += status == 0;
  return status;
}
unsigned int __real_substanceLinkerDestroyContext(SubstanceLinkerContext*);
unsigned int __wrap_substanceLinkerDestroyContext(SubstanceLinkerContext* context)
{
  --gKit.contexts;
  return __real_substanceLinkerDestroyContext(context);
}
}

namespace
{
using namespace ProceduralPackage;

// Two prototypes: "wall" with the two link-time inputs and a tint, a solid
// output of the tint and a checker; "floor" with a colour and its solid.
std::vector<uint8_t> TestPackage()
{
  // "wall" has three inputs and "floor" one, which makes four for each push of the package.
  // Bound(12) ties the diffuse output to the tint, while the mask is made of constants and depends
  // on no input.
  Prototype wall{"wall",
                 {{10, Substance_IType_Integer2, "$outputsize", Value::Ints(2, 2)},
                  {11, Substance_IType_Integer, "$randomseed", Value::Ints(7)},
                  {12, Substance_IType_Float4, "tint", Value::Floats(0.2f, 0.4f, 0.6f, 0.9f)}},
                 {}};
  Output diffuse{100, "diffuse", Generator::Solid, {Bound(12), Constant(0), Constant(0)}};
  Output mask{101, "mask", Generator::Checker, {Constant(0, 0, 0, 1), Constant(1, 1, 1, 1), Constant(2, 2)}};
  wall.outputs = {diffuse, mask};
  Prototype floor{"floor", {{20, Substance_IType_Float4, "color", Value::Floats(1, 0, 0, 1)}}, {}};
  floor.outputs = {{200, "base", Generator::Solid, {Bound(20), Constant(0), Constant(0)}}};
  return WritePackage(Package{{wall, floor}});
}

// A uid of 0 stands for an input whose UID is not yet known. The index is a starting value that
// linking overwrites.
SubstanceInput Input(const char* name, uint32_t uid, uint32_t index = 0)
{
  SubstanceInput input;
  input.name = name;
  input.internalIdentifier = uid;
  input.internalIndex = index;
  return input;
}

SubstanceOutputInfo Output(uint32_t uid, int textureFormat = kTexFormatRGBA32)
{
  SubstanceOutputInfo output;
  output.storedUID = uid;
  output.textureFormat = textureFormat;
  // With greyscale alpha on, alpha is taken from the colour: for the tint it would be 51, the red
  // byte, rather than its own 230.
  output.alphaSourceIsGrayscale = false;
  return output;
}

class SubstanceLinkerTest : public ProceduralTest
{
protected:
  void SetUp() override
  {
    ProceduralTest::SetUp();
    gKit = KitCalls();
    ASSERT_EQ(substanceEngineCreateContext(&engine, this, SUBSTANCE_ENGINE_VERSION, 0), 0u);
    archive = &New<SubstanceArchive>();
    // The package bytes are placed in the archive directly, so no asset has to be loaded.
    archive->GetPackageData()->packageData = TestPackage();
  }
  void TearDown() override
  {
    materials.clear(); // releases the linked data and its engine handles
    // Engine handles belong to this context, so it may go only after the linked data that owns
    // them.
    substanceEngineDestroyContext(engine);
    // Checked after every test, so a path through PackSubstances that fails early must destroy its
    // linker context as well.
    EXPECT_EQ(gKit.contexts, 0);
    ProceduralTest::TearDown();
  }

  SubstanceMaterialData& Wall(int ownerID)
  {
    SubstanceMaterialData& material = Add("wall", ownerID);
    material.m_Inputs = {Input("$outputsize", 10), Input("$randomseed", 11), Input("tint", 12)};
    // The tint feeds the diffuse output alone, so 100 is the only output it alters; the
    // alpha-source test relies on this starting set.
    material.m_Inputs[2].alteredTexturesUID = {100};
    material.outputs = {Output(100), Output(101)};
    return material;
  }
  SubstanceMaterialData& Floor(int ownerID)
  {
    SubstanceMaterialData& material = Add("floor", ownerID);
    material.m_Inputs = {Input("color", 20)};
    material.outputs = {Output(200)};
    return material;
  }
  SubstanceMaterialData& Add(const char* prototype, int ownerID)
  {
    // Each material is allocated on its own because tests keep the references returned by Wall and
    // Floor while adding more; a vector of plain objects would move them when it grows.
    materials.push_back(std::make_unique<SubstanceMaterialData>());
    SubstanceMaterialData& material = *materials.back();
    // This is the ID by which the log tells the materials apart.
    material.ownerInstanceID = ownerID;
    material.m_PrototypeName = prototype;
    material.SetPackageData(archive->GetPackageData());
    return material;
  }
  // Packs all current materials as one batch in the order they were added. The order matters: of
  // two instances of one graph, the first keeps its UIDs.
  void Pack()
  {
    std::vector<SubstanceMaterialData*> list;
    for (auto& material : materials)
      list.push_back(material.get());
    PackSubstances(list, engine);
  }
  static std::vector<uint32_t> Indices(const SubstanceMaterialData& material)
  {
    std::vector<uint32_t> indices;
    for (const SubstanceInput& input : material.m_Inputs)
      indices.push_back(input.internalIndex);
    return indices;
  }

  SubstanceContext* engine = nullptr;
  SubstanceArchive* archive = nullptr;
  std::vector<std::unique_ptr<SubstanceMaterialData>> materials;
};

TEST_F(SubstanceLinkerTest, TwoInstancesOfOneGraphArePushedTwiceAndTellTheirInputsApart)
{
  SubstanceMaterialData& first = Wall(1);
  SubstanceMaterialData& second = Wall(2);
  Pack();
  // Each instance needs its own copy of the graph, so the package is pushed twice, yet a single
  // link serves both.
  EXPECT_EQ(gKit.pushes, 2);
  EXPECT_EQ(gKit.links, 1);
  for (SubstanceMaterialData* material : {&first, &second})
  {
    EXPECT_EQ(material->m_Flags, uint32_t(kSubstanceLinkedPending));
    EXPECT_EQ(material->linkedData, first.linkedData);
  }
  ASSERT_NE(first.linkedData, nullptr);
  EXPECT_EQ(first.linkedData->refCount.load(), 2);
  // One reference and one awaited result for each of the two materials.
  EXPECT_EQ(first.linkedData->pendingResults.load(), 2);
  EXPECT_NE(first.linkedData->engineHandle, nullptr);
  EXPECT_FALSE(first.linkedData->binaryOwnedByPackage);
  // The first instance keeps its UIDs; the second's were renamed.
  for (const SubstanceInput& input : first.m_Inputs)
    EXPECT_EQ(input.linkedIdentifier, input.internalIdentifier);
  for (const SubstanceInput& input : second.m_Inputs)
  {
    EXPECT_NE(input.linkedIdentifier, input.internalIdentifier);
    EXPECT_NE(input.linkedIdentifier, 0u);
  }
  // Output UIDs are renamed with the second copy just as its inputs are, while storedUID keeps the
  // name used in the package.
  for (const SubstanceOutputInfo& output : second.outputs)
    EXPECT_NE(output.selectionUID, output.storedUID);
  EXPECT_EQ(first.outputs[0].selectionUID, 100u);
  // Every input has its own index in the one handle.
  std::vector<uint32_t> all = Indices(first);
  const std::vector<uint32_t> more = Indices(second);
  all.insert(all.end(), more.begin(), more.end());
  // std::unique compares neighbours only, so the indices have to be sorted for it to find every
  // duplicate.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::unique(all.begin(), all.end()), all.end());
  EXPECT_LT(all.back(), 8u); // two copies of the package's four inputs
  // Which graphs were pushed is noted on the package during a batch and must be wiped afterwards,
  // or the next batch would take them for already pushed.
  EXPECT_FALSE(archive->GetPackageData()->pushed);
  EXPECT_TRUE(archive->GetPackageData()->pushedPrototypes.empty());
  EXPECT_TRUE(log->messages.empty());
}

TEST_F(SubstanceLinkerTest, TwoGraphsOfOnePackageArePushedOnce)
{
  SubstanceMaterialData& wall = Wall(1);
  SubstanceMaterialData& floor = Floor(2);
  Pack();
  // Different graphs of one package do not clash, so one push holds both and no UID is renamed: 20
  // and 200 stay as stored.
  EXPECT_EQ(gKit.pushes, 1);
  EXPECT_EQ(floor.m_Inputs[0].linkedIdentifier, 20u);
  EXPECT_EQ(floor.outputs[0].selectionUID, 200u);
  EXPECT_EQ(wall.linkedData, floor.linkedData);
  EXPECT_EQ(floor.m_Flags, uint32_t(kSubstanceLinkedPending));
}

TEST_F(SubstanceLinkerTest, OnlyTheLinkTimeInputsMayBeMissingFromTheHandle)
{
  SubstanceMaterialData& fixed = Wall(1);
  // The flag turns size and seed into constants for this instance only. The third material uses
  // the same graph without it and keeps both as inputs.
  fixed.m_Flags = kSubstanceConstantSizeAndSeed;
  SubstanceMaterialData& ghost = Floor(2);
  // No prototype of the package has an input with UID 999, so the link succeeds but the lookup of
  // this input does not.
  ghost.m_Inputs.push_back(Input("ghost", 999));
  SubstanceMaterialData& plain = Wall(3);
  Pack();
  EXPECT_EQ(fixed.m_Flags, uint32_t(kSubstanceConstantSizeAndSeed | kSubstanceLinkedPending));
  // uint32_t(-1) marks an input that has no index in the handle; for size and seed under this flag
  // that is accepted.
  EXPECT_EQ(fixed.m_Inputs[0].internalIndex, uint32_t(-1));
  EXPECT_EQ(fixed.m_Inputs[1].internalIndex, uint32_t(-1));
  EXPECT_NE(fixed.m_Inputs[2].internalIndex, uint32_t(-1));
  // Without the flag they are ordinary inputs of the handle.
  EXPECT_EQ(plain.m_Flags, uint32_t(kSubstanceLinkedPending));
  EXPECT_NE(plain.m_Inputs[0].internalIndex, uint32_t(-1));
  // Any other missing input breaks its material alone.
  EXPECT_EQ(ghost.m_Flags, uint32_t(kSubstanceBroken));
  // A broken material must not hold on to the shared data, which is why the counts below come to
  // two and not three.
  EXPECT_EQ(ghost.linkedData, nullptr);
  EXPECT_EQ(log->messages, (std::vector<std::string>{"Failed to pack substances (SubstanceInputDesc)"}));
  EXPECT_EQ(log->instanceIDs, (std::vector<int>{2}));
  EXPECT_EQ(log->modes, (std::vector<int>{kObjectLogError}));
  EXPECT_EQ(fixed.linkedData->refCount.load(), 2);
  EXPECT_EQ(fixed.linkedData->pendingResults.load(), 2);
}

TEST_F(SubstanceLinkerTest, UnknownInputUIDsAreLearntFromAThrowAwayLink)
{
  SubstanceMaterialData& material = Wall(1);
  // Wipes the UIDs but numbers the inputs 0, 1 and 2 in the order of the package; with the UIDs
  // gone, this index is what can still match an input to its UID.
  for (uint32_t i = 0; i < 3; ++i)
    material.m_Inputs[i] = Input(material.m_Inputs[i].name.c_str(), 0, i);
  Pack();
  // One link to learn the UIDs and a second for the binary that is kept.
  EXPECT_EQ(gKit.links, 2);
  EXPECT_EQ(material.m_Inputs[0].internalIdentifier, 10u);
  EXPECT_EQ(material.m_Inputs[1].internalIdentifier, 11u);
  EXPECT_EQ(material.m_Inputs[2].internalIdentifier, 12u);
  EXPECT_EQ(material.m_Flags, uint32_t(kSubstanceLinkedPending));
}

TEST_F(SubstanceLinkerTest, EachOutputIsShuffledForItsFormatAndUsage)
{
  // The tint is (0.2, 0.4, 0.6, 0.9): bytes 51, 102, 153, 230.
  struct Case
  {
    // Inverting takes a byte from 255: alpha 230 becomes 25 and green 102 becomes 153, which here
    // equals the blue byte. The normal map moves red, 51, into alpha.
    const char* what;
    int textureFormat, usageMode;
    bool grayscaleAlpha, invertedAlpha;
    std::vector<int> pixel; // the first texel's bytes
  } cases[] = {
      {"RGBA32", kTexFormatRGBA32, 0, false, false, {51, 102, 153, 230}},
      {"ARGB32: A, R, G, B", kTexFormatARGB32, 0, false, false, {230, 51, 102, 153}},
      {"greyscale alpha", kTexFormatRGBA32, 0, true, false, {51, 102, 153, 51}},
      {"inverted alpha", kTexFormatRGBA32, 0, false, true, {51, 102, 153, 25}},
      {"normal map", kTexFormatRGBA32, 3, false, false, {153, 153, 153, 51}},
      {"inverted green", kTexFormatRGBA32, 4, false, false, {51, 153, 153, 230}},
  };
  // Each case drives the kit from push to computed pixels, so the test looks at the bytes the
  // engine produces, not at the settings handed to the linker.
  for (const Case& c : cases)
  {
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    ASSERT_EQ(substanceLinkerCreateContext(&context, SUBSTANCE_LINKER_VERSION, Substance_Linker_Platform_Default), 0u);
    ASSERT_EQ(substanceLinkerCreateHandle(&linker, context), 0u);
    const std::vector<uint8_t>& package = archive->GetPackageData()->packageData;
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), 0u);
    std::vector<SubstanceOutputInfo> outputs = {Output(100, c.textureFormat)};
    // PackSubstances is not involved here, so the test itself supplies the UID that ShuffleOutputs
    // starts from.
    outputs[0].linkedUID = 100;
    outputs[0].usageMode = c.usageMode;
    outputs[0].alphaSourceIsGrayscale = c.grayscaleAlpha;
    outputs[0].alphaSourceIsInverted = c.invertedAlpha;
    std::vector<SubstanceInput> inputs;
    ASSERT_EQ(ShuffleOutputs(linker, outputs, inputs), 0u) << c.what;
    // The shuffle adds an output of its own: selectionUID still names the graph's output, while
    // linkedUID now names the shuffled one, which is the one to queue and take below.
    EXPECT_EQ(outputs[0].selectionUID, 100u);
    EXPECT_NE(outputs[0].linkedUID, 100u);
    const void* bytes = nullptr;
    size_t size = 0;
    ASSERT_EQ(substanceLinkerHandleLink(linker, &bytes, &size), 0u);
    // Storage in 64-bit words aligns the binary to eight bytes; the size is rounded up, so 13
    // bytes would take two words.
    std::vector<uint64_t> binary((size + 7) / 8);
    std::memcpy(binary.data(), bytes, size);
    SubstanceHandle* handle = nullptr;
    ASSERT_EQ(substanceHandleInit(&handle, engine, binary.data(), size, nullptr), 0u);
    const unsigned int uid = outputs[0].linkedUID;
    ASSERT_EQ(substanceHandleQueueOutputs(handle, 2, &uid, 1, nullptr), 0u);
    ASSERT_EQ(substanceHandleCompute(handle, 0), 0u);
    SubstanceTexture texture{};
    ASSERT_EQ(substanceHandleTakeOutputs(handle, 2, uid, 1, &texture), 0u);
    const uint8_t* texel = static_cast<const uint8_t*>(texture.buffer);
    // One step of tolerance covers rounding: 0.9 * 255 is 229.5.
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(texel[i], c.pixel[i], 1) << c.what << " byte " << i;
    // Taking the output passed its buffer to the caller, who has to free it.
    std::free(texture.buffer);
    // The handle goes while `binary`, from which it was opened, is still in scope; the linker's
    // handle likewise goes before its context.
    substanceHandleDestroy(handle);
    substanceLinkerDestroyHandle(linker);
    substanceLinkerDestroyContext(context);
  }
}

TEST_F(SubstanceLinkerTest, AnOutputWithAnAlphaSourceIsRecomputedWithItsSourcesInputs)
{
  SubstanceMaterialData& material = Wall(1);
  // The mask uses no input itself, but its alpha now comes from output 100. A new tint must
  // therefore recompute both, and the set grows from {100} to {100, 101}.
  material.outputs[1].alphaSource = 1;
  material.outputs[1].storedAlphaSourceUID = 100;
  Pack();
  EXPECT_EQ(material.m_Inputs[2].alteredTexturesUID, (std::set<uint32_t>{100, 101}));
  EXPECT_EQ(material.outputs[1].linkedAlphaSourceUID, 100u);
}

TEST_F(SubstanceLinkerTest, AKeptBinaryIsReusedWithoutLinkingAgain)
{
  SubstanceMaterialData& first = Wall(1);
  first.m_Flags = kSubstanceKeepLinkedBinary;
  Pack();
  EXPECT_EQ(gKit.links, 1);
  ASSERT_TRUE(SubstanceArchive::HasLinkedData(*archive->GetPackageData(), "wall"));
  ASSERT_NE(first.linkedData, nullptr);
  // Marks the binary as the package's property, so releasing the material's linked data must leave
  // it alone; the next line shows that both point to the same bytes.
  EXPECT_TRUE(first.linkedData->binaryOwnedByPackage);
  EXPECT_EQ(first.linkedData->binary, SubstanceArchive::GetLinkedData(*archive->GetPackageData(), "wall"));

  // A later instance opens the kept binary (size 0: read from the binary).
  materials.erase(materials.begin());
  SubstanceMaterialData& second = Wall(2);
  second.m_Flags = kSubstanceKeepLinkedBinary;
  Pack();
  // Still the one link from the first batch.
  EXPECT_EQ(gKit.links, 1);
  EXPECT_EQ(second.m_Flags, uint32_t(kSubstanceKeepLinkedBinary | kSubstanceLinkedPending));
  ASSERT_NE(second.linkedData, nullptr);
  EXPECT_TRUE(second.linkedData->binaryOwnedByPackage);
  EXPECT_NE(second.m_Inputs[2].internalIndex, uint32_t(-1));
  EXPECT_TRUE(log->messages.empty());
  // Two materials in one batch share a private copy instead.
  materials.clear();
  // The package keeps a binary per prototype, and one that serves two instances does not fit that,
  // even though the first of them asks for it to be kept.
  Wall(3).m_Flags = kSubstanceKeepLinkedBinary;
  Wall(4);
  Pack();
  EXPECT_FALSE(materials[0]->linkedData->binaryOwnedByPackage);
}

TEST_F(SubstanceLinkerTest, ABatchWhoseSelectionsAllFailMakesNoLinkedData)
{
  SubstanceMaterialData& first = Wall(1);
  SubstanceMaterialData& second = Floor(2);
  gKit.failSelect = true;
  Pack();
  // With no output selected there is nothing to link, so the batch ends before that step.
  EXPECT_EQ(gKit.links, 0);
  EXPECT_EQ(gKit.contexts, 0);
  for (SubstanceMaterialData* material : {&first, &second})
  {
    EXPECT_EQ(material->m_Flags, uint32_t(kSubstanceBroken));
    EXPECT_EQ(material->linkedData, nullptr);
  }
  EXPECT_EQ(log->messages, (std::vector<std::string>{"Failed to pack substance (Substance_Linker_Select_Select, 8)",
                                                     "Failed to pack substance (Substance_Linker_Select_Select, 8)"}));
  // The note of what was pushed is wiped on the failing path too, so a later batch can push the
  // package again.
  EXPECT_FALSE(archive->GetPackageData()->pushed);
}

TEST_F(SubstanceLinkerTest, MaterialsThatCannotBePackedAreBrokenAndTheRestLinked)
{
  SubstanceMaterialData& broken = Wall(1);
  broken.m_Flags = kSubstanceBroken;
  SubstanceMaterialData& baked = Wall(2);
  // A material that keeps its baked textures is passed over: it ends with no flag at all, neither
  // linked nor broken.
  baked.m_LoadingBehavior = kSubstanceLoadingBakedKeep;
  SubstanceMaterialData& noPackage = Floor(3);
  noPackage.SetPackageData(nullptr);
  SubstanceMaterialData& badShuffle = Floor(4);
  // No output of the package has UID 555, so the shuffle fails for this material, and `good`,
  // another instance of the same graph, must still link.
  badShuffle.outputs[0].storedUID = 555;
  SubstanceMaterialData& good = Floor(5);
  Pack();
  EXPECT_EQ(broken.m_Flags, uint32_t(kSubstanceBroken));
  EXPECT_EQ(baked.m_Flags, 0u);
  EXPECT_EQ(noPackage.m_Flags, uint32_t(kSubstanceBroken));
  EXPECT_EQ(badShuffle.m_Flags, uint32_t(kSubstanceBroken));
  EXPECT_EQ(good.m_Flags, uint32_t(kSubstanceLinkedPending));
  // Two messages for five materials: the one that was broken beforehand is skipped without a new
  // report, and the baked one is no error.
  EXPECT_EQ(log->messages,
            (std::vector<std::string>{"Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)",
                                      "Failed to pack substance (ShuffleOutputs, 16)"}));
  // The missing package is reported for material 3, whereas the shuffle error carries ID 0 and not
  // the material's 4.
  EXPECT_EQ(log->instanceIDs, (std::vector<int>{3, 0}));
}
} // namespace
