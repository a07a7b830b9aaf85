// Stand-ins for the game object, component, transform and rectangle
// transform bindings that the
// hierarchy tables call: a small scene of game objects, each with a
// transform (a rectangle transform when asked) and script components, kept
// for the process. The wrappers stay reachable from the tables' own lists,
// so the plain pointers kept here stay valid (the collector does not move
// objects).
//
// Also: the input, debug-build and log-capture stand-ins of the service
// tables (no touches, gyroscope index 0, key and button ranges checked as
// the input manager checks them), the UI tables' stand-ins (behaviours,
// component lists, destroyed components, logged contexts), and particle
// systems that note each play and stop.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "ScriptApi/Tests/ScriptApiTestHost.h"

// Named, so that a unity build with the other stand-ins keeps both sets apart.
namespace SceneStandIns
{
// Keeps a small native scene behind managed wrappers and registers the functions through which
// managed code reaches it. Creating a game object makes a FakeGameObject and its FakeTransform,
// and the cached pointer of each wrapper leads back to the native side; later calls resolve the
// wrapper first and then follow the owner, parent and children links. The global vectors own the
// objects, so those links are plain pointers. Log entries, log contexts and particle calls gather
// in text buffers, each returned and emptied by its own Take function.
// RegisterHierarchyTestBindings has to run before managed code calls these methods.
struct FakeGameObject;

// The native side of a component wrapper (the transform included).
struct FakeComponent
{
    // Still set after UIFixture_DestroyComponent has taken the component out of the owner's list.
    FakeGameObject* owner = nullptr;
    ScriptingObjectPtr wrapper = nullptr;
    bool enabled = true;  // read by behaviours only
};

// Crosses to managed code by pointer, so it has to stay two packed floats with x first.
struct Float2
{
    float x = 0, y = 0;
};

// Copied straight into the caller's rectangle by RectTransform_get_rect, so the order of the four
// floats matters.
struct FakeRect
{
    float x = 0, y = 0, width = 0, height = 0;
};

// FakeComponent has to stay the first base: the cached pointer is stored from a FakeTransform and
// read back as a FakeComponent, which needs both to start at the same address.
struct FakeTransform : FakeComponent
{
    // Rectangle transform values (unused by plain transforms).
    Float2 anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot{0.5f, 0.5f};
    // Null at the root. Transform_set_parentInternal keeps this link and the parent's children
    // list in step. The chain must not form a cycle, because ActiveInHierarchy and RectOf follow
    // it until it ends.
    FakeTransform* parent = nullptr;
    std::vector<FakeTransform*> children;
    // Axis and angle of the latest rotation call, not a sum of them; zero until there has been
    // one.
    Vector3f lastRotateAxis = Vector3f(0, 0, 0);
    float lastRotateRadians = 0;
};

struct FakeGameObject
{
    std::string name;
    // The object's own flag; ActiveInHierarchy combines it with the flags of the ancestors.
    bool activeSelf = true;
    ScriptingObjectPtr wrapper = nullptr;
    FakeTransform* transform = nullptr;
    std::vector<FakeComponent*> components;  // the transform first
};

// Held through unique_ptr so that growth of the vector moves the pointers and not the objects,
// whose raw addresses are kept by wrappers and scene links.
std::vector<std::unique_ptr<FakeGameObject>> g_GameObjects;
std::vector<std::unique_ptr<FakeComponent>> g_Components;
// Raised by two before use and shared by game objects and components: the first game object gets
// 5002 and its transform 5004.
int g_NextInstanceID = 5000;

void AttachWrapper(ScriptingObjectPtr wrapper, void* native)
{
    ScriptingObjectSetInstanceID(wrapper, g_NextInstanceID += 2);
    // This is the pointer that ScriptingGetNativeReceiver hands back, so its type has to fit what
    // the bindings for this kind of wrapper ask for.
    ScriptingObjectSetCachedPtr(wrapper, native);
}

// T is FakeComponent or a type derived from it. The component joins its owner's list last, once
// owner and wrapper are set, so the list is in order of creation and its wrappers can be used
// without a null check.
template <typename T>
T* NewComponent(FakeGameObject& owner, ScriptingClassPtr klass)
{
    g_Components.push_back(std::make_unique<T>());
    T* component = static_cast<T*>(g_Components.back().get());
    component->owner = &owner;
    component->wrapper = ScriptingObjectNew(klass);
    AttachWrapper(component->wrapper, component);
    owner.components.push_back(component);
    return component;
}

// Starts with the object itself and climbs to the root. An active child under an inactive parent
// gives false when the walk reaches the parent.
bool ActiveInHierarchy(const FakeGameObject& go)
{
    for (FakeTransform* t = go.transform; t != nullptr; t = t->parent)
        if (!t->owner->activeSelf)
            return false;
    return true;
}

// The name "Rect ..." makes a game object with a rectangle transform.
void GameObject_Internal_CreateGameObject(ScriptingObjectPtr self, ICallString name)
{
    g_GameObjects.push_back(std::make_unique<FakeGameObject>());
    FakeGameObject& go = *g_GameObjects.back();
    // A null name gets the default text; an empty one is kept.
    go.name = name.IsNull() ? "New Game Object" : name.ToUTF8();
    go.wrapper = self;
    AttachWrapper(self, &go);
    // A backward search from position 0 tests the prefix alone: "Rect A" and "Rectangle" match,
    // "My Rect" does not.
    const bool rect = go.name.rfind("Rect", 0) == 0;
    // Both kinds get a FakeTransform behind them; just the managed class of the wrapper differs.
    // Being the first component made, the transform takes slot 0 of the list.
    go.transform = NewComponent<FakeTransform>(go, ScriptingFindClassInEngineImage(rect ? "RectTransform" : "Transform", 0));
}

// Script classes only; an abstract class is refused.
ScriptingObjectPtr GameObject_Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    FakeGameObject& go = ScriptingGetNativeReceiver<FakeGameObject>(self);
    ScriptingClassPtr klass = type ? ScriptingClassFromSystemType(type) : nullptr;
    // Refusal is a null result and not an exception, and it comes before anything is added to the
    // game object.
    if (klass == nullptr || ScriptingClassIsAbstract(klass))
        return nullptr;
    // A plain FakeComponent is made whatever the class is, so TransformOf must not be used on a
    // component added here.
    return NewComponent<FakeComponent>(go, klass)->wrapper;
}

