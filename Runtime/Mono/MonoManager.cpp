/*
 * Loads the listed script assemblies, prepares the lookups between engine and managed classes, and
 * keeps the script set and the script-cache registry. Loading fills the assembly names first;
 * AwakeAfterLoad then turns them into images and sets up everything that depends on them. The
 * registry and searches live in the base class and share one recursive mutex with MonoScript,
 * whose cache rebuild holds it too.
 */
#include "Runtime/Mono/MonoManager.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingAssemblies.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"

ScriptingManager::~ScriptingManager()
{
    std::lock_guard<std::recursive_mutex> lock(GetScriptCacheMutex());
    GetScriptingClassIDTable().Clear();
    // Every registered cache still has owners; the last one's release
    // destroys it (the registry's reference goes with it).
    m_ScriptCaches.clear();
}

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    GetScriptingClassIDTable().Rebuild();
}

// The key is only a hash, so the cache found may belong to another class with the same hash.
MonoScriptCache* ScriptingManager::FindScriptCache(uint32_t key) const
{
    std::lock_guard<std::recursive_mutex> lock(GetScriptCacheMutex());
    auto found = m_ScriptCaches.find(key);
    return found == m_ScriptCaches.end() ? nullptr : found->second;
}

void ScriptingManager::RegisterScriptCache(MonoScriptCache* cache)
{
    std::lock_guard<std::recursive_mutex> lock(GetScriptCacheMutex());
    // Indexing creates a null entry for an absent key, so one test covers both the absent and the
    // null case. A cache already registered stays; a second one with the same hash is left out.
    MonoScriptCache*& entry = m_ScriptCaches[cache->classNameHash];
    if (entry == nullptr)
        entry = cache;
}

void ScriptingManager::UnregisterScriptCache(MonoScriptCache* cache)
{
    std::lock_guard<std::recursive_mutex> lock(GetScriptCacheMutex());
    auto found = m_ScriptCaches.find(cache->classNameHash);
    // Only this cache's entry: another class's cache may share the hash.
    if (found != m_ScriptCaches.end() && found->second == cache && cache->refCount.load() < 2)
        m_ScriptCaches.erase(found);
}

void ScriptingManager::AddRuntimeScript(const MonoScript& script)
{
    std::lock_guard<std::recursive_mutex> lock(GetScriptCacheMutex());
    m_Scripts.insert(script.GetInstanceID());
}

// The scripts are looked up without the lock held: looking one up may load
// it, and the loading thread takes the lock while it holds the loading lock.
template<class Matches>
MonoScript* ScriptingManager::FindRuntimeScriptWhere(Matches matches)
{
    // Works on a copy of the IDs, so erasing a dead one from the set cannot disturb the loop. IDs
    // are tried in ascending order and the first match wins.
    std::vector<int> scriptIDs;
    {
        std::lock_guard<std::recursive_mutex> lock(GetScriptCacheMutex());
        scriptIDs.assign(m_Scripts.begin(), m_Scripts.end());
    }
    for (int scriptID : scriptIDs)
    {
        MonoScript* script = InstanceIDToObjectOfClass<MonoScript>(scriptID);
        if (script == nullptr)
        {
            // The lock is taken again just for the erase and is free before the next lookup.
            std::lock_guard<std::recursive_mutex> lock(GetScriptCacheMutex());
            m_Scripts.erase(scriptID);
            continue;
        }
        if (matches(*script))
            return script;
    }
    return nullptr;
}

MonoScript* ScriptingManager::FindRuntimeScript(ScriptingClassPtr klass)
{
    // A script whose class was not found also reports a null class, so searching for null would
    // return such a script.
    if (klass == nullptr)
        return nullptr;
    return FindRuntimeScriptWhere([klass](const MonoScript& script) { return script.GetClass() == klass; });
}

MonoScript* ScriptingManager::FindRuntimeScriptByClassName(const std::string& className)
{
    return FindRuntimeScriptWhere(
        [&className](const MonoScript& script) { return script.GetScriptClassName() == className; });
}

