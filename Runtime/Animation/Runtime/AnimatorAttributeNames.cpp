/*
 * Composes the attribute names from short pieces into one static table, then hashes them so that a
 * CRC-32 can be turned back into an attribute index. The order of composition alone decides each
 * index, while a second array sorted by hash serves the lookup by binary search. Nothing here
 * takes a lock, so building must be finished before the first lookup.
 */
#include "Runtime/Animation/Runtime/AnimatorAttributeNames.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Animation/Runtime/HumanNames.h"
#include "Runtime/Foundation/Hash/CRC32.h"

namespace torvane
{
namespace
{
// The names stand in attribute order and the lookup records in hash order; a record's index leads
// from one to the other.
struct AttributeTable
{
    char names[kAnimatorAttributeCount][kAnimatorAttributeNameSize] = {};
    GenericBindingHash lookup[kAnimatorAttributeCount] = {};
    int lookupCount = 0;
};

AttributeTable gTable;

// Appends within the buffer's bound: a name never exceeds 127 characters.
void Append(char (&name)[kAnimatorAttributeNameSize], const char* piece)
{
    const size_t used = std::strlen(name);
    // strncat writes its terminator after the characters it is allowed, so one byte stays
    // reserved: with 6 characters used, 121 more fit.
    const size_t room = kAnimatorAttributeNameSize - 1 - used;
    std::strncat(name, piece, room);
}

void Compose(int index, std::initializer_list<const char*> pieces)
{
    char(&name)[kAnimatorAttributeNameSize] = gTable.names[index];
    name[0] = '\0';
    for (const char* piece : pieces)
        Append(name, piece);
}

// Bone name + "T" + ".x" ... then bone name + "Q" + ".x" ... ".w" from `first`.
int ComposeTransform(int first, const char* prefix)
{
    static const char* const kAxes[] = {".x", ".y", ".z", ".w"};
    for (int axis = 0; axis < 3; ++axis)
        Compose(first++, {prefix, "T", kAxes[axis]});
    for (int axis = 0; axis < 4; ++axis)
        Compose(first++, {prefix, "Q", kAxes[axis]});
    // Seven further on: from 0, "Motion" takes 0-2 for T and 3-6 for Q, so "Root" starts at 7 and
    // the goals at 14.
    return first;
}
} // namespace

void InitializeAnimatorAttributeTable()
{
    int next = ComposeTransform(0, "Motion");
    next = ComposeTransform(next, "Root");
    for (human::HumanBone goal : {human::kLeftFoot, human::kRightFoot, human::kLeftHand, human::kRightHand})
        next = ComposeTransform(next, human::kHumanBoneNames[goal]);
    for (const char* muscle : human::kBodyMuscleNames)
        Compose(next++, {muscle});
    for (const char* hand : {"LeftHand.", "RightHand."})
        for (const char* finger : human::kFingerNames)
            for (const char* muscle : human::kFingerMuscleNames)
                Compose(next++, {hand, finger, ".", muscle});
    for (const human::TranslationDoF& translation : human::kTranslationDoF)
        for (const char* axis : {".x", ".y", ".z"})
            Compose(next++, {human::kHumanBoneNames[translation.bone], "TDOF", axis});

    // Each record carries its index because the sort below loses the position.
    for (int i = 0; i < kAnimatorAttributeCount; ++i)
        gTable.lookup[i] = {int32_t(i), CRC32OfText(gTable.names[i])};
    std::sort(gTable.lookup, gTable.lookup + kAnimatorAttributeCount, CompareGenericBindingHash);
    gTable.lookupCount = kAnimatorAttributeCount;
}

int FindAnimatorAttributeIndex(uint32_t id)
{
    const GenericBindingHash* begin = gTable.lookup;
    const GenericBindingHash* end = begin + gTable.lookupCount;
    const GenericBindingHash* found = std::lower_bound(
        begin, end, id, [](const GenericBindingHash& entry, uint32_t key) { return entry.hash < key; });
    return found != end && found->hash == id ? int(found->index) : -1;
}

const char* GetAnimatorAttributeName(int index)
{
    return index >= 0 && index < kAnimatorAttributeCount ? gTable.names[index] : "";
}

void ClearAnimatorAttributeTable()
{
    for (char(&name)[kAnimatorAttributeNameSize] : gTable.names)
        name[0] = '\0';
    // With an empty range the search ends at once and gives -1, although the old records stay in
    // the array.
    gTable.lookupCount = 0;
}
} // namespace torvane
