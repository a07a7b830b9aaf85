// The humanoid part of the pose pass on a humanoid Animator whose
// controller has two layers, only the second with an IK pass, and a script
// handling "OnAnimatorIK": the message order against the pose writes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/Avatar.h"
#include "Runtime/Animation/Animator/AvatarEvaluationSteps.h"
#include "Runtime/Animation/Tests/Animator/AnimatorMessageRecorder.h"
#include "Runtime/Animation/Tests/Animator/AnimatorTestSupport.h"
#include "Runtime/Animation/Tests/ClipCompiler/AvatarCompiler.h"
#include "Runtime/Animation/Tests/Playables/PlayableTestSupport.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"

namespace avatarevaluationstepstest
{
using namespace torvane;

std::vector<std::string>* gLog = nullptr;  // the pose writes and messages, in order

// The update's pose write: once per pending flag.
void WritePose(Animator& animator)
{
    AvatarEvalWorkspace& workspace = *animator.GetAvatarWorkspace();
    if (!workspace.flags[kAvatarPoseWritePending])
        return;
    workspace.flags[kAvatarPoseWritePending] = false;
    gLog->push_back("write");
}

class AvatarEvaluationStepsTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CreateMessageHandler();
        Animator::InitializeClass();
        AnimatorMessageRecorder::RegisterHandlers();
        InitializeMessageForwarders();
    }
    static void TearDownTestSuite() { CleanupMessageHandler(); }

    // The shared humanoid, only its second layer with an IK pass.
    void SetUp() override
    {
        humanoid.emplace();
        root = humanoid->root;
        animator = humanoid->animator;
        AnimatorMessageRecorder::On(*root, Kyvex::kHasOnAnimatorIK).lines = &log;
        gLog = &log;
    }
    void TearDown() override
    {
        gLog = nullptr;
        humanoid.reset();
        GetDirectorManager().FlushGraphRemovals();
    }
    // What the pose pass sets before the humanoid part.
    void MarkPending()
    {
        AvatarEvalWorkspace& workspace = *animator->GetAvatarWorkspace();
        workspace.flags[kAvatarFirstPass] = workspace.flags[kAvatarIKPending] = true;
        workspace.flags[kAvatarPoseWritePending] = true;
    }

    WorkerScope workers{2};
    std::vector<std::string> log;
    std::optional<animatortest::IKHumanoid> humanoid;
    Kyvex::GameObject* root = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AvatarEvaluationStepsTest, OnlyTheIKLayerGetsOnAnimatorIKAfterTheFirstPoseWrite)
{
    ASSERT_TRUE(animator->EnsureBound());
    ASSERT_TRUE(animator->IsHuman());
    ASSERT_NE(animator->GetAvatarWorkspace(), nullptr);
    EXPECT_FALSE(avatarsteps::HasIKPass(*animator, 0));
    EXPECT_TRUE(avatarsteps::HasIKPass(*animator, 1));
    avatarsteps::PosePassSteps steps;
    steps.writePose = &WritePose;
    bool destructionDeferred = false;
    AnimatorMessageRecorder::On(*root, Kyvex::kHasOnAnimatorIK).onMessage = [&](const std::string&) {
        destructionDeferred = IsDestroyImmediateForbidden();
    };
    MarkPending();
    avatarsteps::RunHumanoidPosePass({animator}, 2, steps);
    EXPECT_EQ(log, (std::vector<std::string>{"write", "OnAnimatorIK 1", "write"}));
    EXPECT_FALSE(animator->GetAvatarWorkspace()->flags[kAvatarFirstPass]);
    EXPECT_TRUE(destructionDeferred) << "while the script runs";
    EXPECT_FALSE(IsDestroyImmediateForbidden()) << "after it";

    // Without a handler nothing is sent, and the pose is still written after the IK layer.
    log.clear();
    AnimatorMessageRecorder::On(*root, 0);
    MarkPending();
    avatarsteps::RunHumanoidPosePass({animator}, 2, steps);
    EXPECT_EQ(log, (std::vector<std::string>{"write", "write"}));
}

TEST_F(AvatarEvaluationStepsTest, WithoutAJobSchedulerTheJobsRunOnTheCallingThread)
{
    ASSERT_TRUE(animator->EnsureBound());
    avatarsteps::PosePassSteps steps;
    steps.writePose = &WritePose;
    MarkPending();
    DestroyJobScheduler();
    avatarsteps::RunHumanoidPosePass({animator}, 2, steps);
    CreateJobScheduler(2); // the fixture's scope destroys it again
    EXPECT_EQ(log, (std::vector<std::string>{"write", "OnAnimatorIK 1", "write"}));
}

TEST_F(AvatarEvaluationStepsTest, AnUnboundAnimatorIsLeftOut)
{
    avatarsteps::PosePassSteps steps;
    steps.writePose = &WritePose;
    animator->ClearRuntime();
    ASSERT_FALSE(animator->IsBound());
    avatarsteps::RunHumanoidPosePass({animator}, 2, steps);
    EXPECT_TRUE(log.empty());
}
// The steps ask what the bound avatar is without reading it: the answers
// follow every rebind to another avatar, and an unbound Animator has none.
TEST_F(AvatarEvaluationStepsTest, TheStepsFollowTheAvatarBoundLast)
{
    auto generic = [](const char* rootMotionNode) {
        auto avatar = MakeTestObject<Avatar>(Avatar::kClassID);
        cliptest::RigSource rig;
        rig.nodes = {{"Root", -1, {}}, {"Hips", 0, {}}, {"Spine", 1, {}}, {"Prop", 0, {}}};
        rig.rootMotionNode = rootMotionNode;
        cliptest::CompileAvatar(*avatar, rig);
        return avatar;
    };
    const TestObjectPtr<Avatar> still = generic("");
    const TestObjectPtr<Avatar> moving = generic("Hips");
    struct Case
    {
        const char* name;
        Avatar* avatar;
        bool human;
        bool movesRoot;
    };
    for (const Case& row : {Case{"human", humanoid->avatar.get(), true, true}, Case{"generic", still.get(), false, false},
                            Case{"motion bone", moving.get(), false, true}, Case{"none", nullptr, false, false},
                            Case{"human again", humanoid->avatar.get(), true, true}})
    {
        SCOPED_TRACE(row.name);
        animator->SetAvatarReference(row.avatar);
        animator->Rebind();
        ASSERT_TRUE(animator->EnsureBound());
        const AvatarConstant& constant = *animator->GetBoundAvatarConstant();
        ASSERT_EQ(constant.IsHuman(), row.human);
        ASSERT_EQ(constant.m_RootMotionBoneIndex != -1, row.movesRoot && !row.human);
        EXPECT_EQ(avatarsteps::CarriesRootMotion(*animator), row.movesRoot);
        // The feet pivot's weight is written for a human only.
        AvatarMemory& memory = *animator->GetAvatarMemory();
        memory.m_PivotWeight = 7.0f;
        avatarsteps::ComputeFeetPivot(*animator);
        EXPECT_EQ(memory.m_PivotWeight != 7.0f, row.human);
    }
    animator->ClearRuntime();
    EXPECT_FALSE(animator->BoundAvatarIsHuman());
    EXPECT_FALSE(animator->BoundAvatarMovesRoot());
}
} // namespace avatarevaluationstepstest
