#include "Runtime/Player/Transform/Transform.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Player/Transform/RectTransform.h"

namespace
{
const float kScaleTolerance = 1e-4f;
const float kMinimumRotationLength = 1e-5f;
const float kMinimumScale = 1e-5f;

Quaternionf Inverse(const Quaternionf& q)
{
    return Conjugate(q) * (1.0f / Dot(q, q));
}

float ReciprocalOrZero(float value)
{
    return std::fabs(value) < kMinimumScale ? 0.0f : 1.0f / value;
}

Vector3f ReciprocalScale(const Vector3f& scale)
{
    return Vector3f(ReciprocalOrZero(scale.x), ReciprocalOrZero(scale.y), ReciprocalOrZero(scale.z));
}

void SendToGameObject(Transform& transform, const MessageIdentifier& message)
{
    if (Kyvex::GameObject* gameObject = transform.GetGameObject())
    {
        MessageData none;
        gameObject->SendMessage(message, none);
    }
}

Transform& AsTransform(Kyvex::Component& component)
{
    return static_cast<Transform&>(component);
}
}

void Transform::RegisterClass()
{
    RegisterClassAfterBase<Transform, Kyvex::Component>("Transform", false);
}

void Transform::InitializeClass()
{
    HierarchyServices hierarchy;
    hierarchy.getParent = [](Kyvex::Component& transform) -> Kyvex::Component* {
        return AsTransform(transform).GetParent();
    };
    hierarchy.getChildCount = [](Kyvex::Component& transform) { return AsTransform(transform).GetChildrenCount(); };
    hierarchy.getChild = [](Kyvex::Component& transform, int index) -> Kyvex::Component* {
        return &AsTransform(transform).GetChild(index);
    };
    hierarchy.mergeTransform = [](Kyvex::Component& from, Kyvex::Component& into, bool copyValues) {
        MergeTransform(AsTransform(from), AsTransform(into), copyValues);
    };
    hierarchy.placeClone = [](Kyvex::Component& source, Kyvex::Component& clone, Kyvex::Component* cloneParent) {
        Transform& cloneTransform = AsTransform(clone);
        cloneTransform.CopyLocalTRS(AsTransform(source));
        if (!cloneParent)
            return;
        Transform& parent = AsTransform(*cloneParent);
        parent.m_Children.push_back(&cloneTransform);
        cloneTransform.m_Father = &parent;
    };
    hierarchy.setWorldPose = [](Kyvex::Component& transform, const Vector3f& position, const Quaternionf& rotation) {
        AsTransform(transform).SetPosition(position);
        AsTransform(transform).SetRotationSafe(rotation);
    };
    SetHierarchyServices(hierarchy);
}

void RegisterTransformClasses()
{
    RegisterClassCallbacks(kClassID_Transform, Transform::RegisterClass, Transform::InitializeClass, nullptr, nullptr);
    RegisterClassCallbacks(kClassID_RectTransform, UI::RectTransform::RegisterClass, UI::RectTransform::InitializeClass,
                           nullptr, nullptr);
}

// Local values, then (except for copies in memory) the hierarchy links.
template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Kyvex::Component::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation");
    transfer.Transfer(m_LocalPosition, "m_LocalPosition");
    transfer.Transfer(m_LocalScale, "m_LocalScale");
    if (!(transfer.GetFlags() & kPerformCopy))
    {
        TransferObjectPointerList(transfer, m_Children, "m_Children", kOwnerReferenceMetaFlags);
        TransferObjectPointer(transfer, m_Father, "m_Father", kNoTransferFlags);
    }
    if (transfer.IsReading())
        UpdateScaleType();
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Transform)

Transform::Transform(MemLabelIdentifier label, int mode)
    : Kyvex::Component(label, mode)
{
}

Transform::~Transform() = default;

void Transform::AwakeAfterLoad(int mode)
{
    Kyvex::Component::AwakeAfterLoad(mode);
    if (mode != kDidLoadFromCode)
        return;
    UpdateScaleType();
    SendTransformChanged(kAwakeFromCodeChanged);
}

void Transform::ResetToDefaults()
{
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f::one;
    UpdateScaleType();
    if (GetGameObject())
        SendTransformChanged(kTransformResetChanged);
}

unsigned Transform::GetSupportedMessages()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    return gameObject && gameObject->CanHandleMessage(kOnTransformChanged) ? unsigned(Kyvex::kTransformChangedListener) : 0u;
}

void Transform::SupportedMessagesDidChange(unsigned mask)
{
    m_HasTransformChangedListener = (mask & Kyvex::kTransformChangedListener) != 0;
}

// Local values.

void Transform::SetLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    SendTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    m_LocalRotation = rotation;
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    UpdateScaleType();
    SendTransformChanged(kTransformResetChanged);
}

