// The stored lightmap settings: their layout, a write and read that keeps
// every table (copied out of the read buffer), older data, the defaults,
// the decode values; the light probe groups' list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Lighting/LightProbeGroup.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/Tests/Support/ProbeGrid.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/HDRDecodeValues.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
// Makes settings objects by class ID, changes them or reads stored data into them, and compares
// the fields that come out. Settings, textures and probes go into the fixture's list, so TearDown
// destroys them even when a failed ASSERT ends a test early. The current layout is tested by a
// stream write and read, the older ones by small structs that store the old fields and are read
// through ReadLegacy. Some tests change process-wide state, the colour space hooks and the
// settings manager's slot, and put it back before they end.
LightmapSettings& NewSettings()
{
    return *static_cast<LightmapSettings*>(Object::CreateByClassID(LightmapSettings::kClassID, 0, kMemDefault));
}

// Sets the first 64-bit word only. The tests compare separate calls with the same value, so the
// rest has to come out the same from Hash128's constructor each time.
Hash128 HashOf(uint64_t value)
{
    Hash128 hash;
    hash.u64[0] = value;
    return hash;
}

// The stored form of older settings: version 1 or 3 of the manager, GI
// settings of version 1 with the environment flag they had then.
struct LegacyGISettings
{
    // The type name the stored data carries, in place of this struct's own C++ name.
    static const char* GetTypeString() { return "GISettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Version 1 is the form that stored a flag where newer settings store
        // m_EnvironmentLightingMode.
        transfer.SetVersion(1);
        transfer.Transfer(bounceScale, "m_BounceScale");
        transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
        // A bool takes one byte, so the stream is padded back to its alignment after it.
        transfer.Align();
    }
    float bounceScale = 2;
    bool dynamicEnvironment = false;
};

// Stores only three fields of the settings. The others are absent from the data, as a read of
// older data has to expect.
struct LegacyLightmapSettings
{
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version is a member and not a constant, so one struct can stand for versions 1, 3
        // and 4 in turn.
        transfer.SetVersion(version);
        transfer.Transfer(mode, "m_LightmapsMode");
        transfer.Align();
        // The nested settings carry their own version 1, whatever version the outer record has.
        transfer.Transfer(gi, "m_GISettings");
    }
    int version = 1;
    int mode = 2;
    LegacyGISettings gi;
};

// The struct has no type string of its own, so the name it is stored under is passed here.
void ReadLegacy(LegacyLightmapSettings& legacy, LightmapSettings& settings)
{
    SafeReadStored(legacy, "LightmapSettings", settings);
}

class LightmapSettingsTest : public ::testing::Test
{
protected:
    // Runs in the order of listing, so settings are destroyed before the texture or the probes
    // they refer to.
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DeleteSingleObject(object);
    }
    // Returns the same reference, so making and listing fit in one expression. Call it once per
    // object: one listed twice would be deleted twice.
    LightmapSettings& Keep(LightmapSettings& settings)
    {
        m_Objects.push_back(&settings);
        return settings;
    }
    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(LightmapSettingsTest, TheStoredFormHasTheFieldsInOrder)
{
    LightmapSettings& settings = Keep(NewSettings());
    TypeTree tree;
    ObjectTransferTarget(settings).BuildTypeTree(tree, 0);
    std::vector<std::string> topLevel;
    std::vector<std::string> lines = DescribeTypeTree(tree);
    // Exactly two spaces of indent mark a direct child of the root; three or more mean a deeper
    // field. The name runs from column 2 to the next space, so "  m_LightmapsMode int 4 align"
    // gives "m_LightmapsMode".
    for (const std::string& line : lines)
        if (line.rfind("  ", 0) == 0 && line.rfind("   ", 0) != 0)
            topLevel.push_back(line.substr(2, line.find(' ', 2) - 2));
    // Compares the order as well as the names, so a field that is moved fails here just like one
    // that is missing.
    EXPECT_EQ(topLevel, (std::vector<std::string>{"m_EnlightenSceneMapping", "m_LightProbes", "m_Lightmaps",
                                                  "m_LightmapsMode", "m_GISettings", "m_RuntimeCPUUsage"}));
    // Higher than each version the older-data test stores (1, 3 and 4).
    EXPECT_EQ(tree.Root().GetNode().m_Version, 5);
    // Finds the text in a line at any depth, so nested fields can be checked without their
    // parents, and a tail such as size or flags can be left off.
    auto has = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("dynamicLightmapSTInSystem Vector4f 16 0x200000"));
    EXPECT_TRUE(has("renderer PPtr<Object>"));
    EXPECT_TRUE(has("m_EnvironmentLightingMode unsigned int 4"));
    EXPECT_TRUE(has("m_IndirectLightmap PPtr<Texture2D>"));
    EXPECT_TRUE(has("m_LightmapsMode int 4 align"));
}

