// The user set and its notification, and the checks a loaded asset's sizes
// go through at awake.
#include "Runtime/Camera/Effects/IntermediateRenderers.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/Cache/ResourceImage.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Terrain/TerrainPatchRenderer.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

// Puts TerrainData through its user notifications, the checks that empty a bad block at awake, and
// the read of heights kept in a resource image. Probe objects stand in for users and record each
// code they receive. Damage comes from a table of cases, each pairing the function that spoils a
// valid asset with one that tells whether the block was emptied. Log recorders are set up after
// the asset is prepared, so the entries counted come from the call under test. Probe objects and
// textures are destroyed by hand at the end of a test.
TEST(TerrainDataUsers, TheSetIsSortedWithoutDuplicates)
{
    TerrainDataPtr data = NewTerrainData();
    Kyvex::GameObject& a = NewProbeObject("a");
    Kyvex::GameObject& b = NewProbeObject("b");
    data->AddUser(&b);
    data->AddUser(&a);
    data->AddUser(&b);
    EXPECT_EQ(data->GetUsers().size(), 2u);
    EXPECT_TRUE(std::is_sorted(data->GetUsers().begin(), data->GetUsers().end()));
    EXPECT_TRUE(data->HasUser(&a));
    EXPECT_FALSE(data->HasUser(nullptr));
    data->RemoveUser(nullptr);
    data->RemoveUser(&a);
    data->RemoveUser(&a);
    EXPECT_EQ(data->GetUsers(), std::vector<int>{b.GetInstanceID()});
    DestroyProbeObject(a);
    DestroyProbeObject(b);
}

// Checks that a notification under way is not disturbed by changes to the set. Walking the live
// list by index would skip a user once an earlier entry is erased, and an iterator would be left
// invalid.
TEST(TerrainDataUsers, AReceiverThatRemovesAUserLeavesEveryUserNotifiedOnce)
{
    TerrainDataPtr data = NewTerrainData();
    std::vector<Kyvex::GameObject*> users = {&NewProbeObject("a"), &NewProbeObject("b"), &NewProbeObject("c")};
    for (Kyvex::GameObject* user : users)
        data->AddUser(user);
    // The first user to hear of it takes itself and the next one out.
    ProbeOf(*users[0]).onChanged = [&]() {
        // The callback stays installed for the second notification below but does not run again,
        // since by then its owner is no longer a user.
        data->RemoveUser(users[0]);
        data->RemoveUser(users[1]);
    };
    data->NotifyUsers(kTerrainChangedFlushEverything);
    // Also covers the user removed before its turn: it still gets its one message.
    for (Kyvex::GameObject* user : users)
        EXPECT_EQ(ProbeOf(*user).received, std::vector<int>{8});
    EXPECT_EQ(data->GetUsers().size(), 1u);
    // A user that no longer resolves is skipped and stays listed.
    const int gone = users[2]->GetInstanceID();
    // Destroyed while still listed, with its ID saved beforehand, because the set holds instance
    // IDs and the object can no longer be asked for one.
    DestroyProbeObject(*users[2]);
    data->NotifyUsers(kTerrainChangedHeightmap);
    EXPECT_EQ(data->GetUsers(), std::vector<int>{gone});
    DestroyProbeObject(*users[0]);
    DestroyProbeObject(*users[1]);
}

// The two steps are called directly, so the codes can be read while both the asset and its user
// still exist. Even an asset with no content notifies its users at awake.
TEST(TerrainDataUsers, LoadingSendsEightAndDestructionTwoHundredFiftySix)
{
    TerrainDataPtr data = NewTerrainData();
    Kyvex::GameObject& user = NewProbeObject("user");
    data->AddUser(&user);
    data->AwakeAfterLoad(0);
    data->CleanupBeforeDestroy();
    // The tree block's refresh sends its own 8 before the asset's.
    EXPECT_EQ(ProbeOf(user).received, (std::vector<int>{8, 8, 256}));
    DestroyProbeObject(user);
}

