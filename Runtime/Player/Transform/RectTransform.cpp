/*
 * Turns anchors, anchored position, size delta and pivot into a cached rectangle and a local
 * position, and passes changes down the hierarchy. A setter stores its field and runs
 * UpdateRectAndNotify, which recomputes this rectangle, then the children's, and sends the
 * dimension messages last. Moves made from outside arrive through OnTransformChanged and are
 * folded into the anchored position. The layout's own moves carry kLayoutIgnoredChange, which
 * keeps the two paths from feeding each other.
 */
#include "Runtime/Player/Transform/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"

namespace UI
{
namespace
{
void (*gReapplyDrivenProperties)(RectTransform&) = nullptr;
RectTransform::SpriteGeometryHook gSpriteGeometry = nullptr;

bool ApproximatelyEqual(float a, float b)
{
    // The fixed 8e-5 decides up to a magnitude of 80, the relative part above it: 0.5 and 0.50005
    // count as equal, 0.5 and 0.5001 do not. A NaN equals nothing, so it is stored.
    return std::fabs(a - b) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8e-5f);
}

bool ApproximatelyEqual(const Vector2f& a, const Vector2f& b)
{
    return ApproximatelyEqual(a.x, b.x) && ApproximatelyEqual(a.y, b.y);
}

RectTransform* AsRectTransform(Transform* transform)
{
    return transform && transform->IsDerivedFromClassID(RectTransform::kClassID) ? static_cast<RectTransform*>(transform)
                                                                                   : nullptr;
}

void SendDimensionsChanged(Kyvex::Component& component)
{
    MessageData none;
    component.SendMessage(kOnRectTransformDimensionsChange, none);
}
}

RectTransform::RectTransform(MemLabelIdentifier label, int mode) : Transform(label, mode)
{
    Transform::SupportedMessagesDidChange(Kyvex::kTransformChangedListener);
}

void RectTransform::SupportedMessagesDidChange(unsigned mask)
{
    Transform::SupportedMessagesDidChange(mask | Kyvex::kTransformChangedListener);
}

void RectTransform::ResetToDefaults()
{
    Transform::ResetToDefaults();
    // Written straight to the fields, without SetAndNotify: the cached rectangle stays as it was
    // until the next update.
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
}

void RectTransform::ResetUsingContext()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    Kyvex::Component* spriteRenderer = gameObject ? gameObject->QueryComponentExact(kClassID_SpriteRenderer) : nullptr;
    if (!spriteRenderer)
        return;
    Vector2f size, boundsMin;
    if (!gSpriteGeometry || !gSpriteGeometry(*spriteRenderer, size, boundsMin))
    {
        SetSizeDelta(Vector2f(1.0f, 1.0f));
        return;
    }
    SetSizeDelta(size);
    // The pivot is the sprite's origin as a fraction of its size: a lower corner of (-0.5, -1) and
    // a size of (2, 4) give (0.25, 0.25). A zero width or height would divide by zero, so the
    // pivot is then kept.
    if (size.x != 0.0f && size.y != 0.0f)
        SetPivot(Vector2f(-boundsMin.x / size.x, -boundsMin.y / size.y));
}

void RectTransform::SetSpriteGeometryHook(SpriteGeometryHook hook)
{
    gSpriteGeometry = hook;
}

void RectTransform::AwakeAfterLoad(int mode)
{
    Transform::AwakeAfterLoad(mode);
    // m_Rect is not a transferred field, so it is worked out here from the loaded ones.
    UpdateRectAndNotify();
    SendReapplyDrivenProperties();
}

void RectTransform::Deactivate(int mode)
{
    Transform::Deactivate(mode);
    if (mode == Kyvex::kDeprecatedDeactivateToggleForLevelLoad)
    {
        MessageData none;
        SendMessageToHierarchy(kOnRectTransformRemoved, none);
    }
    SendReapplyDrivenProperties();
}

void RectTransform::SendReapplyDrivenProperties()
{
    if (gReapplyDrivenProperties && GetManagerContext().HasManager(kMonoManagerSlot))
        gReapplyDrivenProperties(*this);
}

