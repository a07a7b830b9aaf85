/*
 * Stores which managed class a script asset stands for and connects the asset to the shared cache
 * of that class. Loading or Init fills in the names, and an awake step then looks up the class and
 * builds the cache, on the main or on a loading thread. GetClass and GetScriptType only read that
 * cache, so they know nothing before it. The services installed at the end let other engine code
 * find, create and describe scripts.
 */
#include "Runtime/Mono/MonoScript.h"

#include <mutex>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ObjectServices.h"

namespace
{
constexpr UInt32 kStoredOnlyMetaFlag = 16;

// A Hash128 as stored: sixteen "UInt8" fields "bytes[0]" .. "bytes[15]".
struct StoredHash128
{
    // A reference, so reading fills the script's own hash directly.
    Hash128& hash;
    static const char* GetTypeString() { return "Hash128"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]", "bytes[1]", "bytes[2]", "bytes[3]", "bytes[4]", "bytes[5]",
                                               "bytes[6]", "bytes[7]", "bytes[8]", "bytes[9]", "bytes[10]",
                                               "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(hash.bytes()[i], kNames[i]);
    }
};

// A loading thread joins the runtime for the class lookups on its first
// script asset and leaves it when the thread ends.
struct LoadingThreadAttachment
{
    ScriptingThreadPtr thread = ScriptingThreadAttach(ScriptingGetRootDomain());
    ~LoadingThreadAttachment()
    {
        if (thread)
            ScriptingThreadDetach(thread);
    }
};

// True means the class lookup may go ahead. That includes the case without a runtime, where
// RebuildFromNames does no lookup.
bool JoinRuntimeOnThisThread()
{
    // A thread that is already attached is left as it is, so it is not detached here when it ends.
    if (!ScriptingIsRuntimeRunning() || ScriptingThreadCurrent() != nullptr)
        return true;
    // Built the first time a thread gets here and destroyed when that thread ends. A failed attach
    // is not tried again on the same thread.
    thread_local LoadingThreadAttachment attachment;
    return attachment.thread != nullptr;
}

// Script assets written before the assembly name was stored name it by an identifier.
std::string AssemblyNameFromLegacyIdentifier(const std::string& identifier, std::string& nameSpace)
{
    // The two special identifiers also replace the namespace; others leave it as stored. "CSharp"
    // gives "Assembly - CSharp.dll".
    if (identifier == "Kyvex Engine Special")
    {
        nameSpace = "KyvexEngine";
        return "KyvexEngine.dll";
    }
    if (identifier == "Kyvex Editor Special")
    {
        nameSpace = "KyvexEditor";
        return "KyvexEditor.dll";
    }
    return "Assembly - " + identifier + ".dll";
}
}

template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // The fields below hold no object references, so a remap pass needs only the base class.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.SetVersion(4);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kStoredOnlyMetaFlag);
    StoredHash128 hash{m_PropertiesHash};
    transfer.Transfer(hash, "m_PropertiesHash", kStoredOnlyMetaFlag);
    transfer.Transfer(m_ClassName, "m_ClassName", kStoredOnlyMetaFlag);
    transfer.Transfer(m_Namespace, "m_Namespace", kStoredOnlyMetaFlag);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kStoredOnlyMetaFlag);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kHideInEditorMask);
    // Has to follow the transfers of the namespace and assembly name, because it overwrites what
    // they read.
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        std::string identifier;
        transfer.Transfer(identifier, "m_AssemblyIdentifier");
        m_AssemblyName = AssemblyNameFromLegacyIdentifier(identifier, m_Namespace);
    }
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(MonoScript)

MonoScript::~MonoScript()
{
    ReleaseScriptCache(m_ScriptCache);
}

void MonoScript::CleanupBeforeDestroy()
{
    ReleaseScriptCache(m_ScriptCache);
    // Cleared so that the destructor does not release the same reference a second time.
    m_ScriptCache = nullptr;
    TextAsset::CleanupBeforeDestroy();
}

void MonoScript::AwakeAfterLoad(int mode)
{
    TextAsset::AwakeAfterLoad(mode);
    // Modes containing the value 2 skip the rebuild here: mode 1 rebuilds, mode 3 does not. The
    // threaded variant below is the other place that does this work.
    if ((mode & 2) == 0)
        RebuildFromNames();
}

void MonoScript::AwakeAfterLoadThreaded()
{
    if (JoinRuntimeOnThisThread())
        RebuildFromNames();
}

// Null either when no cache was built yet or when the cache records a missing class; GetScriptType
// tells the two apart.
ScriptingClassPtr MonoScript::GetClass() const
{
    return m_ScriptCache ? m_ScriptCache->scriptClass : nullptr;
}

int MonoScript::GetScriptType() const
{
    return m_ScriptCache ? m_ScriptCache->scriptType : kScriptTypeUnclassified;
}

// "Game" and "Player" give "Game.Player". A class in the global namespace gets no leading dot.
std::string MonoScript::GetScriptFullClassName() const
{
    return m_Namespace.empty() ? m_ClassName : m_Namespace + "." + m_ClassName;
}

