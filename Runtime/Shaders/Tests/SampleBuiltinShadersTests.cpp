// The built-in resources and the sample's script mapper are stored with the
// classes' real layouts, and the built-in shaders' texts are Quillform that
// the parser accepts.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Runtime/Shaders/Quillform/ParseShaderText.h"
#include "Runtime/Shaders/Tests/ShaderAssetTestSupport.h"
#include "Tools/DataBuilder/DataDescription.h"
#include "Tools/DataBuilder/Testing/BuiltinResources.h"

namespace
{
// Builds serialized files in memory from their descriptions, opens them and reads single objects
// back. Opened files are kept until teardown, so a reference from Open can be used throughout the
// test.
class SampleBuiltinShadersTest : public ShaderAssetTest
{
protected:
  // The files go first; the base class then destroys the objects that were read from them and
  // resets the shared state.
  void TearDown() override
  {
    for (SerializedFile* file : m_Files)
      file->Release();
    ShaderAssetTest::TearDown();
  }

  // The built-in resources file or, for any other name, the sample
  // description's file of that name, built and opened.
  SerializedFile& Open(const std::string& name)
  {
    // Stays empty if no described file has the requested name; only the check on opening at the
    // end can then report it.
    std::vector<UInt8> bytes;
    std::string error;
    // The default font, the GUI skin and the generated textures are no
    // shader's business here: their lines write nothing.
    DataBuildContext context = BuiltinResourcesContext();
    // The replaced writers that return a result report success, so skipping these lines does not
    // count as a build error.
    context.writeFont = [](const DescribedFont&, const std::string&, SerializedFileWriter&, std::string&) {
      return true;
    };
    context.writeSkin = [](const DescribedSkin&, SerializedFileWriter&) {};
    context.writePixels = [](const DescribedPixels&, SerializedFileWriter&, std::string&) { return true; };
    if (name == "kyvex default resources")
    {
      // Non-fatal checks are used in this function because GoogleTest's fatal ones need a function
      // that returns void.
      EXPECT_TRUE(BuildDescribedFile(BuiltinResourcesFile(), bytes, error, context)) << error;
    }
    else
    {
      // The whole description is parsed on each call, but only the file with the matching name is
      // built.
      DataDescription description;
      EXPECT_TRUE(ParseDataDescription(SampleDescription(), description, error)) << error;
      for (const DescribedFile& described : description.files)
        if (described.name == name)
        {
          EXPECT_TRUE(BuildDescribedFile(described, bytes, error, context)) << error;
        }
    }
    SerializedFile* file = new SerializedFile();
    // Recorded before opening, so the file is released at teardown even if opening it fails.
    m_Files.push_back(file);
    // The bytes are local to this function while the file lives on, so the reader must hold its
    // own data.
    EXPECT_EQ(file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(bytes), 0), kSerializedFileOpened);
    return *file;
  }

  // The sample description's text (its managers name the built-in shaders).
  static std::string SampleDescription()
  {
    // A file that cannot be read gives an empty text and no error here. It shows up later, when
    // entries expected in the text are not found.
    std::ifstream stream(BuildTreePath(KYVEX_SAMPLE_DESCRIPTION));
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
  }

  // Reads an object of class T; expects the stored tree to equal the running one.
  template<class T>
  T& Read(SerializedFile& file, SInt64 localIdentifier)
  {
    T& object = New<T>();
    ObjectTransferTarget target(object);
    const TypeTree* stored = nullptr;
    // Starts as true so that the read has to clear it. A call that left it untouched would fail
    // the check below instead of passing unnoticed.
    bool safeRead = true;
    file.ReadObjectData(localIdentifier, 0, true, &stored, &safeRead, target);
    EXPECT_FALSE(safeRead) << "the stored layout differs from the running one";
    TypeTree running;
    object.BuildTypeTree(running, 0);
    // If the file hands out no stored tree, the comparison is skipped and the flag check above is
    // the only test of the layout.
    if (stored != nullptr)
    {
      // Compares the trees as lists of text lines, so a failure prints the fields that differ.
      EXPECT_EQ(DescribeTypeTree(*stored), DescribeTypeTree(running));
    }
    return object;
  }

private:
  // Each file added by Open, released in TearDown.
  std::vector<SerializedFile*> m_Files;
};