// Returns the first match in order of creation, or null if there is none. The transform is in the
// same list and can be found this way too.
ScriptingObjectPtr GameObject_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    // Resolved before the type is looked at, so a dead receiver is reported even when the type is
    // null as well.
    FakeGameObject& go = ScriptingGetNativeReceiver<FakeGameObject>(self);
    if (type == nullptr)
        ScriptingRaiseArgumentException("Type cannot be null.");
    ScriptingClassPtr klass = ScriptingClassFromSystemType(type);
    for (FakeComponent* c : go.components)
        if (ScriptingClassIsSubclassOf(ScriptingObjectGetClass(c->wrapper), klass))
            return c->wrapper;
    return nullptr;
}

// Writes the word before `slot` first, then reports a dead receiver.
void GameObject_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, ScriptingObjectPtr* slot)
{
    // The caller passes the address one pointer past its result. Clearing the result first means
    // that an exception from the next line leaves null there and not an old value.
    slot[-1] = nullptr;
    ScriptingGetNativeReceiver<FakeGameObject>(self);
    slot[-1] = GameObject_GetComponent(self, type);
}

void Component_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, ScriptingObjectPtr* slot)
{
    // Cleared here as well, because resolving the component can raise before the game object's
    // version gets to run.
    slot[-1] = nullptr;
    GameObject_GetComponentFastPath(ScriptingGetNativeReceiver<FakeComponent>(self).owner->wrapper, type, slot);
}

ScriptingObjectPtr GameObject_get_transform(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<FakeGameObject>(self).transform->wrapper; }
uint8_t GameObject_get_activeInHierarchy(ScriptingObjectPtr self) { return ActiveInHierarchy(ScriptingGetNativeReceiver<FakeGameObject>(self)); }
// Touches this object's own flag and no other; the children reflect it the next time
// ActiveInHierarchy walks up from them.
void GameObject_SetActive(ScriptingObjectPtr self, uint8_t value) { ScriptingGetNativeReceiver<FakeGameObject>(self).activeSelf = value; }

ScriptingObjectPtr Component_get_gameObject(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<FakeComponent>(self).owner->wrapper; }
ScriptingObjectPtr Component_get_transform(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<FakeComponent>(self).owner->transform->wrapper; }

// The cast is unchecked, so self has to be a wrapper made through NewComponent<FakeTransform>.
FakeTransform& TransformOf(ScriptingObjectPtr self) { return static_cast<FakeTransform&>(ScriptingGetNativeReceiver<FakeComponent>(self)); }

