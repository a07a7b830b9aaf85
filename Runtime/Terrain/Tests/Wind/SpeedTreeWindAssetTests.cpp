// The stored wind asset: the 1376-byte record against a hand-computed
// stream in both byte orders, every byte back after a read, builder files
// with synthetic tables (the current layout and an older one that lacks
// some fields), and the asset's registration with the wind manager.
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "Runtime/Loading/Tests/TemporaryDataFolder.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/Tests/Wind/WindTestSupport.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Tools/DataBuilder/DataDescription.h"

namespace
{
using Stream = ExpectedStream;

// Appends a run of equal floats; the zero default suits the tables, which are mostly zero in the
// default record.
void Floats(Stream& s, int count, float value = 0.0f)
{
    for (int i = 0; i < count; ++i)
        s.F32(value);
}

// The default record with Oscillation3_7 = 2.5, BranchWindAnchor1 = -1.5
// and BRANCH_DIRECTIONAL_2 set, value by value from the stored layout.
std::vector<UInt8> ExpectedRecord(bool swap)
{
    Stream s(swap);
    s.F32(5.0f).F32(2.5f).F32(0.0f).F32(1.0f);
    // The channels are stored one after another with ten buckets each, so channel 3, bucket 7
    // follows 3 x 10 + 7 = 37 zeros. The 62 zeros after it complete the 100 oscillation values.
    Floats(s, 37);
    s.F32(2.5f); // channel 3, bucket 7
    Floats(s, 62);
    s.F32(50.0f).F32(2.0f);
    Floats(s, 20);
    // A branch level has three tables of ten values and three scalars, 33 floats or 132 bytes. A
    // leaf group has five tables and six scalars, 56 floats or 224 bytes.
    for (int level = 0; level < 2; ++level)
    {
        Floats(s, 30);
        s.F32(0.3f).F32(0.75f).F32(0.3f);
    }
    for (int group = 0; group < 2; ++group)
    {
        Floats(s, 50);
        s.F32(20.0f).F32(1.0f).F32(1.0f).F32(0.3f).F32(0.005f).F32(1.0f);
    }
    Floats(s, 10);
    s.F32(10.0f).F32(1.0f);
    s.F32(0.005f).F32(9.0f).F32(32.0f).F32(0.4f).F32(0.05f).F32(0.5f).F32(0.5f).F32(-0.5f).F32(0.5f).F32(0.5f);
    s.F32(0.0f).F32(0.5f).F32(1.0f).F32(1.0f).F32(4.0f).F32(1.0f).F32(1.0f);
    // Three anchor values and the maximum branch length end the floats. There are 337 of them, so
    // the flags start at byte 337 x 4 = 1348.
    s.F32(0.0f).F32(-1.5f).F32(0.0f).F32(0.0f);
    for (int flag = 0; flag < kWindOptionCount; ++flag)
        s.Byte(flag == 9 ? 1 : 0);
    return s.bytes;
}

std::vector<UInt8> RecordBytes(const SpeedTreeWindAsset& asset)
{
    // Takes the record's memory as it stands, bypassing the serializer, so a field that writing
    // and reading both skipped would still show up as a difference.
    const auto* bytes = reinterpret_cast<const UInt8*>(&asset.GetWind().GetRecord());
    return std::vector<UInt8>(bytes, bytes + sizeof(SpeedTreeWindRecord));
}

// Every float of the record distinct (0.5 k + 0.25 for the k-th), every
// third flag set: the record a builder file with synthetic tables holds.
SpeedTreeWindRecord SyntheticRecord()
{
    SpeedTreeWindRecord record;
    auto* floats = reinterpret_cast<float*>(&record);
    // The floats are treated as one array that ends where the options begin. The values run from
    // 0.25 for k = 0 to 168.25 for k = 336. They are exact in binary, and no field's value equals
    // its default, so a field that was left unread or landed in the wrong place is noticed.
    for (size_t k = 0; k < offsetof(SpeedTreeWindRecord, options) / 4; ++k)
        floats[k] = 0.5f * float(k) + 0.25f;
    for (int b = 0; b < kWindOptionCount; ++b)
        record.options[b] = b % 3 == 0;
    return record;
}
} // namespace

