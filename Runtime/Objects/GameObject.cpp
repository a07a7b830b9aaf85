#include "Runtime/Objects/GameObject.h"

#include <new>
#include <utility>

#include "Runtime/Foundation/Containers/InPlaceArray.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/HierarchyStructureVersion.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ObjectAwakeQueue.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"

namespace Kyvex
{
namespace
{
struct ActiveGameObjectLists
{
    List<GameObject> lists[2];  // indexed by GameObject::ActiveList
};
ActiveGameObjectLists* gActiveLists = nullptr;

// A game object's component list was read in, repaired or reordered: both
// what a component query answers and the hierarchy's shape may differ.
void NoteComponentListChange()
{
    BumpComponentLookupVersion();
    NoteHierarchyStructureChange();
}

bool IsTransformClass(int classID)
{
    return classID == kClassID_Transform || classID == kClassID_RectTransform;
}

// The instance ID an entry refers to: its component's, or the stored
// reference of a component that could not be found (0 for none).
int ReferencedInstanceID(const GameObject::ComponentPair& entry)
{
    return entry.component ? entry.component->GetInstanceID() : entry.unresolvedInstanceID;
}

// The game object of the parent Transform, null at a root.
GameObject* ParentGameObject(const GameObject& gameObject)
{
    const HierarchyServices& hierarchy = GetHierarchyServices();
    Component* transform = gameObject.QueryTransform();
    Component* parent = transform && hierarchy.getParent ? hierarchy.getParent(*transform) : nullptr;
    return parent ? parent->GetGameObject() : nullptr;
}

int ChildCount(Component* transform)
{
    const HierarchyServices& hierarchy = GetHierarchyServices();
    return transform && hierarchy.getChildCount ? hierarchy.getChildCount(*transform) : 0;
}

// The game object of the Transform's index-th child (null for none).
GameObject* ChildGameObject(Component& transform, int index)
{
    Component* child = GetHierarchyServices().getChild(transform, index);
    return child ? child->GetGameObject() : nullptr;
}

// The awake queue of one activation walk, made on first use: most walks
// (deactivations, game objects that have no components yet) wake nothing,
// and even an empty queue costs ten vectors to set up and tear down.
class LazyAwakeQueue
{
public:
    LazyAwakeQueue() = default;
    LazyAwakeQueue(const LazyAwakeQueue&) = delete;
    LazyAwakeQueue& operator=(const LazyAwakeQueue&) = delete;
    ~LazyAwakeQueue()
    {
        if (m_Queue)
            m_Queue->~ObjectAwakeQueue();
    }
    ObjectAwakeQueue& Get()
    {
        if (!m_Queue)
            m_Queue = new (m_Storage) ObjectAwakeQueue(kMemTempAlloc);
        return *m_Queue;
    }
    ObjectAwakeQueue* IfMade() const { return m_Queue; }

private:
    ObjectAwakeQueue* m_Queue = nullptr;
    alignas(ObjectAwakeQueue) unsigned char m_Storage[sizeof(ObjectAwakeQueue)];
};

// Hide flags given to a component that another game object claims.
const unsigned kOrphanedComponentHideFlags = 61;

// A Transform added where none was found, when the player layer has not
// installed its component rules.
Component* AddTransformDirectly(GameObject& gameObject, int classID)
{
    Object* created = Object::CreateByClassID(classID, 0, gameObject.GetMemoryLabel());
    if (!created)
        return nullptr;
    Component* component = static_cast<Component*>(created);
    component->ResetToDefaults();
    gameObject.AddComponentInternal(component);
    component->AwakeAfterLoad(kDidLoadFilledByCode);
    return component;
}
}

// One entry of the stored component list: the class ID and the reference.
struct StoredComponentEntry
{
    SInt32 classID = 0;
    PPtr<Component> component;

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(classID, "first");
        transfer.Transfer(component, "second");
    }
};

template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    transfer.SetVersion(kSerializedVersion);
    if (!(transfer.GetFlags() & kPerformCopy))
        TransferComponentList(transfer);
    transfer.Transfer(m_Layer, "m_Layer");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
    if (transfer.IsReading())
    {
        // Stored game objects of older versions did not keep the flag.
        if (transfer.IsVersionSmallerOrEqual(3) && IsPersistent())
            m_IsActive = true;
        m_ActiveCache = kActiveNotComputed;
        NoteHierarchyStructureChange();
    }
}

