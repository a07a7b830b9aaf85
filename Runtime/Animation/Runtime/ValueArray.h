#pragma once
// Typed value tables of the animation runtime: a ValueArrayConstant
// describes values (controller parameters, the values clips animate), each
// by its name ID, a second identifier carried along, its kind and its index
// in the typed array of its kind; a ValueArray holds the run-time values as
// six typed blob arrays. Both are blob records (Serialize/Transfer/OffsetPtr.h).
#include "Runtime/Animation/Runtime/Xform.h"
#include "Runtime/Serialize/Transfer/OffsetPtr.h"

namespace torvane
{
// Value kinds: the typed array of a ValueArray that a value lives in.
enum ValueType : UInt32
{
    kFloatType = 1,
    kInt32Type = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9,  // a second bool kind, held in the bool array
};

struct ValueConstant
{
    UInt32 m_ID = 0;      // CRC-32 of the value's name
    UInt32 m_TypeID = 0;  // a second identifier, carried unchanged
    UInt32 m_Type = 0;    // ValueType
    UInt32 m_Index = 0;   // index in the typed array of its kind

    static const char* GetTypeString() { return "ValueConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_TypeID, "m_TypeID");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Index, "m_Index");
    }
};

struct ValueArrayConstant
{
    OffsetPtrArray<ValueConstant> m_ValueArray;

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ValueArray, "m_ValueArray");
    }
};

// The count of each array is its blob array's count.
struct ValueArray
{
    OffsetPtrArray<bool> m_BoolValues;
    OffsetPtrArray<SInt32> m_IntValues;
    OffsetPtrArray<float> m_FloatValues;
    OffsetPtrArray<math::float4> m_PositionValues;    // default (0, 0, 0, 0)
    OffsetPtrArray<math::float4> m_QuaternionValues;  // default (0, 0, 0, 1)
    OffsetPtrArray<math::float4> m_ScaleValues;       // default (1, 1, 1, 1)

    static const char* GetTypeString() { return "ValueArray"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_BoolValues, "m_BoolValues");
        transfer.Align();
        transfer.Transfer(m_IntValues, "m_IntValues");
        transfer.Transfer(m_FloatValues, "m_FloatValues");
        transfer.Transfer(m_PositionValues, "m_PositionValues");
        transfer.Transfer(m_QuaternionValues, "m_QuaternionValues");
        transfer.Transfer(m_ScaleValues, "m_ScaleValues");
    }
};

// Which values a result defines: one flag per int, float, position,
// quaternion and scale value, in the order of the ValueArray's arrays. The
// bool array is always empty: bool values are never masked.
struct ValueArrayMask
{
    OffsetPtrArray<bool> m_BoolValues;
    OffsetPtrArray<bool> m_IntValues;
    OffsetPtrArray<bool> m_FloatValues;
    OffsetPtrArray<bool> m_PositionValues;
    OffsetPtrArray<bool> m_QuaternionValues;
    OffsetPtrArray<bool> m_ScaleValues;
};

// One blend weight per int, float, position, quaternion and scale value.
struct ValueArrayWeights
{
    OffsetPtrArray<float> m_IntValues;
    OffsetPtrArray<float> m_FloatValues;
    OffsetPtrArray<float> m_PositionValues;
    OffsetPtrArray<float> m_QuaternionValues;
    OffsetPtrArray<float> m_ScaleValues;
};

// A run-time entry before its kind and index are set.
constexpr ValueConstant kUnsetValueConstant{0, 0, 10, 0};

// The index of the first value whose ID is `id`; -1 when none (also for a
// null or empty constant).
SInt32 FindValueIndex(const ValueArrayConstant* constant, UInt32 id);

// The values a constant describes, each array sized by the count of its
// kinds (bool and trigger share the bool array; kinds without an array are
// not counted) and holding its default elements: false, 0, 0, (0, 0, 0, 0),
// (0, 0, 0, 1), (1, 1, 1, 1); null when the allocator gives nothing (what
// was taken is given back).
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator);
// Frees the six arrays, then the record; null is ignored.
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);
// Copies every array, as many elements as both sides hold.
void CopyValueArray(const ValueArray& source, ValueArray& destination);

// Value by value through a map between two constants. By target map: one
// entry per target value, the source value index or -1. By source map: one
// entry per source value, the target value index or -1. A pair of values
// whose kinds differ copies nothing; kinds without an array are not copied.
// The caller guarantees that every index fits its constant and array.
void CopyValueArrayByTargetMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                               const ValueArrayConstant& targetConstant, ValueArray& target, const SInt32* map);
void CopyValueArrayBySourceMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                               const ValueArrayConstant& targetConstant, ValueArray& target, const SInt32* map);
// The values whose mask flag is set, below the target's count of each kind
// (bool values only where the mask has a bool array, which masks made by
// CreateValueArrayMask have not).
void CopyValueArrayMasked(const ValueArray& source, ValueArray& target, const ValueArrayMask& mask);

// A mask with every flag 0; null when the allocator gives nothing.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);  // null is ignored
void SetValueArrayMask(ValueArrayMask& mask, bool value);
void ClearValueArrayMask(ValueArrayMask& mask);
// The masks taking two are made from the same constant.
void CopyValueArrayMask(ValueArrayMask& target, const ValueArrayMask& source);
void AndValueArrayMask(ValueArrayMask& target, const ValueArrayMask& source);
void InvertValueArrayMask(ValueArrayMask& mask);
// Whether every int, float, position, quaternion and scale flag is set (an
// intersection with such a mask changes nothing).
bool IsValueArrayMaskFull(const ValueArrayMask& mask);

// Weights with every entry 0; null when the allocator gives nothing.
ValueArrayWeights* CreateValueArrayWeights(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArrayWeights(ValueArrayWeights* weights, memory::Allocator& allocator);  // null is ignored
void SetValueArrayWeights(ValueArrayWeights& weights, float value);

// `count` values of one kind, index i at storage index i, IDs 0.
ValueArrayConstant* CreateValueArrayConstant(UInt32 kind, UInt32 count, memory::Allocator& allocator);
// A separate copy of the first `count` values of `constant` (at most all).
ValueArrayConstant* CloneValueArrayConstant(const ValueArrayConstant& constant, UInt32 count,
                                            memory::Allocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);  // null is ignored

// The reserved value names of the runtime's own values: 103 names whose
// index is part of the interface (the clip bindings ask for the gravity
// weight and the position, quaternion and scale components by index).
constexpr int kValueNameCount = 103;
enum ValueNameIndex : int
{
    kValueNameGravityWeight = 43,
    kValueNamePositionX = 92,  // then PositionY, PositionZ
    kValueNameQuaternionX = 95,  // then QuaternionY, QuaternionZ, QuaternionW
    kValueNameScaleX = 99,  // then ScaleY, ScaleZ
    kValueNameDynamicCurve = 102,
};
// The CRC-32 of reserved name `index` (0 outside the table). The table is
// built on first use under a one-time guard and only read afterwards.
UInt32 GetValueNameID(int index);
// Reserved name `index` ("" outside the table).
const char* GetValueName(int index);
} // namespace torvane
