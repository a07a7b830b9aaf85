#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderServices.h"
#include "Runtime/Shaders/BuiltinParamNames.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"

namespace
{
const char* const kVectorNames[] = {"_Time", "_SinTime", "_WorldSpaceCameraPos"};

int32_t FindVector(const char* name)
{
  for (int32_t i = 0; i < 3; ++i)
    if (std::strcmp(name, kVectorNames[i]) == 0)
      return i;
  return -1;
}

const char* VectorName(int32_t index) { return index >= 0 && index < 3 ? kVectorNames[index] : nullptr; }

// A fresh registry with a fake device vector table, torn down after the test.
class FastPropertyNameTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    CleanupPropertyNameRegistry();
    BuiltinParamNameHooks hooks;
    hooks.vectors = {&FindVector, &VectorName};
    SetBuiltinParamNameHooks(hooks);
    InitializePropertyNameRegistry();
  }
  void TearDown() override
  {
    CleanupPropertyNameRegistry();
    InstallBuiltinParamNameHooks();
    InitializePropertyNameRegistry();
  }
};

TEST_F(FastPropertyNameTest, PlainNamesAreHandedOutInOrderAndInternedOnce)
{
  EXPECT_EQ(FastPropertyName::GetOrCreateIndex("_MainTex"), 0);
  EXPECT_EQ(FastPropertyName::GetOrCreateIndex("_Color"), 1);
  EXPECT_EQ(FastPropertyName::GetOrCreateIndex("_MainTex"), 0);
  EXPECT_EQ(GetPlainPropertyNameCount(), 2);
  EXPECT_STREQ(FastPropertyName::GetName(1), "_Color");
}

TEST_F(FastPropertyNameTest, BuiltinVectorNameCarriesKindBits)
{
  const int32_t index = FastPropertyName::GetOrCreateIndex("_WorldSpaceCameraPos");
  EXPECT_EQ(static_cast<uint32_t>(index) >> 30, 1u);
  EXPECT_EQ(index & 0x3FFFFFFF, 2);
  EXPECT_STREQ(FastPropertyName::GetName(index), "_WorldSpaceCameraPos");
  EXPECT_EQ(GetPlainPropertyNameCount(), 0);
}

TEST_F(FastPropertyNameTest, UnknownIndicesHaveNoName)
{
  FastPropertyName::GetOrCreateIndex("_A");
  for (int32_t index : {-1, 1, 1000})
    EXPECT_STREQ(FastPropertyName::GetName(index), "<noninit>") << index;
}

TEST_F(FastPropertyNameTest, RequestsBeforeStartupAreReplayedInOrder)
{
  CleanupPropertyNameRegistry();
  static int32_t cells[700];
  static std::string names[700];
  for (int i = 0; i < 700; ++i) // more than the 500 a fixed queue would hold
  {
    names[i] = "_Queued" + std::to_string(i);
    cells[i] = -7;
    FastPropertyName::Init(&cells[i], names[i].c_str());
  }
  EXPECT_EQ(cells[0], -7);
  InitializePropertyNameRegistry();
  EXPECT_EQ(cells[0], 0);
  EXPECT_EQ(cells[699], 699);
  EXPECT_EQ(FastPropertyName::GetOrCreateIndex("_Queued600"), cells[600]);
}

// Asking for an index before start-up answers -1 and leaves nothing for
// start-up to write back: the asker's cell is gone by then.
TEST_F(FastPropertyNameTest, AskingBeforeStartupGivesMinusOneAndQueuesNothing)
{
  CleanupPropertyNameRegistry();
  EXPECT_EQ(FastPropertyName::GetOrCreateIndex("_Early"), -1);
  InitializePropertyNameRegistry();
  EXPECT_EQ(GetPlainPropertyNameCount(), 0);
  EXPECT_EQ(FastPropertyName::GetOrCreateIndex("_Early"), 0);
}

TEST_F(FastPropertyNameTest, HashIsCrc32LowBits)
{
  // zlib's crc32 of these texts is 0xCBF43926 and 0x414FA339.
  EXPECT_EQ(ComputePropertyNameHash("123456789"), 0x0BF43926u);
  EXPECT_EQ(ComputePropertyNameHash("The quick brown fox jumps over the lazy dog"), 0x014FA339u);
  EXPECT_EQ(ComputePropertyNameHash(""), 0u);
}

TEST_F(FastPropertyNameTest, FindByNameHashGivesTheMatchOrMinusOne)
{
  const int32_t color = FastPropertyName::GetOrCreateIndex("_Color");
  FastPropertyName::GetOrCreateIndex("_MainTex");
  EXPECT_EQ(FastPropertyName::FindByNameHash(ComputePropertyNameHash("_Color")), color);
  EXPECT_EQ(FastPropertyName::FindByNameHash(ComputePropertyNameHash("_Absent")), -1);
}

// The device's programs intern their parameter names in this registry.
TEST_F(FastPropertyNameTest, ProgramParametersInternThroughTheRegistry)
{
  GpuProgramParameters params;
  params.AddVectorParam("_Tint", 0, kGpuParamFloat, 4, -1, nullptr);
  params.AddVectorParam("_SinTime", 1, kGpuParamFloat, 4, -1, nullptr);
  EXPECT_EQ(params.GetValueParams()[0].name, FastPropertyName::GetOrCreateIndex("_Tint"));
  EXPECT_EQ(params.GetValueParams()[1].name, static_cast<int32_t>(0x40000001u));
}

// Packers handed only a material's sheet (the device client, its display
// lists) reach the engine's global properties through the service table.
TEST(ShaderDeviceServices, PackersGivenOnlyASheetReachTheEngineGlobalState)
{
  EXPECT_EQ(GetServicesGlobalShaderState(), &GetGlobalShaderState());
}
} // namespace
