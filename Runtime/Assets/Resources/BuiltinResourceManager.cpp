/*
 * Looks up built-in resources by name and class ID in one vector kept sorted by that pair, and
 * loads an object only when it is requested. InitializeResources turns the fixed rows into entries
 * with instance IDs, and RegisterResource adds entries whose ID is already known. Both go through
 * Insert, which keeps the order that the binary search in GetResourceInstanceID depends on.
 * GetResource filters early requests, finds the ID, loads the object and checks its class.
 * UnloadResources uses the same IDs to destroy what is in memory and then empties the vector.
 */
#include "Runtime/Assets/Resources/BuiltinResourceManager.h"

#include <algorithm>
#include <tuple>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Objects/Object.h"

namespace
{
// Class IDs of the listed resources.
enum
{
    // These values are the second half of the lookup key, so a caller must pass exactly the number
    // listed for a row: asking for "Cube.fbx" with 28 instead of 43 finds nothing.
    kMaterial = 21,
    kTexture2D = 28,
    kMesh = 43,
    kShader = 48,
    kMonoBehaviour = 114,
    kMonoScript = 115,
    kFont = 128,
};

struct BuiltinRow
{
    // Together with the resource file's path this selects the object whose instance ID
    // InitializeResources asks for, so it must match the identifier used in that file; the row's
    // position plays no part in it.
    int64_t localIdentifier;
    // Not unique on its own: "Arial.ttf" names a material, a font and a texture, told apart by
    // classID.
    const char* name;
    int classID;
};

// The built-in resource file's fixed objects, in registration order.
const BuiltinRow kBuiltinRows[] = {
    {17, "Internal-ErrorShader.shader", kShader},
    {62, "Camera-DepthNormalTexture.shader", kShader},
    {64, "Internal-PrePassCollectShadows.shader", kShader},
    {65, "Internal-CombineDepthNormals.shader", kShader},
    {66, "Internal-BlitCopy.shader", kShader},
    {68, "Internal-Clear.shader", kShader},
    {69, "Internal-Colored.shader", kShader},
    {102, "Internal-Flare.shader", kShader},
    {105, "Internal-Halo.shader", kShader},
    {10001, "Soft.psd", kTexture2D},
    {9000, "Internal-GUITextureClip.shader", kShader},
    {9001, "Internal-GUITextureClipText.shader", kShader},
    {9002, "Internal-GUITexture.shader", kShader},
    {9003, "Internal-GUITextureBlit.shader", kShader},
    {10100, "Arial.ttf", kMaterial},  // the font's material
    {10101, "Font.shader", kShader},
    {10102, "Arial.ttf", kFont},
    {10103, "Arial.ttf", kTexture2D},  // the font's texture
    {10202, "Cube.fbx", kMesh},
    {10206, "New-Cylinder.fbx", kMesh},
    {10207, "New-Sphere.fbx", kMesh},
    {10208, "New-Capsule.fbx", kMesh},
    {10209, "New-Plane.fbx", kMesh},
    {10210, "Quad.fbx", kMesh},
    {10211, "icosphere.fbx", kMesh},
    {10212, "icosahedron.fbx", kMesh},
    {10213, "pyramid.fbx", kMesh},
    {10200, "Sphere.fbx", kMesh},
    {10203, "Cylinder.fbx", kMesh},
    {10204, "Plane.fbx", kMesh},
    {10205, "Capsule.fbx", kMesh},
    {10401, "EscToExit_back.png", kTexture2D},
    {10402, "EscToExit_text.png", kTexture2D},
    {10411, "WarningSign.psd", kTexture2D},
    {10753, "Sprites-Default.shader", kShader},
    {10754, "Sprites-Default.mat", kMaterial},
    {11000, "GameSkin/GameSkin.guiskin", kMonoBehaviour},  // the default GUI skin
    // The GUI skin's textures, local identifiers 11001 on (names as stored).
    {11001, "GameSkin/box.png", kTexture2D},
    {11002, "GameSkin/button active.png", kTexture2D},
    {11003, "GameSkin/button hover.png", kTexture2D},
    {11004, "GameSkin/button on hover.png", kTexture2D},
    {11005, "GameSkin/button on.png", kTexture2D},
    {11006, "GameSkin/button.png", kTexture2D},
    {11007, "GameSkin/horizontal scrollbar thumb.png", kTexture2D},
    {11008, "GameSkin/horizontal scrollbar.png", kTexture2D},
    {11009, "GameSkin/horizontalslider.png", kTexture2D},
    {11010, "GameSkin/slider thumb active.png", kTexture2D},
    {11011, "GameSkin/slider thumb.png", kTexture2D},
    {11012, "GameSkin/slidert humb hover.png", kTexture2D},
    {11013, "GameSkin/toggle active.png", kTexture2D},
    {11014, "GameSkin/toggle hover.png", kTexture2D},
    {11015, "GameSkin/toggle on hover.png", kTexture2D},
    {11016, "GameSkin/toggle on.png", kTexture2D},
    {11017, "GameSkin/toggle on active.png", kTexture2D},
    {11018, "GameSkin/toggle.png", kTexture2D},
    {11019, "GameSkin/vertical scrollbar thumb.png", kTexture2D},
    {11020, "GameSkin/vertical scrollbar.png", kTexture2D},
    {11021, "GameSkin/verticalslider.png", kTexture2D},
    {11022, "GameSkin/window on.png", kTexture2D},
    {11023, "GameSkin/window.png", kTexture2D},
    {11024, "GameSkin/textfield.png", kTexture2D},
    {11025, "GameSkin/textfield on.png", kTexture2D},
    {11026, "GameSkin/textfield hover.png", kTexture2D},
    {11998, "DeveloperConsole", kMonoScript},
    {11999, "UserAuthorizationDialog", kMonoScript},
    {12001, "GUISkin", kMonoScript},
};

// Names asked for before the list is registered (the render settings' halo,
// the GUI texture shader, the UI defaults).
const char* const kEarlyNames[] = {"Internal-Halo.shader", "Internal-GUITexture.shader", "Soft.psd",
                                   "UI/UI-Default.shader", "UI/UI-DefaultFont.shader", "Normal-Diffuse.shader"};

// Compares whole names, case included. GetResource gets here only while the list is unregistered,
// because it tests the flag first.
bool IsEarlyName(const std::string& name)
{
    return std::find(std::begin(kEarlyNames), std::end(kEarlyNames), name) != std::end(kEarlyNames);
}

// Orders by name, then by class ID. The three "Arial.ttf" entries therefore stand together as 21,
// 28, 128, and a search for class 128 passes over the first two.
bool Before(const BuiltinResourceManager::Resource& resource, const std::pair<const std::string&, int>& key)
{
    return std::tie(resource.name, resource.classID) < std::tie(key.first, key.second);
}
}

