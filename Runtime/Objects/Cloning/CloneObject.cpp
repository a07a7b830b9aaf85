/*
 * Copies live objects in passes linked by a table of source and clone instance IDs. Collection
 * creates the clones, fills the table and sorts it by source ID. CloneObjectImpl then streams each
 * source's data into its clone and redirects the references, looking both objects up by ID. The
 * public entry points add naming, placement and waking around that, with waking last so that
 * clones wake with their data, name and pose in place.
 */
#include "Runtime/Objects/Cloning/CloneObject.h"

#include <algorithm>
#include <string>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectAwakeQueue.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialize/Transfer/StreamReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamWriteTransfer.h"

namespace
{
CloneServices gServices;

// Read by the script component's field reader: the data comes from a clone.
const UInt32 kCloneReadOptions = kPerformCopy | 0x10000000;

// Redirects references to a cloned source to its clone.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    // Keeps a reference, so the table must outlive the functor, and it must be sorted before the
    // first lookup.
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(table) {}
    SInt32 GenerateInstanceID(SInt32 instanceID, UInt32) override
    {
        // INT32_MIN makes the probe sort no later than any pair with the same source ID. With
        // {(10,-4), (12,-6)}, probing 12 finds (12,-6) and yields -6; probing 11 stops at the same
        // pair, the IDs differ, and 11 comes back unchanged. References to objects outside the
        // copied set are kept that way.
        auto found = std::lower_bound(m_Table.begin(), m_Table.end(), std::make_pair(instanceID, INT32_MIN));
        return found != m_Table.end() && found->first == instanceID ? found->second : instanceID;
    }

private:
    const TempRemapTable& m_Table;
};

// Makes an empty instance of the source's class, null when none can be made. A script clone takes
// over its script here, ahead of the field copy in CloneObjectImpl.
Object* ProduceClone(Object& source)
{
    Object* clone = Object::CreateByClassID(source.GetClassID(), 0, kMemBaseObject);
    if (clone && clone->IsDerivedFromClassID(kClassID_MonoBehaviour) && gServices.adoptScript)
        gServices.adoptScript(source, *clone);
    return clone;
}

void ProduceSingleClone(Object& source, TempRemapTable& table)
{
    if (Object* clone = ProduceClone(source))
        table.emplace_back(source.GetInstanceID(), clone->GetInstanceID());
}

// Depth first, parent before children; answers the clone's hierarchy component.
Kyvex::Component* CloneGameObjectHierarchy(Kyvex::GameObject& gameObject, Kyvex::Component* transform,
                                           Kyvex::Component* cloneParent, TempRemapTable& table)
{
    auto* clone = static_cast<Kyvex::GameObject*>(Object::CreateByClassID(kClassID_GameObject, 0, kMemBaseObject));
    table.emplace_back(gameObject.GetInstanceID(), clone->GetInstanceID());
    // Copied now because CloneObjectImpl skips game objects.
    gameObject.CopyGameObjectFields(*clone);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Kyvex::Component& component = gameObject.GetComponentAtIndex(i);
        auto* cloneComponent = static_cast<Kyvex::Component*>(ProduceClone(component));
        // A component that could not be produced gets no table entry, so references to it keep
        // pointing at the source.
        if (!cloneComponent)
            continue;
        // Both directions of the link are set by hand: the list entry here and the owner below,
        // which Component::Transfer leaves out of in-memory copies.
        clone->AppendComponentRaw(cloneComponent);
        cloneComponent->SetGameObjectInternal(clone);
        table.emplace_back(component.GetInstanceID(), cloneComponent->GetInstanceID());
    }
    if (!transform)
        return nullptr;

    const HierarchyServices& hierarchy = GetHierarchyServices();
    Kyvex::Component* cloneTransform = clone->QueryTransform();
    if (!cloneTransform || !hierarchy.placeClone)
        return cloneTransform;
    // The clone is placed before its children are made, since each child is placed under
    // `cloneTransform`. The root call passes a null parent.
    hierarchy.placeClone(*transform, *cloneTransform, cloneParent);
    int childCount = hierarchy.getChildCount(*transform);
    for (int i = 0; i < childCount; ++i)
    {
        Kyvex::Component* child = hierarchy.getChild(*transform, i);
        if (child && child->GetGameObject())
            CloneGameObjectHierarchy(*child->GetGameObject(), child, cloneTransform, table);
    }
    return cloneTransform;
}

// A component leads to its owner, so cloning one component copies its whole game object. Other
// objects and detached components give null and are cloned alone.
Kyvex::GameObject* RootGameObject(Object& source)
{
    if (source.IsDerivedFromClassID(kClassID_GameObject))
        return static_cast<Kyvex::GameObject*>(&source);
    if (source.IsDerivedFromClassID(kClassID_Component))
        return static_cast<Kyvex::Component&>(source).GetGameObject();
    return nullptr;
}

