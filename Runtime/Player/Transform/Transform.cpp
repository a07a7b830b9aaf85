#include "Runtime/Player/Transform/Transform.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "Runtime/Foundation/Containers/InPlaceArray.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/HierarchyStructureVersion.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Player/Transform/QuietNotification.h"
#include "Runtime/Player/Transform/RectTransform.h"

namespace
{
const float kScaleTolerance = 1e-4f;
const float kMinimumRotationLength = 1e-5f;
const float kMinimumScale = 1e-5f;
const float kMinimumAxisSqrLength = 1e-5f;

// Raised whenever a stored parent link is read: a parent chain found to end
// at a root before may loop afterwards, so the marks of earlier checks stop
// counting. Within one load's repair pass it stays put, so each chain is
// walked once however deep the hierarchy is.
std::atomic<unsigned> gParentLinkReadGeneration{1};

const char kChildNotLoaded[] = "CheckConsistency: Transform child can't be loaded";
const char kChildHasAnotherParent[] = "CheckConsistency: Transform child has another parent";
const char kChildListedTwice[] =
    "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent";
const char kGameObjectHasAnotherTransform[] =
    "CheckConsistency: GameObject lists another Transform; the hierarchy moves to it";
const char kParentCycle[] = "CheckConsistency: Transform is its own ancestor; detached from its parent";

Quaternionf Inverse(const Quaternionf& q)
{
    return Conjugate(q) * (1.0f / Dot(q, q));
}

// Rotations shorter than 1e-5 become the identity.
Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    float length = Magnitude(q);
    return length < kMinimumRotationLength ? Quaternionf::identity() : q * (1.0f / length);
}

uint8_t ScaleTypeOf(const Vector3f& s)
{
    bool uniform = std::fabs(s.x - s.y) <= kScaleTolerance && std::fabs(s.y - s.z) <= kScaleTolerance;
    if (uniform && std::fabs(s.x - 1.0f) <= kScaleTolerance)
        return kNoScaleTransform;
    if (uniform)
        return s.x < 0.0f ? int(kOddNegativeScaleTransform) : int(kUniformScaleTransform);
    return s.x * s.y * s.z < 0.0f ? int(kOddNegativeScaleTransform) : int(kNonUniformScaleTransform);
}

// A scale of magnitude 1e-5 or less flattens its axis: it maps back to 0.
float ReciprocalOrZero(float value)
{
    return std::fabs(value) <= kMinimumScale ? 0.0f : 1.0f / value;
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
        Kyvex::NoteHierarchyStructureChange();
        parent.m_Children.push_back(&cloneTransform);
        parent.NoteChildListChanged();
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

namespace
{
// Type-tree meta flags of the stored fields: the local values are settings
// held as vectors; the parent link is a reference hidden in the editor that
// does not own its target (the child list does own its entries).
const UInt32 kLocalValueMetaFlags = 0x800 | kVectorNodeFlag;
const UInt32 kParentReferenceMetaFlags = 0x10000 | kHideInEditorMask;
}

// Local values, then (except for copies in memory) the hierarchy links.
template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Kyvex::Component::Transfer(transfer);
    transfer.Transfer(Pose().localRotation, "m_LocalRotation", kLocalValueMetaFlags);
    transfer.Transfer(Pose().localPosition, "m_LocalPosition", kLocalValueMetaFlags);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kLocalValueMetaFlags);
    if (!(transfer.GetFlags() & kPerformCopy))
    {
        TransferObjectPointerList(transfer, m_Children, "m_Children", kOwnerReferenceMetaFlags);
        NoteChildListChanged();
        Transform* fatherBefore = m_Father;
        TransferObjectPointer(transfer, m_Father, "m_Father", kParentReferenceMetaFlags);
        if (m_Father != fatherBefore)
            gParentLinkReadGeneration.fetch_add(1, std::memory_order_relaxed);
    }
    if (transfer.IsReading())
    {
        Kyvex::NoteHierarchyStructureChange();
        UpdateScaleType();
        Pose().worldCache = 0;
    }
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Transform)

static_assert(sizeof(Transform) <= TransformMemory::kSlotBytes && sizeof(UI::RectTransform) <= TransformMemory::kSlotBytes);

Transform::Transform(MemLabelIdentifier label, int mode)
    : Kyvex::Component(label, mode)
{
    new (&Pose()) TransformPose{};
}

Transform::~Transform() = default;

void Transform::AwakeAfterLoad(int mode)
{
    Kyvex::Component::AwakeAfterLoad(mode);
    if (mode != kDidLoadFromCode)
        return;
    InvalidateCacheRecursive();
    UpdateScaleType();
    SendTransformChanged(kAwakeFromCodeChanged);
}

