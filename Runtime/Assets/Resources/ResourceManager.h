#pragma once
// ResourceManager: the table of the assets placed in the project's resources
// folders, by lower-case path, with the objects each one needs loaded with
// it. Scripts load from it by path (Resources.Load). A global manager
// (class 147) in context slot 12, read from the global-managers file at
// start-up; its tables do not change afterwards. The unused-asset
// collection does not follow its references: being listed here does not
// keep an asset loaded.
//
// Threading: main thread only. The manager holds persistent references
// only; the objects belong to their files.
#include <map>
#include <string>
#include <vector>

#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/PPtr.h"

class ResourceManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 147;

    // Several assets may share one path; they keep their stored order. Keys
    // compare byte-wise.
    typedef std::multimap<std::string, PPtr<Object>> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

    // An asset and the objects to load with it.
    struct Dependency
    {
        PPtr<Object> object;
        std::vector<PPtr<Object>> dependencies;

        static const char* GetTypeString() { return "ResourceManager_Dependency"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(object, "m_Object");
            transfer.Transfer(dependencies, "m_Dependencies");
        }
    };

    ResourceManager(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }
    // Object-graph walks skip the resource index.
    bool IsClassFlagSet() const override { return true; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    // The entries stored under `path`; ASCII letters of `path` are lower-cased.
    Range GetPathRange(const std::string& path) const;
    // `path` is lower-cased.
    void AddResource(const std::string& path, PPtr<Object> object);
    // Keeps the list sorted by the asset's instance ID.
    void SetDependencies(PPtr<Object> object, const std::vector<PPtr<Object>>& dependencies);
    // Loads everything the asset depends on, all scripts (MonoScript) first.
    // A dependency that cannot be loaded is skipped; nothing when none is listed.
    void PreloadDependencies(int instanceID) const;

    const Container& GetContainer() const { return m_Container; }
    const std::vector<Dependency>& GetDependentAssets() const { return m_DependentAssets; }

private:
    void SortDependentAssets();
    // One pass of the dependency walk; scriptsOnly loads MonoScripts only.
    void PreloadDependenciesPass(int instanceID, bool scriptsOnly, std::vector<int>& visited) const;

    Container m_Container;
    std::vector<Dependency> m_DependentAssets;  // sorted by the instance ID of `object`
};

// The manager of context slot 12 (null before it is loaded).
ResourceManager* GetResourceManagerPtr();

// Enters ResourceManager in the class registry (once, however many ask).
void RegisterResourceClasses();