// The entries are transferred as references; an entry whose reference the
// transfer changed (a read, a remap that writes back) is resolved again.
template<class TransferFunction>
void GameObject::TransferComponentList(TransferFunction& transfer)
{
    std::vector<StoredComponentEntry> stored;
    stored.reserve(m_Component.size());
    for (const ComponentPair& entry : m_Component)
        stored.push_back(StoredComponentEntry{entry.classID, PPtr<Component>(entry.component)});
    const std::vector<StoredComponentEntry> before = stored;
    transfer.Transfer(stored, "m_Component", kOwnerReferenceMetaFlags);

    bool threaded = (transfer.GetFlags() & kLoadedByPersistentManager) != 0;
    Container components(GetMemoryLabel());
    components.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
    {
        ComponentPair entry = i < before.size() ? m_Component[i] : ComponentPair{0, nullptr};
        entry.classID = stored[i].classID;
        if (i >= before.size() || !(stored[i].component == before[i].component))
        {
            int instanceID = stored[i].component.GetInstanceID();
            Object* object = ResolveInstanceIDForRead(instanceID, threaded);
            entry.component = object && object->IsDerivedFromClassID(kClassID_Component) ? static_cast<Component*>(object) : nullptr;
            entry.unresolvedInstanceID = entry.component ? 0 : instanceID;
        }
        components.push_back(entry);
    }
    m_Component.swap(components);
    NoteComponentListChange();
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(GameObject)

void GameObject::RegisterClass()
{
    RegisterClassAfterBase<GameObject, EditorExtension>("GameObject", false);
}

void GameObject::InitializeClass()
{
    if (!gActiveLists)
        gActiveLists = new ActiveGameObjectLists();
}

void GameObject::CleanupClass()
{
    delete gActiveLists;
    gActiveLists = nullptr;
    CleanupMessageHandler();
}

GameObject::GameObject(MemLabelIdentifier label, int mode)
    : EditorExtension(label, mode), m_Component(label), m_ActiveGONode(this)
{
}

GameObject::~GameObject() = default;

void GameObject::AwakeAfterLoad(int mode)
{
    UpdateSupportedMessages();
    UpdateActiveListMembership();
}

void GameObject::ResetToDefaults()
{
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetHideFlags(unsigned flags)
{
    Object::SetHideFlags(flags);
    for (const ComponentPair& entry : m_Component)
    {
        if (entry.component)
            entry.component->SetHideFlags(flags);
    }
}

// Component list.

Component* GameObject::QueryComponentExact(int classID) const
{
    for (const ComponentPair& entry : m_Component)
    {
        if (entry.classID == classID)
            return entry.component;
    }
    return nullptr;
}

Component* GameObject::QueryTransform() const
{
    for (const ComponentPair& entry : m_Component)
    {
        if (IsTransformClass(entry.classID))
            return entry.component;
    }
    return nullptr;
}

Component* GameObject::QueryComponentOfClass(int classID) const
{
    for (const ComponentPair& entry : m_Component)
    {
        if (entry.classID == classID || IsDerivedFrom(entry.classID, classID))
            return entry.component;
    }
    return nullptr;
}

int GameObject::CountComponentsOfClass(int classID) const
{
    int count = 0;
    for (const ComponentPair& entry : m_Component)
        count += IsDerivedFrom(entry.classID, classID) ? 1 : 0;
    return count;
}

Component* GameObject::QueryComponentOfAnyClass(int classID) const
{
    std::vector<int> conflicting;
    if (GetComponentRuleServices().getConflictingClasses)
        GetComponentRuleServices().getConflictingClasses(classID, conflicting);
    for (const ComponentPair& entry : m_Component)
    {
        for (int candidate : conflicting)
        {
            if (IsDerivedFrom(entry.classID, candidate))
                return entry.component;
        }
    }
    return nullptr;
}

int GameObject::GetComponentIndex(const Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component == component)
            return int(i);
    }
    return -1;
}

void GameObject::AddComponentInternal(Component* component)
{
    AppendComponentRaw(component);
    component->SetHideFlags(GetHideFlags());
    component->AwakeAfterLoad(IsActive() ? kDidLoadActivated : kDidLoadFromCode);
    MessageData data = MessageData::ObjectOfClass(component, kClassID_Component);
    SendMessage(kOnDidAddComponent, data);
    UpdateSupportedMessages();
}

void GameObject::AppendComponentRaw(Component* component)
{
    m_Component.push_back(ComponentPair{component->GetCachedClassID(), component});
    component->SetGameObjectInternal(this);
    NoteHierarchyStructureChange();
}