void Transform::CopyLocalTRS(const Transform& source)
{
    m_LocalRotation = source.m_LocalRotation;
    m_LocalPosition = source.m_LocalPosition;
    m_LocalScale = source.m_LocalScale;
    m_ScaleType = source.m_ScaleType;
}

void Transform::UpdateScaleType()
{
    const Vector3f& s = m_LocalScale;
    bool uniform = std::fabs(s.x - s.y) <= kScaleTolerance && std::fabs(s.y - s.z) <= kScaleTolerance;
    if (uniform && std::fabs(s.x - 1.0f) <= kScaleTolerance)
        m_ScaleType = kNoScaleTransform;
    else if (uniform)
        m_ScaleType = s.x < 0.0f ? int(kOddNegativeScaleTransform) : int(kUniformScaleTransform);
    else
        m_ScaleType = s.x * s.y * s.z < 0.0f ? int(kOddNegativeScaleTransform) : int(kNonUniformScaleTransform);
}

// World values.

Vector3f Transform::TransformPoint(const Vector3f& localPoint) const
{
    Vector3f inParent = m_LocalPosition + RotateVectorByQuat(m_LocalRotation, Scale(m_LocalScale, localPoint));
    return m_Father ? m_Father->TransformPoint(inParent) : inParent;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& worldPoint) const
{
    Vector3f inParent = m_Father ? m_Father->InverseTransformPoint(worldPoint) : worldPoint;
    Vector3f unrotated = RotateVectorByQuat(Inverse(m_LocalRotation), inParent - m_LocalPosition);
    return Scale(ReciprocalScale(m_LocalScale), unrotated);
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f local;
    local.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    return m_Father ? m_Father->GetLocalToWorldMatrix() * local : local;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f inverseScale, inverseTR;
    inverseScale.SetScale(ReciprocalScale(m_LocalScale));
    inverseTR.SetTRInverse(m_LocalPosition, m_LocalRotation);
    Matrix4x4f local = inverseScale * inverseTR;
    return m_Father ? local * m_Father->GetWorldToLocalMatrix() : local;
}

Vector3f Transform::GetPosition() const
{
    return m_Father ? m_Father->TransformPoint(m_LocalPosition) : m_LocalPosition;
}

void Transform::SetPosition(const Vector3f& position)
{
    SetLocalPosition(m_Father ? m_Father->InverseTransformPoint(position) : position);
}

Quaternionf Transform::GetRotation() const
{
    return m_Father ? m_Father->GetRotation() * m_LocalRotation : m_LocalRotation;
}

void Transform::SetRotationSafe(const Quaternionf& rotation)
{
    Quaternionf local = m_Father ? Inverse(m_Father->GetRotation()) * rotation : rotation;
    float length = Magnitude(local);
    SetLocalRotation(length < kMinimumRotationLength ? Quaternionf::identity() : local * (1.0f / length));
}

Vector3f Transform::GetLossyScale() const
{
    return m_Father ? Scale(m_Father->GetLossyScale(), m_LocalScale) : m_LocalScale;
}

void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    m_LocalPosition = m_Father ? m_Father->InverseTransformPoint(position) : position;
    m_LocalRotation = m_Father ? Inverse(m_Father->GetRotation()) * rotation : rotation;
}

// Hierarchy.

bool Transform::SetParent(Transform* parent, int options)
{
    if (parent == m_Father)
        return true;
    Kyvex::GameObject* gameObject = GetGameObject();
    Kyvex::GameObject* newParentObject = parent ? parent->GetGameObject() : nullptr;
    Kyvex::GameObject* oldParentObject = m_Father ? m_Father->GetGameObject() : nullptr;
    if ((gameObject && gameObject->IsBeingDestroyed()) || (newParentObject && newParentObject->IsBeingDestroyed()))
        return false;
    if ((oldParentObject && oldParentObject->IsActivating()) || (newParentObject && newParentObject->IsActivating()))
    {
        ObjectLogError("Cannot change GameObject hierarchy while activating or deactivating the parent.", GetInstanceID());
        return false;
    }
    if (parent && parent->IsChildOf(*this))
        return false;

    MessageData none;
    SendMessageToHierarchy(kOnBeforeTransformParentChanged, none);

    // A layout rectangle keeps its world size and place too when the world
    // pose is kept; what it was is read before the parent changes.
    auto* rectTransform = IsDerivedFromClassID(kClassID_RectTransform) ? static_cast<UI::RectTransform*>(this) : nullptr;
    Vector3f rectPosition;
    Rectf rect;
    if (rectTransform)
        rectTransform->GetRectAndPosition(rectPosition, rect);

    bool keepWorldPose = (options & kWorldPositionStays) != 0;
    Vector3f worldPosition = GetPosition();
    Quaternionf worldRotation = GetRotation();
    Vector3f worldScale = GetLossyScale();

    Transform* oldParent = m_Father;
    if (oldParent)
        oldParent->RemoveChild(this);
    if (parent)
        parent->m_Children.push_back(this);
    m_Father = parent;

    unsigned mask = kReparentKeepLocalChanged;
    if (keepWorldPose)
    {
        SetPositionAndRotationWithoutNotification(worldPosition, worldRotation);
        m_LocalScale = parent ? Scale(worldScale, ReciprocalScale(parent->GetLossyScale())) : worldScale;
        UpdateScaleType();
        if (rectTransform)
            rectTransform->KeepWorldRectAfterReparent(rectPosition, rect);
        mask = kParentChanged;
    }
    SendTransformChanged(mask);

    if (oldParent)
        SendToGameObject(*oldParent, kOnTransformChildrenChanged);
    if (parent)
        SendToGameObject(*parent, kOnTransformChildrenChanged);
    return true;
}