void Transform::CheckConsistency()
{
    if (NeedsNoRepair())
        return;
    if (YieldToListedTransform())
        return;
    Kyvex::NoteHierarchyStructureChange();
    Kyvex::Component::CheckConsistency();
    RepairLocalValues();
    BreakParentCycle();
    if (m_Father && std::find(m_Father->m_Children.begin(), m_Father->m_Children.end(), this) == m_Father->m_Children.end())
    {
        m_Father->m_Children.push_back(this);
        m_Father->NoteChildListChanged();
    }
    RepairChildList();
}

// What a well-formed transform answers without writing anything but the
// parent-chain marks, so that the repair (which allocates for its cycle and
// child checks) can be passed over: each of the repair's steps in order has
// nothing to do. The game object lists this transform, the local values are
// finite with the rotation exactly as normalising leaves it and the scale
// type current, the parent chain ends at a root, the parent lists this
// transform, and every child is loaded, names this transform and is listed
// once.
bool Transform::NeedsNoRepair()
{
    for (const float* value : LocalValueFields())
    {
        if (!std::isfinite(*value))
            return false;
    }
    const Quaternionf normalized = NormalizedOrIdentity(Pose().localRotation);
    if (std::memcmp(&normalized, &Pose().localRotation, sizeof(Quaternionf)) != 0 || ScaleTypeOf(m_LocalScale) != Pose().scaleType)
        return false;
    if (!IsListedByItsGameObject() || !MarkParentChainIfItEndsAtARoot())
        return false;
    if (m_Father && std::find(m_Father->m_Children.begin(), m_Father->m_Children.end(), this) == m_Father->m_Children.end())
        return false;
    for (const Transform* child : m_Children)
    {
        if (!child || child->m_Father != this)
            return false;
    }
    return ListsEachChildOnce();
}

// Walks up until a root or a chain already checked in this generation,
// watching for a loop (Brent's method: the walker meets a transform left
// behind at power-of-two distances only when the chain loops); marks the
// walked chain checked when it ends.
bool Transform::MarkParentChainIfItEndsAtARoot()
{
    const unsigned generation = gParentLinkReadGeneration.load(std::memory_order_relaxed);
    const Transform* left = this;
    size_t power = 1, steps = 0;
    Transform* t = this;
    while (t && t->m_ParentChainCheckedGeneration != generation)
    {
        t = t->m_Father;
        if (t == left)
            return false;
        if (++steps == power)
        {
            left = t;
            power *= 2;
            steps = 0;
        }
    }
    for (Transform* walked = this; walked != t; walked = walked->m_Father)
        walked->m_ParentChainCheckedGeneration = generation;
    return true;
}

std::array<float*, 10> Transform::LocalValueFields()
{
    return {&Pose().localRotation.x, &Pose().localRotation.y, &Pose().localRotation.z, &Pose().localRotation.w,
            &Pose().localPosition.x, &Pose().localPosition.y, &Pose().localPosition.z,
            &m_LocalScale.x,    &m_LocalScale.y,    &m_LocalScale.z};
}

bool Transform::ListsEachChildOnce() const
{
    const size_t kComparedPairwise = 16;
    if (m_Children.size() <= kComparedPairwise)
    {
        for (size_t i = 1; i < m_Children.size(); ++i)
        {
            if (std::find(m_Children.begin(), m_Children.begin() + i, m_Children[i]) != m_Children.begin() + i)
                return false;
        }
        return true;
    }
    TransformList sorted(m_Children);
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

// A Transform that names a game object which lists another Transform of its
// own (one the game object's repair added) is not added as a second one: the
// listed Transform takes over its place in the hierarchy and its children,
// and this one is left without game object or links.
bool Transform::YieldToListedTransform()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    if (!gameObject || gameObject->GetComponentIndex(this) >= 0)
        return false;
    Kyvex::Component* listed = gameObject->QueryTransform();
    if (!listed || listed->GetGameObject() != gameObject)
        return false;
    ObjectLogError(kGameObjectHasAnotherTransform, gameObject->GetInstanceID());
    MergeTransform(*this, AsTransform(*listed), false);
    SetGameObjectInternal(nullptr);
    return true;
}

void Transform::RepairLocalValues()
{
    for (float* value : LocalValueFields())
    {
        if (!std::isfinite(*value))
            *value = 0.0f;
    }
    Pose().localRotation = NormalizedOrIdentity(Pose().localRotation);
    UpdateScaleType();
}