TEST(SpeedTreeWindAsset, StreamsTheRecordAsStoredInBothByteOrdersAndReadsEveryByteBack)
{
    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap ? "swapped" : "native");
        WindAssetPtr asset = NewWindAsset(false);
        SpeedTreeWindRecord& record = asset->GetWind().GetRecord();
        // The default record has long runs of zeros in which a shifted field would go unnoticed.
        // These three changes mark one place each in the oscillation table, the anchor and the
        // flags.
        record.params.oscillation[3][7] = 2.5f;
        record.branchWindAnchor[1] = -1.5f;
        record.options[kWindBranchDirectional2] = true;
        // An empty name is stored as a 4-byte length of 0 and nothing else, so the record begins
        // at byte 4 of the stream.
        std::vector<UInt8> expected = Stream(swap).I32(0).bytes; // the empty name
        const std::vector<UInt8> body = ExpectedRecord(swap);
        expected.insert(expected.end(), body.begin(), body.end());
        ASSERT_EQ(body.size(), 1376u);
        EXPECT_EQ(Hex(WriteTerrainData(*asset, swap)), Hex(expected));
        // 1357 is 1348 bytes of floats plus flag number 9; the 4 skips the name's length. The
        // check holds in both byte orders because a flag is a single byte.
        EXPECT_EQ(expected[4 + 1357], 1); // the flag's own offset

        // The second half replaces the whole record with distinct values and reads the stream into
        // a fresh asset. Memory is compared here, so each field has to come back to its own place.
        asset->GetWind().GetRecord() = SyntheticRecord();
        const std::vector<UInt8> bytes = WriteTerrainData(*asset, swap);
        WindAssetPtr copy = NewWindAsset(false);
        ReadTerrainData(*copy, bytes, swap);
        EXPECT_EQ(Hex(RecordBytes(*copy)), Hex(RecordBytes(*asset)));
    }
}

