#pragma once
// The object model with script components and the frame managers' classes,
// started once for the benchmark process (the managed runtime is started by
// the benchmark main).
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Managers/ManagerClasses.h"
#include "Runtime/Objects/MessageHandler.h"

inline void StartScriptComponentObjectModel()
{
    static const bool started = [] {
        Object::RegisterClass();
        RegisterObjectModelClasses();
        RegisterManagerClasses();
        RegisterClassCallbacks(MonoBehaviour::kClassID, MonoBehaviour::RegisterClass, nullptr, nullptr, nullptr);
        InitializeClassRegistry();
        InitializeInstanceIDMap();
        CreateMessageHandler();
        Kyvex::GameObject::InitializeClass();
        Behaviour::InitializeClass();
        MonoBehaviour::InitializeClass();
        InitializeMessageForwarders();
        return true;
    }();
    (void)started;
}

// A script component of `klass` on a new active game object.
inline MonoBehaviour& NewBenchBehaviour(ScriptingClassPtr klass)
{
    auto* gameObject = static_cast<Kyvex::GameObject*>(Object::CreateByClassID(kClassID_GameObject, 0, kMemBaseObject));
    gameObject->ResetToDefaults();
    gameObject->Activate();
    auto* behaviour = static_cast<MonoBehaviour*>(Object::CreateByClassID(MonoBehaviour::kClassID, 0, kMemBaseObject));
    behaviour->ResetToDefaults();
    behaviour->SetClass(klass);
    gameObject->AddComponentInternal(behaviour);
    return *behaviour;
}
