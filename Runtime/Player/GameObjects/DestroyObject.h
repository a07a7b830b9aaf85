#pragma once
// The guarded immediate destroy: every engine and script path that destroys
// an object at once goes through DestroyObjectWithChecks, which refuses
// (with a logged error, leaving the object alive) what would break the
// component rules, run inside physics or animation callbacks, or tear a game
// object apart while it is being activated. A game object takes its whole
// hierarchy with it, children before parents, deleted in batches.
//
// Threading: main thread only.

#include <string>

class Object;
namespace Kyvex
{
class Component;
class GameObject;
}

enum DestroyForceFlags
{
    // Remove a component regardless of the components that depend on it (and
    // even a Transform); a RectTransform is still refused.
    kDestroyIgnoreDependents = 1,
};

// Null does nothing.
void DestroyObjectWithChecks(Object* object, int forceFlags = 0);

// Whether the component may go without breaking a requirement of another
// component of its game object; the refusal is written to `error`.
bool CanRemoveComponent(Kyvex::Component& component, std::string* error);

// Deactivates, marks, detaches and deletes a game object and every
// descendant with their components.
void DestroyGameObjectHierarchy(Kyvex::GameObject& gameObject);