void GameObject::RemoveComponentAtIndex(int index)
{
    Component* component = m_Component[index].component;
    RemoveComponentEntry(index);
    MessageData data = MessageData::ObjectOfClass(component, kClassID_Component);
    SendMessage(kOnDidRemoveComponent, data);
    UpdateSupportedMessages();
}

void GameObject::RemoveComponentEntry(int index)
{
    Component* component = m_Component[index].component;
    m_Component.erase(m_Component.begin() + index);
    NoteHierarchyStructureChange();
    if (component)
        component->SetGameObjectInternal(nullptr);
}

void GameObject::CopyGameObjectFields(GameObject& destination) const
{
    destination.m_Layer = m_Layer;
    destination.m_Tag = m_Tag;
    destination.m_IsActive = m_IsActive;
    destination.m_Name = m_Name;
    destination.m_ActiveCache = kActiveNotComputed;
    NoteHierarchyStructureChange();
}

void GameObject::ReportComponentsToCollector(GenerateIDFunctor& collector) const
{
    for (const ComponentPair& entry : m_Component)
        collector.GenerateInstanceID(entry.component ? entry.component->GetInstanceID() : 0, kNoTransferFlags);
}

// Activation.

// Walks up until an ancestor whose state is known, one that is itself off,
// or the root, then caches the answer in every game object passed on the
// way. A game object on the walk is marked active while the walk goes on,
// so a looping parent chain ends at it.
bool GameObject::ComputeIsActive() const
{
    // Up to the first game object whose state is known, then down the same
    // path again to cache the answer on every game object passed (a second
    // walk instead of a list of them: no allocation on this path). The
    // second walk counts the game objects passed, so it asks for no parent
    // past the last of them (a root's walk asks for none).
    bool active = true;
    size_t passed = 0;
    for (const GameObject* known = this; known; known = ParentGameObject(*known))
    {
        if (known->m_ActiveCache != kActiveNotComputed)
        {
            active = known->m_ActiveCache != 0;
            break;
        }
        if (!known->m_IsActive || known->IsPersistent())
        {
            known->m_ActiveCache = false;
            active = false;
            break;
        }
        known->m_ActiveCache = true;
        ++passed;
    }
    const GameObject* gameObject = this;
    for (size_t i = 0; i < passed; ++i)
    {
        gameObject->m_ActiveCache = active;
        if (i + 1 < passed)
            gameObject = ParentGameObject(*gameObject);
    }
    return active;
}

bool GameObject::IsActiveUncached() const
{
    for (const GameObject* gameObject = this; gameObject; gameObject = ParentGameObject(*gameObject))
    {
        if (!gameObject->m_IsActive)
            return false;
    }
    return true;
}

// A change refused because a walk over the game object is under way (a
// script switching it back on from its OnDisable) keeps the flag it had:
// otherwise the object would report itself active while staying inactive,
// and come on later at some unrelated parent toggle.
void GameObject::Activate()
{
    if (IsActive())
        return;
    const bool wasSelfActive = m_IsActive;
    m_IsActive = true;
    if (!ApplyActiveState(kNormalDeactivate))
        m_IsActive = wasSelfActive;
}

void GameObject::Deactivate(int mode)
{
    bool wasActive = IsActive();
    const bool wasSelfActive = m_IsActive;
    m_IsActive = false;
    if (wasActive && !ApplyActiveState(mode))
        m_IsActive = wasSelfActive;
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(kNormalDeactivate);
}

