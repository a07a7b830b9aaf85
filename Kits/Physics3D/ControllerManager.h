#pragma once
// The character controllers of one scene: makes capsule controllers (each
// with its kinematic actor in the scene) and owns them until they or the
// manager are released. Release the manager before its scene.
// Threading: main thread, not during a simulate/fetch window.
#include <cstdint>
#include <memory>
#include <vector>

#include "Kits/Physics3D/Foundation.h"

class btCollisionWorld;

namespace physics3d
{
class CapsuleController;
struct CapsuleControllerDesc;
class Physics;
class RigidActor;
class Scene;

class ControllerManager : public KitObject
{
public:
    // Null (reported) for an invalid description.
    CapsuleController* createController(const CapsuleControllerDesc& desc);
    uint32_t getNbControllers() const { return uint32_t(m_Controllers.size()); }
    CapsuleController* getController(uint32_t index) const;  // null past the end
    Scene& getScene() const { return m_Scene; }
    Physics& getPhysics() const { return m_Physics; }
    // Releases every controller, then the manager.
    void release();

    // The controller whose kinematic actor this is; null for other actors (kit internal).
    CapsuleController* controllerOf(const RigidActor& actor) const;
    // Called by a controller as it goes (kit internal).
    void controllerReleased(CapsuleController& controller);
    // A collision world holding nothing, for contact tests between two
    // loose objects (kit internal).
    btCollisionWorld& probeWorld() const;

private:
    friend ControllerManager* CreateControllerManager(Physics& physics, Scene& scene);
    ControllerManager(Physics& physics, Scene& scene);
    ~ControllerManager();
    struct ProbeWorld;

    Physics& m_Physics;
    Scene& m_Scene;
    std::vector<CapsuleController*> m_Controllers;  // in creation order
    ProbeWorld* m_Probe;
};

ControllerManager* CreateControllerManager(Physics& physics, Scene& scene);
} // namespace physics3d