void BuiltinResourceManager::Insert(Resource resource)
{
    // The new entry goes in front of one with an equal name and class, so lookups find the latest
    // registered for a pair.
    auto at = std::lower_bound(m_Resources.begin(), m_Resources.end(),
                               std::pair<const std::string&, int>(resource.name, resource.classID), Before);
    // The search reads resource.name through a reference, so the move has to come after it.
    m_Resources.insert(at, std::move(resource));
}

std::vector<BuiltinResourceManager::Resource> BuiltinResourceManager::ListedRows()
{
    // Built from the table alone, so it works before any registration and gives table order, not
    // the sorted order of GetResources.
    std::vector<Resource> rows;
    for (const BuiltinRow& row : kBuiltinRows)
        rows.push_back(Resource{row.name, row.classID, row.localIdentifier, 0});
    return rows;
}

void BuiltinResourceManager::InitializeResources()
{
    // Set before the loop, which passes this path with each local identifier to the persistent
    // manager.
    m_ResourceFilePath = "Library/kyvex default resources";
    m_AllResourcesAvailable = true;
    PersistentManager* persistent = GetPersistentManager();
    for (const BuiltinRow& row : kBuiltinRows)
    {
        // Without a persistent manager the row is still listed, but with ID 0, which GetResource
        // treats as not loadable and UnloadResources skips.
        const int instanceID = persistent ? persistent->GetInstanceIDFromPath(m_ResourceFilePath, row.localIdentifier) : 0;
        Insert(Resource{row.name, row.classID, row.localIdentifier, instanceID});
    }
}

void BuiltinResourceManager::UnloadResources()
{
    // Looks only among objects in memory, so a resource that was never requested is not loaded
    // just to be destroyed.
    for (const Resource& resource : m_Resources)
        if (resource.instanceID != 0 && FindLoadedObject(resource.instanceID))
            DestroyObjectByInstanceID(resource.instanceID);
    // Cleared last, because the entries hold the IDs the loop needs.
    m_Resources.clear();
}

void BuiltinResourceManager::RegisterResource(const std::string& name, int classID, int instanceID)
{
    // Ends the early-name filter in GetResource for all names, even when InitializeResources has
    // not run.
    m_AllResourcesAvailable = true;
    Insert(Resource{name, classID, 0, instanceID});
}

int BuiltinResourceManager::GetResourceInstanceID(int classID, const std::string& name) const
{
    const std::pair<const std::string&, int> key(name, classID);
    auto at = std::lower_bound(m_Resources.begin(), m_Resources.end(), key, Before);
    // The search gives the first entry not ordered before the key, which can be the end or another
    // pair, so both parts are compared again.
    return at != m_Resources.end() && at->name == name && at->classID == classID ? at->instanceID : 0;
}

Object* BuiltinResourceManager::GetResource(int classID, const std::string& name) const
{
    if (!m_AllResourcesAvailable && !IsEarlyName(name))
        return nullptr;
    const int instanceID = GetResourceInstanceID(classID, name);
    Object* object = instanceID != 0 ? InstanceIDToObject(instanceID) : nullptr;
    // An unlisted pair, a failed load and an object of the wrong class all fall through to the
    // same message and null.
    if (object != nullptr && object->IsDerivedFromClassID(classID))
        return object;
    const std::string message = "The resource " + name + " could not be loaded from the resource file!";
    LogMessage(message.c_str(), 0, "", 0, 1, 0);
    return nullptr;
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    // Constructed on the first call and kept until the program exits, so callers may hold the
    // returned reference.
    static BuiltinResourceManager manager;
    return manager;
}

void LoadBuiltinResources()
{
    GetBuiltinResourceManager().InitializeResources();
}

void UnloadBuiltinResources()
{
    GetBuiltinResourceManager().UnloadResources();
}
