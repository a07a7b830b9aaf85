#pragma once
// Transform: the hierarchy component every game object carries first. It
// places its game object by a local rotation, position and scale relative to
// the parent Transform, and keeps the ordered list of child Transforms.
// Changes are announced with a change mask (TransformChangeMask) to the game
// object's components (when one listens) and down the subtree.
//
// Invariants: every child in m_Children has m_Father pointing back and is
// listed once; the parent chain has no cycle. Stored hierarchies are brought
// back to these by the load repair (CheckConsistency) before anything wakes,
// and every walk up or down the hierarchy is iterative, so depth is bounded
// only by memory. A Transform does not own its children or parent: the
// destroy code unlinks and frees them.
// Threading: main thread only.

#include <array>
#include <string>
#include <vector>

#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Memory/STLAllocator.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Player/Transform/TransformMemory.h"

// Bits of the change mask of Transform::SendTransformChanged.
enum TransformChangeMask : unsigned
{
    kPositionChanged = 0x01,
    kRotationChanged = 0x02,
    kScaleChanged = 0x08,
    kAnimatePhysics = 0x10,
    kParentChanged = 0x20,
    kLayoutIgnoredChange = 0x40,
    kSiblingOrderChanged = 0x80,
    kChangedThroughAncestor = 0x100,

    kPositionAndRotationChanged = kPositionChanged | kRotationChanged,
    kTransformResetChanged = kPositionChanged | kRotationChanged | kScaleChanged,  // 11
    kReparentKeepLocalChanged = kTransformResetChanged | kParentChanged,           // 0x2b
    kAwakeFromCodeChanged = kTransformResetChanged | kLayoutIgnoredChange,         // 0x4b
};

// Classification of the local scale, with tolerance 1e-4: the values of
// TransformScaleType (Matrix4x4.h) and, for a mirroring scale, this one.
enum : int
{
    kOddNegativeScaleTransform = 6,
};

// Bits of a world matrix's TransformType (0: rotation and translation only).
enum TransformTypeBits : int
{
    kTransformTypeUniformScale = 0x1,
    kTransformTypeNonUniformScale = 0x2,
    kTransformTypeOddNegativeScale = 0x4,  // an odd number of mirroring scales
};

// Options of Transform::SetParent.
enum SetParentOption
{
    kWorldPositionStays = 1,
    kLocalPositionStays = 2,
};

// What setting a local pose and announcing it read and write, kept in the
// transform's record (TransformMemory.h) rather than in the object: the
// records of transforms made one after another share cache lines.
struct TransformPose
{
    Quaternionf localRotation;
    Vector3f localPosition;
    bool hasTransformChangedListener : 1 = false;
    // !children.empty(), kept here so that the walks pass a leaf without
    // reading its object.
    bool hasChildren : 1 = false;
    uint8_t pendingChanges = kTransformResetChanged;
    uint8_t scaleType = kNoScaleTransform;
    // The world-matrix cache's state, filled by const getters: 0 while
    // stale; once filled, kWorldCacheFilled with the cached matrix's
    // TransformType in the bits below it, so that a cached read answers
    // both from this byte.
    uint8_t worldCache = 0;
    static constexpr uint8_t kWorldCacheFilled = 0x80;
};
static_assert(sizeof(TransformPose) == TransformMemory::kRecordBytes);
static_assert((kTransformTypeUniformScale | kTransformTypeNonUniformScale | kTransformTypeOddNegativeScale) <
              TransformPose::kWorldCacheFilled);

class Transform : public Kyvex::Component
{
public:
    static constexpr int kClassID = kClassID_Transform;
    // Child lists come from the engine's small-block heap under the
    // Transforms' label, beside the Transforms they list (the frame's
    // hierarchy walks read them), not from the process heap.
    typedef std::vector<Transform*, stl_allocator<Transform*, kMemTransform>> TransformList;
    // Transforms live in memory of their own, which places their pose
    // records side by side (TransformMemory.h); so they are made only by
    // NewObject (the class registry's factories), never on the stack.
    struct ObjectMemory
    {
        static constexpr unsigned kSource = TransformMemory::kSource;
        static void* Allocate(size_t size) { return TransformMemory::Allocate(size); }
    };

    ~Transform() override;

    void AwakeAfterLoad(int mode) override;
    // Load repair: a Transform whose game object lists another one hands
    // its place in the hierarchy to that one (logged); otherwise non-finite
    // local values become 0, the rotation is normalised, a parent chain
    // that loops is cut (logged), the parent lists this transform, and the
    // child list keeps only loaded children that name this transform as
    // their parent, each once (logged).
    void CheckConsistency() override;
    void ResetToDefaults() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    // 0x8 when some component of the game object handles "OnTransformChanged".
    unsigned GetSupportedMessages() override;
    void SupportedMessagesDidChange(unsigned mask) override;

