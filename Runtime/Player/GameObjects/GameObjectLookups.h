#pragma once
// Finding game objects and components: by path relative to a transform or
// from the active game objects, by tag and role, in parents and children;
// the message to every active game object; and the texts that name an
// object (its scene-hierarchy path, its description for scripts).
//
// The game-object searches walk the active game-object lists: the tagged
// list first, then the untagged one, each in activation order. A path is
// "/"-separated names; a segment matches a whole name only.
//
// Threading: main thread only (the relative search keeps a plain depth counter).
#include <string>
#include <string_view>
#include <vector>

class Behaviour;
class Object;
class Transform;
struct MessageData;
struct MessageIdentifier;
namespace Kyvex
{
class Component;
class GameObject;
}

// Nested relative searches deeper than this answer null.
constexpr int kMaximumPathSearchDepth = 2000;

// Below `transform`: "" is the transform, ".." its parent, "../Name" a
// sibling, "/Root/Child" an absolute search, "A/B" a descendant. With
// onlyActive, the first level skips inactive children; deeper levels never do.
Transform* FindRelativeTransformWithPath(Transform& transform, std::string_view path, bool onlyActive);
// "A/B" below any active game object named A (tagged ones first); "/A/B"
// only below an active root named A. Null when none.
Transform* FindGameObjectWithPath(std::string_view path);
// The tag number of a tag name passed in by a script. A null name raises a
// NullReferenceException, an undefined one a KyvexException, into the calling
// script (logged when no scripting layer is installed); both answer -1.
int ScriptTagStringToTag(const char* name);
// The first active game object with the tag number; null when none.
Kyvex::GameObject* FindGameObjectWithTag(int tag);
// The first active game object tagged "MainCamera" whose camera is enabled.
Behaviour* FindMainCamera();
// The component of exactly the class on the game object or its nearest ancestor.
Kyvex::Component* FindComponentInParents(Kyvex::GameObject& gameObject, int classID);
// The first component of the game object deriving from the class. For the
// script component the script asset (instance ID, 0: none) narrows it: the
// first script component with a managed object of the script's class or a
// subclass; null without a script or when the script's class is missing.
Kyvex::Component* FindComponentByClassOrScript(Kyvex::GameObject& gameObject, int classID, int scriptInstanceID);
// Components deriving from the class on the game object and its descendants,
// depth first; without includeInactive an inactive game object adds none.
void GetComponentsInChildren(Kyvex::GameObject& gameObject, bool includeInactive, int classID,
                             std::vector<Kyvex::Component*>& out);
void GetComponentsInChildrenIncludingInactive(Kyvex::GameObject& gameObject, int classID,
                                              std::vector<Kyvex::Component*>& out);

// Sends the message to every game object active when its turn comes, in
// the order of the instance-ID map (focus, quit and host events).
void SendMessageToAllGameObjects(const MessageIdentifier& message, MessageData& data);

// "Root/Child/GameObject" for a game object or component; "" for other objects.
std::string GetSceneHierarchyPath(Object& object);
// Scene hierarchy path "Root/Child", or "" when the path is empty.
std::string FormatSceneHierarchyPath(Object& object);
// "Name (KyvexEngine.Class)"; a script component gives its script's class
// name without namespace, "Name (Class)"; "null" for none.
std::string DescribeObject(Object* object);
// The object when its class derives from the script component; else null.
Object* AsMonoBehaviour(Object* object);
// For objects engine code makes for scripts: reset, reset after add, awake.
void ResetAndAwakeNewObject(Object& object);
