/*
 * Checks the typed value arrays that hold animation parameters and transforms, together with their
 * masks, weights and describing constants, and then the table of reserved value names. A constant
 * lists entries by ID and kind, and each array made from it keeps one separate run per kind. The
 * tests build constants, create arrays from them, change single slots, apply an operation and
 * compare the slots. Most memory comes from the fixture's allocator; one test passes its own to
 * check failed allocation and release.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Animation/Runtime/ValueArray.h"
#include "Runtime/Animation/Tests/ClipCompiler/ConstantBuilder.h"
#include "Runtime/Foundation/Hash/CRC32.h"

using namespace torvane;
using math::float4;

namespace
{
// The rotation that changes nothing, with w last; new quaternion values start with it.
const float4 kIdentity{0, 0, 0, 1};

class ValueArrayTest : public testing::Test
{
protected:
    cliptest::ConstantBuilder builder;
    memory::Allocator& allocator = builder.Allocator();
};
} // namespace

TEST_F(ValueArrayTest, ArraysMasksAndWeightsFollowTheKindsOfTheConstant)
{
    // Two floats with a trigger between them: slots count per kind, so IDs 1 and 3 become floats 0
    // and 1, and the trigger is stored as a bool.
    const ValueArrayConstant* constant =
        builder.Values({{1, kFloatType}, {2, kTriggerType}, {3, kFloatType}, {4, kQuaternionType}});
    ValueArray* values = CreateValueArray(*constant, allocator);
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->m_BoolValues.size(), 1u);
    EXPECT_FALSE(values->m_BoolValues[0]);
    EXPECT_EQ(values->m_IntValues.size(), 0u);
    ASSERT_EQ(values->m_FloatValues.size(), 2u);
    EXPECT_EQ(values->m_FloatValues[0], 0.0f);
    EXPECT_EQ(values->m_FloatValues[1], 0.0f);
    EXPECT_EQ(values->m_PositionValues.size(), 0u);
    ASSERT_EQ(values->m_QuaternionValues.size(), 1u);
    EXPECT_EQ(values->m_QuaternionValues[0], kIdentity);
    EXPECT_EQ(values->m_ScaleValues.size(), 0u);

    ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
    ASSERT_NE(mask, nullptr);
    // The value array has a bool for the trigger, but masks carry no bool flags.
    EXPECT_EQ(mask->m_BoolValues.size(), 0u);
    EXPECT_EQ(mask->m_IntValues.size(), 0u);
    ASSERT_EQ(mask->m_FloatValues.size(), 2u);
    ASSERT_EQ(mask->m_QuaternionValues.size(), 1u);
    EXPECT_FALSE(mask->m_FloatValues[0] || mask->m_FloatValues[1] || mask->m_QuaternionValues[0]);
    EXPECT_EQ(mask->m_PositionValues.size() + mask->m_ScaleValues.size(), 0u);

    ValueArrayWeights* weights = CreateValueArrayWeights(*constant, allocator);
    ASSERT_NE(weights, nullptr);
    ASSERT_EQ(weights->m_FloatValues.size(), 2u);
    EXPECT_EQ(weights->m_QuaternionValues.size(), 1u);
    // One call fills the weights of different kinds alike, seen here on a float and a quaternion.
    SetValueArrayWeights(*weights, 0.5f);
    EXPECT_EQ(weights->m_FloatValues[1], 0.5f);
    EXPECT_EQ(weights->m_QuaternionValues[0], 0.5f);

    // Positions and scales start at their own neutral values; kinds without storage get none.
    const ValueArrayConstant* transforms =
        builder.Values({{1, kPositionType}, {2, kScaleType}, {3, kInt32Type}, {4, kBoolType}, {5, 2}, {6, 10}});
    ValueArray* other = CreateValueArray(*transforms, allocator);
    EXPECT_EQ(other->m_PositionValues[0], (float4{0, 0, 0, 0}));
    EXPECT_EQ(other->m_ScaleValues[0], (float4{1, 1, 1, 1}));
    EXPECT_EQ(other->m_IntValues[0], 0);
    EXPECT_EQ(other->m_BoolValues.size(), 1u);
}

TEST_F(ValueArrayTest, RecordsComeFromAndGoBackToTheCallersAllocator)
{
    const ValueArrayConstant* constant = builder.Values({{1, kFloatType}, {2, kPositionType}});
    alignas(16) unsigned char block[64];
    memory::InPlaceAllocator small(block, sizeof block);
    // A partial failure gives null for the whole array, never a record without its arrays.
    EXPECT_EQ(CreateValueArray(*constant, small), nullptr);  // the record fits, its arrays do not
    // Reuses the same block with only 8 bytes of it, too few for a mask or weights.
    memory::InPlaceAllocator tiny(block, 8);
    EXPECT_EQ(CreateValueArrayMask(*constant, tiny), nullptr);
    EXPECT_EQ(CreateValueArrayWeights(*constant, tiny), nullptr);

    // A real heap, so that each record is released to the allocator that made it.
    memory::TorvaneAllocator heap(kMemAnimation);
    ValueArray* values = CreateValueArray(*constant, heap);
    ValueArrayMask* mask = CreateValueArrayMask(*constant, heap);
    ValueArrayWeights* weights = CreateValueArrayWeights(*constant, heap);
    // Asks for five entries from a constant of two, so the clone may be larger than its source.
    ValueArrayConstant* clone = CloneValueArrayConstant(*constant, 5, heap);
    ASSERT_TRUE(values && mask && weights && clone);
    DestroyValueArray(values, heap);
    DestroyValueArrayMask(mask, heap);
    DestroyValueArrayWeights(weights, heap);
    DestroyValueArrayConstant(clone, heap);
    // Each destroy function accepts null and does nothing.
    DestroyValueArray(nullptr, heap);
    DestroyValueArrayMask(nullptr, heap);
    DestroyValueArrayWeights(nullptr, heap);
    DestroyValueArrayConstant(nullptr, heap);
}

TEST_F(ValueArrayTest, FindValueIndexAnswersTheFirstMatch)
{
    const ValueArrayConstant* empty = builder.Values({});
    // ID 9 occurs twice. The answer is the entry's position in the constant, here 1, and not its
    // slot among the ints, which would be 0.
    const ValueArrayConstant* constant = builder.Values({{7, kFloatType}, {9, kInt32Type}, {9, kFloatType}});
    struct Case
    {
        const ValueArrayConstant* constant;
        UInt32 id;
        SInt32 index;
    };
    // A null constant, an empty one and an unknown ID all give -1, so callers need no check
    // beforehand.
    for (const Case& c : {Case{nullptr, 7, -1}, Case{empty, 7, -1}, Case{constant, 7, 0}, Case{constant, 9, 1},
                          Case{constant, 8, -1}})
        EXPECT_EQ(FindValueIndex(c.constant, c.id), c.index) << c.id;
}

TEST_F(ValueArrayTest, CopiesPlainByMapAndMasked)
{
    const ValueArrayConstant* three = builder.Values({{1, kFloatType}, {2, kFloatType}, {3, kFloatType}});
    const ValueArrayConstant* two = builder.Values({{1, kFloatType}, {2, kFloatType}});
    ValueArray* source = CreateValueArray(*three, allocator);
    ValueArray* target = CreateValueArray(*two, allocator);
    for (UInt32 i = 0; i < 3; ++i)
        source->m_FloatValues[i] = float(i + 1);
    // The target has room for two floats, so the copy stops there and the source's 3.0 is left
    // out.
    CopyValueArray(*source, *target);
    EXPECT_EQ(target->m_FloatValues[0], 1.0f);
    EXPECT_EQ(target->m_FloatValues[1], 2.0f);

    // Source: float, quaternion, int, bool. Target: int, float, position, quaternion, trigger.
    const ValueArrayConstant* from =
        builder.Values({{10, kFloatType}, {11, kQuaternionType}, {12, kInt32Type}, {13, kBoolType}});
    const ValueArrayConstant* to = builder.Values(
        {{12, kInt32Type}, {10, kFloatType}, {20, kPositionType}, {11, kQuaternionType}, {13, kTriggerType}});
    ValueArray* a = CreateValueArray(*from, allocator);
    a->m_FloatValues[0] = 4.5f;
    a->m_QuaternionValues[0] = float4{0, 1, 0, 0};
    a->m_IntValues[0] = 42;
    a->m_BoolValues[0] = true;

    // Entry 2 maps a float onto the position: kinds differ, nothing is copied;
    // bool onto trigger differ too.
    const SInt32 targetMap[] = {2, 0, 0, 1, 3};
    ValueArray* byTarget = CreateValueArray(*to, allocator);
    // The map has one entry per target value, naming the source entry to read. Target 0, an int,
    // reads source 2 and gets 42; target 3, the quaternion, reads source 1.
    CopyValueArrayByTargetMap(*from, *a, *to, *byTarget, targetMap);
    EXPECT_EQ(byTarget->m_IntValues[0], 42);
    EXPECT_EQ(byTarget->m_FloatValues[0], 4.5f);
    EXPECT_EQ(byTarget->m_PositionValues[0], (float4{0, 0, 0, 0}));
    EXPECT_EQ(byTarget->m_QuaternionValues[0], (float4{0, 1, 0, 0}));
    // Both kinds are stored as bools, yet the copy compares the declared kinds, so the trigger
    // stays false.
    EXPECT_FALSE(byTarget->m_BoolValues[0]);

    // The other direction: one entry per source value, naming the target entry to write, with -1
    // for none. The float goes to target 1 and the int to target 0.
    const SInt32 sourceMap[] = {1, -1, 0, -1};
    ValueArray* bySource = CreateValueArray(*to, allocator);
    CopyValueArrayBySourceMap(*from, *a, *to, *bySource, sourceMap);
    EXPECT_EQ(bySource->m_FloatValues[0], 4.5f);
    EXPECT_EQ(bySource->m_IntValues[0], 42);
    // The source quaternion is mapped to -1, so the target keeps the value it was created with.
    EXPECT_EQ(bySource->m_QuaternionValues[0], kIdentity);

    // Masked: only flagged values; bools never (the mask has no bool array).
    ValueArrayMask* mask = CreateValueArrayMask(*from, allocator);
    mask->m_QuaternionValues[0] = true;
    // Starts from initial values, so a slot that differs afterwards can only have come from the
    // copy.
    ValueArray* masked = CreateValueArray(*from, allocator);
    CopyValueArrayMasked(*a, *masked, *mask);
    EXPECT_EQ(masked->m_QuaternionValues[0], (float4{0, 1, 0, 0}));
    EXPECT_EQ(masked->m_FloatValues[0], 0.0f);
    EXPECT_EQ(masked->m_IntValues[0], 0);
    EXPECT_FALSE(masked->m_BoolValues[0]);
}

// Inverting takes long runs eight flags at a time: every flag of a run
// longer than that, the tail past the last eight included, flips.
TEST_F(ValueArrayTest, InvertingFlipsEveryFlagOfALongRun)
{
    // Nineteen flags make two groups of eight and a tail of three.
    std::vector<std::pair<UInt32, UInt32>> positions;
    for (UInt32 i = 0; i < 19; ++i)
        positions.push_back({100 + i, UInt32(kPositionType)});
    ValueArrayMask* mask = CreateValueArrayMask(*builder.Values(positions), allocator);
    ASSERT_EQ(mask->m_PositionValues.size(), 19u);
    std::vector<bool> expected;
    for (UInt32 i = 0; i < 19; ++i)
    {
        // The pattern sets each third flag and also 17, so the tail 16..18 holds both states (off,
        // on, on) and doesn't just repeat the rhythm.
        mask->m_PositionValues[i] = i % 3 == 0 || i == 17;
        // Recorded before the call, because the inversion works in place.
        expected.push_back(!mask->m_PositionValues[i]);
    }
    InvertValueArrayMask(*mask);
    EXPECT_EQ(std::vector<bool>(mask->m_PositionValues.begin(), mask->m_PositionValues.end()), expected);
    DestroyValueArrayMask(mask, allocator);
}

TEST_F(ValueArrayTest, MaskOperations)
{
    const ValueArrayConstant* constant =
        builder.Values({{1, kInt32Type}, {2, kFloatType}, {3, kPositionType}, {4, kQuaternionType}, {5, kScaleType}});
    ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
    ValueArrayMask* other = CreateValueArrayMask(*constant, allocator);
    // Reads one flag per kind in a fixed order (int, float, position, quaternion, scale), so a
    // whole mask can be compared at once.
    auto flags = [](const ValueArrayMask& m) {
        return std::vector<bool>{m.m_IntValues[0], m.m_FloatValues[0], m.m_PositionValues[0], m.m_QuaternionValues[0],
                                 m.m_ScaleValues[0]};
    };
    mask->m_FloatValues[0] = true;
    mask->m_ScaleValues[0] = true;
    InvertValueArrayMask(*mask);
    EXPECT_EQ(flags(*mask), (std::vector<bool>{true, false, true, true, false}));
    // Inverting twice must restore the flags, which also sets up the AND below.
    InvertValueArrayMask(*mask);
    EXPECT_EQ(flags(*mask), (std::vector<bool>{false, true, false, false, true}));

    SetValueArrayMask(*other, true);
    other->m_ScaleValues[0] = false;
    // The result lands in the first mask: {0,1,0,0,1} and {1,1,1,1,0} leave only the float flag.
    AndValueArrayMask(*mask, *other);
    EXPECT_EQ(flags(*mask), (std::vector<bool>{false, true, false, false, false}));
    CopyValueArrayMask(*mask, *other);
    EXPECT_EQ(flags(*mask), flags(*other));
    ClearValueArrayMask(*mask);
    EXPECT_EQ(flags(*mask), std::vector<bool>(5, false));

    // Full only with every flag of every kind set.
    EXPECT_FALSE(IsValueArrayMaskFull(*mask));
    // Each round fills the mask again and clears the flag of one kind, so a fullness check that
    // skipped a kind would fail in that kind's round.
    for (int kind = 0; kind < 5; ++kind)
    {
        SetValueArrayMask(*mask, true);
        EXPECT_TRUE(IsValueArrayMaskFull(*mask));
        // Pointers to the arrays inside the mask, so the write below changes the mask itself.
        OffsetPtrArray<bool>* arrays[] = {&mask->m_IntValues, &mask->m_FloatValues, &mask->m_PositionValues,
                                          &mask->m_QuaternionValues, &mask->m_ScaleValues};
        (*arrays[kind])[0] = false;
        EXPECT_FALSE(IsValueArrayMaskFull(*mask)) << "kind " << kind;
    }
}

TEST_F(ValueArrayTest, ConstantsMadeAtRunTime)
{
    // Entries of one kind get consecutive slots, and their IDs are 0 until the caller fills them
    // in.
    ValueArrayConstant* constant = CreateValueArrayConstant(kPositionType, 3, allocator);
    ASSERT_EQ(constant->m_ValueArray.size(), 3u);
    for (UInt32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(constant->m_ValueArray[i].m_Type, UInt32(kPositionType));
        EXPECT_EQ(constant->m_ValueArray[i].m_Index, i);
        EXPECT_EQ(constant->m_ValueArray[i].m_ID, 0u);
    }
    constant->m_ValueArray[1].m_ID = 77;
    // Asking for fewer entries keeps the first ones. The ID 77 at entry 1 shows that contents are
    // copied, and the differing data pointers show that storage isn't shared.
    ValueArrayConstant* clone = CloneValueArrayConstant(*constant, 2, allocator);
    ASSERT_EQ(clone->m_ValueArray.size(), 2u);
    EXPECT_NE(clone->m_ValueArray.data(), constant->m_ValueArray.data());
    EXPECT_EQ(clone->m_ValueArray[1].m_ID, 77u);
    // A count of zero still gives a constant, just without entries.
    EXPECT_EQ(CreateValueArrayConstant(kFloatType, 0, allocator)->m_ValueArray.size(), 0u);
    // 10 is one of the kinds for which the arrays above reserve no storage.
    EXPECT_EQ(kUnsetValueConstant.m_Type, 10u);
}

TEST(ValueNameTable, ReservedNamesAreBuiltOnceFromAnyThread)
{
    // Sized before the threads start: each writes only its own element, so no lock is needed and
    // nothing is moved under them.
    std::vector<UInt32> seen(8);
    std::vector<std::thread> threads;
    // The index is captured by value, as the loop changes it while threads run.
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&seen, t] { seen[t] = GetValueNameID(43); });
    // All threads must have finished before `seen` is read.
    for (std::thread& thread : threads)
        thread.join();
    for (UInt32 id : seen)
        EXPECT_EQ(id, CRC32OfText("GravityWeight"));
    struct Case
    {
        int index;
        const char* name;
    };
    // Samples from the first index to the last. The ID is the CRC32 of the name, so both lookups
    // must agree at each index.
    for (const Case& c : {Case{0, "T"}, Case{12, "Result"}, Case{67, "LeftFoot.WeightT"}, Case{92, "PositionX"},
                          Case{98, "QuaternionW"}, Case{101, "ScaleZ"}, Case{102, "DynamicCurve"}})
    {
        EXPECT_STREQ(GetValueName(c.index), c.name);
        EXPECT_EQ(GetValueNameID(c.index), CRC32OfText(c.name)) << c.name;
    }
    EXPECT_EQ(GetValueNameID(kValueNameDynamicCurve), CRC32OfText("DynamicCurve"));
    // One past the end gives ID 0, and a negative index gives an empty name instead of null, so
    // the result can be used as text.
    EXPECT_EQ(GetValueNameID(kValueNameCount), 0u);
    EXPECT_STREQ(GetValueName(-1), "");
}
