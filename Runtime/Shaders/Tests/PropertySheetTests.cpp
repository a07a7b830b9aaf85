/*
 * Checks that a property sheet stores and finds floats, vectors and textures by name, and that
 * texture environments keep their companion vectors and bindings right. A value is reached in two
 * steps: a name index is looked up to an offset, and the offset is then turned into a pointer. The
 * first fixture makes a fresh sheet per test and gives it up afterwards. The tests that need
 * built-in textures or default texture IDs run on the runtime shader fixture and make their own
 * sheets or environments.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/Tests/RuntimeTestSupport.h"
#include "Runtime/Shaders/Tests/ShaderAssetTestSupport.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
using Quillform::PropertySheet;
using Quillform::TexEnv;

// A texture of a given dimension and size, never uploaded.
class SheetTestTexture : public Texture
{
public:
  // Width and height must not be zero, because the constructor body divides by both.
  SheetTestTexture(int dimension, int width, int height)
      : Texture(kMemBaseObject, 0), m_Dimension(dimension), m_Width(width), m_Height(height)
  {
    // The float numerator keeps this from being an integer division: 16 by 8 gives 0.0625 and
    // 0.125, where integers would give 0 and 0.
    SetTexelSize(1.0f / width, 1.0f / height);
  }
  int GetDimension() const override { return m_Dimension; }
  bool ExtractImage(ImageRef&, int) const override { return false; }
  int GetDataWidth() const override { return m_Width; }
  int GetDataHeight() const override { return m_Height; }
  void UnloadFromGfxDevice(bool) override {}
  void UploadToGfxDevice() override {}

private:
  int m_Dimension, m_Width, m_Height;
};

class PropertySheetTest : public ::testing::Test
{
protected:
  void SetUp() override { sheet = new PropertySheet; }
  // Sheets made with new in these tests are given up through Release and not deleted directly.
  void TearDown() override { sheet->Release(); }
  // Creates the index if the name is new, so even "_Missing" gets a real index and a result of -1
  // comes from the sheet, not from the name.
  static int32_t Name(const std::string& name) { return FastPropertyName::GetOrCreateIndex(name.c_str()); }
  // The offset goes on unchecked, so the name must already be a vector in the sheet.
  const float* Vector(const std::string& name) const { return sheet->GetVector(sheet->FindVector(Name(name))); }

  PropertySheet* sheet = nullptr;
};

TEST_F(PropertySheetTest, KindsStayContiguousAndOffsetsStay)
{
  const float vector[4] = {1, 2, 3, 4};
  sheet->SetFloat(Name("_A"), 1);
  sheet->SetVector(Name("_V"), vector);
  // Taken before the second float goes in, so that the check further down can show the value did
  // not move.
  const int vectorOffset = sheet->FindVector(Name("_V"));
  sheet->SetFloat(Name("_B"), 2);
  // Floats come before vectors. The order was _A, _V; adding _B puts it at 1 and pushes _V from 1
  // to 2. Only the entry index shifts, while the value offset stays.
  EXPECT_EQ(sheet->FindProperty(Name("_B")), 1);
  EXPECT_EQ(sheet->FindProperty(Name("_V")), 2);
  EXPECT_EQ(sheet->FindVector(Name("_V")), vectorOffset);
  EXPECT_EQ(sheet->GetVector(vectorOffset)[3], 4);
  EXPECT_EQ(*sheet->GetFloat(sheet->FindFloat(Name("_B"))), 2);
  EXPECT_EQ(sheet->FindFloat(Name("_Missing")), -1);
  EXPECT_EQ(sheet->FindVector(Name("_A")), -1); // a float is no vector
}

// A name may live in several kinds, and a kind may hold it twice (a shader
// declaring a texture twice): lookups find the first entry, kinds in order,
// in the sheet and in its copy alike.
TEST_F(PropertySheetTest, LookupsFindTheFirstEntryInKindOrder)
{
  const float vector[4] = {1, 2, 3, 4};
  sheet->SetVector(Name("_Both"), vector);
  sheet->SetFloat(Name("_Both"), 5);
  // Adding does not look for an existing entry, so the same name yields two different offsets. The
  // test never deletes the environments; they are left to the sheet.
  const int firstTexture = sheet->AddTextureProperty(Name("_Twice"), new TexEnv);
  const int secondTexture = sheet->AddTextureProperty(Name("_Twice"), new TexEnv);
  ASSERT_NE(firstTexture, secondTexture);
  // Offsets taken from the original are compared with those of the copy below, so copying has to
  // keep the order and the offsets of the entries.
  PropertySheet* copy = new PropertySheet(*sheet);
  for (const PropertySheet* s : {static_cast<const PropertySheet*>(sheet), static_cast<const PropertySheet*>(copy)})
  {
    EXPECT_EQ(s->FindProperty(Name("_Both")), 0); // the float, though the vector came first
    EXPECT_EQ(s->GetVector(s->FindVector(Name("_Both")))[3], 4);
    EXPECT_EQ(s->FindTexture(Name("_Twice")), firstTexture);
    EXPECT_EQ(s->FindProperty(Name("_Twice")), s->KindBegin(PropertySheet::kTexture));
    EXPECT_EQ(s->FindProperty(Name("_Nowhere")), -1);
  }
  copy->Release();
}

TEST_F(PropertySheetTest, ANewTextureBringsItsThreeFlaggedVectors)
{
  sheet->GetOrCreateTexEnv(Name("_MainTex"));
  const float scaleOffset[4] = {1, 1, 0, 0}, texel[4] = {1, 1, 1, 1}, hdr[4] = {1, 0.01f, 0, 0};
  // Compares 16 bytes, which is four floats bit for bit, so a negative zero would fail where a
  // float comparison would pass.
  EXPECT_EQ(std::memcmp(Vector("_MainTex_ST"), scaleOffset, 16), 0);
  EXPECT_EQ(std::memcmp(Vector("_MainTex_TexelSize"), texel, 16), 0);
  EXPECT_EQ(std::memcmp(Vector("_MainTex_HDR"), hdr, 16), 0);
  // The flags must equal this one value, so an additional flag on a companion vector fails too.
  for (const char* suffix : {"_ST", "_TexelSize", "_HDR"})
    EXPECT_EQ(sheet->GetFlags(sheet->FindProperty(Name(std::string("_MainTex") + suffix))),
              PropertySheet::kFlagTextureVector)
        << suffix;
  // One texture entry and its three vectors.
  EXPECT_EQ(sheet->GetEntryCount(), 4);
}

TEST_F(PropertySheetTest, ScalesAndOffsetsSnapAndScaleWithTheUsableArea)
{
  TexEnv env;
  // 1.0000005 is a different float from 1, as the steps just above 1 are about 0.00000012, so the
  // exact comparison holds only if the setter snapped the value. 1.1 is too far away and stays.
  env.SetScale(1.0000005f, 1.0f);
  EXPECT_EQ(env.scale[0], 1.0f);
  env.SetScale(1.1f, 1.0f);
  EXPECT_EQ(env.scale[0], 1.1f);
  env.SetOffset(1e-7f, 0.0f);
  EXPECT_EQ(env.offset[0], 0.0f);

  const int32_t name = Name("_MainTex");
  // The last two arguments are the usable part of the texture: half the width and the full height.
  sheet->SetTextureFromID(name, 7, 8, 8, 0.125f, 0.125f, 0.5f, 1.0f);
  sheet->SetTextureScale(name, 2, 3);
  // The scale is multiplied by the usable part: 2 * 0.5 = 1 and 3 * 1 = 3. The offset below goes
  // in as given, 0.25 and not 0.125.
  EXPECT_EQ(Vector("_MainTex_ST")[0], 1.0f);
  EXPECT_EQ(Vector("_MainTex_ST")[1], 3.0f);
  sheet->SetTextureOffset(name, 0.25f, 0.5f);
  EXPECT_EQ(Vector("_MainTex_ST")[2], 0.25f);
  // The third component holds the width in texels, here the 8 passed in above.
  EXPECT_EQ(Vector("_MainTex_TexelSize")[2], 8.0f);
}

TEST_F(PropertySheetTest, ACopyOwnsItsEnvironments)
{
  const int32_t name = Name("_MainTex");
  sheet->SetTextureFromID(name, 7, 8, 8, 0.125f, 0.125f, 1, 1);
  // Only compared, never used: a new copy has no owner, CopyFrom takes the source's.
  auto* owner = reinterpret_cast<Kyvex::Material*>(sheet);
  sheet->SetOwnerMaterial(owner);
  auto* copy = new PropertySheet(*sheet);
  EXPECT_EQ(copy->GetOwnerMaterial(), nullptr);
  TexEnv* original = sheet->GetTexEnv(sheet->FindTexture(name));
  TexEnv* copied = copy->GetTexEnv(copy->FindTexture(name));
  // A shared environment could name only one sheet as its owner, so the copy needs a separate
  // object that points back to the copy.
  EXPECT_NE(original, copied);
  EXPECT_EQ(copied->owner, copy);
  EXPECT_EQ(copied->assignedTexture, 7u);
  copy->CopyFrom(*sheet); // the previous environments are freed, not leaked
  EXPECT_EQ(copy->GetTexEnv(copy->FindTexture(name))->owner, copy);
  EXPECT_EQ(copy->GetOwnerMaterial(), owner);
  // The owner is really the sheet under another type, so it is taken out of both sheets before
  // either is released.
  sheet->SetOwnerMaterial(nullptr);
  copy->SetOwnerMaterial(nullptr);
  copy->Release();
}

class PropertySheetDeviceTest : public QuillformTesting::RuntimeShaderTest
{
};

TEST_F(PropertySheetDeviceTest, ADefaultNameGivesTheBuiltinTexture)
{
  int white = -1;
  // Fatal on failure, because the index would still be -1 and is used for access right below.
  ASSERT_TRUE(FindBuiltinTexEnv("white", white));
  device.GetBuiltinParamValues().TexEnv(white).textureID = 42;
  PropertySheet* sheet = new PropertySheet;
  auto* env = new TexEnv;
  env->defaultTextureName = FastPropertyName::GetOrCreateIndex("white");
  sheet->AddTextureProperty(FastPropertyName::GetOrCreateIndex("_Detail"), env);
  // Nothing is assigned here, so the effective texture has to come from the default name. The slot
  // is read from the environment only after it has joined the sheet.
  env->SetTextureInfo(0, 0, nullptr, env->valueSlot);
  EXPECT_EQ(env->effectiveTexture, 42u);
  sheet->Release();
  // Keeps the made-up ID 42 from staying in the built-in values after the test.
  device.GetBuiltinParamValues().TexEnv(white).textureID = 0;
}

// A binding of nothing takes the default texture of the property's dimension
// and records a 2D binding; a bound texture is handed over as it is.
TEST_F(PropertySheetDeviceTest, PreparingABindingFillsInTheDefaultTexture)
{
  // The 3D case also has ID 0 and gets a default texture, yet its binding stays 3D. Only the cases
  // bound as "none" or "any" end as 2D.
  const struct
  {
    int expected, bound;
    TextureID assigned;
    TextureID texture;
    int boundAfter;
  } cases[] = {
      {Quillform::kTexDimCube, Quillform::kTexDimNone, 0, Quillform::GetDefaultTextureIDForDimension(Quillform::kTexDimCube),
       Quillform::kTexDim2D},
      {Quillform::kTexDimAnyDimension, Quillform::kTexDimAnyDimension, 0,
       Quillform::GetDefaultTextureIDForDimension(Quillform::kTexDimAnyDimension), Quillform::kTexDim2D},
      {::kTexDim3D, ::kTexDim3D, 0, Quillform::GetDefaultTextureIDForDimension(::kTexDim3D),
       ::kTexDim3D},
      {Quillform::kTexDimCube, Quillform::kTexDimCube, 9, 9, Quillform::kTexDimCube},
  };
  for (const auto& c : cases)
  {
    TexEnv env;
    env.expectedDimension = c.expected;
    // This environment is on the stack and belongs to no sheet, so -1 stands where the sheet's
    // test passes a value slot.
    env.SetTextureInfo(c.assigned, c.bound, nullptr, -1);
    // Zeroed first, so unit 3 and sampler 1 can only come from the call.
    GfxTextureBinding binding{};
    env.PrepareTextureID(3, 1, binding);
    EXPECT_EQ(binding.textureUnit, 3);
    EXPECT_EQ(binding.samplerIndex, 1);
    EXPECT_EQ(binding.textureID, c.texture) << c.expected;
    EXPECT_EQ(env.boundDimension, c.boundAfter) << c.expected;
  }
}

TEST_F(PropertySheetDeviceTest, A2DTextureOnACubePropertyLogsBothMessagesAndBinds)
{
  // Has to exist before the texture is set, since messages are recorded only while this object
  // lives.
  LoggedMessages log;
  PropertySheet* sheet = new PropertySheet;
  const int32_t name = FastPropertyName::GetOrCreateIndex("_Cube");
  auto* env = new TexEnv;
  env->expectedDimension = Quillform::kTexDimCube;
  sheet->AddTextureProperty(name, env);
  // Lives on the stack, so the sheet that receives its address is released before the test ends.
  SheetTestTexture texture(Quillform::kTexDim2D, 16, 8);
  sheet->SetTexture(name, &texture);
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[0].text, "Error assigning 2D texture to cubemap texture property: Dimensions must match");
  EXPECT_EQ(log.entries[1].text,
            "Error assigning 2D texture to cubemap texture property '_Cube': Dimensions must match");
  // The mismatch is only reported: the texture is assigned all the same, and the texel size vector
  // takes its width of 16.
  EXPECT_EQ(env->assignedTexture, texture.GetTextureID());
  EXPECT_EQ(sheet->GetVector(sheet->FindVector(FastPropertyName::GetOrCreateIndex("_Cube_TexelSize")))[2], 16.0f);
  sheet->Release();
}
} // namespace
