// Runtime shaders built from Quillform text and drawn on the OpenGL ES
// device over Mesa: the variant the global keywords select, the error
// shader after forced compile failures, a partial clear through the
// built-in clear shader's eight passes and a material's colour through its
// pass, checked by reading pixels back; and the shadow-caster state hash a
// material derives from what its caster program reads.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Runtime/Shaders/Tests/ShaderAssetTestSupport.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Tools/DataBuilder/Testing/BuiltinResources.h"

namespace
{
constexpr float kBlack[4] = {0, 0, 0, 1};
constexpr SInt64 kErrorShaderLocalID = 17;  // "Hidden/InternalErrorShader"
constexpr SInt64 kClearShaderLocalID = 68;  // "Hidden/InternalClear"

// A GLES3 program drawing its vertices in one colour (GLSL literals).
std::string ColorProgram(const std::string& rgb)
{
  // One text holds both stages, split by the VERTEX and FRAGMENT conditionals. `rgb` is pasted in
  // unchecked: "1.0, 0.0, 0.0" gives vec4(1.0, 0.0, 0.0, 1.0), while words that are not GLSL give
  // a fragment stage that cannot compile, which the failure test relies on.
  return "!!GLES3\n#ifdef VERTEX\n#version 300 es\nuniform highp mat4 glstate_matrix_mvp;\nin highp vec4 _glesVertex;\n"
         "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n#ifdef FRAGMENT\n#version 300 es\n"
         "out lowp vec4 c;\nvoid main() { c = vec4(" + rgb + ", 1.0); }\n#endif\n";
}

// Builds a pass from pairs of keywords and program text, one "gles3" sub-program for each pair, in
// the order given.
std::string Pass(const std::vector<std::pair<std::string, std::string>>& variants)
{
  // With culling, the depth test and depth writes off, a full quad covers the target whatever its
  // winding, and a second draw at the same depth still replaces the first.
  std::string text = "Pass { Cull Off ZTest Always ZWrite Off Program \"vp\" {";
  // Empty keywords leave the Keywords block out, which makes that variant the one for no keywords.
  for (const auto& [keywords, program] : variants)
    text += " SubProgram \"gles3\" { " + (keywords.empty() ? "" : "Keywords { \"" + keywords + "\" } ") + "\"" +
            program + "\" }";
  // The fragment program is a bare header, because the vertex program's text already carries both
  // stages.
  return text + " } Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } } }";
}

// Gives each test a device with identity matrices, a black target and a registered error shader.
// Shaders made with NewShader belong to the fixture and live until TearDown.
class QuillformPassMesaTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Skipping here keeps the test body from running, but GoogleTest still calls TearDown, which
    // therefore repeats this level check.
    if (GetDeviceTestContext().level < kGfxLevelES3)
      GTEST_SKIP() << "the built-in shaders are GLES3 programs";
    // Must come before the device services are installed, or TearDown would have no earlier hooks
    // to put back.
    m_SavedHooks = GetShaderServiceHooks();
    InstallShaderDeviceServices();
    Quillform::InitializeQuillform();
    InitializeGlobalPropertySheet();
    SetShaderAssetServices({});
    Matrix4x4f identity;
    identity.SetIdentity();
    // Identity matrices let the quad's vertices pass through glstate_matrix_mvp unchanged. The
    // world matrix is set last because setting the view matrix resets it.
    Device().SetProjectionMatrix(identity);
    Device().SetViewMatrix(identity);
    Device().SetWorldMatrix(identity);
    Device().SetViewport({0, 0, kBackBufferSize, kBackBufferSize});
    // A pixel still at (0, 0, 0) after a draw is one that nothing has written, which the partial
    // clear test uses to find the edges of its rectangle.
    Device().Clear(7, kBlack, 1.0f, 0);
    // The error shader is looked up as a built-in resource by name, so it has to be built and
    // registered before a test makes a shader that fails.
    Shader& error = NewShader(BuiltinShaderText(kErrorShaderLocalID));
    ASSERT_TRUE(error.IsSupported());
    GetBuiltinResourceManager().RegisterResource(kErrorShaderResourceName, Shader::kClassID, error.GetInstanceID());
    ASSERT_EQ(Shader::GetDefault(), &error);
  }
  void TearDown() override
  {
    // SetUp stopped before saving or installing anything at this level, so there is nothing to
    // undo, and restoring the hooks would install ones never saved.
    if (GetDeviceTestContext().level < kGfxLevelES3)
      return;
    // Newest first: the error shader, made first in SetUp, outlives the test's shaders that may
    // draw with it.
    for (auto id = m_Objects.rbegin(); id != m_Objects.rend(); ++id)
      DestroyObjectByInstanceID(*id);
    Shader::ProcessQueuedShaders();
    Shader::CleanupShaders();
    GetBuiltinResourceManager().Clear();
    CleanupGlobalPropertySheet();
    // The keyword set is global and outlives the fixture. Without this, a keyword such as
    // FOG_LINEAR enabled by one test would choose variants in the next.
    GetGlobalShaderState().keywords.Reset();
    SetShaderServiceHooks(m_SavedHooks);
  }
  Shader& NewShader(const std::string& text)
  {
    // The instance ID is recorded before the text is parsed, so TearDown destroys the shader even
    // when the test stops early on a failed assertion.
    Shader& shader = *static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
    m_Objects.push_back(shader.GetInstanceID());
    shader.SetScriptText(text);
    return shader;
  }
  // Applies the active sub-shader's first pass and draws a full quad with it.
  void DrawWith(Shader& shader)
  {
    // The variant is chosen inside Apply, from the keywords in the global state at that moment. No
    // property sheet is passed, so the values come from the global state alone.
    Quillform::Pass* pass = shader.GetRuntimeShader()->GetActiveSubShader()->passes[0];
    const VertexChannelBindings* bindings = pass->Apply(0, nullptr, GetGlobalShaderState(), &shader);
    // A failed assertion returns from this helper only; the calling test goes on to its pixel
    // check.
    ASSERT_NE(bindings, nullptr);
    TestMesh quad(FullQuad());
    quad.Draw(*bindings);
  }

