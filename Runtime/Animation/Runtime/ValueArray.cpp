/*
 * Builds, copies and frees the typed value tables, their flag masks and their blend weights. Each
 * Create function counts the constant's entries by kind, takes a record from the allocator and
 * fills one array per kind. If a step fails, it passes the partly built record to the matching
 * Destroy function and returns null. A constant's entry gives the kind and storage index through
 * which the map copies reach a value, while masks and weights run parallel to the typed arrays.
 * Records must be destroyed with the allocator that made them. The reserved name table at the end
 * stands apart from the records.
 */
#include "Runtime/Animation/Runtime/ValueArray.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Runtime/Animation/Runtime/Allocators.h"
#include "Runtime/Foundation/Hash/CRC32.h"

namespace torvane
{
namespace
{
// T is deduced from both the array and the value, so the two must agree exactly; this is why
// callers write SInt32(0) or 0.0f. When Resize fails no element is written, and the false result
// ends the caller's && chain.
template<class T>
bool Fill(OffsetPtrArray<T>& array, UInt32 count, const T& value, memory::Allocator& allocator)
{
    if (!array.Resize(count, allocator))
        return false;
    for (T& element : array)
        element = value;
    return true;
}

// The block's address comes from the array itself, so it has to be read and handed back before
// Clear.
template<class T>
void Free(OffsetPtrArray<T>& array, memory::Allocator& allocator)
{
    allocator.Deallocate(array.data());
    array.Clear();
}

// Changes the elements only, never the count, so an empty array stays empty and nothing is
// allocated.
template<class T>
void FillAll(OffsetPtrArray<T>& array, T value)
{
    std::fill(array.begin(), array.end(), value);
}

// How many values of each storage kind a constant describes.
struct KindCounts
{
    UInt32 bools = 0, ints = 0, floats = 0, positions = 0, quaternions = 0, scales = 0;