int Transform_get_childCount(ScriptingObjectPtr self) { return int(TransformOf(self).children.size()); }

ScriptingObjectPtr Transform_GetChild(ScriptingObjectPtr self, int index)
{
    FakeTransform& t = TransformOf(self);
    // The raise does not return, so the line after it sees an index from 0 to the child count
    // minus one.
    if (index < 0 || index >= int(t.children.size()))
        ScriptingRaiseKyvexException("Transform child out of bounds");
    return t.children[index]->wrapper;
}

ScriptingObjectPtr Transform_get_parentInternal(ScriptingObjectPtr self)
{
    FakeTransform* parent = TransformOf(self).parent;
    return parent ? parent->wrapper : nullptr;
}

// A null parent detaches the transform. Setting the same parent again moves the child to the end
// of the list, since it is removed and then appended.
void Transform_set_parentInternal(ScriptingObjectPtr self, ScriptingObjectPtr parentWrapper)
{
    FakeTransform& t = TransformOf(self);
    // The old link has to go before the parent pointer is replaced; otherwise the former parent
    // would still count and return this child.
    if (t.parent)
        std::erase(t.parent->children, &t);
    t.parent = parentWrapper ? &TransformOf(parentWrapper) : nullptr;
    if (t.parent)
        t.parent->children.push_back(&t);
}

// Turns nothing: the axis and angle are noted as given, for HierarchyFixture_LastRotation to read
// back.
void Transform_RotateAroundInternal(ScriptingObjectPtr self, const Vector3f* axis, float radians)
{
    FakeTransform& t = TransformOf(self);
    t.lastRotateAxis = *axis;
    t.lastRotateRadians = radians;
}

// The transforms of the tables carry no rotation: directions stay as they are.
Vector3f Transform_TransformDirection(ScriptingObjectPtr self, const Vector3f* direction)
{
    // Called for its receiver check alone; the transform itself has no say in the result.
    TransformOf(self);
    return *direction;
}

// Size = size delta + the parent's size times the anchors' span; the
// rectangle is placed around the pivot.
FakeRect RectOf(const FakeTransform& t)
{
    // The recursion runs up to the root and sizes are worked out on the way back. With no parent,
    // the parent size is zero, the anchors have no effect and the size is the size delta.
    FakeRect parent = t.parent ? RectOf(*t.parent) : FakeRect();
    FakeRect r;
    // With a parent 200 wide, anchors at 0.25 and 0.75 and a size delta of 10, the width is 10 +
    // 200 * 0.5 = 110.
    r.width = t.sizeDelta.x + parent.width * (t.anchorMax.x - t.anchorMin.x);
    r.height = t.sizeDelta.y + parent.height * (t.anchorMax.y - t.anchorMin.y);
    // The origin is the pivot point: a width of 110 and a pivot of 0.5 give x = -55. The anchored
    // position does not enter into the result.
    r.x = -t.pivot.x * r.width;
    r.y = -t.pivot.y * r.height;
    return r;
}

// Worked out anew on each read, so a change to a parent shows at once in its children.
void RectTransform_get_rect(ScriptingObjectPtr self, FakeRect* out) { *out = RectOf(TransformOf(self)); }

// The member is a template argument, so each property has a function of its own to register, with
// no property name to pass along.
template <Float2 FakeTransform::*Field>
void GetRectValue(ScriptingObjectPtr self, Float2* out)
{
    *out = TransformOf(self).*Field;
}

// Stores the value and nothing more; no rectangle is cached, so there is nothing to refresh.
template <Float2 FakeTransform::*Field>
void SetRectValue(ScriptingObjectPtr self, const Float2* value)
{
    TransformOf(self).*Field = *value;
}

// Returns the angle and writes the axis through the pointer. Reading does not reset them.
float HierarchyFixture_LastRotation(ScriptingObjectPtr transform, Vector3f* axis)
{
    const FakeTransform& t = TransformOf(transform);
    *axis = t.lastRotateAxis;
    return t.lastRotateRadians;
}

// Log capture: the entries logged since the last call, one line each ("type:text").
std::string g_LoggedEntries;

// An entry of type 3 with the text "late" is stored as "3:late". A message with line breaks of its
// own takes up several lines.
void CaptureLogEntry(const char* message, const char*, LogType type)
{
    g_LoggedEntries += std::to_string(int(type)) + ":" + message + "\n";
}