private:
  // Instance IDs of the shaders NewShader made, in order of creation.
  std::vector<int> m_Objects;
  ShaderServiceHooks m_SavedHooks;
};

TEST_F(QuillformPassMesaTest, TheGlobalKeywordsSelectTheVariantDrawn)
{
  // Red for no keywords and green for FOG_LINEAR, so the pixel tells which of the two variants was
  // drawn.
  Shader& shader = NewShader("Shader \"Two\" { SubShader { " +
                             Pass({{"", ColorProgram("1.0, 0.0, 0.0")}, {"FOG_LINEAR", ColorProgram("0.0, 1.0, 0.0")}}) +
                             " } }");
  ASSERT_TRUE(shader.IsSupported());
  DrawWith(shader);
  EXPECT_EQ(ReadPixel(8, 8), Rgba(255, 0, 0));
  // Enabling the keyword between two draws is enough: the shader is not parsed again, and the next
  // Apply picks the green variant.
  GetGlobalShaderState().keywords.Enable(GetOrCreateShaderKeyword("FOG_LINEAR"));
  DrawWith(shader);
  EXPECT_EQ(ReadPixel(8, 8), Rgba(0, 255, 0));
}

TEST_F(QuillformPassMesaTest, ForcedCompileFailuresDrawTheErrorShader)
{
  // Takes in the compiler messages that the deliberate mistakes below cause, for the whole test.
  ConsoleCapture quiet;
  // Every variant fails: the shader has nothing of its own to draw with.
  Shader& broken = NewShader("Shader \"Broken\" { SubShader { " + Pass({{"", ColorProgram("not glsl")}}) + " } }");
  EXPECT_FALSE(broken.IsSupported());
  // Even an unsupported shader has a runtime shader with an active sub-shader to apply; what it
  // draws is the error shader's magenta.
  DrawWith(broken);
  EXPECT_EQ(ReadPixel(8, 8), Rgba(255, 0, 255));

  // The first variant compiles; ten chosen ones fail while drawing.
  std::vector<std::pair<std::string, std::string>> variants = {{"", ColorProgram("0.0, 0.0, 1.0")}};
  // Each keyword gets a variant of its own and all ten are enabled together, so every broken
  // variant matches the state when the pass is applied.
  const char* const kKeywords[] = {"SPOT",     "DIRECTIONAL", "POINT",     "POINT_COOKIE",   "LIGHTMAP_ON",
                                   "FOG_EXP",  "FOG_EXP2",    "_EMISSION", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON"};
  for (const char* keyword : kKeywords)
  {
    // The fragment stage becomes vec4(bad, 1.0), which names an undeclared identifier.
    variants.push_back({keyword, ColorProgram("bad")});
    GetGlobalShaderState().keywords.Enable(GetOrCreateShaderKeyword(keyword));
  }
  Shader& failing = NewShader("Shader \"Failing\" { SubShader { " + Pass(variants) + " } }");
  // One variant that compiles, the blue one without keywords, is enough for the shader to count as
  // supported.
  ASSERT_TRUE(failing.IsSupported());
  DrawWith(failing);
  // Blue (0, 0, 255) would mean the draw had fallen back to the variant that works. Magenta shows
  // that this many failures in one draw end at the error shader instead.
  EXPECT_EQ(ReadPixel(8, 8), Rgba(255, 0, 255));
}

TEST_F(QuillformPassMesaTest, APartialClearThroughTheClearShaderGivesTheExactColour)
{
  Shader& clear = NewShader(BuiltinShaderText(kClearShaderLocalID));
  ASSERT_TRUE(clear.IsSupported());
  // The clear picks its pass by number, so the count is checked before anything is cleared.
  ASSERT_EQ(clear.GetRuntimeShader()->GetActiveSubShader()->GetPassCount(), 8);
  GetBuiltinResourceManager().RegisterResource(kClearShaderResourceName, Shader::kClassID, clear.GetInstanceID());
  GpuCaps& caps = GetGpuCaps();
  const bool partialClear = caps.hasPartialTargetClear;
  // Turning the capability off sends the clear through the shader even on a device that could
  // clear part of a target itself. The caps are shared by the whole process, so the old value goes
  // back straight after the call.
  caps.hasPartialTargetClear = false;
  // The rectangle covers pixels 4 to 11 on both axes (4 + 8 = 12 is outside). The checks below
  // read its centre, two opposite corners, and the pixels just left and right of it.
  Device().SetViewport({4, 4, 8, 8});
  // Whole 255ths, so each channel comes back as the same byte: 51 / 255 = 0.2, and 0.2 * 255 = 51.
  const float color[4] = {51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1.0f};
  GraphicsHelper::Clear(3, color, 1.0f, 0, GetGlobalShaderState().properties);
  caps.hasPartialTargetClear = partialClear;
  EXPECT_EQ(ReadPixel(8, 8), Rgba(51, 102, 153));
  EXPECT_EQ(ReadPixel(4, 4), Rgba(51, 102, 153));
  EXPECT_EQ(ReadPixel(11, 11), Rgba(51, 102, 153));
  EXPECT_EQ(ReadPixel(3, 8), Rgba(0, 0, 0));
  EXPECT_EQ(ReadPixel(12, 8), Rgba(0, 0, 0));
  // A depth-only clear (pass 2) leaves the colour alone.
  const float red[4] = {1, 0, 0, 1};
  caps.hasPartialTargetClear = false;
  // Red is passed on purpose: if this clear wrote colour, the pixel would read (255, 0, 0) instead
  // of keeping the earlier one.
  GraphicsHelper::Clear(2, red, 1.0f, 0, GetGlobalShaderState().properties);
  caps.hasPartialTargetClear = partialClear;
  EXPECT_EQ(ReadPixel(8, 8), Rgba(51, 102, 153));
}

TEST_F(QuillformPassMesaTest, AMaterialsPassDrawsItsColourExactly)
{
  const std::string tinted = "!!GLES3\n#ifdef VERTEX\n#version 300 es\nuniform highp mat4 glstate_matrix_mvp;\n"
                             "in highp vec4 _glesVertex;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                             "#endif\n#ifdef FRAGMENT\n#version 300 es\nuniform lowp vec4 _Color;\nout lowp vec4 c;\n"
                             "void main() { c = _Color; }\n#endif\n";
  // The default is white, so a material colour that never reached the program would read back as
  // (255, 255, 255).
  Shader& shader = NewShader("Shader \"Tinted\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1) } SubShader { " +
                             Pass({{"", tinted}}) + " } }");
  ASSERT_TRUE(shader.IsSupported());
  // Not recorded in m_Objects: the test destroys the material itself, before TearDown destroys its
  // shader.
  Kyvex::Material* material = Kyvex::Material::CreateMaterial(shader, 0);
  material->SetColor(FastPropertyName::GetOrCreateIndex("_Color"), ColorRGBAf(51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1));
  // The counter keeps running across draws, so the test compares against its value just before
  // SetPass.
  const uint32_t setPasses = Device().GetFrameStats().GetSetPassCalls();
  const VertexChannelBindings* bindings = material->SetPass(0, GetGlobalShaderState(), 0);
  ASSERT_NE(bindings, nullptr);
  EXPECT_EQ(Device().GetFrameStats().GetSetPassCalls(), setPasses + 1);
  TestMesh quad(FullQuad());
  quad.Draw(*bindings);
  EXPECT_EQ(ReadPixel(8, 8), Rgba(51, 102, 153));
  DestroyObjectByInstanceID(material->GetInstanceID());
}

// A shadow caster whose program reads material properties: materials that
// differ only in one of them (a cutoff, the texture sampled) must not share
// a caster state (the shadow pass would draw the second with the first
// one's values), and setting one marks the material's state hashes for
// renewal.
TEST_F(QuillformPassMesaTest, ShadowCasterHashFollowsThePropertiesItsProgramReads)
{
  const std::string cutout = "!!GLES3\n#ifdef VERTEX\n#version 300 es\nuniform highp mat4 glstate_matrix_mvp;\n"
                             "in highp vec4 _glesVertex;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                             "#endif\n#ifdef FRAGMENT\n#version 300 es\nuniform lowp float _Cutoff;\nuniform sampler2D _MainTex;\n"
                             "out lowp vec4 c;\nvoid main() { if (texture(_MainTex, vec2(0.5)).a < _Cutoff) discard; "
                             "c = vec4(0.0); }\n#endif\n";
  std::string pass = Pass({{"", cutout}});
  // Inserted right after the first brace, giving "Pass { Tags { ... } Cull Off ...", so the tag
  // belongs to the pass and not to a program inside it.
  pass.insert(pass.find('{') + 1, " Tags { \"LightMode\" = \"ShadowCaster\" }");
  Shader& shader = NewShader("Shader \"Cutout\" { Properties { _Cutoff (\"c\", Float) = 0.5 } SubShader { " + pass +
                             " } }");
  ASSERT_TRUE(shader.IsSupported());
  int passIndex = -1;
  // Confirms that the tag made this pass the shadow caster; without one the hashes below would
  // have no caster program to follow.
  ASSERT_NE(shader.GetShadowCasterPass(shader.GetActiveSubShaderIndex(), passIndex), nullptr);
  const int cutoff = FastPropertyName::GetOrCreateIndex("_Cutoff");
  Kyvex::Material* low = Kyvex::Material::CreateMaterial(shader, 0);
  Kyvex::Material* high = Kyvex::Material::CreateMaterial(shader, 0);
  low->SetFloat(cutoff, 0.2f);
  high->SetFloat(cutoff, 0.7f);
  EXPECT_TRUE(high->AreStateHashesDirty());
  // Setting a property only marks the hashes as out of date, so both materials must renew them
  // before they are compared.
  low->UpdateStateHashes();
  high->UpdateStateHashes();
  EXPECT_NE(low->GetShadowCasterHash(), high->GetShadowCasterHash());

  // The texture the caster samples is part of its state too.
  const int mainTex = FastPropertyName::GetOrCreateIndex("_MainTex");
  // Back to the other material's cutoff, so the texture is the only difference left.
  high->SetFloat(cutoff, 0.2f);
  // Each material gets a texture ID of its own with the same size and scale, so only the ID can
  // tell the hashes apart.
  for (Kyvex::Material* material : {low, high})
    material->GetPropertySheet()->SetTextureFromID(mainTex, Device().CreateTextureID(), 4, 4, 0.25f, 0.25f, 1, 1);
  low->UpdateStateHashes();
  high->UpdateStateHashes();
  EXPECT_NE(low->GetShadowCasterHash(), high->GetShadowCasterHash());
  DestroyObjectByInstanceID(high->GetInstanceID());
  DestroyObjectByInstanceID(low->GetInstanceID());
}
} // namespace
