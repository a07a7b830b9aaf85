/*
 * Checks where transforms and their pose records lie in memory and that the records stay correct
 * through creation, freeing, reuse and reparenting. Most tests work on loose transforms without
 * game objects, owned by smart pointers, and compare addresses: the object's own for its slot, the
 * local rotation's for its record. The last two use game objects in a hierarchy, to follow a bone
 * to a new root and to check the addresses given to pose writers.
 */
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/Tests/ObjectTestSupport.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Player/Transform/TransformMemory.h"

namespace
{
class TransformMemoryTest : public ObjectModelTest
{
};

// Transforms without game objects, made and freed as the class registry's
// factories and the destroy code make and free them.
struct LooseTransformDeleter
{
    void operator()(Transform* transform) const { DestroyAndFreeObject(transform); }
};
using LooseTransform = std::unique_ptr<Transform, LooseTransformDeleter>;

LooseTransform MakeLooseTransform()
{
    return LooseTransform(NewObject<Transform>(kMemBaseObject, 0));
}

uintptr_t RecordAddress(const Transform& transform)
{
    // The rotation stands at the start of the record, so its address serves as the record's; the
    // position is expected right behind it.
    return reinterpret_cast<uintptr_t>(&transform.GetLocalRotation());
}

uintptr_t SlotAddress(const Transform& transform)
{
    return reinterpret_cast<uintptr_t>(&transform);
}

}

TEST_F(TransformMemoryTest, TransformsMadeInARowHaveTheirPosesTwoToACacheLine)
{
    // Made until a root and 30 bones come one after another, as they do from
    // a block's untouched slots once the slots earlier tests freed are used up.
    const size_t kHierarchy = 31;
    std::vector<LooseTransform> made;
    size_t first = 0;
    // Earlier transforms stay alive in the list, so their slots can't be handed out again and new
    // ones must come from elsewhere. The upper limit ends the loop if no unbroken run turns up.
    while (made.size() - first < kHierarchy && made.size() < 100000)
    {
        made.push_back(MakeLooseTransform());
        const size_t last = made.size() - 1;
        // A gap starts the run anew at the latest transform: one before index 5 sets first to 5,
        // and the run counts 1 again.
        if (last > first && SlotAddress(*made[last]) != SlotAddress(*made[last - 1]) + TransformMemory::kSlotBytes)
            first = last;
    }
    ASSERT_EQ(made.size() - first, kHierarchy);

    std::set<uintptr_t> lines;
    for (size_t i = first; i < made.size(); ++i)
    {
        const Transform& transform = *made[i];
        const uintptr_t record = RecordAddress(transform);
        EXPECT_EQ(record, RecordAddress(*made[first]) + (i - first) * TransformMemory::kRecordBytes);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&transform.GetLocalPosition()), record + sizeof(Quaternionf));
        lines.insert(record / 64);
    }
    // At two records to a line, 31 fill 15 lines and half of another. The count is 16 whether the
    // first record starts a line or stands in its second half.
    EXPECT_EQ(lines.size(), 16u);
}

TEST_F(TransformMemoryTest, EveryTransformKeepsItsOwnPoseAcrossBlocks)
{
    // More than two blocks can hold, so the transforms are spread over at least three.
    const int kCount = int(TransformMemory::kSlotsPerBlock) * 2 + 50;
    std::vector<LooseTransform> made;
    std::set<uintptr_t> records;
    for (int i = 0; i < kCount; ++i)
    {
        made.push_back(MakeLooseTransform());
        const float f = float(i);
        // Each index gives a different position and rotation. The values are read back only after
        // all are written, so a record shared by two transforms would show the later one's pose.
        made.back()->SetLocalPositionPending(Vector3f(f, -f, 0.5f * f));
        made.back()->SetLocalRotationPending(Quaternionf(f, 1.0f, 2.0f, 3.0f));
        made.back()->SetLocalScalePending(Vector3f(1.0f, 1.0f, i % 2 == 0 ? 1.0f : 2.0f));
        records.insert(RecordAddress(*made.back()));
    }
    EXPECT_EQ(records.size(), size_t(kCount));
    for (int i = 0; i < kCount; ++i)
    {
        const Transform& transform = *made[size_t(i)];
        const float f = float(i);
        EXPECT_EQ(transform.GetLocalPosition(), Vector3f(f, -f, 0.5f * f)) << i;
        EXPECT_EQ(transform.GetLocalRotation(), Quaternionf(f, 1.0f, 2.0f, 3.0f)) << i;
        EXPECT_EQ(transform.GetScaleType(), i % 2 == 0 ? int(kNoScaleTransform) : int(kNonUniformScaleTransform)) << i;
        // The same bits a fresh transform has: the three pending setters add nothing beyond them.
        EXPECT_EQ(transform.GetPendingChanges(), unsigned(kTransformResetChanged)) << i;
        EXPECT_FALSE(transform.HasChildren()) << i;
    }
}

