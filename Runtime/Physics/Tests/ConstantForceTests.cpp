// The constant force: what it pushes a body with each fixed step, the
// missing-body error, a kinematic body, and its stored form.
#include <gtest/gtest.h>

#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

namespace
{
// The tests set fields on the component, run FixedSteps and read the body's velocity. Body
// switches off gravity and angular drag, so a velocity that appears can be put down to the
// component.
class ConstantForceTest : public PhysicsSceneTest
{
protected:
    // The behaviours' fixed update, then the physics step.
    static void FixedSteps(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // The behaviours run first, so the force they add is used by the step that follows. In
            // the other order the first step would run without a force and the last force would
            // still be waiting.
            GetFixedBehaviourManager().Update();
            Step();
        }
    }
    // A weightless unit box of mass 2 turned 90 degrees about Y.
    Rigidbody& Body(Kyvex::GameObject& gameObject)
    {
        TransformOf(gameObject).SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
        Rigidbody& body = Add<Rigidbody>(gameObject);
        Add<BoxCollider>(gameObject);
        body.SetUseGravity(false);
        body.SetMass(2.0f);
        body.SetAngularDrag(0.0f);
        return body;
    }
};

// A constant force looks for a body on its own game object and does not climb to the parents,
// unlike a collider. The error comes back on every fixed step, so three steps give three messages,
// and the parent's body stays at rest.
TEST_F(ConstantForceTest, ABodyOnlyOnAParentLogsTheErrorEachFixedStep)
{
    Kyvex::GameObject& parent = NewGameObject("Parent");
    Rigidbody& body = Body(parent);
    Kyvex::GameObject& child = NewGameObject("Child");
    SetParent(child, parent);
    ConstantForce& force = Add<ConstantForce>(child);
    force.m_Force = Vector3f(0, 10, 0);
    LogCapture log;
    FixedSteps(3);
    // The assertion stops the test on a wrong count, which keeps the indexing below within the
    // lists.
    ASSERT_EQ(3u, log.messages.size());
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ("ConstantForce requires a Rigidbody component, but non is present.", log.messages[i]);
        EXPECT_EQ(force.GetInstanceID(), log.instanceIDs[i]);
    }
    EXPECT_EQ(Vector3f::zero, body.GetVelocity());
}

TEST_F(ConstantForceTest, WorldAndRelativeForcesAndTorquesEachStep)
{
    Kyvex::GameObject& gameObject = NewGameObject("Pushed");
    Rigidbody& body = Body(gameObject);
    ConstantForce& force = Add<ConstantForce>(gameObject);
    // The body's local X is the world's -Z.
    force.m_RelativeForce = Vector3f(4, 0, 0);
    FixedSteps(5);
    EXPECT_NEAR(-0.2f, body.GetVelocity().z, 1e-4f);  // 4 N / 2 kg x 0.1 s
    EXPECT_NEAR(0.0f, body.GetVelocity().x, 1e-5f);
    EXPECT_EQ(Vector3f::zero, body.GetAngularVelocity());  // at the centre of mass

    force.m_RelativeForce = Vector3f::zero;
    force.m_Force = Vector3f(0, 2, 0);
    FixedSteps(1);
    // One step of 0.02 s with 2 N on 2 kg adds 0.02 to y. The earlier speed along z is still
    // there, so y alone is checked.
    EXPECT_NEAR(0.02f, body.GetVelocity().y, 1e-5f);

    // A relative torque turns about the body's axis as it now stands.
    force.m_Force = Vector3f::zero;
    body.SetVelocity(Vector3f::zero);
    force.m_RelativeTorque = Vector3f(1, 0, 0);
    FixedSteps(1);
    const Vector3f spin = body.GetAngularVelocity();
    // The local X torque points along the world's -Z, so the spin about z is negative and x stays
    // near 0. The sign is enough here; the size would depend on the box's inertia.
    EXPECT_LT(spin.z, 0.0f);
    EXPECT_NEAR(0.0f, spin.x, 1e-5f);
    force.m_RelativeTorque = Vector3f::zero;
    force.m_Torque = Vector3f(0, 0, 3);
    // The spin left by the relative torque is about -z, so it is cleared first. Otherwise it would
    // count against the world torque, whose positive sign is checked next.
    body.SetAngularVelocity(Vector3f::zero);
    FixedSteps(1);
    EXPECT_GT(body.GetAngularVelocity().z, 0.0f);
}

