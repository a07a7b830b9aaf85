/*
 * Checks how a shader program's parameter list is built, sorted, looked up and turned into a
 * packed block of values. Parameters are first added one by one, which leaves the list in a
 * changed state; MakeReady or PrepareValues then sorts it, and only after that do value lookups
 * work. PrepareValues writes values, textures and buffers into the block in that order and notes
 * in a patch record which of them may change later. BindTextures reads the texture part of such a
 * block back. FakeShaderSheet supplies the names and the property sheets.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Tests/FakeShaderSheet.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"

namespace
{

// Copies the value out because offsets in the block are only 4-byte steps and need not suit T,
// such as the matrix at offset 44. T must be trivially copyable, and offset + sizeof(T) must stay
// within the block, as nothing here checks it.
template <typename T> T ReadAt(const std::vector<uint8_t>& block, size_t offset)
{
  T value;
  std::memcpy(&value, block.data() + offset, sizeof(T));
  return value;
}

// The sheet is declared before the parameters, so it is constructed first and destroyed last. Each
// test gets a new pair.
class GpuProgramParametersTest : public ::testing::Test
{
protected:
  FakeShaderSheet fake;
  GpuProgramParameters params;
};

TEST_F(GpuProgramParametersTest, AddsRecordsSizesAndNameSet)
{
  GpuProgramParamNames names;
  params.AddVectorParam("_Color", 3, kGpuParamFloat, 4, -1, &names);
  params.AddMatrixParam("_Bones", 7, kGpuParamFloat, 4, 4, -1, &names);
  params.AddTextureParam("_MainTex", 0, 0, 2, &names);
  params.AddBufferParam(2, "_Data", 0, &names);
  // Built-in names stay out of the name set; the per-object matrix only
  // fills its entry.
  params.AddVectorParam("_Time", 4, kGpuParamFloat, 4, -1, &names);
  params.AddMatrixParam("glstate_matrix_mvp", 0, kGpuParamFloat, 4, 4, -1, &names);

  // A vector takes 16 bytes, a matrix 4 + 64 = 68, a texture 12 and a buffer 4. _Time adds another
  // 16, giving 116, while the per-object matrix takes no room in the block.
  EXPECT_EQ(params.GetValuesSize(), 16 + 68 + 12 + 4 + 16);
  // The name set leaves out the 16 bytes of the built-in _Time, so it holds 100 where the
  // parameters hold 116.
  EXPECT_EQ(names.valuesSize, 16 + 68 + 12 + 4);
  EXPECT_EQ(names.names, (std::vector<int32_t>{fake.Name("_Color"), fake.Name("_Bones"), fake.Name("_MainTex"),
                                               fake.Name("_Data")}));
  // The three are _Color, _Bones and _Time. They are still in the order they were added, so index
  // 1 is the matrix.
  ASSERT_EQ(params.GetValueParams().size(), 3u);
  const GpuProgramParameters::ValueParameter& matrix = params.GetValueParams()[1];
  EXPECT_TRUE(matrix.isMatrix);
  EXPECT_EQ(matrix.rows, 4);
  EXPECT_EQ(params.GetBufferParams().size(), 1u); // appended off OpenGL ES
  const BuiltinMatrixParam& mvp = params.GetBuiltinMatrixParam(0);
  EXPECT_EQ(mvp.index, 0);
  EXPECT_EQ(mvp.rows, 4);
  // An index of -1 marks a built-in matrix that the program does not use.
  EXPECT_EQ(params.GetBuiltinMatrixParam(1).index, -1);
  EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusChanged);
}

TEST_F(GpuProgramParametersTest, MakeReadySortsEachSetAndTheIndexByName)
{
  // Parameters given this index go into the constant buffer's own set; those given -1 go into the
  // loose one. Here _B is in the buffer, and _C and _A are loose.
  const int buffer = params.AddConstantBuffer("PerMaterial", 48);
  params.AddVectorParam("_C", 0, kGpuParamFloat, 4, -1, nullptr);
  params.AddVectorParam("_B", 16, kGpuParamFloat, 4, buffer, nullptr);
  params.AddVectorParam("_A", 1, kGpuParamFloat, 4, -1, nullptr);
  params.AddMatrixParam("_World2Object", 32, kGpuParamFloat, 4, 4, buffer, nullptr); // built-in: entry only

  // A value that no lookup would return, so that the checks after MakeReady cannot pass on a
  // leftover.
  int constantBuffer = 99;
  EXPECT_EQ(params.FindValueParam(fake.Name("_A"), constantBuffer), nullptr); // not ready yet
  params.MakeReady();
  EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusReady);
  // The index spans the loose set and the constant buffer, so _A, _B and _C are all in it. The
  // built-in matrix is not, and cannot be found by name.
  ASSERT_EQ(params.GetNameIndex().size(), 3u);
  for (size_t i = 1; i < params.GetNameIndex().size(); ++i)
    EXPECT_LT(params.GetNameIndex()[i - 1].name, params.GetNameIndex()[i].name);
  EXPECT_EQ(params.GetValueParams()[0].name, fake.Name("_C")); // _C interned first, sorts first

  // The out parameter says which set the result came from: the buffer's index here, and -1 for a
  // loose parameter such as _A below.
  const GpuProgramParameters::ValueParameter* found = params.FindValueParam(fake.Name("_B"), constantBuffer);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->index, 16);
  EXPECT_EQ(constantBuffer, buffer);
  found = params.FindValueParam(fake.Name("_A"), constantBuffer);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->index, 1);
  EXPECT_EQ(constantBuffer, -1);
  // The built-in matrix refers to the buffer by its position in the list, plus one.
  EXPECT_EQ(params.GetBuiltinMatrixParam(3).constantBuffer, buffer + 1);
}

TEST_F(GpuProgramParametersTest, FindTextureParamNeedsNameAndSampler)
{
  // The arguments after the name are the texture unit 2 and the sampler 1. A lookup must match
  // both name and sampler, and the unit is what it finds.
  params.AddTextureParam("_MainTex", 2, 1, 2, nullptr);
  EXPECT_EQ(params.FindTextureParam(fake.Name("_MainTex"), 1)->index, 2);
  EXPECT_EQ(params.FindTextureParam(fake.Name("_MainTex"), 0), nullptr);
  EXPECT_EQ(params.FindTextureParam(fake.Name("_Other"), 1), nullptr);
}

TEST_F(GpuProgramParametersTest, OpenGLESBuffersAreIndexedByBinding)
{
  params.SetBuffersIndexedByBinding(true);
  // Binding 2 goes to position 2, so the list grows to three entries and the two below it become
  // fillers with -1 in every field.
  params.AddBufferParam(2, "_Data", 5, nullptr);
  ASSERT_EQ(params.GetBufferParams().size(), 3u);
  for (int i = 0; i < 2; ++i)
  {
    EXPECT_EQ(params.GetBufferParams()[i].name, -1);
    EXPECT_EQ(params.GetBufferParams()[i].index, -1);
    EXPECT_EQ(params.GetBufferParams()[i].value, -1);
  }
  EXPECT_EQ(params.GetBufferParams()[2].value, 5);
  // The fillers take no room in the block; only the one real buffer counts, with 4 bytes.
  EXPECT_EQ(params.GetValuesSize(), 4);
}

TEST_F(GpuProgramParametersTest, UnknownConstantBufferIsRefusedWithAMessage)
{
  ConsoleCapture capture;
  // No constant buffer was added, so index 3 refers to nothing. The parameter is dropped whole: no
  // record is stored and the size does not grow.
  params.AddVectorParam("_A", 0, kGpuParamFloat, 4, 3, nullptr);
  EXPECT_TRUE(params.GetValueParams().empty());
  EXPECT_EQ(params.GetValuesSize(), 0);
  EXPECT_NE(capture.Text().find("no constant buffer 3"), std::string::npos);
}

// Values from the sheet, the global sheet, the built-ins and nowhere, packed
// after 8 bytes already in the block.
TEST_F(GpuProgramParametersTest, PrepareValuesPacksTheBlockAndListsWhatMayChange)
{
  params.AddVectorParam("_Gloss", 0, kGpuParamFloat, 1, -1, nullptr);
  params.AddVectorParam("_Color", 1, kGpuParamFloat, 4, -1, nullptr);
  params.AddMatrixParam("_Custom", 2, kGpuParamFloat, 4, 4, -1, nullptr);
  params.AddVectorParam("_Time", 6, kGpuParamFloat, 4, -1, nullptr);
  params.AddTextureParam("_MainTex", 0, 0, 2, nullptr);
  params.AddTextureParam("white", 1, 3, 2, nullptr);
  params.AddTextureParam("_Missing", 2, 2, 2, nullptr);
  params.AddBufferParam(0, "_Data", 0, nullptr);
  // _Gloss and _MainTex are in the given sheet, _Color and _Data in the global one, and _Time and
  // white among the built-ins. _Custom and _Missing are left out everywhere to reach the
  // fallbacks.
  fake.sheet.floats.push_back({fake.Name("_Gloss"), 0.5f});
  fake.global.vectors.push_back({fake.Name("_Color"), {1, 2, 3, 4}});
  fake.builtin.vectors.push_back({fake.Name("_Time"), {5, 6, 7, 8}});
  fake.sheet.textures.push_back({fake.Name("_MainTex"), {7}});
  fake.builtin.textures.push_back({fake.Name("white"), {8}});
  fake.global.buffers.push_back({fake.Name("_Data"), 42});

  // The first 8 bytes stand for data written by an earlier step. The marker value shows below that
  // packing starts after them and leaves byte 7 alone.
  std::vector<uint8_t> block(8, 0xEE);
  GpuProgramPatchRecord patch;
  bool missing = false;
  const size_t end = params.PrepareValues(fake.Sheet(), nullptr, block, 8, &patch, &missing);

  // The values start at 8, 24, 40 and 108, the textures at 124, 136 and 148, and the buffer at
  // 160, so the end is 164. The block is grown to exactly that size.
  EXPECT_EQ(end, 8u + 16 + 16 + 68 + 16 + 3 * 12 + 4);
  EXPECT_EQ(block.size(), end);
  EXPECT_EQ(block[7], 0xEE);
  // A float: its value and three zeros.
  EXPECT_EQ(ReadAt<float>(block, 8), 0.5f);
  // A single float still fills a whole 16-byte slot, so the next parameter starts at 24 and not at
  // 12.
  for (int i = 1; i < 4; ++i)
    EXPECT_EQ(ReadAt<float>(block, 8 + 4 * i), 0.0f);
  EXPECT_EQ(ReadAt<float>(block, 24 + 12), 4.0f);
  // A matrix: 16, then 64 bytes (the identity by default).
  EXPECT_EQ(ReadAt<int32_t>(block, 40), 16);
  EXPECT_EQ(ReadAt<Matrix4x4f>(block, 44).m_Data[0], 1.0f);
  EXPECT_EQ(ReadAt<Matrix4x4f>(block, 44).m_Data[1], 0.0f);
  EXPECT_EQ(ReadAt<float>(block, 108), 5.0f);
  // Texture bindings {unit, sampler, texture}; nowhere gives the default.
  const auto binding = [&](size_t offset) { return ReadAt<GfxTextureBinding>(block, offset); };
  EXPECT_EQ(binding(124).textureID, 7u);
  EXPECT_EQ(binding(136).samplerIndex, 3);
  EXPECT_EQ(binding(136).textureID, 8u);
  EXPECT_EQ(binding(148).textureUnit, 2);
  EXPECT_EQ(binding(148).textureID, FakeShaderSheet::kDefaultTexture);
  EXPECT_EQ(ReadAt<ComputeBufferID>(block, 160), 42u);

  // Only values that did not come from the given sheet are listed.
  EXPECT_TRUE(patch.floats.empty());
  ASSERT_EQ(patch.vectors.size(), 2u);
  EXPECT_EQ(patch.vectors[0].sourcePosition, 0);
  EXPECT_EQ(patch.vectors[0].name, fake.Name("_Color"));
  EXPECT_EQ(patch.vectors[0].offset, 24);
  EXPECT_EQ(patch.vectors[1].sourcePosition, 70); // _Time's built-in position
  EXPECT_EQ(patch.vectors[1].offset, 108);
  ASSERT_EQ(patch.matrices.size(), 1u);
  // The matrix was found in no sheet, which the record shows as position -1. It is still listed,
  // with the offset where its 68 bytes begin.
  EXPECT_EQ(patch.matrices[0].sourcePosition, -1);
  EXPECT_EQ(patch.matrices[0].offset, 40);
  ASSERT_EQ(patch.textures.size(), 1u); // the built-in one; _Missing only sets the flag
  // Compared as unsigned because the top bit is set.
  EXPECT_EQ(static_cast<uint32_t>(patch.textures[0].name), 0xC0000000u);
  EXPECT_EQ(patch.textures[0].offset, 136);
  EXPECT_EQ(patch.textures[0].textureUnit, 1);
  EXPECT_EQ(patch.textures[0].samplerIndex, 3);
  EXPECT_TRUE(missing);
  ASSERT_EQ(patch.buffers.size(), 1u);
  EXPECT_EQ(patch.buffers[0].offset, 160);
  EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusReady);
}

TEST_F(GpuProgramParametersTest, BindTexturesHandsTheBindingsToTheDevice)
{
  TestGfxDevice device;
  const uint8_t none[1] = {};
  // Without texture parameters the pointer comes back unchanged and the device is not called, so
  // its stage stays at none.
  EXPECT_EQ(params.BindTextures(device, kShaderStageFragment, none), none);
  EXPECT_EQ(device.boundTextureStage, kShaderStageNone);

  params.AddTextureParam("_MainTex", 0, 0, 2, nullptr);
  params.AddTextureParam("_Detail", 1, 1, 2, nullptr);
  std::vector<uint8_t> block;
  // With no sheet given, the bindings are still written. There are no value parameters here, so
  // the bindings start at offset 0 of the block.
  params.PrepareValues(nullptr, nullptr, block, 0, nullptr, nullptr);
  // The result points just past the bindings, 2 * 12 = 24 bytes on, where a caller can go on
  // reading.
  EXPECT_EQ(params.BindTextures(device, kShaderStageFragment, block.data()), block.data() + 24);
  EXPECT_EQ(device.boundTextureStage, kShaderStageFragment);
  ASSERT_EQ(device.boundTextures.size(), 2u);
  EXPECT_EQ(device.boundTextures[1].textureUnit, 1);
}

TEST(CreateGpuProgramOutput, CreatesOnFirstRequestAndFreesBoth)
{
  CreateGpuProgramOutput output;
  EXPECT_EQ(output.params, nullptr);
  GpuProgramParameters& params = output.GetOrCreateParams();
  // A second request returns the same object, so parameters gathered so far are not lost.
  EXPECT_EQ(&output.GetOrCreateParams(), &params);
  output.GetOrCreateChannelBindings().Add(0, 0);
  // Binding target 0 sets bit 0 of the mask, which gives 1.
  EXPECT_EQ(output.channelBindings->targetMask, 1u);
  // Frees both objects and sets the pointers to null, so the params reference above must not be
  // used after this.
  DestroyCreateGpuProgramOutput(output);
  EXPECT_EQ(output.params, nullptr);
  EXPECT_EQ(output.channelBindings, nullptr);
}

} // namespace
