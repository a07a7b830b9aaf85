// A script component's script: the class it runs, its managed instance, its
// serialized form, the class registration and the services that let the
// object model, cloning and the unused-asset collection reach it.
#include <mutex>
#include <string>

#include "Runtime/Assets/UnusedAssetsScriptingHooks.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Serialization/PendingScriptReferences.h"
#include "Runtime/Mono/Serialization/TransferScriptFields.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ComponentLookupVersion.h"
#include "Runtime/Objects/Cloning/CloneObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectServices.h"

namespace
{
constexpr UInt32 kNameMetaFlags = 1;

// The script asset of the ID when it is loaded already; never loads.
MonoScript* FindLoadedScript(int instanceID)
{
    Object::LockInstanceIDMap();
    Object* object = FindLoadedObject(instanceID);
    Object::UnlockInstanceIDMap();
    // An ID that belongs to some other kind of object gives null, the same as one that isn't
    // loaded.
    return object && object->IsDerivedFromClassID(MonoScript::kClassID) ? static_cast<MonoScript*>(object) : nullptr;
}

MonoBehaviour& AsBehaviour(Object& object)
{
    return static_cast<MonoBehaviour&>(object);
}
}

// Warns only in play mode, and also when a cache exists but has no class, as after a rebuild with
// a script asset that has none.
void MonoBehaviour::CheckScriptMissing() const
{
    // The entry's context (the behaviour's instance ID) says which behaviour.
    if ((!m_ScriptCache || !m_ScriptCache->scriptClass) && IsInPlayMode())
        WarningStringObject("The referenced script on this Behaviour is missing!", GetInstanceID());
}

// Does nothing but the missing-script check when the reference is unchanged; otherwise it resolves
// the asset and rebuilds the instance. The threaded flag is passed on to the resolving of the ID.
void MonoBehaviour::SetScript(PPtr<MonoScript> script, ScriptingObjectPtr existing, bool threaded)
{
    if (script == m_Script)
    {
        CheckScriptMissing();
        return;
    }
    // Stored before it is resolved and kept even if no script asset is found, so an unresolved
    // reference is still written back by Transfer instead of being lost.
    m_Script = script;
    Object* object = ResolveInstanceIDForRead(m_Script.GetInstanceID(), threaded);
    MonoScript* asset = object && object->IsDerivedFromClassID(MonoScript::kClassID) ? static_cast<MonoScript*>(object) : nullptr;
    RebuildWithClass(asset ? asset->GetClass() : nullptr, existing, asset);
}

// Takes the behaviour out of its manager for the rebuild, because the rebuild replaces the
// instance and the method table it is run with. It is added back only if it was there before, so
// an inactive behaviour isn't registered by a change of script.
void MonoBehaviour::RebuildWithClass(ScriptingClassPtr klass, ScriptingObjectPtr existing, MonoScript* script)
{
    const bool wasAdded = IsAddedToManager();
    if (wasAdded)
        RemoveFromManager();
    RebuildMonoInstance(klass, existing, script);
    if (wasAdded)
        AddToManager();
}

// Sets the script by class. When a runtime script of a valid type and with a class exists for it,
// the work goes to SetScript, so that m_Script refers to that asset too. In the other cases the
// behaviour is rebuilt from the class and m_Script stays as it is.
void MonoBehaviour::SetClass(ScriptingClassPtr klass, ScriptingObjectPtr existing)
{
    if (!klass)
    {
        CheckScriptMissing();
        return;
    }
    MonoManager* manager = GetMonoManagerPtr();
    if (MonoScript* script = manager ? manager->FindRuntimeScript(klass) : nullptr)
    {
        const char* name = ScriptingClassGetName(klass);
        if (IsValidScriptType(script->GetScriptType()))
        {
            if (script->GetClass())
            {
                SetScript(PPtr<MonoScript>(script), existing);
                return;
            }
            ErrorString(std::string("Instance of ") + name +
                        " couldn't be created. All script needs to successfully compile first!");
        }
        else
        {
            ErrorString(std::string("Instance of ") + name +
                        " couldn't be created. The the script class needs to derive from ScriptableObject.");
        }
    }
    RebuildWithClass(klass, existing, m_Script.Resolve());
}

