#include "Runtime/Animation/Runtime/ValueArray.h"

#include <algorithm>
#include <new>

namespace torvane
{
namespace
{
template<class T>
bool Fill(OffsetPtrArray<T>& array, UInt32 count, const T& value, memory::Allocator& allocator)
{
    if (!array.Resize(count, allocator))
        return false;
    for (T& element : array)
        element = value;
    return true;
}

template<class T>
void Free(OffsetPtrArray<T>& array, memory::Allocator& allocator)
{
    allocator.Deallocate(array.data());
    array.Clear();
}
} // namespace

ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    UInt32 bools = 0, ints = 0, floats = 0, positions = 0, quaternions = 0, scales = 0;
    for (const ValueConstant& value : constant.m_ValueArray)
    {
        switch (value.m_Type)
        {
        case kBoolType:
        case kTriggerType: ++bools; break;
        case kInt32Type: ++ints; break;
        case kFloatType: ++floats; break;
        case kPositionType: ++positions; break;
        case kQuaternionType: ++quaternions; break;
        case kScaleType: ++scales; break;
        default: break;
        }
    }
    void* memory = allocator.Allocate(sizeof(ValueArray), alignof(ValueArray));
    if (memory == nullptr)
        return nullptr;
    ValueArray* values = new (memory) ValueArray();
    const bool filled = Fill(values->m_BoolValues, bools, false, allocator) &&
                        Fill(values->m_IntValues, ints, SInt32(0), allocator) &&
                        Fill(values->m_FloatValues, floats, 0.0f, allocator) &&
                        Fill(values->m_PositionValues, positions, math::float4{}, allocator) &&
                        Fill(values->m_QuaternionValues, quaternions, math::float4{0, 0, 0, 1}, allocator) &&
                        Fill(values->m_ScaleValues, scales, math::float4{1, 1, 1, 1}, allocator);
    if (filled)
        return values;
    DestroyValueArray(values, allocator);
    return nullptr;
}

void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
{
    if (values == nullptr)
        return;
    Free(values->m_BoolValues, allocator);
    Free(values->m_IntValues, allocator);
    Free(values->m_FloatValues, allocator);
    Free(values->m_PositionValues, allocator);
    Free(values->m_QuaternionValues, allocator);
    Free(values->m_ScaleValues, allocator);
    allocator.Deallocate(values);
}

namespace
{
template<class T>
void CopyElements(const OffsetPtrArray<T>& source, OffsetPtrArray<T>& destination)
{
    std::copy_n(source.begin(), std::min(source.size(), destination.size()), destination.begin());
}
} // namespace

void CopyValueArray(const ValueArray& source, ValueArray& destination)
{
    CopyElements(source.m_BoolValues, destination.m_BoolValues);
    CopyElements(source.m_IntValues, destination.m_IntValues);
    CopyElements(source.m_FloatValues, destination.m_FloatValues);
    CopyElements(source.m_PositionValues, destination.m_PositionValues);
    CopyElements(source.m_QuaternionValues, destination.m_QuaternionValues);
    CopyElements(source.m_ScaleValues, destination.m_ScaleValues);
}
} // namespace torvane