namespace
{
// The stored layout as a tree of named fields, for builder descriptions.
struct Field
{
    // A field with children is a record and one without is a leaf. DescriptionWriter decides by
    // the children alone and looks at the type just to tell floats from flags.
    std::string type, name; // type "float", "bool" or a record's
    std::vector<Field> children;
};

void AddTable(std::vector<Field>& fields, const std::string& base)
{
    // Table entries are separate fields named by base and index, for example "m_afWhip_0" to
    // "m_afWhip_9", so a description can lack a single entry.
    for (int i = 0; i < kWindBucketCount; ++i)
        fields.push_back({"float", base + std::to_string(i), {}});
}

void AddFloats(std::vector<Field>& fields, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        fields.push_back({"float", name, {}});
}

Field WindLayout()
{
    // The fields must be added in the order in which the record stores them. DescriptionWriter
    // finds a field's value by counting leaves, so a swapped pair here would write and expect the
    // wrong values.
    Field level{"SBranchWindLevel", "", {}};
    for (const char* table : {"m_afDistance_", "m_afDirectionAdherence_", "m_afWhip_"})
        AddTable(level.children, table);
    AddFloats(level.children, {"m_fTurbulence", "m_fTwitch", "m_fTwitchFreqScale"});
    Field group{"SWindGroup", "", {}};
    for (const char* table : {"m_afRippleDistance_", "m_afTumbleFlip_", "m_afTumbleTwist_",
                              "m_afTumbleDirectionAdherence_", "m_afTwitchThrow_"})
        AddTable(group.children, table);
    AddFloats(group.children, {"m_fTwitchSharpness", "m_fRollMaxScale", "m_fRollMinScale", "m_fRollSpeed",
                               "m_fRollSeparation", "m_fLeewardScalar"});
    Field params{"SParams", "m_sParams", {}};
    AddFloats(params.children,
              {"m_fStrengthResponse", "m_fDirectionResponse", "m_fAnchorOffset", "m_fAnchorDistanceScale"});
    // The channel is the outer index and the bucket the inner one, matching oscillation[i][j] in
    // memory.
    for (int i = 0; i < kWindPhaseCount; ++i)
        for (int j = 0; j < kWindBucketCount; ++j)
            params.children.push_back({"float", "Oscillation" + std::to_string(i) + "_" + std::to_string(j), {}});
    AddFloats(params.children, {"m_fGlobalHeight", "m_fGlobalHeightExponent"});
    AddTable(params.children, "m_afGlobalDistance_");
    AddTable(params.children, "m_afGlobalDirectionAdherence_");
    // Both levels share one type name and one list of children, as do the two leaf groups below,
    // so the description needs a single struct for each pair.
    for (const char* name : {"BranchLevel1", "BranchLevel2"})
        params.children.push_back({level.type, name, level.children});
    for (const char* name : {"LeafGroup1", "LeafGroup2"})
        params.children.push_back({group.type, name, group.children});
    AddTable(params.children, "m_afFrondRippleDistance_");
    AddFloats(params.children,
              {"m_fFrondRippleTile", "m_fFrondRippleLightingScalar", "m_fRollingNoiseSize", "m_fRollingNoiseTwist",
               "m_fRollingNoiseTurbulence", "m_fRollingNoisePeriod", "m_fRollingNoiseSpeed",
               "m_fRollingBranchFieldMin", "m_fRollingBranchLightingAdjust", "m_fRollingBranchVerticalOffset",
               "m_fRollingLeafRippleMin", "m_fRollingLeafTumbleMin", "m_fGustFrequency", "m_fGustStrengthMin",
               "m_fGustStrengthMax", "m_fGustDurationMin", "m_fGustDurationMax", "m_fGustRiseScalar",
               "m_fGustFallScalar"});
    Field wind{"SpeedTreeWind", "m_Wind", {params}};
    AddFloats(wind.children, {"BranchWindAnchor0", "BranchWindAnchor1", "BranchWindAnchor2", "m_fMaxBranchLevel1Length"});
    // The flags follow all floats, in the order of the option names, and the n-th name belongs to
    // options[n].
    for (const char* flag : kSpeedTreeWindOptionNames)
        wind.children.push_back({"bool", flag, {}});
    return wind;
}

// Writes a description of the layout with the synthetic values, leaving out
// the fields `drop` names (with their children), and records in `expected`
// what an asset read from it holds: the synthetic value of every field
// written, the default of every field left out.
class DescriptionWriter
{
public:
    // The record is held by reference and changed while Write runs. The caller passes it in with
    // default values, and whatever stays untouched is what the loaded asset must have kept.
    DescriptionWriter(std::function<bool(const std::string&)> drop, SpeedTreeWindRecord& expected)
        : m_Drop(std::move(drop)), m_Expected(expected)
    {
    }
    std::string Write(const Field& root)
    {
        // The leaf counters are not reset, so a writer serves for one call of Write. The object's
        // number 7 is the one BuildAndLoad later asks the persistent manager for.
        std::string values = Values(root);
        Declare(root);
        return m_Structs + "object 7 228 SpeedTreeWindAsset\n  string m_Name Synthetic\n  SpeedTreeWind m_Wind" +
               values + "\nend\n";
    }

private:
    // Visits every field in stored order, counting floats and flags.
    std::string Values(const Field& record)
    {
        const SpeedTreeWindRecord synthetic = SyntheticRecord();
        std::string text;
        for (const Field& field : record.children)
        {
            // A field is left out if it is named itself or if any record around it is. m_Dropping
            // counts the enclosing dropped records and so reaches the leaves below them.
            const bool dropped = m_Drop(field.name) || m_Dropping > 0;
            if (!field.children.empty())
            {
                m_Dropping += m_Drop(field.name) ? 1 : 0;
                // A dropped record is still walked, so that its leaves advance the counters.
                // Skipping LeafGroup2 outright would give the fields after it the values of
                // positions 56 floats too early.
                const std::string inner = Values(field);
                m_Dropping -= m_Drop(field.name) ? 1 : 0;
                if (!dropped)
                    text += " {" + inner + " }";
                continue;
            }
            if (field.type == "float")
            {
                // The running count is the field's index in the record's float array.
                // m_fGlobalHeight, for instance, is number 104; when it is dropped, the exponent
                // after it still takes number 105 and the value 0.5 x 105 + 0.25 = 52.75.
                const float value = reinterpret_cast<const float*>(&synthetic)[m_Floats];
                if (!dropped)
                {
                    reinterpret_cast<float*>(&m_Expected)[m_Floats] = value;
                    char buffer[32];
                    // Nine significant digits are enough for a float to survive the way through
                    // decimal text unchanged.
                    snprintf(buffer, sizeof(buffer), " %.9g", value);
                    text += buffer;
                }
                ++m_Floats;
            }
            else
            {
                if (!dropped)
                {
                    m_Expected.options[m_Flags] = synthetic.options[m_Flags];
                    text += synthetic.options[m_Flags] ? " 1" : " 0";
                }
                ++m_Flags;
            }
        }
        return text;
    }
    void Declare(const Field& record)
    {
        // Records of the same type are declared once. That works because fields are dropped by
        // name: "m_afWhip_4" vanishes from both branch levels, so their shared struct still fits
        // the values of each.
        if (m_Declared.count(record.type) != 0)
            return;
        std::string text = "struct " + record.type + "\n";
        for (const Field& field : record.children)
        {
            if (m_Drop(field.name))
                continue;
            // The inner record is declared before the text of the outer one is appended, so a
            // struct stands in the description ahead of the structs that use it. A dropped record
            // is passed over, and its type is still declared if another field uses it.
            if (!field.children.empty())
                Declare(field);
            text += "  " + field.type + " " + field.name + (field.children.empty() ? " 0" : "") + "\n";
        }
        m_Structs += text + "end\n";
        m_Declared.insert(record.type);
    }

