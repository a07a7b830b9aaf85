#pragma once
// ResourceManager: the table of the assets placed in the project's resources
// folders, by lower-case path, with the objects each one needs loaded with
// it. Scripts load from it by path (Resources.Load). A global manager in
// context slot 12.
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

    // Several assets may share one path; they keep the order they were added in.
    typedef std::multimap<std::string, PPtr<Object>> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

    // An asset and the objects to load with it.
    struct Dependency
    {
        PPtr<Object> object;
        std::vector<PPtr<Object>> dependencies;
    };

    ResourceManager(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }

    // The entries stored under `path`, which must already be lower case.
    Range GetPathRange(const std::string& path) const { return m_Container.equal_range(path); }
    // `path` is lower-cased.
    void AddResource(const std::string& path, PPtr<Object> object);
    // Keeps the list sorted by the asset's instance ID.
    void SetDependencies(PPtr<Object> object, const std::vector<PPtr<Object>>& dependencies);
    // Loads every object listed as a dependency of the asset (nothing when none is listed).
    void PreloadDependencies(int instanceID) const;

    const Container& GetContainer() const { return m_Container; }

private:
    Container m_Container;
    std::vector<Dependency> m_DependentAssets;  // sorted by the instance ID of `object`
};

// The manager of context slot 12 (null before it is loaded).
ResourceManager* GetResourceManagerPtr();
