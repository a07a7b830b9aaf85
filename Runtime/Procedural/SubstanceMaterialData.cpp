/*
 * Keeps the reference counts balanced while procedural-material records are copied, assigned and
 * destroyed, and passes output records on to their textures.
 */
#include "Runtime/Procedural/SubstanceMaterialData.h"

#include "Runtime/Objects/Object.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/SubstanceLinkedData.h"

SubstanceMaterialData::~SubstanceMaterialData()
{
  SetLinkedData(nullptr);
  SetPackageData(nullptr);
}

void SubstanceMaterialData::SetPackageData(SubstanceArchiveData* data)
{
  // The new reference is taken first because data may be the object already held: with a count of
  // 1, releasing first could destroy it before it is taken again.
  if (data != nullptr)
    data->AddRef();
  if (packageData != nullptr)
    packageData->Release();
  packageData = data;
}

void SubstanceMaterialData::SetLinkedData(SubstanceLinkedData* data)
{
  if (data != nullptr)
    data->AddRef();
  if (linkedData != nullptr)
    linkedData->Release();
  linkedData = data;
}

SubstanceMaterialData& SubstanceMaterialData::operator=(const SubstanceMaterialData& other)
{
  if (this == &other)
    return *this;
  // The copy constructor comes through here too, with both pointers still at their null
  // initialisers, so nothing is released then.
  SetLinkedData(other.linkedData);
  ownerInstanceID = other.ownerInstanceID;
  m_Flags = other.m_Flags;
  m_Inputs = other.m_Inputs;
  textureInputs = other.textureInputs;
  outputs = other.outputs;
  m_PrototypeName = other.m_PrototypeName;
  m_LoadingBehavior = other.m_LoadingBehavior;
  m_Hash = other.m_Hash;
  SetPackageData(other.packageData);
  return *this;
}

void SubstanceMaterialData::ReleaseTextureInputImages()
{
  for (TextureInput& input : textureInputs)
    input.ReleaseImage();
}

void SubstanceMaterialData::RefreshOutputInfos()
{
  for (SubstanceOutputInfo& output : outputs)
  {
    Object* object = InstanceIDToObject(output.textureInstanceID);
    if (object == nullptr || !object->IsDerivedFromClassID(ProceduralTexture::kClassID))
      continue;
    auto& texture = static_cast<ProceduralTexture&>(*object);
    // The record is handed to the texture first, and only holdsPixels is read back from it;
    // outputs whose texture is gone keep their record unchanged.
    texture.SetOutputInfo(output);
    output.holdsPixels = texture.GetOutputInfo().holdsPixels;
  }
}