void CollectClonedObjects(Object& source, TempRemapTable& table)
{
    table.reserve(64);
    // The clones are created one at a time, each taking the map lock only to
    // enter itself, never across a script set-up.
    if (Kyvex::GameObject* root = RootGameObject(source))
        CloneGameObjectHierarchy(*root, root->QueryTransform(), nullptr, table);
    else
        ProduceSingleClone(source, table);
    // Entries were added in hierarchy order; the binary searches on this table need them ordered
    // by source ID.
    std::sort(table.begin(), table.end());
}

// For a component that uses Component's own GetName and SetName, this renames the owning game
// object.
void AppendCloneSuffix(Object& clone)
{
    std::string name = std::string(clone.GetName()) + "(Clone)";
    clone.SetName(name.c_str());
}

// Both transfers carry kPerformCopy, so Component::Transfer skips the owner field on writing and
// on reading alike and the two sides stay in step. The caller's buffer is reused from one object
// to the next.
void CopySerializedData(Object& source, Object& clone, std::vector<UInt8>& buffer)
{
    buffer.clear();
    MemoryCacheWriter writer(buffer);
    StreamWriteTransfer write(kPerformCopy);
    write.SetupWrite(writer);
    ObjectTransferTarget(source).TransferStreamWrite(write);
    write.CompleteWriting();

    MemoryCacheReader reader(buffer);
    StreamReadTransfer read(kCloneReadOptions);
    read.GetReader().InitRead(reader, 0, buffer.size());
    ObjectTransferTarget(clone).TransferStreamRead(read);
    read.GetReader().EndRead();
}
}

void SetCloneServices(const CloneServices& services)
{
    gServices = services;
}

// The table is complete before the loop starts, so a reference to an object whose data is copied
// later is already redirected correctly.
Object* CloneObjectImpl(Object& source, TempRemapTable& table)
{
    CollectClonedObjects(source, table);

    RemapFunctorTempRemapTable functor(table);
    PPtrRemapTransfer remap(kPerformCopy, true);
    remap.SetGenerateIDFunctor(&functor);
    std::vector<UInt8> buffer;
    for (const auto& [sourceID, cloneID] : table)
    {
        Object* original = InstanceIDToObject(sourceID);
        Object* clone = InstanceIDToObject(cloneID);
        // Objects are found again by ID for each pair, and a pair with either side gone is
        // skipped.
        if (!original || !clone)
            continue;
        // Game objects and plain Transforms were copied while they were made.
        int classID = original->GetClassID();
        if (classID == kClassID_GameObject || classID == kClassID_Transform)
            continue;
        CopySerializedData(*original, *clone, buffer);
        // Must follow the copy, which has just brought in the source's own references.
        clone->TransferRemapPPtrs(remap);
    }

    // Picks the clone of `source` itself, so cloning a component answers the component's clone and
    // not its game object. Null means that one was not made, even if others in the table were.
    auto found = std::lower_bound(table.begin(), table.end(), std::make_pair(source.GetInstanceID(), INT32_MIN));
    if (found == table.end() || found->first != source.GetInstanceID())
        return nullptr;
    return InstanceIDToObject(found->second);
}

void AwakeClonedObjects(TempRemapTable& table)
{
    // Clones are queued first and woken together, after the hide flags of each have been cleared.
    ObjectAwakeQueue queue(kMemTempAlloc);
    queue.Reserve(table.size());
    for (const auto& pair : table)
    {
        if (Object* clone = InstanceIDToObject(pair.second))
        {
            clone->SetHideFlags(0);
            queue.Add(*clone);
        }
    }
    queue.AwakeInBucketOrder(kDidLoadFilledByCode);
}

Object* CloneObject(Object& source)
{
    TempRemapTable table;
    Object* clone = CloneObjectImpl(source, table);
    if (clone)
        AppendCloneSuffix(*clone);
    // Runs even when `clone` is null, because the table may still hold other clones that need
    // waking.
    AwakeClonedObjects(table);
    return clone;
}

// Leaves the waking to the caller, who gets the filled table for AwakeClonedObjects, also when
// null is returned.
Object* CloneObjectAndPlace(Object& source, const Vector3f& position, const Quaternionf& rotation, TempRemapTable& table)
{
    Object* clone = CloneObjectImpl(source, table);
    if (!clone)
        return nullptr;
    Kyvex::GameObject* gameObject = RootGameObject(*clone);
    Kyvex::Component* transform = gameObject ? gameObject->QueryTransform() : nullptr;
    AppendCloneSuffix(*clone);
    const HierarchyServices& hierarchy = GetHierarchyServices();
    if (transform && hierarchy.setWorldPose)
    {
        if (transform->GetClassID() == kClassID_RectTransform)
            transform->AwakeAfterLoad(kDidLoadFromCode);
        hierarchy.setWorldPose(*transform, position, rotation);
    }
    return clone;
}

Object* CloneObjectWithPose(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable table;
    Object* clone = CloneObjectAndPlace(source, position, rotation, table);
    AwakeClonedObjects(table);
    return clone;
}
