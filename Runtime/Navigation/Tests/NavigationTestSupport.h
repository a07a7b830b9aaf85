#pragma once
// What the engine-side navigation tests share: the classes registered once
// for the executable, a runtime manager of each test's own (the manager
// installs the allocation hooks for its life), a recorder of the engine log, and NavMeshData assets made the way the data
// builder makes them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshRuntimeManager.h"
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