TEST_F(SampleBuiltinShadersTest, TheBuiltinShadersAreStoredAsShadersAndParse)
{
  SerializedFile& resources = Open("kyvex default resources");
  struct Case
  {
    SInt64 localIdentifier;
    const char* resourceName;
    const char* shaderName;
    size_t passes;
  };
  // The clear shader has a pass per combination of the three clear flags.
  const Case cases[] = {{17, kErrorShaderResourceName, "Hidden/InternalErrorShader", 1},
                        {68, kClearShaderResourceName, "Hidden/InternalClear", 8}};
  for (const Case& c : cases)
  {
    // Adds the resource name to every failure in this round of the loop, which would otherwise not
    // show the case it belongs to.
    SCOPED_TRACE(c.resourceName);
    Shader& shader = Read<Shader>(resources, c.localIdentifier);
    // The object is named after its resource, while the name used to look a shader up is declared
    // in its text and is checked on the parsed result.
    EXPECT_STREQ(shader.NamedObject::GetName(), c.resourceName);
    EXPECT_TRUE(shader.IsShaderBaked());
    Quillform::ShaderErrors errors;
    int result = -1;
    // The text goes straight to the real parser. The fixture's own parse service only knows texts
    // registered with a recipe and would return null for this one.
    Quillform::ParsedShader* parsed = Quillform::ParseShaderText(
        shader.GetScript().data(), shader.GetScript().size(), {11, {"gles3", "gles"}}, errors, &result);
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->name, c.shaderName);
    // Fatal, because the first sub-shader is accessed next.
    ASSERT_EQ(parsed->subShaders.size(), 1u);
    EXPECT_EQ(parsed->subShaders[0]->passes.size(), c.passes);
    // The parsed tree belongs to the caller and is not tracked by the fixture, so it is destroyed
    // by hand in each round.
    Quillform::DestroyParsedShader(parsed);
  }
}