    explicit KindCounts(const ValueArrayConstant& constant)
    {
        for (const ValueConstant& value : constant.m_ValueArray)
        {
            switch (value.m_Type)
            {
            // Bool falls through to trigger because both live in the bool array: one bool, one
            // trigger and two floats give bools = 2 and floats = 2.
            case kBoolType:
            case kTriggerType: ++bools; break;
            case kInt32Type: ++ints; break;
            case kFloatType: ++floats; break;
            case kPositionType: ++positions; break;
            case kQuaternionType: ++quaternions; break;
            case kScaleType: ++scales; break;
            // Kinds without storage, such as the unset kind 10, are left out of the counts and so
            // get no element.
            default: break;
            }
        }
    }
};

// Calls `action` with the int, float, position, quaternion and scale arrays
// of each record, kind by kind (masks and weights share this shape).
template<class A, class B, class Action>
void ForEachMaskedKind(A& a, B& b, Action action)
{
    // The bool array is not visited, so a caller that must reach it handles it separately. When
    // one record is passed as both a and b, the action gets the same array twice and should act on
    // one of them.
    action(a.m_IntValues, b.m_IntValues);
    action(a.m_FloatValues, b.m_FloatValues);
    action(a.m_PositionValues, b.m_PositionValues);
    action(a.m_QuaternionValues, b.m_QuaternionValues);
    action(a.m_ScaleValues, b.m_ScaleValues);
}

// The shorter side sets the length. With 5 source and 3 destination elements, 3 are copied; the
// other way round, the destination's last 2 keep their old values.
template<class T>
void CopyElements(const OffsetPtrArray<T>& source, OffsetPtrArray<T>& destination)
{
    std::copy_n(source.begin(), std::min(source.size(), destination.size()), destination.begin());
}

template<class T>
void CopyMaskedElements(const OffsetPtrArray<T>& source, OffsetPtrArray<T>& target, const OffsetPtrArray<bool>& mask)
{
    // Taking the mask's size into the minimum means an empty mask array copies nothing, whatever
    // the value arrays hold.
    const UInt32 count = std::min({source.size(), target.size(), mask.size()});
    for (UInt32 i = 0; i < count; ++i)
        if (mask[i])
            target[i] = source[i];
}

// One value from its source storage to its target storage, when both
// entries are of one kind that has storage.
void CopyValue(const ValueConstant& from, const ValueArray& source, const ValueConstant& to, ValueArray& target)
{
    // The kinds must be equal, not merely share storage: a trigger paired with a bool is skipped
    // although both use the bool array.
    if (from.m_Type != to.m_Type)
        return;
    switch (from.m_Type)
    {
    case kBoolType:
    // Each side uses its own entry's m_Index, so a value may change place. A float with index 2 in
    // the source and index 0 in the target is copied from m_FloatValues[2] to m_FloatValues[0].
    case kTriggerType: target.m_BoolValues[to.m_Index] = source.m_BoolValues[from.m_Index]; break;
    case kInt32Type: target.m_IntValues[to.m_Index] = source.m_IntValues[from.m_Index]; break;
    case kFloatType: target.m_FloatValues[to.m_Index] = source.m_FloatValues[from.m_Index]; break;
    case kPositionType: target.m_PositionValues[to.m_Index] = source.m_PositionValues[from.m_Index]; break;
    case kQuaternionType: target.m_QuaternionValues[to.m_Index] = source.m_QuaternionValues[from.m_Index]; break;
    case kScaleType: target.m_ScaleValues[to.m_Index] = source.m_ScaleValues[from.m_Index]; break;
    default: break;
    }
}

// Entries start with the unset kind, which KindCounts and CopyValue both ignore, so an entry has
// no effect until its kind is set.
bool InitValueArrayConstant(ValueArrayConstant& constant, UInt32 count, memory::Allocator& allocator)
{
    return Fill(constant.m_ValueArray, count, kUnsetValueConstant, allocator);
}

// The position in this list is the public index, so a name inserted or moved shifts those after it
// away from ValueNameIndex; "GravityWeight" must stay at 43 and "PositionX" at 92. A list shorter
// than kValueNameCount would still compile and leave null pointers at its end.
const char* const kValueNames[kValueNameCount] = {
    "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y", "Z", "W", "Result", "Min", "Max", "Value", "MinMin", "MinMax",
    "MaxMin", "MaxMax", "In", "Out", "RangeA", "RangeB", "RangeC", "RangeD", "RangeE", "WeightA", "WeightB", "WeightC",
    "WeightD", "WeightE", "OutA", "OutB", "OutC", "OutD", "OutE", "Num", "Den", "Rem", "DampTime", "DeltaTime",
    "PreviousValue", "GravityWeight", "SrcRefX", "DstRefX", "SrcPivotX", "DstPivotX", "RefWeight", "PivotWeight", "XI",
    "XO", "Condition", "StateTime", "StateSpeed", "StateExitTime", "DoTransition", "NextStateStartTime",
    "TransitionDuration", "TransitionOffset", "TransitionStartTime", "StateMachineWeight", "TransitionTime",
    "BlendWeight", "StateWeight", "StabilizeFeet", "RootX", "LeftFoot.WeightT", "LeftFoot.WeightR", "RightFoot.WeightT",
    "RightFoot.WeightR", "ComputeSource", "LookAt", "LeftFootX", "RightFootX", "LeftFootSpeedT", "LeftFootSpeedQ",
    "RightFootSpeedT", "RightFootSpeedQ", "LeftFootStableT", "LeftFootStableQ", "RightFootStableT", "RightFootStableQ",
    "RootSpeedT", "RootSpeedQ", "RootStableT", "RootStableQ", "LeftFootProjX", "RightFootProjX", "PlantFeet",
    "LeftFootSafeX", "RightFootSafeX", "PositionX", "PositionY", "PositionZ", "QuaternionX", "QuaternionY",
    "QuaternionZ", "QuaternionW", "ScaleX", "ScaleY", "ScaleZ", "DynamicCurve"};

struct ValueName
{
    UInt32 id;
    const char* name;
};

// Built once, on first use (a thread-safe static), read-only afterwards.
const ValueName* ValueNameTable()
{
    static const struct Table
    {
        // Hash and text are stored side by side, so both getters read one entry by the same index.
        // The names point at string literals, which live as long as the program.
        ValueName entries[kValueNameCount];
        Table()
        {
            for (int i = 0; i < kValueNameCount; ++i)
                entries[i] = {CRC32OfText(kValueNames[i]), kValueNames[i]};
        }
    } table;
    return table.entries;
}
} // namespace

// A linear scan from the front, so its cost grows with the constant. The -1 result is also the
// marker the two map copies skip, so results can be stored in a map as they are.
SInt32 FindValueIndex(const ValueArrayConstant* constant, UInt32 id)
{
    if (constant == nullptr)
        return -1;
    for (UInt32 i = 0; i < constant->m_ValueArray.size(); ++i)
        if (constant->m_ValueArray[i].m_ID == id)
            return SInt32(i);
    return -1;
}

ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    // Arrays are sized by how many entries a kind has, not by the highest m_Index. Three float
    // entries therefore need indices within 0 to 2 for the map copies to stay inside the array.
    const KindCounts counts(constant);
    ValueArray* values = memory::NewRecord<ValueArray>(allocator);
    if (values == nullptr)
        return nullptr;
    // The chain stops at the first failure, so later arrays are not attempted. The quaternion
    // default is the identity rotation and the scale default is 1 on each axis, so an unwritten
    // value changes nothing when applied.
    const bool filled = Fill(values->m_BoolValues, counts.bools, false, allocator) &&
                        Fill(values->m_IntValues, counts.ints, SInt32(0), allocator) &&
                        Fill(values->m_FloatValues, counts.floats, 0.0f, allocator) &&
                        Fill(values->m_PositionValues, counts.positions, math::float4{}, allocator) &&
                        Fill(values->m_QuaternionValues, counts.quaternions, math::float4{0, 0, 0, 1}, allocator) &&
                        Fill(values->m_ScaleValues, counts.scales, math::float4{1, 1, 1, 1}, allocator);
    if (filled)
        return values;
    DestroyValueArray(values, allocator);
    return nullptr;
}

