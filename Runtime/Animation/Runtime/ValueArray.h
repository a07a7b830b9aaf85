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

// The values a constant describes, each array sized by the count of its
// kinds (bool and trigger share the bool array; kinds without an array are
// not counted) and holding its default elements; null when the allocator
// gives nothing (what was taken is given back).
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator);
// Frees the six arrays, then the record; null is ignored.
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);
// Copies every array, as many elements as both sides hold.
void CopyValueArray(const ValueArray& source, ValueArray& destination);
} // namespace torvane
