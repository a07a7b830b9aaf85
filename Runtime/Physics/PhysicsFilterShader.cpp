/*
 * Decides for a pair of shapes whether the kit drops it or keeps it, and with which flags. The
 * suppressing tests come first and leave pairFlags untouched; a pair that passes gets the flags
 * its shapes ask for plus those its kind needs.
 */
#include "Runtime/Physics/PhysicsFilterShader.h"

#include "Runtime/Physics/LayerCollisionMatrix.h"
#include "Runtime/Physics/ShapeFilterData.h"

using physics3d::FilterData;

namespace
{
bool IsIgnored(const PhysicsFilterContext& context, const FilterData& data0, const FilterData& data1)
{
    if (context.matrix && context.matrix->IgnoresPair(ShapeFilterData::Layer(data0), ShapeFilterData::Layer(data1)))
        return true;
    return context.isPairIgnored && context.isPairIgnored(data0, data1);
}

// Two shapes of static actors never move against each other: a static
// trigger lying on static ground has nothing to enter or leave.
bool BothStatic(const FilterData& data0, const FilterData& data1)
{
    return (data0.word2 & data1.word2 & ShapeFilterData::kStaticActor) != 0;
}

bool NeedsContinuousDetection(uint32_t a, uint32_t b)
{
    // True when one word has bit n + 2 and the other bit n, for n of 0, 1 or 4 to 13. With a = 4
    // and b = 1, a >> 2 is 1 and meets b's bit 0. Both directions are tested, so the order of the
    // shapes does not matter.
    return (((a >> 2) & b) | ((b >> 2) & a)) & 0x3FF3;
}
} // namespace

uint16_t PhysicsFilterShader(uint32_t attributes0, const FilterData& data0, uint32_t attributes1,
                             const FilterData& data1, uint16_t& pairFlags, const void* constantBlock, uint32_t)
{
    // Stands in for a null constant block; its null matrix and query ignore no pair.
    const PhysicsFilterContext empty;
    const PhysicsFilterContext& context = constantBlock ? *static_cast<const PhysicsFilterContext*>(constantBlock) : empty;
    if ((data0.word2 & ShapeFilterData::kCollisionsOff) || (data1.word2 & ShapeFilterData::kCollisionsOff) ||
        BothStatic(data0, data1) || IsIgnored(context, data0, data1))
        return physics3d::kFilterSuppress;
    // The flags are joined, so it is enough that one side asks for a report.
    const uint16_t requested = uint16_t((data0.word0 | data1.word0) >> ShapeFilterData::kRequestedPairFlagsShift);
    const bool trigger = ((attributes0 | attributes1) & physics3d::kFilterObjectTrigger) != 0;
    pairFlags = trigger ? uint16_t(requested | physics3d::kPairNotifyTouchFound | physics3d::kPairNotifyTouchLost)
                        : uint16_t(requested | physics3d::kPairSolveContact | physics3d::kPairDetectDiscreteContact);
    if (NeedsContinuousDetection(data0.word2, data1.word2))
        pairFlags |= physics3d::kPairSolveContact | physics3d::kPairDetectCcdContact;
    return physics3d::kFilterDefault;
}
