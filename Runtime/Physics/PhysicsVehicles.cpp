// The physics manager's vehicle registry operations and the step's update
// of the vehicles: tags that keep a vehicle's wheel rays off its own body,
// the batch of suspension raycasts and the wheels' contacts.
#include <algorithm>

#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Scene.h"
#include "Kits/Physics3D/Shape.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/ShapeFilterData.h"
#include "Runtime/Physics/VehicleRegistry.h"

namespace
{
// The upper 16 bits of word2 hold the vehicle tag; the lower 16 belong to other filter data and
// must survive tagging.
constexpr uint32_t kVehicleTagMask = 0xFFFF0000u;

// Replaces an old tag instead of merging with it: word2 0x00030005 with tag 0x00020000 gives
// 0x00020005.
uint32_t Tagged(uint32_t word2, uint32_t tag)
{
    return tag | (word2 & ~kVehicleTagMask);
}

void SetUpdateBit(VehicleRegistry& registry, int index, bool value)
{
    // The bits grow on demand, so an index past their end counts as not marked.
    if (size_t(index) >= registry.updateBits.size())
        registry.updateBits.resize(size_t(index) + 1, false);
    registry.updateBits[size_t(index)] = value;
}

// Writes the vehicle's tag into the query data of its body's shapes and of
// its wheels.
void TagVehicle(physics3d::VehicleNoDrive& vehicle, int index)
{
    // The added 1 keeps tag 0 free to mean untagged: vehicle 0 gets 0x00010000 and vehicle 2 gets
    // 0x00030000.
    const uint32_t tag = uint32_t(index + 1) << 16;
    if (physics3d::RigidDynamic* actor = vehicle.getRigidDynamicActor())
    {
        constexpr uint32_t kBatch = 8;
        physics3d::Shape* shapes[kBatch];
        // Shapes are fetched eight at a time from a moving start: 20 shapes come as 8, 8 and 4,
        // and the next fetch returns 0 and ends the loop.
        for (uint32_t start = 0, count; (count = actor->getShapes(shapes, kBatch, start)) > 0; start += count)
            for (uint32_t i = 0; i < count; ++i)
            {
                physics3d::FilterData data = shapes[i]->getQueryFilterData();
                data.word2 = Tagged(data.word2, tag);
                shapes[i]->setQueryFilterData(data);
            }
    }
    // The wheels' ray data gets the same tag as the body's shapes, and that match is what
    // VehicleRaycastPreFilter looks for.
    for (uint32_t wheel = 0; wheel < vehicle.getNbWheels(); ++wheel)
    {
        physics3d::FilterData data = vehicle.mWheelsSimData.getSceneQueryFilterData(wheel);
        data.word2 = Tagged(data.word2, tag);
        vehicle.mWheelsSimData.setSceneQueryFilterData(wheel, data);
    }
}
} // namespace

int32_t VehicleRaycastPreFilter(const physics3d::FilterData& query, const physics3d::FilterData& object)
{
    // Equal tags mean the ray has met its own vehicle. Tag 0 is left out, or an untagged wheel
    // would pass through every untagged shape.
    const uint32_t tag = query.word2 & kVehicleTagMask;
    if (tag != 0 && tag == (object.word2 & kVehicleTagMask))
        return physics3d::kQueryHitNone;
    // Words 1 and 3 hold the halves of a collider pointer, so a query with both at 0 carries no
    // collider and hits nothing.
    if (query.word1 == 0 && query.word3 == 0)
        return physics3d::kQueryHitNone;
    // The pointer is followed here, so the words must not outlive the collider they name.
    const Collider* collider = JoinColliderPointer(object.word1, object.word3);
    if (collider && collider->SupportsIsTrigger() && collider->GetIsTrigger())
        return physics3d::kQueryHitNone;
    const bool layersIgnored = PhysicsManager::Exists() &&
                               GetPhysicsManager().GetLayerCollisionMatrix().IgnoresPair(ShapeFilterData::Layer(query),
                                                                                          ShapeFilterData::Layer(object));
    if (layersIgnored || PhysicsManager::IsPairIgnored(query, object) || (query.word2 & ShapeFilterData::kCollisionsOff) ||
        (object.word2 & ShapeFilterData::kCollisionsOff))
        return physics3d::kQueryHitNone;
    return physics3d::kQueryHitBlock;
}

// Stores the pointer to the caller's wheel results, not a copy, so that array must stay in place
// until the vehicle is unregistered. The returned index is the vehicle's position in the registry,
// or -1 without a registry; it can change later when another vehicle is unregistered.
int PhysicsManager::RegisterVehicle(physics3d::VehicleNoDrive& vehicle, physics3d::WheelQueryResult* wheelResults,
                                    uint32_t wheelCount)
{
    VehicleRegistry* registry = GetVehicleRegistry();
    if (!registry)
        return -1;
    registry->totalWheelCount += VehicleRegistry::WheelShare(wheelCount);
    registry->vehicles.push_back(&vehicle);
    registry->wheelResults.push_back({wheelResults, wheelCount});
    const int index = int(registry->vehicles.size()) - 1;
    // The tag depends on the index, so it is written by the next UpdateVehicles, before any ray of
    // this vehicle is cast.
    MarkVehicleForUpdate(index);
    return index;
}