// Prefers the script reference and falls back to the bare class when the source's reference
// doesn't resolve, as with a behaviour that was set up by class alone.
void MonoBehaviour::CopyScriptFrom(const MonoBehaviour& source)
{
    if (!source.m_Script.Resolve())
        SetClass(source.GetClass());
    else
        SetScript(source.m_Script);
}

// Drops the instance and everything taken from the class, leaving the behaviour without a script.
// m_Script is not cleared, so a rebuild can follow.
void MonoBehaviour::ReleaseMonoInstance()
{
    if (GetInstance())
        SetCachedScriptingObject(nullptr);
    // m_Methods points into the cache's own method vector, so it has to be cleared before the
    // reference to the cache is given up.
    m_Methods = nullptr;
    m_MethodCount = 0;
    m_UnsharedStateMachine = false;
    ReleaseScriptCache(m_ScriptCache);
    m_ScriptCache = nullptr;
    Kyvex::BumpComponentLookupVersion();  // the class that component queries match changed
}

// Builds the cache, the method table and the managed instance in that order. If a script is given,
// its class is used and klass is ignored. An existing managed object is adopted; otherwise a new
// one is created and constructed.
void MonoBehaviour::RebuildMonoInstance(ScriptingClassPtr klass, ScriptingObjectPtr existing, MonoScript* script)
{
    ReleaseMonoInstance();
    {
        // Building and retaining share one lock, so no other holder of the mutex can come between
        // getting the cache and taking a reference to it.
        std::lock_guard<std::recursive_mutex> lock(GetScriptCacheMutex());
        m_ScriptCache = BuildScriptCache(script ? script->GetClass() : klass, this);
        RetainScriptCache(m_ScriptCache);
    }
    // Raised a second time because the class has changed twice: ReleaseMonoInstance took it to
    // none, and the new cache has just set it again.
    Kyvex::BumpComponentLookupVersion();
    m_UnsharedStateMachine = m_ScriptCache->isStateMachineBehaviour && !m_ScriptCache->isSharedBetweenAnimators;
    const bool valid = IsValidScriptType(m_ScriptCache->scriptType);
    if (!valid && IsInPlayMode())
        WarningStringObject(GetScriptTypeWarning(m_ScriptCache->scriptType, GetScriptFullClassName()), GetInstanceID());
    // An invalid script keeps its cache, so GetScriptType still reports the type, but it gets no
    // methods and no instance. Code that uses the behaviour must therefore expect GetInstance to
    // be null.
    if (!valid)
        return;
    // A raw pointer into the vector, good for as long as this behaviour retains the cache and the
    // vector isn't resized.
    m_Methods = m_ScriptCache->methods.data();
    m_MethodCount = int(m_ScriptCache->methods.size());
    if (existing)
    {
        // The object was made by the caller, so only the connection is set up here and no
        // constructor is run.
        ConnectScriptingWrapperToObject(existing, this);
        ResolveReferencesHeldFor(*this);
        return;
    }
    ScriptingObjectPtr instance = ScriptingObjectNewOrNull(m_ScriptCache->scriptClass);
    if (!instance)
    {
        if (IsInPlayMode())
            WarningStringObject("The script behaviour '" + GetScriptFullClassName() + "' could not be instantiated!",
                                GetInstanceID());
        return;
    }
    // Connected first, so that the constructor already sees a live engine object.
    ConnectScriptingWrapperToObject(instance, this);
    ResolveReferencesHeldFor(*this);  // fields of behaviours read before this one that refer to it
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectInvokeDefaultConstructorWithException(instance, &exception);
    // A throwing constructor is logged but not undone: the instance stays connected, with whatever
    // fields were set before the exception.
    if (exception)
        ScriptingLogException(exception, GetInstanceID(), "");
}

