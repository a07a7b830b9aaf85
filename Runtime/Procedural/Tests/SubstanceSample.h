#pragma once
// The sample procedural material of the tests: a package with one
// prototype ("tiles": a 4 x 4 checker, an image input resampled, and a
// tint) and a material of it built in code, as a loaded asset would be.
#include <cstdint>
#include <vector>

#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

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

// Fills `material` (not yet awoken) as the sample prototype over `archive`,
// one texture per output (each showing the output of the matching UID, RGBA
// "RAW"), the image input fed by `picture` (null: none).
void FillSampleMaterial(ProceduralMaterial& material, SubstanceArchive& archive,
                        const std::vector<ProceduralTexture*>& textures, const std::vector<uint32_t>& outputs,
                        Texture2D* picture, int loadingBehavior, uint32_t flags);
