/*
 * Checks that graphics settings survive each kind of transfer, refuse damaged array counts, hand
 * out a cached material for a builtin shader and warm up their preloaded shader collections. The
 * fixture replaces the shader parser, so a test builds a shader with a chosen number of passes
 * from a short text. Objects made through the fixture are remembered by instance ID and deleted in
 * TearDown. The warm-up tests also install a device that counts frames, and they put the previous
 * device back before their local one goes out of scope.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Player/Startup/PlayerStartupServices.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

namespace
{
// Stands in for the shader parser: text "passes N" gives one sub-shader of
// N passes, named after the text.
Quillform::RuntimeShader* ParsePassCount(const char* text, size_t length, std::vector<PPtr<Shader>>&, bool,
                                         Quillform::ShaderErrors&, int, Shader*)
{
    const std::string source(text, length);
    // The whole text becomes the current shader name, so "passes 2" is also the name.
    Quillform::CurrentShaderName() = source;
    auto* shader = new Quillform::RuntimeShader;
    auto* subShader = new Quillform::SubShader;
    // The prefix "passes " is seven characters long, so the number starts at index 7: "passes 3"
    // adds three passes. Shorter text, or text without a number there, makes substr or stoi throw.
    for (int i = std::stoi(source.substr(7)); i > 0; --i)
        subShader->passes.push_back(new Quillform::Pass);
    shader->subShaders.push_back(subShader);
    shader->PrecomputeDeviceStates(0, nullptr, nullptr);  // as the real build does for every pass
    return shader;
}

// A device that counts the frames a warm-up begins.
class FrameCountingDevice : public TestGfxDevice
{
public:
    void BeginFrame() override
    {
        TestGfxDevice::BeginFrame();
        ++framesBegun;
    }
    // The warm-up tests expect one frame for each collection that is really warmed, so this counts
    // warm-ups.
    int framesBegun = 0;
};

class GraphicsSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The complete set of services is copied and then changed in one place, so everything but
        // the parser keeps working as before.
        saved = GetShaderAssetServices();
        ShaderAssetServices services = saved;
        services.parseShader = ParsePassCount;
        SetShaderAssetServices(services);
    }
    void TearDown() override
    {
        // Deletion runs in reverse order of creation. IDs are looked up again instead of keeping
        // pointers, so an object that is already gone is skipped and not deleted twice.
        for (auto id = objects.rbegin(); id != objects.rend(); ++id)
            if (Object* object = FindLoadedObject(*id))
                DeleteSingleObject(object);
        // The original parser returns after the objects are gone.
        SetShaderAssetServices(saved);
    }
    // Creates an object of the given class and records its ID. The reference stays valid until
    // TearDown deletes the object, unless a test deletes it sooner.
    template<class T>
    T& New()
    {
        T& object = *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
        objects.push_back(object.GetInstanceID());
        return object;
    }
    // Relies on the parser installed by SetUp, since this text is no real shader source.
    Shader& NewShader(int passes)
    {
        Shader& shader = New<Shader>();
        shader.SetScript("passes " + std::to_string(passes), false);
        return shader;
    }
    ShaderAssetServices saved;
    std::vector<int> objects;
};

// Flattens the settings into one string, so that a single comparison covers modes, references,
// list order and list length. Mode 7 with shader ID 12 gives "7:12 ", and the letters a and p keep
// the two lists apart. A null reference still adds an entry, so losing one would show.
std::string Describe(GraphicsSettings& settings)
{
    std::string text;
    for (BuiltinShaderSettings* s :
         {&settings.GetDeferred(), &settings.GetDeferredReflections(), &settings.GetLegacyDeferred()})
        text += std::to_string(s->m_Mode) + ":" + std::to_string(s->m_Shader.GetInstanceID()) + " ";
    for (const PPtr<Shader>& shader : settings.GetAlwaysIncludedShaders())
        text += "a" + std::to_string(shader.GetInstanceID()) + " ";
    for (const PPtr<ShaderVariantCollection>& collection : settings.GetPreloadedShaders())
        text += "p" + std::to_string(collection.GetInstanceID()) + " ";
    return text;
}
} // namespace

TEST_F(GraphicsSettingsTest, RecordRoundTripsInEveryTransferKind)
{
    GraphicsSettings& stored = New<GraphicsSettings>();
    Shader& shader = NewShader(2);
    ShaderVariantCollection& collection = New<ShaderVariantCollection>();
    // Modes 7 here and 0 below both differ from the 1 that Reset sets, so a read that fell back to
    // the default would be noticed.
    stored.GetDeferred() = BuiltinShaderSettings{7, PPtr<Shader>(&shader)};
    stored.GetLegacyDeferred().m_Mode = 0;
    stored.GetAlwaysIncludedShaders().push_back(PPtr<Shader>(&shader));
    stored.GetPreloadedShaders().push_back(PPtr<ShaderVariantCollection>(&collection));
    // The empty reference must survive the transfers as an entry of its own.
    stored.GetPreloadedShaders().push_back(PPtr<ShaderVariantCollection>());
    const std::string expected = Describe(stored);

    GraphicsSettings& native = New<GraphicsSettings>();
    ReadStream(WriteStream(stored), native);
    EXPECT_EQ(Describe(native), expected);
    GraphicsSettings& swapped = New<GraphicsSettings>();
    // The flag selects swapped byte order, and the writer and the reader must use the same one.
    ReadStream<true>(WriteStream<GraphicsSettings, true>(stored), swapped);
    EXPECT_EQ(Describe(swapped), expected);
    GraphicsSettings& safe = New<GraphicsSettings>();
    // The safe read finds its fields through a type tree that describes the stored data, so the
    // tree is built from the object that was written.
    TypeTree tree;
    stored.BuildTypeTree(tree, 0);
    SafeReadObject(tree, WriteStream(stored), safe);
    EXPECT_EQ(Describe(safe), expected);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 4);
    EXPECT_EQ(FindRunningField(safe, "m_Deferred").type, "BuiltinShaderSettings");
    EXPECT_EQ(FindRunningField(safe, "m_PreloadedShaders.Array.data").type, "PPtr<ShaderVariantCollection>");

    // Only Reset changes a stored mode.
    safe.Reset();
    // The modes read back were 7 and 0, and Reset turns both into 1.
    EXPECT_EQ(safe.GetDeferred().m_Mode, 1);
    EXPECT_EQ(safe.GetLegacyDeferred().m_Mode, 1);
}

TEST_F(GraphicsSettingsTest, AStoredArrayCountBeyondTheDataIsRefused)
{
    GraphicsSettings& stored = New<GraphicsSettings>();
    std::vector<UInt8> bytes = WriteStream(stored);
    // That makes 56 bytes: 48 for the settings, then the two counts at offsets 48 and 52. The loop
    // below depends on this layout.
    ASSERT_EQ(bytes.size(), 3 * 16 + 2 * 4u); // three shader settings, two empty arrays
    for (size_t offset : {size_t(48), size_t(52)})
    {
        std::vector<UInt8> damaged = bytes;
        // The bytes FF FF FF 0F read as 0x0FFFFFFF, a positive count of 268435455 elements, with
        // at most four bytes left in the stream. The read must leave both lists empty instead of
        // allocating for that count.
        damaged[offset] = damaged[offset + 1] = damaged[offset + 2] = 0xFF;
        damaged[offset + 3] = 0x0F;
        GraphicsSettings& read = New<GraphicsSettings>();
        SerializeMessages messages;
        ReadStream(damaged, read);
        EXPECT_TRUE(read.GetAlwaysIncludedShaders().empty());
        EXPECT_TRUE(read.GetPreloadedShaders().empty());
    }
}

TEST_F(GraphicsSettingsTest, BuiltinShaderMaterialNeedsEnoughPassesAndFollowsTheShader)
{
    Kyvex::Material* cache = nullptr;
    ConsoleCapture capture;
    // A missing shader is a normal state: it yields no material and logs nothing.
    EXPECT_EQ(GetBuiltinShaderMaterial(PPtr<Shader>(), cache, 2), nullptr);
    EXPECT_EQ(capture.Text(), "");

    Shader& onePass = NewShader(1);
    // The request is made twice to show that the message is repeated and not limited to the first
    // failure.
    for (int request = 0; request < 2; ++request)
        EXPECT_EQ(GetBuiltinShaderMaterial(PPtr<Shader>(&onePass), cache, 2), nullptr);
    const std::string message = "This custom render path shader needs to have at least 2 passes.";
    const std::string text = capture.Text();
    EXPECT_NE(text.find(message), std::string::npos);
    EXPECT_NE(text.find(message, text.find(message) + 1), std::string::npos); // each request
    EXPECT_EQ(cache, nullptr);

    Shader& twoPasses = NewShader(2);
    Kyvex::Material* material = GetBuiltinShaderMaterial(PPtr<Shader>(&twoPasses), cache, 2);
    ASSERT_NE(material, nullptr);
    // The material was created inside the call and not through New, so its ID is added here for
    // TearDown to delete.
    objects.push_back(material->GetInstanceID());
    EXPECT_EQ(material->GetShader(), &twoPasses);
    EXPECT_EQ(material->GetHideFlags(), 61u);

    // A failing request keeps the cache; a swapped shader re-targets it.
    EXPECT_EQ(GetBuiltinShaderMaterial(PPtr<Shader>(&onePass), cache, 2), material);
    // The same material comes back with the new shader set, so pointers handed out earlier stay
    // valid.
    Shader& threePasses = NewShader(3);
    EXPECT_EQ(GetBuiltinShaderMaterial(PPtr<Shader>(&threePasses), cache, 2), material);
    EXPECT_EQ(material->GetShader(), &threePasses);
}

TEST_F(GraphicsSettingsTest, EachPreloadedCollectionWarmsOnceEvenWhenListedTwice)
{
    FrameCountingDevice device;
    GfxDevice* previous = GetGfxDeviceNoCheck();
    SetGfxDevice(&device);
    GraphicsSettings& settings = New<GraphicsSettings>();
    ShaderVariantCollection& collection = New<ShaderVariantCollection>();
    // Each collection gets one shader with one variant, so there is something to warm.
    collection.GetShaders()[PPtr<Shader>(&NewShader(1))].variants.push_back(VariantInfo());
    ShaderVariantCollection& other = New<ShaderVariantCollection>();
    other.GetShaders()[PPtr<Shader>(&NewShader(1))].variants.push_back(VariantInfo());
    // The four entries hold two different collections, one of them twice, and an empty reference
    // that must be skipped.
    settings.GetPreloadedShaders() = {PPtr<ShaderVariantCollection>(&collection), PPtr<ShaderVariantCollection>(),
                                      PPtr<ShaderVariantCollection>(&collection), PPtr<ShaderVariantCollection>(&other)};
    settings.WarmUpPreloadedShaders();
    EXPECT_EQ(device.framesBegun, 2);
    EXPECT_TRUE(collection.IsWarmedUp());
    EXPECT_TRUE(other.IsWarmedUp());
    // Both collections are now marked as warmed up, so a second call begins no further frame.
    settings.WarmUpPreloadedShaders();
    EXPECT_EQ(device.framesBegun, 2);
    SetGfxDevice(previous);
}

TEST_F(GraphicsSettingsTest, GraphicsStartUpWarmsTheLoadedSettingsCollections)
{
    FrameCountingDevice device;
    GfxDevice* previous = GetGfxDeviceNoCheck();
    SetGfxDevice(&device);
    // Registration installs the warm-up hook, so the hook is fetched after it.
    RegisterCameraModule();
    const auto warmUp = GetPlayerStartupServices().warmUpPreloadedShaders;
    ASSERT_NE(warmUp, nullptr);
    warmUp(); // no settings loaded: nothing to do
    GraphicsSettings& settings = New<GraphicsSettings>();
    ShaderVariantCollection& collection = New<ShaderVariantCollection>();
    collection.GetShaders()[PPtr<Shader>(&NewShader(1))].variants.push_back(VariantInfo());
    settings.GetPreloadedShaders().push_back(PPtr<ShaderVariantCollection>(&collection));
    // The hook finds the settings through this manager slot, not through an argument.
    GetManagerContext().SetManager(kGraphicsSettingsSlot, &settings);
    warmUp();
    EXPECT_TRUE(collection.IsWarmedUp());
    EXPECT_EQ(device.framesBegun, 1);
    // The slot is emptied before TearDown deletes the settings, or the context would keep a
    // dangling pointer.
    GetManagerContext().SetManager(kGraphicsSettingsSlot, nullptr);
    SetGfxDevice(previous);
}

TEST(GraphicsSettingsClass, TheRenderManagerLivesWithTheClass)
{
    // Nothing in this test creates a render manager, so it must already exist once the classes are
    // set up.
    EXPECT_NE(GetRenderManagerPtr(), nullptr);
}
