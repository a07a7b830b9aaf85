#pragma once
// The object model with script components, transforms and the frame
// managers' classes, started once for the benchmark process (the managed
// runtime is started by the benchmark main), with the table that maps engine
// classes to their managed classes.
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/Transform/Transform.h"

inline void StartScriptComponentObjectModel()
{
    static const bool started = [] {
        Object::RegisterClass();
        RegisterObjectModelClasses();  // the managers' classes too
        RegisterClassCallbacks(MonoBehaviour::kClassID, MonoBehaviour::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(kClassID_Transform, Transform::RegisterClass, nullptr, nullptr, nullptr);
        InitializeClassRegistry();
        InitializeInstanceIDMap();
        CreateMessageHandler();
        Kyvex::GameObject::InitializeClass();
        Behaviour::InitializeClass();
        MonoBehaviour::InitializeClass();
        Transform::InitializeClass();
        InitializeMessageForwarders();
        GetScriptingClassIDTable().Rebuild();
        return true;
    }();
    (void)started;
}

// A script component of `klass` on a new active game object, which has a
// transform first when asked.
inline MonoBehaviour& NewBenchBehaviour(ScriptingClassPtr klass, bool withTransform = false)
{
    auto* gameObject = static_cast<Kyvex::GameObject*>(Object::CreateByClassID(kClassID_GameObject, 0, kMemBaseObject));
    gameObject->ResetToDefaults();
    if (withTransform)
    {
        auto* transform = static_cast<Transform*>(Object::CreateByClassID(kClassID_Transform, 0, kMemBaseObject));
        transform->ResetToDefaults();
        gameObject->AddComponentInternal(transform);
    }
    gameObject->Activate();
    auto* behaviour = static_cast<MonoBehaviour*>(Object::CreateByClassID(MonoBehaviour::kClassID, 0, kMemBaseObject));
    behaviour->ResetToDefaults();
    behaviour->SetClass(klass);
    gameObject->AddComponentInternal(behaviour);
    return *behaviour;
}
