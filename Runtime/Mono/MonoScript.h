#pragma once
// MonoScript: the script asset (class 115). It names one managed script
// class by assembly, namespace and class name, carries the class's
// execution order, and at run time holds one reference to the class's
// shared script cache (null until it resolves).
//
// Threading: resolved on the loading thread (threaded awake) or the main
// thread; the cache build is serialised by GetScriptCacheMutex().
#include <string>

#include "Runtime/Foundation/Hash/Hash128.h"
#include "Runtime/Foundation/Types/ScriptingTypes.h"
#include "Runtime/Objects/TextAsset.h"

struct MonoScriptCache;

class MonoScript : public TextAsset
{
public:
    static constexpr int kClassID = 115;

    MonoScript(MemLabelIdentifier label, int mode) : TextAsset(label, mode) {}
    ~MonoScript() override;
    int GetClassID() const override { return kClassID; }
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void AwakeAfterLoadThreaded() override;
    // Object-graph walks skip script assets.
    bool IsClassFlagSet() const override { return true; }
    const std::string& GetScriptClassName() const override { return m_ClassName; }
    KYVEX_DECLARE_OBJECT_TRANSFERS

    ScriptingClassPtr GetClass() const;
    int GetScriptType() const;
    // "<namespace>.<class>", or the class name without a namespace.
    std::string GetScriptFullClassName() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }

    // Releases the old cache, then builds, stores and retains the class's.
    void RebuildCache(ScriptingClassPtr klass);
    // Finds the class by namespace and name and rebuilds the cache with it.
    void RebuildFromNames();
    void Init(const std::string& scriptText, const std::string& className, const std::string& nameSpace,
              const std::string& assemblyName, bool isEditorScript);
    void InitFromClass(ScriptingClassPtr klass);

    int GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
    const std::string& GetNameSpace() const { return m_Namespace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash; }
    bool IsEditorScript() const { return m_IsEditorScript; }

    static void RegisterClass();

private:
    int32_t m_ExecutionOrder = 0;  // update-list sort key of the class's behaviours
    Hash128 m_PropertiesHash;      // stored and transferred only
    MonoScriptCache* m_ScriptCache = nullptr;  // one reference owned
    std::string m_ClassName;
    std::string m_Namespace;       // empty for none
    std::string m_AssemblyName;    // assembly file name
    bool m_IsEditorScript = false; // stored and transferred only
};

// A new script asset for a class that has none (awake mode 4 builds its cache).
MonoScript* CreateMonoScriptFromClass(ScriptingClassPtr klass);

// Lets the component rules find script assets through the scripting
// manager's runtime script set (by class, made when asked; by class name)
// and describe them. Called once when the runtime starts.
void InstallScriptAssetServices();