    std::function<bool(const std::string&)> m_Drop;
    SpeedTreeWindRecord& m_Expected;
    std::string m_Structs;
    std::set<std::string> m_Declared;
    // m_Floats and m_Flags are positions in the stored record and count dropped leaves too.
    // m_Dropping returns to 0 when the walk leaves the outermost dropped record.
    int m_Floats = 0, m_Flags = 0, m_Dropping = 0;
};

class WindAssetLoadingTest : public WindTest
{
protected:
    void SetUp() override
    {
        WindTest::SetUp();
        m_Data = std::make_unique<TemporaryDataFolder>();
        ASSERT_FALSE(m_Data->path().empty());
    }
    void TearDown() override
    {
        // m_Loaded is 0 until BuildAndLoad has asked for an ID, and the object is looked up among
        // those already loaded, so a failed load leaves nothing to delete. The asset goes before
        // the folder it came from and before the base fixture's teardown.
        if (Object* object = m_Loaded != 0 ? FindLoadedObject(m_Loaded) : nullptr)
            DeleteSingleObject(object);
        m_Data.reset();
        WindTest::TearDown();
    }
    // Builds a file holding the layout without the dropped fields and loads its asset.
    SpeedTreeWindAsset* BuildAndLoad(std::function<bool(const std::string&)> drop, SpeedTreeWindRecord& expected)
    {
        DescriptionWriter writer(std::move(drop), expected);
        DataDescription description;
        std::string error;
        // The failed steps are reported with EXPECT, so the function still returns and the
        // caller's check for null ends the test.
        EXPECT_TRUE(ParseDataDescription("file sharedassets0.assets\n" + writer.Write(WindLayout()), description, error))
            << error;
        EXPECT_TRUE(BuildDataFolder(description, m_Data->path(), error)) << error;
        // The ID comes from the file's path and the object's number in the description. Resolving
        // it is what yields the asset; the fixture keeps the ID and destroys the object in
        // TearDown.
        m_Loaded = GetPersistentManager()->GetInstanceIDFromPath(m_Data->path() + "/sharedassets0.assets", 7);
        return PPtr<SpeedTreeWindAsset>::FromInstanceID(m_Loaded).Resolve();
    }

    std::unique_ptr<TemporaryDataFolder> m_Data;
    int m_Loaded = 0;
};
} // namespace

TEST_F(WindAssetLoadingTest, ABuilderFileWithSyntheticTablesLoadsEveryValueAndRegistersTheWind)
{
    SpeedTreeWindRecord expected;
    SpeedTreeWindAsset* asset = BuildAndLoad([](const std::string&) { return false; }, expected);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(std::string(asset->GetName()), "Synthetic");
    const SpeedTreeWindRecord synthetic = SyntheticRecord();
    // Nothing is dropped, so the whole record must match byte for byte. Comparing with
    // SyntheticRecord directly, not with the writer's own expectation, also checks the writer's
    // counting.
    EXPECT_EQ(std::memcmp(&asset->GetWind().GetRecord(), &synthetic, sizeof(SpeedTreeWindRecord)), 0);
    // The test never awakes the asset itself, so this single entry comes from loading it.
    ASSERT_EQ(Manager().GetSharedWindCount(), 1);
    EXPECT_EQ(Manager().GetSharedWind(0), &asset->GetWind());
}

