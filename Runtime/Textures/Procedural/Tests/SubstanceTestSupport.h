#pragma once
// Fixture of the procedural-texture system tests: a fresh system per test,
// a sample package ("tiles": a 4 x 4 checker, an image input resampled, and
// a tint), materials built from it in code, and a pump that runs frames
// until the system is idle (bounded in time).
#include <vector>

#include "Kits/Procedural/PackageFormat.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"
#include "Runtime/Textures/Procedural/Tests/ProceduralTestSupport.h"
#include "Runtime/Textures/Texture2D.h"

// UIDs of the sample package.
enum SampleUID : uint32_t
{
  kSampleOutputSize = 10,
  kSampleRandomSeed = 11,
  kSampleTint = 12,
  kSamplePicture = 13,
  kSampleChecker = 100,
  kSampleImage = 101,
  kSampleSolid = 102,
};

// The sample package's bytes (written with the kit's package writer).
std::vector<uint8_t> SamplePackage();

class SubstanceTest : public ProceduralTest
{
protected:
  void SetUp() override;
  void TearDown() override;

  // A material of the sample prototype with one texture per output UID,
  // awoken with the given loading behaviour and flags; `picture` feeds the
  // image input (null: none).
  ProceduralMaterial& MakeMaterial(int loadingBehavior, uint32_t flags = 0,
                                   std::vector<uint32_t> outputs = {kSampleChecker, kSampleImage},
                                   Texture2D* picture = nullptr);
  // A 2 x 2 RGBA32 texture, bottom row first.
  Texture2D& MakePicture(const std::vector<ColorRGBA32>& pixels);
  ProceduralTexture& TextureOf(ProceduralMaterial& material, size_t index);
  // Runs Update until nothing is processing; false after two seconds.
  bool RunUntilIdle();
  // The device uploads of one texture, in order.
  std::vector<RecordedUpload> UploadsOf(const Texture& texture) const;

  SubstanceSystem* system = nullptr;
  SubstanceArchive* archive = nullptr;
};

int CountMessages(const LogCapture& log, const std::string& text);