void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
{
    if (values == nullptr)
        return;
    // The arrays go first because their headers are inside the record, which must still exist
    // while they are read.
    Free(values->m_BoolValues, allocator);
    Free(values->m_IntValues, allocator);
    Free(values->m_FloatValues, allocator);
    Free(values->m_PositionValues, allocator);
    Free(values->m_QuaternionValues, allocator);
    Free(values->m_ScaleValues, allocator);
    allocator.Deallocate(values);
}

void CopyValueArray(const ValueArray& source, ValueArray& destination)
{
    CopyElements(source.m_BoolValues, destination.m_BoolValues);
    CopyElements(source.m_IntValues, destination.m_IntValues);
    CopyElements(source.m_FloatValues, destination.m_FloatValues);
    CopyElements(source.m_PositionValues, destination.m_PositionValues);
    CopyElements(source.m_QuaternionValues, destination.m_QuaternionValues);
    CopyElements(source.m_ScaleValues, destination.m_ScaleValues);
}

// The loop runs over the target, so the map needs one entry per target value. One source may feed
// several targets: the map {2, -1, 2} copies source value 2 to targets 0 and 2 and leaves target 1
// alone.
void CopyValueArrayByTargetMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                               const ValueArrayConstant& targetConstant, ValueArray& target, const SInt32* map)
{
    for (UInt32 t = 0; t < targetConstant.m_ValueArray.size(); ++t)
        if (map[t] != -1)
            CopyValue(sourceConstant.m_ValueArray[UInt32(map[t])], source, targetConstant.m_ValueArray[t], target);
}

// The loop runs over the source, so the map needs one entry per source value. If two sources of
// the target's kind name the same target, the later one wins.
void CopyValueArrayBySourceMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                               const ValueArrayConstant& targetConstant, ValueArray& target, const SInt32* map)
{
    for (UInt32 s = 0; s < sourceConstant.m_ValueArray.size(); ++s)
        if (map[s] != -1)
            CopyValue(sourceConstant.m_ValueArray[s], source, targetConstant.m_ValueArray[UInt32(map[s])], target);
}

