// Wheel colliders: the body's vehicle and its slots, the settings the kit
// gets, the tire model, re-parenting, a car resting on its springs and a
// car that drives, turns and brakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "Kits/Physics3D/Vehicle.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Physics/VehicleRegistry.h"
#include "Runtime/Physics/WheelCollider.h"

namespace
{
// Both messages are compared whole with the captured log, so even the double space in the second
// one counts.
const std::string kNoBody = "WheelCollider requires an attached Rigidbody to function.";
const std::string kTooManyWheels = "Could not create wheel collider.  Maximum number of wheels per actor is 20.";

// Fixture that builds cars the way a scene does, with wheel colliders on child objects, so
// vehicles come and go through the components and not through direct registry calls.
class WheelColliderTest : public PhysicsSceneTest
{
protected:
    // A 2 x 0.5 x 4 box body of `mass` kg with its centre at `position`.
    Rigidbody& Car(const Vector3f& position, float mass = 1000.0f)
    {
        Kyvex::GameObject& gameObject = NewGameObject("Car");
        TransformOf(gameObject).SetPosition(position);
        Rigidbody& body = Add<Rigidbody>(gameObject);
        Add<BoxCollider>(gameObject).SetSize(Vector3f(2.0f, 0.5f, 4.0f));
        body.SetMass(mass);
        return body;
    }
    // A wheel on a child of the body's game object, `offset` from the body.
    WheelCollider& Wheel(Rigidbody& body, const Vector3f& offset)
    {
        Kyvex::GameObject& gameObject = NewGameObject("Wheel");
        // Parent and position are set before the component is added, because adding it already
        // tries to attach. Without a body above it the wheel would log kNoBody and get no slot.
        SetParent(gameObject, *body.GetGameObject());
        TransformOf(gameObject).SetLocalPosition(offset);
        return Add<WheelCollider>(gameObject);
    }
    void Ground()
    {
        Kyvex::GameObject& ground = NewGameObject("Ground");
        TransformOf(ground).SetPosition(Vector3f(0, -0.5f, 0));
        Add<BoxCollider>(ground).SetSize(Vector3f(40, 1, 40));
    }
    // Valid while the body has a wheel attached: GetVehicle is null before the first and after the
    // last, so the reference must not be kept past that.
    static physics3d::VehicleWheelsSimData& Sim(Rigidbody& body) { return body.GetVehicle()->mWheelsSimData; }
};

TEST_F(WheelColliderTest, AFourWheelCarRestsOnItsSpringsUnderAQuarterOfItsWeightEach)
{
    Ground();
    // Wheels of radius 0.5 hang 0.15 below their centres at rest: the car
    // settles near 0.88 m.
    Rigidbody& car = Car(Vector3f(0, 0.9f, 0));
    for (const Vector3f& corner : {Vector3f(-0.8f, -0.3f, 1.5f), Vector3f(0.8f, -0.3f, 1.5f),
                                   Vector3f(-0.8f, -0.3f, -1.5f), Vector3f(0.8f, -0.3f, -1.5f)})
        Wheel(car, corner);
    ASSERT_NE(nullptr, car.GetVehicle());
    // The corners lie evenly about the centre, so the 1000 kg split into four times 250.
    for (uint32_t slot = 0; slot < 4; ++slot)
        EXPECT_NEAR(250.0f, Sim(car).getSuspensionData(slot).sprungMass, 1e-2f);
    Step(150);
    // The weight of 9810 N on four springs of 35000 N/m presses each in by about 0.07 m.
    const float expected = 1000.0f * 9.81f / (4.0f * 35000.0f);
    ASSERT_EQ(4u, car.GetWheelStates().size());
    for (const physics3d::WheelQueryResult& wheel : car.GetWheelStates())
    {
        EXPECT_FALSE(wheel.isInAir);
        EXPECT_NEAR(expected, wheel.suspJounce, 0.05f * expected);
    }
    // The wheel centres sit 0.3 below the body's, hang 0.15 lower and have a radius of 0.5. That
    // makes 0.95 m, less the 0.07 m of compression: 0.88 m.
    EXPECT_NEAR(0.88f - expected + 0.07f, car.GetPosition().y, 0.01f);

    // Pushed forward, it rolls on: the tires spin the wheels up to the
    // ground speed and hardly slow the car.
    car.SetVelocity(Vector3f(0, 0, 4.0f));
    Step(25);
    EXPECT_GT(car.GetVelocity().z, 3.0f);
    // A wheel that rolls without slipping turns at speed over radius, so 4 m/s on a radius of 0.5
    // would be 8 rad/s.
    for (uint32_t slot = 0; slot < 4; ++slot)
        EXPECT_NEAR(car.GetVelocity().z / 0.5f, car.GetVehicle()->mWheelsDynData.getWheelRotationSpeed(slot), 0.4f);
    EXPECT_NEAR(0.0f, car.GetPosition().x, 0.01f);
}

// A car with a wheelbase of 3 m drives on its rear wheels, turns on its
// front ones and stops on all four: motor torque speeds it up straight
// ahead, a steer angle of 15 degrees takes its centre round a circle of
// radius sqrt(1.5^2 + (3 / tan 15)^2) (the slow turn of wheels that roll
// where they point), brake torque brings it to rest.
TEST_F(WheelColliderTest, AFourWheelCarAcceleratesTurnsAndStops)
{
    // The drive needs more room than Ground() gives: this box reaches 200 m each way instead of 20
    // m.
    Kyvex::GameObject& ground = NewGameObject("Ground");
    TransformOf(ground).SetPosition(Vector3f(0, -0.5f, 0));
    Add<BoxCollider>(ground).SetSize(Vector3f(400, 1, 400));
    Rigidbody& car = Car(Vector3f(0, 0.9f, 0));
    std::vector<WheelCollider*> front, rear;
    for (float x : {-0.8f, 0.8f})
    {
        front.push_back(&Wheel(car, Vector3f(x, -0.3f, 1.5f)));
        rear.push_back(&Wheel(car, Vector3f(x, -0.3f, -1.5f)));
    }
    Step(50);  // settled on the springs
    // Sets motor, steering and brake together, so nothing carries over from the phase before. The
    // motor drives the rear wheels, steering turns the front ones and the brake acts on all four.
    auto drive = [&](float motor, float steer, float brake) {
        for (WheelCollider* wheel : rear)
            wheel->SetMotorTorque(motor);
        for (WheelCollider* wheel : front)
            wheel->SetSteerAngle(steer);
        for (WheelCollider* wheel : {front[0], front[1], rear[0], rear[1]})
            wheel->SetBrakeTorque(brake);
    };
    // Leaves out the vertical part, so movement on the springs does not count as driving.
    auto speed = [&] { return Magnitude(Vector3f(car.GetVelocity().x, 0, car.GetVelocity().z)); };

    // 2 x 400 N m on wheels of radius 0.5: 1600 N on 1000 kg and four wheels' spin.
    drive(400.0f, 0.0f, 0.0f);
    Step(100);
    // 100 steps are two seconds. 1600 N on 1000 kg alone would give 3.2 m/s; spinning up the
    // wheels takes a little of that.
    EXPECT_NEAR(3.1f, car.GetVelocity().z, 0.3f);
    EXPECT_NEAR(0.0f, car.GetPosition().x, 0.05f);

    // Held at walking pace and steered: speed over yaw rate is the radius.
    drive(40.0f, 15.0f, 0.0f);
    // These steps let the turn settle before sampling starts, so the change from straight to curve
    // does not enter the mean.
    Step(100);
    float radius = 0.0f;
    constexpr int kSamples = 100;
    for (int i = 0; i < kSamples; ++i)
    {
        Step();
        // Adds a hundredth of each sample, which leaves the mean in `radius`. At 3 m/s and 0.2655
        // rad/s, a sample is about 11.3 m.
        radius += speed() / std::fabs(car.GetAngularVelocity().y) / float(kSamples);
    }
    const float rearAxleRadius = 3.0f / std::tan(15.0f / 180.0f * 3.1415927f);
    // The turn's centre lies on the line of the rear axle, 11.2 m to the side, and the car's
    // centre is 1.5 m ahead of that line. The hypotenuse is about 11.3 m.
    const float expected = std::sqrt(1.5f * 1.5f + rearAxleRadius * rearAxleRadius);
    EXPECT_GT(car.GetAngularVelocity().y, 0.0f);  // a positive angle turns right (clockwise from above)
    EXPECT_NEAR(expected, radius, 0.1f * expected);

    // All four wheels held: stopped within two seconds.
    drive(0.0f, 0.0f, 1500.0f);
    Step(100);
    // Compares positions a second apart to catch slow creep: 0.05 m/s, the limit of the speed
    // check, would move the car 5 cm, five times what is allowed here.
    const Vector3f stopped = car.GetPosition();
    Step(50);
    EXPECT_LT(speed(), 0.05f);
    EXPECT_LT(Magnitude(car.GetPosition() - stopped), 0.01f);  // and held there
}

TEST_F(WheelColliderTest, WheelsThatCannotAttachSayWhyAndTakeNoSlot)
{
    Rigidbody& car = Car(Vector3f(0, 2, 0));
    std::vector<WheelCollider*> wheels;
    LogCapture log;
    // One wheel more than the vehicle takes. The first twenty get slots 0 to 19 in the order they
    // were added, and the last keeps -1, the index of an unattached wheel.
    for (int i = 0; i < 21; ++i)
        wheels.push_back(&Wheel(car, Vector3f(0.1f * float(i), -0.3f, 0)));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(i, wheels[size_t(i)]->GetWheelIndex());
    EXPECT_EQ(-1, wheels[20]->GetWheelIndex());
    // Adding a component awakes it twice: each attempt logs.
    EXPECT_EQ(std::vector<std::string>(2, kTooManyWheels), log.messages);
    log.messages.clear();
    // Turning the refused wheel off and on makes a single new attempt, hence one message here and
    // not two.
    wheels[20]->SetEnabled(false);
    wheels[20]->SetEnabled(true);
    EXPECT_EQ(-1, wheels[20]->GetWheelIndex());
    EXPECT_EQ(std::vector<std::string>{kTooManyWheels}, log.messages);
    // The refused wheel adds nothing to the vehicle or to the manager's total, where 20 wheels
    // count as 20 since that is already a multiple of 4.
    EXPECT_EQ(20u, car.GetVehicle()->getNbWheels());
    EXPECT_EQ(20u, GetPhysicsManager().GetTotalWheelCount());

    log.messages.clear();
    // This object has no body on itself or above it, so the wheel stays without one and logs the
    // other message, again twice.
    WheelCollider& lonely = Add<WheelCollider>(NewGameObject("Lonely"));
    EXPECT_EQ(-1, lonely.GetWheelIndex());
    EXPECT_EQ(nullptr, lonely.GetAttachedRigidbody());
    EXPECT_EQ(std::vector<std::string>(2, kNoBody), log.messages);
}

TEST_F(WheelColliderTest, AFreedSlotIsReusedAndTheLastWheelTakesTheVehicleAlong)
{
    Rigidbody& car = Car(Vector3f(0, 2, 0));
    WheelCollider& first = Wheel(car, Vector3f(-1, 0, 0));
    WheelCollider& middle = Wheel(car, Vector3f(0, 0, 0));
    WheelCollider& last = Wheel(car, Vector3f(1, 0, 0));
    physics3d::VehicleNoDrive* vehicle = car.GetVehicle();
    ASSERT_EQ(3u, car.GetWheelStates().size());
    // No step has run yet, so these are the values a new slot starts with: in the air, no surface
    // type and an identity rotation, whose w is 1.
    EXPECT_TRUE(car.GetWheelStates()[2].isInAir);
    EXPECT_EQ(0xFFFFFFFFu, car.GetWheelStates()[2].tireSurfaceType);
    EXPECT_EQ(1.0f, car.GetWheelStates()[2].localPose.q.w);
    middle.SetEnabled(false);
    EXPECT_EQ(-1, middle.GetWheelIndex());
    // Turning a wheel off disables its slot but does not remove it, so the slots of the other
    // wheels keep their numbers.
    EXPECT_TRUE(Sim(car).getIsWheelDisabled(1));
    // The two wheels left share the body.
    EXPECT_NEAR(500.0f, Sim(car).getSuspensionData(0).sprungMass, 1e-2f);
    WheelCollider& added = Wheel(car, Vector3f(0, 0, 1));
    MessageData none;
    // The new wheel takes the free slot 1, so the vehicle stays the same object and still has
    // three wheels.
    EXPECT_EQ(1, added.GetWheelIndex());
    EXPECT_EQ(vehicle, car.GetVehicle());
    EXPECT_EQ(3u, car.GetVehicle()->getNbWheels());
    // The slot's user data points back to the collider that holds it, so it must change hands with
    // the slot.
    EXPECT_EQ(&added, car.GetVehicle()->mWheelsDynData.getUserData(1));

    // A disabled wheel stays off when the colliders are asked to come back.
    middle.GetGameObject()->SendMessage(kForceRecreateCollider, none);
    EXPECT_EQ(-1, middle.GetWheelIndex());
    // With `middle` already off, these three are the last wheels. When the third goes the vehicle
    // goes too, and the body's index returns to -1.
    for (WheelCollider* wheel : {&first, &added, &last})
        wheel->SetEnabled(false);
    EXPECT_EQ(nullptr, car.GetVehicle());
    EXPECT_EQ(-1, car.GetVehicleIndex());
    EXPECT_EQ(0u, GetPhysicsManager().GetTotalWheelCount());
}

TEST_F(WheelColliderTest, TheLastVehicleTakesTheIndexOfOneThatGoes)
{
    std::vector<Rigidbody*> cars;
    std::vector<WheelCollider*> wheels;
    for (int i = 0; i < 3; ++i)
    {
        cars.push_back(&Car(Vector3f(10.0f * float(i), 2, 0)));
        wheels.push_back(&Wheel(*cars.back(), Vector3f(0, -0.3f, 0)));
        EXPECT_EQ(i, cars.back()->GetVehicleIndex());
    }
    // The car's sole wheel goes and takes vehicle 0 with it. The last vehicle, index 2, fills the
    // gap, while index 1 stays where it was.
    wheels[0]->SetEnabled(false);
    EXPECT_EQ(-1, cars[0]->GetVehicleIndex());
    EXPECT_EQ(0, cars[2]->GetVehicleIndex());
    EXPECT_EQ(1, cars[1]->GetVehicleIndex());
    ASSERT_EQ(2u, GetVehicleRegistry()->vehicles.size());
    EXPECT_EQ(cars[2]->GetVehicle(), GetVehicleRegistry()->vehicles[0]);
    // Its wheel ray is retagged as vehicle 0 at the next step.
    Step();
    // The wheel's ray and the body's shapes must carry the same tag. With the tag of its old
    // index, the ray would hit its own car.
    EXPECT_EQ(1u << 16, Sim(*cars[2]).getSceneQueryFilterData(0).word2 & 0xFFFF0000u);
}

TEST_F(WheelColliderTest, WheelsComingAndGoingOnThreeVehiclesLeaveTheTotalsWhereTheyStarted)
{
    std::array<Rigidbody*, 3> cars;
    for (int i = 0; i < 3; ++i)
        cars[size_t(i)] = &Car(Vector3f(10.0f * float(i), 2, 0));
    // Read before any wheel exists. The most that follows is 3 x 20 = 60 wheels, below the block's
    // 128, so the capacity must come out unchanged.
    const uint32_t startCapacity = GetVehicleRegistry()->GetRaycastCapacity();
    std::array<int, 3> order = {0, 1, 2};
    // Starting from sorted order, next_permutation goes through all six orders of the three cars
    // before it returns false.
    do
    {
        std::vector<WheelCollider*> wheels;
        // Each round gives every car one more wheel, so the three vehicles grow in turns and pass
        // through counts that are not multiples of 4. An error in the shares would show in the
        // totals.
        for (int round = 0; round < 20; ++round)
            for (int car : order)
                wheels.push_back(&Wheel(*cars[size_t(car)], Vector3f(0.05f * float(round), -0.3f, 0)));
        EXPECT_EQ(60u, GetPhysicsManager().GetTotalWheelCount());
        Step();
        std::reverse(wheels.begin(), wheels.end());
        // After the reversal, moving the first seven to the end frees slots in an order that is
        // neither that of creation nor its exact reverse.
        std::rotate(wheels.begin(), wheels.begin() + 7, wheels.end());
        // Disabled wheels stay on as children of their cars but hold no slot, so the next order
        // again has all twenty slots of each car to fill.
        for (WheelCollider* wheel : wheels)
            wheel->SetEnabled(false);
        EXPECT_EQ(0u, GetPhysicsManager().GetTotalWheelCount());
        Step();
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(startCapacity, GetVehicleRegistry()->GetRaycastCapacity());
    EXPECT_TRUE(GetVehicleRegistry()->vehicles.empty());
}

TEST_F(WheelColliderTest, SettingsReachTheKitClampedAndScaled)
{
    Rigidbody& car = Car(Vector3f(0, 2, 0));
    WheelCollider& wheel = Wheel(car, Vector3f(0, -0.3f, 0));
    // The reference is used to the end of the test, which works because the one wheel stays
    // attached and so the vehicle is not dropped.
    physics3d::VehicleWheelsSimData& sim = Sim(car);
    EXPECT_EQ(35000.0f, sim.getSuspensionData(0).springStrength);
    // Half of the 0.3 m travel lies above the rest position by default.
    EXPECT_NEAR(0.15f, sim.getSuspensionData(0).maxCompression, 1e-6f);

    wheel.SetMass(0.0f);
    wheel.SetWheelDampingRate(0.0f);
    // Zero is raised to a small positive floor, and the kit must receive the same raised value
    // that the getter returns.
    EXPECT_EQ(0.00001f, wheel.GetMass());
    EXPECT_EQ(0.001f, wheel.GetWheelDampingRate());
    EXPECT_EQ(0.00001f, sim.getWheelData(0).mass);
    EXPECT_EQ(0.001f, sim.getWheelData(0).dampingRate);

    // Loaded data outside [0, 1] is clamped; t = 0 puts all travel above.
    struct Case
    {
        float loaded, clamped;
    } const cases[] = {{-0.5f, 0.0f}, {1.5f, 1.0f}, {0.25f, 0.25f}};
    // One value below the range, one above it and one inside, which must come through unchanged.
    for (const Case& c : cases)
    {
        wheel.SetSuspensionSpring(JointSpring{35000.0f, 4500.0f, c.loaded});
        wheel.CheckConsistency();
        EXPECT_EQ(c.clamped, wheel.GetSuspensionSpring().targetPosition) << c.loaded;
    }
    wheel.SetSuspensionSpring(JointSpring{35000.0f, 4500.0f, 0.0f});
    // The share above rest is 1 minus the target position: 0.3 x (1 - 0) = 0.3 m, with nothing
    // left for droop.
    EXPECT_NEAR(0.3f, sim.getSuspensionData(0).maxCompression, 1e-6f);
    EXPECT_EQ(0.0f, sim.getSuspensionData(0).maxDroop);

    // A negative scale acts as a positive one.
    TransformOf(*wheel.GetGameObject()).SetLocalScale(Vector3f(-2, -2, -2));
    // Lengths are scaled by the size of the factor, 2: the radius goes from 0.5 to 1.0 and the
    // compression from 0.3 to 0.6. The change reaches the kit at once, without a step.
    EXPECT_NEAR(1.0f, sim.getWheelData(0).radius, 1e-6f);
    EXPECT_NEAR(0.6f, sim.getSuspensionData(0).maxCompression, 1e-6f);
    // A force point distance above the radius lifts the force point above the centre.
    wheel.SetForceAppPointDistance(0.75f);
    EXPECT_GT(sim.getTireForceAppPointOffset(0).y, sim.getWheelCentreOffset(0).y);
    // The ray takes the game object's new layer.
    wheel.GetGameObject()->SetLayer(5);
    // Word 0 carries the layer as a plain number, not as a bit mask.
    EXPECT_EQ(5u, sim.getSceneQueryFilterData(0).word0);
}

TEST_F(WheelColliderTest, WheelsAllOnOneSideOfTheCentreShareTheMassEqually)
{
    Rigidbody& car = Car(Vector3f(0, 2, 0));
    // Both wheels are ahead of the centre, so no two positive loads could balance about it. The
    // mass is then split evenly, 500 kg each.
    Wheel(car, Vector3f(0, -0.3f, 1.0f));
    Wheel(car, Vector3f(0, -0.3f, 1.8f));
    for (uint32_t slot = 0; slot < 2; ++slot)
        EXPECT_NEAR(500.0f, Sim(car).getSuspensionData(slot).sprungMass, 1e-3f);
    // A body mass change spreads again.
    car.SetMass(600.0f);
    EXPECT_NEAR(300.0f, Sim(car).getSuspensionData(0).sprungMass, 1e-3f);
}

TEST_F(WheelColliderTest, ReparentedUnderAnotherBodyTheWheelMovesToItsVehicle)
{
    Rigidbody& first = Car(Vector3f(0, 2, 0));
    Rigidbody& second = Car(Vector3f(10, 2, 0));
    WheelCollider& wheel = Wheel(first, Vector3f(0, -0.3f, 0));
    EXPECT_EQ(&first, wheel.GetAttachedRigidbody());
    // The change of parent alone moves the wheel, with no step or re-enable. The first body loses
    // its only wheel and with it the vehicle; the second gets a new vehicle with this wheel in
    // slot 0.
    SetParent(*wheel.GetGameObject(), *second.GetGameObject());
    EXPECT_EQ(&second, wheel.GetAttachedRigidbody());
    EXPECT_EQ(0, wheel.GetWheelIndex());
    EXPECT_EQ(nullptr, first.GetVehicle());
    ASSERT_NE(nullptr, second.GetVehicle());
    EXPECT_EQ(&wheel, second.GetVehicle()->mWheelsDynData.getUserData(0));
}

TEST_F(WheelColliderTest, DeactivatedTheCarLetsGoOfItsWheelsAndTakesThemBackWhenActive)
{
    Rigidbody& car = Car(Vector3f(0, 2, 0));
    WheelCollider& left = Wheel(car, Vector3f(-1, -0.3f, 0));
    WheelCollider& right = Wheel(car, Vector3f(1, -0.3f, 0));
    // Capture starts once the wheels are attached, so it holds just what deactivation and
    // reactivation log.
    LogCapture log;
    car.GetGameObject()->SetActive(false);
    EXPECT_EQ(nullptr, car.GetVehicle());
    EXPECT_EQ(-1, left.GetWheelIndex());
    car.GetGameObject()->SetActive(true);
    ASSERT_NE(nullptr, car.GetVehicle());
    EXPECT_EQ(&car, left.GetAttachedRigidbody());
    EXPECT_EQ(&car, right.GetAttachedRigidbody());
    EXPECT_EQ(2u, car.GetVehicle()->getNbWheels());
    // Each wheel must find the body again when the car comes back. One that looked for it too
    // early would log kNoBody.
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(WheelColliderTest, StoredFormIsTheSettingsThenTheEnabledByte)
{
    WheelCollider& stored = New<WheelCollider>();
    // Defaults come first, as they would otherwise overwrite the values set below.
    stored.ResetToDefaults();
    stored.SetCenter(Vector3f(1, 2, 3));
    stored.SetMass(7.0f);
    stored.SetSidewaysFriction(WheelFrictionCurve{0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
    TypeTree tree;
    stored.BuildTypeTree(tree, 0);
    std::vector<std::string> top;
    UInt32 centerFlags = 0;
    for (int i = 0; i < tree.NodeCount(); ++i)
    {
        TypeTreeIterator node(&tree, i);
        // Level 1 holds the object's own fields; the members of nested structs lie deeper and are
        // left out of the comparison.
        if (node.GetNode().m_Level == 1)
            top.push_back(std::string(node.Name()) + " " + node.Type());
        if (std::string(node.Name()) == "m_Center")
            centerFlags = node.GetNode().m_MetaFlag;
    }
    EXPECT_EQ((std::vector<std::string>{"m_GameObject PPtr<GameObject>", "m_Center Vector3f", "m_Radius float",
                                        "m_SuspensionSpring JointSpring", "m_SuspensionDistance float",
                                        "m_ForceAppPointDistance float", "m_Mass float", "m_WheelDampingRate float",
                                        "m_ForwardFriction WheelFrictionCurve", "m_SidewaysFriction WheelFrictionCurve",
                                        "m_Enabled bool"}),
              top);
    EXPECT_TRUE(centerFlags & 0x200000u);
    const std::vector<UInt8> bytes = WriteStream(stored);
    WheelCollider& native = New<WheelCollider>();
    // The same settings are read back three ways: in native byte order, byte-swapped, and field by
    // field through the type tree.
    ReadStream(bytes, native);
    WheelCollider& swapped = New<WheelCollider>();
    ReadStream<true>(WriteStream<WheelCollider, true>(stored), swapped);
    WheelCollider& safe = New<WheelCollider>();
    SafeReadObject(tree, bytes, safe);
    for (WheelCollider* read : {&native, &swapped, &safe})
    {
        EXPECT_EQ(Vector3f(1, 2, 3), read->GetCenter());
        EXPECT_EQ(7.0f, read->GetMass());
        EXPECT_EQ(0.5f, read->GetSidewaysFriction().stiffness);
        // Writing each copy again compares all stored fields, including those without a check of
        // their own.
        EXPECT_EQ(bytes, WriteStream(*read));
    }
    // Eleven setting floats, ten curve floats, the enabled byte, padding.
    const float* floats = reinterpret_cast<const float*>(bytes.data() + bytes.size() - 4 - 21 * sizeof(float));
    EXPECT_EQ(1.0f, floats[0]);
    // Centre 0-2, radius 3, spring 4-6, suspension distance 7, force point distance 8, mass 9.
    // Index 20 is the sideways stiffness, the last of the ten curve floats.
    EXPECT_EQ(7.0f, floats[9]);
    EXPECT_EQ(0.5f, floats[20]);
    // The enabled byte is the first of the last four; the other three are padding.
    EXPECT_EQ(1, bytes[bytes.size() - 4]);
}

TEST(WheelTireForce, FollowsTheFrictionCurvesOnTheFrictionEllipse)
{
    // The values are extremum slip and value, asymptote slip and value, and stiffness. Sideways
    // past the asymptote that gives 0.75 x 2 x 1000 N = 1500 N, directed against the slip.
    const WheelFrictionCurve forward{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    const WheelFrictionCurve sideways{0.2f, 1.0f, 0.5f, 0.75f, 2.0f};
    // With both slips at their extremum each direction gets 1/sqrt(2) of its peak: 707 N forward
    // and, with stiffness 2, 1414 N sideways.
    const float load = 1000.0f, radius = 0.5f, diagonal = 1000.0f / std::sqrt(2.0f);
    struct Case
    {
        const char* what;
        WheelFrictionCurve forward, sideways;
        float longSlip, latSlip;
        float longForce, latForce;
    } const cases[] = {
        {"at the forward extremum", forward, sideways, 0.4f, 0.0f, 1000.0f, 0.0f},
        {"backwards", forward, sideways, -0.4f, 0.0f, -1000.0f, 0.0f},
        {"at the forward asymptote", forward, sideways, 0.8f, 0.0f, 500.0f, 0.0f},
        {"beyond it", forward, sideways, 3.0f, 0.0f, 500.0f, 0.0f},
        {"at the sideways extremum", forward, sideways, 0.0f, 0.2f, 0.0f, -2000.0f},
        {"beyond the sideways asymptote", forward, sideways, 0.0f, -0.9f, 0.0f, 1500.0f},
        {"both at their extremum", forward, sideways, 0.4f, 0.2f, diagonal, -2.0f * diagonal},
        {"zero extremum slip", {0.0f, 1.0f, 0.8f, 0.5f, 1.0f}, sideways, 0.4f, 0.0f, 0.0f, 0.0f},
        {"zero asymptote minus extremum slip", {0.4f, 1.0f, 0.4f, 0.5f, 1.0f}, sideways, 0.4f, 0.0f, 0.0f, 0.0f},
        {"zero extremum value", forward, {0.2f, 0.0f, 0.5f, 0.75f, 1.0f}, 0.0f, 0.2f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        const WheelFrictionCurve curves[2] = {c.forward, c.sideways};
        // The outputs start at 1, so a result left unwritten fails the rows that expect zero.
        float torque = 1.0f, longForce = 1.0f, latForce = 1.0f, align = 1.0f;
        // The last three table rows would divide by zero in the curve and must give zero forces
        // instead.
        WheelTireForce(curves, 1.0f, c.longSlip, c.latSlip, 0.0f, 0.0f, radius, 1.0f / radius, load, 1.0f, load, 9.81f,
                       1.0f / 9.81f, torque, longForce, latForce, align);
        EXPECT_NEAR(c.longForce, longForce, 0.01f) << c.what;
        EXPECT_NEAR(c.latForce, latForce, 0.01f) << c.what;
        // The ground force turns the wheel back by force times radius: 1000 N at 0.5 m gives -500
        // N m.
        EXPECT_NEAR(-c.longForce * radius, torque, 0.01f) << c.what;
        EXPECT_EQ(0.0f, align) << c.what;
    }
    // Both pieces of the curve meet at the extremum.
    EXPECT_NEAR(1.0f, forward.Evaluate(std::nextafter(0.4f, 0.0f)), 1e-5f);
    EXPECT_EQ(1.0f, forward.Evaluate(0.4f));
}
} // namespace
