/*
 * Gives each procedural-texture test a newly created system and an empty archive holding the
 * sample package, builds materials and pictures on top of them, and pumps the system by hand.
 * Nothing advances by itself: a test has to call RunUntilIdle, or its own loop around Update,
 * before it looks at results.
 */
#include "Runtime/Procedural/Tests/SubstanceTestSupport.h"

#include <chrono>

#include "Kits/Procedural/Procedural.h"
#include "Runtime/Foundation/Threads/Thread.h"

void SubstanceTest::SetUp()
{
  ProceduralTest::SetUp();
  // The old system goes first, so no queued work or state from before reaches this test.
  SubstanceSystem::Destroy();
  SubstanceSystem::Create();
  system = GetSubstanceSystem();
  archive = &New<SubstanceArchive>();
  archive->GetPackageData()->packageData = SamplePackage();
}

void SubstanceTest::TearDown()
{
  // The queue is drained before the base class tears down, and a system still busy after the time
  // limit fails the test.
  EXPECT_TRUE(RunUntilIdle());
  ProceduralTest::TearDown();
}

ProceduralMaterial& SubstanceTest::MakeMaterial(int loadingBehavior, uint32_t flags, std::vector<uint32_t> outputs,
                                                Texture2D* picture)
{
  ProceduralMaterial& material = New<ProceduralMaterial>();
  std::vector<ProceduralTexture*> textures;
  for (size_t i = 0; i < outputs.size(); ++i)
    textures.push_back(&New<ProceduralTexture>());
  FillSampleMaterial(material, *archive, textures, outputs, picture, loadingBehavior, flags);
  material.AwakeAfterLoad(kDidLoadFromFile);
  return material;
}

Texture2D& SubstanceTest::MakePicture(const std::vector<ColorRGBA32>& pixels)
{
  Texture2D& picture = New<Texture2D>();
  picture.InitTexture(2, 2, kTexFormatRGBA32, 0);
  picture.SetPixels32(0, pixels.data(), int(pixels.size()));
  return picture;
}

ProceduralTexture& SubstanceTest::TextureOf(ProceduralMaterial& material, size_t index)
{
  return *static_cast<ProceduralTexture*>(InstanceIDToObject(material.GetTextures()[index].GetInstanceID()));
}

bool SubstanceTest::RunUntilIdle()
{
  return WaitUntil([&] {
    // Idleness is tested before Update, so an idle system gets no extra frame.
    if (!system->IsProcessing())
      return true;
    system->Update(0);
    return false;
  });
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
  int count = 0;
  for (const std::string& message : log.messages)
    count += message == text;
  return count;
}