// Walks up from this transform until a root or a chain already checked in
// this generation. A parent that is already on the walked path closes a
// loop: the transform pointing at it is detached, which makes it a root.
void Transform::BreakParentCycle()
{
    const unsigned generation = gParentLinkReadGeneration.load(std::memory_order_relaxed);
    std::vector<Transform*> path;
    std::unordered_set<Transform*> onPath;
    for (Transform* t = this; t && t->m_ParentChainCheckedGeneration != generation; t = t->m_Father)
    {
        path.push_back(t);
        onPath.insert(t);
        Transform* father = t->m_Father;
        if (father && onPath.count(father))
        {
            ObjectLogError(kParentCycle, t->GetInstanceID());
            TransformList& siblings = father->m_Children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), t), siblings.end());
            father->NoteChildListChanged();
            t->m_Father = nullptr;
            break;
        }
    }
    for (Transform* t : path)
        t->m_ParentChainCheckedGeneration = generation;
}

// One pass: unloaded children and children naming another parent leave the
// list; of a child listed several times the first entry stays.
void Transform::RepairChildList()
{
    std::unordered_map<Transform*, int> entries;
    for (Transform* child : m_Children)
        ++entries[child];
    TransformList kept;
    kept.reserve(m_Children.size());
    for (Transform* child : m_Children)
    {
        int& count = entries[child];
        if (!child)
        {
            ObjectLogError(kChildNotLoaded, GetInstanceID());
            continue;
        }
        if (count == 0)
            continue;  // a later entry of a child already kept
        if (child->m_Father != this)
        {
            ObjectLogError(kChildHasAnotherParent, child->GetInstanceID());
            count = 0;
            continue;
        }
        if (count > 1)
            ObjectLogError(kChildListedTwice, child->GetInstanceID());
        count = 0;
        kept.push_back(child);
    }
    m_Children.swap(kept);
    NoteChildListChanged();
}

void Transform::ResetToDefaults()
{
    Pose().localRotation = Quaternionf::identity();
    Pose().localPosition = Vector3f::zero;
    m_LocalScale = Vector3f::one;
    UpdateScaleType();
    Pose().worldCache = 0;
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
    Pose().hasTransformChangedListener = (mask & Kyvex::kTransformChangedListener) != 0;
}

// Local values.

void Transform::SetLocalPosition(const Vector3f& position)
{
    if (position == Pose().localPosition)
        return;
    Pose().localPosition = position;
    SendTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    if (rotation == Pose().localRotation)
        return;
    Pose().localRotation = rotation;
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    if (scale == m_LocalScale)
        return;
    m_LocalScale = scale;
    UpdateScaleType();
    SendTransformChanged(kTransformResetChanged);
}

void Transform::SetLocalRotationSafe(const Quaternionf& rotation)
{
    SetLocalRotation(NormalizedOrIdentity(rotation));
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    const float kDegreesToRadians = 0.017453294f;  // a unit in the last place above pi/180
    SetLocalRotationSafe(EulerToQuaternion(degrees * kDegreesToRadians));
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    const Quaternionf normalized = NormalizedOrIdentity(rotation);
    if (position == Pose().localPosition && normalized == Pose().localRotation && scale == m_LocalScale)
        return;
    Pose().localPosition = position;
    Pose().localRotation = normalized;
    const bool scaleChanged = !(scale == m_LocalScale);
    m_LocalScale = scale;
    UpdateScaleType();
    SendTransformChanged(scaleChanged ? unsigned(kTransformResetChanged) : unsigned(kPositionAndRotationChanged));
}

void Transform::CopyLocalTRS(const Transform& source)
{
    Pose().localRotation = source.Pose().localRotation;
    Pose().localPosition = source.Pose().localPosition;
    m_LocalScale = source.m_LocalScale;
    Pose().scaleType = source.Pose().scaleType;
}

namespace
{
const float kDeferredTolerance = 1e-5f;

bool WithinDeferredTolerance(const Vector3f& a, const Vector3f& b)
{
    return SqrMagnitude(a - b) <= kDeferredTolerance * kDeferredTolerance;
}

bool WithinDeferredTolerance(const Quaternionf& a, const Quaternionf& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z, dw = a.w - b.w;
    return dx * dx + dy * dy + dz * dz + dw * dw <= kDeferredTolerance * kDeferredTolerance;
}
}

void Transform::SetLocalPositionDeferred(const Vector3f& position)
{
    if (WithinDeferredTolerance(position, Pose().localPosition))
        return;
    Pose().localPosition = position;
    AddPendingChanges(kPositionChanged);
}

