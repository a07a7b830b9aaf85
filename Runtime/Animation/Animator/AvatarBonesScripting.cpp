/*
 * Converts bone records between managed storage and engine structs, one at a time or as whole
 * arrays. The array functions pass a single-record converter to a shared template that walks the
 * elements, so a record's layout is handled in one place per direction. Texts are re-encoded,
 * while the numeric fields are copied as raw bytes.
 */
#include "Runtime/Animation/Animator/AvatarBonesScripting.h"

#include <cstring>
#include <string>

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjects.h"

namespace avatarbones
{
// Bytes, not values: a float copy must not touch a NaN's payload.
template <class T>
void CopyBits(T& to, const T& from)
{
    std::memcpy(&to, &from, sizeof(T));
}

// Passes the length explicitly, so a zero byte inside the text does not cut it short. The slot may
// lie in a heap object, hence the reference store in place of a plain assignment.
void StoreString(ScriptingStringPtr& slot, const std::string& text)
{
    ScriptingStoreReference(&slot, ScriptingStringNewLength(text.data(), text.size()));
}

// Managed must match the array's element layout exactly, because elements are read in place
// through it.
template <class Managed, class Native>
std::vector<Native> FromArray(ScriptingArrayPtr array, Native (*convert)(const Managed&))
{
    std::vector<Native> records;
    const uint32_t count = ScriptingArrayLength(array);
    records.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        records.push_back(convert(ScriptingArrayElement<Managed>(array, i)));
    return records;
}

template <class Managed, class Native>
ScriptingArrayPtr ToArray(ScriptingClassPtr elementClass, const std::vector<Native>& records,
                          void (*convert)(const Native&, Managed&))
{
    // A missing class gives null even for an empty list; with the class present, no records give
    // an array of length zero.
    if (elementClass == nullptr)
        return nullptr;
    // The element size is the mirror's padded size: with 8-byte pointers a human bone takes 16 +
    // 44 = 60 bytes, padded to 64, so element 2 starts 128 bytes into the data.
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, sizeof(Managed), int(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
        convert(records[i], ScriptingArrayElement<Managed>(array, i));
    return array;
}
} // namespace avatarbones

HumanBone HumanBoneFromScripting(const ScriptingHumanBone& managed)
{
    HumanBone native;
    native.boneName = ScriptingStringToUTF8(managed.boneName);
    native.humanName = ScriptingStringToUTF8(managed.humanName);
    // Copies all eleven limit values as one 44-byte block, so the managed field order has to equal
    // HumanLimit's.
    avatarbones::CopyBits(native.limit, managed.limit);
    return native;
}

SkeletonBone SkeletonBoneFromScripting(const ScriptingSkeletonBone& managed)
{
    SkeletonBone native;
    native.name = ScriptingStringToUTF8(managed.name);
    avatarbones::CopyBits(native.position, managed.position);
    avatarbones::CopyBits(native.rotation, managed.rotation);
    avatarbones::CopyBits(native.scale, managed.scale);
    avatarbones::CopyBits(native.transformModified, managed.transformModified);
    return native;
}

void HumanBoneToScripting(const HumanBone& native, ScriptingHumanBone& managed)
{
    avatarbones::StoreString(managed.boneName, native.boneName);
    avatarbones::StoreString(managed.humanName, native.humanName);
    avatarbones::CopyBits(managed.limit, native.limit);
}

// Writes straight into the given storage, which for arrays is the element itself; nothing is
// copied back afterwards.
void SkeletonBoneToScripting(const SkeletonBone& native, ScriptingSkeletonBone& managed)
{
    avatarbones::StoreString(managed.name, native.name);
    avatarbones::CopyBits(managed.position, native.position);
    avatarbones::CopyBits(managed.rotation, native.rotation);
    avatarbones::CopyBits(managed.scale, native.scale);
    avatarbones::CopyBits(managed.transformModified, native.transformModified);
}

std::vector<HumanBone> HumanBonesFromScripting(ScriptingArrayPtr array)
{
    return avatarbones::FromArray(array, &HumanBoneFromScripting);
}

std::vector<SkeletonBone> SkeletonBonesFromScripting(ScriptingArrayPtr array)
{
    return avatarbones::FromArray(array, &SkeletonBoneFromScripting);
}

ScriptingArrayPtr HumanBonesToScripting(const std::vector<HumanBone>& bones)
{
    return avatarbones::ToArray(GetCommonScriptingClasses().humanBone, bones, &HumanBoneToScripting);
}

ScriptingArrayPtr SkeletonBonesToScripting(const std::vector<SkeletonBone>& bones)
{
    return avatarbones::ToArray(GetCommonScriptingClasses().skeletonBone, bones, &SkeletonBoneToScripting);
}
