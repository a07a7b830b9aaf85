/*
 * Keeps a box as a full size and a centre and turns them into the half extents a physics shape
 * takes. SetSize writes its field and then calls PushGeometry, while Transfer and ResetToDefaults
 * write the fields directly. Scale enters only in GetScaledHalfExtents, which ComputeGeometry
 * calls, so the stored size stays unscaled.
 */
#include "Runtime/Physics/BoxCollider.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Renderers/RendererBoundsQueries.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

namespace
{
constexpr UInt32 kSettingMetaFlag = 0x800;
constexpr float kMinHalfExtent = 1.1920929e-7f;  // 2^-23

// Data older than the current version kept half sizes under "m_Extents";
// true when they were read in place of the size.
template<class TransferFunction>
bool ReadExtents(TransferFunction& transfer, Vector3f& size)
{
    // Only SafeReadTransfer takes this branch; for other transfer types it is dropped at compile
    // time and m_Size is transferred as usual.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsCurrentVersion())
            return false;
        Vector3f extents;
        transfer.Transfer(extents, "m_Extents");
        if (transfer.DidReadLastField())
            size = extents * 2.0f;
        // True even when m_Extents was absent: the size then keeps its earlier value and m_Size is
        // not looked for.
        return true;
    }
    return false;
}
} // namespace

void BoxCollider::RegisterClass()
{
    RegisterClassAfterBase<BoxCollider, Collider>("BoxCollider", false);
}

template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    if (!ReadExtents(transfer, m_Size))
        transfer.Transfer(m_Size, "m_Size", kSettingMetaFlag | kVectorNodeFlag);
    transfer.Transfer(m_Center, "m_Center", kVectorNodeFlag);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(BoxCollider)

void BoxCollider::ResetToDefaults()
{
    m_Size = Vector3f::one;
    m_Center = Vector3f::zero;
}

void BoxCollider::ResetUsingContext()
{
    AABB bounds;
    if (GetGameObject() && GetRendererBoundsInLocalSpace(*GetGameObject(), bounds))
    {
        SetSize(bounds.m_Extent * 2.0f);
        SetCenter(bounds.m_Center);
        return;
    }
    SetSize(Vector3f::one);
    SetCenter(Vector3f::zero);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    m_Size = size;
    PushGeometry();
}

Vector3f BoxCollider::GetScaledHalfExtents(const Vector3f& factor) const
{
    const Vector3f scale = ScaledWorldScale(factor);
    Vector3f halfExtents;
    // A scale of (-2, 1, 0) on size (1, 1, 1) gives 1, 0.5 and 2^-23: fabs drops the sign and max
    // replaces the zero.
    for (int axis = 0; axis < 3; ++axis)
        halfExtents[axis] = std::max(std::fabs(scale[axis] * m_Size[axis] * 0.5f), kMinHalfExtent);
    return halfExtents;
}

physics3d::Geometry BoxCollider::ComputeGeometry(const Vector3f& factor) const
{
    return physics3d::Geometry::Box(ToKit(GetScaledHalfExtents(factor)));
}