// Release, build and retain happen under one lock, so no other holder of the mutex sees the script
// between its old and new cache. The new cache is retained before the lock is given up.
void MonoScript::RebuildCache(ScriptingClassPtr klass)
{
    std::lock_guard<std::recursive_mutex> lock(GetScriptCacheMutex());
    ReleaseScriptCache(m_ScriptCache);
    m_ScriptCache = BuildScriptCache(klass, this);
    RetainScriptCache(m_ScriptCache);
}

void MonoScript::RebuildFromNames()
{
    // Without the runtime no class exists: the script gets the missing-class cache.
    ScriptingClassPtr klass = ScriptingIsRuntimeRunning()
                                  ? ScriptingFindClass(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str())
                                  : nullptr;
    RebuildCache(klass);
}

// Only fills the fields and registers the script by ID; no class is looked up. The caller has to
// wake the object afterwards, as CreateMonoScriptFromClass does.
void MonoScript::Init(const std::string& scriptText, const std::string& className, const std::string& nameSpace,
                      const std::string& assemblyName, bool isEditorScript)
{
    SetScriptText(scriptText);
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_IsEditorScript = isEditorScript;
    m_PropertiesHash = Hash128();
    // Without a manager the script still works, but searches through the runtime set will not find
    // it.
    if (ScriptingManager* manager = GetScriptingManager())
        manager->AddRuntimeScript(*this);
}

// The extension is added because the class lookup uses assembly file names: "Game" becomes
// "Game.dll". The class must not be null.
void MonoScript::InitFromClass(ScriptingClassPtr klass)
{
    Init("", ScriptingClassGetName(klass), ScriptingClassGetNamespace(klass),
         std::string(ScriptingClassGetAssemblyName(klass)) + "." + "dll", false);
}

void MonoScript::RegisterClass()
{
    RegisterClassAfterBase<MonoScript, TextAsset>("MonoScript", false);
}

MonoScript* CreateMonoScriptFromClass(ScriptingClassPtr klass)
{
    auto* script = static_cast<MonoScript*>(Object::CreateByClassID(MonoScript::kClassID, 0, kMemBaseObject));
    if (script == nullptr)
        return nullptr;
    // Defaults come first so that they cannot overwrite the names, and waking comes last because
    // it looks up the class by those names.
    script->ResetToDefaults();
    script->InitFromClass(klass);
    script->AwakeAfterLoad(kDidLoadFilledByCode);
    return script;
}

namespace
{
// The component rules' script kinds: 0 a usable behaviour, -1 not compiled
// (no class), -4 abstract, -6 generic, -2 anything else that is no behaviour.
int ComponentRuleScriptType(int scriptType)
{
    // The abstract and generic codes are already the ones the rules use and pass through; an
    // unclassified script falls into the default, -2.
    switch (scriptType)
    {
    case kScriptTypeMonoBehaviour: return 0;
    case kScriptTypeClassMissing: return -1;
    case kScriptTypeClassIsAbstract:
    case kScriptTypeClassIsGeneric: return scriptType;
    default: return kScriptTypeNotInherited;
    }
}
}

void InstallScriptAssetServices()
{
    // Starts from the services already installed, so entries not assigned here keep their
    // functions.
    ScriptingServices services = GetScriptingServices();
    services.findScriptOfClass = [](ScriptingClassPtr klass, bool create) {
        ScriptingManager* manager = GetScriptingManager();
        MonoScript* script = manager ? manager->FindRuntimeScript(klass) : nullptr;
        // A null class also finds no script, so it is tested again here before one is created.
        // Init registers the new script, which lets a later search find it.
        if (script == nullptr && create && klass)
            script = CreateMonoScriptFromClass(klass);
        return script ? script->GetInstanceID() : 0;
    };
    services.findScriptClassByName = [](const char* className) -> ScriptingClassPtr {
        ScriptingManager* manager = GetScriptingManager();
        MonoScript* script = manager ? manager->FindRuntimeScriptByClassName(className) : nullptr;
        return script ? script->GetClass() : nullptr;
    };
    services.getScriptClass = [](int scriptInstanceID) -> ScriptingClassPtr {
        MonoScript* script = InstanceIDToObjectOfClass<MonoScript>(scriptInstanceID);
        return script ? script->GetClass() : nullptr;
    };
    // On false the description is left unchanged, so the caller must not read it.
    services.describeScript = [](int scriptInstanceID, ScriptDescription& out) {
        MonoScript* script = InstanceIDToObjectOfClass<MonoScript>(scriptInstanceID);
        if (script == nullptr)
            return false;
        out.scriptType = ComponentRuleScriptType(script->GetScriptType());
        out.isEditorScript = script->IsEditorScript();
        out.name = script->GetName();
        return true;
    };
    // The functions set above were changed in a local copy and take effect only with this call.
    SetScriptingServices(services);
}
