/*
 * Builds capsule characters out of ordinary kit parts: a kinematic actor with one upright capsule
 * shape, placed in the scene and wrapped in a controller. The manager lists its controllers by
 * pointer, and each one reports back through controllerReleased as it goes, which is what lets
 * release() empty the list. It also owns a separate collision world for contact tests, built and
 * destroyed with the manager.
 */
#include "Kits/Physics3D/ControllerManager.h"

#include <algorithm>
#include <new>

#include "BulletCollision/BroadphaseCollision/btDbvtBroadphase.h"
#include "BulletCollision/CollisionDispatch/btCollisionDispatcher.h"
#include "BulletCollision/CollisionDispatch/btCollisionWorld.h"
#include "BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h"
#include "Kits/Physics3D/CapsuleController.h"
#include "Kits/Physics3D/Material.h"
#include "Kits/Physics3D/Physics.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Scene.h"
#include "Kits/Physics3D/Shape.h"

namespace physics3d
{
// Declaration order matters: the dispatcher is built from the configuration, and the world from
// the other three, so the world must come last and is destroyed first.
struct ControllerManager::ProbeWorld
{
    ProbeWorld() : dispatcher(&configuration), world(&dispatcher, &broadphase, &configuration) {}
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
};

ControllerManager* CreateControllerManager(Physics& physics, Scene& scene)
{
    return new ControllerManager(physics, scene);
}

ControllerManager::ControllerManager(Physics& physics, Scene& scene) : m_Physics(physics), m_Scene(scene)
{
    // Bullet's vector types want 16-byte alignment, so the memory comes from Bullet's allocator;
    // the destructor must therefore run by hand before btAlignedFree.
    void* memory = btAlignedAlloc(sizeof(ProbeWorld), 16);
    m_Probe = new (memory) ProbeWorld();
}

ControllerManager::~ControllerManager()
{
    m_Probe->~ProbeWorld();
    btAlignedFree(m_Probe);
}

btCollisionWorld& ControllerManager::probeWorld() const
{
    return m_Probe->world;
}

CapsuleController* ControllerManager::createController(const CapsuleControllerDesc& desc)
{
    if (!desc.isValid())
    {
        PHYSICS3D_INVALID_PARAMETER("ControllerManager::createController: invalid description");
        return nullptr;
    }
    Pose pose;
    pose.p = {float(desc.position.x), float(desc.position.y), float(desc.position.z)};
    RigidDynamic* actor = m_Physics.createRigidDynamic(pose);
    actor->setRigidBodyFlag(kRigidBodyKinematic, true);
    // The actor's capsule is scaled, while the controller below gets the unscaled description.
    // Radius 0.5, height 2 and scaleCoeff 0.8 give a capsule of radius 0.4 and half height 0.8.
    Shape* shape = m_Physics.createShape(Geometry::Capsule(desc.radius * desc.scaleCoeff, desc.height * 0.5f * desc.scaleCoeff),
                                         *desc.material, kShapeSimulation | kShapeSceneQuery);
    // The kit's capsule lies along X: turned upright.
    shape->setLocalPose({{0.0f, 0.0f, 0.70710678f, 0.70710678f}, {}});
    actor->attachShape(*shape);
    actor->updateMassAndInertia(desc.density);
    m_Scene.addActor(*actor);
    auto* controller = new CapsuleController(*this, desc, *actor);
    m_Controllers.push_back(controller);
    return controller;
}

CapsuleController* ControllerManager::getController(uint32_t index) const
{
    return index < m_Controllers.size() ? m_Controllers[index] : nullptr;
}

CapsuleController* ControllerManager::controllerOf(const RigidActor& actor) const
{
    for (CapsuleController* controller : m_Controllers)
        if (controller->getActor() == &actor)
            return controller;
    return nullptr;
}

void ControllerManager::controllerReleased(CapsuleController& controller)
{
    // The controller must still be listed, as erasing end() is undefined. Those after it move down
    // one index.
    m_Controllers.erase(std::find(m_Controllers.begin(), m_Controllers.end(), &controller));
}

void ControllerManager::release()
{
    // Ends only because each release() comes back to controllerReleased, which shortens the list;
    // taking the last one first moves no others.
    while (!m_Controllers.empty())
        m_Controllers.back()->release();
    delete this;
}
} // namespace physics3d
