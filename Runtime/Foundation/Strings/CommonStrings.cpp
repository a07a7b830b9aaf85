#include "Runtime/Foundation/Strings/CommonStrings.h"

#include <cstring>
#include <new>

#include "Runtime/Foundation/Hash/StringHash.h"
#include "Runtime/Foundation/Init/InitRegistry.h"

// The string literal's own terminating NUL ends the final, empty entry.
const char kCommonStringBuffer[] =
    "AABB\0AnimationClip\0AnimationCurve\0AnimationState\0Array\0Base\0BitField\0bitset\0bool\0"
    "char\0ColorRGBA\0Component\0data\0deque\0double\0dynamic_array\0FastPropertyName\0first\0"
    "float\0Font\0GameObject\0Generic Mono\0GradientNEW\0GUID\0GUIStyle\0int\0list\0long long\0"
    "map\0Matrix4x4f\0MdFour\0MonoBehaviour\0MonoScript\0m_ByteSize\0m_Curve\0"
    "m_EditorClassIdentifier\0m_EditorHideFlags\0m_Enabled\0m_ExtensionPtr\0m_GameObject\0"
    "m_Index\0m_IsArray\0m_IsStatic\0m_MetaFlag\0m_Name\0m_ObjectHideFlags\0m_PrefabInternal\0"
    "m_PrefabParentObject\0m_Script\0m_StaticEditorFlags\0m_Type\0m_Version\0Object\0pair\0"
    "PPtr<Component>\0PPtr<GameObject>\0PPtr<Material>\0PPtr<MonoBehaviour>\0PPtr<MonoScript>\0"
    "PPtr<Object>\0PPtr<Prefab>\0PPtr<Sprite>\0PPtr<TextAsset>\0PPtr<Texture>\0"
    "PPtr<Texture2D>\0PPtr<Transform>\0Prefab\0Quaternionf\0Rectf\0RectInt\0RectOffset\0"
    "second\0set\0short\0size\0SInt16\0SInt32\0SInt64\0SInt8\0staticvector\0string\0TextAsset\0"
    "TextMesh\0Texture\0Texture2D\0Transform\0TypelessData\0UInt16\0UInt32\0UInt64\0UInt8\0"
    "unsigned int\0unsigned long long\0unsigned short\0vector\0Vector2f\0Vector3f\0Vector4f\0"
    "m_ScriptingClassIdentifier\0";
static_assert(sizeof(kCommonStringBuffer) == kCommonStringBufferSize, "common-string buffer size");

const char* const kCommonString_bool = kCommonStringBuffer + 76;
const char* const kCommonString_char = kCommonStringBuffer + 81;
const char* const kCommonString_ColorRGBA = kCommonStringBuffer + 86;
const char* const kCommonString_double = kCommonStringBuffer + 117;
const char* const kCommonString_first = kCommonStringBuffer + 155;
const char* const kCommonString_float = kCommonStringBuffer + 161;
const char* const kCommonString_int = kCommonStringBuffer + 222;
const char* const kCommonString_map = kCommonStringBuffer + 241;
const char* const kCommonString_pair = kCommonStringBuffer + 543;
const char* const kCommonString_PPtr_Material = kCommonStringBuffer + 581;
const char* const kCommonString_PPtr_Object = kCommonStringBuffer + 633;
const char* const kCommonString_PPtr_Sprite = kCommonStringBuffer + 659;
const char* const kCommonString_Quaternionf = kCommonStringBuffer + 741;
const char* const kCommonString_Rectf = kCommonStringBuffer + 753;
const char* const kCommonString_second = kCommonStringBuffer + 778;
const char* const kCommonString_set = kCommonStringBuffer + 785;
const char* const kCommonString_SInt16 = kCommonStringBuffer + 800;
const char* const kCommonString_SInt32 = kCommonStringBuffer + 807;
const char* const kCommonString_SInt64 = kCommonStringBuffer + 814;
const char* const kCommonString_SInt8 = kCommonStringBuffer + 821;
const char* const kCommonString_staticvector = kCommonStringBuffer + 827;
const char* const kCommonString_string = kCommonStringBuffer + 840;
const char* const kCommonString_UInt16 = kCommonStringBuffer + 907;
const char* const kCommonString_UInt32 = kCommonStringBuffer + 914;
const char* const kCommonString_UInt64 = kCommonStringBuffer + 921;
const char* const kCommonString_UInt8 = kCommonStringBuffer + 928;
const char* const kCommonString_unsigned_int = kCommonStringBuffer + 934;
const char* const kCommonString_vector = kCommonStringBuffer + 981;
const char* const kCommonString_Vector2f = kCommonStringBuffer + 988;
const char* const kCommonString_Vector3f = kCommonStringBuffer + 997;
const char* const kCommonString_Vector4f = kCommonStringBuffer + 1006;
const char* const kCommonString_Empty = kCommonStringBuffer + 1042;