// What a read takes from the stored bytes is the settings' own copy.
TEST_F(LightmapSettingsTest, AReadKeepsEveryTableAfterItsBufferIsGone)
{
    LightmapSettings& written = Keep(NewSettings());
    EnlightenRendererInformation renderer;
    renderer.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 0.125f, 1);
    renderer.systemId = 0;
    // The hashes differ from table to table (7, 11, 13), so an entry read into the wrong table
    // would show.
    renderer.instanceHash = HashOf(7);
    written.m_EnlightenSceneMapping.GetRenderers().push_back(renderer);
    EnlightenSystemInformation system;
    system.rendererSize = 1;
    system.inputSystemHash = HashOf(11);
    written.m_EnlightenSceneMapping.GetSystems().push_back(system);
    written.m_EnlightenSceneMapping.GetSystemAtlases().push_back({256, HashOf(13), 0});
    written.m_EnlightenSceneMapping.GetTerrainChunks().push_back({0, 2, 3});
    written.m_Lightmaps.resize(3);
    // The mode here and the CPU usage below differ from what ResetToDefaults gives (combined
    // directional and 25), so that a field the read skipped is not taken for one it read.
    written.lightmapsMode = kLightmapsModeSeparateDirectional;
    written.m_GISettings.m_IndirectOutputScale = 2.5f;
    written.m_GISettings.m_EnvironmentLightingMode = 1;
    written.m_GISettings.m_EnableRealtimeLightmaps = false;
    written.m_RuntimeCPUUsage = 50;

    std::vector<UInt8> bytes = WriteStream(written);
    LightmapSettings& read = Keep(NewSettings());
    ReadStream(bytes, read);
    // Written while `bytes` is still intact, as the baseline for the last check: a table still
    // pointing into the buffer would write something else once the buffer is overwritten.
    const std::vector<UInt8> again = WriteStream(read);
    // The fill has to come before clear(), which leaves no elements to fill. clear() alone keeps
    // the memory, so shrink_to_fit() then asks for its release.
    std::fill(bytes.begin(), bytes.end(), UInt8(0xCD));
    bytes.clear();
    bytes.shrink_to_fit();

    EnlightenSceneMapping& mapping = read.m_EnlightenSceneMapping;
    // The sizes are asserted, not just expected, because the next lines index the first entry.
    ASSERT_EQ(mapping.GetRenderers().size(), 1u);
    EXPECT_FLOAT_EQ(mapping.GetRenderers()[0].dynamicLightmapSTInSystem.y, 0.25f);
    EXPECT_EQ(mapping.GetRenderers()[0].instanceHash, HashOf(7));
    ASSERT_EQ(mapping.GetSystems().size(), 1u);
    EXPECT_EQ(mapping.GetSystems()[0].inputSystemHash, HashOf(11));
    ASSERT_EQ(mapping.GetSystemAtlases().size(), 1u);
    EXPECT_EQ(mapping.GetSystemAtlases()[0].atlasSize, 256);
    ASSERT_EQ(mapping.GetTerrainChunks().size(), 1u);
    EXPECT_EQ(mapping.GetTerrainChunks()[0].numChunksInY, 3);
    EXPECT_EQ(read.m_Lightmaps.size(), 3u);
    EXPECT_EQ(read.lightmapsMode, kLightmapsModeSeparateDirectional);
    EXPECT_FLOAT_EQ(read.m_GISettings.m_IndirectOutputScale, 2.5f);
    EXPECT_EQ(read.m_GISettings.m_EnvironmentLightingMode, 1u);
    EXPECT_FALSE(read.m_GISettings.m_EnableRealtimeLightmaps);
    EXPECT_EQ(read.m_RuntimeCPUUsage, 50);
    // Compares whole streams, which also covers the stored fields not checked one by one above.
    EXPECT_EQ(again, WriteStream(read));
}

