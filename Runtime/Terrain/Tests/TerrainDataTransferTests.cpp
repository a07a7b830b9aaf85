// The stored form of TerrainData: hand-computed streams in both byte orders,
// equal fields after a write and a read, and the older detail layer.
#include <cstring>
#include <functional>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace
{
using Stream = ExpectedStream;

// The pieces of a stream: the name, the three blocks with the parts a case changes.
struct Shape
{
    // The defaults describe a new asset, where each array is just a count of zero: one for the
    // splats, two for trees and their prototypes, one for the heights. A case replaces the single
    // writer it needs.
    std::function<void(Stream&)> splats = [](Stream& s) { s.I32(0); };
    std::function<void(Stream&)> trees = [](Stream& s) { s.I32(0).I32(0); };
    std::function<void(Stream&)> heights = [](Stream& s) { s.I32(0); };
};

// Writes the whole asset field by field in stored order. The swap flag goes to the stream, so one
// list of values yields both byte orders.
std::vector<UInt8> Expected(const Shape& shape, bool swap)
{
    Stream s(swap);
    s.I32(0); // empty name
    shape.splats(s);
    // An empty array, the two resolutions, the colour space of -1 and the two material flags. The
    // flags take one byte each, so two bytes of padding restore the alignment to 4.
    s.I32(0).I32(512).I32(512).I32(-1).Byte(1).Byte(1).Pad();
    s.I32(0).I32(0).I32(0).I32(8).I32(0); // patches, prototypes, patch count and samples, rotations
    // The waving grass tint, then the three grass settings at 0.5 each.
    s.F32(0.7f).F32(0.6f).F32(0.5f).F32(0.0f).F32(0.5f).F32(0.5f).F32(0.5f);
    shape.trees(s);
    s.I32(0); // atlas textures
    shape.heights(s);
    // What follows the samples in a new heightmap: empty arrays and sizes as zeros, the thickness
    // of 1, and the scale as three ones at the end.
    s.I32(0).I32(0).I32(0).I32(0).F32(1.0f).I32(0).F32(1.0f).F32(1.0f).F32(1.0f);
    return s.bytes;
}

// Pairs a change to a new asset with the bytes that change should produce; fill and shape must
// describe the same content.
struct StreamCase
{
    const char* what;
    std::function<void(TerrainData&)> fill;
    Shape shape;
};

std::vector<StreamCase> StreamCases()
{
    std::vector<StreamCase> cases;
    cases.push_back({"defaults: bools then 2 bytes of padding", [](TerrainData&) {}, Shape()});

    Shape oneSplat;
    oneSplat.splats = [](Stream& s) {
        // One element: two references, a tile size of 15 x 15, then seven zeros for the tile
        // offset (2), the specular and metallic values (4) and the smoothness (1).
        s.I32(1).Ref().Ref().F32(15).F32(15).F32(0).F32(0).F32(0).F32(0).F32(0).F32(0).F32(0);
    };
    cases.push_back({"a grown splat gets its defaults", [](TerrainData& d) { d.GetSplatDatabase().splats.resize(1); },
                     oneSplat});

    Shape oddHeights;
    // Three samples take 6 bytes, so the padding brings them to 8. In the even case below two
    // samples end on a multiple of 4 and get none.
    oddHeights.heights = [](Stream& s) { s.I32(3).I16(1).I16(-2).I16(300).Pad(); };
    cases.push_back({"odd height count then 2 bytes",
                     [](TerrainData& d) { d.GetHeightmap().Heights() = {1, -2, 300}; }, oddHeights});

    Shape evenHeights;
    evenHeights.heights = [](Stream& s) { s.I32(2).I16(7).I16(-1); };
    cases.push_back({"even height count, no padding", [](TerrainData& d) { d.GetHeightmap().Heights() = {7, -1}; },
                     evenHeights});

    Shape trees;
    trees.trees = [](Stream& s) {
        // Position, two scales and rotation are 24 bytes, the two colours 8 and the index 4, which
        // makes 36. The prototype's 16 are a 12-byte reference and a float.
        s.I32(1).F32(0.25f).F32(0.5f).F32(0.75f).F32(1.5f).F32(2.5f).F32(0.125f);
        s.Bytes4(10, 20, 30, 40).Bytes4(50, 60, 70, 80).I32(2);
        s.I32(1).Ref().F32(0.5f);
    };
    cases.push_back({"36-byte tree instance and 16-byte prototype",
                     [](TerrainData& d) {
                         // Each field gets a value of its own, so that two fields written in the
                         // wrong order would show in the bytes. Index 2 lies beyond the single
                         // prototype, which does not matter here: storing an instance does not
                         // check it.
                         TreeInstance instance;
                         instance.position = Vector3f(0.25f, 0.5f, 0.75f);
                         instance.widthScale = 1.5f;
                         instance.heightScale = 2.5f;
                         instance.rotation = 0.125f;
                         instance.color = ColorRGBA32(10, 20, 30, 40);
                         instance.lightmapColor = ColorRGBA32(50, 60, 70, 80);
                         instance.index = 2;
                         d.GetTreeDatabase().instances = {instance};
                         TreePrototype prototype;
                         prototype.bendFactor = 0.5f;
                         d.GetTreeDatabase().prototypes = {prototype};
                     },
                     trees});
    return cases;
}
} // namespace