void Transform::SetLocalRotationDeferred(const Quaternionf& rotation)
{
    const Quaternionf negated(-rotation.x, -rotation.y, -rotation.z, -rotation.w);
    if (WithinDeferredTolerance(rotation, Pose().localRotation) || WithinDeferredTolerance(negated, Pose().localRotation))
        return;
    Pose().localRotation = rotation;
    AddPendingChanges(kRotationChanged);
}

void Transform::SetLocalScaleDeferred(const Vector3f& scale)
{
    if (WithinDeferredTolerance(scale, m_LocalScale))
        return;
    m_LocalScale = scale;
    AddPendingChanges(kScaleChanged);
    UpdateScaleType();
}

void Transform::SetLocalScalePending(const Vector3f& scale)
{
    m_LocalScale = scale;
    AddPendingChanges(kScaleChanged);
    UpdateScaleType();
}

void Transform::UpdateScaleType()
{
    Pose().scaleType = ScaleTypeOf(m_LocalScale);
}

// World values.

// The world values combine the local values up the parent chain; they are
// computed in loops, as hierarchies may be far deeper than the stack allows.

Vector3f Transform::TransformPoint(const Vector3f& localPoint) const
{
    Vector3f point = localPoint;
    for (const Transform* t = this; t; t = t->m_Father)
        point = t->Pose().localPosition + RotateVectorByQuat(t->Pose().localRotation, Scale(t->m_LocalScale, point));
    return point;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& worldPoint) const
{
    std::vector<const Transform*> chain;  // this transform, then its ancestors
    for (const Transform* t = this; t; t = t->m_Father)
        chain.push_back(t);
    Vector3f point = worldPoint;
    for (auto t = chain.rbegin(); t != chain.rend(); ++t)
    {
        // The conjugate, as the world-to-local matrix takes it, so that the
        // two agree for a local rotation stored without normalising.
        point = RotateVectorByQuat(Conjugate((*t)->Pose().localRotation), point - (*t)->Pose().localPosition);
        if ((*t)->Pose().scaleType != kNoScaleTransform)
            point = Scale(ReciprocalScale((*t)->m_LocalScale), point);
    }
    return point;
}

// T.R.S, or T.R when the scale is within tolerance of one: matrices ignore
// such a scale.
Matrix4x4f Transform::CalculateLocalMatrix() const
{
    Matrix4x4f local;
    if (Pose().scaleType == kNoScaleTransform)
        local.SetTR(Pose().localPosition, Pose().localRotation);
    else
        local.SetTRS(Pose().localPosition, Pose().localRotation, m_LocalScale);
    return local;
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f world;
    GetLocalToWorldMatrix(world);
    return world;
}

int Transform::GetLocalToWorldMatrix(Matrix4x4f& out) const
{
    // The cached read keeps nothing across a call, so it saves no registers.
    const unsigned cache = Pose().worldCache;
    if (cache == 0) [[unlikely]]
        return GetRebuiltLocalToWorldMatrix(out);
    out = m_CachedWorldMatrix;
    return int(cache & ~unsigned(TransformPose::kWorldCacheFilled));
}

int Transform::GetRebuiltLocalToWorldMatrix(Matrix4x4f& out) const
{
    RebuildWorldMatrixCaches();
    out = m_CachedWorldMatrix;
    return CachedTransformType();
}

// Rebuilds the stale caches of this transform and of up to 30 ancestors,
// top down; a longer stale chain is closed by the iterative product at the
// 31st ancestor, so the chain array stays fixed.
void Transform::RebuildWorldMatrixCaches() const
{
    const Transform* chain[kMaxRebuiltAncestors + 1];
    int count = 0;
    chain[count++] = this;
    const Transform* above = m_Father;
    for (; above && above->Pose().worldCache == 0 && count <= kMaxRebuiltAncestors; above = above->m_Father)
        chain[count++] = above;
    if (above && above->Pose().worldCache == 0)
        above->ComputeWorldMatrixIterative();

    int accumulated = 0;
    for (int i = count - 1; i >= 0; --i)
    {
        const Transform& t = *chain[i];
        const Matrix4x4f local = t.CalculateLocalMatrix();
        accumulated |= t.Pose().scaleType;
        if (t.m_Father)
        {
            t.m_CachedWorldMatrix = t.m_Father->m_CachedWorldMatrix * local;
            accumulated |= t.m_Father->CachedTransformType();
        }
        else
        {
            t.m_CachedWorldMatrix = local;
        }
        t.MarkWorldCacheFilled(t.FinishTransformType(accumulated));
    }
}

