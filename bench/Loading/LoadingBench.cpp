// A scene of 10,000 game objects, each with a hierarchy component (parented
// in chains of ten), a mesh filter and a rigidbody: 40,000 objects. The
// manager road creates, reads, registers and wakes them all with preallocated
// IDs; the limit creates and reads the same objects from the file directly.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/Loading/Tests/LoadingTestSupport.h"
#include "Runtime/Objects/ObjectAwakeQueue.h"
#include "Runtime/Serialize/Cache/FileCacherRead.h"

namespace
{
const int kGameObjects = 10000;

std::string ScenePath()
{
    static const std::string path = "/tmp/kyvex-loading-bench-" + std::to_string(::getpid());
    return path;
}

void WriteScene()
{
    FixtureWriter scene;
    SInt64 localID = 1;
    TestTransform* parent = nullptr;
    for (int i = 0; i < kGameObjects; ++i)
    {
        TestTransform& transform = MakeTemplate<TestTransform>("t");
        TestMeshFilter& filter = MakeTemplate<TestMeshFilter>("f");
        TestRigidbody& body = MakeTemplate<TestRigidbody>("r");
        Kyvex::GameObject& gameObject = MakeGameObjectTemplate("GameObject", {&transform, &filter, &body});
        parent = i % 10 == 0 ? nullptr : parent;
        transform.father = parent;
        if (parent)
            parent->children.push_back(&transform);
        parent = &transform;
        scene.Add(localID++, gameObject);
        scene.Add(localID++, transform);
        scene.Add(localID++, filter);
        scene.Add(localID++, body);
    }
    if (!scene.Write(ScenePath()))
        std::abort();
    FreeAllObjects();
}

// One manager for the whole run, as in the player (it lives from start-up to
// shutdown, and so does the file read thread it starts): each iteration
// loads the file into it and unloads the file again.
void BM_LoadThroughPersistentManager(benchmark::State& state)
{
    PersistentManager& manager = *CreatePersistentManager();
    for (auto _ : state)
    {
        std::vector<SInt64> localIDs;
        std::vector<SInt32> ids;
        ObjectAwakeQueue queue(kMemTempAlloc);
        manager.SeparateInstanceIDRanges();
        manager.Lock();
        manager.LoadFileCompletelyThreaded(ScenePath(), localIDs, ids, -1, true, nullptr);
        manager.ExtractPendingObjects(ids.data(), int(ids.size()), queue);
        manager.UnloadStream(ScenePath(), true);
        manager.Unlock();
        queue.RegisterObjects();
        queue.AwakeAllLoaded();
        benchmark::DoNotOptimize(ids.data());
        state.PauseTiming();
        if (ids.size() != size_t(kGameObjects) * 4)
            state.SkipWithError("not every object was loaded");
        FreeAllObjects();
        state.ResumeTiming();
    }
    CleanupPersistentManager();
    state.SetItemsProcessed(state.iterations() * kGameObjects * 4);
}
BENCHMARK(BM_LoadThroughPersistentManager)->Unit(benchmark::kMillisecond);

// No manager: each object is created and read from the file; references
// are not resolved and nothing is registered or woken.
void BM_ReadStraightFromFile(benchmark::State& state)
{
    for (auto _ : state)
    {
        SerializedFile* file = new SerializedFile();
        std::unique_ptr<ResourceImage> images[kResourceImageCount];
        file->OpenForReading(ScenePath(), images, kSerializedFileBlockSize, 2, 0);
        std::vector<Object*> objects;
        objects.reserve(file->GetObjects().size());
        for (const SerializedObjectEntry& entry : file->GetObjects())
        {
            Object* object = Object::CreateByClassID(entry.classID, 2 + 2 * int(entry.localIdentifier), kMemBaseObject,
                                                     kCreateObjectFromLoadingThread);
            ObjectTransferTarget target(*object);
            file->ReadObjectData(entry.localIdentifier, 0, true, nullptr, nullptr, target);
            objects.push_back(object);
        }
        file->Release();
        benchmark::DoNotOptimize(objects.data());
        state.PauseTiming();
        for (Object* object : objects)
            DestroyAndFreeObject(object);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kGameObjects * 4);
}
BENCHMARK(BM_ReadStraightFromFile)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    StartTestRuntime();
    StartLoadingTestClasses();
    SetJournalEnabled(false);
    CreateFileSystem();
    WriteScene();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::unlink(ScenePath().c_str());
    DestroyFileSystem();
    CallClassCleanupCallbacks();
    StopTestRuntime();
    return 0;
}