ScriptingStringPtr LogFixture_TakeEntries()
{
    // The managed string is made before the buffer is cleared, because c_str points into that
    // buffer.
    ScriptingStringPtr entries = ScriptingStringNew(g_LoggedEntries.c_str());
    g_LoggedEntries.clear();
    return entries;
}

// The UI tables' stand-ins: behaviours' enabled state, the component list
// query (clears the list, then adds each component of the type or
// interface, in component order), the destruction of a component's native
// side, and the context objects of logged entries.
uint8_t Behaviour_get_enabled(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<FakeComponent>(self).enabled; }
void Behaviour_set_enabled(ScriptingObjectPtr self, uint8_t value) { ScriptingGetNativeReceiver<FakeComponent>(self).enabled = value; }
// Needs both the component's own switch and an unbroken chain of active objects up to the root.
uint8_t Behaviour_get_isActiveAndEnabled(ScriptingObjectPtr self)
{
    const FakeComponent& c = ScriptingGetNativeReceiver<FakeComponent>(self);
    return c.enabled && ActiveInHierarchy(*c.owner);
}

// Goes through the managed list's own methods, found by name and argument count, so that the list
// keeps its size and storage right by itself. An exception from the call is replaced by an engine
// exception that names the method.
void CallListMethod(ScriptingObjectPtr list, const char* name, int argumentCount, void** arguments)
{
    ScriptingMethodPtr method = ScriptingFindMethod(ScriptingObjectGetClass(list), name, argumentCount, 0);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingMethodInvokeRaw(method, list, arguments, &exception);
    if (exception != nullptr)
        ScriptingRaiseKyvexException("The stand-in's List.%s failed", name);
}

void Component_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr type, ScriptingObjectPtr list)
{
    FakeGameObject& go = *ScriptingGetNativeReceiver<FakeComponent>(self).owner;
    ScriptingClassPtr klass = ScriptingClassFromSystemType(type);
    // Done before the search, so that a query without a match leaves an empty list and not the
    // results of the one before.
    CallListMethod(list, "Clear", 0, nullptr);
    for (FakeComponent* c : go.components)
    {
        if (!ScriptingClassIsSubclassOf(ScriptingObjectGetClass(c->wrapper), klass))
            continue;
        // A reference argument is the object pointer itself, not the address of a variable that
        // holds it.
        void* arguments[] = {c->wrapper};
        CallListMethod(list, "Add", 1, arguments);
    }
}

// What the particle-system stand-ins were asked to do, "Play root" per call.
std::string g_ParticleCalls;

// A space separates one call from the next: playing "root" and then stopping it gives "Play root
// Stop root".
void ParticleSystem_Internal_Play(ScriptingObjectPtr self)
{
    g_ParticleCalls += (g_ParticleCalls.empty() ? "Play " : " Play ") + ScriptingGetNativeReceiver<FakeComponent>(self).owner->name;
}

void ParticleSystem_Internal_Stop(ScriptingObjectPtr self)
{
    g_ParticleCalls += (g_ParticleCalls.empty() ? "Stop " : " Stop ") + ScriptingGetNativeReceiver<FakeComponent>(self).owner->name;
}

ScriptingStringPtr ParticleFixture_TakeCalls()
{
    ScriptingStringPtr calls = ScriptingStringNew(g_ParticleCalls.c_str());
    g_ParticleCalls.clear();
    return calls;
}

// The component leaves its game object and its wrapper loses the native side.
void UIFixture_DestroyComponent(ScriptingObjectPtr component)
{
    // Has to be resolved while the wrapper still has its native pointer, which the last step
    // removes.
    FakeComponent& c = ScriptingGetNativeReceiver<FakeComponent>(component);
    // Takes the component out of later searches. The native object itself stays in g_Components,
    // so its address remains valid.
    std::erase(c.owner->components, &c);
    ScriptingObjectSetCachedPtr(component, nullptr);
}

std::string g_LoggedContexts;

// Takes the whole parameter list of the post-log callback but keeps the instance ID alone.
void CaptureLogContext(const char*, int, const char*, int, int, int instanceID, int, void*)
{
    g_LoggedContexts += std::to_string(instanceID) + "\n";
}

