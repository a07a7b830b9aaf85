// The stored form of the Terrain component: a new component's stream in
// both byte orders, computed by hand, and a read back.
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace
{
struct TerrainDeleter
{
    void operator()(Terrain* terrain) const { DeleteSingleObject(terrain); }
};
std::unique_ptr<Terrain, TerrainDeleter> NewTerrainComponent()
{
    auto* terrain = static_cast<Terrain*>(Object::CreateByClassID(Terrain::kClassID, 0, kMemDefault));
    terrain->ResetToDefaults();
    return std::unique_ptr<Terrain, TerrainDeleter>(terrain);
}

// The component's own fields at their defaults, after the behaviour's.
std::vector<UInt8> DefaultTerrainFields(bool swap)
{
    ExpectedStream s(swap);
    s.Ref();                                               // m_TerrainData
    s.F32(5000).F32(50).F32(5).I32(50);                    // tree distances, full-LOD count
    s.F32(80).F32(1).F32(5).F32(1000).I32(0);              // details, pixel error, base map, maximum LOD
    s.Byte(1).Byte(1).Byte(1).Pad();                       // shadows, heightmap, trees and foliage
    s.I32(1).I32(0);                                       // probe usage, material type
    s.Bytes4(127, 127, 127, 255).F32(0.078125f).Ref();     // legacy specular, shininess, template
    s.I16(int16_t(0xFFFF)).I16(int16_t(0xFFFF));           // both lightmap indices: none
    for (int i = 0; i < 2; ++i)
        s.F32(1).F32(1).F32(0).F32(0);                     // lightmap scale/offsets
    s.Byte(1).Pad();                                       // bake light probes for trees
    for (int i = 0; i < 2; ++i)
        s.F32(1).F32(1).F32(0).F32(0);                     // dynamic UV and chunk scale/offsets
    return s.bytes;
}
} // namespace

TEST(TerrainTransfer, ANewComponentStoresTheDefaultsInBothByteOrders)
{
    auto terrain = NewTerrainComponent();
    for (bool swap : {false, true})
    {
        const std::vector<UInt8> bytes = WriteTerrainData(*terrain, swap);
        const std::vector<UInt8> fields = DefaultTerrainFields(swap);
        ASSERT_EQ(fields.size(), 152u);
        ASSERT_GE(bytes.size(), fields.size());
        EXPECT_EQ(Hex(std::vector<UInt8>(bytes.end() - long(fields.size()), bytes.end())), Hex(fields)) << swap;
    }
}

TEST(TerrainTransfer, ChangedFieldsReadBackEqual)
{
    auto terrain = NewTerrainComponent();
    terrain->treeDistance = 123.0f;
    terrain->legacySpecular = ColorRGBA32(1, 2, 3, 4);
    terrain->SetLightmapIndices(0x00070003u);
    terrain->SetMaterialType(2);
    terrain->chunkDynamicUVST = Vector4f(2, 3, 4, 5);
    for (bool swap : {false, true})
    {
        const std::vector<UInt8> bytes = WriteTerrainData(*terrain, swap);
        auto copy = NewTerrainComponent();
        ReadTerrainData(*copy, bytes, swap);
        EXPECT_EQ(Hex(WriteTerrainData(*copy, swap)), Hex(bytes)) << swap;
        EXPECT_EQ(copy->GetLightmapIndex(1), 7);
        EXPECT_EQ(copy->legacySpecular, ColorRGBA32(1, 2, 3, 4));
    }
}
