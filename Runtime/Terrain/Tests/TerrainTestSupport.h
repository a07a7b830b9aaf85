#pragma once
// Shared fixtures of the terrain tests: the classes registered once per
// process, a recorder of logged errors with their context objects, a
// recording physics module, TerrainData assets made and freed per test,
// stream helpers in both byte orders, and a recording device installed for
// the test's life.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Tests/LogRecorder.h"
#include "Tools/TerrainImport/TerrainHeightmaps.h"

// Records what the heightmap asks of the physics module.
class RecordingPhysics : public IPhysics
{
public:
    void SetCapsuleHeight(Kyvex::Component&, float) override {}
    void* CreateHeightField(const HeightFieldDescription& description) override;
    void ReleaseKitObject(void* heightField) override { ++released; }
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

// The stream of an asset or component (swap: the other byte order) and reads of one.
std::vector<UInt8> WriteTerrainData(Object& data, bool swap);
void ReadTerrainData(Object& data, const std::vector<UInt8>& bytes, bool swap);

// Builds an expected stream value by value, in either byte order.
class ExpectedStream
{
public:
    explicit ExpectedStream(bool swap) : m_Swap(swap) {}
    ExpectedStream& I32(int32_t v) { return Put(&v, 4); }
    ExpectedStream& I64(int64_t v) { return Put(&v, 8); }
    ExpectedStream& I16(int16_t v) { return Put(&v, 2); }
    ExpectedStream& F32(float v) { return Put(&v, 4); }
    ExpectedStream& Byte(uint8_t v) { return Put(&v, 1); }
    // Four bytes kept in this order in either byte order (packed colours).
    ExpectedStream& Bytes4(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
    {
        for (uint8_t v : {a, b, c, d})
            bytes.push_back(v);
        return *this;
    }
    ExpectedStream& Ref() { return I32(0).I64(0); }
    ExpectedStream& Pad()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    std::vector<UInt8> bytes;

private:
    ExpectedStream& Put(const void* value, size_t size)
    {
        UInt8 raw[8];
        std::memcpy(raw, value, size);
        for (size_t i = 0; i < size; ++i)
            bytes.push_back(raw[m_Swap ? size - 1 - i : i]);
        return *this;
    }
    bool m_Swap;
};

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