TEST_F(LightmapSettingsTest, OlderDataIsBroughtUpToDate)
{
    struct Case
    {
        int version;
        int storedMode;
        bool dynamicEnvironment;
        int mode;                   // m_LightmapsMode after the read
        bool realtime;              // m_EnableRealtimeLightmaps after the read
        uint32_t environmentMode;   // from the GI settings' old flag
    };
    // Versions 1 and 3 both end at mode 1, from a stored 2 and 0, while version 4 keeps its 2.
    // Realtime lightmaps come out off for version 1 and on for 3 and 4. The old flag is turned
    // round: false gives environment mode 1, true gives 0.
    for (const Case c : {Case{1, 2, false, 1, false, 1}, Case{3, 0, true, 1, true, 0}, Case{4, 2, false, 2, true, 1}})
    {
        SCOPED_TRACE(c.version);
        LegacyLightmapSettings legacy;
        legacy.version = c.version;
        legacy.mode = c.storedMode;
        legacy.gi.dynamicEnvironment = c.dynamicEnvironment;
        // A new object for each case, so nothing read for one version carries over to the next.
        LightmapSettings& settings = Keep(NewSettings());
        ReadLegacy(legacy, settings);
        EXPECT_EQ(settings.lightmapsMode, c.mode);
        EXPECT_TRUE(settings.m_GISettings.m_EnableBakedLightmaps);
        EXPECT_EQ(settings.m_GISettings.m_EnableRealtimeLightmaps, c.realtime);
        EXPECT_EQ(settings.m_GISettings.m_EnvironmentLightingMode, c.environmentMode);
        EXPECT_FLOAT_EQ(settings.m_GISettings.m_BounceScale, 2.0f);
    }
}