std::string MonoBehaviour::GetScriptClassName() const
{
    if (MonoScript* script = FindLoadedScript(m_Script.GetInstanceID()))
        return script->GetScriptClassName();
    ScriptingClassPtr klass = GetClass();
    return klass ? ScriptingClassGetName(klass) : "";
}

// Asks the script asset if it is loaded, then the class, and returns an empty string if there is
// neither. In the class case a class Door in namespace Game gives "Game.Door", and without a
// namespace just "Door".
std::string MonoBehaviour::GetScriptFullClassName() const
{
    if (MonoScript* script = FindLoadedScript(m_Script.GetInstanceID()))
        return script->GetScriptFullClassName();
    ScriptingClassPtr klass = GetClass();
    if (!klass)
        return "";
    const std::string nameSpace = ScriptingClassGetNamespace(klass);
    return nameSpace.empty() ? ScriptingClassGetName(klass) : nameSpace + "." + ScriptingClassGetName(klass);
}

int MonoBehaviour::GetScriptType() const
{
    // With no cache the result is -1, which also covers the time before a first script is set.
    return m_ScriptCache ? m_ScriptCache->scriptType : -1;
}

// Behaviour's fields, the script reference and the name, then the script's
// fields. Reads (and remaps that change the reference) set the script
// first, so that the fields land in the instance of the class just read.
template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    // Read into a local copy, because SetScript compares its argument with m_Script. Reading
    // straight into the member would make the two equal, and SetScript would return without
    // building the instance.
    PPtr<MonoScript> script = m_Script;
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name", kNameMetaFlags);
    transfer.Align();
    // The flag tells SetScript that the persistent manager is loading the object, and is handed
    // down as its threaded argument. A remap that leaves the reference as it was skips the rebuild
    // and so keeps the current instance.
    if (transfer.IsReading() || (transfer.IsRemapPPtrTransfer() && !(script == m_Script)))
        SetScript(script, nullptr, (transfer.GetFlags() & kLoadedByPersistentManager) != 0);
    // Script fields have no swapped-order writer: such data is never written.
    if constexpr (requires { ScriptFieldTransferKey<TransferFunction>::kKey; })
    {
        // Without an instance, as with a missing or invalid script, the script's fields are left
        // out of the transfer.
        if (ScriptingObjectPtr instance = GetInstance())
            TransferScriptFields(transfer, instance, GetClass(), m_ScriptCache);
    }
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(MonoBehaviour)

void MonoBehaviour::RegisterClass()
{
    RegisterClassAfterBase<MonoBehaviour, Behaviour>("MonoBehaviour", false);
}

void MonoBehaviour::InitializeClass()
{
    RegisterAllMessagesHandler(kClassID, HandleEngineMessage, CanHandleEngineMessage);
    // The hook gets an instance ID, so a behaviour that is no longer loaded, or an ID now used by
    // another kind of object, is ignored.
    GetRenderManagerHooks().invokeOnRenderObject = [](int behaviourInstanceID) {
        Object* object = FindLoadedObject(behaviourInstanceID);
        if (object && object->IsDerivedFromClassID(kClassID))
            static_cast<MonoBehaviour*>(object)->CallOnRenderObject();
    };
    // The renames of its stored fields are in the engine's rename table.
    RegisterEnabledPropertyBinding();
}

// Clears the hook and the property binding that InitializeClass set up, so the render manager
// can't call into this class afterwards.
void MonoBehaviour::CleanupClass()
{
    GetRenderManagerHooks().invokeOnRenderObject = nullptr;
    DestroyEnabledPropertyBinding();
}

// For an object made by code instead of read from a file. The order matters: the fields get their
// defaults, then the reset that depends on context runs, and only then is the object awakened, so
// it wakes with its fields filled.
void InitializeCreatedObject(Object& object)
{
    object.ResetToDefaults();
    object.ResetUsingContext();
    object.AwakeAfterLoad(kDidLoadFilledByCode);
}