// The shaders rendering finds by name: parsed, with their sub-shaders,
// passes, properties and "RenderType" tags, and named in the script mapper
// by their place in the resources file (external file 1).
TEST_F(SampleBuiltinShadersTest, TheRenderingShadersParseWithTheirPassesAndAreMappedByName)
{
  SerializedFile& resources = Open("kyvex default resources");
  struct Case
  {
    SInt64 localIdentifier;
    const char* resourceName;
    const char* shaderName;
    // Works both ways: true demands an entry in the sample's script mapper, false demands that
    // there is none.
    bool mapped;
    // The length is the number of sub-shaders: {1, 1, 1} means three with one pass each, {2} means
    // one with two passes.
    std::vector<size_t> passes;  // per sub-shader
    // Names that must be declared. Further properties in the shader are accepted, and an empty
    // list checks nothing.
    std::vector<std::string> properties;
  };
  const Case cases[] = {
      {66, "Internal-BlitCopy.shader", "Hidden/BlitCopy", true, {1}, {"_MainTex"}},
      {62, "Camera-DepthNormalTexture.shader", "Hidden/Camera-DepthNormalTexture", true, {1, 1, 1}, {}},
      {65, "Internal-CombineDepthNormals.shader", "Hidden/Internal-CombineDepthNormals", true, {1}, {}},
      {102, "Internal-Flare.shader", "Hidden/Internal-Flare", true, {1}, {}},
      {105, "Internal-Halo.shader", "Hidden/Internal-Halo", true, {1}, {}},
      {9002, "Internal-GUITexture.shader", "Hidden/Internal-GUITexture", false, {1}, {"_MainTex"}},
      {10101, "Font.shader", "GUI/Text Shader", false, {1}, {"_MainTex", "_Color"}},
      {10753, "Sprites-Default.shader", "Sprites/Default", false, {1}, {"_MainTex", "_AlphaTex", "_AlphaSplitEnabled"}},
      {10770, "UI-Default.shader", "UI/Default", true, {1},
       {"_MainTex", "_StencilCompare", "_StencilRef", "_StencilPass", "_StencilWriteMask", "_StencilReadMask",
        "_ColorWriteMask", "_AlphaClip"}},
      {30001, "CubeBlend.shader", "Hidden/CubeBlend", true, {1}, {"_TexA", "_TexB", "_value", "_Level"}},
      {30002, "CubeCopy.shader", "Hidden/CubeCopy", true, {1}, {"_MainTex", "_Level"}},
      {30003, "CubeBlur.shader", "Hidden/CubeBlur", true, {1}, {"_MainTex", "_Texel", "_Scale", "_Radius", "_Level"}},
      {30004, "Internal-DeferredShading.shader", "Hidden/Internal-DeferredShading", false, {2},
       {"_LightTexture0", "_LightTextureB0", "_ShadowMapTexture", "_SrcBlend", "_DstBlend"}},
      {30005, "Internal-DeferredReflections.shader", "Hidden/Internal-DeferredReflections", false, {2},
       {"_SrcBlend", "_DstBlend"}},
      {30006, "Internal-PrePassLighting.shader", "Hidden/Internal-PrePassLighting", false, {2},
       {"_LightTexture0", "_LightTextureB0", "_ShadowMapTexture", "_SrcBlend", "_DstBlend"}},
  };
  // Read once before the loop, as each case searches the same text.
  const std::string sample = SampleDescription();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.resourceName);
    Shader& shader = Read<Shader>(resources, c.localIdentifier);
    EXPECT_STREQ(shader.NamedObject::GetName(), c.resourceName);
    Quillform::ShaderErrors errors;
    int result = -1;
    Quillform::ParsedShader* parsed = Quillform::ParseShaderText(
        shader.GetScript().data(), shader.GetScript().size(), {11, {"gles3", "gles"}}, errors, &result);
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->name, c.shaderName);
    // Fatal, so that the loop below cannot index past the parsed sub-shaders.
    ASSERT_EQ(parsed->subShaders.size(), c.passes.size());
    for (size_t i = 0; i < c.passes.size(); ++i)
      EXPECT_EQ(parsed->subShaders[i]->passes.size(), c.passes[i]);
    for (const std::string& property : c.properties)
      EXPECT_TRUE(std::any_of(parsed->properties.begin(), parsed->properties.end(),
                              [&](const Quillform::ParsedProperty& declared) { return declared.name == property; }))
          << property;
    Quillform::DestroyParsedShader(parsed);
    // For the first case this gives { 1 66 "Hidden/BlitCopy" }. Spacing and quotes must match the
    // description exactly, since it is searched as plain text.
    const std::string entry = "{ 1 " + std::to_string(c.localIdentifier) + " \"" + c.shaderName + "\" }";
    EXPECT_EQ(sample.find(entry) != std::string::npos, c.mapped) << entry;
  }
}

