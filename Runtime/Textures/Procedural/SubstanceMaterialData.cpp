#include "Runtime/Textures/Procedural/SubstanceMaterialData.h"

#include "Runtime/Textures/Procedural/SubstanceArchive.h"

SubstanceMaterialData::~SubstanceMaterialData() { SetPackageData(nullptr); }

void SubstanceMaterialData::SetPackageData(SubstanceArchiveData* data)
{
  if (data != nullptr)
    data->AddRef();
  if (packageData != nullptr)
    packageData->Release();
  packageData = data;
}
