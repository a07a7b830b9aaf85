/*
 * Answers lookups by walking three structures: the active game-object lists, the parent and child
 * links of transforms, and the component list of a single game object. Path searches combine the
 * first two: FindGameObjectWithPath matches the first name against active game objects and passes
 * the rest to FindRelativeTransformWithPath, which goes back to it for a path starting with a
 * slash. Both directions share one depth counter. Script classes and script errors go through the
 * optional callbacks of GetScriptingServices, so each callback is tested before use. The searches
 * return borrowed pointers and null when nothing matches.
 */
#include "Runtime/Player/GameObjects/GameObjectLookups.h"

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Objects/Tags/TagManager.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
constexpr int kMainCameraTag = 5;
constexpr int kClassID_Camera = 20;

// Counts the relative searches currently open, across all starting points, so a search that passes
// through FindGameObjectWithPath does not start again from zero.
int gPathSearchDepth = 0;

// Scope guard: the destructor undoes the increment on every return path, without which early
// returns would use up the limit for later searches. The 2000th nested call still runs and the
// 2001st is refused.
struct PathSearchDepth
{
    PathSearchDepth() { ++gPathSearchDepth; }
    ~PathSearchDepth() { --gPathSearchDepth; }
    bool TooDeep() const { return gPathSearchDepth > kMaximumPathSearchDepth; }
};

// The view borrows the game object's characters, so it must be used before the name can change. A
// transform without a game object has an empty name.
std::string_view NameOf(const Transform& transform)
{
    const Kyvex::GameObject* gameObject = transform.GetGameObject();
    return gameObject ? std::string_view(gameObject->GetName()) : std::string_view();
}

Transform* TransformOf(const Kyvex::GameObject& gameObject)
{
    return static_cast<Transform*>(gameObject.QueryTransform());
}

// Calls `visit` on each active game object, tagged list first, until it answers non-null.
template<class Visit>
auto FirstActiveWhere(Visit visit) -> decltype(visit(*(Kyvex::GameObject*)nullptr))
{
    for (auto list : {Kyvex::GameObject::kActiveTagged, Kyvex::GameObject::kActiveUntagged})
    {
        for (auto* node = Kyvex::GameObject::GetFirstActive(list); node; node = Kyvex::GameObject::GetNextActive(node))
        {
            // The result type follows from `visit`, which must return something that tests as a
            // condition and can be made from nullptr, such as a pointer.
            if (auto found = visit(*node->GetData()))
                return found;
        }
    }
    return nullptr;
}

Transform* FindActiveTransformWithPath(std::string_view path, Kyvex::GameObject& gameObject, bool absolute)
{
    const std::string_view name = gameObject.GetName();
    // The character after the name must be a slash or the end of the path. For a game object named
    // "Root", "Root/Arm" passes because index 4 is the slash, while "Rooted/Arm" fails there.
    if (!path.starts_with(name) || (path.size() > name.size() && path[name.size()] != '/'))
        return nullptr;
    Transform* transform = TransformOf(gameObject);
    // For an absolute path a matching name is not enough: a transform with a parent is no root.
    if (!transform || (absolute && transform->GetParent()))
        return nullptr;
    if (path.size() == name.size())
        return transform;
    // Skips the name and the slash, so "Root/Arm" continues with "Arm". A path ending in the slash
    // leaves an empty rest, which yields this transform itself.
    return FindRelativeTransformWithPath(*transform, path.substr(name.size() + 1), true);
}

void AppendComponentsOfClass(Kyvex::GameObject& gameObject, int classID, std::vector<Kyvex::Component*>& out)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Kyvex::Component& component = gameObject.GetComponentAtIndex(i);
        if (component.IsDerivedFromClassID(classID))
            out.push_back(&component);
    }
}

void CollectComponentsInChildren(Kyvex::GameObject& gameObject, bool testActivity, int classID,
                                 std::vector<Kyvex::Component*>& out)
{
    // The activity test covers only this game object's own components; the walk goes on below it
    // either way. Results are appended, so whatever `out` held before stays.
    if (!testActivity || gameObject.IsActive())
        AppendComponentsOfClass(gameObject, classID, out);
    Transform* transform = TransformOf(gameObject);
    if (!transform)
        return;
    for (Transform* child : transform->GetChildren())
    {
        if (Kyvex::GameObject* childObject = child->GetGameObject())
            CollectComponentsInChildren(*childObject, testActivity, classID, out);
    }
}

// Raises the message into the calling script through `raise`; logs it when
// the scripting layer offers no raiser.
void RaiseIntoScript(void (*raise)(const char* message), const std::string& message)
{
    if (raise)
        raise(message.c_str());
    else
        ObjectLogError(message);
}