// The instance IDs of the contexts logged since the last call, one line each (0: none).
ScriptingStringPtr UIFixture_TakeLoggedContexts()
{
    ScriptingStringPtr contexts = ScriptingStringNew(g_LoggedContexts.c_str());
    g_LoggedContexts.clear();
    return contexts;
}

uint8_t Input_GetKeyDownInt(int key)
{
    // Both 0 and 569 are accepted; -1 and 570 raise. A valid key is reported as not pressed.
    if (key < 0 || key > 569)
        ScriptingRaiseArgumentException("Invalid KeyCode enum.");
    return false;
}

uint8_t Input_GetMouseButtonDown(int button)
{
    // Buttons 0 to 6 pass and are reported as not pressed; 7 raises.
    if (button < 0 || button > 6)
        ScriptingRaiseArgumentException("Invalid mouse button index.");
    return false;
}

int Input_get_touchCount() { return 0; }

// No touch is ever held: every index is out of bounds.
void Input_GetTouch(int)
{
    ScriptingRaiseArgumentException("Index out of bounds.");
}
int Input_mainGyroIndex_Internal() { return 0; }
}

// Each string has to match the managed namespace, class and method exactly, as it is the one link
// between the managed declaration and the function here.
void RegisterHierarchyTestBindings()
{
    using namespace SceneStandIns;
    // Logging is watched through two hooks: this one gets the text and type of an entry, and the
    // callback set at the end gets the instance ID of its context.
    SetLogEntryHandler(CaptureLogEntry);
    ScriptingAddInternalCall("KyvexEngine.GameObject::Internal_CreateGameObject", SCRIPTING_BINDING(GameObject_Internal_CreateGameObject));
    ScriptingAddInternalCall("KyvexEngine.GameObject::Internal_AddComponentWithType", SCRIPTING_BINDING(GameObject_Internal_AddComponentWithType));
    ScriptingAddInternalCall("KyvexEngine.GameObject::GetComponent", SCRIPTING_BINDING(GameObject_GetComponent));
    ScriptingAddInternalCall("KyvexEngine.GameObject::GetComponentFastPath", SCRIPTING_BINDING(GameObject_GetComponentFastPath));
    ScriptingAddInternalCall("KyvexEngine.GameObject::get_transform", SCRIPTING_BINDING(GameObject_get_transform));
    ScriptingAddInternalCall("KyvexEngine.GameObject::get_activeInHierarchy", SCRIPTING_BINDING(GameObject_get_activeInHierarchy));
    ScriptingAddInternalCall("KyvexEngine.GameObject::SetActive", SCRIPTING_BINDING(GameObject_SetActive));
    ScriptingAddInternalCall("KyvexEngine.Component::get_gameObject", SCRIPTING_BINDING(Component_get_gameObject));
    ScriptingAddInternalCall("KyvexEngine.Component::GetComponentFastPath", SCRIPTING_BINDING(Component_GetComponentFastPath));
    ScriptingAddInternalCall("KyvexEngine.Component::get_transform", SCRIPTING_BINDING(Component_get_transform));
    ScriptingAddInternalCall("KyvexEngine.Transform::get_childCount", SCRIPTING_BINDING(Transform_get_childCount));
    ScriptingAddInternalCall("KyvexEngine.Transform::GetChild", SCRIPTING_BINDING(Transform_GetChild));
    ScriptingAddInternalCall("KyvexEngine.Transform::get_parentInternal", SCRIPTING_BINDING(Transform_get_parentInternal));
    ScriptingAddInternalCall("KyvexEngine.Transform::set_parentInternal", SCRIPTING_BINDING(Transform_set_parentInternal));
    ScriptingAddInternalCall("KyvexEngine.Transform::INTERNAL_CALL_RotateAroundInternal", SCRIPTING_BINDING(Transform_RotateAroundInternal));
    ScriptingAddInternalCall("KyvexEngine.Transform::INTERNAL_CALL_TransformDirection", SCRIPTING_BINDING(Transform_TransformDirection));
    ScriptingAddInternalCall("KyvexEngine.RectTransform::INTERNAL_get_rect", SCRIPTING_BINDING(RectTransform_get_rect));
    // Getter and setter of a property have to name the same member. A mix-up would still compile,
    // since all five members are of type Float2.
    ScriptingAddInternalCall("KyvexEngine.RectTransform::INTERNAL_get_anchorMin", SCRIPTING_BINDING(GetRectValue<&FakeTransform::anchorMin>));
    ScriptingAddInternalCall("KyvexEngine.RectTransform::INTERNAL_set_anchorMin", SCRIPTING_BINDING(SetRectValue<&FakeTransform::anchorMin>));
    ScriptingAddInternalCall("KyvexEngine.RectTransform::INTERNAL_get_anchorMax", SCRIPTING_BINDING(GetRectValue<&FakeTransform::anchorMax>));
    ScriptingAddInternalCall("KyvexEngine.RectTransform::INTERNAL_set_anchorMax", SCRIPTING_BINDING(SetRectValue<&FakeTransform::anchorMax>));
    ScriptingAddInternalCall("KyvexEngine.RectTransform::INTERNAL_get_anchoredPosition", SCRIPTING_BINDING(GetRectValue<&FakeTransform::anchoredPosition>));
    ScriptingAddInternalCall("KyvexEngine.RectTransform::INTERNAL_set_anchoredPosition", SCRIPTING_BINDING(SetRectValue<&FakeTransform::anchoredPosition>));
    ScriptingAddInternalCall("KyvexEngine.RectTransform::INTERNAL_get_sizeDelta", SCRIPTING_BINDING(GetRectValue<&FakeTransform::sizeDelta>));
    ScriptingAddInternalCall("KyvexEngine.RectTransform::INTERNAL_set_sizeDelta", SCRIPTING_BINDING(SetRectValue<&FakeTransform::sizeDelta>));
    ScriptingAddInternalCall("KyvexEngine.RectTransform::INTERNAL_get_pivot", SCRIPTING_BINDING(GetRectValue<&FakeTransform::pivot>));
    ScriptingAddInternalCall("KyvexEngine.RectTransform::INTERNAL_set_pivot", SCRIPTING_BINDING(SetRectValue<&FakeTransform::pivot>));
    ScriptingAddInternalCall("KyvexEngineTests.HierarchyFixture::LastRotation", SCRIPTING_BINDING(HierarchyFixture_LastRotation));
    ScriptingAddInternalCall("KyvexEngineTests.LogFixture::TakeEntries", SCRIPTING_BINDING(LogFixture_TakeEntries));
    ScriptingAddInternalCall("KyvexEngine.Input::GetKeyDownInt", SCRIPTING_BINDING(Input_GetKeyDownInt));
    ScriptingAddInternalCall("KyvexEngine.Input::GetMouseButtonDown", SCRIPTING_BINDING(Input_GetMouseButtonDown));
    ScriptingAddInternalCall("KyvexEngine.Input::GetTouch", SCRIPTING_BINDING(Input_GetTouch));
    ScriptingAddInternalCall("KyvexEngine.Input::get_touchCount", SCRIPTING_BINDING(Input_get_touchCount));
    ScriptingAddInternalCall("KyvexEngine.Input::mainGyroIndex_Internal", SCRIPTING_BINDING(Input_mainGyroIndex_Internal));
    ScriptingAddInternalCall("KyvexEngine.Behaviour::get_enabled", SCRIPTING_BINDING(Behaviour_get_enabled));
    ScriptingAddInternalCall("KyvexEngine.Behaviour::set_enabled", SCRIPTING_BINDING(Behaviour_set_enabled));
    ScriptingAddInternalCall("KyvexEngine.Behaviour::get_isActiveAndEnabled", SCRIPTING_BINDING(Behaviour_get_isActiveAndEnabled));
    ScriptingAddInternalCall("KyvexEngine.Component::GetComponentsForListInternal", SCRIPTING_BINDING(Component_GetComponentsForListInternal));
    ScriptingAddInternalCall("KyvexEngineTests.UIFixture::DestroyComponent", SCRIPTING_BINDING(UIFixture_DestroyComponent));
    ScriptingAddInternalCall("KyvexEngine.ParticleSystem::Internal_Play", SCRIPTING_BINDING(ParticleSystem_Internal_Play));
    ScriptingAddInternalCall("KyvexEngine.ParticleSystem::Internal_Stop", SCRIPTING_BINDING(ParticleSystem_Internal_Stop));
    ScriptingAddInternalCall("KyvexEngineTests.ParticleFixture::TakeCalls", SCRIPTING_BINDING(ParticleFixture_TakeCalls));
    ScriptingAddInternalCall("KyvexEngineTests.UIFixture::TakeLoggedContexts", SCRIPTING_BINDING(UIFixture_TakeLoggedContexts));
    SetPostLogCallback(CaptureLogContext);
}
