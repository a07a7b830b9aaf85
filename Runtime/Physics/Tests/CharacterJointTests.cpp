// The character joint: what its limits give the kit's six-axis joint, the
// limit rules, and older data with a spring in each limit record.
#include <gtest/gtest.h>

#include "Kits/Physics3D/D6Joint.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

namespace
{
class CharacterJointTest : public PhysicsSceneTest
{
protected:
    // The joint goes on last, after the collider and the body, and is then awoken by hand so that
    // the defaults set just before it are in place when the tests read the kit joint.
    Kyvex::CharacterJoint& Joint()
    {
        Kyvex::GameObject& gameObject = NewGameObject("Arm");
        Add<BoxCollider>(gameObject);
        Add<Rigidbody>(gameObject);
        auto& joint = Add<Kyvex::CharacterJoint>(gameObject);
        joint.ResetToDefaults();
        joint.AwakeAfterLoad(0);
        return joint;
    }
    // The cast is unchecked and the pointer is dereferenced at once, so a kit joint must exist; an
    // ASSERT_NE before the first use turns a missing one into a test failure instead of a crash.
    // Call this again after a rebuild rather than keeping the reference.
    static physics3d::D6Joint& Kit(Kyvex::CharacterJoint& joint)
    {
        return *static_cast<physics3d::D6Joint*>(joint.GetKitJoint());
    }
};

TEST_F(CharacterJointTest, DefaultsReachTheKit)
{
    Kyvex::CharacterJoint& joint = Joint();
    ASSERT_NE(nullptr, joint.GetKitJoint());
    physics3d::D6Joint& d6 = Kit(joint);
    // Both sides go through JointRadians, so exact equality holds. The low limit keeps its sign:
    // the twist runs from -20 to 70 degrees, 90 in all.
    EXPECT_EQ(JointRadians(-20.0f), d6.getTwistLimit().lower);
    EXPECT_EQ(JointRadians(70.0f), d6.getTwistLimit().upper);
    EXPECT_EQ(JointRadians(40.0f), d6.getSwingLimit().yAngle);
    EXPECT_EQ(JointRadians(40.0f), d6.getSwingLimit().zAngle);
    EXPECT_FLOAT_EQ(0.2f, d6.getTwistLimit().contactDistance);
    EXPECT_FLOAT_EQ(0.2f, d6.getSwingLimit().contactDistance);
    EXPECT_FLOAT_EQ(0.1f, d6.getProjectionLinearTolerance());
    EXPECT_FLOAT_EQ(3.1415927f, d6.getProjectionAngularTolerance());
    // Locked translation with limited rotation is what makes this a ball joint with bounds.
    for (auto axis : {physics3d::kD6X, physics3d::kD6Y, physics3d::kD6Z})
        EXPECT_EQ(physics3d::kD6Locked, d6.getMotion(axis));
    for (auto axis : {physics3d::kD6Twist, physics3d::kD6Swing1, physics3d::kD6Swing2})
        EXPECT_EQ(physics3d::kD6Limited, d6.getMotion(axis));
}

TEST_F(CharacterJointTest, ASwingLimitOfZeroLocksThatSwing)
{
    Kyvex::CharacterJoint& joint = Joint();
    joint.SetSwing1Limit({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(physics3d::kD6Locked, Kit(joint).getMotion(physics3d::kD6Swing1));
    // The angle handed over is a quarter turn, not 0; the locked motion is what holds this swing.
    // The other swing stays limited, so the two are decided separately.
    EXPECT_FLOAT_EQ(1.5707964f, Kit(joint).getSwingLimit().yAngle);
    EXPECT_EQ(physics3d::kD6Limited, Kit(joint).getMotion(physics3d::kD6Swing2));
}

TEST_F(CharacterJointTest, LimitRules)
{
    struct Case
    {
        float stored, normalized;
    };
    // Zero passes through because it means locked. Other values are held to 3 to 177 degrees, so 1
    // and -10 both become 3 and 200 becomes 177.
    for (const Case& c : {Case{1.0f, 3.0f}, Case{-10.0f, 3.0f}, Case{200.0f, 177.0f}, Case{0.0f, 0.0f}, Case{50.0f, 50.0f}})
        EXPECT_EQ(c.normalized, NormalizeSwingLimit({c.stored, 0.0f, 0.0f}).limit) << c.stored;
    Kyvex::CharacterJoint& joint = Joint();
    // The pair is stored crossed, low 30 above high 10; the low limit gives way and both end at
    // 10.
    joint.m_LowTwistLimit.limit = 30.0f;
    joint.m_HighTwistLimit.limit = 10.0f;
    joint.CheckConsistency();
    EXPECT_EQ(10.0f, joint.m_LowTwistLimit.limit);
    EXPECT_EQ(10.0f, joint.m_HighTwistLimit.limit);
}

TEST_F(CharacterJointTest, TheTwistPairTakesTheHighLimitsBouncinessAndTheLowLimitsContactDistance)
{
    // The kit keeps one restitution and one contact distance for both twist
    // limits; the high limit is applied last, so its bounciness wins.
    Kyvex::CharacterJoint& joint = Joint();
    // These writes go round the setters, so the object is deactivated and activated again before
    // the kit is read.
    joint.m_LowTwistLimit.bounciness = 0.5f;
    joint.m_HighTwistLimit.bounciness = 0.0f;
    Kyvex::GameObject& gameObject = *joint.GetGameObject();
    gameObject.Deactivate(Kyvex::kNormalDeactivate);
    gameObject.Activate();
    ASSERT_NE(nullptr, joint.GetKitJoint());
    EXPECT_EQ(0.0f, Kit(joint).getTwistLimit().restitution);
    EXPECT_FLOAT_EQ(0.2f, Kit(joint).getTwistLimit().contactDistance);
    // The other way round, the bounce of the high limit shrinks the contact
    // distance to almost nothing.
    joint.SetHighTwistLimit({70.0f, 0.5f, 0.0f});
    EXPECT_EQ(0.5f, Kit(joint).getTwistLimit().restitution);
    EXPECT_FLOAT_EQ(1e-5f, Kit(joint).getTwistLimit().contactDistance);
}

// Class version 1: one spring per limit record.
struct OldCharacterJoint
{
    // The values are limit, bounciness, spring and damper. The larger spring is in the high limit
    // and the larger damper in the low one.
    SoftJointLimitOld low{-30.0f, 0.0f, 5.0f, 1.0f}, high{60.0f, 0.2f, 8.0f, 0.5f};
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(low, "m_LowTwistLimit");
        transfer.Transfer(high, "m_HighTwistLimit");
    }
};

TEST_F(CharacterJointTest, OlderLimitsGiveOneSpringForThePair)
{
    auto& joint = New<Kyvex::CharacterJoint>();
    OldCharacterJoint stored;
    SafeReadStored(stored, joint);
    // The larger of each value is taken on its own: max(5, 8) is 8 and max(1, 0.5) is 1, so
    // neither record is copied whole.
    EXPECT_EQ(8.0f, joint.m_TwistLimitSpring.spring);
    EXPECT_EQ(1.0f, joint.m_TwistLimitSpring.damper);
    EXPECT_EQ(-30.0f, joint.m_LowTwistLimit.limit);
    EXPECT_EQ(0.0f, joint.m_LowTwistLimit.bounciness);
    EXPECT_EQ(60.0f, joint.m_HighTwistLimit.limit);
    EXPECT_FLOAT_EQ(0.2f, joint.m_HighTwistLimit.bounciness);
    // The old record has no contact distance, so it reads as 0.
    EXPECT_EQ(0.0f, joint.m_HighTwistLimit.contactDistance);
}
} // namespace
