#include "Runtime/Serialize/TypeTree/CommonStrings.h"

#include <string_view>
#include <unordered_map>

namespace
{
// Order and contents are part of the stored format: type trees name types and
// fields by byte offset into this buffer.
const char kCommonStringBuffer[] =
    "AABB\0AnimationClip\0AnimationCurve\0AnimationState\0Array\0Base\0BitField\0bitset\0bool\0"
    "char\0ColorRGBA\0Component\0data\0deque\0double\0dynamic_array\0FastPropertyName\0first\0"
    "float\0Font\0GameObject\0Generic Mono\0GradientNEW\0GUID\0GUIStyle\0int\0list\0long long\0"
    "map\0Matrix4x4f\0MdFour\0MonoBehaviour\0MonoScript\0m_ByteSize\0m_Curve\0"
    "m_EditorClassIdentifier\0m_EditorHideFlags\0m_Enabled\0m_ExtensionPtr\0m_GameObject\0"
    "m_Index\0m_IsArray\0m_IsStatic\0m_MetaFlag\0m_Name\0m_ObjectHideFlags\0m_PrefabInternal\0"
    "m_PrefabParentObject\0m_Script\0m_StaticEditorFlags\0m_Type\0m_Version\0Object\0pair\0"
    "PPtr<Component>\0PPtr<GameObject>\0PPtr<Material>\0PPtr<MonoBehaviour>\0PPtr<MonoScript>\0"
    "PPtr<Object>\0PPtr<Prefab>\0PPtr<Sprite>\0PPtr<TextAsset>\0PPtr<Texture>\0PPtr<Texture2D>\0"
    "PPtr<Transform>\0Prefab\0Quaternionf\0Rectf\0RectInt\0RectOffset\0second\0set\0short\0"
    "size\0SInt16\0SInt32\0SInt64\0SInt8\0staticvector\0string\0TextAsset\0TextMesh\0Texture\0"
    "Texture2D\0Transform\0TypelessData\0UInt16\0UInt32\0UInt64\0UInt8\0unsigned int\0"
    "unsigned long long\0unsigned short\0vector\0Vector2f\0Vector3f\0Vector4f\0"
    "m_ScriptingClassIdentifier\0\0";

const size_t kCommonStringBufferSize = sizeof(kCommonStringBuffer) - 1; // the literal's own NUL is not part of it

const std::unordered_map<std::string_view, const char*>& CommonStringIndex()
{
    static const std::unordered_map<std::string_view, const char*> index = [] {
        std::unordered_map<std::string_view, const char*> built;
        for (const char* s = kCommonStringBuffer; s < kCommonStringBuffer + kCommonStringBufferSize;)
        {
            std::string_view text(s);
            built.emplace(text, s);
            s += text.size() + 1;
        }
        return built;
    }();
    return index;
}
}

const char* CommonStringBufferBegin() { return kCommonStringBuffer; }
const char* CommonStringBufferEnd() { return kCommonStringBuffer + kCommonStringBufferSize; }

bool IsCommonStringPointer(const char* text)
{
    return text >= CommonStringBufferBegin() && text < CommonStringBufferEnd();
}

const char* FindTypeTreeCommonString(const char* text)
{
    if (text == nullptr)
        return nullptr;
    if (IsCommonStringPointer(text))
        return text;
    const auto& index = CommonStringIndex();
    auto found = index.find(std::string_view(text));
    return found == index.end() ? nullptr : found->second;
}

bool TypeTreeNamesEqual(const char* a, const char* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    if (IsCommonStringPointer(a) && IsCommonStringPointer(b))
        return false;
    return std::string_view(a) == std::string_view(b);
}