namespace
{
// One way to spoil a valid asset, with the words expected in the error and the test for the
// emptied block.
struct BrokenAsset
{
    const char* what;
    std::function<void(TerrainData&)> breakIt;
    const char* block; // words of the one error
    std::function<bool(TerrainData&)> emptied;
};

// Both conditions matter: samples without a size, or a size without samples, would let later code
// work from a grid that does not match the array.
bool HeightmapEmpty(TerrainData& d) { return d.GetHeightmap().GetHeights().empty() && d.GetHeightmap().GetWidth() == 0; }

std::vector<BrokenAsset> BrokenAssets()
{
    // Fills the detail block so that it is consistent: count squared patches, each with one layer
    // and samples squared counts. With 2 and 4 that is 4 patches of 16 counts. A case then breaks
    // one property, so its error can have only that cause. At least one layer is needed, as the
    // patches refer to layer 0.
    auto details = [](TerrainData& d, int count, int samples, int layers) {
        DetailDatabase& block = d.GetDetailDatabase();
        block.patchCount = count;
        block.patchSamples = samples;
        block.prototypes.resize(size_t(layers));
        block.patches.assign(size_t(count) * size_t(count), DetailPatch());
        for (DetailPatch& patch : block.patches)
        {
            patch.layerIndices = {0};
            patch.numberOfObjects.assign(size_t(samples) * size_t(samples), 1);
        }
    };
    auto noDetails = [](TerrainData& d) { return d.GetDetailDatabase().patches.empty(); };
    // Heightmap cases start from a valid 33 x 33 map with 1 level. Two levels would need 65
    // samples a side, and 16 shifted by 40 does not fit an int. The product 65537 x 65537 wraps to
    // 131073 in 32 bits, so the count has to be computed wider to be compared with the samples
    // stored.
    return {
        {"513 x 513 declared with 10 samples",
         [](TerrainData& d) {
             d.GetHeightmap().Heights().resize(10);
             // A size of 513 does fit 5 levels, 16 x 32 + 1, so the sample count is all that is
             // wrong: 263169 declared against 10.
             d.GetHeightmap().SetResolution(513, 513, 5);
         },
         "heightmap", HeightmapEmpty},
        {"width too small for the levels",
         [](TerrainData& d) { d.GetHeightmap().SetResolution(33, 33, 2); }, "heightmap", HeightmapEmpty},
        {"levels beyond any real map",
         [](TerrainData& d) { d.GetHeightmap().SetResolution(33, 33, 40); }, "heightmap", HeightmapEmpty},
        {"sizes whose product overflows 32 bits",
         [](TerrainData& d) { d.GetHeightmap().SetResolution(65537, 65537, 1); }, "heightmap", HeightmapEmpty},
        {"short error array",
         [](TerrainData& d) { d.GetHeightmap().PrecomputedError().pop_back(); }, "heightmap", HeightmapEmpty},
        {"short min/max array",
         [](TerrainData& d) { d.GetHeightmap().MinMaxPatchHeights().resize(3); }, "heightmap", HeightmapEmpty},
        {"five layers in one alphamap",
         [](TerrainData& d) {
             // An alphamap has four channels, one for each layer, so five layers need two maps.
             d.GetSplatDatabase().splats.resize(5);
             d.GetSplatDatabase().alphaTextures.resize(1);
         },
         "splat maps", [](TerrainData& d) { return d.GetSplatDatabase().splats.empty(); }},
        {"patch count not squared",
         [details](TerrainData& d) {
             details(d, 2, 4, 1);
             d.GetDetailDatabase().patches.pop_back();
         },
         "detail patches", noDetails},
        {"counts not entries x samples squared",
         [details](TerrainData& d) {
             details(d, 2, 4, 1);
             // Shortens the last patch only, by one count out of 16, so a check that stopped at
             // the first patch would let it pass.
             d.GetDetailDatabase().patches[3].numberOfObjects.resize(15);
         },
         "detail patches", noDetails},
        {"huge sample count",
         [details](TerrainData& d) {
             details(d, 1, 2, 1);
             // The square of 0x10000 is 2^32, which becomes 0 in 32 bits; the check has to hold up
             // against that wrap too.
             d.GetDetailDatabase().patchSamples = 0x10000;
         },
         "detail patches", noDetails},
    };
}
} // namespace

TEST_F(TerrainDeviceTest, ABrokenBlockLogsOneErrorWithTheAssetAndIsLeftEmpty)
{
    for (const BrokenAsset& c : BrokenAssets())
    {
        SCOPED_TRACE(c.what);
        // A fresh asset for each case keeps the damage of one from reaching the next.
        HeightmapRecipe recipe;
        recipe.size = 33;
        TerrainDataPtr data = NewTerrainData(recipe);
        c.breakIt(*data);
        LogRecorder log;
        data->AwakeAfterLoad(0);
        // Fatal, because the lines below read entry 0. Exactly one entry also means that the
        // blocks left intact raise no complaint.
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_NE(log.entries[0].text.find(std::string("Terrain data 'Terrain' has invalid ") + c.block),
                  std::string::npos)
            << log.entries[0].text;
        EXPECT_EQ(log.entries[0].instanceID, data->GetInstanceID());
        EXPECT_TRUE(c.emptied(*data));

        // What is left draws nothing and reads nothing outside its arrays.
        TerrainPatchRenderer renderer(data->GetInstanceID(), Vector3f(0, 0, 0));
        // The emptied check above does not stop the test, so it is repeated here: a map that kept
        // its bad sizes is not handed to the renderer.
        if (c.emptied(*data) && std::string(c.block) == "heightmap")
        {
            IntermediateRenderers drawn;
            // The same sequence as a real frame, select, enforce, render, now on a map of width 0.
            // Each step has to cope with having no nodes.
            renderer.SelectLOD(TerrainLODView{Vector3f(1, 1, 1), 60, 0.3f, 600}, 0, 1, 1000);
            renderer.EnforceNeighbourLevels();
            TerrainRenderParams params;
            params.target = &drawn;
            renderer.Render(params);
            EXPECT_EQ(drawn.size(), 0u);
            EXPECT_EQ(data->GetHeightmap().GetInterpolatedHeight(0.5f, 0.5f), 0.0f);
        }
    }
}