void Transform::ComputeWorldMatrixIterative() const
{
    if (Pose().worldCache != 0)
        return;
    Matrix4x4f world = CalculateLocalMatrix();
    int accumulated = Pose().scaleType;
    for (const Transform* t = m_Father; t; t = t->m_Father)
    {
        if (t->Pose().worldCache != 0)
        {
            world = t->m_CachedWorldMatrix * world;
            accumulated |= t->CachedTransformType();
            break;
        }
        world = t->CalculateLocalMatrix() * world;
        accumulated |= t->Pose().scaleType;
    }
    m_CachedWorldMatrix = world;
    MarkWorldCacheFilled(FinishTransformType(accumulated));
}

// The mirroring bit is the parity of the mirroring scales up the chain; a
// non-uniform scale anywhere makes the uniform bit moot.
int Transform::FinishTransformType(int type) const
{
    if (type & kTransformTypeOddNegativeScale)
    {
        type &= ~kTransformTypeOddNegativeScale;
        bool odd = false;
        for (const Transform* t = this; t; t = t->m_Father)
            odd ^= (t->Pose().scaleType & kTransformTypeOddNegativeScale) != 0;
        if (odd)
            type |= kTransformTypeOddNegativeScale;
    }
    if (type & kTransformTypeNonUniformScale)
        type &= ~kTransformTypeUniformScale;
    return type;
}

void Transform::InvalidateCacheRecursive()
{
    ForEachInSubtree(0, [](Transform& transform, unsigned) {
        transform.Pose().worldCache = 0;
        return 0u;
    });
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f result;
    bool first = true;
    for (const Transform* t = this; t; t = t->m_Father)
    {
        Matrix4x4f local;
        local.SetTRInverse(t->Pose().localPosition, t->Pose().localRotation);
        if (t->Pose().scaleType != kNoScaleTransform)
        {
            Matrix4x4f inverseScale;
            inverseScale.SetScale(ReciprocalScale(t->m_LocalScale));
            local = inverseScale * local;
        }
        result = first ? local : result * local;
        first = false;
    }
    return result;
}

Vector3f Transform::GetPosition() const
{
    return m_Father ? m_Father->TransformPoint(Pose().localPosition) : Pose().localPosition;
}

void Transform::SetPosition(const Vector3f& position)
{
    SetLocalPosition(m_Father ? m_Father->InverseTransformPoint(position) : position);
}

Quaternionf Transform::GetRotation() const
{
    Quaternionf rotation = Pose().localRotation;
    for (const Transform* t = m_Father; t; t = t->m_Father)
        rotation = t->Pose().localRotation * rotation;
    return rotation;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    GetPositionAndRotationWithTransformType(position, rotation);
}

// Scale bits combine by OR, the mirroring bit by parity.
int Transform::GetPositionAndRotationWithTransformType(Vector3f& position, Quaternionf& rotation) const
{
    position = Pose().localPosition;
    rotation = Pose().localRotation;
    int type = Pose().scaleType;
    for (const Transform* t = m_Father; t; t = t->m_Father)
    {
        position = t->Pose().localPosition + RotateVectorByQuat(t->Pose().localRotation, Scale(t->m_LocalScale, position));
        rotation = t->Pose().localRotation * rotation;
        type = ((type | t->Pose().scaleType) & ~kTransformTypeOddNegativeScale) |
               ((type ^ t->Pose().scaleType) & kTransformTypeOddNegativeScale);
    }
    if (type & kTransformTypeNonUniformScale)
        type &= ~kTransformTypeUniformScale;
    return type;
}

void Transform::SetRotationSafe(const Quaternionf& rotation)
{
    SetLocalRotation(NormalizedOrIdentity(m_Father ? Inverse(m_Father->GetRotation()) * rotation : rotation));
}

namespace
{
Matrix3x3f LocalRotationAndScale(const Quaternionf& rotation, const Vector3f& scale)
{
    Matrix3x3f r, s;
    QuaternionToMatrix3x3(rotation, r);
    s.SetScale(scale);
    return r * s;
}
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    Matrix3x3f world = LocalRotationAndScale(Pose().localRotation, m_LocalScale);
    for (const Transform* t = m_Father; t; t = t->m_Father)
        world = LocalRotationAndScale(t->Pose().localRotation, t->m_LocalScale) * world;
    return world;
}

void Transform::RestoreWorldScale(const Matrix3x3f& saved)
{
    m_LocalScale = Vector3f::one;
    Matrix3x3f inverse = GetWorldRotationAndScale();
    inverse.Invert();  // a singular matrix becomes zero, and so does the scale
    const Matrix3x3f local = inverse * saved;
    m_LocalScale = Vector3f(local.Get(0, 0), local.Get(1, 1), local.Get(2, 2));
    UpdateScaleType();
}