namespace
{
CommonStringTable* gTable = nullptr;

void BuildCommonStringTable(void*)
{
  gTable = static_cast<CommonStringTable*>(AllocateMemory(sizeof(CommonStringTable), 16, kMemString, 0, __FILE__, __LINE__));
  new (gTable) CommonStringTable();
  for (auto& bucket : gTable->buckets)
    bucket.set_memory_label(kMemString);
  for (const char* text = CommonStringBufferBegin(); text < CommonStringBufferEnd(); text += std::strlen(text) + 1)
  {
    uint32_t hash = HashStringELF(text);
    gTable->buckets[hash % CommonStringTable::kBucketCount].push_back(CommonStringEntry{hash, text});
  }
  for (auto& bucket : gTable->buckets)
    bucket.shrink_to_fit();
}

void DestroyCommonStringTable(void*)
{
  if (gTable == nullptr)
    return;
  gTable->~CommonStringTable();
  FreeMemory(gTable, kMemString);
  gTable = nullptr;
}

int gCommonStringTableRegistered =
    RegisterInitAndCleanupStatic(0, &BuildCommonStringTable, &DestroyCommonStringTable, 0, nullptr);
} // namespace

const char* CommonStringBufferBegin()
{
  return kCommonStringBuffer;
}

const char* CommonStringBufferEnd()
{
  return kCommonStringBuffer + kCommonStringBufferSize;
}

bool IsCommonStringPointer(const char* text)
{
  return text >= CommonStringBufferBegin() && text < CommonStringBufferEnd();
}

CommonStringTable* GetCommonStringTable()
{
  return gTable;
}

const char* FindCommonString(const CommonStringTable* table, const char* text)
{
  if (text == nullptr)
    return nullptr;
  if (IsCommonStringPointer(text))
    return text;
  if (table == nullptr)
    return nullptr;
  uint32_t hash = HashStringELF(text);
  for (const CommonStringEntry& entry : table->buckets[hash % CommonStringTable::kBucketCount])
    if (entry.hash == hash && std::strcmp(entry.text, text) == 0)
      return entry.text;
  return nullptr;
}

const char* FindCommonStringAnyTime(const CommonStringTable* table, const char* text)
{
  if (table != nullptr || text == nullptr || IsCommonStringPointer(text))
    return FindCommonString(table, text);
  // About a hundred names: a scan costs little and only happens before start-up.
  for (const char* entry = CommonStringBufferBegin(); entry < CommonStringBufferEnd(); entry += std::strlen(entry) + 1)
    if (std::strcmp(entry, text) == 0)
      return entry;
  return nullptr;
}

bool CommonStringNamesEqual(const char* a, const char* b)
{
  if (a == b)
    return true;
  if (IsCommonStringPointer(a) && IsCommonStringPointer(b))
    return false;
  return std::strcmp(a, b) == 0;
}
