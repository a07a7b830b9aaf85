/*
 * Drives the animation code's start-up and clean-up functions by hand and checks the process-wide
 * state they leave behind: registry entries, player-loop slots, field renames, the attribute
 * table, the animation interface and the bone matrix callback. Since the tests share that state
 * when they run in one process, they pair an initialise call with its clean-up and put back what
 * they displaced. Two tests also record the engine log, to check the exact error a failure path
 * reports.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/TorvaneAnimation.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/LegacyAnimationUpdater.h"
#include "Runtime/Animation/Module/AnimationModule.h"
#include "Runtime/Animation/Runtime/AnimatorAttributeNames.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Renderers/BoneMatrixJob.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"

namespace
{
bool HasFormerName(const char* type, const char* name, const char* former)
{
    // The lookup gives a null pointer when the field has no recorded former names, and that counts
    // as a plain false. The names are C strings, so one side becomes a std::string to compare text
    // and not addresses.
    const std::vector<const char*>* names = FindFormerFieldNames(GetFieldRenames(), type, name);
    return names && std::any_of(names->begin(), names->end(), [&](const char* n) { return std::string(n) == former; });
}
} // namespace

TEST(AnimationModule, TheRegistryKnowsTheEightClassesWithTheirBases)
{
    struct Case
    {
        int classID;
        const char* name;
        int baseClassID;
        bool isAbstract;
    };
    for (const Case& c : {Case{111, "Animation", 8, false}, Case{74, "AnimationClip", 207, false},
                          Case{93, "RuntimeAnimatorController", 130, true}, Case{91, "AnimatorController", 93, false},
                          Case{95, "Animator", 320, false}, Case{90, "Avatar", 130, false}, Case{207, "Motion", 130, true},
                          Case{221, "AnimatorOverrideController", 93, false}, Case{320, "DirectorPlayer", 8, true}})
    {
        SCOPED_TRACE(c.name);
        const ClassInfo* info = FindClassInfo(c.classID);
        // A fatal check, because info is dereferenced just below; a missing class ends the whole
        // test, and the trace names the case that stopped it.
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->name, c.name);
        EXPECT_EQ(GetBaseClassID(c.classID), c.baseClassID);
        EXPECT_EQ(info->isAbstract, c.isAbstract);
    }
    // Both checks need more than one step up the base chain: 95 goes through 320 to 8, and 74 goes
    // through 207 to 130.
    EXPECT_TRUE(IsDerivedFrom(95, 8));
    EXPECT_TRUE(IsDerivedFrom(74, 130));
}

TEST(AnimationModule, TheAnimationClassKeepsTheUpdaterAndTheNetworkProviderWhileInitialised)
{
    // A copy, not a reference: clean-up leaves the update slot filled, so the last line needs the
    // earlier hooks to put back.
    PlayerLoopHooks saved = GetPlayerLoopHooks();
    EXPECT_EQ(GetIAnimationStateNetworkProvider(), nullptr);
    Animation::InitializeClass();
    EXPECT_NE(GetIAnimationStateNetworkProvider(), nullptr);
    ASSERT_NE(GetLegacyAnimationUpdater(), nullptr);
    EXPECT_NE(GetPlayerLoopHooks().slots[kHookLegacyAnimationUpdate], nullptr);
    // Both slots must hold the same function, the unused one included.
    EXPECT_EQ(GetPlayerLoopHooks().slots[kHookLegacyAnimationUnused], GetPlayerLoopHooks().slots[kHookLegacyAnimationUpdate]);
    // The current field name comes first, then the former one.
    EXPECT_TRUE(HasFormerName("Animation", "m_AnimatePhysics", "m_PlayFixedFrameRate"));
    EXPECT_TRUE(HasFormerName("Animation", "m_AnimateOnlyIfVisible", "m_AnimateIfVisible"));
    GetPlayerLoopHooks().slots[kHookLegacyAnimationUpdate]();  // an update with no component does nothing
    Animation::CleanupClass();
    EXPECT_EQ(GetIAnimationStateNetworkProvider(), nullptr);
    EXPECT_EQ(GetLegacyAnimationUpdater(), nullptr);
    GetPlayerLoopHooks().slots[kHookLegacyAnimationUpdate]();  // the slot stays; without an updater it does nothing
    GetPlayerLoopHooks() = saved;
}

TEST(AnimationModule, TheAnimatorClassBuildsTheAttributeNamesAndTheConstantRenames)
{
    // Emptying the table first makes sure that the index found below comes from InitializeClass
    // and not from an earlier fill.
    torvane::ClearAnimatorAttributeTable();
    Animator::InitializeClass();
    // The table is searched by the CRC32 of the attribute's text, not by the text itself.
    EXPECT_EQ(torvane::FindAnimatorAttributeIndex(CRC32OfText("RightShoulderTDOF.z")), 154);
    EXPECT_TRUE(HasFormerName("AvatarConstant", "m_AvatarSkeleton", "m_Skeleton"));
    EXPECT_TRUE(HasFormerName("AvatarConstant", "m_AvatarSkeletonPose", "m_SkeletonPose"));
    EXPECT_TRUE(HasFormerName("ControllerConstant", "m_LayerCount", "m_HumanLayerCount"));
    EXPECT_TRUE(HasFormerName("ControllerConstant", "m_LayerArray", "m_HumanLayerArray"));
    EXPECT_TRUE(HasFormerName("StateConstant", "m_PathID", "m_ID"));
    Animator::CleanupClass();
    // After clean-up a lookup must still give an empty string; a null pointer would fail this
    // comparison.
    EXPECT_STREQ(torvane::GetAnimatorAttributeName(0), "");
    // Fills the table again, so that tests running later in this process don't meet an empty one.
    torvane::InitializeAnimatorAttributeTable();
}

TEST(AnimationModule, TheModuleInstallsItsInterfaceAndSkinMatrixJobUntilItsCleanUp)
{
    EXPECT_EQ(GetIAnimation(), nullptr);
    InitializeAnimationModule();
    // The cast gives null both when no interface is installed and when it is some other
    // implementation, so the next check covers both.
    auto* animation = dynamic_cast<TorvaneAnimation*>(GetIAnimation());
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(GetBoneMatrixCallback(), &ComputeSkinMatricesFromPose);

    // Custom bindings are kept by type, within the 25 types.
    struct Binding : IAnimationBinding
    {
        float GetFloatValue(const AnimationBoundCurve&) const override { return 0; }
        void SetFloatValue(const AnimationBoundCurve&, float) const override {}
        bool GenerateBinding(const char*, bool, uint32_t&) const override { return false; }
        int BindValue(Object&, uint32_t, uint32_t&) const override { return 0; }
    } binding;
    // The arguments are class ID, binding type and binding. Type 20 is accepted; 25 is one past
    // the last valid type and -1 is below the first, so neither may be stored.
    animation->RegisterAnimationBinding(137, 20, &binding);
    animation->RegisterAnimationBinding(25, 25, &binding);
    animation->RegisterAnimationBinding(25, -1, &binding);
    EXPECT_EQ(animation->GetCustomBinding(20), &binding);
    EXPECT_EQ(animation->GetCustomBindingClassID(20), 137);
    EXPECT_EQ(animation->GetCustomBinding(25), nullptr);
    // Type 21 is in range but was never registered, and gives null just as the out-of-range 25
    // does.
    EXPECT_EQ(animation->GetCustomBinding(21), nullptr);

    // The evaluation fence is the Animator's own.
    Animator* animator = CreateObjectFromCode<Animator>();
    Animation* legacy = CreateObjectFromCode<Animation>();
    // Compares addresses: the interface must hand out the Animator's fence itself, not a copy. The
    // legacy component has none and gives null.
    EXPECT_EQ(animation->GetEvaluationFence(*animator), &animator->GetEvaluationFence());
    EXPECT_EQ(animation->GetEvaluationFence(*legacy), nullptr);
    DeleteSingleObject(legacy);
    DeleteSingleObject(animator);

    CleanupAnimationModule();
    EXPECT_EQ(GetIAnimation(), nullptr);
    EXPECT_EQ(GetBoneMatrixCallback(), nullptr);

    // A second start-up in the same process installs a new instance.
    InitializeAnimationModule();
    EXPECT_NE(dynamic_cast<TorvaneAnimation*>(GetIAnimation()), nullptr);
    EXPECT_EQ(GetBoneMatrixCallback(), &ComputeSkinMatricesFromPose);
    CleanupAnimationModule();
    EXPECT_EQ(GetIAnimation(), nullptr);
}

TEST(AnimationModule, ASkinMatrixJobWithoutAPoseWritesIdentitiesAndFreesItsRecord)
{
    AnimationLog log;
    Matrix4x4f output[2];
    // Fills all 16 elements with a value no identity matrix holds, so the final check passes only
    // if the job wrote both matrices.
    for (Matrix4x4f& matrix : output)
        for (int i = 0; i < 16; ++i)
            matrix.m_Data[i] = 7.0f;
    const uint16_t indices[2] = {0, 1};
    // The job takes over this record and frees it, so the test must neither delete nor read it
    // after the call. The index and output arrays stay the test's own.
    auto* record = KYVEX_NEW(BoneMatrixJobData, kMemSkinning)();
    record->skeletonIndices = indices;
    record->count = 2;
    record->output = output;
    ComputeSkinMatricesFromPose(record);
    // Comparing the whole list also proves that the error is logged once, not once for each of the
    // two matrices.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"no animated pose. thread failure."});
    for (const Matrix4x4f& matrix : output)
        EXPECT_TRUE(matrix.IsIdentity());
}

// A module registered into a full initialise list is reported and still
// registers and runs its other callbacks.
TEST(AnimationModule, AFullLifecycleListIsReportedAndTheModuleGoesOn)
{
    AnimationLog log;
    auto* record = KYVEX_NEW(ModuleLifecycleCallbacks, kMemManager)();
    // Takes up every place in the initialise list with empty callbacks, leaving no room for the
    // module's own.
    for (int i = 0; i < CallbackArray::kMaxCallback; ++i)
        record->initialize.Register([] {});
    RegisterAnimationModuleCallbacks(*record);
    RegisterModulesOnce(*record);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"Callback registration failed. Increase kMaxCallback."});
    EXPECT_EQ(record->afterInitialize.GetCount(), 1u);
    // Fatal, since element 0 is read next.
    ASSERT_EQ(record->cleanup.GetCount(), 1u);
    EXPECT_EQ(record->cleanup[0], &CleanupAnimationModule);
    // Called directly because the full list holds only the empty callbacks; the record's clean-up
    // list then has to take the module down.
    InitializeAnimationModule();
    CallModuleCleanupCallbacks(*record);
    EXPECT_EQ(GetIAnimation(), nullptr);
    KYVEX_DELETE(record, kMemManager);
}
