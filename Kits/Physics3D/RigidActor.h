#pragma once
// Rigid actors: a static actor (never moves by simulation) or a dynamic
// one, each a set of attached shapes in the actor's frame. A dynamic
// actor's mass frame (centre of mass and principal axes) may sit anywhere
// in the actor frame: poses in and out are always the actor's own.
// Released with release(), which removes the actor from its scene and
// releases its shapes.
// Threading: main thread, not during a simulate/fetchResults window.
#include <cstdint>
#include <vector>

#include "Kits/Physics3D/Foundation.h"
#include "Kits/Physics3D/Physics3DTypes.h"

class btCollisionObject;
class btCompoundShape;
class btRigidBody;

namespace physics3d
{
class Joint;
class Scene;
class Shape;

class RigidActor : public KitObject
{
public:
    ActorTypeFlag getType() const { return m_Type; }
    Scene* getScene() const { return m_Scene; }
    Pose getGlobalPose() const;
    void setGlobalPose(const Pose& pose, bool autowake = true);  // refused (reported) when invalid

    // Attaches a shape that belongs to no actor; the actor owns it then.
    void attachShape(Shape& shape);
    // Detaches and releases an attached shape.
    void detachShape(Shape& shape, bool wakeOnLostTouch = true);
    uint32_t getNbShapes() const { return uint32_t(m_Shapes.size()); }
    uint32_t getShapes(Shape** buffer, uint32_t count, uint32_t start = 0) const;

    // The world box around every shape: min and max corners.
    void getWorldBounds(Vec3& min, Vec3& max) const;
    uint8_t getActorFlags() const { return m_ActorFlags; }
    virtual void setActorFlag(ActorFlag flag, bool value);
    // Releases the actor; its joints hold against the world from then on,
    // where it stood, and the sleeping bodies it touched wake up.
    void release();
    void* userData = nullptr;

    // The joints that name this actor (kit internal).
    void jointAttached(Joint& joint) { m_Joints.push_back(&joint); }
    void jointDetached(Joint& joint);
    const std::vector<Joint*>& joints() const { return m_Joints; }

    btCollisionObject& bulletObject() const { return *m_Object; }
    // Trigger shapes live in a second Bullet object that follows the actor
    // and never pushes, so that a trigger among solid shapes only detects.
    // It is made with the actor's first trigger shape (most actors never
    // have one) and kept from then on: null until then. It is in the
    // scene's world only while the actor has trigger shapes.
    btCollisionObject* bulletTriggerObject() const { return m_TriggerObject; }
    bool hasTriggerShapes() const { return !m_TriggerShapes.empty(); }
    // The shape behind child childIndex of one of the actor's Bullet objects
    // (the first for an index out of range; null when the object has none).
    // Child 0 (an object's only shape, unless it holds a compound) is read
    // from the actor's first line: the pair filter asks for it at every new
    // broadphase pair.
    Shape* shapeOfChild(const btCollisionObject& object, int childIndex) const
    {
        if (childIndex == 0)
            return &object == m_TriggerObject ? m_FirstTriggerShape : m_FirstSolidShape;
        return shapeOfLaterChild(object, childIndex);
    }
    // What the filter shader is told of the actor's kind: kFilterObjectStatic,
    // or kFilterObjectDynamic with kFilterObjectKinematic while kinematic.
    uint32_t filterObjectKind() const { return m_FilterObjectKind; }
    void shapesChanged();
    // The largest contact offset of the actor's shapes (metres; 0 without
    // shapes), taken at each change of its shapes.
    float contactOffset() const { return m_ContactOffset; }
    // The distance (metres) within which a mesh's or height field's
    // triangles meet the shape of another of the scene's Bullet objects
    // (each an actor's): the sum of their actors' offsets; an object that
    // is no actor's (a scene query's) adds none.
    static float ContactDistance(const btCollisionObject& a, const btCollisionObject& b);
    // Moves the trigger object to where the simulation put the actor.
    void syncTriggerObject();
    // The Bullet object that holds the shape (the trigger object for a trigger).
    const btCollisionObject& bulletObjectOf(const Shape& shape) const;
    // Bullet asks the scene's callback to combine the materials of every
    // contact point of an object that is flagged for it. An object whose
    // solid shapes all use a material that combines by Bullet's own product
    // (Material::combinesByBulletsProduct) goes unflagged, with the
    // material's factors as its friction and restitution: two such objects
    // multiply to exactly the material's combine with itself. Called by the
    // scene whenever the object joins its world (a change of shapes takes
    // it out and back) and before a step when any material or a shape's
    // material changed.
    void refreshContactCombine();

protected:
    friend class Scene;
    RigidActor(ActorTypeFlag type);
    virtual ~RigidActor();
    // Actor frame to the Bullet object's frame (the mass frame).
    virtual Pose massFrame() const { return Pose(); }
    virtual void massPropertiesChanged() {}
    // The solid shapes were sorted out; the Bullet shapes are rebuilt next.
    virtual void solidShapesChanged() {}
    virtual void shapesRebuilt() {}

