// Realtime GI's albedo and emission passes drawn on the OpenGL ES device: a
// quad's meta pass placed at its lightmap scale-offset in the ortho 0..1
// target, read back as RGBA bytes. The meta shader shows the global values
// the pass sets (kyvex_MetaFragmentControl as red and green), so the
// texels tell which pass drew.
#include "Runtime/Camera/Tests/Pixels/CameraPixelsFixture.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Lighting/GI/GIEnvironment.h"
#include "Runtime/Lighting/GI/GIAlbedoRendering.h"
#include "Runtime/Lighting/GI/GIMetaPass.h"
#include "Runtime/Renderers/GIMetaPassRendering.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

namespace
{
// Both sides of the target. A quad scaled by 0.5 ends at 8 * 0.5 = 4, a texel border, so the tests
// can compare texels exactly.
constexpr int kSize = 8;

// A meta pass: the vertex at its texture coordinate scaled by
// kyvex_LightmapST, the colour kyvex_MetaFragmentControl with alpha 1.
std::string MetaShader()
{
  // _glesVertex is bound but not used for the position: where a quad lands depends only on its
  // texture coordinate and kyvex_LightmapST, not on its transform.
  return "Shader \"Test/Meta\" { SubShader { Pass { Tags { \"LightMode\" = \"Meta\" } Cull Off "
         "Program \"vp\" { SubProgram \"gles3\" { Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0 \"!!GLES3\n"
         "#ifdef VERTEX\n#version 300 es\nuniform highp mat4 glstate_matrix_mvp;\nuniform highp vec4 "
         "kyvex_LightmapST;\nin highp vec4 _glesVertex;\nin highp vec4 _glesMultiTexCoord0;\nvoid main() { "
         "gl_Position = glstate_matrix_mvp * vec4(_glesMultiTexCoord0.xy * kyvex_LightmapST.xy + "
         "kyvex_LightmapST.zw, 0.0, 1.0); }\n#endif\n#ifdef FRAGMENT\n#version 300 es\nuniform lowp vec4 "
         "kyvex_MetaFragmentControl;\nout lowp vec4 c;\nvoid main() { c = vec4(kyvex_MetaFragmentControl.xy, 0.0, "
         "1.0); }\n#endif\n\" } } Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } } } } }";
}

class GIMetaPassPixels : public CameraPixels
{
protected:
  void SetUp() override
  {
    CameraPixels::SetUp();
    CreateRenderTexturePool();
    InstallGIMetaPassRenderer();
  }
  void TearDown() override
  {
    // Undoes SetUp in reverse: the renderer is uninstalled before the pool goes, and the base
    // fixture is torn down last.
    SetGIMetaPassRenderer(nullptr);
    GetRenderTexturePool()->Cleanup();
    DestroyRenderTexturePool();
    CameraPixels::TearDown();
  }
  // The quad in the lower-left quarter of the target.
  std::vector<GIMetaObject> Quad(Kyvex::Material& material)
  {
    // The GI object carries just the instance ID, so this renderer has to stay alive until the
    // pass has run.
    MeshRenderer& renderer = NewObject("quad", *m_Quad, material, Vector3f(0, 0, 0));
    GIMetaObject object;
    object.instanceID = renderer.GetInstanceID();
    // xy is the scale and zw the offset: texture coordinate (1, 1) goes to (0.5, 0.5), texel
    // border 4 of 8, and (0, 0) stays in the corner.
    object.lightmapST = Vector4f(0.5f, 0.5f, 0, 0);
    return {object};
  }
  // Texel (x, y) of an RGBA result, as 0xRRGGBBAA.
  static uint32_t Texel(const std::vector<uint8_t>& rgba, int x, int y)
  {
    // Four bytes per texel, row after row: (1, 1) starts at byte (1 * 8 + 1) * 4 = 36. Assembling
    // by shifts keeps red in the top byte whatever the machine's byte order.
    const uint8_t* t = &rgba[size_t(y * kSize + x) * 4];
    return uint32_t(t[0]) << 24 | uint32_t(t[1]) << 16 | uint32_t(t[2]) << 8 | t[3];
  }
  // The 0xEE fill differs from both cleared and drawn texels, so an expected 0 shows that the pass
  // wrote there.
  std::vector<uint8_t> result = std::vector<uint8_t>(kSize * kSize * 4, 0xEE);
};

TEST_F(GIMetaPassPixels, TheAlbedoPassDrawsTheQuadAtItsLightmapPlace)
{
  Kyvex::Material& material = NewMaterial(MetaShader(), ColorRGBAf(1, 1, 1, 1));
  ASSERT_EQ(FindMetaPass(&material), 0);
  ASSERT_TRUE(RenderGIAlbedo(kSize, kSize, Quad(material), result.data(), 0, 0, kGIMetaAlbedo, false, nullptr));
  // Read back bottom row first: rows 0..3 are the lower half.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
    {
      // Sixteen texels are red with alpha 1; the other 48 must be zero in alpha too.
      const bool inside = x < kSize / 2 && y < kSize / 2;
      EXPECT_EQ(Texel(result, x, y), inside ? 0xFF0000FFu : 0u) << x << ", " << y;
    }
}

TEST_F(GIMetaPassPixels, TheEmissionPassDrawsOnlyTheEmissiveKindsAsked)
{
  Kyvex::Material& material = NewMaterial(MetaShader(), ColorRGBAf(1, 1, 1, 1));
  const std::vector<GIMetaObject> quad = Quad(material);
  struct Case
  {
    uint32_t lightmapFlags;
    int kinds;
    bool drawn;
  };
  // A kind is drawn if its emissive flag is set and asked for, and the black flag suppresses it.
  // Baked emission is therefore skipped when only realtime is requested and drawn once the baked
  // bit joins the kinds.
  for (const Case& c : {Case{kGIRealtimeEmissive, kGIMetaRealtimeEmission, true},
                        Case{kGIRealtimeEmissive | kGIEmissiveIsBlack, kGIMetaRealtimeEmission, false},
                        Case{kGIBakedEmissive, kGIMetaRealtimeEmission, false},
                        Case{kGIBakedEmissive, kGIMetaRealtimeEmission | kGIMetaBakedEmission, true}})
  {
    material.SetLightmapFlags(c.lightmapFlags);
    // Success is also returned when no object qualifies, so the texels have to tell. The buffer is
    // shared by the cases: the second must replace the first one's green with 0.
    ASSERT_TRUE(RenderGIEmission(kSize, kSize, quad, result.data(), 0, 0, c.kinds, false, nullptr));
    EXPECT_EQ(Texel(result, 1, 1), c.drawn ? 0x00FF00FFu : 0u) << "flags " << c.lightmapFlags << ", kinds " << c.kinds;
    EXPECT_EQ(Texel(result, 6, 6), 0u);
  }
}

TEST_F(GIMetaPassPixels, TheGlobalValuesAreRestoredAndAMaterialWithoutAnyMetaPassIsSkipped)
{
  const int32_t control = FastPropertyName::GetOrCreateIndex("kyvex_MetaFragmentControl");
  // Four different values, so a component left changed or swapped by the pass shows up in the
  // comparison at the end.
  const float before[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  GetGlobalShaderState().properties->SetVector(control, before);
  Kyvex::Material& material = NewMaterial(UnlitShader(), ColorRGBAf(1, 1, 1, 1));
  ConsoleCapture console;
  ASSERT_TRUE(RenderGIAlbedo(kSize, kSize, Quad(material), result.data(), 0, 0, kGIMetaAlbedo, false, nullptr));
  // With a standard material that has a meta pass the object may be drawn through that instead, so
  // the message and the empty texel are checked only without one.
  if (Kyvex::Material::GetStandardMaterial() == nullptr || FindMetaPass(Kyvex::Material::GetStandardMaterial()) < 0)
  {
    EXPECT_NE(console.Text().find("GI: material does not have Meta pass, and could not find default material. "
                                  "Object will not be affecting GI.\n"),
              std::string::npos);
    EXPECT_EQ(Texel(result, 1, 1), 0u) << "nothing drawn";
  }
  const Quillform::PropertySheet& globals = *GetGlobalShaderState().properties;
  const float* after = globals.GetVector(globals.FindVector(control));
  // Copied into vectors to compare the four values; comparing the arrays directly would compare
  // addresses.
  EXPECT_EQ(std::vector<float>(after, after + 4), std::vector<float>(before, before + 4));
}

TEST_F(GIMetaPassPixels, PostProcessingDownsamplesTheReadBack)
{
  Kyvex::Material& material = NewMaterial(MetaShader(), ColorRGBAf(1, 1, 1, 1));
  // Half the size on each axis: 4 * 4 texels of 4 bytes, 64 in all.
  std::vector<uint8_t> half(kSize / 2 * kSize / 2 * 4, 0xEE);
  ASSERT_TRUE(RenderGIAlbedo(kSize, kSize, Quad(material), half.data(), 1, 1, kGIMetaAlbedo, true, nullptr));
  EXPECT_EQ(half[0], 255) << "the quad's quarter";
  EXPECT_EQ(half[3], 255);
  // Byte 63, the alpha of texel (3, 3). The halved quad fills texels 0 and 1 on each axis, which
  // leaves this corner out of its reach.
  EXPECT_EQ(half[(3 * 4 + 3) * 4 + 3], 0) << "far from the chart, nothing dilates in";
}
} // namespace

namespace
{
// A one-pass sky of one colour: the skybox's sphere, seen from inside.
std::string FlatSkyShader()
{
  return "Shader \"Test/FlatSky\" { SubShader { Pass { Cull Off ZWrite Off "
         "Program \"vp\" { SubProgram \"gles3\" { Bind \"vertex\" Vertex \"!!GLES3\n"
         "#ifdef VERTEX\n#version 300 es\nuniform highp mat4 glstate_matrix_mvp;\nin highp vec4 _glesVertex;\n"
         "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n#ifdef FRAGMENT\n#version 300 "
         "es\nout lowp vec4 c;\nvoid main() { c = vec4(0.5, 0.25, 0.0, 1.0); }\n#endif\n\" } } "
         "Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } } } } }";
}

TEST_F(GIMetaPassPixels, TheSkyIsSampledIntoEveryFaceInHalfFloatOrEightBitTargets)
{
  Kyvex::Material& sky = NewMaterial(FlatSkyShader(), ColorRGBAf(1, 1, 1, 1));
  // A reference into the capability table, so assigning to it changes what the sampling code finds
  // there; the reported value is put back after the loop.
  bool& halfFloat = GetGpuCaps().supportsRenderTextureFormat[2];
  const bool reported = halfFloat;
  for (bool half : {true, false})
  {
    halfFloat = half;
    // Six faces of 4 * 4 texels with four floats each. No expected channel is near -1, so an
    // unwritten texel fails.
    std::vector<float> cube(6 * 4 * 4 * 4, -1.0f);
    ASSERT_TRUE(SampleSkyboxEnvironment(sky, 4, 1.0f, cube.data())) << "half float " << half;
    for (int texel = 0; texel < 6 * 16; ++texel)
    {
      // The shader's 0.5 and 0.25 come back decoded from sRGB to linear, about 0.214 and 0.051.
      // The tolerance covers eight-bit rounding: 0.5 stored as 128 / 255 decodes to 0.2159.
      EXPECT_NEAR(cube[texel * 4 + 0], 0.2158605f, 0.01f) << "texel " << texel << ", half float " << half;
      EXPECT_NEAR(cube[texel * 4 + 1], 0.0508761f, 0.01f) << "texel " << texel << ", half float " << half;
      EXPECT_NEAR(cube[texel * 4 + 2], 0.0f, 0.01f);
      EXPECT_EQ(cube[texel * 4 + 3], 1.0f);
    }
  }
  halfFloat = reported;
  // Checked after both runs, so a target kept by either format's path would be counted.
  EXPECT_EQ(GetRenderTexturePool()->GetTakenCount(), 0u) << "the target went back to the pool";
}
} // namespace
