/*
 * Keeps a primitive collider's kit shape in step with its fields and its Transform. Field changes
 * go through PushGeometry or SetCenter, Transform changes through TransformChanged, and both end
 * in geometry from the derived class's ComputeGeometry or a new placement.
 */
#include "Runtime/Physics/PrimitiveCollider.h"

#include "Kits/Physics3D/Shape.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/Transform.h"

void PrimitiveCollider::AwakeAfterLoad(int mode)
{
    if (m_Shape)
    {
        PushGeometry();
        SetCenter(m_Center);
    }
    Collider::AwakeAfterLoad(mode);
}

void PrimitiveCollider::Create(const Rigidbody* ignored)
{
    if (m_Shape)
        Cleanup();
    FinalizeCreate(ComputeGeometry(Vector3f::one), ignored);
}

// Needs a shape: PushGeometry and TransformChanged check for one before calling.
void PrimitiveCollider::ScaleChanged()
{
    m_Shape->setGeometry(ComputeGeometry(Vector3f::one));
}

void PrimitiveCollider::PushGeometry()
{
    if (!m_Shape)
        return;
    ScaleChanged();
    UpdateBodyMassDistribution();
}

Vector3f PrimitiveCollider::ScaledWorldScale(const Vector3f& factor) const
{
    return Scale(GetTransform().GetWorldScaleLossy(), factor);
}

void PrimitiveCollider::GetGlobalPoseMatrix(const Transform& transform, Matrix4x4f& out) const
{
    out.SetTR(transform.TransformPoint(m_Center), transform.GetRotation());
}

void PrimitiveCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    // Without a shape the centre is just stored.
    if (m_Shape)
        TransformChanged(kPositionChanged | kRotationChanged | kOwnPropertyChanged);
}

void PrimitiveCollider::TransformChanged(unsigned changeMask)
{
    Collider::TransformChanged(changeMask);
    if (!m_Shape)
        return;
    // A pure move skips the geometry rebuild and only places the shape.
    if (changeMask & kScaleChanged)
        ScaleChanged();
    PlaceShape(changeMask, kScaleChanged | kOwnPropertyChanged);
}