// Elements whose flag is clear keep the target's value, so results can be layered by calling this
// repeatedly with different masks.
void CopyValueArrayMasked(const ValueArray& source, ValueArray& target, const ValueArrayMask& mask)
{
    CopyMaskedElements(source.m_PositionValues, target.m_PositionValues, mask.m_PositionValues);
    CopyMaskedElements(source.m_QuaternionValues, target.m_QuaternionValues, mask.m_QuaternionValues);
    CopyMaskedElements(source.m_ScaleValues, target.m_ScaleValues, mask.m_ScaleValues);
    CopyMaskedElements(source.m_FloatValues, target.m_FloatValues, mask.m_FloatValues);
    CopyMaskedElements(source.m_IntValues, target.m_IntValues, mask.m_IntValues);
    CopyMaskedElements(source.m_BoolValues, target.m_BoolValues, mask.m_BoolValues);
}

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    // Counted the same way as in CreateValueArray, so flag i of a kind belongs to element i of
    // that kind's array. The bool count is not used here.
    const KindCounts counts(constant);
    ValueArrayMask* mask = memory::NewRecord<ValueArrayMask>(allocator);
    if (mask == nullptr)
        return nullptr;
    const bool filled = Fill(mask->m_IntValues, counts.ints, false, allocator) &&
                        Fill(mask->m_FloatValues, counts.floats, false, allocator) &&
                        Fill(mask->m_PositionValues, counts.positions, false, allocator) &&
                        Fill(mask->m_QuaternionValues, counts.quaternions, false, allocator) &&
                        Fill(mask->m_ScaleValues, counts.scales, false, allocator);
    if (filled)
        return mask;
    DestroyValueArrayMask(mask, allocator);
    return nullptr;
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator)
{
    if (mask == nullptr)
        return;
    // The record is passed as both arguments, but only the first array is freed; freeing the
    // second as well would release the same block twice.
    ForEachMaskedKind(*mask, *mask, [&](OffsetPtrArray<bool>& array, OffsetPtrArray<bool>&) { Free(array, allocator); });
    // ForEachMaskedKind does not reach the bool array, so it is freed here, before the record that
    // holds it.
    Free(mask->m_BoolValues, allocator);
    allocator.Deallocate(mask);
}

void SetValueArrayMask(ValueArrayMask& mask, bool value)
{
    // Only the five kinds that ForEachMaskedKind visits are set; the bool flags stay as they are.
    ForEachMaskedKind(mask, mask, [value](OffsetPtrArray<bool>& array, OffsetPtrArray<bool>&) { FillAll(array, value); });
}

void ClearValueArrayMask(ValueArrayMask& mask)
{
    SetValueArrayMask(mask, false);
}

void CopyValueArrayMask(ValueArrayMask& target, const ValueArrayMask& source)
{
    ForEachMaskedKind(target, source, [](OffsetPtrArray<bool>& to, const OffsetPtrArray<bool>& from) {
        // No resizing takes place: flags beyond the shorter array keep their value in the target.
        std::copy_n(from.begin(), std::min(from.size(), to.size()), to.begin());
    });
}

void AndValueArrayMask(ValueArrayMask& target, const ValueArrayMask& source)
{
    ForEachMaskedKind(target, source, [](OffsetPtrArray<bool>& to, const OffsetPtrArray<bool>& from) {
        const UInt32 count = std::min(from.size(), to.size());
        bool* target = to.data();
        const bool* flags = from.data();
        // Target flags beyond the source's count are left unchanged, not cleared. The local
        // pointer named target hides the function's parameter inside this lambda.
        for (UInt32 i = 0; i < count; ++i)
            target[i] = target[i] && flags[i];
    });
}

bool IsValueArrayMaskFull(const ValueArrayMask& mask)
{
    bool full = true;
    ForEachMaskedKind(mask, mask, [&full](const OffsetPtrArray<bool>& array, const OffsetPtrArray<bool>&) {
        // An empty array passes all_of, so a mask without flags counts as full. Once one clear
        // flag is found, the && skips the scan of the remaining kinds.
        full = full && std::all_of(array.begin(), array.end(), [](bool flag) { return flag; });
    });
    return full;
}

void InvertValueArrayMask(ValueArrayMask& mask)
{
    // Eight flags at a time: a bool holds 0 or 1, so flipping its lowest
    // bit negates it.
    constexpr uint64_t kEachLowestBit = 0x0101010101010101ull;
    ForEachMaskedKind(mask, mask, [](OffsetPtrArray<bool>& array, OffsetPtrArray<bool>&) {
        bool* flags = array.data();
        const UInt32 count = array.size();
        UInt32 i = 0;
        // With 11 flags, one pass flips flags 0 to 7 and the loop below flips 8 to 10; with fewer
        // than 8, only the loop below runs.
        for (; i + 8 <= count; i += 8)
        {
            uint64_t eight;
            // memcpy reads and writes the block without requiring 8-byte alignment or breaking the
            // aliasing rules. XOR carries nothing between bytes, so the result does not depend on
            // byte order.
            std::memcpy(&eight, flags + i, sizeof eight);
            eight ^= kEachLowestBit;
            std::memcpy(flags + i, &eight, sizeof eight);
        }
        for (; i < count; ++i)
            flags[i] = !flags[i];
    });
}

