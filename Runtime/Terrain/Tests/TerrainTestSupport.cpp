/*
 * Prepares the process-wide class registry that the terrain tests rely on, and makes, streams and
 * frees the objects they use. The global environment is added during static initialization, so its
 * SetUp runs once before the first test, and creation by class ID or class name works from then
 * on. Terrain data is handed out in owning pointers, while probe objects are plain references that
 * a test must destroy itself. The device fixture brackets each test with its own recording device.
 */
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/WindZone.h"

namespace
{
void RecordTerrainChange(Object* receiver, int, MessageData& data)
{
    // The cast is unchecked: it holds because this callback is registered under the probe's class
    // ID.
    auto* probe = static_cast<TerrainChangeProbe*>(receiver);
    probe->received.push_back(data.data.intValue);
    // The flags are stored first, so a hook that inspects received already finds the current
    // message there. Calling an empty std::function would throw, hence the test.
    if (probe->onChanged)
        probe->onChanged();
}

// googletest takes ownership of the registered environment and deletes it, so nothing here frees
// it.
class TerrainEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Kyvex::GameObject::RegisterClass();
        Transform::RegisterClass();
        Kyvex::Material::RegisterClass();
        Texture::RegisterClass();
        Texture2D::RegisterClass();
        TerrainData::RegisterClass();
        Terrain::RegisterClass();
        TerrainChangeProbe::RegisterClass();
        Mesh::RegisterClass();
        TimeManager::RegisterClass();
        Shader::RegisterClass();
        RegisterRendererClasses();
        RegisterClassCallbacks(SpeedTreeWindAsset::kClassID, SpeedTreeWindAsset::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(WindZone::kClassID, WindZone::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(Tree::kClassID, Tree::RegisterClass, Tree::InitializeClass, nullptr, nullptr);
        RegisterObjectModelClasses();
        RegisterTransformClasses();
        InitializeClassRegistry();
        CreateMessageHandler();
        CallClassInitCallbacks();
        // Added once the message handler exists and before the forwarders are initialized. The int
        // parameter type matches the intValue that RecordTerrainChange reads.
        RegisterMessageCallback(TerrainChangeProbe::kClassID, kOnTerrainChanged, RecordTerrainChange,
                                kMessageParameterInt);
        CallClassPostInitCallbacks();
        InitializeMessageForwarders();
    }
    void TearDown() override { CallClassCleanupCallbacks(); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TerrainEnvironment);
} // namespace

void* RecordingPhysics::CreateHeightField(const HeightFieldDescription& description)
{
    last = description;
    // The copied description still points at the caller's samples, so the words themselves are
    // copied to stay readable after the call. A 33 x 33 field gives 1089 words.
    const auto* words = static_cast<const uint32_t*>(description.samples);
    samples.assign(words, words + size_t(description.rows) * description.columns);
    ++created;
    // A made-up handle, non-null and different for each call: 0x1001, then 0x1002. It may be
    // compared but never dereferenced.
    return reinterpret_cast<void*>(uintptr_t(0x1000 + created));
}

void TerrainDataDeleter::operator()(TerrainData* data) const { DeleteSingleObject(data); }

TerrainDataPtr NewTerrainData(const char* name)
{
    auto* data = static_cast<TerrainData*>(Object::CreateByClassID(TerrainData::kClassID, 0, kMemDefault));
    data->SetName(name);
    return TerrainDataPtr(data);
}

TerrainDataPtr NewTerrainData(const HeightmapRecipe& recipe)
{
    TerrainDataPtr data = NewTerrainData();
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. A failed fill
    // marks the test as failed, yet the caller still receives the object.
    EXPECT_TRUE(FillHeightmap(data->GetHeightmap(), recipe));
    return data;
}

std::vector<UInt8> WriteTerrainData(Object& data, bool swap)
{
    std::vector<UInt8> bytes;
    MemoryCacheWriter writer(bytes);
    // Byte order selects both the transfer type and the matching virtual on the object, so the two
    // must change together.
    if (swap)
    {
        StreamWriteTransferSwap transfer(kSwapEndianess);
        transfer.SetupWrite(writer);
        data.TransferStreamWriteSwap(transfer);
        transfer.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        data.TransferStreamWrite(transfer);
        transfer.CompleteWriting();
    }
    return bytes;
}

// Reads into the existing object; swap must equal the value the bytes were written with.
void ReadTerrainData(Object& data, const std::vector<UInt8>& bytes, bool swap)
{
    MemoryCacheReader reader(bytes);
    if (swap)
    {
        StreamReadTransferSwap transfer(kSwapEndianess);
        transfer.GetReader().InitRead(reader, 0, bytes.size());
        data.TransferStreamReadSwap(transfer);
        transfer.GetReader().EndRead();
    }
    else
    {
        StreamReadTransfer transfer(0);
        transfer.GetReader().InitRead(reader, 0, bytes.size());
        data.TransferStreamRead(transfer);
        transfer.GetReader().EndRead();
    }
}

void TerrainDeviceTest::SetUp() { SetGfxDevice(&device); }

// The device is a member of the fixture, so the global pointer is cleared before it dies. A
// derived fixture that holds device buffers should release them first and call this last.
void TerrainDeviceTest::TearDown() { SetGfxDevice(nullptr); }

void TerrainChangeProbe::RegisterClass()
{
    RegisterClassAfterBase<TerrainChangeProbe, Kyvex::Component>("TerrainChangeProbe", false);
}

Kyvex::GameObject& NewProbeObject(const char* name)
{
    // The class names must match the registered ones, and the nullptr ends the variadic list.
    return CreateGameObject(name, "Transform", "TerrainChangeProbe", nullptr);
}

TerrainChangeProbe& ProbeOf(Kyvex::GameObject& gameObject)
{
    return *static_cast<TerrainChangeProbe*>(gameObject.QueryComponentOfClass(TerrainChangeProbe::kClassID));
}

// References obtained from ProbeOf for this object dangle afterwards.
void DestroyProbeObject(Kyvex::GameObject& gameObject) { DestroyGameObjectHierarchy(gameObject); }