// Compares the class of the managed instance, so a component that has none is not a match. When
// the scripting layer offers no subclass test, only the identical class counts.
bool IsScriptInstanceOf(Kyvex::Component& component, ScriptingClassPtr scriptClass)
{
    const ScriptingServices& scripting = GetScriptingServices();
    if (!component.IsDerivedFromClassID(kClassID_MonoBehaviour) || !scripting.getScriptComponentInstanceClass)
        return false;
    ScriptingClassPtr instanceClass = scripting.getScriptComponentInstanceClass(component);
    return instanceClass &&
           (instanceClass == scriptClass || (scripting.isSubclassOf && scripting.isSubclassOf(instanceClass, scriptClass)));
}

Kyvex::GameObject* GameObjectOf(Object& object)
{
    if (object.IsDerivedFromClassID(kClassID_GameObject))
        return static_cast<Kyvex::GameObject*>(&object);
    if (object.IsDerivedFromClassID(kClassID_Component))
        return static_cast<Kyvex::Component&>(object).GetGameObject();
    return nullptr;
}

// The class name of a script component's script, without its namespace (as
// the script asset names it); "" when unknown.
std::string ScriptClassNameOf(Object& scriptComponent)
{
    const ScriptingServices& scripting = GetScriptingServices();
    if (!scripting.getScriptComponentClass || !scripting.getClassName)
        return std::string();
    ScriptingClassPtr klass = scripting.getScriptComponentClass(scriptComponent);
    return klass ? scripting.getClassName(klass) : std::string();
}
} // namespace

Transform* FindRelativeTransformWithPath(Transform& transform, std::string_view path, bool onlyActive)
{
    // Must be constructed before the first return, because the check that follows relies on this
    // call being counted.
    PathSearchDepth depth;
    if (depth.TooDeep())
        return nullptr;
    if (path.empty())
        return &transform;
    // Only ".." alone or followed by a slash means the parent. A longer name such as "..Arm" falls
    // through and is matched as a child name.
    if (path.starts_with(".."))
    {
        if (path.size() == 2)
            return transform.GetParent();
        if (path[2] == '/')
        {
            Transform* parent = transform.GetParent();
            // Dropping three characters turns "../Arm" into "Arm". The parent's children are then
            // searched with the active filter off, whatever the caller asked for.
            return parent ? FindRelativeTransformWithPath(*parent, path.substr(3), false) : nullptr;
        }
    }
    if (path.front() == '/')
        return FindGameObjectWithPath(path);

    // Without a slash `slash` is npos and substr takes the entire path, which makes this the last
    // segment. For "Arm/Hand" the segment is "Arm" and "Hand" is left to the recursive call.
    const size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    for (Transform* child : transform.GetChildren())
    {
        const Kyvex::GameObject* childObject = child->GetGameObject();
        if (onlyActive && (!childObject || !childObject->IsActive()))
            continue;
        if (NameOf(*child) != segment)
            continue;
        if (slash == std::string_view::npos)
            return child;
        // Siblings may share a name: a dead end tries the next one.
        if (Transform* found = FindRelativeTransformWithPath(*child, path.substr(slash + 1), false))
            return found;
    }
    return nullptr;
}

Transform* FindGameObjectWithPath(std::string_view path)
{
    const bool absolute = path.starts_with('/');
    if (absolute)
        path.remove_prefix(1);
    // Reached for an empty path and for "/" alone: neither names a game object.
    if (path.empty())
        return nullptr;
    // Capturing `path` by reference is fine because the lambda is used only during this call. A
    // game object whose name matches but whose remaining path leads nowhere does not stop the
    // search.
    return FirstActiveWhere(
        [&](Kyvex::GameObject& gameObject) { return FindActiveTransformWithPath(path, gameObject, absolute); });
}

int ScriptTagStringToTag(const char* name)
{
    const ScriptingServices& scripting = GetScriptingServices();
    if (!name)
    {
        RaiseIntoScript(scripting.raiseNullReferenceException, "Tag: tag name is null.");
        return -1;
    }
    auto* tags = static_cast<TagManager*>(GetManagerContext().GetManager(kTagManagerSlot));
    // A missing tag manager is treated like an undefined name. The lookup result is kept in 64
    // bits until its sign has been tested.
    const int64_t tag = tags ? tags->StringToTag(name) : -1;
    if (tag < 0)
        RaiseIntoScript(scripting.raiseKyvexException, ObjectFormat("Tag: %s is not defined.", name));
    return int(tag);
}

Kyvex::GameObject* FindGameObjectWithTag(int tag)
{
    // Only the tagged list is walked, so a number carried solely by game objects in the untagged
    // list gives null.
    for (auto* node = Kyvex::GameObject::GetFirstActive(Kyvex::GameObject::kActiveTagged); node;
         node = Kyvex::GameObject::GetNextActive(node))
    {
        if (node->GetData()->GetTag() == tag)
            return node->GetData();
    }
    return nullptr;
}