    // What a new broadphase pair reads of the actor (its type, its filter
    // kind, which object is the trigger object and the first shape of each),
    // together after userData.
    ActorTypeFlag m_Type;
    uint8_t m_ActorFlags = 0;
    uint8_t m_FilterObjectKind;
    btCollisionObject* m_TriggerObject = nullptr;
    Shape* m_FirstSolidShape = nullptr;    // m_SolidShapes' first, or null
    Shape* m_FirstTriggerShape = nullptr;  // m_TriggerShapes' first, or null
    // Holds the solid shapes unless one shape right in the mass frame is
    // collided directly; then there is none.
    btCompoundShape* m_Compound = nullptr;
    btCompoundShape* m_TriggerCompound = nullptr;
    std::vector<Shape*> m_Shapes;
    std::vector<Shape*> m_SolidShapes;    // children of m_Compound, in order
    std::vector<Shape*> m_TriggerShapes;  // children of m_TriggerCompound, in order
    std::vector<Joint*> m_Joints;
    float m_ContactOffset = 0.0f;  // metres, >= 0
    Scene* m_Scene = nullptr;
    // Last, so that what each step reads of a dynamic actor (these two and
    // the dynamic fields that follow) shares as few cache lines as it can.
    btCollisionObject* m_Object = nullptr;
    // The mass frame is the actor frame: the Bullet object's pose is the
    // actor's own, with no frame to take off. The Bullet object's user
    // index says the same (kActorFrameIndex) for poseOfObject.
    bool m_MassFrameIsActorFrame = true;
    static constexpr int kActorFrameIndex = 1;

private:
    Shape* shapeOfLaterChild(const btCollisionObject& object, int childIndex) const;
    // Puts the solid shapes on the Bullet object; answers the compound it
    // no longer uses (to be deleted once the world has let go of it), or null.
    btCompoundShape* rebuildSolidShape();
    void rebuildTriggerShape();
};

// A static actor of one solid shape puts its Bullet object in that shape's
// frame (its local pose and, for a height field, Bullet's centring), so
// that Bullet collides the shape directly. In a compound, Bullet drops a
// child's contacts, and its manifolds, whenever the child's bounds part
// from the other object's by a hair: a body resting on a height field lost
// its contacts whenever rounding lifted it off the field and fell into it
// for a step.
class RigidStatic : public RigidActor
{
private:
    friend class Physics;
    explicit RigidStatic(const Pose& pose);
    Pose massFrame() const override { return m_ShapeFrame; }
    void solidShapesChanged() override;

    Pose m_ShapeFrame;  // in the actor frame: the single solid shape's, else identity
};

class RigidDynamic : public RigidActor
{
public:
    // Every setter refuses non-finite or out-of-range values (reported).
    float getMass() const { return m_Mass; }
    void setMass(float mass);  // >= 0; 0 is infinite mass
    Pose getCMassLocalPose() const { return m_MassFrame; }
    void setCMassLocalPose(const Pose& pose);  // the actor pose stays
    Vec3 getMassSpaceInertiaTensor() const { return m_Inertia; }
    void setMassSpaceInertiaTensor(const Vec3& inertia);  // each >= 0; 0 locks rotation about that axis

    // Mass, mass frame and inertia from the simulation shapes (trigger
    // shapes and shapes without kShapeSimulation take no part) at density
    // (kg/m^3, > 0), the mass frame along the principal axes. False
    // (reported, nothing changed) without a simulation shape.
    bool updateMassAndInertia(float density);
    // The same, with the density that gives the simulation shapes this
    // total mass (kg, > 0).
    bool setMassAndUpdateInertia(float mass);
    // A force (by mode) at a point, both in the actor frame: the force on
    // the mass centre plus its torque about it.
    void addLocalForceAtLocalPos(const Vec3& force, const Vec3& position, int32_t mode = kForce, bool autowake = true);