TEST_F(LightmapSettingsTest, DefaultsAndDecodeValues)
{
    LightmapSettings& settings = Keep(NewSettings());
    // This and the next three lines move each checked value off its default first; otherwise a
    // reset that did nothing could pass.
    settings.lightmapsMode = 0;
    settings.m_RuntimeCPUUsage = 90;
    settings.m_GISettings.m_AlbedoBoost = 3;
    settings.m_Lightmaps.resize(1);
    settings.ResetToDefaults();
    EXPECT_EQ(settings.lightmapsMode, kLightmapsModeCombinedDirectional);
    EXPECT_EQ(settings.m_RuntimeCPUUsage, 25);
    EXPECT_FLOAT_EQ(settings.m_GISettings.m_AlbedoBoost, 1.0f);
    EXPECT_EQ(settings.m_Lightmaps.size(), 1u); // the lightmaps are left as they are

    // No lightmap texture: the decode values of encoding 0.
    const HDRDecodeValues plain = GetHDRDecodeValues(0, 0);
    EXPECT_EQ(settings.GetLightmapDecodeValues(), Vector4f(plain[0], plain[1], plain[2], plain[3]));
    // The first lightmap's encoding decides.
    Texture2D& texture = *static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemDefault));
    // Listed directly, since Keep takes only LightmapSettings.
    m_Objects.push_back(&texture);
    // This 2 is the encoding that GetHDRDecodeValues(2, 0) is asked for below.
    texture.SetUsageMode(2);
    settings.m_Lightmaps[0].m_Lightmap = &texture;
    // The runtime fields checked next, `lightmaps` and staticDecodeValues, are read only after
    // this call, which follows the change to the stored m_Lightmaps.
    settings.AwakeAfterLoad(0);
    const HDRDecodeValues encoded = GetHDRDecodeValues(2, 0);
    EXPECT_EQ(settings.staticDecodeValues, Vector4f(encoded[0], encoded[1], encoded[2], encoded[3]));
    EXPECT_EQ(settings.lightmaps.size(), 1u);
    EXPECT_EQ(settings.lightmaps[0].lightmap, texture.GetTextureID());

    // Realtime lightmaps decode with (5, 1/2.2) in gamma, (5, 1) in linear.
    const ActiveColorSpaceHooks saved = GetActiveColorSpaceHooks();
    for (const int space : {0, 1})
    {
        ActiveColorSpaceHooks hooks;
        // Static, so the hook can use it without a capture and it stays valid as long as the hook
        // is installed.
        static int chosen;
        // Assigned on every pass. An initializer on the static would run once and leave 0 for the
        // linear pass too.
        chosen = space;
        hooks.getPlayerSettingsColorSpace = [](int& colorSpace) {
            colorSpace = chosen;
            return true;
        };
        hooks.deviceSupportsSRGB = [] { return true; };
        SetActiveColorSpaceHooks(hooks);
        EXPECT_EQ(GetRealtimeLightmapDecodeValues(), Vector4f(5, space == 0 ? 0.45454547f : 1.0f, 0, 0));
    }
    // Put back before the next ASSERT, which could otherwise leave the test with the loop's hooks
    // still installed.
    SetActiveColorSpaceHooks(saved);
    const DynamicLightmapTextures atlases[2] = {{1, 2, 3}, {4, 5, 6}};
    settings.SetRealtimeLightmapTextures(atlases, 2);
    ASSERT_EQ(settings.dynamicLightmaps.size(), 2u);
    EXPECT_EQ(settings.dynamicLightmaps[1].normal, 6u);
    // A null array is passed together with count 0, and this empties the list.
    settings.SetRealtimeLightmapTextures(nullptr, 0);
    EXPECT_TRUE(settings.dynamicLightmaps.empty());
}

TEST_F(LightmapSettingsTest, TheActiveSettingsAreTheSceneManagers)
{
    // What the call returns while the slot is empty. It is compared by address at the end, so
    // clearing the slot has to bring back the same object and not an equal one.
    LightmapSettings& fallback = GetLightmapSettings();
    LightmapSettings& scene = Keep(NewSettings());
    GetManagerContext().SetManager(kLightmapSettingsSlot, &scene);
    EXPECT_EQ(&GetLightmapSettings(), &scene);
    // Also needed for cleanup: TearDown deletes `scene`, and the slot must not go on pointing to
    // it.
    GetManagerContext().SetManager(kLightmapSettingsSlot, nullptr);
    EXPECT_EQ(&GetLightmapSettings(), &fallback);
}

