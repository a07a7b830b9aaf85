/*
 * Builds what the procedural-texture tests run on: package bytes, a new system, and materials and
 * pictures made in code. SetUp stores the package in an archive, and MakeMaterial then points each
 * material at that archive and awakes it. Work started this way advances only as RunUntilIdle
 * pumps the system, so a test pumps first and then reads the recorded uploads. TearDown pumps once
 * more before the base fixture goes down.
 */
#include "Runtime/Textures/Procedural/Tests/SubstanceTestSupport.h"

#include <chrono>

#include "Kits/Procedural/Procedural.h"
#include "Runtime/Foundation/Threads/Thread.h"

using namespace ProceduralPackage;

std::vector<uint8_t> SamplePackage()
{
  Prototype tiles{"tiles",
                  {{kSampleOutputSize, Substance_IType_Integer2, "$outputsize", Value::Ints(2, 2)},
                   {kSampleRandomSeed, Substance_IType_Integer, "$randomseed", Value::Ints(3)},
                   {kSampleTint, Substance_IType_Float4, "tint", Value::Floats(0.2f, 0.4f, 0.6f, 1)},
                   {kSamplePicture, Substance_IType_Image, "picture", {}}},
                  {}};
  // The tint drives only the solid output and the picture only the image output; MakeMaterial
  // repeats these links in the inputs' altered lists, so the two must change together.
  tiles.outputs = {
      {kSampleChecker, "checker", Generator::Checker, {Constant(0, 0, 0, 1), Constant(1, 1, 1, 1), Constant(2, 2)}},
      {kSampleImage, "image", Generator::Image, {Bound(kSamplePicture), Constant(0), Constant(0)}},
      {kSampleSolid, "solid", Generator::Solid, {Bound(kSampleTint), Constant(0), Constant(0)}}};
  return WritePackage(Package{{tiles}});
}

void SubstanceTest::SetUp()
{
  ProceduralTest::SetUp();
  // Dropping the old system first gives each test its own; the pointer is fetched only after
  // Create, since an earlier one would refer to the destroyed system.
  SubstanceSystem::Destroy();
  SubstanceSystem::Create();
  system = GetSubstanceSystem();
  archive = &New<SubstanceArchive>();
  archive->GetPackageData()->packageData = SamplePackage();
}

void SubstanceTest::TearDown()
{
  // A system still busy after the time limit fails the test here, but the expectation does not
  // return, so the base teardown still runs.
  EXPECT_TRUE(RunUntilIdle());
  ProceduralTest::TearDown();
}

namespace
{
SubstanceInput SampleInput(const char* name, uint32_t uid, int internalType, std::set<uint32_t> altered)
{
  SubstanceInput input;
  input.name = name;
  input.internalIdentifier = uid;
  input.internalType = internalType;
  // Image inputs get the texture type; the others get 1 whatever their component count, so the
  // integer pair, the seed and the four-float tint share it.
  input.type = internalType == Substance_IType_Image ? kSubstanceInputTypeTexture : 1;
  input.alteredTexturesUID = std::move(altered);
  return input;
}
} // namespace

ProceduralMaterial& SubstanceTest::MakeMaterial(int loadingBehavior, uint32_t flags, std::vector<uint32_t> outputs,
                                                Texture2D* picture)
{
  ProceduralMaterial& material = New<ProceduralMaterial>();
  material.SetName("Sample");
  material.SetSubstancePackage(PPtr<SubstanceArchive>(archive));
  for (uint32_t uid : outputs)
  {
    ProceduralTexture& texture = New<ProceduralTexture>();
    SubstanceOutputInfo& info = texture.GetOutputInfo();
    info.textureInstanceID = texture.GetInstanceID(); // as its awake would, without a placeholder upload
    info.storedUID = uid;
    info.format = 1;
    info.alphaSourceIsGrayscale = false;
    texture.UpdateTextureFormat();
    // Textures keep the order of the outputs argument, which is the index TextureOf takes: with
    // the default outputs, 0 is the checker and 1 the image.
    material.GetTextures().push_back(PPtr<ProceduralTexture>(&texture));
  }
  SubstanceMaterialData& data = material.GetSubstanceData();
  data.m_PrototypeName = "tiles";
  data.m_LoadingBehavior = loadingBehavior;
  data.m_Flags = flags;
  // The order matters: the lines below reach the output size as input 0 and the picture as input
  // 3.
  data.m_Inputs = {SampleInput("$outputsize", kSampleOutputSize, Substance_IType_Integer2, {}),
                   SampleInput("$randomseed", kSampleRandomSeed, Substance_IType_Integer, {}),
                   SampleInput("tint", kSampleTint, Substance_IType_Float4, {kSampleSolid}),
                   SampleInput("picture", kSamplePicture, Substance_IType_Image, {kSampleImage})};
  // The output size is in powers of two, so 2 and 2 ask for 4 x 4 pixels.
  data.m_Inputs[0].value.scalar[0] = data.m_Inputs[0].value.scalar[1] = 2;
  if (picture != nullptr)
    data.m_Inputs[3].value.texture = PPtr<Texture2D>(picture);
  // Comes last, so that the awake finds the package, textures, flags and inputs already in place.
  material.AwakeAfterLoad(kDidLoadFromFile);
  return material;
}

Texture2D& SubstanceTest::MakePicture(const std::vector<ColorRGBA32>& pixels)
{
  Texture2D& picture = New<Texture2D>();
  // The size is fixed, so the caller passes four pixels.
  picture.InitTexture(2, 2, kTexFormatRGBA32, 0);
  picture.SetPixels32(0, pixels.data(), int(pixels.size()));
  return picture;
}

ProceduralTexture& SubstanceTest::TextureOf(ProceduralMaterial& material, size_t index)
{
  // Goes through the instance ID to the live object; the index must be in range and the object
  // must exist, as the result is dereferenced unchecked.
  return *static_cast<ProceduralTexture*>(InstanceIDToObject(material.GetTextures()[index].GetInstanceID()));
}

bool SubstanceTest::RunUntilIdle()
{
  // A steady clock keeps the limit unaffected by changes of the system time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (system->IsProcessing())
  {
    // Looked at only between updates, so one long Update can run past the deadline.
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    system->Update(0);
    Thread::Sleep(0.001);
  }
  return true;
}

std::vector<RecordedUpload> SubstanceTest::UploadsOf(const Texture& texture) const
{
  std::vector<RecordedUpload> found;
  for (const RecordedUpload& upload : device.uploads)
    if (upload.id == texture.GetTextureID())
      found.push_back(upload);
  return found;
}

int CountMessages(const LogCapture& log, const std::string& text)
{
  // Counts whole-message matches only; a message that merely contains the text adds nothing.
  int count = 0;
  for (const std::string& message : log.messages)
    count += message == text;
  return count;
}