// Children are finished before their game object, so deactivation reaches
// the deepest components first. The walk keeps its own stack: hierarchies
// may be far deeper than the call stack allows. A game object without
// children (the usual leaf, or one still without a Transform) is the whole
// walk and needs no stack.
bool GameObject::ApplyActiveState(int mode)
{
    struct Level
    {
        GameObject* gameObject;
        Component* transform;
        int nextChild;
        bool changed;  // the state in the hierarchy changed
        bool active;   // the state in the hierarchy now
    };
    NoteHierarchyStructureChange();
    // Made when the first game object with components becomes active.
    LazyAwakeQueue queue;
    // False (and an error) when a walk over the game object is under way.
    const auto enter = [](GameObject& gameObject, Level& level) {
        if (gameObject.m_IsActivating)
        {
            ObjectLogError("GameObject is already being activated or deactivated.", gameObject.GetInstanceID());
            return false;
        }
        gameObject.m_IsActivating = true;
        // The walk reads the Transform at once (for the children) and the
        // other components when the state changes: fetch them together
        // rather than one cache miss after another.
        for (const ComponentPair& entry : gameObject.m_Component)
            __builtin_prefetch(entry.component);
        bool changed = gameObject.BeginActiveStateChange();
        level = Level{&gameObject, gameObject.QueryTransform(), 0, changed, gameObject.IsActive()};
        return true;
    };
    const auto finish = [mode, &queue](const Level& level) {
        const bool wakes = level.changed && level.active && !level.gameObject->m_Component.empty();
        level.gameObject->FinishActiveStateChange(mode, level.changed, level.active, wakes ? &queue.Get() : nullptr);
    };
    Level root;
    if (!enter(*this, root))
        return false;
    if (ChildCount(root.transform) == 0)
    {
        finish(root);
    }
    else
    {
        constexpr size_t kTypicalDepth = 16;
        // In place for the usual depths: a shallow hierarchy allocates nothing.
        InPlaceArray<Level, kTypicalDepth> stack;
        stack.push_back(root);
        while (!stack.empty())
        {
            Level& top = stack.back();
            if (top.nextChild < ChildCount(top.transform))
            {
                GameObject* child = ChildGameObject(*top.transform, top.nextChild++);
                Level level;
                if (child && enter(*child, level))
                    stack.push_back(level);
                continue;
            }
            Level finished = top;
            stack.pop_back();
            finish(finished);
        }
    }
    if (ObjectAwakeQueue* made = queue.IfMade())
        made->AwakeInBucketOrder(kDidLoadActivated);
    return true;
}

// Forgets the cached state; answers whether the state in the hierarchy changed.
bool GameObject::BeginActiveStateChange()
{
    if (m_ActiveCache == kActiveNotComputed)
        return true;
    bool wasActive = m_ActiveCache != 0;
    m_ActiveCache = kActiveNotComputed;
    return wasActive != IsActive();
}

// Wakes (into the queue) or deactivates the components when the state changed.
void GameObject::FinishActiveStateChange(int mode, bool changed, bool active, ObjectAwakeQueue* queue)
{
    if (changed)
    {
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* component = m_Component[i].component;
            if (!component)
                continue;
            if (active)
            {
                component->SetGameObjectInternal(this);
                queue->Add(*component);
            }
            else
            {
                component->Deactivate(mode);
            }
        }
        if (active)
            UpdateActiveListMembership();
        else
            m_ActiveGONode.RemoveFromList();
    }
    m_IsActivating = false;
}

// Only a state that actually changed is applied (to the whole subtree): a
// move that keeps the state changes nothing below either, and every
// descendant of a moved Transform is asked again, so walking each one's
// subtree would take time quadratic in the depth.
void GameObject::ReapplyActiveStateIfCached()
{
    if (m_ActiveCache == kActiveNotComputed)
        return;
    const uint8_t cached = m_ActiveCache;
    m_ActiveCache = kActiveNotComputed;
    const bool active = IsActive();
    if (active == (cached != 0))
        return;
    m_ActiveCache = cached;  // what ApplyActiveState compares the new state with
    ApplyActiveState(kNormalDeactivate);
}

void GameObject::UpdateActiveListMembership()
{
    m_ActiveGONode.RemoveFromList();
    if (gActiveLists && IsActive())
        gActiveLists->lists[m_Tag != 0 ? kActiveTagged : kActiveUntagged].push_back(m_ActiveGONode);
}

void GameObject::MarkAsBeingDestroyed()
{
    m_IsDestroying = true;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component)
            m_Component[i].component->WillDestroy();
    }
}

ListNode<GameObject>* GameObject::GetFirstActive(ActiveList list)
{
    return gActiveLists ? gActiveLists->lists[list].front() : nullptr;
}

ListNode<GameObject>* GameObject::GetNextActive(ListNode<GameObject>* node)
{
    ListNode<GameObject>* next = node->GetNext();
    return next->GetData() ? next : nullptr;  // the sentinel head has no owner
}

// Layer, tag and messages.

void GameObject::SetLayer(unsigned layer)
{
    if (layer >= 32)
    {
        ObjectLogError("A game object can only be in one layer. The layer needs to be in the range [0...31]",
                       GetInstanceID());
        return;
    }
    m_Layer = layer;
    MessageData none;
    SendMessage(kOnLayersChanged, none);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    if (m_ActiveGONode.IsInList())
        UpdateActiveListMembership();
}

