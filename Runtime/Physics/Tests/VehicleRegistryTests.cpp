// The physics manager's vehicle registry: wheel counts, indices, the
// batch block's growth, the tags that keep wheel rays off their own body,
// and the wheel rays' pre-filter.
#include <gtest/gtest.h>

#include <memory>

#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Shape.h"
#include "Kits/Physics3D/Vehicle.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/ShapeFilterData.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Physics/VehicleRegistry.h"

namespace
{
// Fixture that registers kit vehicles by hand, without wheel colliders. Cars are held through
// unique_ptr, so a reference from NewCar stays good while the vector grows.
class VehicleRegistryTest : public PhysicsSceneTest
{
protected:
    // The registry keeps a pointer into `wheels`, so that vector must not be resized while the car
    // is registered. `index` is the index given at registration and goes stale when the vehicle is
    // moved; the body holds the current one.
    struct Car
    {
        Rigidbody* body;
        physics3d::VehicleNoDrive* vehicle;
        std::vector<physics3d::WheelQueryResult> wheels;
        int index;
    };

    // A body with a box collider at height y and a kit vehicle of `wheels`
    // wheels, registered.
    Car& NewCar(uint32_t wheels, float y = 2.0f)
    {
        Kyvex::GameObject& gameObject = NewGameObject("Car");
        TransformOf(gameObject).SetPosition(Vector3f(0, y, 0));
        auto car = std::make_unique<Car>();
        car->body = &Add<Rigidbody>(gameObject);
        Add<BoxCollider>(gameObject);
        car->vehicle = physics3d::VehicleNoDrive::allocate(wheels);
        // The kit vehicle is set up on the body's actor, so the Rigidbody has to exist first.
        car->vehicle->setup(*car->body->GetActor());
        car->wheels.resize(wheels);
        car->index = GetPhysicsManager().RegisterVehicle(*car->vehicle, car->wheels.data(), wheels);
        car->body->SetVehicleIndex(car->index);
        cars.push_back(std::move(car));
        return *cars.back();
    }
    void Unregister(Car& car)
    {
        // The index comes from the body, since the registry may have moved this vehicle after
        // registration. Unregistering precedes free() because the registry's list holds the
        // vehicle's pointer, and the null afterwards tells TearDown to skip this car.
        GetPhysicsManager().UnregisterVehicle(*car.vehicle, car.body->GetVehicleIndex());
        car.vehicle->free();
        car.vehicle = nullptr;
    }
    void TearDown() override
    {
        for (auto& car : cars)
            if (car->vehicle)
                Unregister(*car);
        PhysicsSceneTest::TearDown();
    }
    std::vector<std::unique_ptr<Car>> cars;
};

TEST_F(VehicleRegistryTest, WheelCountsComeAndGoInTheSameRoundedUpShares)
{
    PhysicsManager& manager = GetPhysicsManager();
    Car& three = NewCar(3);
    Car& five = NewCar(5);
    // Shares are rounded up to a multiple of 4: 3 wheels count as 4 and 5 as 8, 12 in total.
    EXPECT_EQ(4u + 8u, manager.GetTotalWheelCount());
    // Repeating the cycle shows up any drift. Adding a share of 8 but taking off the raw 5 would
    // leave 7 after the first removal instead of 4.
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        Unregister(five);
        EXPECT_EQ(4u, manager.GetTotalWheelCount());
        five.vehicle = physics3d::VehicleNoDrive::allocate(5);
        five.vehicle->setup(*five.body->GetActor());
        five.body->SetVehicleIndex(manager.RegisterVehicle(*five.vehicle, five.wheels.data(), 5));
    }
    EXPECT_EQ(12u, manager.GetTotalWheelCount());
    Unregister(three);
    Unregister(five);
    EXPECT_EQ(0u, manager.GetTotalWheelCount());
}

TEST_F(VehicleRegistryTest, TheLastVehicleMovesIntoAFreedIndex)
{
    Car& first = NewCar(4, 2.0f);
    NewCar(4, 4.0f);
    Car& last = NewCar(4, 6.0f);
    EXPECT_EQ(2, last.body->GetVehicleIndex());
    // Freeing index 0 moves the vehicle at index 2 into the gap, and the registry writes the new
    // index to that vehicle's body.
    Unregister(first);
    EXPECT_EQ(0, last.body->GetVehicleIndex());
    ASSERT_EQ(2u, GetVehicleRegistry()->vehicles.size());
    // Both lists have to move together, because one index addresses the vehicle and its wheel
    // results.
    EXPECT_EQ(last.vehicle, GetVehicleRegistry()->vehicles[0]);
    EXPECT_EQ(last.wheels.data(), GetVehicleRegistry()->wheelResults[0].wheelQueryResults);
    // Moved, it is retagged as vehicle 0 at the next step.
    Step();
    physics3d::Shape* shape;
    last.body->GetActor()->getShapes(&shape, 1);
    // Index 0 is stored as tag 1, as a zero tag stands for no vehicle. The mask drops the flags in
    // the lower 16 bits.
    EXPECT_EQ(1u << 16, shape->getQueryFilterData().word2 & 0xFFFF0000u);
}

