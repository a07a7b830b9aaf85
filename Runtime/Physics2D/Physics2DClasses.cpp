/*
 * Connects the 2D physics module to the engine's start and stop sequence. RegisterPhysics2DModule
 * is the entry point: it hands the lifecycle one callback that registers the classes and a pair
 * that creates and destroys the manager. The manager is shared through the GetIPhysics2D and
 * SetIPhysics2D accessors, which the create and destroy functions keep in step. It must be called
 * before the lifecycle runs its class registration callbacks, or the 2D classes are missed.
 */
#include "Runtime/Physics2D/Physics2DClasses.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/PointEffector2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/SurfaceEffector2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"

void RegisterPhysics2DClasses()
{
    // Physics2DSettings is the one class in this list that passes a cleanup callback; the others
    // leave that last argument null.
    RegisterClassCallbacks(Physics2DSettings::kClassID, Physics2DSettings::RegisterClass,
                           Physics2DSettings::InitializeClass, nullptr, Physics2DSettings::CleanupClass);
    RegisterClassCallbacks(Rigidbody2D::kClassID, Rigidbody2D::RegisterClass, Rigidbody2D::InitializeClass, nullptr, nullptr);
    RegisterClassCallbacks(Collider2D::kClassID, Collider2D::RegisterClass, Collider2D::InitializeClass, nullptr, nullptr);
    RegisterClassCallbacks(CircleCollider2D::kClassID, CircleCollider2D::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(PolygonCollider2D::kClassID, PolygonCollider2D::RegisterClass,
                           PolygonCollider2D::InitializeClass, nullptr, nullptr);
    RegisterClassCallbacks(BoxCollider2D::kClassID, BoxCollider2D::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(EdgeCollider2D::kClassID, EdgeCollider2D::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(PhysicsMaterial2D::kClassID, PhysicsMaterial2D::RegisterClass, nullptr, nullptr, nullptr);
    // Joint2D's field renames must reach every joint class, so they sit in the separate
    // InitializeClass callback and not in RegisterClass. The joint classes below therefore need no
    // initialize callback for the renamed collision field.
    RegisterClassCallbacks(Joint2D::kClassID, Joint2D::RegisterClass, Joint2D::InitializeClass, nullptr, nullptr);
    // Abstract bases such as this one are registered too, because HingeJoint2D names
    // AnchoredJoint2D as its base when it registers.
    RegisterClassCallbacks(AnchoredJoint2D::kClassID, AnchoredJoint2D::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(SpringJoint2D::kClassID, SpringJoint2D::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(DistanceJoint2D::kClassID, DistanceJoint2D::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(HingeJoint2D::kClassID, HingeJoint2D::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(SliderJoint2D::kClassID, SliderJoint2D::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(WheelJoint2D::kClassID, WheelJoint2D::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(PhysicsUpdateBehaviour2D::kClassID, PhysicsUpdateBehaviour2D::RegisterClass, nullptr,
                           nullptr, nullptr);
    RegisterClassCallbacks(ConstantForce2D::kClassID, ConstantForce2D::RegisterClass, nullptr, nullptr, nullptr);
    // The abstract effector base is listed ahead of the four concrete effectors. A new component
    // class needs its own entry in this function, as nothing here discovers classes by itself.
    RegisterClassCallbacks(Effector2D::kClassID, Effector2D::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(AreaEffector2D::kClassID, AreaEffector2D::RegisterClass, AreaEffector2D::InitializeClass,
                           nullptr, nullptr);
    RegisterClassCallbacks(PointEffector2D::kClassID, PointEffector2D::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(PlatformEffector2D::kClassID, PlatformEffector2D::RegisterClass,
                           PlatformEffector2D::InitializeClass, nullptr, nullptr);
    RegisterClassCallbacks(SurfaceEffector2D::kClassID, SurfaceEffector2D::RegisterClass, nullptr, nullptr, nullptr);
}

void CreatePhysics2DModule()
{
    // An existing manager is kept, so a second call neither leaks it nor replaces an object that
    // others may already point to.
    if (!GetIPhysics2D())
        SetIPhysics2D(new Physics2DManager());
}

void DestroyPhysics2DModule()
{
    // Deleting null does nothing, so this also works when no manager was created. The accessor
    // still returns the old pointer while the destructor runs; clearing it afterwards stops later
    // callers from reaching freed memory and lets CreatePhysics2DModule build a new manager.
    delete GetIPhysics2D();
    SetIPhysics2D(nullptr);
}

void RegisterPhysics2DModule()
{
    // Only function pointers are handed over here, so the classes and the manager come into being
    // when the lifecycle calls them.
    GetModuleLifecycleCallbacks().registerClasses.Register(RegisterPhysics2DClasses);
    DeclareEngineModule(GetModuleLifecycleCallbacks(), kModulePhysics2D, CreatePhysics2DModule, DestroyPhysics2DModule);
}
