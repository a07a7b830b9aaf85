#pragma once
// The stored form of a variant collection, written entry by entry (so that
// one shader can be stored twice) with the keyword strings as given.
#include <string>
#include <vector>

#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

struct StoredVariant
{
  std::string keywords;
  SInt32 passType = 0;
  static const char* GetTypeString() { return "VariantInfo"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(keywords, "keywords");
    transfer.Transfer(passType, "passType");
  }
};

struct StoredInfo
{
  std::vector<StoredVariant> variants;
  static const char* GetTypeString() { return "ShaderInfo"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(variants, "variants");
  }
};

struct StoredCollection
{
  std::string name;
  std::vector<MapEntryRecord<PPtr<Shader>, StoredInfo>> shaders;
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(name, "m_Name");
    transfer.Transfer(shaders, "m_Shaders");
  }
};