    // Local values. The setters announce a change; a value equal to the
    // current one (exactly) changes nothing and sends nothing.
    const Vector3f& GetLocalPosition() const { return Pose().localPosition; }
    const Quaternionf& GetLocalRotation() const { return Pose().localRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    // Normalised first; a rotation shorter than 1e-5 becomes the identity.
    void SetLocalRotationSafe(const Quaternionf& rotation);
    void SetLocalEulerAngles(const Vector3f& degrees);
    // Rotation normalised (1e-5 rule); nothing when all ten values are equal;
    // else one notification: 11 when the scale changed, 3 otherwise.
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // Sets local values without any message (cloning, merging).
    void CopyLocalTRS(const Transform& source);
    int GetScaleType() const { return Pose().scaleType; }
    void UpdateScaleType();
    // Change bits written without notification, sent with the next one.
    unsigned GetPendingChanges() const { return Pose().pendingChanges; }
    void AddPendingChanges(unsigned mask) { Pose().pendingChanges = uint8_t(Pose().pendingChanges | mask); }
    // Writes without a message, for writers of many transforms a frame
    // (animation): a value within 1e-5 of the current one (for a rotation,
    // of it or its negation) changes nothing; otherwise it is stored and its
    // bit joins the pending mask, announced by FlushPendingChanges.
    void SetLocalPositionDeferred(const Vector3f& position);
    void SetLocalRotationDeferred(const Quaternionf& rotation);
    void SetLocalScaleDeferred(const Vector3f& scale);
    // The same without the threshold, for writers whose values change most
    // frames: the value is stored as given and its bit joins the pending
    // mask (the scale is re-classified). Position and rotation are inline:
    // a pose writer calls them for every bone of every frame.
    void SetLocalPositionPending(const Vector3f& position)
    {
        Pose().localPosition = position;
        AddPendingChanges(kPositionChanged);
    }
    void SetLocalRotationPending(const Quaternionf& rotation)
    {
        Pose().localRotation = rotation;
        AddPendingChanges(kRotationChanged);
    }
    void SetLocalScalePending(const Vector3f& scale);
    // The memory a pose writer touches of this transform, for cache hints
    // (reads nothing): setting the pose writes the record, one cache line
    // (records are 32 bytes, 32-aligned); flushing from here, as from a
    // hierarchy's root, also reads the ends of the child list, on the
    // object's first line.
    struct PoseWriterLines
    {
        const void* record;
        const void* childListEnds;
    };
    PoseWriterLines GetPoseWriterLines() const { return {&Pose(), &m_Children}; }
    // This transform's record, for a pose writer that keeps it beside the
    // transform (it stays put for the transform's life) and sets the pose
    // through SetLocalPosePending without working the address out again.
    TransformPose& GetPoseRecord() const { return Pose(); }
    // SetLocalPositionPending then SetLocalRotationPending of the transform
    // whose record `pose` is.
    static void SetLocalPosePending(TransformPose& pose, const Vector3f& position, const Quaternionf& rotation)
    {
        pose.localPosition = position;
        pose.localRotation = rotation;
        pose.pendingChanges = uint8_t(pose.pendingChanges | kPositionChanged | kRotationChanged);
    }
    // Announces the pending changes of this subtree: a transform with
    // pending bits is notified with them (which covers its own subtree);
    // the walk goes deeper only below transforms without pending bits.
    void FlushPendingChanges();
    // FlushPendingChanges when it would send no message: no transform it
    // would notify listens for changes or has a parent or sibling-order
    // change pending, and `refuse` (when given) is false for every transform
    // below this one. False, with nothing changed, otherwise. Touches only
    // this subtree, so writers of disjoint hierarchies may call it on
    // workers while no hierarchy changes.
    bool FlushPendingChangesIfSilent(bool (*refuse)(const Transform&));

    // World values.
    Vector3f GetPosition() const;
    void SetPosition(const Vector3f& position);
    Quaternionf GetRotation() const;
    // Sets the world rotation; a rotation shorter than 1e-5 becomes identity.
    void SetRotationSafe(const Quaternionf& rotation);
    // Both world values in one walk up the chain.
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    // The same walk, also answering the chain's TransformType (for skinning).
    int GetPositionAndRotationWithTransformType(Vector3f& position, Quaternionf& rotation) const;
    // The world rotation-and-scale part: the parent's times this R.S.
    Matrix3x3f GetWorldRotationAndScale() const;
    // The world rotation-and-scale with the world rotation taken out; under a
    // rotated non-uniform parent it has off-diagonal (skew) elements.
    Matrix3x3f GetWorldScale() const;
    // The diagonal of GetWorldScale: the world scale as a vector, lossy
    // where the chain skews.
    Vector3f GetWorldScaleLossy() const;
    // Sets the local scale (no message) so that the world rotation-and-scale
    // matches `saved` along the diagonal; a singular parent gives (0, 0, 0).
    void RestoreWorldScale(const Matrix3x3f& saved);
    Matrix4x4f GetLocalToWorldMatrix() const;
    // Fills `out` from the world-matrix cache (rebuilt when stale) and
    // answers its TransformType: kTransformTypeUniformScale, kTransformTypeNonUniformScale
    // (which clears the uniform bit) and kTransformTypeOddNegativeScale for an odd
    // number of mirroring scales up the chain. Notifications invalidate the
    // cache; deferred writes do not (until FlushPendingChanges).
    int GetLocalToWorldMatrix(Matrix4x4f& out) const;
    // Marks the caches of this subtree stale.
    void InvalidateCacheRecursive();
    bool HasValidWorldMatrixCache() const { return Pose().worldCache != 0; }
    // The inverse of the local-to-world matrix; a scale component under 1e-5
    // inverts to 0.
    Matrix4x4f GetWorldToLocalMatrix() const;
    // Points: TransformPoint always applies the scales; the inverse (like
    // the matrices) ignores a scale of type 0, within 1e-4 of one.
    Vector3f TransformPoint(const Vector3f& localPoint) const;
    Vector3f InverseTransformPoint(const Vector3f& worldPoint) const;
    // Directions: the world rotation only, no scale.
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    // Sets the world rotation as given (not normalised).
    void SetRotation(const Quaternionf& rotation);
    // Store the local equivalent of a world value; the caller notifies.
    void SetPositionWithoutNotification(const Vector3f& position);
    void SetRotationWithoutNotification(const Quaternionf& rotation);
    // The caller re-classifies the scale (UpdateScaleType) and announces the change itself.
    void SetLocalScaleWithoutNotification(const Vector3f& scale) { m_LocalScale = scale; }
    // The position that puts `localPoint` of this transform on `worldPoint`,
    // and the setter that moves there.
    Vector3f CalculatePositionOfLocalPoint(const Vector3f& worldPoint, const Vector3f& localPoint) const;
    void SetPositionOfLocalPoint(const Vector3f& worldPoint, const Vector3f& localPoint);
    // T.R of the world position and rotation, and its inverse.
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    // The scale part of the world matrix (no translation); the identity
    // when the chain has no scale. Answers the TransformType.
    int GetWorldScaleMatrix(Matrix4x4f& out) const;
    // Sets the world pose (rotation normalised, a short one the identity)
    // and always announces it, with mask 3. `source`, when given, is the
    // component of this game object that made the change and already knows
    // it: it alone is not told; the other components and every descendant are.
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation,
                                const Kyvex::Component* source = nullptr);
    // As SetPositionAndRotation, for a caller that knows no component of
    // this game object would act on the change (the ones that listen are
    // the caller itself or silenced): they are not asked, and the game
    // object is not read unless a pending parent change needs it. Every
    // descendant is told as usual.
    void SetPositionAndRotationUnheard(const Vector3f& position, const Quaternionf& rotation);
    // Turns around a world axis by `angle` radians; an axis whose local
    // form has a squared length of 1e-5 or less changes nothing.
    void RotateAround(const Vector3f& worldAxis, float angle);

