#pragma once
// The curve attributes a clip can bind to the Animator itself (class 95):
// the motion and root transforms, the four IK goals, the body muscles, the
// finger muscles and the translation degrees of freedom; 155 names whose
// order is the attribute index the runtime uses (0-13 the generic motion
// and root channels, above 13 the humanoid ones). Each name is identified by
// its CRC-32.
//
// Built once when the Animator class initialises, emptied at engine
// shutdown. Threading: built and cleared on the main thread; looked up from
// any thread in between.
#include <cstddef>
#include <cstdint>

namespace torvane
{
constexpr int kAnimatorAttributeCount = 155;
constexpr size_t kAnimatorAttributeNameSize = 128;  // bytes of a name with its terminator

// A lookup record: an attribute index and the CRC-32 of its name.
struct GenericBindingHash
{
    int32_t index;
    uint32_t hash;
};
// The lookup's order: by hash alone, unsigned.
inline bool CompareGenericBindingHash(const GenericBindingHash& a, const GenericBindingHash& b)
{
    return a.hash < b.hash;
}

// Builds the names and their lookup records sorted by ID.
void InitializeAnimatorAttributeTable();
// The attribute index of the name whose CRC-32 is `id`; -1 when none (and
// for every ID once the table is cleared).
int FindAnimatorAttributeIndex(uint32_t id);
// The same lookup under the name the evaluation routines use.
inline int FindGenericBindingIndex(uint32_t hash) { return FindAnimatorAttributeIndex(hash); }
// Name `index` ("" outside the table or once cleared).
const char* GetAnimatorAttributeName(int index);
// Empties every name and the lookup.
void ClearAnimatorAttributeTable();
} // namespace torvane
