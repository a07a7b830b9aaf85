#pragma once
// The built-in resources by class and name: fixed objects of the built-in
// resource file ("Library/kyvex default resources", which the player maps to
// its data folder): internal shaders, the default font, primitive meshes,
// the GUI skin and its textures. Rendering, text and GUI code ask for them
// by name ("Internal-ErrorShader.shader", "Arial.ttf").
//
// InitializeResources registers the fixed list at graphics start-up without
// loading anything; an object loads on its first request. Until then only a
// few names that are asked for early go on to the lookup; the rest give
// null without a message. UnloadResources deletes the loaded ones at
// graphics clean-up.
//
// Threading: main thread only.
#include <string>
#include <vector>

#include <cstdint>

class Object;

class BuiltinResourceManager
{
public:
    struct Resource
    {
        std::string name;
        int classID;
        int64_t localIdentifier;  // in the built-in resource file
        int instanceID;
    };

    // The built-in list's rows in their order (instance IDs 0): what the
    // built-in resource file holds, for the tools that write data referring
    // to it.
    static std::vector<Resource> ListedRows();

    // Registers every row of the built-in list (no object is loaded).
    void InitializeResources();
    // Deletes every listed object that is in memory and empties the list.
    void UnloadResources();
    // Enters one more resource already known by instance ID (tests, and
    // loaders that build objects themselves); the list counts as registered.
    void RegisterResource(const std::string& name, int classID, int instanceID);
    // Empties the list without deleting anything.
    void Clear() { m_Resources.clear(); }

    // The object of (class, name), loaded when needed; null after logging
    // "The resource <name> could not be loaded from the resource file!" when
    // it is not listed, cannot be loaded or is of another class.
    Object* GetResource(int classID, const std::string& name) const;
    // 0 when the pair is not listed; nothing is loaded.
    int GetResourceInstanceID(int classID, const std::string& name) const;

    const std::vector<Resource>& GetResources() const { return m_Resources; }
    const std::string& GetResourceFilePath() const { return m_ResourceFilePath; }

private:
    void Insert(Resource resource);

    std::vector<Resource> m_Resources;  // sorted by name (byte-wise), then class ID
    std::string m_ResourceFilePath;
    bool m_AllResourcesAvailable = false;
};

BuiltinResourceManager& GetBuiltinResourceManager();

// The graphics start-up and clean-up steps over the singleton.
void LoadBuiltinResources();
void UnloadBuiltinResources();
