/*
 * Checks the bounds transform and the slot bookkeeping behind a canvas's elements. The first tests
 * run UI::TransformBounds against the plain corner transform, over random matrices and then over
 * infinities, overflow and NaN. The later ones fill a CanvasRenderData by hand through
 * TwoSlotData, then detach, clear or free it and follow the mesh's reference count, the slots'
 * back pointers and the totals.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/UI/CanvasRenderData.h"

namespace
{
// The eight moved corners, the definition the element bounds must match bit for bit.
MinMaxAABB CornerBounds(const MinMaxAABB& box, const Matrix4x4f& m)
{
    MinMaxAABB out;
    TransformMinMaxAABB(box, m, out);
    return out;
}

// NaN never equals itself and so needs its own test. Everything else is compared with ==, which
// also accepts 0 against -0.
void ExpectSameBits(const MinMaxAABB& expected, const MinMaxAABB& actual)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        // Equal floats, or both NaN.
        const bool minSame = expected.m_Min[axis] == actual.m_Min[axis] ||
                             (std::isnan(expected.m_Min[axis]) && std::isnan(actual.m_Min[axis]));
        const bool maxSame = expected.m_Max[axis] == actual.m_Max[axis] ||
                             (std::isnan(expected.m_Max[axis]) && std::isnan(actual.m_Max[axis]));
        EXPECT_TRUE(minSame) << "min " << axis << ": " << expected.m_Min[axis] << " vs " << actual.m_Min[axis];
        EXPECT_TRUE(maxSame) << "max " << axis << ": " << expected.m_Max[axis] << " vs " << actual.m_Max[axis];
    }
}

TEST(CanvasRenderDataTest, TransformBoundsGivesTheCornersFloatsUnderRotationScaleAndMirroring)
{
    std::mt19937 random(98);
    // The scale range crosses zero, so many of the matrices mirror one or more axes.
    std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f), angle(-180.0f, 180.0f), scale(-3.0f, 3.0f);
    for (int round = 0; round < 2000; ++round)
    {
        // Each third round puts both corners at z 0 for a box without depth, and each fifth scales
        // z by 0. Every fifteenth round does both.
        const Vector3f a(coordinate(random), coordinate(random), round % 3 == 0 ? 0.0f : coordinate(random));
        const Vector3f b(coordinate(random), coordinate(random), round % 3 == 0 ? 0.0f : coordinate(random));
        // Sorting the random corners per axis keeps the box from being inverted, which would count
        // as empty.
        const MinMaxAABB box(Min(a, b), Max(a, b));
        Matrix4x4f m;
        m.SetTRS(Vector3f(coordinate(random), coordinate(random), coordinate(random)),
                 EulerToQuaternion(Vector3f(angle(random), angle(random), angle(random)) * (3.1415927f / 180.0f)),
                 Vector3f(scale(random), scale(random), round % 5 == 0 ? 0.0f : scale(random)));
        ExpectSameBits(CornerBounds(box, m), UI::TransformBounds(box, m));
    }
}

TEST(CanvasRenderDataTest, TransformBoundsOfValuesThatAreNotFiniteFollowsTheCorners)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Just below the largest float, about 3.4e38, so ten times this value is infinity.
    const float huge = 3e38f;
    struct Case
    {
        MinMaxAABB box;
        float translationX, scaleX;
    };
    const Case cases[] = {
        {MinMaxAABB(Vector3f(-inf, 0, 0), Vector3f(inf, 1, 0)), 0, 1},
        {MinMaxAABB(Vector3f(0, 0, 0), Vector3f(huge, 1, 0)), 0, 10},  // overflows to infinity
        {MinMaxAABB(Vector3f(-huge, 0, 0), Vector3f(huge, 1, 0)), huge, 10},
        {MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)), nan, 1},
        {MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)), 0, inf},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetIdentity();
        // Entry 0 scales x and entry 12 moves x, as the matrix is stored by columns. The other
        // axes keep the identity.
        m.m_Data[0] = c.scaleX;
        m.m_Data[12] = c.translationX;
        ExpectSameBits(CornerBounds(c.box, m), UI::TransformBounds(c.box, m));
    }
    // A box with a NaN corner or inverted is empty, moved or not.
    Matrix4x4f identity;
    identity.SetIdentity();
    const MinMaxAABB empty = UI::TransformBounds(MinMaxAABB(Vector3f(nan, 0, 0), Vector3f(1, 1, 0)), identity);
    // An empty box is recognised by its minimum lying above its maximum.
    EXPECT_GT(empty.m_Min.x, empty.m_Max.x);
    EXPECT_GT(UI::TransformBounds(MinMaxAABB(), identity).m_Min.y, 0.0f);
}

// A render data with two attached slots whose elements each hold a reference
// on one mesh (the test keeps its own).
struct TwoSlotData
{
    UI::CanvasRenderData data;
    UI::CanvasRendererSlot first, second;
    // Created with one reference, which belongs to the fixture. The two elements add one each, so
    // a test starts at 3.
    SharedMeshData* mesh = KYVEX_NEW(SharedMeshData, kMemDefault)(kMemDefault);

    TwoSlotData()
    {
        for (UI::CanvasRendererSlot* slot : {&first, &second})
        {
            data.m_Elements.emplace_back().sharedMesh = mesh;
            // The element holds a plain pointer, so the reference it stands for has to be added by
            // hand.
            mesh->AddRef();
            data.PlaceSlot(*slot, int32_t(data.m_Elements.size() - 1));
        }
        // The totals are set directly and are not zero, so that a test can see Clear and Free
        // reset them.
        data.m_VertexTotal = 8;
        data.m_IndexTotal = 12;
        // Starts with clean flags, so a mark seen later comes from the call under test.
        data.ClearDirty(UI::kRebatchDirty | UI::kHierarchyDirty);
    }
    ~TwoSlotData() { mesh->Release(); }
};

void ExpectDetached(const UI::CanvasRendererSlot& slot)
{
    EXPECT_EQ(slot.renderData, nullptr);
    EXPECT_EQ(slot.elementIndex, -1);
    EXPECT_EQ(slot.slotIndex, -1);
    EXPECT_EQ(slot.absoluteDepth, -1);
}

// Detaching drops the element's mesh reference but keeps the element until
// the next rebuild; a slot that is not attached only marks the data dirty.
TEST(CanvasRenderDataTest, DetachingASlotReleasesItsElementsMesh)
{
    TwoSlotData fixture;
    UI::CanvasRenderData& data = fixture.data;
    // Any value other than -1 will do: it shows that detaching resets the depth.
    fixture.second.absoluteDepth = 4;
    data.DetachSlot(fixture.second);
    ExpectDetached(fixture.second);
    EXPECT_EQ(fixture.mesh->GetRefCount(), 2);
    ASSERT_EQ(data.m_Elements.size(), 2u);
    EXPECT_EQ(data.m_Elements[1].sharedMesh, nullptr);
    // The slot leaves a null entry instead of closing the gap, so the list keeps its length and
    // the first slot its index.
    EXPECT_EQ(data.m_Slots, (std::vector<UI::CanvasRendererSlot*>{&fixture.first, nullptr}));
    EXPECT_TRUE(data.IsDirty(UI::kRebatchDirty) && data.IsDirty(UI::kHierarchyDirty));

    data.ClearDirty(UI::kRebatchDirty | UI::kHierarchyDirty);
    // The slot is detached already, so this must not release the mesh a second time: the count
    // stays at 2.
    data.DetachSlot(fixture.second);
    EXPECT_TRUE(data.IsDirty(UI::kRebatchDirty) && data.IsDirty(UI::kHierarchyDirty));
    EXPECT_EQ(fixture.mesh->GetRefCount(), 2);
    EXPECT_EQ(fixture.first.renderData, &data);
}

// Clearing detaches the slots that still point here (not one attached
// elsewhere since), releases every mesh reference, empties both lists and
// zeroes the totals; freeing also gives the lists' memory back.
TEST(CanvasRenderDataTest, ClearAndFreeDropEveryElementAndSlot)
{
    for (const bool free : {false, true})
    {
        SCOPED_TRACE(free ? "free" : "clear");
        TwoSlotData fixture;
        UI::CanvasRenderData& data = fixture.data;
        UI::CanvasRenderData elsewhere;
        // The slot now belongs to `elsewhere`, while `data` still lists its address. Clearing must
        // therefore look at where a slot points before it detaches it.
        fixture.second = UI::CanvasRendererSlot{&elsewhere, 0, 0, 0};
        if (free)
            data.Free();
        else
            data.Clear();
        ExpectDetached(fixture.first);
        EXPECT_EQ(fixture.second.renderData, &elsewhere);
        // Both elements gave up their reference, 3 - 2 = 1, and the fixture's own is left.
        EXPECT_EQ(fixture.mesh->GetRefCount(), 1);
        EXPECT_TRUE(data.m_Elements.empty() && data.m_Slots.empty());
        EXPECT_EQ(data.m_VertexTotal, 0);
        EXPECT_EQ(data.m_IndexTotal, 0);
        // One comparison serves both rounds: after Free both capacities must be 0, after Clear at
        // least one list must have kept its memory.
        EXPECT_EQ(data.m_Elements.capacity() == 0 && data.m_Slots.capacity() == 0, free);
        // `elsewhere` is declared after the fixture and is destroyed first, so the slot would be
        // left pointing at a dead object.
        fixture.second.Detach();
    }
}
} // namespace
