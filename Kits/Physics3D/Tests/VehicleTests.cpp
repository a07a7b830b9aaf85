/*
 * Checks ray-cast wheel suspension, tire forces, torques and steering against values worked out by
 * hand. The simulation tests share a fixture that lays the ground, makes a batch query and builds
 * a car, then repeats three stages: cast the suspension rays, pass their hits to the vehicle
 * update, step the scene. A simple tire function with known forces counts its calls in static
 * state, so a test that reads the count must reset it first. Queries and vehicles are freed by the
 * test that made them. The last two tests check load arithmetic without a scene.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "Kits/Physics3D/BatchQuery.h"
#include "Kits/Physics3D/Tests/KitFixture.h"
#include "Kits/Physics3D/Vehicle.h"

namespace physics3d::testing
{
namespace
{
// Shapes whose query word2 equals the ray's are passed over.
int32_t SkipSameTag(const FilterData& query, const FilterData& object, const void*, uint32_t)
{
    // A zero word2 on the query never matches, so an untagged ray is blocked even by untagged
    // shapes.
    return query.word2 != 0 && query.word2 == object.word2 ? kQueryHitNone : kQueryHitBlock;
}

class VehicleTest : public KitTest
{
protected:
    RigidStatic* QueryGround()
    {
        // Centre at -0.5 with half height 0.5 puts the ground's top face at y = 0, which the car
        // heights in the tests count from.
        return Add(physics->createRigidStatic(At(0, -0.5f, 0)), Geometry::Box({50, 0.5f, 50}), 0,
                   kShapeSimulation | kShapeSceneQuery);
    }
    BatchQuery* Query(uint32_t capacity)
    {
        // The query writes its hits straight into this vector's storage. Growing the vector while
        // an earlier query is still in use would leave that query with a dangling pointer.
        results.resize(capacity);
        BatchQueryDesc desc;
        desc.raycastResults = results.data();
        desc.preFilterShader = &SkipSameTag;
        desc.maxRaycasts = capacity;
        return scene->createBatchQuery(desc);
    }
    // A body of `mass` kg (a 2 x 0.5 x 4 box tagged as vehicle 1) at height
    // y, on four wheels of radius 0.4 at the box's corners, 0.3 below its
    // centre, each carrying a quarter: spring 35000, damper 4500, travel
    // 0.15 up and down.
    VehicleNoDrive* Car(float y, float mass = 1000.0f, uint32_t wheels = 4)
    {
        body = Add(physics->createRigidDynamic(At(0, y, 0)), Geometry::Box({1, 0.25f, 2}), 0,
                   kShapeSimulation | kShapeSceneQuery);
        body->setMassAndUpdateInertia(mass);
        Shape* shape;
        body->getShapes(&shape, 1);
        // The wheels' rays start within reach of the body, so it carries the same tag as they do
        // and the filter skips it.
        shape->setQueryFilterData(kTag);
        VehicleNoDrive* vehicle = VehicleNoDrive::allocate(wheels);
        vehicle->setup(*body);
        const Vec3 corners[4] = {{-0.8f, -0.3f, 1.5f}, {0.8f, -0.3f, 1.5f}, {-0.8f, -0.3f, -1.5f}, {0.8f, -0.3f, -1.5f}};
        for (uint32_t w = 0; w < wheels; ++w)
        {
            VehicleWheelsSimData& sim = vehicle->mWheelsSimData;
            VehicleSuspensionData suspension;
            suspension.springStrength = 35000.0f;
            suspension.springDamperRate = 4500.0f;
            suspension.maxCompression = suspension.maxDroop = 0.15f;
            // The share follows the wheel count, not the number of enabled wheels: 800 kg on five
            // wheels gives 160 each even if one is disabled later.
            suspension.sprungMass = mass / float(wheels);
            sim.setSuspensionData(w, suspension);
            VehicleWheelData wheel;
            wheel.radius = 0.4f;
            // Half of mass times radius squared, as for a solid disc; 0.16 is 0.4 squared and must
            // change with the radius.
            wheel.moi = 0.5f * wheel.mass * 0.16f;
            sim.setWheelData(w, wheel);
            // The modulo puts a fifth wheel at the first corner's offset.
            sim.setWheelCentreOffset(w, corners[w % 4]);
            // One radius below the wheel centre, at the bottom of the tire: y is -0.3 - 0.4 = -0.7
            // from the body's centre.
            const Vec3 forcePoint{corners[w % 4].x, corners[w % 4].y - 0.4f, corners[w % 4].z};
            sim.setSuspForceAppPointOffset(w, forcePoint);
            sim.setTireForceAppPointOffset(w, forcePoint);
            sim.setSceneQueryFilterData(w, kTag);
            // Five passes below a forward speed of 5, one above it. The call takes no wheel index,
            // so each turn of the loop sets the same values.
            sim.setSubStepCount(5.0f, 5, 1);
            vehicle->mWheelsDynData.setTireForceShaderData(w, &shaderData);
        }
        vehicle->mWheelsDynData.setTireForceShaderFunction(&CountingTire);
        return vehicle;
    }
    // Casts, arms and steps `count` times.
    void Drive(VehicleNoDrive* vehicle, BatchQuery* query, int count)
    {
        // Sized before its address is taken below, because the update writes one result per wheel
        // through that raw pointer.
        wheels.resize(vehicle->getNbWheels());
        VehicleWheelQueryResult perVehicle{wheels.data(), uint32_t(wheels.size())};
        for (int i = 0; i < count; ++i)
        {
            // The ray limit is the size set by Query, so Query must run before Drive. The cast
            // comes first because the update uses its hits, and the step last because it moves the
            // body that the next cast starts from.
            VehicleSuspensionRaycasts(*query, 1, &vehicle, uint32_t(results.size()));
            VehicleUpdates(scene->getGravity(), 1, &vehicle, &perVehicle);
            Step(1);
        }
    }
    // A linear tire: forces proportional to the slips and the load.
    static void CountingTire(const void* data, float, float longSlip, float latSlip, float, float, float radius, float,
                             float, float, float load, float, float, float& torque, float& longForce, float& latForce,
                             float& align)
    {
        // Static, like the pointer below, because the tire callback gets no fixture object.
        ++tireCalls;
        lastShaderData = data;
        // The force grows with slip up to 0.1 and then stays at the load. With a load of 2452.5, a
        // slip of 0.05 gives 1226.25 and any slip from 0.1 up gives 2452.5.
        longForce = std::clamp(longSlip * 10.0f, -1.0f, 1.0f) * load;
        latForce = -std::clamp(latSlip * 10.0f, -1.0f, 1.0f) * load;
        // The ground's reaction on the wheel: a forward push on the body slows the wheel's spin,
        // by 1226.25 * 0.4 = 490.5 in the example above.
        torque = -longForce * radius;
        align = 0.0f;
    }
    static inline int tireCalls = 0;
    static inline const void* lastShaderData = nullptr;
    // Only word2 matters to the filter, and it must not be zero or the rays would hit their own
    // body.
    static constexpr FilterData kTag{0, 0, 1u << 16, 0};
    int shaderData = 0;
    RigidDynamic* body = nullptr;
    std::vector<WheelQueryResult> wheels;
    std::vector<RaycastQueryResult> results;
};

TEST_F(VehicleTest, SuspensionRaysFindTheGroundAndPassOverTheirOwnBody)
{
    RigidStatic* ground = QueryGround();
    EXPECT_EQ(nullptr, VehicleNoDrive::allocate(0));
    EXPECT_EQ(nullptr, VehicleNoDrive::allocate(21));
    // Drops whatever the two refused allocations reported, so the exact list checked at the end
    // holds only later errors.
    errors.codes.clear();
    VehicleNoDrive* vehicle = Car(0.7f, 1000.0f, 3);
    Shape* bodyShape;
    body->getShapes(&bodyShape, 1);
    EXPECT_EQ(body, vehicle->getRigidDynamicActor());
    // Wheel 1 lacks the tag and meets the body itself; wheel 2 is disabled.
    vehicle->mWheelsSimData.setSceneQueryFilterData(1, FilterData());
    vehicle->mWheelsSimData.disableWheel(2);
    BatchQuery* query = Query(8);
    VehicleSuspensionRaycasts(*query, 1, &vehicle, 8);
    WheelQueryResult out[3];
    VehicleWheelQueryResult perVehicle{out, 3};
    VehicleUpdates(scene->getGravity(), 1, &vehicle, &perVehicle);
    EXPECT_EQ(ground, out[0].tireContactActor);
    EXPECT_FALSE(out[0].isInAir);
    EXPECT_EQ(bodyShape, out[1].tireContactShape);
    EXPECT_TRUE(out[2].isInAir);
    EXPECT_EQ(nullptr, out[2].tireContactShape);
    EXPECT_EQ(0xFFFFFFFFu, out[2].tireSurfaceType);

    // A capacity of one ray leaves the second wheel in the air.
    VehicleSuspensionRaycasts(*query, 1, &vehicle, 1);
    VehicleUpdates(scene->getGravity(), 1, &vehicle, &perVehicle);
    EXPECT_FALSE(out[0].isInAir);
    EXPECT_TRUE(out[1].isInAir);
    // Index 3 is one past the last of three wheels, so this call and the next must each report one
    // error. The exact match below also shows that running out of rays reports none.
    vehicle->mWheelsSimData.setWheelCentreOffset(3, {});
    vehicle->mWheelsDynData.setUserData(3, nullptr);
    EXPECT_EQ(std::vector<int32_t>(2, kErrorInvalidParameter), errors.codes);
    query->release();
    vehicle->free();
}

TEST_F(VehicleTest, FourWheelsRestOnTheirSpringsUnderTheSprungMasses)
{
    QueryGround();
    VehicleNoDrive* vehicle = Car(0.7f);
    BatchQuery* query = Query(8);
    Drive(vehicle, query, 150);
    // Each spring carries a quarter of the weight: 9810 / 140000 is about 0.07, inside the 0.15 of
    // travel. The body therefore rests near 0.7 - 0.07 = 0.63, the height at which other tests
    // place the car.
    const float expected = 1000.0f * 9.81f / (4.0f * 35000.0f);
    for (const WheelQueryResult& wheel : wheels)
    {
        EXPECT_FALSE(wheel.isInAir);
        EXPECT_NEAR(expected, wheel.suspJounce, 0.05f * expected);
        EXPECT_NEAR(1000.0f * 9.81f / 4.0f, wheel.suspSpringForce, 0.05f * 2452.5f);
    }
    // Resting on its springs: the body itself stays clear of the ground.
    EXPECT_NEAR(0.4f + 0.3f - expected, body->getGlobalPose().p.y, 0.01f);
    EXPECT_EQ(&shaderData, lastShaderData);
    query->release();
    vehicle->free();
}

TEST_F(VehicleTest, SubStepsFollowTheForwardSpeed)
{
    QueryGround();
    struct Case
    {
        float forwardSpeed;
        int passesPerStep;
    } const cases[] = {{0.0f, 5}, {4.9f, 5}, {8.0f, 1}};
    for (const Case& c : cases)
    {
        VehicleNoDrive* vehicle = Car(0.63f);
        BatchQuery* query = Query(8);
        body->setLinearVelocity({0, 0, c.forwardSpeed});
        // The counter outlives each case, so it starts again here; four wheels at five passes then
        // give 20 calls, at one pass 4.
        tireCalls = 0;
        Drive(vehicle, query, 1);
        EXPECT_EQ(4 * c.passesPerStep, tireCalls) << c.forwardSpeed;
        query->release();
        vehicle->free();
        body->release();
        // Drops the entry for the body just released, which relies on Car having added it last.
        // Without the release, the next car would start inside this one.
        actors.pop_back();
    }
}

TEST_F(VehicleTest, FreeWheelsSpinUpToTheGroundSpeedAndDisabledOnesCarryNothing)
{
    QueryGround();
    // A fifth wheel, disabled, sits beside the first.
    VehicleNoDrive* vehicle = Car(0.63f, 800.0f, 5);
    vehicle->mWheelsSimData.disableWheel(4);
    BatchQuery* query = Query(8);
    Drive(vehicle, query, 20);
    body->setLinearVelocity({0, 0, 3.0f});
    Drive(vehicle, query, 25);
    // Read after the run, since spinning up the wheels takes some of the body's 3.0. Rolling
    // without slip means speed / radius: 2.8 would give 7 rad/s.
    const float speed = body->getLinearVelocity().z;
    EXPECT_GT(speed, 2.0f);
    for (uint32_t w = 0; w < 4; ++w)
    {
        EXPECT_NEAR(speed / 0.4f, vehicle->mWheelsDynData.getWheelRotationSpeed(w), 0.05f * speed / 0.4f) << w;
        EXPECT_NE(0.0f, vehicle->mWheelsDynData.getWheelRotationAngle(w));
    }
    EXPECT_TRUE(wheels[4].isInAir);
    EXPECT_EQ(0.0f, vehicle->mWheelsDynData.getWheelRotationSpeed(4));
    // No sideways slip: the wheels keep the body on its line.
    EXPECT_NEAR(0.0f, body->getGlobalPose().p.x, 0.01f);
    vehicle->setToRestState();
    EXPECT_EQ(0.0f, vehicle->mWheelsDynData.getWheelRotationSpeed(0));
    query->release();
    vehicle->free();
}

TEST_F(VehicleTest, LateralSlipStopsASidewaysSlide)
{
    QueryGround();
    VehicleNoDrive* vehicle = Car(0.63f);
    BatchQuery* query = Query(8);
    Drive(vehicle, query, 20);
    body->setLinearVelocity({2.0f, 0, 0});
    // Two steps only, so that the slide is still under way when the slip is read.
    Drive(vehicle, query, 2);
    EXPECT_GT(wheels[0].lateralSlip, 0.5f);
    EXPECT_NEAR(1.0f, wheels[0].tireLateralDir.x, 1e-3f);
    // The tire force is capped at the load, so braking is at most about 9.81: a slide at 2 stops
    // in roughly 0.2 s and 0.2 m, well inside the 0.5 allowed.
    Drive(vehicle, query, 50);
    EXPECT_NEAR(0.0f, body->getLinearVelocity().x, 0.05f);
    EXPECT_LT(body->getGlobalPose().p.x, 0.5f);
    query->release();
    vehicle->free();
}

// Drive torque spins a wheel (in the air: by torque / inertia), brake
// torque takes the spin out without turning it back, and the steer angle
// turns the wheel's pose and, on the ground, its tire axes.
TEST_F(VehicleTest, DriveBrakeAndSteerActOnEachWheel)
{
    QueryGround();
    VehicleNoDrive* vehicle = Car(0.63f);
    BatchQuery* query = Query(8);
    Drive(vehicle, query, 20);
    const float inertia = vehicle->mWheelsSimData.getWheelData(0).moi;
    // Without gravity the car stays up while the wheels are tested, so no ground force disturbs
    // their spin.
    body->setActorFlag(kActorDisableGravity, true);
    body->setGlobalPose(At(0, 5, 0));  // all four wheels in the air
    vehicle->setDriveTorque(0, 8.0f);
    Drive(vehicle, query, 10);
    ASSERT_TRUE(wheels[0].isInAir);
    const float damped = vehicle->mWheelsDynData.getWheelRotationSpeed(0);
    // Ten steps of 0.02 s make the 0.2 s of torque.
    EXPECT_NEAR(8.0f * 0.2f / inertia, damped, 0.05f * damped);
    EXPECT_EQ(0.0f, vehicle->mWheelsDynData.getWheelRotationSpeed(1));
    vehicle->setDriveTorque(0, 0.0f);
    vehicle->setBrakeTorque(0, 1.0f);
    Drive(vehicle, query, 1);
    EXPECT_NEAR(damped - 1.0f * 0.02f / inertia, vehicle->mWheelsDynData.getWheelRotationSpeed(0), 0.05f * damped);
    // In one step this could remove 20 / inertia, far more than the spin of about 1.6 / inertia,
    // so the brake has to stop at zero instead of reversing the wheel.
    vehicle->setBrakeTorque(0, 1000.0f);
    Drive(vehicle, query, 1);
    EXPECT_EQ(0.0f, vehicle->mWheelsDynData.getWheelRotationSpeed(0));

    const float turn = 0.3f;
    vehicle->setSteerAngle(1, turn);
    body->setActorFlag(kActorDisableGravity, false);
    body->setGlobalPose(At(0, 0.63f, 0));
    Drive(vehicle, query, 5);
    ASSERT_FALSE(wheels[1].isInAir);
    EXPECT_EQ(turn, wheels[1].steerAngle);
    EXPECT_NEAR(std::sin(turn), wheels[1].tireLongitudinalDir.x, 1e-3f);
    EXPECT_NEAR(std::cos(turn), wheels[1].tireLongitudinalDir.z, 1e-3f);
    const Quat pose = wheels[1].localPose.q;  // turned about y, not spun about x yet
    // A quaternion holds the half angle, here sin(0.15) or about 0.149. The absolute value is
    // taken because q and -q are the same rotation.
    EXPECT_NEAR(std::sin(turn / 2.0f), std::fabs(pose.y), 1e-3f);

    // Values that are not finite, a negative brake and a wheel past the count are refused.
    errors.codes.clear();
    vehicle->setDriveTorque(1, std::nanf(""));
    vehicle->setBrakeTorque(1, -1.0f);
    vehicle->setSteerAngle(9, 0.1f);
    EXPECT_EQ(std::vector<int32_t>(3, kErrorInvalidParameter), errors.codes);
    // A refused call leaves the old value: zero for the torques, which were never set on this
    // wheel, and the earlier turn for the steer angle.
    EXPECT_EQ(0.0f, vehicle->getDriveTorque(1));
    EXPECT_EQ(0.0f, vehicle->getBrakeTorque(1));
    EXPECT_EQ(turn, vehicle->getSteerAngle(1));
    query->release();
    vehicle->free();
}

TEST_F(VehicleTest, ACopiedSlotKeepsItsSettingsAndItsEnabledBit)
{
    // Different sizes and slots show that source and target indices are kept apart.
    VehicleWheelsSimData source(2), target(3);
    source.setWheelCentreOffset(1, {1, 2, 3});
    VehicleSuspensionData suspension;
    suspension.springStrength = 123.0f;
    source.setSuspensionData(1, suspension);
    source.disableWheel(1);
    target.copy(source, 1, 2);
    EXPECT_TRUE(target.getIsWheelDisabled(2));
    EXPECT_FALSE(target.getIsWheelDisabled(0));
    EXPECT_EQ(2.0f, target.getWheelCentreOffset(2).y);
    EXPECT_EQ(123.0f, target.getSuspensionData(2).springStrength);
    EXPECT_EQ(-1, target.getWheelShapeMapping(2));
    // Slot 2 exists in the target but not in the source, which has two, so the source index alone
    // causes the error.
    target.copy(source, 2, 0);
    EXPECT_EQ(std::vector<int32_t>{kErrorInvalidParameter}, errors.codes);
}

TEST(VehicleSprungMasses, BalanceTheWeightAboutTheCentreOfMass)
{
    struct Case
    {
        const char* what;
        std::vector<Vec3> positions;
        Vec3 centre;
        // Masses add up to 1000 and their moments about the centre cancel. With the centre at z =
        // 1, the front pair takes 750 and the rear 250, halved per wheel. A centre outside the
        // wheels needs a negative share: 2000 * 1 - 1000 * 2 = 0. Where all wheels share one point
        // no balance is possible, and the split is even.
        std::vector<float> expected;
    } const cases[] = {
        {"one wheel", {{3, 0, 1}}, {}, {1000}},
        {"four corners", {{-1, 0, 2}, {1, 0, 2}, {-1, 0, -2}, {1, 0, -2}}, {}, {250, 250, 250, 250}},
        {"centre towards the front", {{-1, 0, 2}, {1, 0, 2}, {-1, 0, -2}, {1, 0, -2}}, {0, 0, 1}, {375, 375, 125, 125}},
        {"two wheels in a line", {{0, 0, 1}, {0, 0, -3}}, {}, {750, 250}},
        {"a triangle", {{0, 0, 2}, {-1, 0, -1}, {1, 0, -1}}, {}, {1000.0f / 3, 1000.0f / 3, 1000.0f / 3}},
        {"centre outside the wheels", {{0, 0, 1}, {0, 0, 2}}, {}, {2000, -1000}},
        {"all at one point", {{1, 0, 1}, {1, 0, 1}}, {}, {500, 500}},
    };
    for (const Case& c : cases)
    {
        std::vector<float> masses(c.positions.size());
        VehicleComputeSprungMasses(uint32_t(c.positions.size()), c.positions.data(), c.centre, 1000.0f, 1,
                                   masses.data());
        for (size_t i = 0; i < masses.size(); ++i)
            EXPECT_NEAR(c.expected[i], masses[i], 0.5f) << c.what << " wheel " << i;
    }
}

TEST(VehicleTireLoadFilter, ClampsAndMapsTheNormalisedLoad)
{
    VehicleTireLoadFilterData filter;
    EXPECT_EQ(1.0f, filter.filter(1.0f));
    // Loads above the filter's range are held at its upper end, 3 by default.
    EXPECT_EQ(3.0f, filter.filter(7.0f));
    // Raising the lower output shows that a load below the range, even a negative one, yields this
    // minimum.
    filter.minFilteredNormalisedLoad = 0.5f;
    EXPECT_EQ(0.5f, filter.filter(-1.0f));
}
} // namespace
} // namespace physics3d::testing
