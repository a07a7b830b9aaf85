// Bindings of KyvexEngine.GameObject: creating game objects and primitives,
// adding and querying components, the active switch and the layer, tag and
// path lookups, and SendMessage.
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ComponentSearchBindings.h"
#include "Runtime/Mono/ComponentSearch.h"
#include "Runtime/Mono/ScriptMessageQueue.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/GameObjects/GameObjectLookups.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/GameObjects/Primitives.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
using Kyvex::GameObject;

// The common first step of the bindings that act on a game object. The callers use the reference
// without a null test of their own, so they depend on ScriptingGetNativeReceiver to deal with an
// unusable wrapper before it returns.
GameObject& Self(ScriptingObjectPtr self)
{
    return ScriptingGetNativeReceiver<GameObject>(self);
}

// The script object already exists when this runs; the native object is created second and then
// tied to it. Until the last line self has no native half from this call.
void GameObject_Internal_CreateGameObject(ScriptingObjectPtr self, ICallString name)
{
    // Kept in a local so that the pointer passed on the next line stays valid during the creation.
    const std::string text = name.ToUTF8();
    // A null name and an empty name are different requests: null reaches the creation as nullptr,
    // "" as an empty text.
    GameObject& gameObject = CreateGameObjectWithName(name.IsNull() ? nullptr : text.c_str());
    ConnectScriptingWrapperToObject(self, &gameObject);
}

// The type number is passed on unchecked.
ScriptingObjectPtr GameObject_CreatePrimitive(int type)
{
    return ScriptingWrapperFor(CreatePrimitive(type));
}

// Runs the general component search, limited to the first match and with inactive objects
// included. The fields not set here, such as recursive and direction, keep the defaults of the
// request.
ScriptingObjectPtr GameObject_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    ComponentSearchRequest request;
    request.gameObject = &Self(self);
    request.type = type;
    request.firstOnly = true;
    request.includeInactive = true;
    request.arrayOfSearchType = true;
    return FindComponentsOfManagedType(request);
}

// A shorter way than GetComponent, with no search request. The same slotEnd goes to both calls, so
// finding the receiver and storing the result refer to the same slot. It does not go through Self,
// and the pointer it gets is handed on without a test here.
ScriptingObjectPtr GameObject_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, ScriptingObjectPtr* slotEnd)
{
    GameObject* gameObject = static_cast<GameObject*>(NativeReceiverForSlot(self, slotEnd));
    return GetComponentIntoSlot(gameObject, type, slotEnd);
}

// Translates the script's flags into one search request. Each flag is a byte and any value other
// than 0 is true. The list is passed as it is, null included, and firstOnly keeps its default.
ScriptingObjectPtr GameObject_GetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type, uint8_t typed,
                                                    uint8_t recursive, uint8_t includeInactive, uint8_t reverse,
                                                    ScriptingObjectPtr list)
{
    ComponentSearchRequest request;
    request.gameObject = &Self(self);
    request.type = type;
    request.resultList = list;
    request.arrayOfSearchType = typed != 0;
    request.recursive = recursive != 0;
    request.includeInactive = includeInactive != 0;
    // One flag selects the direction: reverse 1 searches the parents, 0 the children.
    request.direction = reverse != 0 ? kSearchParents : kSearchChildren;
    return FindComponentsOfManagedType(request);
}

// Relies on the transform being the component at index 0. Code that orders components must keep it
// there, or scripts would receive another component as their transform.
ScriptingObjectPtr GameObject_get_transform(ScriptingObjectPtr self)
{
    return ScriptingWrapperFor(&Self(self).GetComponentAtIndex(0));
}

int GameObject_get_layer(ScriptingObjectPtr self) { return int(Self(self).GetLayer()); }
// The layer crosses as a signed number and is converted without a range check here, so SetLayer
// sees the unsigned form.
void GameObject_set_layer(ScriptingObjectPtr self, int layer) { Self(self).SetLayer(unsigned(layer)); }
void GameObject_SetActive(ScriptingObjectPtr self, uint8_t value) { Self(self).SetActive(value != 0); }
// Reads the object's own switch, the one SetActive sets; activeInHierarchy below asks IsActive
// instead, and the two can differ.
uint8_t GameObject_get_activeSelf(ScriptingObjectPtr self) { return Self(self).IsSelfActive(); }
uint8_t GameObject_get_activeInHierarchy(ScriptingObjectPtr self) { return Self(self).IsActive(); }