TEST_F(VehicleRegistryTest, TheBatchBlockGrowsPastTheWheelsItHolds)
{
    EXPECT_EQ(128u, GetVehicleRegistry()->GetRaycastCapacity());
    // 15 cars of 20 wheels make 300; 20 is already a multiple of 4, so rounding adds nothing.
    for (int i = 0; i < 15; ++i)
        NewCar(20, 2.0f + 2.0f * i);
    EXPECT_EQ(300u, GetPhysicsManager().GetTotalWheelCount());
    // Registration leaves the block alone. It grows in the step, to the 300 wheels plus
    // kSpareRaycasts (32), which is 332.
    EXPECT_EQ(128u, GetVehicleRegistry()->GetRaycastCapacity());
    Step();
    EXPECT_EQ(332u, GetVehicleRegistry()->GetRaycastCapacity());
}

TEST_F(VehicleRegistryTest, WheelRaysPassOverTheirOwnBodyAndLoseAGroundThatGoes)
{
    Kyvex::GameObject& ground = NewGameObject("Ground");
    TransformOf(ground).SetPosition(Vector3f(0, -0.5f, 0));
    BoxCollider& groundBox = Add<BoxCollider>(ground);
    groundBox.SetSize(Vector3f(20, 1, 20));
    Car& car = NewCar(2, 2.0f);
    // Without gravity the body stays at height 2, so the rays run from y = 3 to y = -1 and cross
    // the ground's top at 0. The body's own box lies on the way there.
    car.body->SetUseGravity(false);
    physics3d::Shape* bodyShape;
    car.body->GetActor()->getShapes(&bodyShape, 1);
    // Both wheels cast 4 m down from 1 m above the body's centre; only
    // wheel 0 names a collider.
    physics3d::VehicleWheelsSimData& sim = car.vehicle->mWheelsSimData;
    // Copying the body shape's data gives wheel 0 non-zero collider words. Wheel 1 keeps its
    // defaults, which the pre-filter treats as a wheel without a collider.
    sim.setSceneQueryFilterData(0, bodyShape->getQueryFilterData());
    for (uint32_t wheel = 0; wheel < 2; ++wheel)
    {
        physics3d::VehicleSuspensionData suspension;
        suspension.maxCompression = 0.5f;
        suspension.maxDroop = 2.0f;
        sim.setSuspensionData(wheel, suspension);
        physics3d::VehicleWheelData data;
        data.radius = 0.5f;
        sim.setWheelData(wheel, data);
    }
    Step();
    EXPECT_EQ(1u << 16, car.vehicle->mWheelsSimData.getSceneQueryFilterData(0).word2 & 0xFFFF0000u);
    EXPECT_EQ(groundBox.GetShape(), car.wheels[0].tireContactShape);
    EXPECT_FALSE(car.wheels[0].isInAir);
    // Wheel 1 casts the same ray as wheel 0, but the filter rejects any shape for it, so it stays
    // in the air.
    EXPECT_TRUE(car.wheels[1].isInAir);
    // No step follows, so disabling the collider must itself clear the results that point at its
    // shape.
    groundBox.SetEnabled(false);
    EXPECT_EQ(nullptr, car.wheels[0].tireContactShape);
    EXPECT_EQ(nullptr, car.wheels[0].tireContactActor);
    EXPECT_TRUE(car.wheels[0].isInAir);
}

TEST_F(VehicleRegistryTest, WheelRayPreFilter)
{
    Kyvex::GameObject& target = NewGameObject("Target");
    BoxCollider& box = Add<BoxCollider>(target);
    Kyvex::GameObject& zone = NewGameObject("Zone");
    BoxCollider& trigger = Add<BoxCollider>(zone);
    trigger.SetIsTrigger(true);
    Kyvex::GameObject& wheelObject = NewGameObject("Wheel");
    // Layer 3 sets the wheel apart from the targets on layer 0, so the last check can ignore that
    // one pair of layers.
    wheelObject.SetLayer(3);
    BoxCollider& wheelCollider = Add<BoxCollider>(wheelObject);
    physics3d::FilterData wheel = wheelCollider.GetShape()->getQueryFilterData();
    // Tag 1 makes this the ray of vehicle 0; the other words stay those of a real collider.
    wheel.word2 = (1u << 16) | ShapeFilterData::kDynamicActor;
    const physics3d::FilterData solid = box.GetShape()->getQueryFilterData();
    physics3d::FilterData own = solid;
    own.word2 |= 1u << 16;
    physics3d::FilterData otherVehicle = solid;
    otherVehicle.word2 |= 2u << 16;
    physics3d::FilterData off = solid;
    off.word2 |= ShapeFilterData::kCollisionsOff;
    physics3d::FilterData noCollider = wheel;
    noCollider.word1 = noCollider.word3 = 0;
    struct Case
    {
        const char* what;
        physics3d::FilterData query, object;
        int32_t expected;
    } const cases[] = {
        {"a solid shape", wheel, solid, physics3d::kQueryHitBlock},
        {"another vehicle's shape", wheel, otherVehicle, physics3d::kQueryHitBlock},
        {"its own vehicle's shape", wheel, own, physics3d::kQueryHitNone},
        {"a wheel without a collider", noCollider, solid, physics3d::kQueryHitNone},
        {"a trigger", wheel, trigger.GetShape()->getQueryFilterData(), physics3d::kQueryHitNone},
        {"collisions off", wheel, off, physics3d::kQueryHitNone},
    };
    // The pre-filter is called directly, so no step or ray is needed to tell the reasons for a
    // miss apart.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, VehicleRaycastPreFilter(c.query, c.object)) << c.what;
    // Set after the table has run, since its blocking rows need layers 3 and 0 to collide.
    GetPhysicsManager().GetLayerCollisionMatrix().SetIgnoreCollision(3, 0, true);
    EXPECT_EQ(physics3d::kQueryHitNone, VehicleRaycastPreFilter(wheel, solid)) << "layers ignored";
}
} // namespace
