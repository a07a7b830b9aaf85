/*
 * Writes a small package in memory and sets up a material whose inputs and outputs use the same
 * UIDs, so that it can be linked against those bytes. The two functions meet only in the prototype
 * name and the SampleUID values: a change to an input or output in one has to be made in the
 * other. The package comes first, placed in the archive that the material is then pointed at.
 */
#include "Runtime/Procedural/Tests/SubstanceSample.h"

#include "Kits/Procedural/PackageFormat.h"
#include "Kits/Procedural/Procedural.h"

using namespace ProceduralPackage;

std::vector<uint8_t> SamplePackage()
{
  // A size value of 2 yields 4 pixels, two to the power of 2.
  Prototype tiles{"tiles",
                  {{kSampleOutputSize, Substance_IType_Integer2, "$outputsize", Value::Ints(2, 2)},
                   {kSampleRandomSeed, Substance_IType_Integer, "$randomseed", Value::Ints(3)},
                   {kSampleTint, Substance_IType_Float4, "tint", Value::Floats(0.2f, 0.4f, 0.6f, 1)},
                   {kSamplePicture, Substance_IType_Image, "picture", {}}},
                  {}};
  tiles.outputs = {
      {kSampleChecker, "checker", Generator::Checker, {Constant(0, 0, 0, 1), Constant(1, 1, 1, 1), Constant(2, 2)}},
      {kSampleImage, "image", Generator::Image, {Bound(kSamplePicture), Constant(0), Constant(0)}},
      {kSampleSolid, "solid", Generator::Solid, {Bound(kSampleTint), Constant(0), Constant(0)}}};
  return WritePackage(Package{{tiles}});
}

namespace
{
SubstanceInput SampleInput(const char* name, uint32_t uid, int internalType, std::set<uint32_t> altered)
{
  SubstanceInput input;
  input.name = name;
  input.internalIdentifier = uid;
  input.internalType = internalType;
  // Image inputs get the texture type; the others share type 1, whatever their number of
  // components.
  input.type = internalType == Substance_IType_Image ? kSubstanceInputTypeTexture : 1;
  input.alteredTexturesUID = std::move(altered);
  return input;
}
} // namespace

void FillSampleMaterial(ProceduralMaterial& material, SubstanceArchive& archive,
                        const std::vector<ProceduralTexture*>& textures, const std::vector<uint32_t>& outputs,
                        Texture2D* picture, int loadingBehavior, uint32_t flags)
{
  material.SetName("Sample");
  material.SetSubstancePackage(PPtr<SubstanceArchive>(&archive));
  // textures[i] shows outputs[i], so `outputs` must be at least as long as `textures`.
  for (size_t i = 0; i < textures.size(); ++i)
  {
    ProceduralTexture& texture = *textures[i];
    SubstanceOutputInfo& info = texture.GetOutputInfo();
    info.textureInstanceID = texture.GetInstanceID(); // as its awake would, without a placeholder upload
    info.storedUID = outputs[i];
    info.format = 1;
    info.alphaSourceIsGrayscale = false;
    texture.UpdateTextureFormat();
    material.GetTextures().push_back(PPtr<ProceduralTexture>(&texture));
  }
  SubstanceMaterialData& data = material.GetSubstanceData();
  data.m_PrototypeName = "tiles";
  data.m_LoadingBehavior = loadingBehavior;
  data.m_Flags = flags;
  // The last argument lists the outputs an input alters. None names the checker, so changing the
  // tint or the picture gives no reason to recompute it.
  data.m_Inputs = {SampleInput("$outputsize", kSampleOutputSize, Substance_IType_Integer2, {}),
                   SampleInput("$randomseed", kSampleRandomSeed, Substance_IType_Integer, {}),
                   SampleInput("tint", kSampleTint, Substance_IType_Float4, {kSampleSolid}),
                   SampleInput("picture", kSamplePicture, Substance_IType_Image, {kSampleImage})};
  // Set explicitly to match the package's own default.
  data.m_Inputs[0].value.scalar[0] = data.m_Inputs[0].value.scalar[1] = 2;
  if (picture != nullptr)
    data.m_Inputs[3].value.texture = PPtr<Texture2D>(picture);
}