// Works in two steps, from tag text to tag number and from number to object.
ScriptingObjectPtr GameObject_FindGameObjectWithTag(ICallString tag)
{
    const std::string name = tag.ToUTF8();
    // A null tag is passed on as nullptr, not as an empty text.
    const int number = ScriptTagStringToTag(tag.IsNull() ? nullptr : name.c_str());
    // A negative number means that the tag was not resolved, so the search is skipped and the
    // script gets null. Number 0 is a usable tag.
    return number < 0 ? nullptr : ScriptingWrapperFor(FindGameObjectWithTag(number));
}

// The options only matter to the script layer's own reporting, which this
// send does not do.
void GameObject_SendMessage(ScriptingObjectPtr self, ICallString methodName, ScriptingObjectPtr value, int)
{
    // The receiver is resolved before the method name is converted, so an unusable object is dealt
    // with first.
    GameObject& gameObject = Self(self);
    // The converted name is a temporary that lives until the end of this statement, which covers
    // the whole send.
    SendMessageToGameObject(gameObject, methodName.ToUTF8().c_str(), value);
}

// A null type becomes a null class and is still passed on, so AddComponentFromScriptType has to
// handle that case.
ScriptingObjectPtr GameObject_Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    GameObject& gameObject = Self(self);
    return AddComponentFromScriptType(gameObject, type ? ScriptingClassFromSystemType(type) : nullptr);
}

// The path search yields a transform, while the script expects the game object it belongs to. No
// match gives null.
ScriptingObjectPtr GameObject_Find(ICallString path)
{
    Transform* found = FindGameObjectWithPath(path.ToUTF8());
    return found ? ScriptingWrapperFor(found->GetGameObject()) : nullptr;
}
}

// The names are written in full here, and each has to match the script's declaration exactly.
void RegisterGameObjectBindings()
{
    ScriptingAddInternalCall("KyvexEngine.GameObject::Internal_CreateGameObject", SCRIPTING_BINDING(GameObject_Internal_CreateGameObject));
    ScriptingAddInternalCall("KyvexEngine.GameObject::CreatePrimitive", SCRIPTING_BINDING(GameObject_CreatePrimitive));
    ScriptingAddInternalCall("KyvexEngine.GameObject::GetComponent", SCRIPTING_BINDING(GameObject_GetComponent));
    ScriptingAddInternalCall("KyvexEngine.GameObject::GetComponentFastPath", SCRIPTING_BINDING(GameObject_GetComponentFastPath));
    ScriptingAddInternalCall("KyvexEngine.GameObject::GetComponentsInternal", SCRIPTING_BINDING(GameObject_GetComponentsInternal));
    ScriptingAddInternalCall("KyvexEngine.GameObject::get_transform", SCRIPTING_BINDING(GameObject_get_transform));
    ScriptingAddInternalCall("KyvexEngine.GameObject::get_layer", SCRIPTING_BINDING(GameObject_get_layer));
    ScriptingAddInternalCall("KyvexEngine.GameObject::set_layer", SCRIPTING_BINDING(GameObject_set_layer));
    ScriptingAddInternalCall("KyvexEngine.GameObject::SetActive", SCRIPTING_BINDING(GameObject_SetActive));
    ScriptingAddInternalCall("KyvexEngine.GameObject::get_activeSelf", SCRIPTING_BINDING(GameObject_get_activeSelf));
    ScriptingAddInternalCall("KyvexEngine.GameObject::get_activeInHierarchy", SCRIPTING_BINDING(GameObject_get_activeInHierarchy));
    ScriptingAddInternalCall("KyvexEngine.GameObject::FindGameObjectWithTag", SCRIPTING_BINDING(GameObject_FindGameObjectWithTag));
    ScriptingAddInternalCall("KyvexEngine.GameObject::SendMessage", SCRIPTING_BINDING(GameObject_SendMessage));
    ScriptingAddInternalCall("KyvexEngine.GameObject::Internal_AddComponentWithType",
                             SCRIPTING_BINDING(GameObject_Internal_AddComponentWithType));
    ScriptingAddInternalCall("KyvexEngine.GameObject::Find", SCRIPTING_BINDING(GameObject_Find));
}