namespace
{
// The first entry whose class has the message's bit, or the count when
// none has: for most messages no class of a game object has it, and a scan
// without a call in it keeps the row in registers.
[[gnu::always_inline]] inline size_t FirstEntryWithMessage(const GameObject::Container& components,
                                                           const MessageHandler::MessageRow& row)
{
    size_t i = 0;
    while (i < components.size() && !row.Has(components[i].classID))
        ++i;
    return i;
}

// SendMessage's deliveries from entry `first` on. The count is re-read each
// step: handlers may add or remove components.
__attribute__((noinline)) void DeliverFrom(const GameObject::Container& components, size_t first,
                                           const MessageHandler& handler, const MessageHandler::MessageRow& row,
                                           MessageData& data, const Component* except)
{
    for (size_t i = first; i < components.size(); ++i)
    {
        int classID = components[i].classID;
        Component* component = components[i].component;
        if (row.Has(classID) && component && component != except)
            handler.HandleMessage(component, classID, row.GetMessageID(), data);
    }
}
}

// The deliveries start, out of line, at the first component whose class
// has the message's bit.
void GameObject::SendMessage(const MessageIdentifier& message, MessageData& data, const Component* except)
{
    const MessageHandler& handler = GetMessageHandler();
    const MessageHandler::MessageRow row = handler.RowOf(message.messageID);
    const size_t first = FirstEntryWithMessage(m_Component, row);
    if (first < m_Component.size())
        DeliverFrom(m_Component, first, handler, row, data, except);
}

namespace
{
// Whether the component of an entry in [entry, end) will handle the
// message. Out of line: the usual scan meets no class with its bit.
__attribute__((noinline)) bool AnyEntryWillHandle(const MessageHandler& handler, const MessageHandler::MessageRow& row,
                                                  const GameObject::ComponentPair* entry,
                                                  const GameObject::ComponentPair* end)
{
    for (; entry != end; ++entry)
    {
        if (entry->component && handler.WillHandleMessage(entry->component, entry->classID, row))
            return true;
    }
    return false;
}
}

bool GameObject::CanHandleMessage(const MessageIdentifier& message)
{
    const MessageHandler& handler = GetMessageHandler();
    const MessageHandler::MessageRow row = handler.RowOf(message.messageID);
    const size_t first = FirstEntryWithMessage(m_Component, row);
    return first < m_Component.size() &&
           AnyEntryWillHandle(handler, row, m_Component.begin() + first, m_Component.end());
}

void GameObject::UpdateSupportedMessages()
{
    unsigned old = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_IsDestroying)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component)
            m_SupportedMessages |= m_Component[i].component->GetSupportedMessages();
    }
    if (m_SupportedMessages == old)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component)
            m_Component[i].component->SupportedMessagesDidChange(m_SupportedMessages);
    }
}

void SendMessageToComponent(Component& component, const MessageIdentifier& message, MessageData& data)
{
    SendMessageToObject(component, message, data);
}

void SendMessageToObject(Object& receiver, const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler& handler = GetMessageHandler();
    int classID = receiver.GetCachedClassID();
    if (handler.HasMessageCallback(classID, message.messageID))
        handler.HandleMessage(&receiver, classID, message.messageID, data);
}

// Load-time repair.

void GameObject::CheckConsistency()
{
    if (NeedsNoRepair())
        return;
    NoteComponentListChange();  // the repairs below may drop, replace or move entries
    RepairDuplicateEntries();
    RepairMissingComponents();
    for (ComponentPair& entry : m_Component)
    {
        if (entry.component)
            entry.classID = entry.component->GetCachedClassID();
    }
    RepairBackReferences();
    if (!EnsureSingleTransform(false, false))
    {
        ObjectLogError(IsPersistent() ? "Prefab has multiple Transform components! Removing them automatically would not be safe."
                                      : "GameObject has multiple Transform components! Merged into single one.",
                       GetInstanceID());
    }
}

// What a well-formed game object answers in one read-only pass, so that its
// load repair, which takes several passes and writes, can be passed over:
// every entry is a distinct live component that names this game object under
// its own class, and exactly one Transform leads the list. Longer lists than
// a game object normally has are left to the repair.
bool GameObject::NeedsNoRepair() const
{
    const size_t kLongestListProbed = 64;
    const size_t count = m_Component.size();
    if (count == 0 || count > kLongestListProbed || !IsTransformClass(m_Component[0].classID))
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        const ComponentPair& entry = m_Component[i];
        const Component* component = entry.component;
        if (!component || component->GetGameObject() != this || entry.classID != component->GetCachedClassID()
            || (i > 0 && IsTransformClass(entry.classID)) || FindInInstanceIDMap(component->GetInstanceID()) != component)
            return false;
        for (size_t j = 0; j < i; ++j)
        {
            if (m_Component[j].component == component)
                return false;
        }
    }
    return true;
}