    // Hierarchy.
    Transform* GetParent() const { return m_Father; }
    int GetChildrenCount() const { return int(m_Children.size()); }
    // Whether the child list is non-empty, read from the flag byte beside
    // the pose rather than from the list.
    bool HasChildren() const { return Pose().hasChildren; }
    Transform& GetChild(int index) const { return *m_Children[index]; }
    const TransformList& GetChildren() const { return m_Children; }
    // Refuses (false) a parent inside its own subtree, a destroyed game
    // object, or a change during activation of the game objects involved.
    bool SetParent(Transform* parent, int options = kWorldPositionStays);
    // Unlinks from the parent on the way to destruction.
    void RemoveFromParent();
    void SetSiblingIndex(int index, bool notify);
    // The first entry of the child list equal to `child`, or the end.
    TransformList::iterator FindChildEntry(Transform* child);
    // Takes the first entry equal to `child` out of the child list without
    // messages; nothing when absent.
    void RemoveChildEntry(Transform* child);
    Transform& GetRoot();
    bool IsChildOf(const Transform& ancestor) const;
    int GetHierarchyDepth() const;
    // The game-object names from just below `root` down to this transform,
    // joined by "/"; empty for the root itself. When `root` is not an
    // ancestor the path starts at the topmost transform, included.
    std::string CalculateTransformPath(const Transform* root) const;

