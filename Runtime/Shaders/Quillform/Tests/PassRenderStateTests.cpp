/*
 * Checks how a pass turns its parsed state, a material's sheet and the global sheet into device
 * state. Most tests build a shader from text through the fixture, take its first pass and compare
 * the descriptors made from it. The others cover the caching of device states by key, the hash
 * behind those keys, the device capabilities that blending needs, and the order in which texture
 * sheets are searched.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Foundation/Hash/MurmurHash.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/PassRenderState.h"
#include "Runtime/Shaders/Quillform/Tests/RuntimeTestSupport.h"

namespace QuillformTesting
{
namespace
{
using Quillform::PassRenderState;
using Quillform::PropertySheet;

// Owns one reference to a new sheet and gives it back at the end of the scope, also when an ASSERT
// leaves the test early. It must not be copied, since each copy would release the same sheet.
struct SheetRef
{
  SheetRef() : sheet(new PropertySheet) {}
  ~SheetRef() { sheet->Release(); }
  PropertySheet* sheet;
};

int32_t Name(const char* name) { return FastPropertyName::GetOrCreateIndex(name); }

// Needs a shader with at least one sub-shader and one pass; nothing is checked here.
Quillform::Pass& FirstPass(Shader& shader)
{
  return *shader.GetRuntimeShader()->GetSubShader(0).passes[0];
}

TEST_F(RuntimeShaderTest, CullFromAMaterialIsTruncatedThenClamped)
{
  Shader& shader = NewShader("Shader \"C\" { SubShader { " + SimplePass("Cull [_CullMode]") + "} }");
  PassRenderState& state = FirstPass(shader).state;
  SheetRef material;
  // The fraction is cut off before the range 0 to 2 is applied: 1.7 becomes 1 and not 2, while -3
  // and 9 end at the nearest limit.
  const struct
  {
    float value;
    int cull;
  } cases[] = {{1.7f, 1}, {-3.0f, 0}, {2.0f, 2}, {9.0f, 2}};
  for (const auto& c : cases)
  {
    material.sheet->SetFloat(Name("_CullMode"), c.value);
    EXPECT_EQ(Quillform::MakeRasterDescriptor(state, material.sheet, nullptr).cullMode, c.cull) << c.value;
  }
}

TEST_F(RuntimeShaderTest, ATwoSidedStencilGroupFollowsTheCullMode)
{
  Shader& shader = NewShader("Shader \"S\" { SubShader { " +
                             SimplePass("Cull Back Stencil { Ref 2 Comp Equal Pass Replace }") + "} }");
  // With Cull Back only front faces are drawn, so the plain Stencil group is expected on the front
  // side and the back side keeps its defaults.
  const GfxStencilState stencil = Quillform::MakeStencilDescriptor(FirstPass(shader).state, nullptr, nullptr);
  EXPECT_TRUE(stencil.stencilEnable);
  EXPECT_EQ(stencil.stencilFuncFront, 3);    // equal
  EXPECT_EQ(stencil.stencilPassOpFront, 2);  // replace
  EXPECT_EQ(stencil.stencilFuncBack, 8);     // the default back group: always, keep
  EXPECT_EQ(stencil.stencilPassOpBack, 0);
  GlobalShaderState& global = GetGlobalShaderState();
  FirstPass(shader).Apply(0, nullptr, global, &shader);
  // The reference value reaches the device beside the state object, not as part of the compared
  // descriptor.
  EXPECT_EQ(device.stencilRef, 2);
  EXPECT_EQ(device.currentStencil->sourceState, stencil);
}

TEST_F(RuntimeShaderTest, AShadowCastersDefaultOffsetBecomesZero)
{
  struct Case
  {
    const char* body;
    float factor, units;
  };
  // Only the exact pair 1, 1 on a ShadowCaster pass is treated as the default and becomes 0, 0.
  // Another pair on such a pass, or the same pair on an ordinary pass, is kept.
  const Case cases[] = {
      {"Tags { \"LightMode\" = \"ShadowCaster\" } Offset 1, 1", 0, 0},
      {"Tags { \"LightMode\" = \"ShadowCaster\" } Offset 1, 2", 1, 2},
      {"Offset 1, 1", 1, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.body);
    Shader& shader = NewShader("Shader \"O\" { SubShader { " + SimplePass(c.body) + "} }");
    const GfxRasterState raster = Quillform::MakeRasterDescriptor(FirstPass(shader).state, nullptr, nullptr);
    EXPECT_EQ(raster.slopeScaledDepthBias, c.factor);
    EXPECT_EQ(raster.depthBias, c.units);
  }
}

TEST_F(RuntimeShaderTest, OneDeviceStateObjectPerKey)
{
  Shader& shader = NewShader("Shader \"K\" { Properties { _Z (\"z\", Float) = 4 } SubShader { " +
                             SimplePass("ZTest [_Z]") + "} }");
  PassRenderState& state = FirstPass(shader).state;
  // Building the shader has already made entry 0, from the property's default of 4.
  ASSERT_EQ(state.deviceStates.size(), 1u);
  SheetRef material;
  material.sheet->SetFloat(Name("_Z"), 6);
  // Key 7 is new, so a second entry is made, using the material's value 6 for the depth test.
  const Quillform::DeviceStateSet& a = Quillform::GetOrCreateDeviceStates(state, 7, material.sheet, nullptr);
  const DeviceDepthState* depth = a.depth;
  EXPECT_EQ(depth->sourceState.depthFunc, 6);
  // A known key returns its entry without reading the sheets again: no material is passed here,
  // yet the depth state is still the one made with 6. Callers must therefore use different keys
  // for different values.
  EXPECT_EQ(&Quillform::GetOrCreateDeviceStates(state, 7, nullptr, nullptr), &state.deviceStates[1]);
  EXPECT_EQ(state.deviceStates.size(), 2u);
  EXPECT_EQ(state.deviceStates[1].depth, depth);
  EXPECT_EQ(shader.GetRuntimeShader()->stateProperties.size(), 1u);
  EXPECT_FALSE(state.needsPerApplyKey); // _Z is a shader property
  // An unknown key at apply time uses entry 0.
  FirstPass(shader).Apply(99, material.sheet, GetGlobalShaderState(), &shader);
  EXPECT_EQ(state.deviceStates.size(), 2u);
}

TEST_F(RuntimeShaderTest, StateKeysHashTheFloatValues)
{
  SheetRef material;
  material.sheet->SetFloat(Name("_One"), 1.0f);
  // Without any properties the key is 0, whatever the sheet holds.
  EXPECT_EQ(Quillform::ComputeStateKey({}, material.sheet, nullptr), 0u);
  const float one = 1.0f;
  // The key covers the four bytes of the float, not the name of the property.
  EXPECT_EQ(Quillform::ComputeStateKey({Name("_One")}, material.sheet, nullptr),
            MurmurHash2(&one, 4, 0x9747B28Cu));
}

TEST_F(RuntimeShaderTest, BlendRulesAgainstTheDeviceCapabilities)
{
  struct Case
  {
    const char* blend;
    bool GpuCaps::*missing; // the one capability taken away
    bool supported;
  };
  // Each row removes one capability that its blend statement needs. The last row removes one that
  // Add does not use, so the shader must stay supported.
  const Case cases[] = {
      {"Blend SrcColor Zero", &GpuCaps::hasBlendSourceColorFactors, false},                  // (a)
      {"Blend One Zero, Zero One", &GpuCaps::hasSeparateAlphaBlend, false},                  // (b)
      {"Blend One One BlendOp Sub", &GpuCaps::hasBlendSubtract, false},                      // (c)
      {"Blend One One BlendOp Max", &GpuCaps::hasBlendMinMax, false},                        // (d)
      {"Blend One One BlendOp LogicalXor", &GpuCaps::hasBlendLogicOps, false},               // (e)
      {"Blend One One BlendOp Multiply", &GpuCaps::hasBlendAdvanced, false},                 // (f)
      {"Blend One One BlendOp Multiply, Add", &GpuCaps::hasBlendLogicOps, false},            // (g)
      {"Blend One One BlendOp Add", &GpuCaps::hasBlendAdvanced, true},
  };
  GpuCaps& caps = GetGpuCaps();
  bool GpuCaps::*all[] = {&GpuCaps::hasBlendSourceColorFactors, &GpuCaps::hasSeparateAlphaBlend,
                          &GpuCaps::hasBlendSubtract,          &GpuCaps::hasBlendMinMax,
                          &GpuCaps::hasBlendLogicOps,          &GpuCaps::hasBlendAdvanced};
  ConsoleCapture quiet;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.blend);
    // All six are set anew for every row, so that nothing is left over from the row before.
    for (bool GpuCaps::*capability : all)
      caps.*capability = capability != c.missing;
    Shader& shader = NewShader("Shader \"B\" { SubShader { " + SimplePass(c.blend) + "} }");
    // An unsupported shader still has its runtime shader; only IsSupported tells the difference.
    ASSERT_TRUE(shader.GetRuntimeShader() != nullptr);
    if (shader.IsSupported())
    {
      EXPECT_TRUE(Quillform::IsBlendStateSupported(FirstPass(shader).state));
    }
    EXPECT_EQ(shader.IsSupported(), c.supported);
  }
  // The capabilities are global, so the six are switched off again after the loop.
  for (bool GpuCaps::*capability : all)
    caps.*capability = false;
}

TEST_F(RuntimeShaderTest, ACubeLookupPastAMaterials2DTextureFallsToTheGlobalSheetThenTheDefault)
{
  SheetRef material;
  const int32_t name = Name("_Env");
  material.sheet->SetTextureFromID(name, 5, 4, 4, 0.25f, 0.25f, 1, 1); // a 2D texture
  PropertySource source;
  PropertySheet* global = GetGlobalShaderState().properties;
  // Asking for dimension 2 matches the material's texture, so the search ends at the first sheet.
  EXPECT_EQ(Quillform::LookupTextureProperty(material.sheet, global, name, 2, source)->assignedTexture, 5u);
  EXPECT_EQ(source.kind, kPropertySourceSheet);
  // Dimension 4 asks for a cube. The material's 2D texture does not match and the global sheet has
  // no entry yet, so the shared default for cubes is returned, as the address shows.
  Quillform::TexEnv* env = Quillform::LookupTextureProperty(material.sheet, global, name, 4, source);
  EXPECT_EQ(env, &Quillform::GetDefaultTexEnv(4));
  EXPECT_EQ(source.kind, kPropertySourceNotFound);
  // A cube in the global sheet.
  const int offset = global->GetOrCreateTexEnv(name);
  global->GetTexEnv(offset)->SetTextureInfo(9, 4, nullptr, -1);
  // The material still holds its 2D texture under this name, but it is passed over in favour of
  // the global cube.
  EXPECT_EQ(Quillform::LookupTextureProperty(material.sheet, global, name, 4, source)->assignedTexture, 9u);
  EXPECT_EQ(source.kind, kPropertySourceGlobal);
}
} // namespace
} // namespace QuillformTesting
