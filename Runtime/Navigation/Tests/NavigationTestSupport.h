#pragma once
// What the engine-side navigation tests share: the classes registered once
// for the executable (with the message handler, so the components receive
// their messages), a runtime manager of each test's own (the manager
// installs the allocation hooks for its life), a recorder of the engine log,
// NavMeshData assets made the way the data builder makes them, and game
// objects with navigation components driven frame by frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Renderers/Tests/BoundsRenderer.h"
#include "Runtime/Navigation/NavMeshRuntimeManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Tools/DataBuilder/DataDescription.h"

class NavLogRecorder
{
public:
    NavLogRecorder();
    ~NavLogRecorder();
    NavLogRecorder(const NavLogRecorder&) = delete;
    NavLogRecorder& operator=(const NavLogRecorder&) = delete;
    std::vector<std::string> texts;
    size_t Count(const std::string& text) const;
};

struct NavObjectDeleter
{
    void operator()(Object* object) const;
};
using NavMeshDataPtr = std::unique_ptr<NavMeshData, NavObjectDeleter>;

// A NavMeshData of tiles x tiles flat tiles (as a `navmesh` line makes it).
NavMeshDataPtr MakeNavMeshData(int tilesX, int tilesZ, float tileSize = 4.0f, float cellSize = 0.25f);
NavMeshDataPtr MakeNavMeshData(const DescribedNavMesh& description);

// A fresh runtime manager for each test.
class NavRuntimeTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    NavMeshRuntimeManager& manager() { return *GetNavMeshRuntimeManager(); }
};

// Counts the "OnTransformChanged" messages its game object receives.
class NavTransformListener : public Kyvex::Component
{
public:
    static constexpr int kClassID = 319;
    using Kyvex::Component::Component;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    static void InitializeClass();
    std::vector<int> masks;
};

// Game objects with navigation components on a manual clock, with a job
// scheduler of two workers; the objects go with the test.
class NavComponentTest : public NavRuntimeTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // An active game object at `position` with a Transform and the named
    // components (null ends the list early).
    Kyvex::GameObject& NewObject(const Vector3f& position, const char* first = nullptr,
                                 const char* second = nullptr);
    template<class T>
    T& Get(Kyvex::GameObject& gameObject)
    {
        return *gameObject.QueryComponent<T>();
    }
    static Transform& TransformOf(Kyvex::GameObject& gameObject)
    {
        return *static_cast<Transform*>(gameObject.QueryTransform());
    }
    // Advances the clock by dt seconds, then runs hook 0, then hook 1.
    void Frame(double dt);
    void Tick(double dt);
    // The flat 4 x 4 m tiles, loaded (surface ID answered).
    int LoadFlatMesh(int tilesX = 1, int tilesZ = 1);

    std::vector<NavMeshDataPtr> meshes;

private:
    std::vector<int> m_Objects;
    TimeManager* m_Time = nullptr;
};
