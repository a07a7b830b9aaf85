#include "Kits/Physics3D/Shape.h"

#include "BulletCollision/CollisionShapes/btBoxShape.h"
#include "BulletCollision/CollisionShapes/btCapsuleShape.h"
#include "BulletCollision/CollisionShapes/btConvexHullShape.h"
#include "BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h"
#include "BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h"
#include "BulletCollision/CollisionShapes/btSphereShape.h"
#include "Kits/Physics3D/BulletConversions.h"
#include "Kits/Physics3D/CollisionMesh.h"
#include "Kits/Physics3D/Material.h"
#include "Kits/Physics3D/RigidActor.h"

namespace physics3d
{
namespace
{
bool IsPositive(float value)
{
    return IsFinite(value) && value > 0.0f;
}

bool IsNonZero(float value)
{
    return IsFinite(value) && value != 0.0f;
}

bool IsValidScale(const Vec3& scale)
{
    return IsNonZero(scale.x) && IsNonZero(scale.y) && IsNonZero(scale.z);
}

// The kit mesh a geometry references, if any.
SharedKitMesh* MeshOf(const Geometry& geometry)
{
    switch (geometry.type)
    {
        case kGeometryConvexMesh: return geometry.convexMesh;
        case kGeometryTriangleMesh: return geometry.triangleMesh;
        case kGeometryHeightField: return geometry.heightField;
        default: return nullptr;
    }
}

// A margin small against the sizes colliders have, so that convex hulls
// rest where their points are.
constexpr float kConvexMargin = 0.005f;
} // namespace

bool Shape::IsValid(const Geometry& geometry)
{
    switch (geometry.type)
    {
        case kGeometryBox:
            return IsPositive(geometry.halfExtents.x) && IsPositive(geometry.halfExtents.y) && IsPositive(geometry.halfExtents.z);
        case kGeometrySphere: return IsPositive(geometry.radius);
        case kGeometryCapsule: return IsPositive(geometry.radius) && IsFinite(geometry.halfHeight) && geometry.halfHeight >= 0.0f;
        case kGeometryConvexMesh: return geometry.convexMesh && IsValidScale(geometry.meshScale);
        case kGeometryTriangleMesh: return geometry.triangleMesh && IsValidScale(geometry.meshScale);
        case kGeometryHeightField:
            return geometry.heightField && IsPositive(geometry.heightScale) && IsNonZero(geometry.rowScale) &&
                   IsNonZero(geometry.columnScale);
    }
    return false;
}

Shape::Shape(const Geometry& geometry, Material& material, uint8_t flags)
    : m_Flags(flags), m_Material(&material), m_Geometry(geometry)
{
    if (SharedKitMesh* mesh = MeshOf(m_Geometry))
        mesh->acquireReference();
    rebuildBulletShape();
}

Shape::~Shape()
{
    delete m_BulletShape;
    if (SharedKitMesh* mesh = MeshOf(m_Geometry))
        mesh->release();
}

btTransform Shape::bulletOffset() const
{
    if (m_Geometry.type != kGeometryHeightField)
        return btTransform::getIdentity();
    // Bullet centres a height field on its bounds; the kit's starts at sample (0, 0).
    const HeightField& field = *m_Geometry.heightField;
    const float middle = 0.5f * (float(field.getMinHeight()) + float(field.getMaxHeight()));
    return btTransform(btQuaternion::getIdentity(),
                       btVector3(0.5f * float(field.getNbRows() - 1) * m_Geometry.rowScale, middle * m_Geometry.heightScale,
                                 0.5f * float(field.getNbColumns() - 1) * m_Geometry.columnScale));
}

void Shape::rebuildBulletShape()
{
    delete m_BulletShape;
    m_BulletShape = nullptr;
    switch (m_Geometry.type)
    {
        case kGeometryBox:
        {
            // Its faces and edges part it from a triangle it sank into
            // along the axis of least overlap (BoxContacts.h).
            auto* box = new btBoxShape(ToBullet(m_Geometry.halfExtents));
            box->initializePolyhedralFeatures();
            m_BulletShape = box;
            break;
        }
        case kGeometrySphere: m_BulletShape = new btSphereShape(m_Geometry.radius); break;
        case kGeometryCapsule: m_BulletShape = new btCapsuleShapeX(m_Geometry.radius, 2.0f * m_Geometry.halfHeight); break;
        case kGeometryConvexMesh:
        {
            const ConvexMesh& mesh = *m_Geometry.convexMesh;
            auto* hull = new btConvexHullShape(mesh.getVertices(), int(mesh.getNbVertices()), 3 * sizeof(float));
            hull->setLocalScaling(ToBullet(m_Geometry.meshScale));
            hull->setMargin(kConvexMargin);
            // Its faces meet a triangle, a box or another hull with every
            // point of the face within the contact distance at once (GJK
            // alone gives one point a step: a hull let go flat landed on a
            // corner, turned and slid), at its points' own surface rather
            // than the margin's, which held it 5 mm above what it rests on.
            hull->initializePolyhedralFeatures();
            m_BulletShape = hull;
            break;
        }
        case kGeometryTriangleMesh:
            m_BulletShape = new btScaledBvhTriangleMeshShape(&m_Geometry.triangleMesh->bulletShape(),
                                                             ToBullet(m_Geometry.meshScale));
            break;
        case kGeometryHeightField:
        {
            btHeightfieldTerrainShape* field = m_Geometry.heightField->newBulletShape();
            field->setLocalScaling(btVector3(m_Geometry.rowScale, m_Geometry.heightScale, m_Geometry.columnScale));
            m_BulletShape = field;
            break;
        }
    }
    m_BulletShape->setUserPointer(m_Material);
}

void Shape::setMaterial(Material& material)
{
    m_Material = &material;
    m_BulletShape->setUserPointer(m_Material);
    Material::CombineChanged();
}

void Shape::changed()
{
    if (m_Actor)
        m_Actor->shapesChanged();
}

void Shape::setGeometry(const Geometry& geometry)
{
    if (!IsValid(geometry))
        return PHYSICS3D_INVALID_PARAMETER("Shape::setGeometry: invalid geometry");
    // The new mesh is held before the old one may go.
    if (SharedKitMesh* mesh = MeshOf(geometry))
        mesh->acquireReference();
    if (SharedKitMesh* mesh = MeshOf(m_Geometry))
        mesh->release();
    m_Geometry = geometry;
    rebuildBulletShape();
    changed();
}

void Shape::setLocalPose(const Pose& pose)
{
    if (!physics3d::IsValid(pose))
        return PHYSICS3D_INVALID_PARAMETER("Shape::setLocalPose: invalid pose");
    m_LocalPose = pose;
    changed();
}

void Shape::setSimulationFilterData(const FilterData& data)
{
    m_SimulationFilter = data;
    changed();
}

void Shape::setFlags(uint8_t flags)
{
    m_Flags = flags;
    changed();
}

void Shape::setContactOffset(float offset)
{
    if (!IsFinite(offset) || offset < 0.0f || offset < m_RestOffset)
        return PHYSICS3D_INVALID_PARAMETER("Shape::setContactOffset: out of range");
    m_ContactOffset = offset;
    // The actor takes the new offset and its pairs are made again.
    changed();
}

void Shape::setRestOffset(float offset)
{
    if (!IsFinite(offset) || offset > m_ContactOffset)
        return PHYSICS3D_INVALID_PARAMETER("Shape::setRestOffset: out of range");
    m_RestOffset = offset;
}

void Shape::release()
{
    if (m_Actor)
        return PHYSICS3D_INVALID_OPERATION("Shape::release: the shape is attached to an actor");
    delete this;
}
} // namespace physics3d