    Vec3 getLinearVelocity() const;
    void setLinearVelocity(const Vec3& velocity, bool autowake = true);
    Vec3 getAngularVelocity() const;
    void setAngularVelocity(const Vec3& velocity, bool autowake = true);
    void addForce(const Vec3& force, int32_t mode = kForce, bool autowake = true);
    void addTorque(const Vec3& torque, int32_t mode = kForce, bool autowake = true);

    float getLinearDamping() const { return m_LinearDamping; }
    void setLinearDamping(float damping);   // >= 0, per second
    float getAngularDamping() const { return m_AngularDamping; }
    void setAngularDamping(float damping);  // >= 0, per second
    // Mass-normalised kinetic energy below which the body may sleep.
    float getSleepThreshold() const { return m_SleepThreshold; }
    void setSleepThreshold(float energy);   // >= 0
    bool isSleeping() const;
    void wakeUp();
    // For a reader of many awake actors in a row (the host's write-back
    // after a step): whether the actor of a dynamic actor's Bullet object
    // sleeps, and its pose, read from the object's lines the step has just
    // touched, leaving the actor itself unread (an actor whose mass frame
    // is not its own frame is read for it).
    static bool objectSleeps(const btCollisionObject& object);
    static Pose poseOfObject(const btCollisionObject& object);
    void putToSleep();

    // Solver iterations this body asks for; a step makes four passes over
    // the contacts for each position iteration the most demanding awake
    // body asks for, and at least 10 (Bullet's solver settings are per
    // scene).
    void setSolverIterationCounts(uint32_t positionIterations, uint32_t velocityIterations = 1);  // [1, 255]
    uint32_t getSolverPositionIterations() const { return m_PositionIterations; }

    uint8_t getRigidBodyFlags() const { return m_BodyFlags; }
    // kRigidBodyEnableCcd sweeps the body each step so that it cannot pass
    // through thin shapes.
    void setRigidBodyFlag(RigidBodyFlag flag, bool value);
    // Kinematic actors only: the pose to reach by the end of the next step.
    void setKinematicTarget(const Pose& target);
    // The target set for the next step; false when none is.
    bool getKinematicTarget(Pose& target) const;
    void setActorFlag(ActorFlag flag, bool value) override;

    // Scene step, inside Bullet's own passes over the bodies: the kinematic
    // target put in place before Bullet derives the body's velocity from its
    // pose, and the pending accelerations and damping of dt seconds before
    // Bullet predicts where the body goes. The scene's world keeps each
    // moving actor's damping and whether it has pending accelerations in a
    // packed entry (at stepSlot), so that its pass reads an actor only when
    // it was pushed; every writer of those tells the scene.
    void applyKinematicTarget();
    bool hasPendingAccelerations() const;
    void applyPendingAccelerations(float dt);  // and clears them
    static void applyDamping(btRigidBody& body, float linearDamping, float angularDamping, float dt);
    static constexpr uint32_t kNoStepSlot = UINT32_MAX;  // not among the world's moving bodies
    uint32_t stepSlot() const { return m_StepSlot; }
    void setStepSlot(uint32_t slot) { m_StepSlot = slot; }

private:
    friend class Physics;
    explicit RigidDynamic(const Pose& pose);
    Pose massFrame() const override { return m_MassFrame; }
    void massPropertiesChanged() override;
    void shapesRebuilt() override;
    btRigidBody& body() const;
    void applyVelocityChange(Vec3& pending, const Vec3& change, bool autowake);
    void stepStateChanged() const;
    struct MassProperties
    {
        float mass = 0.0f;
        Pose frame;
        Vec3 inertia;
    };
    std::vector<Shape*> simulationShapes() const;
    bool computeMassProperties(float density, MassProperties& out) const;
    void applyMassProperties(const MassProperties& properties, float scale);

    // What the step reads of a pushed body, right after the Bullet
    // object's pointer.
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.05f;
    Vec3 m_PendingLinearAcceleration;
    Vec3 m_PendingAngularAcceleration;
    float m_Mass = 1.0f;
    Pose m_MassFrame;
    Vec3 m_Inertia{1.0f, 1.0f, 1.0f};
    float m_SleepThreshold = 0.005f;
    uint8_t m_BodyFlags = 0;
    uint32_t m_PositionIterations = 4;
    uint32_t m_VelocityIterations = 1;
    bool m_HasKinematicTarget = false;
    Pose m_KinematicTarget;
    uint32_t m_StepSlot = kNoStepSlot;
};
} // namespace physics3d
