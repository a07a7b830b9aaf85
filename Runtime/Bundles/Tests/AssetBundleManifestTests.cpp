// The manifest asset round trips its three tables in order, replacing what
// the object held.
#include "Runtime/Bundles/AssetBundleManifest.h"
#include "Runtime/Bundles/Tests/BundleTestSupport.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"

namespace
{
AssetBundleManifest& NewManifest()
{
    return *static_cast<AssetBundleManifest*>(Object::CreateByClassID(AssetBundleManifest::kClassID, 0, kMemBaseObject));
}

Hash128 HashOf(uint64_t low, uint64_t high)
{
    Hash128 hash;
    hash.u64[0] = low;
    hash.u64[1] = high;
    return hash;
}
}

class AssetBundleManifestTest : public BundleTest
{
};

TEST_F(AssetBundleManifestTest, TablesRoundTripInOrderAndReplaceOldContents)
{
    AssetBundleManifest& source = NewManifest();
    // Keys and variants go in out of order (2 before 1, 3 before 1), so the ascending order
    // checked below comes from the tables and not from the order of insertion.
    source.m_AssetBundleNames[2].Set("textures", kMemString);
    source.m_AssetBundleNames[1].Set("base", kMemString);
    source.m_AssetBundlesWithVariant = {3, 1};
    source.m_AssetBundleInfos[2] = AssetBundleInfo{HashOf(7, 8), {1}};
    source.m_AssetBundleInfos[1] = AssetBundleInfo{HashOf(5, 6), {}};
    EXPECT_EQ(source.GetClassID(), 290);

    for (bool swapped : {false, true})
    {
        const std::vector<UInt8> bytes =
            swapped ? WriteStream<AssetBundleManifest, true>(source) : WriteStream(source);
        AssetBundleManifest& copy = NewManifest();
        // The target starts with an entry under 9 in each table, an index the source lacks; a read
        // that merged would leave three infos where two are expected.
        copy.m_AssetBundleNames[9].Set("stale", kMemString);
        copy.m_AssetBundlesWithVariant = {9};
        copy.m_AssetBundleInfos[9] = AssetBundleInfo{HashOf(9, 9), {9}};
        ASSERT_EQ(swapped ? ReadStream<true>(bytes, copy) : ReadStream(bytes, copy), bytes.size());
        std::vector<std::pair<int, std::string>> names;
        for (const auto& [index, name] : copy.m_AssetBundleNames)
            names.push_back({index, name.c_str()});
        EXPECT_EQ(names, (std::vector<std::pair<int, std::string>>{{1, "base"}, {2, "textures"}}));
        EXPECT_EQ(copy.m_AssetBundlesWithVariant, (std::set<SInt32>{1, 3}));
        // The count is checked before the lookups because subscripting with a missing index adds
        // an entry instead of failing.
        ASSERT_EQ(copy.m_AssetBundleInfos.size(), 2u);
        EXPECT_EQ(copy.m_AssetBundleInfos[1].AssetBundleHash, HashOf(5, 6));
        EXPECT_EQ(copy.m_AssetBundleInfos[2].AssetBundleHash, HashOf(7, 8));
        EXPECT_EQ(copy.m_AssetBundleInfos[2].AssetBundleDependencies, (std::set<SInt32>{1}));
    }

    // Stored order: names (index, text), the variant set, then the infos.
    const std::vector<UInt8> bytes = WriteStream(source);
    // The unset name takes just its four-byte length, so the names end at 4 + 4 + 12 + 16 = 36.
    // Both texts are multiples of four long and need no padding.
    const size_t namesEnd = 4 + 4 + (4 + 4 + 4) + (4 + 4 + 8);  // m_Name, count, (1, "base"), (2, "textures")
    SInt32 variants = 0, firstVariant = 0;
    std::memcpy(&variants, &bytes[namesEnd], 4);
    std::memcpy(&firstVariant, &bytes[namesEnd + 4], 4);
    EXPECT_EQ(variants, 2);
    EXPECT_EQ(firstVariant, 1);
    // After the names come 12 bytes of variants, the info count, 24 bytes for index 1 without
    // dependencies and 28 for index 2 with one: 36 + 12 + 4 + 24 + 28 = 104.
    EXPECT_EQ(bytes.size(), namesEnd + 12 + 4 + (4 + 16 + 4) + (4 + 16 + 4 + 4));
}
