/*
 * Registers callbacks for the game object, component, behaviour and editor-extension classes with
 * the class registry, then hands over to the manager classes. A null argument stands where a class
 * supplies no callback for that stage, as with Component, which passes only its registration.
 */
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerClasses.h"

void RegisterObjectModelClasses()
{
    RegisterClassCallbacks(kClassID_GameObject, Kyvex::GameObject::RegisterClass, Kyvex::GameObject::InitializeClass,
                           nullptr, Kyvex::GameObject::CleanupClass);
    RegisterClassCallbacks(kClassID_Component, Kyvex::Component::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassID_Behaviour, Behaviour::RegisterClass, Behaviour::InitializeClass, nullptr,
                           Behaviour::CleanupClass);
    RegisterClassCallbacks(kClassID_EditorExtension, EditorExtension::RegisterClass, nullptr, nullptr, nullptr);
    RegisterManagerClasses();
}
