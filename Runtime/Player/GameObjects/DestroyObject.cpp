/*
 * Decides whether an object may be destroyed at once, then runs its shutdown notifications and
 * deletes it. DestroyObjectWithChecks picks the route by class: a component is taken off its game
 * object and deleted alone, while a game object goes to DestroyGameObjectHierarchy, which walks
 * the hierarchy twice, first to mark and count, then to fill a DeletionBatch. The guards for the
 * object passed in run before its first notification, since a refusal after that would leave it
 * half shut down. Notifications can run script code, so the component route checks after each one
 * that its object still exists.
 */
#include "Runtime/Player/GameObjects/DestroyObject.h"

#include <unordered_set>
#include <vector>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Player/GameObjects/ComponentRequirements.h"
#include "Runtime/Player/GameObjects/DeletionBatch.h"
#include "Runtime/Player/GameObjects/ScriptComponentQueries.h"
#include "Runtime/Player/Transform/Transform.h"

using Kyvex::Component;
using Kyvex::GameObject;

namespace
{
// Component::Deactivate mode when this component alone is destroyed.
const int kDeactivateDestroyedComponent = 1;

const char kDestroyedTwice[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char kGameObjectBeingActivated[] = "Cannot destroy GameObject while it is being activated or deactivated.";

Transform* TransformOf(const GameObject& gameObject)
{
    return static_cast<Transform*>(gameObject.QueryTransform());
}

GameObject* ParentGameObject(const GameObject& gameObject)
{
    Transform* transform = TransformOf(gameObject);
    return transform && transform->GetParent() ? transform->GetParent()->GetGameObject() : nullptr;
}

// Script code run by a notification may destroy the object it was sent to.
bool StillExists(const Object& object, int instanceID)
{
    // Only the address of the object is used, because the reference may already dangle here. The
    // caller must have saved the instance ID before the notification ran.
    return FindLoadedObject(instanceID) == &object;
}

bool IsScriptComponentBeingDestroyed(Component& component)
{
    const ScriptingServices& scripting = GetScriptingServices();
    return component.IsDerivedFromClassID(kClassID_MonoBehaviour) && scripting.isScriptComponentBeingDestroyed &&
           scripting.isScriptComponentBeingDestroyed(component);
}

// How a component is named to the user: a script by its class.
std::string DisplayName(Component& component)
{
    if (ScriptingClassPtr script = ScriptClassOfComponent(component))
        return std::string(ScriptClassName(script)) + " (Script)";
    return component.GetClassName();
}

// Native components are the same kind when their exact class IDs match. Script components share
// one class ID, so they are compared by script class; a null script matches nothing.
bool IsSameKind(Component& component, ScriptingClassPtr script, const GameObject::ComponentPair& entry)
{
    if (component.GetCachedClassID() != kClassID_MonoBehaviour)
        return entry.classID == component.GetCachedClassID();
    return script && entry.component && ScriptClassOfComponent(*entry.component) == script;
}

void DestroyComponentWithChecks(Component& component, int forceFlags)
{
    if (IsScriptComponentBeingDestroyed(component))
    {
        ObjectLogError(kDestroyedTwice);
        return;
    }
    // Without a game object there is no component list to leave and no other component that could
    // depend on this one, so the remaining guards are skipped.
    GameObject* gameObject = component.GetGameObject();
    if (!gameObject)
    {
        component.WillDestroy();
        DeleteSingleObject(&component);
        return;
    }
    // Read now because the component may be gone after the notifications below, when StillExists
    // needs the ID.
    const int instanceID = component.GetInstanceID();
    if (IsDestroyImmediateForbidden())
    {
        ObjectLogError("Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.",
                       instanceID);
        return;
    }
    if (gameObject->IsBeingDestroyed())
    {
        ObjectLogError(kDestroyedTwice);
        return;
    }
    if (gameObject->IsActivating())
    {
        ObjectLogError("Cannot destroy Component while GameObject is being activated or deactivated.",
                       gameObject->GetInstanceID());
        return;
    }
    std::string error;
    // The flag short-circuits the whole call, so it also bypasses the refusal of a Transform
    // inside CanRemoveComponent.
    if (!(forceFlags & kDestroyIgnoreDependents) && !CanRemoveComponent(component, &error))
    {
        // CanRemoveComponent leaves the text empty when the component is not in its game object's
        // list; that case is refused without a log entry.
        if (!error.empty())
            ObjectLogError(error, instanceID);
        return;
    }
    // Tested outside the flag condition, so kDestroyIgnoreDependents cannot get past it.
    if (component.GetCachedClassID() == kClassID_RectTransform)
    {
        ObjectLogError(ObjectFormat("Can't destroy RectTransform component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the RectTransform component is not allowed.",
                                    gameObject->GetName()),
                       instanceID);
        return;
    }

    // Deactivation precedes WillDestroy, and only an active game object needs it. Either call may
    // end with the component already deleted; going on would then touch freed memory and delete it
    // a second time.
    if (gameObject->IsActive())
    {
        component.Deactivate(kDeactivateDestroyedComponent);
        if (!StillExists(component, instanceID))
            return;
    }
    component.WillDestroy();
    if (!StillExists(component, instanceID))
        return;
    // The index is looked up only now, since script code run above may have added or removed
    // components and shifted the list.
    int index = gameObject->GetComponentIndex(&component);
    if (index < 0)
        ObjectLogError("Component Removing internal failure");
    else
        gameObject->RemoveComponentAtIndex(index);
    DeleteSingleObject(&component);
}

void DestroyGameObjectWithChecks(GameObject& gameObject)
{
    if (IsDestroyImmediateForbidden())
    {
        ObjectLogError("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.",
                       gameObject.GetInstanceID());
        return;
    }
    if (gameObject.IsBeingDestroyed())
    {
        ObjectLogError(kDestroyedTwice);
        return;
    }
    // The parent is checked as well as the object itself, because removing a child would change
    // the hierarchy under a parent that is still being activated. Only the direct parent is looked
    // at.
    GameObject* parent = ParentGameObject(gameObject);
    if (gameObject.IsActivating() || (parent && parent->IsActivating()))
    {
        ObjectLogError(kGameObjectBeingActivated, gameObject.GetInstanceID());
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}

// The game objects of the Transform's children, in child order, as they are now.
std::vector<GameObject*> ChildGameObjects(Transform* transform)
{
    std::vector<GameObject*> children;
    if (!transform)
        return children;
    for (Transform* child : transform->GetChildren())
    {
        if (child && child->GetGameObject())
            children.push_back(child->GetGameObject());
    }
    return children;
}

// Both hierarchy walks below keep their own stack (hierarchies may be far
// deeper than the call stack allows) and take each game object once, so no
// object is marked or queued for deletion twice whatever the links say.

// Pre-order from the root; returns how many objects (game objects and their
// components) were marked. A game object being activated keeps its subtree.
int MarkHierarchyForDestruction(GameObject& root)
{
    int count = 0;
    std::unordered_set<GameObject*> visited;
    std::vector<GameObject*> pending{&root};
    while (!pending.empty())
    {
        GameObject& gameObject = *pending.back();
        pending.pop_back();
        // Repeated links are dropped here, which keeps the count exact and ends the walk even if
        // the links form a cycle.
        if (!visited.insert(&gameObject).second)
            continue;
        if (gameObject.IsActivating())
        {
            ObjectLogError(kGameObjectBeingActivated, gameObject.GetInstanceID());
            continue;
        }
        // The hook runs before the mark and before the children are read, so child links it
        // changes are seen in their new state.
        if (ObjectDestroyedHook hook = GetObjectDestroyedHook())
            hook(gameObject);
        gameObject.MarkAsBeingDestroyed();
        // The extra one is the game object itself: with three components it adds 4.
        count += gameObject.GetComponentCount() + 1;
        std::vector<GameObject*> children = ChildGameObjects(TransformOf(gameObject));
        // The stack is popped from the back, so children go on in reverse: for A, B the stack
        // receives B, A and A is visited first, with its whole subtree before B.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return count;
}

// One game object of the walk below, its children already collected.
void CollectGameObjectForDeletion(GameObject& gameObject, DeletionBatch& batch)
{
    if (gameObject.IsActivating())
    {
        if (Transform* transform = TransformOf(gameObject))
        {
            transform->RemoveFromParent();
            // Iterates over a local list, as RemoveChildEntry changes the transform's own one.
            Transform::TransformList collected = transform->GetChildren();
            for (Transform* child : collected)
                transform->RemoveChildEntry(child);
        }
        ObjectLogError(kGameObjectBeingActivated, gameObject.GetInstanceID());
        return;
    }
    // Works on its own container because Add may flush a full batch in the middle of the loop, and
    // that flush releases and may free components that were queued earlier.
    GameObject::Container components = gameObject.GetComponentContainer();
    for (const GameObject::ComponentPair& entry : components)
    {
        if (entry.component)
            batch.Add(*entry.component);
    }
    batch.Add(gameObject);
}

// Children first, then the game object's components in list order, then the
// game object. A game object being activated stays, detached, with its
// components; the descendants collected under it leave its child list.
void CollectHierarchyForDeletion(GameObject& root, DeletionBatch& batch)
{
    // One suspended step of the walk: nextChild remembers where to resume once the subtree of the
    // previous child is finished.
    struct Level
    {
        GameObject* gameObject;
        std::vector<GameObject*> children;  // taken when the game object was reached
        size_t nextChild;
    };
    // The root is entered up front so that a link leading back to it is not followed.
    std::unordered_set<GameObject*> visited{&root};
    std::vector<Level> stack;
    stack.push_back(Level{&root, ChildGameObjects(TransformOf(root)), 0});
    while (!stack.empty())
    {
        Level& top = stack.back();
        if (top.nextChild < top.children.size())
        {
            // The child is read and nextChild advanced before the push, because push_back may move
            // the levels and leave `top` dangling. For a root with children A and B, where A has a
            // child C, the game objects are collected as C, A, B, root.
            GameObject* child = top.children[top.nextChild++];
            if (visited.insert(child).second)
                stack.push_back(Level{child, ChildGameObjects(TransformOf(*child)), 0});
            continue;
        }
        // Copied out of the level first, since pop_back destroys what `top` refers to.
        GameObject* gameObject = top.gameObject;
        stack.pop_back();
        CollectGameObjectForDeletion(*gameObject, batch);
    }
}
}


// The class tests decide how much guarding applies: objects that are neither components, game
// objects nor asset bundles are deleted without further checks, and forceFlags matters only to
// components.
void DestroyObjectWithChecks(Object* object, int forceFlags)
{
    if (!object)
        return;
    if (object->IsDerivedFromClassID(kClassID_Component))
        DestroyComponentWithChecks(static_cast<Component&>(*object), forceFlags);
    else if (object->IsDerivedFromClassID(kClassID_GameObject))
        DestroyGameObjectWithChecks(static_cast<GameObject&>(*object));
    else if (object->IsDerivedFromClassID(kClassID_AssetBundle))
        ObjectLogError("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an AssetBundle.",
                       object->GetInstanceID());
    else
        DeleteSingleObject(object);
}

bool CanRemoveComponent(Component& component, std::string* error)
{
    GameObject* gameObject = component.GetGameObject();
    // `error` is left untouched here, so a caller that wants to tell this refusal from the others
    // must pass in an empty string.
    if (!gameObject || gameObject->GetComponentIndex(&component) < 0)
        return false;
    const int classID = component.GetCachedClassID();
    if (classID == kClassID_Transform)
    {
        if (error)
            *error = ObjectFormat("Can't destroy Transform component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the transform component is not allowed.",
                                  gameObject->GetName());
        return false;
    }
    ScriptingClassPtr script = ScriptClassOfComponent(component);
    std::string dependents;
    // The component counts itself, so 2 means that another of its kind stays behind to satisfy the
    // dependents. With a single instance and one dependent the count is 1 and removal is refused;
    // with two instances it is allowed.
    int sameKind = 0;
    for (const GameObject::ComponentPair& entry : gameObject->GetComponentContainer())
    {
        if (FindRequiredComponentClasses(entry.classID).count(classID))
            dependents += (dependents.empty() ? "" : ", ") + std::string(ClassIDToName(entry.classID));
        sameKind += IsSameKind(component, script, entry) ? 1 : 0;
    }
    if (!dependents.empty() && sameKind < 2)
    {
        if (error)
            *error = ObjectFormat("Can't remove %s because %s depends on it", DisplayName(component).c_str(),
                                  dependents.c_str());
        return false;
    }
    if (error)
        error->clear();
    return true;
}

// Deactivation comes first, while the hierarchy is still intact and unmarked. Marking then
// precedes deletion, so every guard that asks IsBeingDestroyed can refuse a nested destroy of a
// marked game object during the flushes.
void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    gameObject.Deactivate(Kyvex::kWillDestroyGameObjectDeactivate);
    int count = MarkHierarchyForDestruction(gameObject);
    if (Transform* transform = TransformOf(gameObject))
        transform->RemoveFromParent();
    // Each marked game object adds at least one, so zero means the root was being activated and
    // nothing was marked; no deletion follows.
    if (count == 0)
        return;
    // The count only sizes the first batch. The last flush happens when `batch` goes out of scope
    // at the end of this function.
    DeletionBatch batch(count);
    CollectHierarchyForDeletion(gameObject, batch);
}
