#pragma once
// Serialized files holding one mesh (local ID 1) for tests and fuzzing:
// valid procedural meshes at several compression levels in both byte orders,
// and one corrupt record per rule the mesh reader enforces (channel records
// a layout cannot hold, data of another size than the layout, sub-mesh
// ranges and indices outside their arrays, blend shapes outside theirs,
// packed vectors that cannot hold their items, a compression level above 3).
// Each corrupt record is a valid mesh written by the mesh's own transfer and
// then changed in one place. Single-threaded.
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializeTypes.h"

struct MeshFixture
{
    std::string name;            // what was changed
    std::string expectedError;   // the one error a read logs ("" when it loads)
    std::vector<UInt8> file;     // a whole serialized file
};

constexpr SInt64 kMeshFixtureLocalID = 1;

std::vector<MeshFixture> MakeCorruptMeshFixtures();
std::vector<std::vector<UInt8>> MakeMeshSeedFiles();