namespace
{
// One of AttributeHelperEngine's walks over a script class's attributes,
// called with the class's System.Type; null on failure.
ScriptingObjectPtr AskAttributeHelper(ScriptingMethodPtr method, ScriptingClassPtr klass)
{
    if (!method || !klass)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(ScriptingClassGetSystemType(klass));
    return InvokeDiscardingException(invocation);
}
}

ScriptingArrayPtr GetRequiredComponentTypes(ScriptingClassPtr klass)
{
    return ScriptingObjectAsArray(AskAttributeHelper(GetCommonScriptingClasses().getRequiredComponents, klass));
}

// Connects script components to the object model, cloning, unused-asset collection and the GUI.
// The scripting services and the asset hooks are read, changed and stored back, so entries set
// elsewhere are kept; the last step fills the GUI table.
void InstallMonoBehaviourServices()
{
    ScriptingServices services = GetScriptingServices();
    // A behaviour whose script doesn't resolve gets order 0.
    services.getScriptExecutionOrder = [](Object& behaviour) {
        MonoScript* script = AsBehaviour(behaviour).GetScript().Resolve();
        return script ? script->GetExecutionOrder() : 0;
    };
    services.getScriptComponentClass = [](Object& behaviour) { return AsBehaviour(behaviour).GetClass(); };
    services.setScriptComponentScript = [](Object& behaviour, int scriptInstanceID, ScriptingClassPtr klass, bool threaded) {
        // An ID of 0 means there is no script asset to refer to, so the class is used instead;
        // with any other ID, klass is ignored.
        if (scriptInstanceID != 0)
            AsBehaviour(behaviour).SetScript(PPtr<MonoScript>::FromInstanceID(scriptInstanceID), nullptr, threaded);
        else
            AsBehaviour(behaviour).SetClass(klass);
    };
    // This is the class of the live managed object, whereas getScriptComponentClass gives the
    // behaviour's own class, which can be set even when no instance was created.
    services.getScriptComponentInstanceClass = [](Object& behaviour) -> ScriptingClassPtr {
        ScriptingObjectPtr instance = AsBehaviour(behaviour).GetInstance();
        return instance ? ScriptingObjectGetClass(instance) : nullptr;
    };
    services.isScriptComponentBeingDestroyed = [](Object& behaviour) {
        return AsBehaviour(behaviour).IsWillDestroyCalled();
    };
    // Adds to out without clearing it, and skips null entries in the attribute's list, so fewer
    // classes than array elements may be added.
    services.getRequiredComponents = [](ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& out) {
        ScriptingArrayPtr types = GetRequiredComponentTypes(klass);
        for (uint32_t i = 0; i < ScriptingArrayLength(types); ++i)
            if (ScriptingObjectPtr type = ScriptingArrayGetObject(types, i))
                out.push_back(ScriptingClassFromSystemType(type));
    };
    // The class (the script's own or a base) of which a game object may
    // carry only one script component.
    services.getParentTypeDisallowingMultipleInclusion = [](ScriptingClassPtr klass) -> ScriptingClassPtr {
        ScriptingObjectPtr type =
            AskAttributeHelper(GetCommonScriptingClasses().getParentTypeDisallowingMultipleInclusion, klass);
        return type ? ScriptingClassFromSystemType(type) : nullptr;
    };
    SetScriptingServices(services);

    CloneServices clone;
    // Gives the clone the same script as its source through CopyScriptFrom, which also builds the
    // clone's own managed instance; field values are not copied here.
    clone.adoptScript = [](Object& source, Object& clone) {
        AsBehaviour(clone).CopyScriptFrom(AsBehaviour(source));
    };
    SetCloneServices(clone);

    UnusedAssetsScriptingHooks hooks = GetUnusedAssetsScriptingHooks();
    hooks.getScriptInstanceID = [](Object& behaviour) { return AsBehaviour(behaviour).GetScript().GetInstanceID(); };
    hooks.disableBehaviour = [](Object& behaviour) { AsBehaviour(behaviour).DisableForUnload(); };
    SetUnusedAssetsScriptingHooks(hooks);
    InstallGUIScriptingServices();
}