TEST_F(TransformMemoryTest, AFreedSlotIsReusedWithAFreshRecord)
{
    LooseTransform used = MakeLooseTransform();
    used->SetLocalPositionPending(Vector3f(1, 2, 3));
    used->SetLocalRotationPending(Quaternionf(0, 1, 0, 0));
    used->SetLocalScale(Vector3f(-1, 2, 3));
    // Called for its side effect: it gives the old record a world matrix cache that the new
    // transform must not inherit.
    used->GetLocalToWorldMatrix();
    // Kept as an address to compare, never followed: the object is freed on the next line, which
    // must come before the new one is made.
    const Transform* slot = used.get();
    used.reset();

    LooseTransform fresh = MakeLooseTransform();
    EXPECT_EQ(fresh.get(), slot);
    EXPECT_EQ(fresh->GetLocalPosition(), Vector3f::zero);
    EXPECT_EQ(fresh->GetLocalRotation(), Quaternionf::identity());
    EXPECT_EQ(fresh->GetScaleType(), int(kNoScaleTransform));
    EXPECT_EQ(fresh->GetPendingChanges(), unsigned(kTransformResetChanged));
    EXPECT_FALSE(fresh->HasValidWorldMatrixCache());
    EXPECT_FALSE(fresh->HasChildren());
}

TEST_F(TransformMemoryTest, AMovedBoneKeepsItsRecordAndPoseAndIsFlushedByItsNewRoot)
{
    Kyvex::GameObject& first = NewGameObject("First");
    Kyvex::GameObject& second = NewGameObject("Second");
    Kyvex::GameObject& bone = NewGameObject("Bone");
    SetParent(bone, first);
    // Both roots are flushed first, so the bits checked later stem from the steps below and not
    // from building the hierarchy.
    TransformOf(first).FlushPendingChanges();
    TransformOf(second).FlushPendingChanges();
    const uintptr_t record = RecordAddress(TransformOf(bone));

    TransformOf(bone).SetLocalPositionPending(Vector3f(4, 5, 6));
    ASSERT_TRUE(TransformOf(bone).SetParent(&TransformOf(second), kLocalPositionStays));
    EXPECT_EQ(RecordAddress(TransformOf(bone)), record);
    EXPECT_EQ(TransformOf(bone).GetLocalPosition(), Vector3f(4, 5, 6));
    EXPECT_TRUE(TransformOf(second).HasChildren());
    EXPECT_FALSE(TransformOf(first).HasChildren());
    TransformOf(bone).SetLocalRotationPending(Quaternionf(0, 0, 1, 0));
    // Rotation alone is pending, so the position set before the move was no longer waiting once
    // SetParent had returned.
    EXPECT_EQ(TransformOf(bone).GetPendingChanges(), unsigned(kRotationChanged));
    // The flush starts at the new root and must reach the bone through its child list.
    EXPECT_TRUE(TransformOf(second).FlushPendingChangesIfSilent(nullptr));
    EXPECT_EQ(TransformOf(bone).GetPendingChanges(), 0u);
    // A plain sum is enough because the new root was given no rotation or scale.
    EXPECT_EQ(TransformOf(bone).GetPosition(), Vector3f(4, 5, 6) + TransformOf(second).GetPosition());
}

// What the Animator's cache hints ask for of a hierarchy's root: its record,
// and the words of the child list a flush reads, on the object's first line.
TEST_F(TransformMemoryTest, APoseWritersLinesAreTheRecordAndTheChildListsEndsOnTheFirstLine)
{
    Kyvex::GameObject& root = NewGameObject("Root");
    Kyvex::GameObject& bone = NewGameObject("Bone");
    SetParent(bone, root);
    const Transform& transform = TransformOf(root);
    const Transform::PoseWriterLines lines = transform.GetPoseWriterLines();

    EXPECT_EQ(reinterpret_cast<uintptr_t>(lines.record), RecordAddress(transform));
    const uintptr_t ends = reinterpret_cast<uintptr_t>(lines.childListEnds);
    // Both words must end within the object's first 64 bytes: with 8-byte pointers they may start
    // at offset 48 at most. An address below the object would wrap to a huge value and fail as
    // well.
    EXPECT_LE(ends - SlotAddress(transform) + 2 * sizeof(void*), 64u);
    const auto* const words = static_cast<Transform* const* const*>(lines.childListEnds);
    const Transform::TransformList& children = transform.GetChildren();
    EXPECT_EQ(words[0], children.data());
    // The second word points one past the last child, here one element after the first word, as
    // the root has a single bone.
    EXPECT_EQ(words[1], children.data() + children.size());
}
