#pragma once
// ShaderVariantCollection: an asset listing, per shader, the variants (a
// keyword set and a pass type) that a project wants compiled before they
// are first drawn. Warming a collection applies each listed pass once with
// its keywords and draws a degenerate triangle with it, so that the driver
// builds the programs at start-up instead of in the middle of a frame.
// Keyword names are stored as one blank-separated string per variant.
//
// Threading: reading may run on the loading thread (it registers keyword
// names); WarmUp runs on the main thread and changes the global keyword set
// and the device matrices only for its own duration.
// Ownership: holds shader references only.
#include <map>
#include <vector>

#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class GfxDevice;
class Shader;

struct VariantInfo
{
  ShaderKeywordSet keywords;
  SInt32 passType = 0; // 0..11 ("ALWAYS" ... "META"); others are kept but never warmed

  static const char* GetTypeString() { return "VariantInfo"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer);
};

// The variants of one shader, in stored order (equal ones may repeat);
// stored under the type name "set".
struct VariantInfoSet : std::vector<VariantInfo>
{
};

template<>
struct SerializeTraits<VariantInfoSet> : VectorSerializeTraits<VariantInfoSet>
{
  static const char* GetTypeString() { return "set"; }
};

struct ShaderInfo
{
  VariantInfoSet variants;

  static const char* GetTypeString() { return "ShaderInfo"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(variants, "variants");
  }
};

class ShaderVariantCollection : public NamedObject
{
public:
  static constexpr int kClassID = 200;

  ShaderVariantCollection(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}
  int GetClassID() const override { return kClassID; }
  KYVEX_DECLARE_OBJECT_TRANSFERS

  // Warms every variant once per collection lifetime, on `device` (the
  // current device). A device in an invalid state, renderer 4 or no
  // warm-up geometry make it do nothing; it still counts as warmed.
  void WarmUp(GfxDevice& device);
  bool IsWarmedUp() const { return m_WarmedUp; }

  std::map<PPtr<Shader>, ShaderInfo>& GetShaders() { return m_Shaders; }

  static void RegisterClass();

private:
  std::map<PPtr<Shader>, ShaderInfo> m_Shaders; // ascending instance ID; the first stored pair of a shader wins
  bool m_WarmedUp = false;
};