Behaviour* FindMainCamera()
{
    for (auto* node = Kyvex::GameObject::GetFirstActive(Kyvex::GameObject::kActiveTagged); node;
         node = Kyvex::GameObject::GetNextActive(node))
    {
        Kyvex::GameObject& gameObject = *node->GetData();
        if (gameObject.GetTag() != kMainCameraTag)
            continue;
        // The exact class is required, which is what permits the cast. A tagged game object with
        // no camera, or a disabled one, is passed over and the walk continues.
        auto* camera = static_cast<Behaviour*>(gameObject.QueryComponentExact(kClassID_Camera));
        if (camera && camera->GetEnabled())
            return camera;
    }
    return nullptr;
}

// Starts with the game object itself and ignores activity. The climb ends at the root, or earlier
// at a parent transform that has no game object.
Kyvex::Component* FindComponentInParents(Kyvex::GameObject& gameObject, int classID)
{
    for (Kyvex::GameObject* owner = &gameObject; owner;)
    {
        if (Kyvex::Component* found = owner->QueryComponentExact(classID))
            return found;
        Transform* transform = TransformOf(*owner);
        Transform* parent = transform ? transform->GetParent() : nullptr;
        owner = parent ? parent->GetGameObject() : nullptr;
    }
    return nullptr;
}

Kyvex::Component* FindComponentByClassOrScript(Kyvex::GameObject& gameObject, int classID, int scriptInstanceID)
{
    ScriptingClassPtr scriptClass = nullptr;
    // Past this block a non-null scriptClass means a script search and null means a plain class
    // search; the loop below chooses its test by that alone. An unresolved script has to return
    // here, or any script component would match.
    if (classID == kClassID_MonoBehaviour)
    {
        const ScriptingServices& scripting = GetScriptingServices();
        scriptClass = scriptInstanceID && scripting.getScriptClass ? scripting.getScriptClass(scriptInstanceID) : nullptr;
        if (!scriptClass)
            return nullptr;
    }
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Kyvex::Component& component = gameObject.GetComponentAtIndex(i);
        if (scriptClass ? IsScriptInstanceOf(component, scriptClass) : component.IsDerivedFromClassID(classID))
            return &component;
    }
    return nullptr;
}

void GetComponentsInChildren(Kyvex::GameObject& gameObject, bool includeInactive, int classID,
                             std::vector<Kyvex::Component*>& out)
{
    CollectComponentsInChildren(gameObject, !includeInactive, classID, out);
}

void GetComponentsInChildrenIncludingInactive(Kyvex::GameObject& gameObject, int classID,
                                              std::vector<Kyvex::Component*>& out)
{
    CollectComponentsInChildren(gameObject, false, classID, out);
}

void SendMessageToAllGameObjects(const MessageIdentifier& message, MessageData& data)
{
    // Collecting IDs first keeps the loop independent of changes to the instance-ID map. Game
    // objects created by a receiver are not in the list and do not get this message.
    std::vector<int> ids;
    Object::FindInstanceIDsOfType(kClassID_GameObject, ids, true);
    for (int instanceID : ids)
    {
        // A receiver may destroy others: each is looked up again, never loaded.
        auto* gameObject = static_cast<Kyvex::GameObject*>(FindLoadedObject(instanceID));
        if (gameObject && gameObject->IsActive())
            gameObject->SendMessage(message, data);
    }
}

std::string GetSceneHierarchyPath(Object& object)
{
    Kyvex::GameObject* gameObject = GameObjectOf(object);
    if (!gameObject)
        return std::string();
    Transform* transform = TransformOf(*gameObject);
    if (!transform)
        return gameObject->GetName();
    std::string path(NameOf(*transform));
    // Each step puts a parent in front: starting at "Hand", the path becomes "Arm/Hand" and then
    // "Root/Arm/Hand".
    for (Transform* ancestor = transform->GetParent(); ancestor; ancestor = ancestor->GetParent())
        path = std::string(NameOf(*ancestor)) + "/" + path;
    return path;
}

std::string FormatSceneHierarchyPath(Object& object)
{
    const std::string path = GetSceneHierarchyPath(object);
    return path.empty() ? path : "Scene hierarchy path \"" + path + "\"";
}

std::string DescribeObject(Object* object)
{
    if (!object)
        return "null";
    std::string type = object->GetClassID() == kClassID_MonoBehaviour ? ScriptClassNameOf(*object) : std::string();
    // Also covers a script component whose script class is unknown, which is then described by its
    // engine class name.
    if (type.empty())
        type = std::string("KyvexEngine.") + object->GetClassName();
    return std::string(object->GetName()) + " (" + type + ")";
}

Object* AsMonoBehaviour(Object* object)
{
    return object && object->IsDerivedFromClassID(kClassID_MonoBehaviour) ? object : nullptr;
}

void ResetAndAwakeNewObject(Object& object)
{
    // Both resets come before the awake call, so that it sees default values and not uninitialised
    // ones.
    object.ResetToDefaults();
    object.ResetUsingContext();
    object.AwakeAfterLoad(0);
}