void RectTransform::SetReapplyDrivenPropertiesHook(void (*hook)(RectTransform&))
{
    gReapplyDrivenProperties = hook;
}

void RectTransform::SetAndNotify(Vector2f& field, const Vector2f& value)
{
    // A step below the tolerance is dropped, not added up: the next value is again compared with
    // the old field.
    if (ApproximatelyEqual(field, value))
        return;
    field = value;
    UpdateRectAndNotify();
}

void RectTransform::SetAnchorMin(const Vector2f& value) { SetAndNotify(m_AnchorMin, value); }
void RectTransform::SetAnchorMax(const Vector2f& value) { SetAndNotify(m_AnchorMax, value); }
void RectTransform::SetAnchoredPosition(const Vector2f& value) { SetAndNotify(m_AnchoredPosition, value); }
void RectTransform::SetSizeDelta(const Vector2f& value) { SetAndNotify(m_SizeDelta, value); }
void RectTransform::SetPivot(const Vector2f& value) { SetAndNotify(m_Pivot, value); }

void RectTransform::ComputeRectInParentSpace(Rectf& outRect, Vector2f& outPivotPosition)
{
    RectTransform* parent = AsRectTransform(GetParent());
    // GetRect computes the parent's rectangle first if its cache is still all zero, which can
    // climb further up the hierarchy.
    Rectf p = parent ? parent->GetRect() : Rectf();
    Vector2f a0(p.x + p.width * m_AnchorMin.x, p.y + p.height * m_AnchorMin.y);
    Vector2f a1(p.x + p.width * m_AnchorMax.x, p.y + p.height * m_AnchorMax.y);
    // On the x axis, a parent from -100 with width 200, anchors 0.25 and 0.75, anchored position
    // 10, size delta 20 and pivot 0.5 give a0 = -50 and a1 = 50, so x = -50, width = 120 and the
    // pivot lies at 10.
    outRect.x = a0.x + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x;
    outRect.y = a0.y + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y;
    outRect.width = a1.x - a0.x + m_SizeDelta.x;
    outRect.height = a1.y - a0.y + m_SizeDelta.y;
    outPivotPosition = Vector2f(outRect.x + outRect.width * m_Pivot.x, outRect.y + outRect.height * m_Pivot.y);
}

int RectTransform::UpdateRect()
{
    Rectf rect;
    Vector2f pivot;
    ComputeRectInParentSpace(rect, pivot);
    int result = 0;
    const Vector3f& local = GetLocalPosition();
    if (pivot.x != local.x || pivot.y != local.y)
    {
        SetLocalPositionWithoutNotification(Vector3f(pivot.x, pivot.y, local.z));
        // The extra bit makes OnTransformChanged skip this move, which comes from the anchored
        // position already. The local z is not part of the layout and is kept.
        SendTransformChanged(kPositionChanged | kLayoutIgnoredChange);
        result |= kLocalPositionChanged;
    }
    // Stored relative to the pivot, so that a mere move leaves it alone: x = -50 with the pivot at
    // 10 gives -60, and so does x = -45 with the pivot at 15. Children then need no update.
    Rectf cached(rect.x - pivot.x, rect.y - pivot.y, rect.width, rect.height);
    if (cached != m_Rect)
    {
        m_Rect = cached;
        result |= kRectChanged;
    }
    return result;
}

Rectf RectTransform::GetRect()
{
    // The result bits are dropped, so a rectangle first computed here sends no dimension message.
    // One that really is all zero is computed again at each call.
    if (m_Rect.x == 0.0f && m_Rect.y == 0.0f && m_Rect.width == 0.0f && m_Rect.height == 0.0f)
        UpdateRect();
    return m_Rect;
}

