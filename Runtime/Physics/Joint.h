#pragma once
// Joint: the base of the 3D joint components, each of which ties the
// Rigidbody of its game object to another body or to the world through a
// kit joint. When the kit breaks a joint, the physics step tells the
// joint's game object ("OnJointBreak" with the force the joint last held)
// and destroys the component.
// Threading: main thread.
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/Component.h"

namespace Kyvex
{
class Joint : public Component
{
public:
    static constexpr int kClassID = 57;

    using Component::Component;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();

    // The force (N) and torque (N m) the joint's constraint applied in the
    // last step; zero while it has no kit joint.
    virtual void GetConstraintForce(Vector3f& force, Vector3f& torque) const;
};
} // namespace Kyvex