// A kinematic body is still a body, so the missing-body error must not appear even though the
// force and torque have no effect.
TEST_F(ConstantForceTest, AKinematicBodyGetsNothingAndNothingIsLogged)
{
    Kyvex::GameObject& gameObject = NewGameObject("Kinematic");
    Rigidbody& body = Body(gameObject);
    body.SetIsKinematic(true);
    ConstantForce& force = Add<ConstantForce>(gameObject);
    force.m_Force = Vector3f(0, 100, 0);
    force.m_Torque = Vector3f(0, 100, 0);
    LogCapture log;
    FixedSteps(3);
    EXPECT_TRUE(log.messages.empty());
    EXPECT_EQ(Vector3f::zero, body.GetVelocity());
    // Disabled, it leaves the fixed update.
    body.SetIsKinematic(false);
    // The body can be pushed again and the force is still 100, so a velocity of zero now shows
    // that the disabled component was not updated.
    force.SetEnabled(false);
    FixedSteps(1);
    EXPECT_EQ(Vector3f::zero, body.GetVelocity());
}

// The twelve values are all different, so a swapped or skipped vector shows up. The type tree
// fixes the field names and their order, and the bytes are checked separately.
TEST_F(ConstantForceTest, StoredFormKeepsTheFourVectorsInOrder)
{
    ConstantForce& stored = New<ConstantForce>();
    stored.ResetToDefaults();
    stored.m_Force = Vector3f(1, 2, 3);
    stored.m_RelativeForce = Vector3f(4, 5, 6);
    stored.m_Torque = Vector3f(7, 8, 9);
    stored.m_RelativeTorque = Vector3f(10, 11, 12);
    TypeTree tree;
    stored.BuildTypeTree(tree, 0);
    const std::vector<std::string> top = TopLevelFields(tree);
    EXPECT_EQ((std::vector<std::string>{"Base ConstantForce", "m_GameObject PPtr<GameObject>", "m_Enabled UInt8",
                                        "m_Force Vector3f", "m_RelativeForce Vector3f", "m_Torque Vector3f",
                                        "m_RelativeTorque Vector3f"}),
              top);
    for (const char* field : {"m_Force", "m_RelativeForce", "m_Torque", "m_RelativeTorque"})
        EXPECT_EQ(0x200000u, FindRunningField(stored, field).metaFlags) << field;
    const std::vector<UInt8> bytes = WriteStream(stored);
    ConstantForce& native = New<ConstantForce>();
    ReadStream(bytes, native);
    ConstantForce& swapped = New<ConstantForce>();
    // The writer and the reader must both use the true variant, since the bytes of one form are
    // not readable as the other.
    ReadStream<true>(WriteStream<ConstantForce, true>(stored), swapped);
    ConstantForce& safe = New<ConstantForce>();
    SafeReadObject(tree, bytes, safe);
    for (ConstantForce* read : {&native, &swapped, &safe})
    {
        EXPECT_EQ(Vector3f(4, 5, 6), read->m_RelativeForce);
        EXPECT_EQ(Vector3f(10, 11, 12), read->m_RelativeTorque);
        // Writing each object again and comparing the bytes covers the fields that are not checked
        // one by one, whichever of the three ways the object was read.
        EXPECT_EQ(bytes, WriteStream(*read));
    }
    // The twelve floats follow the behaviour's part.
    const float* floats = reinterpret_cast<const float*>(bytes.data() + bytes.size() - 12 * sizeof(float));
    EXPECT_EQ(1.0f, floats[0]);
    EXPECT_EQ(7.0f, floats[6]);
    EXPECT_EQ(12.0f, floats[11]);
}
} // namespace
