/*
 * Keeps an actor's pose, shapes and mass in step with the Bullet objects that simulate it. The
 * solid shapes sit on one collision object placed at the actor's mass frame, and trigger shapes
 * sit on a second object that is made on demand and copies the first one's transform. A change to
 * the shapes or the mass frame goes through shapesChanged, which sorts the shapes, lets the
 * subclass settle its frame, rebuilds the Bullet shapes and then tells the scene. Poses are
 * converted between actor frame and mass frame on the way in and out, so callers deal in actor
 * poses. Accelerations, damping and kinematic targets are stored on the dynamic actor until a step
 * applies them.
 */
#include "Kits/Physics3D/RigidActor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "BulletCollision/CollisionShapes/btCompoundShape.h"
#include "BulletDynamics/Dynamics/btRigidBody.h"
#include "Kits/Physics3D/BulletConversions.h"
#include "Kits/Physics3D/CollisionMesh.h"
#include "Kits/Physics3D/Joint.h"
#include "Kits/Physics3D/Material.h"
#include "Kits/Physics3D/Scene.h"
#include "Kits/Physics3D/Shape.h"

namespace physics3d
{
namespace
{
bool IsNonNegative(float value)
{
    // The finite test turns away NaN and infinity; zero passes, and several setters give it a
    // meaning of its own.
    return IsFinite(value) && value >= 0.0f;
}

bool IsNonNegative(const Vec3& value)
{
    return IsNonNegative(value.x) && IsNonNegative(value.y) && IsNonNegative(value.z);
}

bool IsIdentity(const btTransform& transform)
{
    // Each matrix element may be off by 1e-6, and so may the length of the origin. The origin is
    // compared by squares, hence the squared tolerance: an offset of 0.001 has a squared length of
    // 1e-6, far above 1e-12, and is not identity.
    constexpr btScalar kTolerance = 1e-6f;
    const btMatrix3x3& basis = transform.getBasis();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (std::fabs(basis[row][column] - (row == column ? 1.0f : 0.0f)) > kTolerance)
                return false;
    return transform.getOrigin().length2() <= kTolerance * kTolerance;
}

// Bullet measures sleep by speed, the kit by mass-normalised energy E = v^2 / 2.
float SleepSpeed(float energy)
{
    // Solves E = v^2 / 2 for v: an energy of 0.02 gives sqrt(0.04) = 0.2.
    return std::sqrt(2.0f * energy);
}
} // namespace

// Until the first shape comes, the actor's object holds an empty compound.
RigidActor::RigidActor(ActorTypeFlag type)
    : m_Type(type), m_FilterObjectKind(type == kActorTypeDynamic ? kFilterObjectDynamic : kFilterObjectStatic),
      m_Compound(new btCompoundShape(false))
{
}

// The actor owns its attached shapes as well as the Bullet objects and compounds. Members that are
// null, such as the compound while a single shape is used directly, are fine to delete. A compound
// does not own its children, so each shape is freed once, by the loop.
RigidActor::~RigidActor()
{
    delete m_Object;
    delete m_TriggerObject;
    delete m_Compound;
    delete m_TriggerCompound;
    for (Shape* shape : m_Shapes)
        delete shape;
}

void RigidActor::jointDetached(Joint& joint)
{
    std::erase(m_Joints, &joint);
}

void RigidActor::release()
{
    // The list shrinks under the loop: each actorReleased call has to take its joint off m_Joints
    // (see jointDetached), or the loop would not end. Reading back() anew each round avoids
    // holding an iterator across that change.
    while (!m_Joints.empty())
        m_Joints.back()->actorReleased(*this);
    // The scene lets go of the actor while its Bullet objects still exist; the destructor frees
    // them right after.
    if (m_Scene)
        m_Scene->removeActor(*this, true);
    delete this;
}

Pose RigidActor::getGlobalPose() const
{
    if (m_MassFrameIsActorFrame)
        return FromBullet(m_Object->getWorldTransform());
    // The object stands at actor pose * mass frame, so the inverse mass frame on the right gives
    // the actor pose back. With the mass frame at x = 1 and the object at x = 6, unrotated, the
    // actor is at x = 5.
    return FromBullet(m_Object->getWorldTransform() * ToBullet(massFrame()).inverse());
}

void RigidActor::setGlobalPose(const Pose& pose, bool autowake)
{
    if (!IsValid(pose))
        return PHYSICS3D_INVALID_PARAMETER("setGlobalPose: invalid pose");
    // With autowake what rested on the actor where it was, and what it
    // meets where it goes, wake up.
    if (autowake && m_Scene)
        m_Scene->wakeTouching(*this);
    const btTransform world = ToBullet(pose) * ToBullet(massFrame());
    m_Object->setWorldTransform(world);
    // Bullet derives a kinematic body's velocity from the gap between its interpolation and world
    // transforms. Setting both makes this a jump without speed, where setKinematicTarget is a
    // movement.
    m_Object->setInterpolationWorldTransform(world);
    syncTriggerObject();
    if (autowake && m_Type == kActorTypeDynamic)
        m_Object->activate(true);
    if (!m_Scene)
        return;
    // The scene has to learn of the new place before the second wakeTouching, which looks for what
    // the actor meets there.
    m_Scene->actorMoved(*this);
    if (autowake)
        m_Scene->wakeTouching(*this);
}

void RigidActor::attachShape(Shape& shape)
{
    // A shape belongs to at most one actor, because that actor deletes it.
    if (shape.m_Actor)
        return PHYSICS3D_INVALID_OPERATION("attachShape: the shape belongs to an actor");
    shape.m_Actor = this;
    m_Shapes.push_back(&shape);
    shapesChanged();
}

// Detaching also destroys the shape, so the caller's reference is dead afterwards. On a shape that
// is not attached here nothing changes.
void RigidActor::detachShape(Shape& shape, bool wakeOnLostTouch)
{
    auto found = std::find(m_Shapes.begin(), m_Shapes.end(), &shape);
    if (found == m_Shapes.end())
        return PHYSICS3D_INVALID_OPERATION("detachShape: the shape is not attached to this actor");
    // A shape change wakes what the actor touches (Scene::actorShapesChanged).
    m_Shapes.erase(found);
    // The rebuild comes before the delete because the Bullet object or its compound still points
    // at this shape's Bullet shape. The scene is told next, while the shape still exists and still
    // names its actor.
    shapesChanged();
    if (m_Scene)
        m_Scene->shapeRemoved(shape);
    shape.m_Actor = nullptr;
    delete &shape;
    if (wakeOnLostTouch && m_Type == kActorTypeDynamic)
        m_Object->activate(true);
}

void RigidActor::getWorldBounds(Vec3& min, Vec3& max) const
{
    btVector3 low, high;
    m_Object->getCollisionShape()->getAabb(m_Object->getWorldTransform(), low, high);
    if (hasTriggerShapes())
    {
        btVector3 triggerLow, triggerHigh;
        m_TriggerCompound->getAabb(m_TriggerObject->getWorldTransform(), triggerLow, triggerHigh);
        // Without solid shapes the main object holds an empty compound, whose bounds shrink to the
        // object's origin. Merging them would stretch the result to a point where the actor may
        // have no shape, so the trigger bounds replace them.
        if (m_SolidShapes.empty())
            low = triggerLow, high = triggerHigh;
        else
            low.setMin(triggerLow), high.setMax(triggerHigh);
    }
    min = FromBullet(low);
    max = FromBullet(high);
}

// Copies at most count pointers beginning at index start and returns how many were written. With 5
// shapes, start 3 and count 4 it writes 2; a start at or past the end writes none.
uint32_t RigidActor::getShapes(Shape** buffer, uint32_t count, uint32_t start) const
{
    uint32_t copied = 0;
    for (uint32_t i = start; i < m_Shapes.size() && copied < count; ++i)
        buffer[copied++] = m_Shapes[i];
    return copied;
}

void RigidActor::setActorFlag(ActorFlag flag, bool value)
{
    m_ActorFlags = value ? (m_ActorFlags | flag) : (m_ActorFlags & ~flag);
    // The bit is already stored when the scene is called, so the scene reads the new value from
    // the actor.
    if (flag == kActorSendSleepNotifies && m_Scene)
        m_Scene->actorSleepNotifiesChanged(*this);
}

Shape* RigidActor::shapeOfLaterChild(const btCollisionObject& object, int childIndex) const
{
    // Children are added to each compound in the order of these lists, so a Bullet child index is
    // also an index into the matching list.
    const std::vector<Shape*>& children = &object == m_TriggerObject ? m_TriggerShapes : m_SolidShapes;
    if (children.empty())
        return nullptr;
    // A single solid shape set without a compound has no child index. An index out of range, such
    // as -1, therefore means the first shape.
    return children[childIndex >= 0 && size_t(childIndex) < children.size() ? size_t(childIndex) : 0];
}

const btCollisionObject& RigidActor::bulletObjectOf(const Shape& shape) const
{
    // A trigger shape maps to the main object as long as no trigger object has been built.
    return shape.isTrigger() && m_TriggerObject ? *m_TriggerObject : *m_Object;
}

void RigidActor::syncTriggerObject()
{
    // Trigger children are placed relative to the same mass frame as the solid ones, so a plain
    // copy of the transform lines them up. This has to follow each change of the main object's
    // transform.
    if (m_TriggerObject)
        m_TriggerObject->setWorldTransform(m_Object->getWorldTransform());
}

namespace
{
void RemoveChildShapes(btCompoundShape* compound)
{
    // Takes children from the back, so none has to change places. The child shapes themselves are
    // not freed, and a null compound is left alone.
    if (compound)
        while (compound->getNumChildShapes() > 0)
            compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);
}

btTransform ChildTransform(const btTransform& toMassFrame, const Shape& shape)
{
    // Read from right to left: the Bullet shape's own offset, then the shape's pose in the actor,
    // then from the actor frame into the mass frame.
    return toMassFrame * ToBullet(shape.getLocalPose()) * shape.bulletOffset();
}
} // namespace

