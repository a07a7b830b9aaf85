// Object-model throughput: creating and destroying game objects with three
// components each, and resolving instance IDs through the instance-ID map
// against a std::unordered_map holding the same IDs.
#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// Two plain component classes standing in for engine components.
template<int ID>
class PlainComponent : public Kyvex::Component
{
public:
    static constexpr int kClassID = ID;
    using Kyvex::Component::Component;
    int GetClassID() const override { return ID; }
    // One template serves both IDs and picks the registered name by ID: 33 becomes MeshFilter and
    // any other value TextMesh, so a third ID needs a name of its own here.
    static void RegisterClass() { RegisterClassAfterBase<PlainComponent, Kyvex::Component>(ID == 33 ? "MeshFilter" : "TextMesh", false); }
};

void StartObjectModel()
{
    RegisterObjectModelClasses();
    RegisterTransformClasses();
    // Both plain classes are handed over before InitializeClassRegistry, like the engine's own,
    // because CreateByClassID is later called with 33 and 102. They have no setup or cleanup
    // hooks, hence the null pointers.
    RegisterClassCallbacks(33, PlainComponent<33>::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(102, PlainComponent<102>::RegisterClass, nullptr, nullptr, nullptr);
    InitializeClassRegistry();
    CreateMessageHandler();
    CallClassInitCallbacks();
    CallClassPostInitCallbacks();
    InitializeMessageForwarders();
}

// The cast is unchecked, so classID must name a class derived from Component. The component gets
// its defaults before it is attached.
Kyvex::Component& AddNew(Kyvex::GameObject& gameObject, int classID)
{
    auto* component = static_cast<Kyvex::Component*>(Object::CreateByClassID(classID, 0, kMemBaseObject));
    component->ResetToDefaults();
    gameObject.AddComponentInternal(component);
    return *component;
}

Kyvex::GameObject* CreateGameObject()
{
    auto* gameObject = static_cast<Kyvex::GameObject*>(Object::CreateByClassID(kClassID_GameObject, 0, kMemBaseObject));
    gameObject->ResetToDefaults();
    gameObject->SetName("Bench");
    gameObject->AwakeAfterLoad(kDidLoadFilledByCode);
    gameObject->Activate();
    AddNew(*gameObject, kClassID_Transform);
    AddNew(*gameObject, 33);
    AddNew(*gameObject, 102);
    return gameObject;
}

void DestroyGameObject(Kyvex::GameObject* gameObject)
{
    gameObject->Deactivate(Kyvex::kWillDestroyGameObjectDeactivate);
    gameObject->MarkAsBeingDestroyed();
    // The component list lives in the game object, so the object is deleted last; deleting it
    // earlier would leave this loop reading freed memory.
    for (const auto& entry : gameObject->GetComponentContainer())
        DeleteSingleObject(entry.component);
    DeleteSingleObject(gameObject);
}

void BM_CreateDestroyGameObjects(benchmark::State& state)
{
    std::vector<Kyvex::GameObject*> gameObjects(size_t(state.range(0)));
    for (auto _ : state)
    {
        // All objects are alive together before the first one is destroyed: with the argument
        // 10000 that is 10,000 game objects plus 30,000 added components.
        for (auto& gameObject : gameObjects)
            gameObject = CreateGameObject();
        for (auto* gameObject : gameObjects)
            DestroyGameObject(gameObject);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CreateDestroyGameObjects)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same objects and lookup order for both maps.
struct LookupFixture
{
    // Owned by the fixture, whose destructor deletes them, so the IDs in order are meant to be
    // resolved only while the fixture lives.
    std::vector<Object*> objects;
    std::vector<int> order;

    explicit LookupFixture(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            objects.push_back(Object::CreateByClassID(33, 0, kMemBaseObject));
        for (Object* object : objects)
            order.push_back(object->GetInstanceID());
        // The fixed seed repeats the same permutation for a given count, and shuffling keeps the
        // lookups from simply following creation order.
        std::shuffle(order.begin(), order.end(), std::mt19937(12345));
    }
    ~LookupFixture()
    {
        for (Object* object : objects)
            DeleteSingleObject(object);
    }
};

void BM_InstanceIDToObject(benchmark::State& state)
{
    LookupFixture fixture(size_t(state.range(0)));
    for (auto _ : state)
    {
        for (int id : fixture.order)
            benchmark::DoNotOptimize(InstanceIDToObject(id));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InstanceIDToObject)->Arg(100000);

void BM_UnorderedMapLookup(benchmark::State& state)
{
    LookupFixture fixture(size_t(state.range(0)));
    std::unordered_map<int, Object*> baseline;
    // Filled before the timed loop, so only lookups are measured, not insertion or rehashing.
    for (Object* object : fixture.objects)
        baseline[object->GetInstanceID()] = object;
    for (auto _ : state)
    {
        for (int id : fixture.order)
        {
            auto found = baseline.find(id);
            // Every ID in order was inserted above, so the null branch covers a miss that this
            // data does not produce.
            benchmark::DoNotOptimize(found == baseline.end() ? nullptr : found->second);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnorderedMapLookup)->Arg(100000);
}

int main(int argc, char** argv)
{
    StartTestRuntime();
    StartObjectModel();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Cleanup waits until the benchmarks have finished with their objects, and comes before the
    // runtime stops.
    CallClassCleanupCallbacks();
    StopTestRuntime();
    return 0;
}