Matrix3x3f Transform::GetWorldScale() const
{
    Matrix3x3f inverseRotation;
    QuaternionToMatrix3x3(Conjugate(GetRotation()), inverseRotation);
    return inverseRotation * GetWorldRotationAndScale();
}

Vector3f Transform::GetWorldScaleLossy() const
{
    const Matrix3x3f scale = GetWorldScale();
    return Vector3f(scale[0], scale[4], scale[8]);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    SetLocalRotation(m_Father ? Inverse(m_Father->GetRotation()) * rotation : rotation);
}

void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    Pose().localPosition = m_Father ? m_Father->InverseTransformPoint(position) : position;
}

void Transform::SetRotationWithoutNotification(const Quaternionf& rotation)
{
    Pose().localRotation = m_Father ? Inverse(m_Father->GetRotation()) * rotation : rotation;
}

Vector3f Transform::CalculatePositionOfLocalPoint(const Vector3f& worldPoint, const Vector3f& localPoint) const
{
    return worldPoint - TransformPoint(localPoint) + GetPosition();
}

void Transform::SetPositionOfLocalPoint(const Vector3f& worldPoint, const Vector3f& localPoint)
{
    SetPosition(CalculatePositionOfLocalPoint(worldPoint, localPoint));
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Matrix4x4f m;
    m.SetTR(GetPosition(), GetRotation());
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Matrix4x4f m;
    m.SetTRInverse(GetPosition(), GetRotation());
    return m;
}

int Transform::GetWorldScaleMatrix(Matrix4x4f& out) const
{
    Matrix4x4f world;
    const int type = GetLocalToWorldMatrix(world);
    if ((type & (kTransformTypeUniformScale | kTransformTypeNonUniformScale)) == 0)
    {
        out.SetIdentity();
        return type;
    }
    out = GetWorldToLocalMatrixNoScale() * world;
    out.SetPosition(Vector3f::zero);
    return type;
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation, const Kyvex::Component* source)
{
    SetPositionWithoutNotification(position);
    Pose().localRotation = NormalizedOrIdentity(m_Father ? Inverse(m_Father->GetRotation()) * rotation : rotation);
    SendTransformChanged(kPositionAndRotationChanged, source);
}

void Transform::SetPositionAndRotationUnheard(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionWithoutNotification(position);
    Pose().localRotation = NormalizedOrIdentity(m_Father ? Inverse(m_Father->GetRotation()) * rotation : rotation);
    ForEachInSubtree(kPositionAndRotationChanged, [this](Transform& transform, unsigned inherited) {
        return transform.NotifyTransformChanged(inherited, nullptr, &transform != this);
    });
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

void Transform::RotateAround(const Vector3f& worldAxis, float angle)
{
    Vector3f axis = InverseTransformDirection(worldAxis);
    float sqrLength = SqrMagnitude(axis);
    if (sqrLength <= kMinimumAxisSqrLength)
        return;
    axis = axis * (1.0f / std::sqrt(sqrLength));
    const float s = std::sin(angle * 0.5f);
    const Quaternionf turned = Pose().localRotation * Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
    Pose().localRotation = turned * (1.0f / Magnitude(turned));
    SendTransformChanged(kRotationChanged);
}

void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionWithoutNotification(position);
    SetRotationWithoutNotification(rotation);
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
    Matrix3x3f worldRotationAndScale = GetWorldRotationAndScale();

    Transform* oldParent = m_Father;
    Kyvex::NoteHierarchyStructureChange();
    if (oldParent)
        oldParent->RemoveChildEntry(this);
    if (parent)
    {
        parent->m_Children.push_back(this);
        parent->NoteChildListChanged();
    }
    m_Father = parent;

    unsigned mask = kReparentKeepLocalChanged;
    if (keepWorldPose)
    {
        SetPositionAndRotationWithoutNotification(worldPosition, worldRotation);
        RestoreWorldScale(worldRotationAndScale);
        if (rectTransform)
            rectTransform->KeepWorldRectAfterReparent(rectPosition, rect);
        mask = kParentChanged;
    }
    SendTransformChanged(mask);

    if (oldParent)
        SendToGameObject(*oldParent, kOnTransformChildrenChanged);
    if (parent)
        SendToGameObject(*parent, kOnTransformChildrenChanged);
    InvalidateCacheRecursive();
    return true;
}