template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    // The set is stored as its sorted elements; a read replaces it.
    std::vector<PPtr<MonoScript>> scripts;
    for (int instanceID : m_Scripts)
        scripts.push_back(PPtr<MonoScript>::FromInstanceID(instanceID));
    transfer.TransferWithTypeString(scripts, "m_Scripts", "set");
    // Remapping changes the IDs in the temporary list, so they have to be copied back just as
    // after a read. A plain write leaves the set alone.
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
    {
        m_Scripts.clear();
        for (const PPtr<MonoScript>& script : scripts)
            m_Scripts.insert(script.GetInstanceID());
    }
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(MonoManager)

MonoManager::~MonoManager()
{
    // Runs before the base class is torn down, so log messages from then on no longer ask for
    // script stack traces.
    SetPreprocessLogHook(nullptr);
}

void MonoManager::AwakeAfterLoad(int mode)
{
    ScriptingManager::AwakeAfterLoad(mode);
    // Sized before the runtime check, so each name has an entry, null at first, and
    // GetAssemblyCount agrees with the name list even without a runtime.
    m_AssemblyImages.assign(m_AssemblyNames.size(), nullptr);
    // An engine started without the runtime (tools, tests) has no managed side.
    if (!ScriptingIsRuntimeRunning())
        return;
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        // An empty name keeps its null entry, so later indices do not shift: with a second name
        // empty, the third assembly is still index 2.
        if (m_AssemblyNames[i].empty())
            continue;
        m_AssemblyImages[i] =
            ScriptingLoadAssemblyImage(AppendPathComponent(ScriptingGetManagedFolder(), m_AssemblyNames[i]));
        // Its classes are then not found, and each behaviour of one only says
        // that its script is missing: the assembly is named once here.
        if (!m_AssemblyImages[i])
            ErrorString("The script assembly '" + m_AssemblyNames[i] +
                        "' could not be loaded from the data folder's Managed folder (missing or damaged): the "
                        "behaviours of its classes have no script");
    }
    // The images are handed over before the class lookups below; keep that order.
    ScriptingSetLoadedImages(m_AssemblyImages);

    ScriptingClassPtr engineObject = ScriptingFindClass("KyvexEngine.dll", "KyvexEngine", "Object");
    // The layout is checked only when the class was found. An engine assembly that failed to load
    // has already been reported in the loop if it is listed.
    if (engineObject && !ScriptingBindEngineImage(ScriptingClassGetImage(engineObject)))
        ErrorString("The engine assembly's Object does not have the layout the engine reads");
    FillCommonScriptingClasses(GetCommonScriptingClasses());
    RebuildClassIDToScriptingClass();
    // Installed last, when the images and the common classes are in place.
    SetPreprocessLogHook(ExtractStackTraceForLog);
}

ScriptingImagePtr MonoManager::GetAssemblyImage(int index) const
{
    // With three assemblies the valid indices are 0 to 2; an index of 3 or -1 is logged as an
    // assertion and gives null. A valid index can also give null, when that assembly did not load.
    if (index < 0 || index >= GetAssemblyCount())
    {
        char message[128];
        std::snprintf(message, sizeof message, "Assembly index %d is outside the %d loaded assemblies", index,
                      GetAssemblyCount());
        LogMessage(message, 0, __FILE__, __LINE__, kLogModeAssert, GetInstanceID());
        return nullptr;
    }
    return m_AssemblyImages[index];
}

uint32_t MonoManager::GetAssemblyIndexForImage(ScriptingImagePtr image) const
{
    // Assemblies that did not load leave null entries, which a null image would match; the
    // separate test of the image prevents that.
    auto found = std::find(m_AssemblyImages.begin(), m_AssemblyImages.end(), image);
    return image && found != m_AssemblyImages.end() ? uint32_t(found - m_AssemblyImages.begin()) : 0xFFFFFFFFu;
}

void MonoManager::RegisterClass()
{
    RegisterClassAfterBase<MonoManager, GlobalGameManager>("MonoManager", false);
}

MonoManager* GetMonoManagerPtr()
{
    return static_cast<MonoManager*>(GetManagerContext().GetManager(kMonoManagerSlot));
}

MonoManager* GetMonoManager()
{
    return GetMonoManagerPtr();
}

ScriptingManager* GetScriptingManager()
{
    return GetMonoManagerPtr();
}
