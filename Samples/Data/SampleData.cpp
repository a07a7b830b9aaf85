// Writes the built-in sample data folder:
//   mainData              the global managers (player, input, graphics and
//                         quality settings, build settings listing the two
//                         scenes, tags, time, delayed calls, start-up methods)
//                         and the first scene: a small island of game objects
//   level0                the second scene
//   sharedassets0.assets, sharedassets1.assets   each scene's shared assets
// The objects are the engine's own, made in memory and stored through their
// transfer routines, so the player reads back exactly what is built here.
//   kyvex-sample-data <output folder>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Assets/PreloadData.h"
#include "Runtime/Assets/SceneLoadServices.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Tags/TagManager.h"
#include "Runtime/Player/RuntimeInitialize.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

namespace
{
// One file being written: every object added gets the next local ID, and
// references between its objects are stored as {0, local ID}.
class SampleFile : public PPtrFileMapping
{
public:
    SampleFile() { m_Writer.SetPPtrFileMapping(this); }

    template<class T>
    T& Make()
    {
        T* object = static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
        object->ResetToDefaults();
        Add(*object);
        return *object;
    }
    void Add(Object& object)
    {
        m_LocalIDs[object.GetInstanceID()] = SInt64(m_Objects.size()) + 1;
        m_Objects.push_back(&object);
    }
    // A game object with its Transform, placed under `parent` (null: a root).
    Transform& MakeGameObject(const char* name, Transform* parent, const Vector3f& localPosition)
    {
        Kyvex::GameObject& gameObject = Make<Kyvex::GameObject>();
        gameObject.SetName(name);
        Transform& transform = Make<Transform>();
        gameObject.AddComponentInternal(&transform);
        transform.SetLocalPosition(localPosition);
        if (parent)
            transform.SetParent(parent, 0);
        return transform;
    }

    bool Write(const std::string& path)
    {
        for (Object* object : m_Objects)
        {
            ObjectTransferTarget target(*object);
            m_Writer.AddObject(m_LocalIDs[object->GetInstanceID()], UInt16(object->GetClassID()), target);
        }
        return m_Writer.WriteToFile(path);
    }

    void InstanceIDToFileAndPathID(SInt32 instanceID, SInt32& fileID, SInt64& pathID, UInt32) override
    {
        auto found = m_LocalIDs.find(instanceID);
        fileID = 0;
        pathID = found == m_LocalIDs.end() ? 0 : found->second;
    }
    SInt32 FileAndPathIDToInstanceID(SInt32, SInt64, UInt32) override { return 0; }

private:
    SerializedFileWriter m_Writer;
    std::map<SInt32, SInt64> m_LocalIDs;
    std::vector<Object*> m_Objects;
};

void AddGlobalManagers(SampleFile& file)
{
    for (const char* name : {"PlayerSettings", "InputManager", "GraphicsSettings", "QualitySettings", "TimeManager",
                             "DelayedCallManager", "RuntimeInitializeOnLoadManager"})
    {
        Object* manager = Object::CreateByClassID(ClassNameToID(name), 0, kMemBaseObject);
        manager->ResetToDefaults();
        file.Add(*manager);
    }
    file.Make<BuildSettings>().SetScenes({"Assets/Scenes/Island.kyvex", "Assets/Scenes/Lagoon.kyvex"});
    TagManager& tags = file.Make<TagManager>();
    tags.RegisterTag(TagManager::kFirstUserTag, "Collectable");
    tags.RegisterLayer(8, "Scenery");
}

// The first scene: an island with a palm, a chest holding a coin, and a light.
void AddIsland(SampleFile& file)
{
    Transform& island = file.MakeGameObject("Island", nullptr, Vector3f(0, 0, 0));
    Transform& palm = file.MakeGameObject("Palm", &island, Vector3f(2, 0, 1));
    file.MakeGameObject("Leaves", &palm, Vector3f(0, 4, 0));
    Transform& chest = file.MakeGameObject("Chest", &island, Vector3f(-1, 0, 3));
    file.MakeGameObject("Coin", &chest, Vector3f(0, 0.5f, 0));
    file.MakeGameObject("Sun", nullptr, Vector3f(0, 50, 0));
}

void AddLagoon(SampleFile& file)
{
    Transform& lagoon = file.MakeGameObject("Lagoon", nullptr, Vector3f(0, 0, 0));
    file.MakeGameObject("Reef", &lagoon, Vector3f(5, -2, 0));
}

bool WriteSharedAssets(const std::string& path)
{
    SampleFile file;
    file.Make<PreloadData>();
    return file.Write(path);
}

bool WriteSampleFolder(const std::string& folder)
{
    SampleFile mainData;
    AddGlobalManagers(mainData);
    AddIsland(mainData);
    SampleFile level0;
    AddLagoon(level0);
    return mainData.Write(AppendPathComponent(folder, "mainData")) &&
           level0.Write(AppendPathComponent(folder, "level0")) &&
           WriteSharedAssets(AppendPathComponent(folder, "sharedassets0.assets")) &&
           WriteSharedAssets(AppendPathComponent(folder, "sharedassets1.assets"));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "Usage: kyvex-sample-data <output folder>\n");
        return 2;
    }
    RuntimeInitialize();
    InstallSceneLoadServices();  // enters the asset classes (PreloadData)
    InitializeEngine();
    InitializeEngineGraphics();
    bool written = WriteSampleFolder(argv[1]);
    if (!written)
        std::fprintf(stderr, "Could not write the sample data into %s\n", argv[1]);
    CleanupEngine();
    RuntimeCleanup();
    return written ? 0 : 1;
}