    // Announces a change of this transform and its subtree; `source` (a
    // component of this game object, or null) is not told.
    void SendTransformChanged(unsigned mask, const Kyvex::Component* source = nullptr);
    // Sends a message to this game object and every descendant's, depth first.
    void SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data);

    // `into` takes over `from`'s place in the hierarchy (repair of duplicates).
    static void MergeTransform(Transform& from, Transform& into, bool copyValues);

    static void RegisterClass();
    // Installs what the object model needs of the hierarchy.
    static void InitializeClass();

protected:
    Transform(MemLabelIdentifier label, int mode);
    template<class T, class... Args> friend T* ::NewObject(MemLabelIdentifier label, Args&&... args);

    // Hook for subclasses that keep layout data in step with merged values.
    virtual void DidCopyMergedValues(const Transform& from) {}
    // For subclasses that announce the change themselves, with their own mask.
    void SetLocalPositionWithoutNotification(const Vector3f& position) { Pose().localPosition = position; }

private:
    void SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f CalculateLocalMatrix() const;
    void RebuildWorldMatrixCaches() const;
    // GetLocalToWorldMatrix of a stale cache.
    [[gnu::noinline]] int GetRebuiltLocalToWorldMatrix(Matrix4x4f& out) const;
    // Fills this transform's cache alone from the product up to the first
    // valid cache above (or the root).
    void ComputeWorldMatrixIterative() const;
    int FinishTransformType(int accumulated) const;
    // The TransformType of a filled cache, and the record's note that the
    // cache is filled with a matrix of that type.
    int CachedTransformType() const { return Pose().worldCache & ~unsigned(TransformPose::kWorldCacheFilled); }
    void MarkWorldCacheFilled(int type) const { Pose().worldCache = uint8_t(TransformPose::kWorldCacheFilled | type); }
    // Ancestors rebuilt with a transform at most, beyond which the iterative product takes over.
    static constexpr int kMaxRebuiltAncestors = 30;
    bool NeedsNoRepair();
    bool MarkParentChainIfItEndsAtARoot();
    bool ListsEachChildOnce() const;
    // The ten floats of the local rotation, position and scale.
    std::array<float*, 10> LocalValueFields();
    bool YieldToListedTransform();
    void RepairLocalValues();
    void BreakParentCycle();
    void RepairChildList();
    // Announces a change to this transform alone; answers the mask for its children.
    // With tellGameObject false its components are not sent the message.
    unsigned NotifyTransformChanged(unsigned mask, const Kyvex::Component* source = nullptr, bool tellGameObject = true);
    // Calls visit(transform, inherited) on this transform and every
    // descendant, parents before children, in child order, without
    // recursion; what a visit answers is what its children inherit. Child
    // lists are re-read as the walk goes (visits may change them).
    template<class Visit> void ForEachInSubtree(unsigned inherited, Visit visit);
    // Calls visit(transform, notified) on this transform and every
    // descendant, `notified` telling whether FlushPendingChanges would notify
    // it (it, or an ancestor no higher than this one, has pending bits);
    // stops, answering false, at the first visit that answers false.
    // Children are visited where they are listed and only those with
    // children are queued, so the order is not the hierarchy's; visits must
    // not change child lists.
    template<class Visit> bool ForEachNotifiedByFlush(Visit visit);
    // Called after every change of m_Children.
    void NoteChildListChanged() { Pose().hasChildren = !m_Children.empty(); }

    // This transform's record, which holds its local rotation and
    // position, the pending and listener bits and the cache's validity.
    TransformPose& Pose() const { return *static_cast<TransformPose*>(TransformMemory::RecordOf(this)); }

    // First, so that a flush reads the child list's ends from the object's
    // first cache line.
    TransformList m_Children;
    Transform* m_Father = nullptr;
    Vector3f m_LocalScale{1.0f, 1.0f, 1.0f};
    // The read generation (see Transform.cpp) in which the parent chain above
    // this transform was found to end at a root; 0: never checked.
    unsigned m_ParentChainCheckedGeneration = 0;
    // The world-matrix cache (valid, with its TransformType, while the
    // record says so), on a cache line of its own.
    alignas(64) mutable Matrix4x4f m_CachedWorldMatrix;
};

// Registers the callbacks of Transform and RectTransform (part of
// RegisterAllClasses).
void RegisterTransformClasses();