// The scene's probes through the settings: what they hold and their
// lighting (realtime GI's indirect output scale weighs only realtime GI's
// share, none here: the baked values come through as they are).
TEST_F(LightmapSettingsTest, ProbesAreReadWithTheIndirectOutputScale)
{
    LightmapSettings& settings = Keep(NewSettings());
    SphericalHarmonicsL2 out;
    int cell = -1;
    // With no probes set, each query answers null or false, so callers need no check of their own
    // first.
    EXPECT_EQ(settings.GetLightProbes(), nullptr);
    EXPECT_FALSE(settings.HasLightProbePositions());
    EXPECT_FALSE(settings.HasLightProbeTetrahedra());
    EXPECT_FALSE(settings.InterpolateLightProbes(Vector3f(1, 1, 1), cell, out));
    EXPECT_FALSE(settings.GetLightProbeCoefficients(0, out));

    auto* probes = static_cast<LightProbes*>(Object::CreateByClassID(LightProbes::kClassID, 0, kMemDefault));
    m_Objects.push_back(probes);
    // Two probes along each axis make eight, so 7 is the last valid index and 8 is one past the
    // end.
    LightProbeData data = MakeProbeGrid(2, 2, 2, 2.0f);
    dynamic_array<SphericalHarmonicsL2> baked;
    for (size_t i = 0; i < data.positions.size(); ++i)
    {
        SphericalHarmonicsL2 sh;
        sh.GetCoefficient(0, 0) = 1.0f; // red, the same everywhere
        baked.push_back(sh);
    }
    // Both containers are moved from and must not be used after this. `baked` holds one entry per
    // position, made in the loop above.
    ASSERT_TRUE(probes->SetData(std::move(data), std::move(baked)));
    settings.lightProbes = probes;
    // With a scale of 2, baked light that was scaled by mistake would read 2.0 where the checks
    // expect 1.0.
    settings.m_GISettings.m_IndirectOutputScale = 2.0f;
    EXPECT_EQ(settings.GetLightProbes(), probes);
    EXPECT_TRUE(settings.HasLightProbePositions());
    EXPECT_TRUE(settings.HasLightProbeTetrahedra());
    // `cell` goes in as -1, no cell known, and holds a valid index after a successful lookup.
    ASSERT_TRUE(settings.InterpolateLightProbes(Vector3f(1, 1, 1), cell, out));
    EXPECT_NEAR(out.GetCoefficient(0, 0), 1.0f, 1e-5f);
    EXPECT_GE(cell, 0);
    ASSERT_TRUE(settings.GetLightProbeCoefficients(7, out));
    EXPECT_NEAR(out.GetCoefficient(0, 0), 1.0f, 1e-5f);
    EXPECT_FALSE(settings.GetLightProbeCoefficients(8, out));
    // A missing texture gives the ID of the built-in black one, not 0 or a crash.
    EXPECT_EQ(LightmapSettings::GetLightmapTextureID(nullptr), GetBuiltinBlackTextureID());
}

TEST_F(LightmapSettingsTest, EnabledProbeGroupsAreListedNewestFirst)
{
    // The component names are a variable argument list, and the nullptr ends it.
    Kyvex::GameObject& a = CreateGameObject("a", "Transform", "LightProbeGroup", nullptr);
    Kyvex::GameObject& b = CreateGameObject("b", "Transform", "LightProbeGroup", nullptr);
    LightProbeGroup* first = a.QueryComponent<LightProbeGroup>();
    LightProbeGroup* second = b.QueryComponent<LightProbeGroup>();
    EXPECT_EQ(GetLightProbeGroups(), (std::vector<LightProbeGroup*>{second, first}));
    first->SetEnabled(false);
    EXPECT_EQ(GetLightProbeGroups(), (std::vector<LightProbeGroup*>{second}));
    // The list follows the order of enabling, not of creation: `first` is the older group but goes
    // to the front when it is enabled again.
    first->SetEnabled(true);
    EXPECT_EQ(GetLightProbeGroups(), (std::vector<LightProbeGroup*>{first, second}));
    // Deactivating the game object takes its group off the list just as disabling the component
    // does.
    b.Deactivate(Kyvex::kNormalDeactivate);
    EXPECT_EQ(GetLightProbeGroups(), (std::vector<LightProbeGroup*>{first}));
    // Only the behaviour's fields are stored: its game object and m_Enabled.
    TypeTree tree;
    ObjectTransferTarget(*first).BuildTypeTree(tree, 0);
    const std::vector<std::string> lines = DescribeTypeTree(tree);
    ASSERT_EQ(lines.size(), 5u);
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    EXPECT_EQ(lines.back().rfind("  m_Enabled UInt8", 0), 0u) << lines.back();
    // These game objects are not in m_Objects, so the test destroys them itself.
    DestroyGameObjectHierarchy(a);
    DestroyGameObjectHierarchy(b);
    EXPECT_TRUE(GetLightProbeGroups().empty());
}
