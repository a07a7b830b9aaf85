#pragma once
// GameObject: the scene object, a named container of components with a
// layer, a tag and an active flag. Its first component is always its
// hierarchy component (a Transform, class 4, or a RectTransform, 224); the
// hierarchy of game objects is the hierarchy of their Transforms.
//
// The game object does not own its components (the destroy code frees them)
// but owns its component array and name. Active game objects are linked into
// one of two global lists (tagged / untagged) that searches walk.
// Threading: main thread only; nothing here locks.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Objects/Component.h"
#include "Runtime/Foundation/Containers/InPlaceArray.h"
#include "Runtime/Objects/ListNode.h"

class GenerateIDFunctor;
class ObjectAwakeQueue;

namespace Kyvex
{
// Supported-messages mask bits a component may report.
enum SupportedMessageBits : unsigned
{
    kHasCollisionStay = 0x1,
    kHasCollisionEnterExit = 0x2,
    kTransformChangedListener = 0x8,
    kHasOnWillRenderObject = 0x10,
    kHasNavMeshObstacle = 0x20,
    kHasOnAnimatorMove = 0x40,
    kHasOnAnimatorIK = 0x80,
    kHasCollision2D = 0x100,
    kHasTriggerStay = 0x200,
};

// Modes of Deactivate / ApplyActiveState.
enum DeactivateOperation
{
    kNormalDeactivate = 0,
    kDeprecatedDeactivateToggleForLevelLoad = 1,
    kWillDestroyGameObjectDeactivate = 2,
};

class GameObject : public EditorExtension
{
public:
    static constexpr int kClassID = kClassID_GameObject;

    struct ComponentPair
    {
        int classID;           // the component's class ID
        Component* component;  // may be null in a broken stored list
        // The stored reference of an entry whose object could not be found
        // when the list was read (0 otherwise), so repair can name it.
        int unresolvedInstanceID = 0;
    };
    // The first four entries live inside the game object (most game objects
    // have no more); a longer list is allocated with the game object's own
    // memory label.
    typedef InPlaceArray<ComponentPair, 4> Container;

    // The active lists: tagged (tag != 0) and untagged game objects.
    enum ActiveList { kActiveTagged = 0, kActiveUntagged = 1 };

    GameObject(MemLabelIdentifier label, int mode);
    ~GameObject() override;

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override { m_Name = name; }
    void SetHideFlags(unsigned flags) override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS

    // Component list.
    int GetComponentCount() const { return int(m_Component.size()); }
    Component& GetComponentAtIndex(int index) const { return *m_Component[index].component; }
    int GetComponentClassIDAtIndex(int index) const { return m_Component[index].classID; }
    const Container& GetComponentContainer() const { return m_Component; }
    Component* QueryComponentExact(int classID) const;
    Component* QueryTransform() const;
    Component* QueryComponentOfClass(int classID) const;
    int CountComponentsOfClass(int classID) const;
    Component* QueryComponentOfAnyClass(int classID) const;
    int GetComponentIndex(const Component* component) const;
    template<class T> T* QueryComponent() const { return static_cast<T*>(QueryComponentOfClass(T::kClassID)); }

    void AddComponentInternal(Component* component);
    void AppendComponentRaw(Component* component);
    void RemoveComponentAtIndex(int index);
    void CopyGameObjectFields(GameObject& destination) const;
    // Reports every component's instance ID (0 for a missing one) to the
    // collector that unloads objects nothing references any more.
    void ReportComponentsToCollector(GenerateIDFunctor& collector) const;

    // Activation.
    // Active in the hierarchy (the cached answer when there is one).
    bool IsActive() const { return m_ActiveCache != kActiveNotComputed ? m_ActiveCache != 0 : ComputeIsActive(); }
    bool IsActiveUncached() const;    // own flag and every ancestor's, no cache
    // The cached answer into `active` when there is one (false: not known
    // yet). Writes nothing, so jobs may ask it of objects other jobs read.
    bool IsActiveCached(bool& active) const
    {
        active = m_ActiveCache != 0;
        return m_ActiveCache != kActiveNotComputed;
    }
    bool IsSelfActive() const { return m_IsActive; }
    void Activate();
    void Deactivate(int mode);
    void SetActive(bool active);
    // False when refused: a walk over this game object is under way.
    bool ApplyActiveState(int mode);
    void ReapplyActiveStateIfCached();
    void UpdateActiveListMembership();
    void MarkAsBeingDestroyed();
    bool IsBeingDestroyed() const { return m_IsDestroying; }
    bool IsActivating() const { return m_IsActivating; }

    // Layer, tag, messages.
    unsigned GetLayer() const { return m_Layer; }
    void SetLayer(unsigned layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);
    // Tells every component that handles the message, in component order;
    // `except`, when given, is not told (it made the change itself).
    void SendMessage(const MessageIdentifier& message, MessageData& data, const Component* except = nullptr);
    bool CanHandleMessage(const MessageIdentifier& message);
    unsigned GetSupportedMessages() const { return m_SupportedMessages; }
    void UpdateSupportedMessages();

    // Repair: keeps one Transform first in the list (see the .cpp).
    bool EnsureSingleTransform(bool preferPlainTransform, bool force);

    // The first node of an active list (null when empty) and the walk.
    static ListNode<GameObject>* GetFirstActive(ActiveList list);
    static ListNode<GameObject>* GetNextActive(ListNode<GameObject>* node);

    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

private:
    enum { kSerializedVersion = 4 };
    bool ComputeIsActive() const;
    template<class TransferFunction> void TransferComponentList(TransferFunction& transfer);
    bool BeginActiveStateChange();
    // Wakes into `queue` when the game object became active (queue is then
    // not null unless it has no components), else deactivates its
    // components when it became inactive.
    void FinishActiveStateChange(int mode, bool changed, bool active, ObjectAwakeQueue* queue);
    void RemoveComponentEntry(int index);
    bool NeedsNoRepair() const;
    void RepairDuplicateEntries();
    void RepairMissingComponents();
    void RepairBackReferences();
    void MergeAndDeleteTransform(int index, Component& into, bool copyValues);

    Container m_Component;
    unsigned m_Layer = 0;               // 0-31
    uint16_t m_Tag = 0;                 // tag number
    bool m_IsActive = false;            // own active flag
    mutable uint8_t m_ActiveCache = kActiveNotComputed;
    bool m_IsDestroying = false;
    bool m_IsActivating = false;
    unsigned m_SupportedMessages = 0;
    std::string m_Name;
    ListNode<GameObject> m_ActiveGONode;

    enum : uint8_t { kActiveNotComputed = 255 };
};

// Delivers a message to one component.
void SendMessageToComponent(Component& component, const MessageIdentifier& message, MessageData& data);
// The same for any object: delivered only when the receiver's class handles it.
void SendMessageToObject(Object& receiver, const MessageIdentifier& message, MessageData& data);
}