// The graphics settings name the deferred lighting, reflections and
// pre-pass lighting shaders of the resources file, whose programs read the
// values the deferred loops set.
TEST_F(SampleBuiltinShadersTest, TheGraphicsSettingsNameTheDeferredShaders)
{
  const std::string description = SampleDescription();
  SerializedFile& resources = Open("kyvex default resources");
  struct Case
  {
    const char* setting;
    SInt64 localIdentifier;
    std::vector<std::string> reads;
  };
  // The names shared by the deferred lighting and pre-pass lighting shaders. The first adds seven
  // to these eight, the second only the normals texture.
  const std::vector<std::string> light = {"_LightPos", "_LightDir", "_LightColor", "_LightTexture0", "_LightTextureB0",
                                          "_ShadowMapTexture", "_CameraDepthTexture", "_LightAsQuad"};
  std::vector<std::string> deferred = light;
  deferred.insert(deferred.end(), {"_CameraGBufferTexture0", "_CameraGBufferTexture1", "_CameraGBufferTexture2",
                                   "_StencilNonBackground", "_LightBuffer", "_SrcBlend", "_DstBlend"});
  std::vector<std::string> prePass = light;
  prePass.push_back("_CameraNormalsTexture");
  const Case cases[] = {{"m_Deferred", 30004, deferred},
                        {"m_DeferredReflections", 30005, {"_CameraReflectionsTexture", "_StencilNonBackground"}},
                        {"m_LegacyDeferred", 30006, prePass}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.setting);
    // The first case gives "BuiltinShaderSettings m_Deferred 1 1 30004". The line break at the end
    // belongs to the search, so a longer number that merely starts with 30004 does not match.
    const std::string entry =
        std::string("BuiltinShaderSettings ") + c.setting + " 1 1 " + std::to_string(c.localIdentifier) + "\n";
    EXPECT_NE(description.find(entry), std::string::npos) << entry;
    // The shader object is tracked by the fixture and lives until teardown, so the reference to
    // its text stays valid through the loop.
    const std::string& script = Read<Shader>(resources, c.localIdentifier).GetScript();
    // A plain text search: it shows that the name occurs in the source, also as part of a longer
    // name, and says nothing about how it is used.
    for (const std::string& name : c.reads)
      EXPECT_NE(script.find(name), std::string::npos) << name;
  }
}

// The depth-normals shader draws objects by their "RenderType".
TEST_F(SampleBuiltinShadersTest, TheDepthNormalsSubShadersAreChosenByRenderType)
{
  Shader& shader = Read<Shader>(Open("kyvex default resources"), 62);
  Quillform::ShaderErrors errors;
  int result = -1;
  Quillform::ParsedShader* parsed = Quillform::ParseShaderText(shader.GetScript().data(), shader.GetScript().size(),
                                                               {11, {"gles3", "gles"}}, errors, &result);
  ASSERT_NE(parsed, nullptr);
  // Tags and their values are both stored as IDs, so the key is turned into an ID for the lookup
  // and the value found is turned back into a name.
  const int32_t renderType = Quillform::GetShaderTagID("RenderType");
  std::vector<std::string> values;
  for (const Quillform::ParsedSubShader* subShader : parsed->subShaders)
  {
    const auto found = subShader->tags.find(renderType);
    // Fatal, because the iterator is dereferenced next; a sub-shader without the tag ends the test
    // here.
    ASSERT_NE(found, subShader->tags.end());
    values.push_back(Quillform::GetShaderTagName(found->second));
  }
  // Compares the order as well as the values, so moving a sub-shader within the file fails.
  EXPECT_EQ(values, (std::vector<std::string>{"Opaque", "TransparentCutout", "Transparent"}));
  Quillform::DestroyParsedShader(parsed);
}

// The default sprite material uses the sprite shader with its textures and
// the alpha-split switch.
TEST_F(SampleBuiltinShadersTest, TheDefaultSpriteMaterialHoldsTheSpriteProperties)
{
  Kyvex::Material& material = Read<Kyvex::Material>(Open("kyvex default resources"), 10754);
  EXPECT_STREQ(material.GetName(), "Sprites-Default.mat");
  const KyvexPropertySheet& saved = material.GetSavedProperties();
  // Only the number of saved entries of each kind is checked: two textures, one float and one
  // color. Their names and values are not.
  EXPECT_EQ(saved.m_TexEnvs.size(), 2u);
  EXPECT_EQ(saved.m_Floats.size(), 1u);
  EXPECT_EQ(saved.m_Colors.size(), 1u);
}

TEST_F(SampleBuiltinShadersTest, TheScriptMapperIsStoredWithItsLayout)
{
  // The mapper comes from the sample's main data file, not from the resources file that holds the
  // shaders.
  ScriptMapper& mapper = Read<ScriptMapper>(Open("mainData"), 25);
  EXPECT_FALSE(mapper.GetPreloadShaders());
  // A lookup tries the name and then its renamed form, so null means that "Legacy Shaders/Diffuse"
  // is not found either.
  EXPECT_EQ(mapper.FindShader("Diffuse"), nullptr);
}
} // namespace