void GameObject::RepairDuplicateEntries()
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        int id = ReferencedInstanceID(m_Component[i]);
        for (size_t j = i + 1; j < m_Component.size();)
        {
            int other = ReferencedInstanceID(m_Component[j]);
            if (other != id)
            {
                ++j;
                continue;
            }
            ObjectLogError(ObjectFormat("Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                                        GetClassName(), GetName(), ClassIDToName(m_Component[j].classID)),
                           GetInstanceID());
            m_Component.erase(m_Component.begin() + j);
        }
    }
}

void GameObject::RepairMissingComponents()
{
    for (size_t i = 0; i < m_Component.size();)
    {
        const ComponentPair& entry = m_Component[i];
        int id = ReferencedInstanceID(entry);
        if (DoesObjectWithInstanceIDExist(id))
        {
            ++i;
            continue;
        }
        if (entry.classID == kClassID_RetiredComponent)
            DestroyObjectByInstanceID(id);
        else
            ObjectLogError(ObjectFormat("Component %s could not be loaded when loading game object. Cleaning up!",
                                        ClassIDToName(entry.classID)),
                           GetInstanceID());
        m_Component.erase(m_Component.begin() + i);
    }
}

void GameObject::RepairBackReferences()
{
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].component;
        if (!component || (component->GetGameObject() && component->GetGameObject() != this))
        {
            const char* className = component ? component->GetClassName() : ClassIDToName(m_Component[i].classID);
            ObjectLogError(ObjectFormat("Failed to load component (%s)! Removing it!", className), GetInstanceID());
            if (component)
                component->SetHideFlags(kOrphanedComponentHideFlags);
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        if (!component->GetGameObject())
        {
            component->SetGameObjectInternal(this);
            ObjectLogError(ObjectFormat("Component (%s) has a broken GameObject reference. Fixing!", component->GetClassName()),
                           GetInstanceID());
        }
        ++i;
    }
}

// Keeps the first Transform (or RectTransform) and merges every further one
// into it; of a Transform/RectTransform pair the RectTransform survives
// unless a plain Transform is preferred. A persistent game object is only
// changed when forced. True when at most one was found.
bool GameObject::EnsureSingleTransform(bool preferPlainTransform, bool force)
{
    int keptIndex = -1;
    int found = 0;
    bool pairResolved = false;
    for (int i = 0; i < int(m_Component.size());)
    {
        Component* candidate = m_Component[i].component;
        if (!candidate || !IsTransformClass(m_Component[i].classID))
        {
            ++i;
            continue;
        }
        ++found;
        if (keptIndex < 0)
        {
            keptIndex = i++;
            continue;
        }
        if (!force && IsPersistent())
            return false;

        Component& kept = *m_Component[keptIndex].component;
        if (kept.GetCachedClassID() == candidate->GetCachedClassID() || pairResolved)
        {
            MergeAndDeleteTransform(i, kept, false);
        }
        else if (kept.GetCachedClassID() == kClassID_RectTransform && !preferPlainTransform)
        {
            pairResolved = true;
            MergeAndDeleteTransform(i, kept, true);
        }
        else
        {
            pairResolved = true;
            MergeAndDeleteTransform(keptIndex, *candidate, true);
            keptIndex = i - 1;  // the candidate moved down into the freed slot
        }
    }

    if (keptIndex < 0)
    {
        ObjectLogError("Transform component could not be found on game object. Adding one!", GetInstanceID());
        const ComponentRuleServices& rules = GetComponentRuleServices();
        Component* added = rules.addComponent ? rules.addComponent(*this, kClassID_Transform)
                                              : AddTransformDirectly(*this, kClassID_Transform);
        keptIndex = GetComponentIndex(added);
    }
    if (keptIndex > 0)
    {
        std::swap(m_Component[0], m_Component[keptIndex]);
        NoteComponentListChange();
    }
    return found <= 1;
}

void GameObject::MergeAndDeleteTransform(int index, Component& into, bool copyValues)
{
    Component* from = m_Component[index].component;
    if (GetHierarchyServices().mergeTransform)
        GetHierarchyServices().mergeTransform(*from, into, copyValues);
    RemoveComponentEntry(index);
    DeleteSingleObject(from);
}
}