void PhysicsManager::MarkVehicleForUpdate(int index)
{
    VehicleRegistry* registry = GetVehicleRegistry();
    if (!registry || index < 0)
        return;
    // The bit keeps an index from being queued twice before the next update.
    if (size_t(index) < registry->updateBits.size() && registry->updateBits[size_t(index)])
        return;
    registry->updateIndices.push_back(index);
    SetUpdateBit(*registry, index, true);
}

void PhysicsManager::UnregisterVehicle(physics3d::VehicleNoDrive& vehicle, int index)
{
    VehicleRegistry* registry = GetVehicleRegistry();
    // A stale index, or one that now belongs to another vehicle, changes nothing.
    if (!registry || index < 0 || size_t(index) >= registry->vehicles.size() || registry->vehicles[size_t(index)] != &vehicle)
        return;
    // The same rounded-up share that registration added.
    registry->totalWheelCount -= VehicleRegistry::WheelShare(vehicle.getNbWheels());
    const int last = int(registry->vehicles.size()) - 1;
    // The last vehicle fills the gap, so the arrays stay dense and parallel. With three vehicles,
    // removing index 0 moves vehicle 2 there, and its tag must go from 0x00030000 to 0x00010000,
    // which the mark below brings about.
    if (index != last)
    {
        registry->vehicles[size_t(index)] = registry->vehicles[size_t(last)];
        registry->wheelResults[size_t(index)] = registry->wheelResults[size_t(last)];
        physics3d::RigidDynamic* movedActor = registry->vehicles[size_t(index)]->getRigidDynamicActor();
        // Without the new index, the moved body's own later unregistration would fail the check
        // above.
        if (Rigidbody* moved = movedActor ? static_cast<Rigidbody*>(movedActor->userData) : nullptr)
            moved->SetVehicleIndex(index);
        MarkVehicleForUpdate(index);
    }
    // The vacated index may still be queued; with its bit off, UpdateVehicles skips it. If a new
    // vehicle takes the slot first, the index is queued twice, but the first visit clears the bit
    // and the second does nothing.
    SetUpdateBit(*registry, last, false);
    registry->vehicles.pop_back();
    registry->wheelResults.pop_back();
}

// Must run while the collider still has its shape, as the shape pointer is what finds the wheels
// resting on it.
void PhysicsManager::ForgetWheelContactsOfShape(const Collider& collider)
{
    VehicleRegistry* registry = GetVehicleRegistry();
    const physics3d::Shape* shape = collider.GetShape();
    if (!registry || !shape)
        return;
    for (physics3d::VehicleWheelQueryResult& results : registry->wheelResults)
        for (uint32_t i = 0; i < results.nbWheelQueryResults; ++i)
        {
            physics3d::WheelQueryResult& wheel = results.wheelQueryResults[i];
            if (wheel.tireContactShape != shape)
                continue;
            wheel.tireContactShape = nullptr;
            wheel.tireContactActor = nullptr;
            // With no contact left, the wheel counts as airborne until an update writes new
            // results.
            wheel.isInAir = true;
        }
}

uint32_t PhysicsManager::GetTotalWheelCount() const
{
    const VehicleRegistry* registry = GetVehicleRegistry();
    return registry ? registry->totalWheelCount : 0;
}

void PhysicsManager::UpdateVehicles()
{
    VehicleRegistry* registry = GetVehicleRegistry();
    if (!registry)
        return;
    // Tags are brought up to date before the raycasts, whose filter compares them.
    for (int index : registry->updateIndices)
    {
        if (size_t(index) >= registry->updateBits.size() || !registry->updateBits[size_t(index)])
            continue;
        registry->updateBits[size_t(index)] = false;
        if (size_t(index) < registry->vehicles.size())
            TagVehicle(*registry->vehicles[size_t(index)], index);
    }
    registry->updateIndices.clear();
    std::fill(registry->updateBits.begin(), registry->updateBits.end(), false);
    // The batch only grows, and by some spare room, so that adding a few wheels doesn't reallocate
    // it again.
    if (registry->GetRaycastCapacity() < registry->totalWheelCount)
        registry->ReallocateBatch(registry->totalWheelCount + VehicleRegistry::kSpareRaycasts);
    if (registry->vehicles.empty())
        return;
    const uint32_t count = uint32_t(registry->vehicles.size());
    // The raycasts come first, because the vehicle update works from the ground they found.
    physics3d::VehicleSuspensionRaycasts(registry->GetBatchQuery(), count, registry->vehicles.data(),
                                         registry->GetRaycastCapacity());
    physics3d::Scene* scene = GetPhysicsScene();
    physics3d::VehicleUpdates(scene ? scene->getGravity() : physics3d::Vec3{}, count, registry->vehicles.data(),
                              registry->wheelResults.data());
}