TEST_F(WindAssetLoadingTest, AnOlderLayoutKeepsTheDefaultsOfExactlyTheFieldsItLacks)
{
    SpeedTreeWindRecord expected; // the defaults, then what the file holds
    const auto drop = [](const std::string& name) {
        // The choice covers the different shapes a gap can have: a whole record, a scalar, one
        // entry inside a table, one anchor component and a flag. Each has stored fields after it
        // that must not shift into the gap.
        return name == "LeafGroup2" || name == "m_fGlobalHeight" || name == "m_afWhip_4" ||
               name == "BranchWindAnchor2" || name == "ROLLING";
    };
    SpeedTreeWindAsset* asset = BuildAndLoad(drop, expected);
    ASSERT_NE(asset, nullptr);
    const SpeedTreeWindRecord& record = asset->GetWind().GetRecord();
    EXPECT_EQ(record.params.globalHeight, 50.0f);
    // Default values that are not 0 prove more: 50 and 20 must come from the record's own
    // defaults, since zeroed memory would not contain them.
    EXPECT_EQ(record.params.leafGroup2.twitchSharpness, 20.0f);
    EXPECT_EQ(record.params.branchLevel1.whip[4], 0.0f);
    // The entry right after the missing one has its stored value, so the gap at index 4 did not
    // move the rest of the table.
    EXPECT_NE(record.params.branchLevel1.whip[5], 0.0f);
    EXPECT_EQ(std::memcmp(&record, &expected, sizeof(SpeedTreeWindRecord)), 0);
}

TEST_F(WindTest, AwakingAnAssetTwiceKeepsOneEntryAndDestroyingItRemovesThatEntryOnly)
{
    WindAssetPtr first = NewWindAsset();
    WindAssetPtr second = NewWindAsset();
    WindAssetPtr third = NewWindAsset();
    // The assets were already registered when they were created, which the count of 3 confirms.
    // This second awake must find the existing entry and not add a fourth.
    first->AwakeAfterLoad(kDidLoadFromCode);
    ASSERT_EQ(Manager().GetSharedWindCount(), 3);
    // A registered wind was stepped once, disabled: its table is idle.
    EXPECT_EQ(first->GetWind().GetShaderTable()[kWindVectorGlobal].z, 1.0f);
    // Destroying the asset also removes its wind from the manager. The remaining two move up and
    // keep their order.
    first.reset();
    ASSERT_EQ(Manager().GetSharedWindCount(), 2);
    EXPECT_EQ(Manager().GetSharedWind(0), &second->GetWind());
    EXPECT_EQ(Manager().GetSharedWind(1), &third->GetWind());
}

TEST(SpeedTreeWindAsset, TheTypeTreeNamesTheRecordsWithTheirSizesAndAlignsNothing)
{
    WindAssetPtr asset = NewWindAsset(false);
    TypeTree tree;
    asset->BuildTypeTree(tree, 0);
    EXPECT_STREQ(tree.Root().Type(), "SpeedTreeWindAsset");
    struct Node
    {
        const char* path;
        const char* type;
        int size;
    };
    // The sizes follow from the leaves: SParams has 333 floats, 1332 bytes, and the wind adds four
    // more floats and the one-byte flags to reach 1376. With padding anywhere in between the sums
    // would not come out.
    for (Node n : {Node{"m_Wind", "SpeedTreeWind", 1376}, Node{"m_Wind.m_sParams", "SParams", 1332},
                   Node{"m_Wind.m_sParams.Oscillation3_7", "float", 4},
                   Node{"m_Wind.m_sParams.BranchLevel2", "SBranchWindLevel", 132},
                   Node{"m_Wind.m_sParams.LeafGroup1", "SWindGroup", 224},
                   Node{"m_Wind.m_sParams.LeafGroup1.m_afTwitchThrow_9", "float", 4},
                   Node{"m_Wind.m_fMaxBranchLevel1Length", "float", 4}, Node{"m_Wind.ROLLING", "bool", 1}})
    {
        SCOPED_TRACE(n.path);
        const TypeTreeIterator node = FindTypeTreeNodeByPath(tree.Root(), n.path);
        ASSERT_TRUE(node);
        EXPECT_STREQ(node.Type(), n.type);
        EXPECT_EQ(node.GetNode().m_ByteSize, n.size);
    }
    // Under the wind: 337 floats and the flags, none aligned.
    int leaves = 0;
    // The visitor is a std::function captured by reference because it has to call itself for the
    // children.
    std::function<void(const TypeTreeIterator&)> visit = [&](const TypeTreeIterator& node) {
        EXPECT_EQ(node.GetNode().m_MetaFlag & 0x4000u, 0u) << node.Name();
        // A node without children is a stored value, so records add nothing to the count.
        if (!node.Children())
            ++leaves;
        for (TypeTreeIterator child = node.Children(); child; child = child.Next())
            visit(child);
    };
    visit(FindTypeTreeNodeByPath(tree.Root(), "m_Wind"));
    EXPECT_EQ(leaves, 337 + kWindOptionCount);
}
