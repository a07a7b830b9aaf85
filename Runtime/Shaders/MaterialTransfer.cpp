// The serialized form of Kyvex::Material (version 6) and of its saved
// properties ("KyvexPropertySheet", version 2). Maps are written in an
// order that does not depend on the interning order of the names (tags by
// name bytes, properties by name with strcmp), so a material written twice
// gives the same bytes; on reading, an entry whose name is already present
// is dropped (the first one stays). A material that never built its sheet
// adds its shader's declared defaults before it is written.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Color/StoredColor.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamWriteTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

#include "Runtime/Foundation/Color/StoredColor.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Quillform/ShaderTags.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
constexpr int kMaterialVersion = 6;
constexpr int kPropertySheetVersion = 2;
constexpr UInt32 kVector2MetaFlag = 0x200000;

// A property name stored as its string, interned on reading.
struct StoredPropertyName
{
  int32_t index = kPropertyNameNotInitialised;
  static const char* GetTypeString() { return "FastPropertyName"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    std::string name = transfer.IsReading() ? std::string() : FastPropertyName::GetName(index);
    transfer.Transfer(name, "name");
    if (transfer.IsReading())
      FastPropertyName::Init(&index, name.c_str());
  }
};

// The saved texture environment in its stored order: texture, scale, offset.
struct StoredTexEnv
{
  KyvexTexEnv env;
  static const char* GetTypeString() { return "KyvexTexEnv"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    PPtr<Texture> texture = PPtr<Texture>::FromInstanceID(env.texture);
    Vector2f scale(env.scale[0], env.scale[1]), offset(env.offset[0], env.offset[1]);
    transfer.Transfer(texture, "m_Texture");
    transfer.Transfer(scale, "m_Scale", kVector2MetaFlag);
    transfer.Transfer(offset, "m_Offset", kVector2MetaFlag);
    env.texture = texture.GetInstanceID();
    env.scale[0] = scale.x, env.scale[1] = scale.y;
    env.offset[0] = offset.x, env.offset[1] = offset.y;
  }
};

// How each saved map's values are stored.
StoredTexEnv Store(const KyvexTexEnv& env) { return {env}; }
float Store(float value) { return value; }
StoredColorRGBAfValue Store(const ColorRGBAf& color) { return {color}; }
KyvexTexEnv Load(const StoredTexEnv& stored) { return stored.env; }
float Load(float value) { return value; }
ColorRGBAf Load(const StoredColorRGBAfValue& stored) { return stored.color; }

// One saved map as the stored "map" of (FastPropertyName, value) pairs.
template<class Value>
struct SavedPropertyMap
{
  std::map<int32_t, Value>& map;
  using StoredValue = decltype(Store(std::declval<const Value&>()));
  using Entry = MapEntryRecord<StoredPropertyName, StoredValue>;

  static const char* GetTypeString() { return "map"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    std::vector<Entry> entries;
    if (!transfer.IsReading())
    {
      entries.reserve(map.size());
      for (const auto& [name, value] : map)
        entries.push_back(Entry{StoredPropertyName{name}, Store(value)});
      std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::strcmp(FastPropertyName::GetName(a.first.index), FastPropertyName::GetName(b.first.index)) < 0;
      });
    }
    transfer.TransferSTLStyleArray(entries, kNoTransferFlags);
    if (!transfer.IsReading())
      return;
    map.clear();
    for (const Entry& entry : entries)
      map.emplace(entry.first.index, Load(entry.second));
  }
};

struct StoredPropertySheet
{
  KyvexPropertySheet& sheet;
  static const char* GetTypeString() { return "KyvexPropertySheet"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.SetVersion(kPropertySheetVersion);
    SavedPropertyMap<KyvexTexEnv> texEnvs{sheet.m_TexEnvs};
    SavedPropertyMap<float> floats{sheet.m_Floats};
    SavedPropertyMap<ColorRGBAf> colors{sheet.m_Colors};
    transfer.Transfer(texEnvs, "m_TexEnvs");
    transfer.Transfer(floats, "m_Floats");
    transfer.Transfer(colors, "m_Colors");
  }
};
} // namespace

template<class Value>
struct SerializeTraits<SavedPropertyMap<Value>>
{
  static const char* GetTypeString() { return "map"; }
  static constexpr bool kIsBasicType = false;
  static constexpr bool kAlignAfterTransfer = false;
  static constexpr bool kMightContainPPtr = true;
  template<class TransferFunction>
  static void Transfer(SavedPropertyMap<Value>& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

void Kyvex::Material::EnsureSavedPropertyDefaults()
{
  if (m_PropertySheet != nullptr)
    return;
  Shader* shader = GetOwnShader();
  const Quillform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
  if (runtime != nullptr && runtime->defaultProperties != nullptr)
    AddMissingSavedProperties(*runtime->defaultProperties);
}

template<class TransferFunction>
void Kyvex::Material::TransferTagMap(TransferFunction& transfer)
{
  std::map<std::string, std::string> tags;
  if (transfer.IsWriting())
    for (const auto& [name, value] : m_TagMap)
      tags.emplace(Quillform::GetShaderTagName(name), Quillform::GetShaderTagName(value));
  transfer.Transfer(tags, "stringTagMap");
  if (!transfer.IsReading())
    return;
  m_TagMap.clear();
  for (const auto& [name, value] : tags)
    m_TagMap[Quillform::GetShaderTagID(name.c_str())] = Quillform::GetShaderTagID(value.c_str());
}

template<class TransferFunction>
void Kyvex::Material::Transfer(TransferFunction& transfer)
{
  NamedObject::Transfer(transfer);
  transfer.SetVersion(kMaterialVersion);
  if (transfer.IsRemapPPtrTransfer())
  {
    // The shader, then every saved texture by ascending name index.
    transfer.Transfer(m_Shader, "m_Shader");
    for (auto& [name, env] : m_SavedProperties.m_TexEnvs)
    {
      PPtr<Texture> texture = PPtr<Texture>::FromInstanceID(env.texture);
      transfer.Transfer(texture, "m_Texture");
      env.texture = texture.GetInstanceID();
    }
    return;
  }
  if (transfer.IsWriting())
    EnsureSavedPropertyDefaults();
  transfer.Transfer(m_Shader, "m_Shader");
  transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
  transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
  transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
  TransferTagMap(transfer);
  StoredPropertySheet saved{m_SavedProperties};
  transfer.Transfer(saved, "m_SavedProperties");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Kyvex::Material)
