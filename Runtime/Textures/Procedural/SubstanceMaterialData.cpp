/*
 * Keeps one counted reference to the package data and one to the linked data; both setters swap
 * the reference, and the destructor drops both by setting null.
 */
#include "Runtime/Textures/Procedural/SubstanceMaterialData.h"

#include "Runtime/Textures/Procedural/SubstanceArchive.h"
#include "Runtime/Textures/Procedural/SubstanceLinkedData.h"

SubstanceMaterialData::~SubstanceMaterialData()
{
  SetLinkedData(nullptr);
  SetPackageData(nullptr);
}

void SubstanceMaterialData::SetPackageData(SubstanceArchiveData* data)
{
  // Taken before the release, so setting the object already held cannot drop its last reference.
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