void RectTransform::UpdateChildren(Transform& transform)
{
    for (Transform* child : transform.GetChildren())
    {
        RectTransform* rectChild = AsRectTransform(child);
        // UpdateRect has already moved the child if needed; the walk goes deeper only where the
        // rectangle changed. A child with both anchors at 0.5 keeps its size when the parent
        // grows, so its own children are left out. Messages go out from the deepest level up.
        if (!rectChild || !(rectChild->UpdateRect() & kRectChanged))
            continue;
        UpdateChildren(*rectChild);
        SendDimensionsChanged(*rectChild);
    }
}

void RectTransform::UpdateRectAndNotify()
{
    if (!(UpdateRect() & kRectChanged))
        return;
    UpdateChildren(*this);
    SendDimensionsChanged(*this);
}

void RectTransform::OnTransformChanged(int mask)
{
    // After a parent change the anchored values win: the local position is recomputed from them,
    // not folded into them.
    if (mask & kParentChanged)
    {
        UpdateRectAndNotify();
        return;
    }
    if ((mask & (kPositionChanged | kLayoutIgnoredChange | kSiblingOrderChanged)) != kPositionChanged)
        return;
    Rectf rect;
    Vector2f pivot;
    ComputeRectInParentSpace(rect, pivot);
    const Vector3f& local = GetLocalPosition();
    // With the layout's pivot at 10 and an anchored position of 10, a move to local x = 17 adds 7
    // and gives 17. The recomputed pivot then meets the local position, so no further move
    // follows.
    SetAnchoredPosition(Vector2f(m_AnchoredPosition.x + local.x - pivot.x, m_AnchoredPosition.y + local.y - pivot.y));
}

void RectTransform::GetRectAndPosition(Vector3f& outPosition, Rectf& outRect)
{
    outRect = GetRect();
    outPosition = GetPosition();
}

// Expects the pair GetRectAndPosition gave before the parent changed. The fields are changed
// directly, so neither the tolerance nor a notification for each field comes in between.
void RectTransform::KeepWorldRectAfterReparent(const Vector3f& position, const Rectf& rect)
{
    UpdateRect();
    // The rectangle now follows the new parent; the size delta takes up the difference. An old
    // width of 120 against a new one of 150 lowers it by 30.
    m_SizeDelta.x += rect.width - m_Rect.width;
    m_SizeDelta.y += rect.height - m_Rect.height;
    UpdateRect();
    Vector3f d = position - GetPosition();
    Matrix4x4f m = GetParent() ? GetParent()->GetWorldToLocalMatrix() : GetWorldToLocalMatrix();
    // The offset is a difference of two world positions, so only the matrix's 3 x 3 part applies,
    // without its translation.
    m_AnchoredPosition.x += m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
    m_AnchoredPosition.y += m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
    UpdateRectAndNotify();
}

void RectTransform::DidCopyMergedValues(const Transform& from)
{
    // Of the source only the local x and y are taken; anchors, size delta and pivot keep their
    // values, and the rectangle is not recomputed here.
    m_AnchoredPosition = Vector2f(from.GetLocalPosition().x, from.GetLocalPosition().y);
}

template<class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    Transform::Transfer(transfer);
    // A remap pass is about object references, and the five fields below hold none.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_AnchorMin, "m_AnchorMin");
    transfer.Transfer(m_AnchorMax, "m_AnchorMax");
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
    transfer.Transfer(m_SizeDelta, "m_SizeDelta");
    transfer.Transfer(m_Pivot, "m_Pivot");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(RectTransform)

void RectTransform::RegisterClass()
{
    RegisterClassAfterBase<RectTransform, Transform>("RectTransform", false);
}

void RectTransform::InitializeClass()
{
    // Older data stored the anchored position under its former name.
    RegisterFieldRename("RectTransform", "m_Position", "m_AnchoredPosition");
    RegisterMessageCallback(
        kClassID, kOnTransformChanged,
        [](Object* receiver, int, MessageData& data) {
            // The message's integer is the mask of change bits. The cast relies on the callback
            // being registered under this class's ID.
            static_cast<RectTransform*>(receiver)->OnTransformChanged(data.data.intValue);
        },
        kOnTransformChanged.parameterType);
}
}
