#pragma once
// The scripting manager: the project's scripting settings, a global manager
// loaded from "mainData" (class 116, manager-context slot 5). When it wakes
// it loads the script assemblies it lists, lets the engine assembly install
// its catcher of unhandled exceptions, looks up the common managed classes
// and methods, builds the engine class ID <-> managed class tables and
// installs the log hook that adds script stack traces. It also keeps the
// set of the build's script assets and the registry of shared script caches.
//
// Threading: wakes and dies on the main thread. The image list is written
// only while it wakes and may then be read by any thread. The script-cache
// registry and the runtime script set are guarded by GetScriptCacheMutex().
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Foundation/Types/ScriptingTypes.h"
#include "Runtime/Objects/Managers/GameManager.h"

class MonoScript;
struct MonoScriptCache;

class ScriptingManager : public GlobalGameManager
{
public:
    ScriptingManager(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}
    ~ScriptingManager() override;

    // Rebuilds the engine class ID <-> managed class tables.
    virtual void RebuildClassIDToScriptingClass();

    // Script-cache registry (see MonoScriptCache.h).
    MonoScriptCache* FindScriptCache(uint32_t key) const;
    // Stores the cache under its key when the key is absent or holds null.
    void RegisterScriptCache(MonoScriptCache* cache);
    // Drops the cache's entry when it is the one registered under its key
    // and only the registry holds it (the caller releases that reference).
    void UnregisterScriptCache(MonoScriptCache* cache);

    // The build's script assets, by instance ID; entries of scripts that no
    // longer exist are pruned when a search meets them.
    void AddRuntimeScript(const MonoScript& script);
    MonoScript* FindRuntimeScript(ScriptingClassPtr klass);
    MonoScript* FindRuntimeScriptByClassName(const std::string& className);
    const std::set<int>& GetScriptInstanceIDs() const { return m_Scripts; }

protected:
    std::set<int> m_Scripts;  // instance IDs of MonoScript assets

private:
    template<class Matches>
    MonoScript* FindRuntimeScriptWhere(Matches matches);

    std::map<uint32_t, MonoScriptCache*> m_ScriptCaches;
};

class MonoManager : public ScriptingManager
{
public:
    static constexpr int kClassID = 116;

    MonoManager(MemLabelIdentifier label, int mode) : ScriptingManager(label, mode) {}
    ~MonoManager() override;
    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int mode) override;
    KYVEX_DECLARE_OBJECT_TRANSFERS

    // The image of the assembly at the index (asserted to be in range).
    ScriptingImagePtr GetAssemblyImage(int index) const;
    // The index of the image in the list; 0xFFFFFFFF when it is not there.
    uint32_t GetAssemblyIndexForImage(ScriptingImagePtr image) const;
    int GetAssemblyCount() const { return int(m_AssemblyImages.size()); }

    const std::vector<std::string>& GetAssemblyNames() const { return m_AssemblyNames; }
    void SetAssemblyNames(const std::vector<std::string>& names) { m_AssemblyNames = names; }

    static void RegisterClass();

private:
    std::vector<std::string> m_AssemblyNames;      // script assembly file names, in load order
    std::vector<ScriptingImagePtr> m_AssemblyImages;  // one per name; null when it did not load
};

// The manager of context slot 5, or null before it is loaded.
ScriptingManager* GetScriptingManager();
MonoManager* GetMonoManager();
MonoManager* GetMonoManagerPtr();
