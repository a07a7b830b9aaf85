// Degenerate humanoids and goals through the whole humanoid evaluation
// (retargeting, look-at, goal IK, twist fix-up): zero-length directions,
// opposite arcs, zero scales and masses and straight limbs give finite
// poses instead of NaNs.
#include <gtest/gtest.h>

#include <functional>

#include "Runtime/Animation/Runtime/HumanIK.h"
#include "Runtime/Animation/Runtime/HumanRetargeting.h"
#include "Runtime/Animation/Runtime/LimbTwist.h"
#include "Runtime/Animation/Runtime/LookAt.h"
#include "Runtime/Animation/Tests/HumanoidTestSupport.h"

namespace human_degenerate_input_tests
{
using namespace torvane;
using humanoidtest::Finite;
using humanoidtest::Humanoid;
using math::float4;

// One degenerate setup. Its prepare callback receives a humanoid and a pose that are already
// filled in, and spoils either of them in place before the evaluation runs.
struct Case
{
    const char* name;
    std::function<void(Humanoid&, HumanPose&)> prepare;
};

// Every goal and look-at weight 1, goals and hints where the bones are.
HumanPose FullWeights(const Humanoid& h)
{
    HumanPose pose;
    for (size_t g = 0; g < 4; ++g)
    {
        HumanGoal& goal = pose.m_GoalArray[g];
        // The offset of 0.05 on x, y and z puts the goal about 0.087 away from the end bone, since
        // sqrt(3 x 0.05^2) = 0.0866, so the goal and the end do not coincide.
        goal.m_X.t = h.Position(human::kGoalLimb[g].end) + float4{0.05f, 0.05f, 0.05f, 0};
        goal.m_HintT = h.Position(human::kGoalLimb[g].middle) + float4{0, 0, 0.3f, 0};
        goal.m_WeightT = goal.m_WeightR = goal.m_HintWeightT = 1.0f;
    }
    pose.m_LookAtPosition = h.Position(human::kHead) + float4{0.3f, -1, 0.2f, 0};
    pose.m_LookAtWeight = {1, 1, 1, 1};
    // Muscle 39 is the left forearm stretch. It is non-zero here so that the straight-limb case
    // below has something to set back to 0.
    pose.m_DoFArray[39] = 0.5f;
    return pose;
}

TEST(HumanDegenerateInputTest, DegenerateBodiesAndGoalsGiveFinitePoses)
{
    // The explicit reference return type matters: with a deduced type the lambda would return a
    // copy, and the cases would edit that copy instead of the human's default pose.
    auto defaults = [](Humanoid& h) -> SkeletonPose& { return *h.human->m_SkeletonPose; };
    const Case cases[] = {
        {"all bones at one point",
         [&](Humanoid& h, HumanPose&)
         {
             for (math::xform& x : defaults(h).m_X)
                 x.t = float4{};
         }},
        {"massless body", [](Humanoid& h, HumanPose&)
         { std::fill(h.human->m_HumanBoneMass.begin(), h.human->m_HumanBoneMass.end(), 0.0f); }},
        {"straight limbs", [](Humanoid&, HumanPose& pose) { pose.m_DoFArray[39] = 0.0f; }},
        {"goals at the upper joints",
         [](Humanoid& h, HumanPose& pose)
         {
             for (size_t g = 0; g < 4; ++g)
                 pose.m_GoalArray[g].m_X.t = h.Position(human::kGoalLimb[g].upper);
         }},
        {"a zero-length forearm",
         [&](Humanoid& h, HumanPose&) { defaults(h).m_X[h.Node(human::kLeftLowerArm)].t = float4{}; }},
        {"hips of scale 0",
         [&](Humanoid& h, HumanPose&) {
             // Only the x, y and z scales become 0, while the translation and rotation of the hips
             // keep their defaults.
             defaults(h).m_X[h.Node(human::kHips)].s = float4{0, 0, 0, 1};
         }},
        {"a look-at target opposite the gaze",
         [](Humanoid& h, HumanPose& pose) {
             pose.m_LookAtPosition = EyeCentre(*h.human, *h.global) + float4{0, 1, 0, 0};
         }},
        {"shoulders level with the hips",
         [&](Humanoid& h, HumanPose&)
         {
             // Heights add up along the hierarchy, so levelling the arm bones alone is not enough.
             // The spine and chest offsets below are cleared as well, and the upper legs lose
             // their drop, which takes away the height between hips and shoulders.
             for (int bone : {human::kLeftUpperArm, human::kRightUpperArm, human::kLeftShoulder, human::kRightShoulder})
                 defaults(h).m_X[h.Node(bone)].t.y = 0;
             defaults(h).m_X[h.Node(human::kSpine)].t = float4{};
             defaults(h).m_X[h.Node(human::kChest)].t = float4{};
             defaults(h).m_X[h.Node(human::kLeftUpperLeg)].t.y = 0;
             defaults(h).m_X[h.Node(human::kRightUpperLeg)].t.y = 0;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Humanoid h;
        // The goals have to be placed before prepare runs: they are measured on the intact body,
        // and a case such as the one at the upper joints then overwrites them.
        HumanPose pose = FullWeights(h);
        c.prepare(h, pose);
        HumanPose output;
        HumanPoseToSkeletonPose(*h.human, pose, nullptr, math::xform(), output, *h.local, *h.global);
        // Retargeting has changed the local pose, so the global pose is rebuilt before the next
        // steps read it. The rebuild further down does the same for the final check.
        h.UpdateGlobal();
        SolveHumanIK(*h.human, output, *h.local, *h.global);
        RestrictLimbRotations(*h.human, *h.local, *h.global);
        h.UpdateGlobal();
        // Local and global transforms are both checked, as a NaN may sit in either. EXPECT_TRUE
        // does not stop the loop, so one run lists each bad node of a case.
        for (UInt32 node = 0; node < h.local->m_X.size(); ++node)
            for (const SkeletonPose* p : {h.local, h.global})
            {
                const math::xform& x = p->m_X[node];
                EXPECT_TRUE(Finite(x.t) && Finite(x.q) && Finite(x.s)) << "node " << node;
            }
    }
}
} // namespace human_degenerate_input_tests
