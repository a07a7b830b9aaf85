#pragma once
// Shared fixtures of the terrain tests: the classes registered once per
// process, a recorder of logged errors with their context objects, a
// recording physics module, TerrainData assets made and freed per test,
// stream helpers in both byte orders, and a recording device installed for
// the test's life.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tools/TerrainImport/TerrainHeightmaps.h"

// Collects every logged message with its context instance ID while alive.
class LogRecorder
{
public:
    LogRecorder();
    ~LogRecorder();
    struct Entry
    {
        std::string text;
        int instanceID;
    };
    std::vector<Entry> entries;
    size_t Count(const std::string& part) const;
};

// Records what the heightmap asks of the physics module.
class RecordingPhysics : public IPhysics
{
public:
    void SetCapsuleColliderHeight(Kyvex::Component&, float) override {}
    void* CreateHeightField(const HeightFieldDescription& description) override;
    void ReleaseHeightField(void* heightField) override { ++released; }
    HeightFieldDescription last;
    std::vector<uint32_t> samples;
    int created = 0, released = 0;
};

struct TerrainDataDeleter
{
    void operator()(TerrainData* data) const;
};
typedef std::unique_ptr<TerrainData, TerrainDataDeleter> TerrainDataPtr;
TerrainDataPtr NewTerrainData(const char* name = "Terrain");
// A terrain data whose heightmap follows the recipe.
TerrainDataPtr NewTerrainData(const HeightmapRecipe& recipe);

// The asset's stream (swap: the other byte order) and reads of one.
std::vector<UInt8> WriteTerrainData(TerrainData& data, bool swap);
void ReadTerrainData(TerrainData& data, const std::vector<UInt8>& bytes, bool swap);

// A test with the recording device installed as the current device.
class TerrainDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    TestGfxDevice device;
};

// A component that records the "OnTerrainChanged" flags its game object
// receives and runs a hook on each.
class TerrainChangeProbe : public Kyvex::Component
{
public:
    static constexpr int kClassID = 318;
    using Kyvex::Component::Component;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    std::vector<int> received;
    std::function<void()> onChanged;
};

// An active game object with a Transform and a TerrainChangeProbe.
Kyvex::GameObject& NewProbeObject(const char* name);
TerrainChangeProbe& ProbeOf(Kyvex::GameObject& gameObject);
void DestroyProbeObject(Kyvex::GameObject& gameObject);