TEST(TerrainDataTransfer, StreamsMatchTheStoredLayoutInBothByteOrdersAndReadBackEqual)
{
    for (const StreamCase& c : StreamCases())
        for (bool swap : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (swap ? " (swapped)" : ""));
            // The empty name matches the zero length that Expected writes first.
            TerrainDataPtr data = NewTerrainData("");
            c.fill(*data);
            const std::vector<UInt8> bytes = WriteTerrainData(*data, swap);
            EXPECT_EQ(Hex(bytes), Hex(Expected(c.shape, swap)));

            // Starts with a different name, so equality at the end requires the read to replace
            // it.
            TerrainDataPtr copy = NewTerrainData("other");
            ReadTerrainData(*copy, bytes, swap);
            // Equal fields write equal streams.
            EXPECT_EQ(Hex(WriteTerrainData(*copy, swap)), Hex(bytes));
            // Writing both in the opposite order as well shows that the values themselves agree
            // and that neither depends on the order it was read in.
            EXPECT_EQ(Hex(WriteTerrainData(*copy, !swap)), Hex(WriteTerrainData(*data, !swap)));
        }
}

TEST(TerrainDataTransfer, ANewAssetHasTheDefaults)
{
    TerrainDataPtr data = NewTerrainData();
    const Heightmap& heightmap = data->GetHeightmap();
    EXPECT_EQ(heightmap.GetWidth(), 0);
    EXPECT_EQ(heightmap.GetHeight(), 0);
    EXPECT_EQ(heightmap.GetLevels(), 0);
    EXPECT_EQ(heightmap.GetThickness(), 1.0f);
    EXPECT_EQ(heightmap.GetScale(), Vector3f(1, 1, 1));
    const DetailDatabase& details = data->GetDetailDatabase();
    EXPECT_EQ(details.patchSamples, 8);
    EXPECT_EQ(details.wavingGrassTint, ColorRGBAf(0.7f, 0.6f, 0.5f, 0.0f));
    DetailPrototype layer;
    // The colour defaults are whole byte values divided by 255: 249 / 255 here and 205 / 255
    // below.
    EXPECT_FLOAT_EQ(layer.healthyColor.g, 0.9764706f);
    EXPECT_FLOAT_EQ(layer.dryColor.r, 0.8039216f);
    EXPECT_EQ(layer.renderMode, 2);
    EXPECT_EQ(details.patchCount, 0);
    EXPECT_EQ(details.wavingGrassStrength, 0.5f);
    EXPECT_EQ(details.wavingGrassAmount, 0.5f);
    EXPECT_EQ(details.wavingGrassSpeed, 0.5f);
    EXPECT_TRUE(details.prototypes.empty() && details.patches.empty() && details.preloadTextureAtlasData.empty());
    EXPECT_TRUE(data->GetTreeDatabase().prototypes.empty() && data->GetTreeDatabase().instances.empty());
    SplatDatabase& splats = data->GetSplatDatabase();
    EXPECT_EQ(splats.alphamapResolution, 512);
    EXPECT_EQ(splats.baseMapResolution, 512);
    EXPECT_TRUE(splats.materialRequiresMetallic);
    EXPECT_TRUE(splats.materialRequiresSmoothness);
    EXPECT_EQ(splats.colorSpace, -1);
    EXPECT_TRUE(splats.splats.empty());

    // A layer added by growing the array.
    splats.splats.resize(1);
    const SplatPrototype& grown = splats.splats[0];
    EXPECT_EQ(grown.tileSize, Vector2f(15, 15));
    EXPECT_EQ(grown.tileOffset, Vector2f(0, 0));
    EXPECT_EQ(grown.specularMetallic, Vector4f(0, 0, 0, 0));
    EXPECT_EQ(grown.smoothness, 0.0f);
}