void RigidActor::refreshContactCombine()
{
    // A flagged object keeps Bullet's own values, for the contacts of shapes
    // that are not the kit's (the callback leaves those to Bullet).
    float friction = 0.5f, restitution = 0.0f;
    // Bullet's own product rule can stand in for the callback only when the solid shapes share one
    // material object and that material allows it. Materials are compared by address, so two with
    // equal values count as different. With no solid shapes the callback flag stays on.
    bool byProduct = !m_SolidShapes.empty();
    for (const Shape* shape : m_SolidShapes)
        byProduct = byProduct && &shape->getMaterial() == &m_SolidShapes.front()->getMaterial();
    byProduct = byProduct && m_SolidShapes.front()->getMaterial().combinesByBulletsProduct(friction, restitution);
    const int flags = m_Object->getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    m_Object->setCollisionFlags(byProduct ? flags : flags | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    m_Object->setFriction(friction);
    m_Object->setRestitution(restitution);
}

// Expects m_Compound, if there is one, to be empty already, as shapesChanged leaves it. Returns a
// compound that is no longer used, or null; the caller then owns it.
btCompoundShape* RigidActor::rebuildSolidShape()
{
    const btTransform toMassFrame = ToBullet(massFrame()).inverse();
    // One solid shape right in the mass frame needs no compound around it:
    // Bullet collides it directly, which costs much less. A static actor's
    // frame is its single shape's (RigidStatic).
    if (m_SolidShapes.size() == 1 &&
        (m_Type == kActorTypeStatic || IsIdentity(ChildTransform(toMassFrame, *m_SolidShapes[0]))))
    {
        m_Object->setCollisionShape(&m_SolidShapes[0]->bulletShape());
        // The old compound is handed back instead of deleted here, since the scene may hold data
        // about it until actorShapesChanged has run.
        return std::exchange(m_Compound, nullptr);
    }
    if (!m_Compound)
        m_Compound = new btCompoundShape(false);
    for (Shape* shape : m_SolidShapes)
        m_Compound->addChildShape(ChildTransform(toMassFrame, *shape), &shape->bulletShape());
    // Bullet grows a compound's local bounds as children are added but does not shrink them in
    // removeChildShapeByIndex. Without this call the bounds would still cover shapes that are
    // gone.
    m_Compound->recalculateLocalAabb();
    m_Object->setCollisionShape(m_Compound);
    return nullptr;
}

void RigidActor::rebuildTriggerShape()
{
    // If the last trigger shape has gone, an existing trigger object stays, with the empty
    // compound shapesChanged left it, ready for later use.
    if (m_TriggerShapes.empty())
        return;
    if (!m_TriggerObject)
    {
        m_TriggerCompound = new btCompoundShape(false);
        m_TriggerObject = new btCollisionObject();
        m_TriggerObject->setCollisionShape(m_TriggerCompound);
        // With this flag Bullet still finds overlaps but the solver does not push anything apart.
        m_TriggerObject->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        m_TriggerObject->setUserPointer(this);
    }
    const btTransform toMassFrame = ToBullet(massFrame()).inverse();
    for (Shape* shape : m_TriggerShapes)
        m_TriggerCompound->addChildShape(ChildTransform(toMassFrame, *shape), &shape->bulletShape());
    m_TriggerCompound->recalculateLocalAabb();
}

// The distance for a pair is the sum of both actors' offsets: 0.02 and 0.03 give 0.05. An object
// with a null user pointer adds 0.
float RigidActor::ContactDistance(const btCollisionObject& a, const btCollisionObject& b)
{
    // A scene query's own object is no actor and keeps no distance.
    const auto* actorA = static_cast<const RigidActor*>(a.getUserPointer());
    const auto* actorB = static_cast<const RigidActor*>(b.getUserPointer());
    return (actorA ? actorA->m_ContactOffset : 0.0f) + (actorB ? actorB->m_ContactOffset : 0.0f);
}

void RigidActor::shapesChanged()
{
    // The actor takes the largest contact offset among its shapes, solid and trigger alike: 0.01
    // and 0.04 give 0.04. With no shapes it is 0.
    m_ContactOffset = 0.0f;
    for (const Shape* shape : m_Shapes)
        m_ContactOffset = std::max(m_ContactOffset, shape->getContactOffset());
    RemoveChildShapes(m_Compound);
    RemoveChildShapes(m_TriggerCompound);
    m_SolidShapes.clear();
    m_TriggerShapes.clear();
    for (Shape* shape : m_Shapes)
        (shape->isTrigger() ? m_TriggerShapes : m_SolidShapes).push_back(shape);
    m_FirstSolidShape = m_SolidShapes.empty() ? nullptr : m_SolidShapes.front();
    m_FirstTriggerShape = m_TriggerShapes.empty() ? nullptr : m_TriggerShapes.front();
    // Has to run after the sorting and before the rebuilds: a static actor chooses its frame here
    // from its solid shapes, and the child transforms below are measured from that frame.
    solidShapesChanged();
    btCompoundShape* unused = rebuildSolidShape();
    rebuildTriggerShape();
    syncTriggerObject();
    // Comes after the solid shape is in place, because the dynamic actor measures that shape for
    // its sweep radius.
    shapesRebuilt();
    if (m_Scene)
        m_Scene->actorShapesChanged(*this);
    // Freed last, once the object has its new shape and the scene has been told. Null when the
    // compound is still in use or had gone before.
    delete unused;
}

RigidStatic::RigidStatic(const Pose& pose) : RigidActor(kActorTypeStatic)
{
    m_Object = new btCollisionObject();
    m_Object->setCollisionShape(m_Compound);
    m_Object->setWorldTransform(ToBullet(pose));
    m_Object->setUserPointer(this);
    syncTriggerObject();
}

void RigidStatic::solidShapesChanged()
{
    // Read before the frame changes, since the pose is worked out from the object's transform and
    // the current frame. Read later, the actor would seem to have moved.
    const Pose actorPose = getGlobalPose();
    // A lone solid shape lends its frame to the object, so Bullet can use it without a compound.
    // With the actor at x = 2 and the shape at local x = 3, the object goes to x = 5 and the actor
    // still reports x = 2. With none or several the actor's own frame is used.
    const btTransform shapeFrame = m_SolidShapes.size() == 1
                                       ? ToBullet(m_SolidShapes[0]->getLocalPose()) * m_SolidShapes[0]->bulletOffset()
                                       : btTransform::getIdentity();
    m_MassFrameIsActorFrame = IsIdentity(shapeFrame);
    // A frame within the tolerance is stored as exact identity, to match the shortcut in
    // getGlobalPose.
    m_ShapeFrame = m_MassFrameIsActorFrame ? Pose() : FromBullet(shapeFrame);
    m_Object->setWorldTransform(ToBullet(actorPose) * ToBullet(m_ShapeFrame));
}

RigidDynamic::RigidDynamic(const Pose& pose) : RigidActor(kActorTypeDynamic)
{
    // There is no motion state, so the start transform is given below and the poses are read
    // straight from the object.
    btRigidBody::btRigidBodyConstructionInfo info(m_Mass, nullptr, m_Compound, ToBullet(m_Inertia));
    info.m_startWorldTransform = ToBullet(pose);
    info.m_linearSleepingThreshold = SleepSpeed(m_SleepThreshold);
    info.m_angularSleepingThreshold = SleepSpeed(m_SleepThreshold);
    m_Object = new btRigidBody(info);
    m_Object->setUserPointer(this);
    // Marks an object whose transform equals the actor pose; poseOfObject relies on it, and
    // setCMassLocalPose keeps it up to date.
    m_Object->setUserIndex(kActorFrameIndex);
    syncTriggerObject();
}

btRigidBody& RigidDynamic::body() const
{
    // Holds because the constructor makes m_Object a btRigidBody.
    return *static_cast<btRigidBody*>(m_Object);
}

void RigidDynamic::massPropertiesChanged()
{
    // Mass 0 in Bullet means that forces cannot move the body. m_Mass and m_Inertia keep the
    // values that were set, so they return when the kinematic flag is cleared.
    const bool locked = (m_BodyFlags & kRigidBodyKinematic) || m_Mass == 0.0f;
    body().setMassProps(locked ? 0.0f : m_Mass, locked ? btVector3(0, 0, 0) : ToBullet(m_Inertia));
    // Bullet marks a body of mass 0 static; a kinematic one must still move.
    if (m_BodyFlags & kRigidBodyKinematic)
        m_Object->setCollisionFlags(m_Object->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    // The inverse inertia in world space is cached by Bullet and has to follow the new local
    // values.
    body().updateInertiaTensor();
}

void RigidDynamic::setMass(float mass)
{
    if (!IsNonNegative(mass))
        return PHYSICS3D_INVALID_PARAMETER("setMass: out of range");
    m_Mass = mass;
    massPropertiesChanged();
}

void RigidDynamic::setCMassLocalPose(const Pose& pose)
{
    if (!IsValid(pose))
        return PHYSICS3D_INVALID_PARAMETER("setCMassLocalPose: invalid pose");
    // Taken with the old mass frame: the actor must stay where it is while the object moves to the
    // new centre. With the actor at x = 10 and a new centre at x = 1, the object goes to x = 11.
    const Pose actorPose = getGlobalPose();
    m_MassFrame = pose;
    // An exact test, so even a tiny offset is kept. q.w needs no test: in a unit quaternion with
    // x, y and z at 0 it is 1 or -1, and both mean no rotation.
    m_MassFrameIsActorFrame = pose.p.x == 0.0f && pose.p.y == 0.0f && pose.p.z == 0.0f && pose.q.x == 0.0f &&
                              pose.q.y == 0.0f && pose.q.z == 0.0f;
    m_Object->setUserIndex(m_MassFrameIsActorFrame ? kActorFrameIndex : -1);
    const btTransform world = ToBullet(actorPose) * ToBullet(m_MassFrame);
    m_Object->setWorldTransform(world);
    m_Object->setInterpolationWorldTransform(world);
    // The children are placed relative to the mass frame, so they have to be rebuilt or they would
    // shift in the world with the object.
    shapesChanged();
    body().updateInertiaTensor();
}

void RigidDynamic::setMassSpaceInertiaTensor(const Vec3& inertia)
{
    // A zero component is allowed. Bullet stores its inverse as 0, so torques do not turn the body
    // about that axis.
    if (!IsNonNegative(inertia))
        return PHYSICS3D_INVALID_PARAMETER("setMassSpaceInertiaTensor: out of range");
    m_Inertia = inertia;
    massPropertiesChanged();
}

namespace
{
// A convex mesh's mass (its volume times density), centre and inertia
// about that centre, from the tetrahedra its surface triangles span with
// the mean of its points (inside it), under the shape's scale. False for a
// hull with no volume.
bool HullMassProperties(const Geometry& g, float density, btScalar& mass, btMatrix3x3& inertia, btVector3& centre)
{
    const ConvexMesh& hull = *g.convexMesh;
    const btVector3 scale = ToBullet(g.meshScale);
    const float* vertices = hull.getVertices();
    const auto point = [&](uint32_t i) { return btVector3(vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]) * scale; };
    btVector3 inside(0, 0, 0);
    for (uint32_t i = 0; i < hull.getNbVertices(); ++i)
        inside += point(i);
    // btMax avoids a division by zero for a hull without vertices.
    inside /= btScalar(btMax(hull.getNbVertices(), 1u));
    // Sums over the tetrahedra (inside, a, b, c), points relative to
    // inside: volume, first moment and second moments (covariance).
    btScalar volume = 0.0f;
    btVector3 moment(0, 0, 0);
    btMatrix3x3 covariance(0, 0, 0, 0, 0, 0, 0, 0, 0);
    const uint32_t* triangles = hull.getTriangles();
    for (uint32_t t = 0; t < hull.getNbTriangles(); ++t)
    {
        const btVector3 a = point(triangles[3 * t]) - inside;
        const btVector3 b = point(triangles[3 * t + 1]) - inside;
        const btVector3 c = point(triangles[3 * t + 2]) - inside;
        // Cooked triangles wind either way: each one's tetrahedron counts
        // its own volume.
        const btScalar v = btFabs(a.dot(b.cross(c))) / 6.0f;
        const btVector3 sum = a + b + c;
        volume += v;
        // A tetrahedron's centroid is the mean of its four corners, and the corner at inside is 0
        // here, which leaves sum / 4.
        moment += v * sum / 4.0f;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                covariance[i][j] += v / 20.0f * (a[i] * a[j] + b[i] * b[j] + c[i] * c[j] + sum[i] * sum[j]);
    }
    // Written as a negated comparison so that a NaN volume fails too.
    if (!(volume > 1e-12f))
        return false;
    const btVector3 offset = moment / volume;  // the centre, from inside
    centre = inside + offset;
    // About the centre: the covariance shifted there, then I = tr(C) 1 - C.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            covariance[i][j] -= volume * offset[i] * offset[j];
    const btScalar trace = covariance[0][0] + covariance[1][1] + covariance[2][2];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            inertia[i][j] = density * ((i == j ? trace : 0.0f) - covariance[i][j]);
    mass = density * volume;
    return true;
}

// A convex mesh with no volume counts as the box around its scaled points
// (centred on that box); triangle meshes and height fields carry no mass.
Geometry MassGeometry(const Geometry& g, btVector3& centre)
{
    centre.setValue(0, 0, 0);
    // A box of zero size gives mass 0, so an actor with only such shapes makes
    // computeMassProperties return false.
    if (g.type == kGeometryTriangleMesh || g.type == kGeometryHeightField)
        return Geometry::Box({0.0f, 0.0f, 0.0f});
    if (g.type != kGeometryConvexMesh)
        return g;
    const btVector3 scale = ToBullet(g.meshScale);
    const btVector3 a = ToBullet(g.convexMesh->getLocalMin()) * scale, b = ToBullet(g.convexMesh->getLocalMax()) * scale;
    centre = (a + b) * 0.5f;
    // A negative scale swaps the low and high corners, so half extents are made positive. Along
    // one axis, bounds -1 to 3 at scale -2 give a = 2, b = -6, centre -2 and half extent 4.
    return Geometry::Box(FromBullet(((b - a) * 0.5f).absolute()));
}

// Mass and inertia about its own centre (at centre in the shape's frame),
// in the shape's frame.
void ShapeMassProperties(const Geometry& shapeGeometry, float density, btScalar& mass, btMatrix3x3& inertia,
                         btVector3& centre)
{
    constexpr btScalar kPi = SIMD_PI;
    // If the hull has no volume, control falls through to the box from MassGeometry, which also
    // sets the centre afresh.
    if (shapeGeometry.type == kGeometryConvexMesh && HullMassProperties(shapeGeometry, density, mass, inertia, centre))
        return;
    const Geometry g = MassGeometry(shapeGeometry, centre);
    btVector3 diagonal;
    switch (g.type)
    {
        case kGeometrySphere:
            mass = density * 4.0f / 3.0f * kPi * g.radius * g.radius * g.radius;
            diagonal.setValue(1, 1, 1);
            diagonal *= 0.4f * mass * g.radius * g.radius;
            break;
        case kGeometryCapsule:
        {
            // A cylinder along X and a sphere split into two caps.
            const btScalar r = g.radius, h = 2.0f * g.halfHeight;
            const btScalar cylinder = density * kPi * r * r * h;
            const btScalar sphere = density * 4.0f / 3.0f * kPi * r * r * r;
            mass = cylinder + sphere;
            const btScalar axial = 0.5f * cylinder * r * r + 0.4f * sphere * r * r;
            // A half sphere's centroid lies 3/8 r from its flat face, and that face sits at the
            // end of the cylinder.
            const btScalar capOffset = 0.5f * h + 3.0f / 8.0f * r;
            // The caps' inertia is first moved from the sphere's centre to each cap's centroid
            // (minus (3/8 r)^2), then out to capOffset. For r = 1 and h = 2 the factor on the
            // sphere's mass is 0.4 - 0.140625 + 1.890625 = 2.15.
            const btScalar transverse = cylinder * (3.0f * r * r + h * h) / 12.0f +
                                        sphere * (0.4f * r * r - (3.0f / 8.0f * r) * (3.0f / 8.0f * r)) +
                                        sphere * capOffset * capOffset;
            diagonal.setValue(axial, transverse, transverse);
            break;
        }
        default:
        {
            const btVector3 size = 2.0f * ToBullet(g.halfExtents);
            mass = density * size.x() * size.y() * size.z();
            diagonal.setValue(size.y() * size.y() + size.z() * size.z(), size.x() * size.x() + size.z() * size.z(),
                              size.x() * size.x() + size.y() * size.y());
            diagonal *= mass / 12.0f;
        }
    }
    inertia.setIdentity();
    inertia[0][0] = diagonal.x();
    inertia[1][1] = diagonal.y();
    inertia[2][2] = diagonal.z();
}

// The inertia of mass m at offset d about the origin, added to an inertia
// about the mass's own centre.
btMatrix3x3 ShiftedInertia(const btMatrix3x3& inertia, btScalar m, const btVector3& d)
{
    // The parallel axis theorem: mass 2 at d = (3, 0, 0) adds 18 about y and z and nothing about
    // x.
    btMatrix3x3 shift;
    const btScalar d2 = d.length2();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            shift[i][j] = m * ((i == j ? d2 : 0.0f) - d[i] * d[j]);
    return inertia + shift;
}
} // namespace

// Looks at solid shapes alone, so a trigger shape adds no mass whatever its flags.
std::vector<Shape*> RigidDynamic::simulationShapes() const
{
    std::vector<Shape*> shapes;
    for (Shape* shape : m_SolidShapes)
        if (shape->getFlags() & kShapeSimulation)
            shapes.push_back(shape);
    return shapes;
}

bool RigidDynamic::updateMassAndInertia(float density)
{
    MassProperties properties;
    // The result goes into a local first, so a failed call leaves the actor's mass, inertia and
    // frame as they were.
    if (!IsFinite(density) || density <= 0.0f || !computeMassProperties(density, properties))
    {
        PHYSICS3D_INVALID_PARAMETER("updateMassAndInertia: no simulation shape or density not above zero");
        return false;
    }
    applyMassProperties(properties, 1.0f);
    return true;
}

bool RigidDynamic::setMassAndUpdateInertia(float mass)
{
    // Mass and inertia grow linearly with the density: measure at density
    // 1, then scale.
    MassProperties properties;
    // The last test catches a measured mass so small that the scale overflows. If the shapes weigh
    // 4 at density 1 and 10 is wanted, the scale is 2.5.
    if (!IsFinite(mass) || mass <= 0.0f || !computeMassProperties(1.0f, properties) ||
        !IsFinite(mass / properties.mass))
    {
        PHYSICS3D_INVALID_PARAMETER("setMassAndUpdateInertia: no simulation shape or mass not above zero");
        return false;
    }
    applyMassProperties(properties, mass / properties.mass);
    return true;
}

void RigidDynamic::applyMassProperties(const MassProperties& properties, float scale)
{
    m_Mass = properties.mass * scale;
    m_Inertia = FromBullet(ToBullet(properties.inertia) * scale);
    // Moving the frame refreshes the world inertia from Bullet's old mass values, so
    // massPropertiesChanged has to follow to hand over the new ones.
    setCMassLocalPose(properties.frame);
    massPropertiesChanged();
}

bool RigidDynamic::computeMassProperties(float density, MassProperties& out) const
{
    const std::vector<Shape*> shapes = simulationShapes();
    btScalar total = 0.0f;
    btVector3 centre(0, 0, 0);
    std::vector<std::pair<btScalar, btMatrix3x3>> parts;
    std::vector<btVector3> centres;
    for (Shape* shape : shapes)
    {
        btScalar mass;
        btMatrix3x3 inertia;
        btVector3 shapeCentre;
        ShapeMassProperties(shape->getGeometry(), density, mass, inertia, shapeCentre);
        const btTransform local = ToBullet(shape->getLocalPose());
        // R * I * R^T turns the shape's inertia into the actor's axes; the parts can be added only
        // in common axes.
        parts.emplace_back(mass, local.getBasis() * inertia * local.getBasis().transpose());
        centres.push_back(local * shapeCentre);
        centre += mass * centres.back();
        total += mass;
    }
    // False for no simulation shapes or for shapes without mass, and for a NaN or infinite total.
    if (!(total > 0.0f) || !IsFinite(total))
        return false;
    centre /= total;
    btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
    // A second pass, because each shift needs the final common centre. Masses 1 at x = 0 and 3 at
    // x = 4 have their centre at x = 3, so the offsets are -3 and 1.
    for (size_t i = 0; i < parts.size(); ++i)
        inertia += ShiftedInertia(parts[i].second, parts[i].first, centres[i] - centre);
    // Principal axes: inertia = axes * diagonal * axes^T.
    btMatrix3x3 axes;
    axes.setIdentity();
    // Bullet's body takes only a diagonal inertia. The matrix is made diagonal in place and the
    // rotation goes into the mass frame, so turned or uneven shape sets still behave correctly.
    inertia.diagonalize(axes, 1e-6f, 32);
    btQuaternion rotation;
    axes.getRotation(rotation);
    out.frame.q = FromBullet(rotation.normalized());
    out.frame.p = FromBullet(centre);
    out.mass = total;
    out.inertia = {inertia[0][0], inertia[1][1], inertia[2][2]};
    return true;
}

void RigidDynamic::addLocalForceAtLocalPos(const Vec3& force, const Vec3& position, int32_t mode, bool autowake)
{
    if (!IsFinite(force) || !IsFinite(position))
        return PHYSICS3D_INVALID_PARAMETER("addLocalForceAtLocalPos: not finite");
    const btTransform actorPose = ToBullet(getGlobalPose());
    const btVector3 worldForce = actorPose.getBasis() * ToBullet(force);
    // The object's origin is the centre of mass, so this is the lever arm for the torque. Measured
    // from the actor's origin it would be wrong whenever the mass frame is offset.
    const btVector3 arm = actorPose * ToBullet(position) - m_Object->getWorldTransform().getOrigin();
    addForce(FromBullet(worldForce), mode, autowake);
    addTorque(FromBullet(arm.cross(worldForce)), mode, autowake);
}

Vec3 RigidDynamic::getLinearVelocity() const
{
    return FromBullet(body().getLinearVelocity());
}

void RigidDynamic::setLinearVelocity(const Vec3& velocity, bool autowake)
{
    if (!IsFinite(velocity))
        return PHYSICS3D_INVALID_PARAMETER("setLinearVelocity: not finite");
    body().setLinearVelocity(ToBullet(velocity));
    if (autowake)
        wakeUp();
}

Vec3 RigidDynamic::getAngularVelocity() const
{
    return FromBullet(body().getAngularVelocity());
}

void RigidDynamic::setAngularVelocity(const Vec3& velocity, bool autowake)
{
    if (!IsFinite(velocity))
        return PHYSICS3D_INVALID_PARAMETER("setAngularVelocity: not finite");
    body().setAngularVelocity(ToBullet(velocity));
    if (autowake)
        wakeUp();
}

// Adds to a stored acceleration and leaves the body's velocity alone until
// applyPendingAccelerations. The scene is told that the actor's step state changed.
void RigidDynamic::applyVelocityChange(Vec3& pending, const Vec3& change, bool autowake)
{
    pending = FromBullet(ToBullet(pending) + ToBullet(change));
    stepStateChanged();
    if (autowake)
        wakeUp();
}

void RigidDynamic::addForce(const Vec3& force, int32_t mode, bool autowake)
{
    // The range test relies on kForce being the lowest mode value and kAcceleration the highest.
    if (!IsFinite(force) || mode < kForce || mode > kAcceleration)
        return PHYSICS3D_INVALID_PARAMETER("addForce: not finite or unknown mode");
    if (m_BodyFlags & kRigidBodyKinematic)
        return;
    switch (mode)
    {
        // Force and impulse are divided by the mass in Bullet, the force when the step integrates
        // it and the impulse at once. Velocity change ignores the mass and acts at once;
        // acceleration ignores it too but has to wait for the step's dt.
        case kForce: body().applyCentralForce(ToBullet(force)); break;
        case kImpulse: body().applyCentralImpulse(ToBullet(force)); break;
        case kVelocityChange: body().setLinearVelocity(body().getLinearVelocity() + ToBullet(force)); break;
        // Passes false because the autowake test after the switch covers the four modes.
        case kAcceleration: applyVelocityChange(m_PendingLinearAcceleration, force, false); break;
    }
    if (autowake)
        wakeUp();
}

void RigidDynamic::addTorque(const Vec3& torque, int32_t mode, bool autowake)
{
    if (!IsFinite(torque) || mode < kForce || mode > kAcceleration)
        return PHYSICS3D_INVALID_PARAMETER("addTorque: not finite or unknown mode");
    // As in addForce, a kinematic actor ignores the call without a report and is not woken.
    if (m_BodyFlags & kRigidBodyKinematic)
        return;
    switch (mode)
    {
        case kForce: body().applyTorque(ToBullet(torque)); break;
        case kImpulse: body().applyTorqueImpulse(ToBullet(torque)); break;
        case kVelocityChange: body().setAngularVelocity(body().getAngularVelocity() + ToBullet(torque)); break;
        case kAcceleration: applyVelocityChange(m_PendingAngularAcceleration, torque, false); break;
    }
    if (autowake)
        wakeUp();
}

void RigidDynamic::setLinearDamping(float damping)
{
    if (!IsNonNegative(damping))
        return PHYSICS3D_INVALID_PARAMETER("setLinearDamping: out of range");
    // There is no upper limit: the value is a rate per second, and applyDamping copes with large
    // ones.
    m_LinearDamping = damping;
    stepStateChanged();
}

void RigidDynamic::setAngularDamping(float damping)
{
    if (!IsNonNegative(damping))
        return PHYSICS3D_INVALID_PARAMETER("setAngularDamping: out of range");
    m_AngularDamping = damping;
    stepStateChanged();
}

void RigidDynamic::setSleepThreshold(float energy)
{
    if (!IsNonNegative(energy))
        return PHYSICS3D_INVALID_PARAMETER("setSleepThreshold: out of range");
    m_SleepThreshold = energy;
    body().setSleepingThresholds(SleepSpeed(energy), SleepSpeed(energy));
}

bool RigidDynamic::isSleeping() const
{
    return m_Object->getActivationState() == ISLAND_SLEEPING;
}

bool RigidDynamic::objectSleeps(const btCollisionObject& object)
{
    return object.getActivationState() == ISLAND_SLEEPING;
}

// The object must belong to a dynamic actor, since the user pointer is cast to one. Marked objects
// are answered from their own transform without touching the actor.
Pose RigidDynamic::poseOfObject(const btCollisionObject& object)
{
    if (object.getUserIndex() == kActorFrameIndex)
        return FromBullet(object.getWorldTransform());
    return static_cast<const RigidDynamic*>(object.getUserPointer())->getGlobalPose();
}

void RigidDynamic::wakeUp()
{
    // A kinematic actor is kept from deactivating by setRigidBodyFlag and needs no waking.
    if (!(m_BodyFlags & kRigidBodyKinematic))
        m_Object->activate(true);
}

void RigidDynamic::putToSleep()
{
    body().setLinearVelocity(btVector3(0, 0, 0));
    body().setAngularVelocity(btVector3(0, 0, 0));
    // Bullet ignores this state change while deactivation is disabled, so a kinematic actor stays
    // awake.
    m_Object->setActivationState(ISLAND_SLEEPING);
}

void RigidDynamic::shapesRebuilt()
{
    // With continuous detection a sphere inside the body is swept whenever
    // the body moves more than that sphere's radius in one step.
    btScalar radius = 0.0f;
    if ((m_BodyFlags & kRigidBodyEnableCcd) && !m_SolidShapes.empty())
    {
        btVector3 low, high;
        m_Object->getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
        const btVector3 size = high - low;
        // Half the thinnest side of the shape's box in the object's own frame: sides 4, 1 and 2
        // give 0.5. A radius of 0, for no detection or no solid shapes, turns Bullet's sweep off.
        radius = 0.5f * size[size.minAxis()];
    }
    m_Object->setCcdMotionThreshold(radius);
    m_Object->setCcdSweptSphereRadius(radius);
}

void RigidDynamic::setSolverIterationCounts(uint32_t positionIterations, uint32_t velocityIterations)
{
    if (positionIterations < 1 || positionIterations > 255 || velocityIterations < 1 || velocityIterations > 255)
        return PHYSICS3D_INVALID_PARAMETER("setSolverIterationCounts: out of range");
    // Called before the member is overwritten, because the scene needs both the old and the new
    // count.
    if (m_Scene)
        m_Scene->actorSolverIterationsChanged(m_PositionIterations, positionIterations);
    m_PositionIterations = positionIterations;
    m_VelocityIterations = velocityIterations;
}

void RigidDynamic::setRigidBodyFlag(RigidBodyFlag flag, bool value)
{
    m_BodyFlags = value ? (m_BodyFlags | flag) : (m_BodyFlags & ~flag);
    m_FilterObjectKind = (m_BodyFlags & kRigidBodyKinematic) ? kFilterObjectDynamic | kFilterObjectKinematic : kFilterObjectDynamic;
    if (flag == kRigidBodyEnableCcd)
        return shapesRebuilt();
    if (flag != kRigidBodyKinematic)
        return;
    int collisionFlags = m_Object->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    m_Object->setCollisionFlags(value ? collisionFlags | btCollisionObject::CF_KINEMATIC_OBJECT : collisionFlags);
    // forceActivationState is needed: the plain setter does not leave DISABLE_DEACTIVATION, so a
    // body that stops being kinematic could not fall asleep again.
    m_Object->forceActivationState(value ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    m_HasKinematicTarget = false;
    // Runs after the flag is stored, since it reads m_BodyFlags to choose between zero mass and
    // the actor's own values.
    massPropertiesChanged();
    if (m_Scene)
        m_Scene->actorShapesChanged(*this);
}

void RigidDynamic::setKinematicTarget(const Pose& target)
{
    if (!IsValid(target))
        return PHYSICS3D_INVALID_PARAMETER("setKinematicTarget: invalid pose");
    if (!(m_BodyFlags & kRigidBodyKinematic))
        return PHYSICS3D_INVALID_OPERATION("setKinematicTarget: the actor is not kinematic");
    // Nothing moves yet; a second call before the step replaces the first target.
    m_KinematicTarget = target;
    m_HasKinematicTarget = true;
}

bool RigidDynamic::getKinematicTarget(Pose& target) const
{
    if (!m_HasKinematicTarget)
        return false;
    target = m_KinematicTarget;
    return true;
}

void RigidDynamic::setActorFlag(ActorFlag flag, bool value)
{
    RigidActor::setActorFlag(flag, value);
    if (flag != kActorDisableGravity)
        return;
    // The flag keeps Bullet's world from writing its gravity into the body, but does not undo what
    // was written earlier, so the gravity is also set by hand below.
    body().setFlags(value ? (body().getFlags() | BT_DISABLE_WORLD_GRAVITY) : (body().getFlags() & ~BT_DISABLE_WORLD_GRAVITY));
    if (value)
        body().setGravity(btVector3(0, 0, 0));
    else if (m_Scene)
        body().setGravity(ToBullet(m_Scene->getGravity()));
}

void RigidDynamic::applyKinematicTarget()
{
    // Leaves the interpolation transform behind on purpose to be the start of the movement: Bullet
    // gets the body's velocity from the difference. Each target is used for one step and then
    // dropped.
    if (m_HasKinematicTarget)
        m_Object->setWorldTransform(ToBullet(m_KinematicTarget) * ToBullet(m_MassFrame));
    m_HasKinematicTarget = false;
}

bool RigidDynamic::hasPendingAccelerations() const
{
    // An exact test: accelerations that cancel out to zero count as none.
    return m_PendingLinearAcceleration.x != 0.0f || m_PendingLinearAcceleration.y != 0.0f ||
           m_PendingLinearAcceleration.z != 0.0f || m_PendingAngularAcceleration.x != 0.0f ||
           m_PendingAngularAcceleration.y != 0.0f || m_PendingAngularAcceleration.z != 0.0f;
}

// Turns the sums gathered since the last step into velocity, regardless of mass, then clears them
// so they act once. Calls of 3 and 2 along one axis with dt 0.02 add 0.1.
void RigidDynamic::applyPendingAccelerations(float dt)
{
    btRigidBody& rigid = body();
    rigid.setLinearVelocity(rigid.getLinearVelocity() + ToBullet(m_PendingLinearAcceleration) * dt);
    rigid.setAngularVelocity(rigid.getAngularVelocity() + ToBullet(m_PendingAngularAcceleration) * dt);
    m_PendingLinearAcceleration = Vec3();
    m_PendingAngularAcceleration = Vec3();
}

// Each velocity is scaled by 1 - damping * dt. Damping 2 at dt 0.02 keeps 0.96 of it; damping 60
// would give -0.2, and the max with 0 stops the body instead of reversing it.
void RigidDynamic::applyDamping(btRigidBody& body, float linearDamping, float angularDamping, float dt)
{
    // Damping as a rate per second; Bullet's own damping would clamp any
    // coefficient above 1 to a dead stop.
    if (linearDamping > 0.0f)
        body.setLinearVelocity(body.getLinearVelocity() * std::max(0.0f, 1.0f - linearDamping * dt));
    if (angularDamping > 0.0f)
        body.setAngularVelocity(body.getAngularVelocity() * std::max(0.0f, 1.0f - angularDamping * dt));
}

void RigidDynamic::stepStateChanged() const
{
    if (m_Scene)
        m_Scene->actorStepStateChanged(*this);
}
} // namespace physics3d