void Transform::RemoveFromParent()
{
    if (!m_Father)
        return;
    MessageData none;
    if (GetGameObject())
        SendMessageToHierarchy(kOnBeforeTransformParentChanged, none);
    Kyvex::NoteHierarchyStructureChange();
    TransformList& siblings = m_Father->m_Children;
    if (!siblings.empty() && siblings.back() == this)
    {
        siblings.pop_back();
        m_Father->NoteChildListChanged();
    }
    else
        m_Father->RemoveChildEntry(this);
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
    Kyvex::NoteHierarchyStructureChange();
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    siblings.insert(siblings.begin() + target, this);
    if (notify)
        SendTransformChanged(kSiblingOrderChanged);
}

Transform::TransformList::iterator Transform::FindChildEntry(Transform* child)
{
    return std::find(m_Children.begin(), m_Children.end(), child);
}

void Transform::RemoveChildEntry(Transform* child)
{
    auto found = FindChildEntry(child);
    if (found != m_Children.end())
    {
        Kyvex::NoteHierarchyStructureChange();
        m_Children.erase(found);
        NoteChildListChanged();
    }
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

std::string Transform::CalculateTransformPath(const Transform* root) const
{
    std::vector<const Transform*> chain;  // this transform, then up to below the root
    for (const Transform* t = this; t && t != root; t = t->m_Father)
        chain.push_back(t);
    std::string path;
    for (auto t = chain.rbegin(); t != chain.rend(); ++t)
    {
        if (t != chain.rbegin())
            path += '/';
        if (Kyvex::GameObject* gameObject = (*t)->GetGameObject())
            path += gameObject->GetName();
    }
    return path;
}

// Notification.

namespace transformwalk
{
// A walk's stack of pending entries, in the walk's own frame for the usual
// hierarchy: animated hierarchies are flushed every frame, so their walks
// allocate nothing.
template<class Entry>
using WalkStack = InPlaceArray<Entry, 64>;
} // namespace transformwalk

template<class Visit>
void Transform::ForEachInSubtree(unsigned inherited, Visit visit)
{
    unsigned forChildren = visit(*this, inherited);
    if (!Pose().hasChildren)
        return;
    struct Level
    {
        Transform* transform;
        size_t nextChild;
        unsigned forChildren;
    };
    transformwalk::WalkStack<Level> stack;
    stack.push_back(Level{this, 0, forChildren});
    while (!stack.empty())
    {
        Level& top = stack.back();
        if (top.nextChild >= top.transform->m_Children.size())
        {
            stack.pop_back();
            continue;
        }
        Transform* child = top.transform->m_Children[top.nextChild++];
        unsigned childValue = visit(*child, top.forChildren);
        // Read after the visit, which may change the child's list; a leaf's
        // list is not read at all.
        if (child->Pose().hasChildren)
            stack.push_back(Level{child, 0, childValue});
    }
}

void Transform::SendTransformChanged(unsigned mask, const Kyvex::Component* source)
{
    ForEachInSubtree(mask, [this, source](Transform& transform, unsigned inherited) {
        return transform.NotifyTransformChanged(inherited, &transform == this ? source : nullptr);
    });
}

unsigned Transform::NotifyTransformChanged(unsigned mask, const Kyvex::Component* source, bool tellGameObject)
{
    unsigned combined = Pose().pendingChanges | mask;
    unsigned childMask = combined | kChangedThroughAncestor | kPositionChanged;
    // A transform with changes of its own was not changed only through an ancestor.
    unsigned delivered = Pose().pendingChanges != 0 ? combined & ~unsigned(kChangedThroughAncestor) : combined;
    Pose().pendingChanges = 0;
    Pose().worldCache = 0;

    // The object is read only when there is something to tell it: a quiet
    // transform's flush stays on its pose's cache line.
    const bool tell = tellGameObject && Pose().hasTransformChangedListener;
    if (!tell && (delivered & kParentChanged) == 0)
        return childMask;
    Kyvex::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return childMask;
    if (tell)
    {
        MessageData data = MessageData::Int(int(delivered));
        gameObject->SendMessage(kOnTransformChanged, data, source);
    }
    if (delivered & (kParentChanged | kSiblingOrderChanged))
    {
        gameObject->ReapplyActiveStateIfCached();
        MessageData none;
        gameObject->SendMessage(kOnTransformParentChanged, none);
    }
    return childMask;
}

void Transform::FlushPendingChanges()
{
    transformwalk::WalkStack<Transform*> stack;
    stack.push_back(this);
    while (!stack.empty())
    {
        Transform* transform = stack.back();
        stack.pop_back();
        TransformPose& pose = transform->Pose();
        if (pose.pendingChanges != 0)
        {
            // Notifying a leaf that no one listens to, of changes without a
            // parent change, tells no game object (NotifyTransformChanged):
            // it is clearing the pending bits and the cache, done here
            // without a walk of its subtree (an animated bone's usual case).
            if (!pose.hasChildren && !pose.hasTransformChangedListener && (pose.pendingChanges & kParentChanged) == 0)
            {
                pose.pendingChanges = 0;
                pose.worldCache = 0;
            }
            else
            {
                transform->SendTransformChanged(pose.pendingChanges);
            }
            continue;
        }
        // Reversed, so that siblings are visited in order.
        if (transform->Pose().hasChildren)
            stack.append(transform->m_Children.rbegin(), transform->m_Children.rend());
    }
}

template<class Visit>
bool Transform::ForEachNotifiedByFlush(Visit visit)
{
    struct Level
    {
        Transform* transform;
        bool notified;
    };
    const bool told = Pose().pendingChanges != 0;
    if (!visit(*this, told))
        return false;
    if (!Pose().hasChildren)
        return true;
    transformwalk::WalkStack<Level> walk;
    walk.push_back({this, told});
    while (!walk.empty())
    {
        const Level level = walk.back();
        walk.pop_back();
        const TransformList& children = level.transform->m_Children;
        Transform* const* const end = children.data() + children.size();
        for (Transform* const* next = children.data(); next != end; ++next)
        {
            Transform& child = **next;
            const bool childTold = level.notified || child.Pose().pendingChanges != 0;
            if (!visit(child, childTold))
                return false;
            // Animated hierarchies are mostly leaves below one root.
            if (child.Pose().hasChildren) [[unlikely]]
                walk.push_back({&child, childTold});
        }
    }
    return true;
}

bool Transform::FlushPendingChangesIfSilent(bool (*refuse)(const Transform&))
{
    // When none of the transforms FlushPendingChanges would notify would be
    // sent a message, notifying them is clearing their pending bits and
    // world-matrix caches: one walk checks, reading only, and gathers the
    // records of the transforms it would notify; they are cleared once the
    // whole subtree has passed (each record's address is worked out once).
    // The records go into a local array whose count stays in a register
    // (each variant has its own, which no call can see); only a subtree
    // notifying more than the array holds is walked a second time to clear.
    auto flush = [this](auto refuses) {
        constexpr size_t kGatheredCapacity = 64;
        TransformPose* gathered[kGatheredCapacity];
        size_t notifiedCount = 0;
        const bool silent = ForEachNotifiedByFlush([&](const Transform& transform, bool notified) {
            if (&transform != this && refuses(transform))
                return false;
            if (!notified)
                return true;
            TransformPose& pose = transform.Pose();
            if (!quietnotification::IsQuiet(pose))
                return false;
            if (notifiedCount < kGatheredCapacity)
                gathered[notifiedCount] = &pose;
            ++notifiedCount;
            return true;
        });
        if (!silent)
            return false;
        if (notifiedCount <= kGatheredCapacity)
        {
            for (size_t i = 0; i < notifiedCount; ++i)
                quietnotification::Notify(*gathered[i]);
            return true;
        }
        // Whether a transform is notified is read before its own bits are
        // cleared, so this walk visits the ones the first one did.
        ForEachNotifiedByFlush([](const Transform& transform, bool notified) {
            if (notified)
                quietnotification::Notify(transform.Pose());
            return true;
        });
        return true;
    };
    if (refuse == nullptr)
        return flush([](const Transform&) { return false; });
    return flush(refuse);
}

void Transform::SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data)
{
    ForEachInSubtree(0, [&](Transform& transform, unsigned) {
        if (Kyvex::GameObject* gameObject = transform.GetGameObject())
            gameObject->SendMessage(message, data);
        return 0u;
    });
}

void Transform::MergeTransform(Transform& from, Transform& into, bool copyValues)
{
    into.Pose().hasTransformChangedListener = from.Pose().hasTransformChangedListener;
    Kyvex::NoteHierarchyStructureChange();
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
            parent->RemoveChildEntry(&from);
        }
    }
    for (Transform* child : from.m_Children)
    {
        if (std::find(into.m_Children.begin(), into.m_Children.end(), child) != into.m_Children.end())
            continue;
        into.m_Children.push_back(child);
        child->m_Father = &into;
    }
    into.NoteChildListChanged();
    from.m_Children.clear();
    from.NoteChildListChanged();

    if (copyValues)
    {
        into.CopyLocalTRS(from);
        into.DidCopyMergedValues(from);
        into.AddPendingChanges(kTransformResetChanged);
        into.UpdateScaleType();
    }
}
