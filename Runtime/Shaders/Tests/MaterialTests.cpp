// Materials over real Quillform shaders on the recording device: the two
// copies of property values and their colour spaces, the shader and queue
// rules, copies, keywords, state hashes and pass application.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Runtime/Foundation/Hash/MurmurHash.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Foundation/Color/GammaConversion.h"
#include "Runtime/Shaders/Quillform/ShaderTags.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"

namespace
{
using MaterialTesting::LinearColorSpace;
using MaterialTesting::MaterialTest;
using MaterialTesting::Name;

TEST(GammaConversionTest, OneTableInBothDirections)
{
  struct Case
  {
    float gamma, linear;
  };
  // Each row lands on a different part of the curve: 0.5 on the power segment, 0.04045 on the
  // linear segment at its upper end, -0.5 on the same linear segment without clamping, 1 exactly
  // on itself, and 2 on a plain 2.2 power used above one.
  const Case cases[] = {
      {0.5f, powf((0.5f + 0.055f) / 1.055f, 2.4f)},
      {0.04045f, 0.04045f / 12.92f},
      {-0.5f, -0.5f / 12.92f},
      {1.0f, 1.0f},
      {2.0f, powf(2.0f, 2.2f)},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(GammaToLinear(c.gamma), c.linear) << c.gamma;
  EXPECT_NEAR(GammaToLinear(0.5f), 0.214041f, 1e-6f);
  // The way back is not an exact inverse. LinearToGamma uses the rounded exponent 0.41666 where 1
  // / 2.4 is 0.416667, so 0.5 returns as about 0.500006. The tests below expect that value
  // wherever a converted colour is read back.
  EXPECT_NEAR(LinearToGamma(GammaToLinear(0.5f)), 0.500006f, 1e-6f);
  EXPECT_EQ(LinearToGamma(0.25f), 1.055f * powf(0.25f, 0.41666f) - 0.055f);
  EXPECT_EQ(LinearToGamma(0.002f), 0.002f * 12.92f);
  // The two directions treat negatives differently: GammaToLinear keeps the sign, as the -0.5 row
  // shows, while LinearToGamma clamps to 0. A negative channel therefore cannot survive a round
  // trip.
  EXPECT_EQ(LinearToGamma(-1.0f), 0.0f);
  EXPECT_EQ(LinearToGamma(4.0f), powf(4.0f, 0.45454547f));
}

TEST_F(MaterialTest, ColoursAreConvertedInTheSheetOnlyInLinearSpace)
{
  // This half runs before the linear space is switched on, so 0.5 must reach the sheet untouched
  // and compare equal without a tolerance.
  Kyvex::Material& gammaMaterial = NewMaterial(Lit());
  gammaMaterial.SetColor(Name("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(SheetVector(gammaMaterial, "_Color")[0], 0.5f);
  EXPECT_EQ(gammaMaterial.GetColor(Name("_Color")), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));

  // From here to the end of the test colours are converted on their way into the sheet: 0.5
  // becomes ((0.5 + 0.055) / 1.055)^2.4 = 0.214041 in r, g and b, while alpha stays 0.5.
  LinearColorSpace linear;
  Kyvex::Material& material = NewMaterial(Lit());
  material.SetColor(Name("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
  // This pointer is read only before the next setter. Later checks call SheetVector again, so the
  // test does not rely on the address surviving a write or a rebuild.
  const float* sheet = SheetVector(material, "_Color");
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(sheet[i], 0.214041f, 1e-6f);
  EXPECT_EQ(sheet[3], 0.5f);
  // The saved copy keeps the colour exactly as it was set, in gamma space. Were converted values
  // saved here, each rebuild would convert them once more.
  EXPECT_EQ(material.GetSavedProperties().m_Colors.at(Name("_Color")), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
  const ColorRGBAf back = material.GetColor(Name("_Color"));
  // Reading 0.500006 and not 0.5 shows that GetColor converts the sheet's value back; the saved
  // copy would have given exactly 0.5.
  EXPECT_NEAR(back.r, 0.500006f, 1e-6f);
  EXPECT_EQ(back.a, 0.5f);
  // Alpha through the single-channel setter stays unconverted too.
  material.SetColorComponent(Name("_Color"), 3, 0.25f);
  EXPECT_EQ(SheetVector(material, "_Color")[3], 0.25f);
  // A negative sheet value reads back as 0.
  material.SetColorComponent(Name("_Color"), 1, -0.5f);
  // The setter stored -0.5 / 12.92, about -0.0387, in the sheet, and the clamp in LinearToGamma
  // turns that into 0.
  EXPECT_EQ(material.GetColor(Name("_Color")).g, 0.0f);
  // The rebuild applies the saved (gamma) values converted.
  material.SetColor(Name("_Color"), ColorRGBAf(2.0f, 0.5f, 0.5f, 1.0f));
  material.RebuildPropertySheet();
  // Red above one takes the plain power: 2^2.2 is about 4.59. Getting this after a rebuild proves
  // one single conversion from the saved 2.0, not a second one applied to the value already in the
  // sheet.
  EXPECT_FLOAT_EQ(SheetVector(material, "_Color")[0], powf(2.0f, 2.2f));
}

TEST_F(MaterialTest, AccessorsFollowTheSheetAndTheSavedValues)
{
  Kyvex::Material& material = NewMaterial(Lit());
  // Declared defaults were saved at the first rebuild.
  EXPECT_EQ(material.GetSavedProperties().m_Floats.at(Name("_Gloss")), 0.5f);
  // A declared texture gets a saved entry even though no texture was assigned. Its scale and
  // offset live inside that entry, which is why no separate `_MainTex_ST` colour may be saved.
  EXPECT_EQ(material.GetSavedProperties().m_TexEnvs.count(Name("_MainTex")), 1u);
  EXPECT_EQ(material.GetSavedProperties().m_Colors.count(Name("_MainTex_ST")), 0u);

  // A name the shader does not declare goes into the sheet alone. It can be read back at once, but
  // the rebuild fills the sheet from declared and saved properties, so the value is gone
  // afterwards.
  material.SetFloat(Name("_Undeclared"), 3.0f);
  EXPECT_EQ(material.GetFloat(Name("_Undeclared")), 3.0f);
  EXPECT_EQ(material.GetSavedProperties().m_Floats.count(Name("_Undeclared")), 0u);
  material.RebuildPropertySheet();
  EXPECT_FALSE(material.HasProperty(Name("_Undeclared")));

  // Asking for a property as the wrong type gives zeros and no conversion between float and
  // colour, while HasProperty answers for the name whatever its type is.
  EXPECT_EQ(material.GetColor(Name("_Gloss")), ColorRGBAf(0, 0, 0, 0));
  EXPECT_EQ(material.GetFloat(Name("_Color")), 0.0f);
  EXPECT_TRUE(material.HasProperty(Name("_Gloss")));
  EXPECT_TRUE(material.HasProperty(Name("_Color")));

  // A saved texture that no longer exists: none, with its saved scale and offset.
  KyvexTexEnv& saved = material.GetSavedProperties().m_TexEnvs.at(Name("_MainTex"));
  // These writes go straight to the saved map and bypass the setters, so the sheet does not learn
  // of them until it is rebuilt below.
  saved.texture = 987654;
  saved.scale[0] = 2.0f;
  saved.offset[1] = 0.5f;
  material.RebuildPropertySheet();
  EXPECT_EQ(material.GetTexture(Name("_MainTex")), nullptr);
  // The sheet is fetched after the rebuild, so the lookup and the entry belong to the sheet as it
  // is now.
  const Quillform::PropertySheet* sheet = material.GetPropertySheet();
  const Quillform::TexEnv& env = *sheet->GetTexEnv(sheet->FindTexture(Name("_MainTex")));
  EXPECT_EQ(env.assignedTexture, 0);
  EXPECT_EQ(env.scale[0], 2.0f);
  EXPECT_EQ(env.offset[1], 0.5f);

  // Without a shader of its own only the saved entry changes.
  material.SetShader(nullptr);
  // A non-zero id is planted first; otherwise the 0 expected after the setter could simply be the
  // value that was there before.
  material.GetSavedProperties().m_TexEnvs.at(Name("_MainTex")).texture = 5;
  material.SetTexture(Name("_MainTex"), nullptr);
  EXPECT_EQ(material.GetSavedProperties().m_TexEnvs.at(Name("_MainTex")).texture, 0);
  // With neither a shader of its own nor a saved entry for the name, the setter has nothing to
  // change and must not create an entry.
  material.SetTexture(Name("_Undeclared2D"), nullptr);
  EXPECT_FALSE(material.HasProperty(Name("_Undeclared2D")));
}

TEST_F(MaterialTest, QueueAndShaderRules)
{
  Shader& lit = Lit();
  Kyvex::Material& material = NewMaterial(lit);
  // -1 means that the material has no queue of its own, and the effective queue then comes from
  // the shader, here 3000.
  EXPECT_EQ(material.GetCustomRenderQueue(), -1);
  EXPECT_EQ(material.GetEffectiveRenderQueue(), 3000);
  // 0 is a real queue, not another way of saying unset, so it must win over the shader's 3000.
  material.SetCustomRenderQueue(0);
  EXPECT_EQ(material.GetEffectiveRenderQueue(), 0);
  // Assigning a shader, even the one already in use, replaces the custom queue with the shader's.
  // Code that wants its own queue has to set it after SetShader.
  material.SetShader(&lit);
  EXPECT_EQ(material.GetEffectiveRenderQueue(), 3000);
  EXPECT_EQ(material.GetCustomRenderQueue(), 3000);

  material.SetColor(Name("_Color"), ColorRGBAf(0.25f, 0, 0, 1));
  material.SetCustomRenderQueue(1234);
  const Quillform::PropertySheet* sheet = material.GetPropertySheet();
  // Clearing the shader is gentler than assigning one: the reference becomes 0 and drawing falls
  // to the error shader, but the sheet, the custom queue of 1234 and the saved colour all stay.
  material.SetShader(nullptr);
  EXPECT_EQ(material.GetShader(), errorShader);
  EXPECT_EQ(material.GetShaderInstanceID(), 0);
  EXPECT_EQ(material.GetPropertySheet(), sheet);
  EXPECT_EQ(material.GetCustomRenderQueue(), 1234);
  EXPECT_EQ(material.GetSavedProperties().m_Colors.at(Name("_Color")).r, 0.25f);
  EXPECT_EQ(material.GetPassCount(), 1);
  // Without a shader reference there is nothing to hash, so the update leaves 0. A material with
  // the Lit shader has a non-zero hash, as a later test checks.
  material.UpdateStateHashes();
  EXPECT_EQ(material.GetStateHash(), 0u);
}

TEST_F(MaterialTest, SourceTextSharedMaterialsAndTags)
{
  // This call creates a shader along with the material, so both are handed to the fixture: the
  // material through Keep and its shader, by instance id, through Own.
  Kyvex::Material& fromSource = Keep(Kyvex::Material::CreateMaterialFromSource(MaterialTesting::kLitText, 0));
  Own(fromSource.GetShaderInstanceID());
  EXPECT_STREQ(fromSource.GetName(), "Test/Lit");
  EXPECT_EQ(fromSource.GetPassCount(), 1);
  EXPECT_EQ(fromSource.GetCustomRenderQueue(), -1);
  // The shader's tags answer unless the material has its own.
  EXPECT_EQ(fromSource.GetTag("Queue", false, "none"), "Transparent");
  // Neither the material nor its shader has this tag, so the caller's default comes back.
  EXPECT_EQ(fromSource.GetTag("RenderType", true, "none"), "none");
  fromSource.SetTag(Quillform::GetShaderTagID("Queue"), Quillform::GetShaderTagID("Geometry"));
  EXPECT_EQ(fromSource.GetTag("Queue", true, "none"), "Geometry");

  // Without a script mapper the Standard material draws with the error shader.
  Kyvex::Material* standard = Kyvex::Material::GetStandardMaterial();
  // A fatal check, because the pointer is dereferenced in the lines that follow.
  ASSERT_NE(standard, nullptr);
  Keep(standard);
  EXPECT_EQ(standard->GetShader(), errorShader);
  EXPECT_EQ(standard->GetHideFlags(), 61u);
  // Repeated calls must return the same object; a new one each time would give callers unrelated
  // Standard materials.
  EXPECT_EQ(Kyvex::Material::GetStandardMaterial(), standard);
  // With no shared material to copy, the Standard material is copied instead. The name shows it,
  // being the Standard name with the instance suffix.
  Kyvex::Material& fallback = Keep(Kyvex::Material::GetInstantiatedMaterial(nullptr, fromSource, true));
  EXPECT_STREQ(fallback.GetName(), (std::string(standard->GetName()) + " (Instance)").c_str());
  Kyvex::Material* defaults = Kyvex::Material::GetDefaultMaterial();
  Keep(defaults);
  EXPECT_EQ(defaults->GetShaderInstanceID(), 0);
  EXPECT_STREQ(defaults->GetName(), "");
}

TEST_F(MaterialTest, EachRendererGetsItsOwnInstance)
{
  Kyvex::Material& shared = NewMaterial(Lit());
  shared.SetName("Red");
  shared.EnableKeyword("SPOT");
  Kyvex::Material& rendererA = NewMaterial(Lit());
  Kyvex::Material& rendererB = NewMaterial(Lit());
  // Ownership is recorded as an instance id, so ordinary materials can play the part of renderers
  // here.
  Kyvex::Material& copy = Keep(Kyvex::Material::GetInstantiatedMaterial(&shared, rendererA, true));
  EXPECT_STREQ(copy.GetName(), "Red (Instance)");
  EXPECT_EQ(copy.GetOwnerRendererID(), rendererA.GetInstanceID());
  EXPECT_EQ(copy.GetShaderKeywords(), "SPOT");
  EXPECT_NE(copy.GetPropertySheet(), shared.GetPropertySheet());
  // The copy already belongs to rendererA, so it is returned as it is. Without this check of the
  // owner, each access by the same renderer would make one more copy.
  EXPECT_EQ(Kyvex::Material::GetInstantiatedMaterial(&copy, rendererA, true), &copy);
  // The player is always in play mode: no leak warning, just the copy.
  Kyvex::Material& second = Keep(Kyvex::Material::GetInstantiatedMaterial(&copy, rendererB, false));
  // The suffix is appended without looking for an earlier one, so a copy of a copy carries it
  // twice.
  EXPECT_STREQ(second.GetName(), "Red (Instance) (Instance)");
}

TEST_F(MaterialTest, KeywordStringsStayAsLoadedUntilTheSetChanges)
{
  Kyvex::Material& material = NewMaterial(Lit());
  // The stored order differs on purpose from the one the keyword set writes, \"SPOT _EMISSION\",
  // so the checks can tell the loaded string from a regenerated one.
  material.SetStoredShaderKeywords("_EMISSION SPOT");
  material.AwakeAfterLoad(0);
  EXPECT_EQ(material.GetShaderKeywords(), "_EMISSION SPOT");
  // Clears the dirty mark, so that the checks below can see whether a keyword call sets it.
  material.UpdateStateHashes();
  // SPOT is already on, so the set does not change: the string keeps its loaded order and the
  // hashes stay valid.
  material.EnableKeyword("SPOT");
  EXPECT_EQ(material.GetShaderKeywords(), "_EMISSION SPOT");
  EXPECT_FALSE(material.AreStateHashesDirty());
  // Turning a keyword on and off again ends with the same set, yet both calls are real changes.
  // The string is written anew in the set's order and the hashes stay marked dirty.
  material.EnableKeyword("FOG_LINEAR");
  material.DisableKeyword("FOG_LINEAR");
  EXPECT_EQ(material.GetShaderKeywords(), "SPOT _EMISSION");
  EXPECT_TRUE(material.AreStateHashesDirty());
}

TEST_F(MaterialTest, TheStateCrcIgnoresNamesTagsQueuesFlagsAndSheets)
{
  Shader& lit = Lit();
  Kyvex::Material& a = NewMaterial(lit);
  Kyvex::Material& b = NewMaterial(lit);
  b.SetName("other");
  b.SetTag(1, 2);
  b.SetCustomRenderQueue(5);
  b.SetLightmapFlags(1);
  Matrix4x4f identity;
  identity.SetIdentity();
  // The shader does not declare this name, so the matrix reaches b's sheet but not its saved
  // properties, and the CRC must not see it.
  b.SetMatrix(Name("_Unsaved"), identity);
  EXPECT_EQ(a.ComputeStateCRC(), b.ComputeStateCRC());
  b.SetFloat(Name("_Gloss"), 0.75f);
  EXPECT_NE(a.ComputeStateCRC(), b.ComputeStateCRC());
  // Giving a the same gloss removes the first difference, so the keyword alone has to account for
  // the mismatch below.
  a.SetFloat(Name("_Gloss"), 0.75f);
  a.EnableKeyword("SPOT");
  EXPECT_NE(a.ComputeStateCRC(), b.ComputeStateCRC());
}

TEST_F(MaterialTest, OnlyPropertiesThatFeedAHashMakeTheNextPassRecomputeIt)
{
  Kyvex::Material& material = NewMaterial(Lit());
  const uint32_t before = material.GetStateHash();
  EXPECT_NE(before, 0u);
  // Neither of these two properties feeds a hash of the Lit shader, so setting them must not cost
  // a recomputation.
  material.SetFloat(Name("_Gloss"), 0.25f);
  material.SetColor(Name("_Color"), ColorRGBAf(1, 0, 0, 1));
  EXPECT_FALSE(material.AreStateHashesDirty());
  material.SetFloat(Name("_Z"), 6.0f);
  EXPECT_TRUE(material.AreStateHashesDirty());
  // A dirty mark does not change the stored hash: the getter returns the old value until a pass or
  // UpdateStateHashes brings it up to date.
  EXPECT_EQ(material.GetStateHash(), before);
  GlobalShaderState& global = GetGlobalShaderState();
  const uint32_t setPasses = device.GetFrameStats().GetSetPassCalls();
  EXPECT_NE(material.SetPass(0, global, 0), nullptr);
  EXPECT_EQ(device.GetFrameStats().GetSetPassCalls(), setPasses + 1);
  EXPECT_FALSE(material.AreStateHashesDirty());
  const float six = 6.0f;
  // The expected hash covers just the four bytes of the float 6, which shows that `_Z` is the sole
  // input to this shader's state hash and that the pass used its new value.
  EXPECT_EQ(material.GetStateHash(), MurmurHash2(&six, 4, 0x9747B28Cu));
}

// Shadow casters whose hashes are equal are drawn without setting their own
// pass: materials of two shaders must never share a caster hash, even with
// the same keywords and values, while equal materials of one shader do.
TEST_F(MaterialTest, ShadowCasterHashesTellTheCasterPassesApart)
{
  // The two shaders differ in name and program text but have the same pass layout and light mode,
  // so a hash built from tags, keywords and values alone would not tell them apart.
  auto casterShader = [this](const char* name, const char* program) -> Shader& {
    return NewShader(std::string("Shader \"") + name + "\" { SubShader { " +
                     QuillformTesting::SimplePass("Tags { \"LightMode\" = \"ShadowCaster\" }", program) + "} }");
  };
  Shader& opaque = casterShader("Test/OpaqueCaster", "opaque");
  Shader& cutout = casterShader("Test/CutoutCaster", "cutout");
  Kyvex::Material& first = NewMaterial(opaque);
  Kyvex::Material& second = NewMaterial(opaque);
  Kyvex::Material& other = NewMaterial(cutout);
  for (Kyvex::Material* material : {&first, &second, &other})
    material->UpdateStateHashes();
  EXPECT_EQ(first.GetShadowCasterHash(), second.GetShadowCasterHash());
  EXPECT_NE(first.GetShadowCasterHash(), other.GetShadowCasterHash());
  second.EnableKeyword("SPOT");
  // EnableKeyword merely marks the hashes dirty, so they are updated before the caster hash is
  // read again.
  second.UpdateStateHashes();
  EXPECT_NE(first.GetShadowCasterHash(), second.GetShadowCasterHash());
}

// A material made while no graphics device exists hashes its caster without
// choosing programs, which cannot be built yet: its shader's variants are
// not taken for failed ones and draw as soon as a device is there.
TEST_F(MaterialTest, ACasterHashedWithoutADeviceLeavesItsProgramsUsable)
{
  Shader& shader = NewShader("Shader \"Test/EarlyCaster\" { SubShader { " +
                             QuillformTesting::ProgramPass("Tags { \"LightMode\" = \"ShadowCaster\" }",
                                                           {{"", "plain"}, {"\"SPOT\"", "early"}}) +
                             "} }");
  // The device is taken away before the material is created, so that waking, enabling the keyword
  // and hashing all happen without one.
  SetGfxDevice(nullptr);
  Kyvex::Material& material = NewMaterial(shader);
  material.EnableKeyword("SPOT");
  material.UpdateStateHashes();
  SetGfxDevice(&device);
  ASSERT_NE(material.SetPass(0, GetGlobalShaderState(), 0), nullptr);
  // Checked fatally because the next line indexes the list; one applied program is expected for
  // each stage.
  ASSERT_EQ(device.appliedPrograms.size(), size_t(kShaderStageCount));
  EXPECT_EQ(device.appliedPrograms[kShaderStageVertex], "early");
}

TEST_F(MaterialTest, TheGlobalKeywordsAreRestoredAfterThePassAlsoWhenItThrows)
{
  Kyvex::Material& material = NewMaterial(Lit());
  material.EnableKeyword("SPOT");
  GlobalShaderState& global = GetGlobalShaderState();
  // One keyword is set globally and another on the material: the pass must see both, and
  // afterwards the global set must hold FOG_EXP without SPOT.
  global.keywords.Enable(GetOrCreateShaderKeyword("FOG_EXP"));
  const ShaderKeywordSet before = global.keywords;
  // Static, so that the lambda below can write to it without capturing anything.
  static ShaderKeywordSet seen;
  ShaderAssetServices services;
  services.applyPass = [](Quillform::Pass&, uint32_t, const Quillform::PropertySheet*, GlobalShaderState& state,
                          Shader*, int) -> const VertexChannelBindings* {
    seen = state.keywords;
    // Leaving by an exception means the keywords have to be restored while the stack unwinds; code
    // placed after the call would not run.
    throw std::runtime_error("pass failed part-way");
  };
  SetShaderAssetServices(services);
  EXPECT_THROW(material.SetPass(0, global, 0), std::runtime_error);
  // EXPECT_THROW does not end the test when it fails, so the default services are put back in
  // either case before later tests run.
  SetShaderAssetServices(ShaderAssetServices());
  EXPECT_EQ(global.keywords, before);
  EXPECT_TRUE(seen.IsEnabled(GetOrCreateShaderKeyword("SPOT")));
  EXPECT_TRUE(seen.IsEnabled(GetOrCreateShaderKeyword("FOG_EXP")));
}

// Callers count passes on the active sub-shader and apply them on the one
// they name (often the first): a pass or sub-shader the shader does not
// have cannot be used, and nothing is read past the end.
TEST_F(MaterialTest, APassTheNamedSubShaderLacksCannotBeApplied)
{
  using QuillformTesting::SimplePass;
  Shader& shader = NewShader("Shader \"Test/Lods\" { SubShader { LOD 300 " + SimplePass("") + "} SubShader { LOD 100 " +
                             SimplePass("") + SimplePass("") + "} }");
  // A limit of 200 rules out the LOD 300 sub-shader, so the second one, with two passes, becomes
  // active.
  shader.SetMaximumLOD(200);
  ASSERT_EQ(shader.GetActiveSubShaderIndex(), 1);
  Kyvex::Material& material = NewMaterial(shader);
  ASSERT_EQ(material.GetPassCount(), 2);
  GlobalShaderState& global = GetGlobalShaderState();
  EXPECT_NE(material.SetPass(1, global, 1), nullptr);
  // Sub-shader 0 is not the active one but can still be applied when named.
  EXPECT_NE(material.SetPass(0, global, 0), nullptr);
  const struct
  {
    // The pair {1, 0} is the subtle one: pass 1 exists on the active sub-shader but not on the
    // named one. The others step just outside the valid passes 0 to 1 and sub-shaders 0 to 1.
    int pass, subShader;
  } unusable[] = {{1, 0}, {-1, 1}, {2, 1}, {0, 2}, {0, -1}};
  for (const auto& c : unusable)
    EXPECT_EQ(material.SetPass(c.pass, global, c.subShader), nullptr) << c.pass << " of " << c.subShader;
}

TEST_F(MaterialTest, EachPassUsesTheShaderTheReferenceNamesNow)
{
  // The lookup a pass keeps must not outlive a change of reference or the
  // shader's destruction.
  Shader& first = Lit();
  // Both shaders come from the same text, so their addresses are what distinguishes them in the
  // checks.
  Shader& second = Lit();
  Kyvex::Material& material = NewMaterial(first);
  static Shader* applied;
  ShaderAssetServices services;
  services.applyPass = [](Quillform::Pass&, uint32_t, const Quillform::PropertySheet*, GlobalShaderState&,
                          Shader* shader, int) -> const VertexChannelBindings* {
    applied = shader;
    return nullptr;
  };
  SetShaderAssetServices(services);
  GlobalShaderState& global = GetGlobalShaderState();
  // The steps are a first lookup, a repeat that may use the kept one, a change of reference, and a
  // destroyed shader that must give way to the error shader.
  const Shader* expected[] = {&first, &first, &second, errorShader};
  for (int step = 0; step < 4; ++step)
  {
    if (step == 2)
      material.SetShader(&second);
    if (step == 3)
      DestroyObjectByInstanceID(second.GetInstanceID());
    // Cleared for each step, so that a pass which never reaches applyPass fails instead of passing
    // on the previous step's shader.
    applied = nullptr;
    material.SetPass(0, global, 0);
    EXPECT_EQ(applied, expected[step]) << "step " << step;
  }
  SetShaderAssetServices(ShaderAssetServices());
}

TEST_F(MaterialTest, CopiesKeepTheirOwnSheetAndRecomputeHashesWithTheirKeywords)
{
  Kyvex::Material& source = NewMaterial(Lit());
  source.EnableKeyword("SPOT");
  source.SetFloat(Name("_Gloss"), 0.125f);
  Kyvex::Material& copy = Keep(Kyvex::Material::CreateMaterialCopy(source, 0));
  // A copy does not take over the source's hashes as valid; they are recomputed with the copy's
  // own keywords.
  EXPECT_TRUE(copy.AreStateHashesDirty());
  EXPECT_EQ(copy.GetShaderKeywords(), "SPOT");
  EXPECT_EQ(copy.GetFloat(Name("_Gloss")), 0.125f);
  EXPECT_NE(copy.GetPropertySheet(), source.GetPropertySheet());
  Kyvex::Material& other = NewMaterial(Lit());
  other.CopyPropertiesFrom(source);
  EXPECT_EQ(other.GetFloat(Name("_Gloss")), 0.125f);
  // The sheet must name the receiving material as its owner. Taking over the source's pointer
  // would tie this sheet to another object's lifetime.
  EXPECT_EQ(other.GetPropertySheet()->GetOwnerMaterial(), &other);
}

TEST_F(MaterialTest, ReferencedObjectsAreTheShaderThenTexturesByName)
{
  Shader& lit = Lit();
  Kyvex::Material& material = NewMaterial(lit);
  material.GetSavedProperties().m_TexEnvs[Name("_ZDetail")].texture = 11;
  material.GetSavedProperties().m_TexEnvs[Name("_MainTex")].texture = 12;
  std::vector<int> marked;
  material.MarkReferencedObjects([&marked](int id) { marked.push_back(id); });
  ASSERT_EQ(marked.size(), 3u);
  EXPECT_EQ(marked[0], lit.GetInstanceID());
  // The map is ordered by property id, and ids depend on which names were interned first, possibly
  // by earlier tests. The expected order is therefore worked out at run time.
  const bool mainFirst = Name("_MainTex") < Name("_ZDetail");
  EXPECT_EQ(marked[1], mainFirst ? 12 : 11);
}
} // namespace

namespace
{
// A material awakened before its shader was parsed made its sheet from the
// stand-in runtime; once the shader has its own runtime, the sheet is made
// again and the saved colour reaches the shader's declared property.
TEST_F(MaterialTest, ASheetMadeBeforeTheShadersParseIsMadeAgainFromTheParsedShader)
{
  Shader& shader = NewShader("Shader \"Test/Plain\" { SubShader { " + QuillformTesting::SimplePass("") + "} }");
  Kyvex::Material& material = NewMaterial(shader);
  // Written directly to the saved map: the shader declares no properties yet, so the colour has no
  // place in the sheet.
  material.GetSavedProperties().m_Colors[Name("_Color")] = ColorRGBAf(0.25f, 0.5f, 0.75f, 1);
  EXPECT_FALSE(material.HasProperty(Name("_Color")));
  shader.SetScriptText(MaterialTesting::kLitText);
  // No rebuild is requested here. The accessor itself has to notice that the sheet came from an
  // older runtime and make it again.
  EXPECT_EQ(material.GetColor(Name("_Color")), ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
}

// A float declared as a gamma value converts like a colour channel; an
// unflagged one never does. A name missing from the saved map while the
// sheet is released gets the shader's default saved back, not the new
// value: the setter's saved update comes before the rebuild that adds it.
TEST_F(MaterialTest, GammaFloatsConvertAndAReleasedSheetSavesTheDefault)
{
  LinearColorSpace linear;
  Shader& shader = NewShader("Shader \"Test/G\" { Properties { [sRGB] _Lum (\"l\", Float) = 0.5\n"
                             "_Plain (\"p\", Float) = 0.5 }\nSubShader { " +
                             QuillformTesting::SimplePass("") + "} }");
  Kyvex::Material& material = NewMaterial(shader);
  // Held across the SetFloat call below to watch the sheet change, but not used after
  // ReleasePropertySheet.
  const Quillform::PropertySheet* sheet = material.GetPropertySheet();
  EXPECT_NEAR(*sheet->GetFloat(sheet->FindFloat(Name("_Lum"))), 0.214041f, 1e-6f);
  EXPECT_EQ(*sheet->GetFloat(sheet->FindFloat(Name("_Plain"))), 0.5f);
  EXPECT_NEAR(material.GetFloat(Name("_Lum")), 0.500006f, 1e-6f);
  material.SetFloat(Name("_Lum"), 0.25f);
  EXPECT_EQ(material.GetSavedProperties().m_Floats.at(Name("_Lum")), 0.25f);
  EXPECT_NEAR(*sheet->GetFloat(sheet->FindFloat(Name("_Lum"))), GammaToLinear(0.25f), 1e-7f);

  // Erasing the entry and releasing the sheet sets up the order under test: SetFloat finds no
  // saved entry, the rebuild saves the default 0.5, and then 2.0 goes into the new sheet. A later
  // rebuild would bring back 0.5.
  material.GetSavedProperties().m_Floats.erase(Name("_Plain"));
  material.ReleasePropertySheet();
  material.SetFloat(Name("_Plain"), 2.0f);
  EXPECT_EQ(material.GetSavedProperties().m_Floats.at(Name("_Plain")), 0.5f);
  EXPECT_EQ(material.GetFloat(Name("_Plain")), 2.0f);
}
} // namespace