ValueArrayWeights* CreateValueArrayWeights(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    const KindCounts counts(constant);
    ValueArrayWeights* weights = memory::NewRecord<ValueArrayWeights>(allocator);
    if (weights == nullptr)
        return nullptr;
    // Weights are floats for each kind, int values included, since a weight belongs to the blend
    // and not to the value's type.
    const bool filled = Fill(weights->m_IntValues, counts.ints, 0.0f, allocator) &&
                        Fill(weights->m_FloatValues, counts.floats, 0.0f, allocator) &&
                        Fill(weights->m_PositionValues, counts.positions, 0.0f, allocator) &&
                        Fill(weights->m_QuaternionValues, counts.quaternions, 0.0f, allocator) &&
                        Fill(weights->m_ScaleValues, counts.scales, 0.0f, allocator);
    if (filled)
        return weights;
    DestroyValueArrayWeights(weights, allocator);
    return nullptr;
}

void DestroyValueArrayWeights(ValueArrayWeights* weights, memory::Allocator& allocator)
{
    if (weights == nullptr)
        return;
    // The weights record has no bool array, so this one pass covers all its storage; as with
    // masks, only the first of the two equal arguments is freed.
    ForEachMaskedKind(*weights, *weights,
                      [&](OffsetPtrArray<float>& array, OffsetPtrArray<float>&) { Free(array, allocator); });
    allocator.Deallocate(weights);
}

void SetValueArrayWeights(ValueArrayWeights& weights, float value)
{
    ForEachMaskedKind(weights, weights,
                      [value](OffsetPtrArray<float>& array, OffsetPtrArray<float>&) { FillAll(array, value); });
}

ValueArrayConstant* CreateValueArrayConstant(UInt32 kind, UInt32 count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = memory::NewRecord<ValueArrayConstant>(allocator);
    if (constant == nullptr)
        return nullptr;
    if (!InitValueArrayConstant(*constant, count, allocator))
    {
        DestroyValueArrayConstant(constant, allocator);
        return nullptr;
    }
    // Kind and index are the only fields set here; both identifiers stay 0 from the fill. With
    // count 3, the entries get storage indices 0, 1 and 2, which match the array CreateValueArray
    // builds for a kind that has storage.
    for (UInt32 i = 0; i < count; ++i)
    {
        constant->m_ValueArray[i].m_Type = kind;
        constant->m_ValueArray[i].m_Index = i;
    }
    return constant;
}

ValueArrayConstant* CloneValueArrayConstant(const ValueArrayConstant& constant, UInt32 count,
                                            memory::Allocator& allocator)
{
    // Limits the copy to what exists: asking for 100 of 12 values gives a clone of 12, so copy_n
    // never reads past the source.
    count = std::min(count, constant.m_ValueArray.size());
    ValueArrayConstant* clone = memory::NewRecord<ValueArrayConstant>(allocator);
    if (clone == nullptr)
        return nullptr;
    if (!InitValueArrayConstant(*clone, count, allocator))
    {
        DestroyValueArrayConstant(clone, allocator);
        return nullptr;
    }
    // Entries are copied whole, so each keeps its identifiers, kind and storage index.
    std::copy_n(constant.m_ValueArray.begin(), count, clone->m_ValueArray.begin());
    return clone;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    Free(constant->m_ValueArray, allocator);
    allocator.Deallocate(constant);
}

UInt32 GetValueNameID(int index)
{
    // The range is tested before the table is touched, so an index outside it neither reads an
    // entry nor triggers the hashing of the names.
    return index >= 0 && index < kValueNameCount ? ValueNameTable()[index].id : 0;
}

const char* GetValueName(int index)
{
    return index >= 0 && index < kValueNameCount ? ValueNameTable()[index].name : "";
}
} // namespace torvane