void Transform::RemoveFromParent()
{
    if (!m_Father)
        return;
    MessageData none;
    if (GetGameObject())
        SendMessageToHierarchy(kOnBeforeTransformParentChanged, none);
    TransformList& siblings = m_Father->m_Children;
    if (!siblings.empty() && siblings.back() == this)
        siblings.pop_back();
    else
        m_Father->RemoveChild(this);
    if (GetGameObject())
    {
        SendTransformChanged(kParentChanged);
        SendToGameObject(*m_Father, kOnTransformChildrenChanged);
    }
}

void Transform::SetSiblingIndex(int index, bool notify)
{
    if (!m_Father)
        return;
    TransformList& siblings = m_Father->m_Children;
    size_t count = siblings.size();
    if (size_t(index) < count && siblings[size_t(index)] == this)
        return;
    size_t target = size_t(index) <= count - 1 ? size_t(index) : count - 1;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    siblings.insert(siblings.begin() + target, this);
    if (notify)
        SendTransformChanged(kSiblingOrderChanged);
}

void Transform::RemoveChild(Transform* child)
{
    auto found = std::find(m_Children.begin(), m_Children.end(), child);
    if (found != m_Children.end())
        m_Children.erase(found);
}

Transform& Transform::GetRoot()
{
    Transform* root = this;
    while (root->m_Father)
        root = root->m_Father;
    return *root;
}

bool Transform::IsChildOf(const Transform& ancestor) const
{
    for (const Transform* t = this; t; t = t->m_Father)
    {
        if (t == &ancestor)
            return true;
    }
    return false;
}

int Transform::GetHierarchyDepth() const
{
    int depth = 0;
    for (const Transform* t = m_Father; t; t = t->m_Father)
        ++depth;
    return depth;
}

// Notification.

void Transform::SendTransformChanged(unsigned mask)
{
    unsigned combined = m_PendingChanges | mask;
    unsigned childMask = combined | kChangedThroughAncestor | kPositionChanged;
    // A transform with changes of its own was not changed only through an ancestor.
    unsigned delivered = m_PendingChanges != 0 ? combined & ~unsigned(kChangedThroughAncestor) : combined;
    m_PendingChanges = 0;

    Kyvex::GameObject* gameObject = GetGameObject();
    if (gameObject && (m_HasTransformChangedListener || (delivered & kParentChanged)))
    {
        if (m_HasTransformChangedListener)
        {
            MessageData data = MessageData::Int(int(delivered));
            gameObject->SendMessage(kOnTransformChanged, data);
        }
        if (delivered & (kParentChanged | kSiblingOrderChanged))
        {
            gameObject->ReapplyActiveStateIfCached();
            MessageData none;
            gameObject->SendMessage(kOnTransformParentChanged, none);
        }
    }
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->SendTransformChanged(childMask);
}

void Transform::SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data)
{
    if (Kyvex::GameObject* gameObject = GetGameObject())
        gameObject->SendMessage(message, data);
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->SendMessageToHierarchy(message, data);
}

void Transform::MergeTransform(Transform& from, Transform& into, bool copyValues)
{
    into.m_HasTransformChangedListener = from.m_HasTransformChangedListener;
    if (Transform* parent = from.m_Father)
    {
        from.m_Father = nullptr;
        auto slot = std::find(parent->m_Children.begin(), parent->m_Children.end(), &from);
        if (into.m_Father == nullptr && slot != parent->m_Children.end())
        {
            *slot = &into;
            into.m_Father = parent;
        }
        else
        {
            parent->RemoveChild(&from);
        }
    }
    for (Transform* child : from.m_Children)
    {
        if (std::find(into.m_Children.begin(), into.m_Children.end(), child) != into.m_Children.end())
            continue;
        into.m_Children.push_back(child);
        child->m_Father = &into;
    }
    from.m_Children.clear();

    if (copyValues)
    {
        into.CopyLocalTRS(from);
        into.DidCopyMergedValues(from);
        into.AddPendingChanges(kTransformResetChanged);
        into.UpdateScaleType();
    }
}