namespace
{
// A detail layer as the older layout stored it: no mesh flag.
struct StoredDetailPrototypeV1
{
    PPtr<Kyvex::GameObject> prototype;
    float minWidth = 3.0f;
    // Neither 0 nor 1, so the result tells whether the reader computed the flag or simply kept the
    // stored value.
    SInt32 usePrototypeMesh = 7;
    // Gives the name of the current type, so the stored layout is taken for an older form of it.
    static const char* GetTypeString() { return "DetailPrototype"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(prototype, "prototype");
        transfer.Transfer(minWidth, "minWidth");
        transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
    }
};

// The same fields under another version number, to show that the version alone decides about the
// conversion.
template<int kVersion>
struct StoredDetailPrototype : StoredDetailPrototypeV1
{
    template<class T>
    void Transfer(T& transfer)
    {
        StoredDetailPrototypeV1::Transfer(transfer);
        // Must come after the base call, which sets version 1; the later call replaces it.
        transfer.SetVersion(kVersion);
    }
};

// Describes the stored layout with its own type tree, writes the value and reads those bytes into
// the current type by that tree. This takes the path that matches fields by name and knows the
// stored version, which a direct read of the bytes would not exercise.
template<class Stored>
DetailPrototype ReadStored(Stored& stored)
{
    TypeTree tree;
    BuildTypeTreeOf(stored, "DetailPrototype", tree, 0);
    const std::vector<UInt8> bytes = WriteValue<false>(stored);
    DetailPrototype layer;
    SafeReadValue(tree, bytes, layer, "DetailPrototype");
    return layer;
}
} // namespace

TEST(TerrainDataTransfer, AVersionOneDetailLayerDrawsItsMeshExactlyWhenItsPrototypeExists)
{
    Kyvex::GameObject* prefab = static_cast<Kyvex::GameObject*>(
        Object::CreateByClassID(Kyvex::GameObject::kClassID, 0, kMemDefault));
    StoredDetailPrototypeV1 missing;
    // An ID at some distance from the prefab's, expected to belong to no object, so the reference
    // does not resolve.
    missing.prototype = PPtr<Kyvex::GameObject>::FromInstanceID(prefab->GetInstanceID() + 1000);
    // The stored 7 is replaced by whether the prototype resolves: 0 here, 1 for the prefab below.
    // The width next to it comes through unchanged.
    EXPECT_EQ(ReadStored(missing).usePrototypeMesh, 0);
    EXPECT_EQ(ReadStored(missing).minWidth, 3.0f);

    StoredDetailPrototypeV1 present;
    present.prototype = prefab;
    EXPECT_EQ(ReadStored(present).usePrototypeMesh, 1);

    StoredDetailPrototype<2> current;
    current.prototype = prefab;
    // From version 2 on the stored flag is taken as it is, even with the same prefab present.
    EXPECT_EQ(ReadStored(current).usePrototypeMesh, 7);
    // Destroyed last, since the reads above depend on the prefab being found.
    DeleteSingleObject(prefab);
}