TEST(TerrainDataChecks, AValidAssetAndANewOneLoadSilently)
{
    HeightmapRecipe recipe;
    recipe.shape = HeightmapShape::kFractal;
    recipe.size = 65;
    TerrainDataPtr data = NewTerrainData(recipe);
    // Five layers of one texture; their two alphamaps are made at awake.
    auto* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemDefault));
    texture->InitTexture(4, 4, kTexFormatRGBA32, kTextureInitMipMaps);
    SplatDatabase& splat = data->GetSplatDatabase();
    splat.splats.resize(5);
    for (SplatPrototype& layer : splat.splats)
        layer.texture = PPtr<Texture2D>(texture);
    // The two entries start out empty and are filled during the awake call below.
    splat.alphaTextures.resize(2);
    splat.alphamapResolution = splat.baseMapResolution = 16;
    TerrainDataPtr fresh = NewTerrainData();
    LogRecorder log;
    data->AwakeAfterLoad(0);
    // An asset with no samples and a width of 0 counts as valid, so the checks must tell new from
    // broken.
    fresh->AwakeAfterLoad(0);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(data->GetHeightmap().GetHeights().size(), 65u * 65u);
    // The alphamaps made at awake are separate objects, destroyed here by ID; the check covers an
    // entry that was not made.
    for (int i = 0; i < 2; ++i)
        if (Texture2D* alphamap = splat.GetAlphaTexture(i))
            DestroyObjectByInstanceID(alphamap->GetInstanceID());
    DestroyObjectByInstanceID(texture->GetInstanceID());
}

// With three prototypes the valid indices are 0 to 2, so of 3, 0, -1, 3, 2 the second and the last
// tree remain, in their old order.
TEST(TerrainDataChecks, TreesWithInvalidPrototypesAreRemovedAndEachIndexReportedOnce)
{
    TerrainDataPtr data = NewTerrainData();
    TreeDatabase& trees = data->GetTreeDatabase();
    trees.prototypes.resize(3);
    trees.instances.resize(5);
    const int indices[5] = {3, 0, -1, 3, 2};
    for (int i = 0; i < 5; ++i)
        trees.instances[size_t(i)].index = indices[i];
    trees.instances[1].position = Vector3f(-0.5f, 0.2f, 1.5f);
    LogRecorder log;
    data->CheckConsistency();
    ASSERT_EQ(trees.instances.size(), 2u);
    // The surviving tree also has its position cut to the terrain: x from -0.5 to 0 and z from 1.5
    // to 1, with y untouched.
    EXPECT_EQ(trees.instances[0].position, Vector3f(0, 0.2f, 1));
    EXPECT_EQ(trees.instances[1].index, 2);
    ASSERT_EQ(log.entries.size(), 2u);
    // Index 3 was met first and twice, yet -1 is reported before it and 3 only once: the bad
    // indices are gathered, sorted and freed of duplicates before logging.
    EXPECT_EQ(log.entries[0].text, "Tree removed: invalid prototype -1");
    EXPECT_EQ(log.entries[1].text, "Tree removed: invalid prototype 3");
    EXPECT_EQ(log.entries[1].instanceID, data->GetInstanceID());
}

TEST(TerrainDataChecks, HeightsInAMissingOrShortResourceImageStayEmptyWithAnError)
{
    // The heights as a resource image stores them: count, then byte offset.
    std::vector<UInt8> bytes(8, 0);
    // The low byte of the count: four samples, thus 8 bytes, at offset 0. The short image has 6,
    // enough for three samples, and none of them may be kept.
    bytes[0] = 4;
    for (bool imagePresent : {false, true})
    {
        SCOPED_TRACE(imagePresent ? "image too short" : "no image bytes");
        ResourceImage image(imagePresent ? std::vector<UInt8>{1, 2, 3, 4, 5, 6} : std::vector<UInt8>{});
        ResourceImage* images[kResourceImageCount] = {nullptr, nullptr, &image};
        TerrainDataPtr data = NewTerrainData();
        // A sample put there beforehand, so that the empty array at the end is the work of the
        // failed read and not the starting state.
        data->GetHeightmap().Heights() = {9};
        MemoryCacheReader reader(bytes);
        StreamReadTransfer transfer(0);
        transfer.GetReader().InitRead(reader, 0, bytes.size());
        transfer.GetReader().SetResourceImages(images);
        // Has to come before the transfer, as it makes the reader take the array from the image;
        // otherwise the bytes after the count would be read as the samples themselves.
        transfer.GetReader().ActivateResourceImage(kResourceImageStream);
        LogCapture log;
        std::vector<SInt16>& heights = data->GetHeightmap().Heights();
        transfer.Transfer(heights, "m_Heights");
        transfer.GetReader().EndRead();
        EXPECT_TRUE(heights.empty());
        EXPECT_TRUE(log.Contains("couldn't be loaded!"));
    }
}
