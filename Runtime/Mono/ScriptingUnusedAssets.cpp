#include "Runtime/Mono/ScriptingUnusedAssets.h"

#include "Runtime/Assets/UnusedAssetsScriptingHooks.h"
#include "Runtime/Mono/ScriptingAssemblies.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingLiveness.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Objects/Object.h"

namespace
{
// One collection's pass: where reached instance IDs go, and the walk's own
// state (null when the engine assembly is not loaded: nothing managed can
// then hold an engine object).
struct UnusedAssetsLivenessPass
{
    UnusedAssetsScriptingHooks::ReachedCallback reached;
    void* userData;
    ScriptingLivenessState* walk;
};

void ReportInstanceIDs(ScriptingObjectPtr* wrappers, size_t count, void* passPointer)
{
    const auto& pass = *static_cast<UnusedAssetsLivenessPass*>(passPointer);
    for (size_t i = 0; i < count; ++i)
        pass.reached(ScriptingObjectGetInstanceID(wrappers[i]), pass.userData);
}

void* BeginLiveness(size_t expectedObjectCount, UnusedAssetsScriptingHooks::ReachedCallback reached, void* userData)
{
    auto* pass = new UnusedAssetsLivenessPass{reached, userData, nullptr};
    ScriptingClassPtr engineObject = ScriptingClassFromName(ScriptingGetEngineImage(), "KyvexEngine", "Object");
    if (engineObject)
        pass->walk = ScriptingLivenessBeginCalculation(engineObject, expectedObjectCount, ReportInstanceIDs, pass);
    return pass;
}

ScriptingLivenessState* WalkOf(void* pass)
{
    return static_cast<UnusedAssetsLivenessPass*>(pass)->walk;
}

void LivenessFromStatics(void* pass)
{
    if (ScriptingLivenessState* walk = WalkOf(pass))
        ScriptingLivenessCalculateFromStatics(walk);
}

// A script component's managed object is its script instance; the object
// model keeps it as the component's cached scripting object. Its running
// coroutines' enumerators hold their locals, which may reach objects too.
void LivenessFromBehaviour(void* pass, Object& behaviour)
{
    ScriptingLivenessState* walk = WalkOf(pass);
    if (!walk)
        return;
    if (auto* instance = static_cast<ScriptingObjectPtr>(behaviour.GetCachedScriptingObject()))
        ScriptingLivenessCalculateFromRoot(instance, walk);
    if (!behaviour.IsDerivedFromClassID(kClassID_MonoBehaviour))
        return;
    List<Coroutine>& coroutines = static_cast<MonoBehaviour&>(behaviour).GetCoroutines();
    for (auto* node = coroutines.front(); node && node != coroutines.end(); node = node->GetNext())
    {
        if (ScriptingObjectPtr enumerator = node->GetData()->enumerator)
            ScriptingLivenessCalculateFromRoot(enumerator, walk);
    }
}

void FinishLiveness(void* pass)
{
    if (ScriptingLivenessState* walk = WalkOf(pass))
        ScriptingLivenessFinalize(walk);
    delete static_cast<UnusedAssetsLivenessPass*>(pass);
}
}

void InstallUnusedAssetsScriptingHooks()
{
    UnusedAssetsScriptingHooks hooks;
    hooks.beginLiveness = BeginLiveness;
    hooks.livenessFromStatics = LivenessFromStatics;
    hooks.livenessFromBehaviour = LivenessFromBehaviour;
    hooks.finishLiveness = FinishLiveness;
    SetUnusedAssetsScriptingHooks(hooks);
}

void RemoveUnusedAssetsScriptingHooks()
{
    SetUnusedAssetsScriptingHooks(UnusedAssetsScriptingHooks());
}
