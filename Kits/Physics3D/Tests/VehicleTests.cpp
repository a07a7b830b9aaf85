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
    return query.word2 != 0 && query.word2 == object.word2 ? kQueryHitNone : kQueryHitBlock;
}

class VehicleTest : public KitTest
{
protected:
    RigidStatic* QueryGround()
    {
        return Add(physics->createRigidStatic(At(0, -0.5f, 0)), Geometry::Box({50, 0.5f, 50}), 0,
                   kShapeSimulation | kShapeSceneQuery);
    }
    BatchQuery* Query(uint32_t capacity)
    {
        results.resize(capacity);
        BatchQueryDesc desc;
        desc.raycastResults = results.data();
        desc.preFilterShader = &SkipSameTag;
        desc.maxRaycasts = capacity;
        return scene->createBatchQuery(desc);
    }
    std::vector<RaycastQueryResult> results;
};

TEST_F(VehicleTest, BatchedRaysKeepTheirClosestBlockInQueueOrder)
{
    QueryGround();
    BatchQuery* query = Query(2);
    FilterData data;
    int first = 1, second = 2;
    query->raycast({0, 5, 0}, {0, -1, 0}, 10.0f, data, &first);
    query->raycast({0, 5, 0}, {0, 1, 0}, 10.0f, data, &second);
    query->raycast({0, 5, 0}, {0, -1, 0}, 10.0f, data);  // past the capacity
    EXPECT_EQ(std::vector<int32_t>{kErrorInvalidOperation}, errors.codes);
    EXPECT_EQ(2u, query->execute());
    EXPECT_EQ(0u, query->getNbQueued());
    ASSERT_TRUE(results[0].hasBlock);
    EXPECT_NEAR(5.0f, results[0].block.distance, 1e-3f);
    EXPECT_EQ(&first, results[0].userData);
    EXPECT_FALSE(results[1].hasBlock);
    EXPECT_EQ(&second, results[1].userData);
    query->release();
    BatchQueryDesc empty;
    EXPECT_EQ(nullptr, scene->createBatchQuery(empty));
}

TEST_F(VehicleTest, SuspensionRaysFindTheGroundAndPassOverTheirOwnBody)
{
    RigidStatic* ground = QueryGround();
    RigidDynamic* body = Box(At(0, 2, 0), 0.5f, 0, kShapeSimulation | kShapeSceneQuery);
    Shape* bodyShape;
    body->getShapes(&bodyShape, 1);
    FilterData tag;
    tag.word2 = 1 << 16;
    bodyShape->setQueryFilterData(tag);
    EXPECT_EQ(nullptr, VehicleNoDrive::allocate(0));
    EXPECT_EQ(nullptr, VehicleNoDrive::allocate(21));
    VehicleNoDrive* vehicle = VehicleNoDrive::allocate(3);
    vehicle->setup(*body);
    EXPECT_EQ(body, vehicle->getRigidDynamicActor());
    // Wheels 0 and 1 cast down from above the body; wheel 1 lacks the tag
    // and meets the body itself; wheel 2 has no ray.
    vehicle->setSceneQueryFilterData(0, tag);
    vehicle->setSuspensionRay(0, {0, 1, 0}, {0, -1, 0}, 5.0f);
    vehicle->setSuspensionRay(1, {0, 1, 0}, {0, -1, 0}, 5.0f);
    BatchQuery* query = Query(8);
    VehicleSuspensionRaycasts(*query, 1, &vehicle, 8);
    WheelQueryResult wheels[3];
    VehicleWheelQueryResult perVehicle{wheels, 3};
    VehicleUpdates(1, &vehicle, &perVehicle);
    EXPECT_EQ(ground, wheels[0].tireContactActor);
    EXPECT_FALSE(wheels[0].isInAir);
    EXPECT_EQ(bodyShape, wheels[1].tireContactShape);
    EXPECT_TRUE(wheels[2].isInAir);
    EXPECT_EQ(nullptr, wheels[2].tireContactShape);

    // A capacity of one ray leaves the second wheel in the air.
    VehicleSuspensionRaycasts(*query, 1, &vehicle, 1);
    VehicleUpdates(1, &vehicle, &perVehicle);
    EXPECT_FALSE(wheels[0].isInAir);
    EXPECT_TRUE(wheels[1].isInAir);
    vehicle->setSuspensionRay(3, {0, 0, 0}, {0, -1, 0}, 1.0f);
    EXPECT_EQ(std::vector<int32_t>(3, kErrorInvalidParameter), errors.codes);
    query->release();
    vehicle->free();
}
} // namespace
} // namespace physics3d::testing
