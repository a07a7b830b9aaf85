#include "Kits/Physics3D/Shape.h"

#include "BulletCollision/CollisionShapes/btBoxShape.h"
#include "BulletCollision/CollisionShapes/btCapsuleShape.h"
#include "BulletCollision/CollisionShapes/btSphereShape.h"
#include "Kits/Physics3D/BulletConversions.h"
#include "Kits/Physics3D/RigidActor.h"

namespace physics3d
{
namespace
{
bool IsPositive(float value)
{
    return IsFinite(value) && value > 0.0f;
}
} // namespace

bool Shape::IsValid(const Geometry& geometry)
{
    switch (geometry.type)
    {
        case kGeometryBox:
            return IsPositive(geometry.halfExtents.x) && IsPositive(geometry.halfExtents.y) && IsPositive(geometry.halfExtents.z);
        case kGeometrySphere: return IsPositive(geometry.radius);
        case kGeometryCapsule: return IsPositive(geometry.radius) && IsFinite(geometry.halfHeight) && geometry.halfHeight >= 0.0f;
        case kGeometryTriangleMesh:
        case kGeometryHeightField: return false;
    }
    return false;
}

Shape::Shape(const Geometry& geometry, Material& material, uint8_t flags)
    : m_Geometry(geometry), m_Flags(flags), m_Material(&material)
{
    rebuildBulletShape();
}

Shape::~Shape()
{
    delete m_BulletShape;
}

void Shape::rebuildBulletShape()
{
    delete m_BulletShape;
    m_BulletShape = nullptr;
    switch (m_Geometry.type)
    {
        case kGeometryBox: m_BulletShape = new btBoxShape(ToBullet(m_Geometry.halfExtents)); break;
        case kGeometrySphere: m_BulletShape = new btSphereShape(m_Geometry.radius); break;
        case kGeometryCapsule: m_BulletShape = new btCapsuleShapeX(m_Geometry.radius, 2.0f * m_Geometry.halfHeight); break;
        case kGeometryTriangleMesh:
        case kGeometryHeightField: return;  // never valid (IsValid)
    }
    m_BulletShape->setUserPointer(this);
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
