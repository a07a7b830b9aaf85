/*
 * Exercises scene settings that hold occlusion data: their stored form, what they load from good
 * and bad bytes, and how portals drive gates in the renderer scene. The helpers build a two-room
 * tome, which a settings object loads together with arrays of renderer and portal references.
 * Installing those settings in the manager slot and rebuilding the renderer scene gives the
 * referenced portals their gate index, and from then on portal changes show up in the scene's gate
 * bits. The fixture brings the occlusion module up before a test and takes it down after the
 * test's objects are gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kits/Occlusion/Tome.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Lighting/OcclusionArea.h"
#include "Runtime/Lighting/OcclusionPortal.h"
#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Lighting/SceneSettings.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Lighting/UmbraModule.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"

namespace
{
// `half` is a half-size: Cube(0, 0, 0, 5) spans -5 to 5 on each axis, so the room at x = 10 begins
// at x = 5, where the first one ends.
kocc::Box Cube(float x, float y, float z, float half)
{
    kocc::Box box;
    box.center[0] = x, box.center[1] = y, box.center[2] = z;
    box.extent[0] = box.extent[1] = box.extent[2] = half;
    return box;
}

// Two rooms, `objects` static objects in the first and gates with the given
// user IDs between them.
std::vector<uint8_t> Rooms(int objects, const std::vector<int32_t>& gateUserIDs)
{
    kocc::TomeDescription rooms;
    rooms.cells = {Cube(0, 0, 0, 5), Cube(10, 0, 0, 5)};
    // The last value, 1, sets bit 0 alone, which places the object in the first room.
    for (int i = 0; i < objects; ++i)
        rooms.objects.push_back({i, Cube(0, 0, 0, 1), 1});
    // A gate's index is its position in `gateUserIDs`, which is what the tests pass to GateOpen.
    // It sits on the shared wall at x = 5 and joins cells 0 and 1.
    for (int32_t id : gateUserIDs)
        rooms.gates.push_back({id, Cube(5, 0, 0, 1), {0, 1}});
    return kocc::BuildTome(rooms);
}

// The caller has to delete the object, either directly or by listing it in the fixture. The cast
// needs no check because the class ID asked for is T's own.
template<class T>
T& Make()
{
    return *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemDefault));
}

class SceneSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeOcclusionCullingModule(); }
    void TearDown() override
    {
        // The slot is emptied before the objects are deleted, so the manager context is not left
        // pointing at dead settings. The rebuild request keeps later users of the scene from
        // relying on this test's state.
        GetManagerContext().SetManager(kSceneSettingsSlot, nullptr);
        GetRendererScene().RequestRebuild();
        for (Object* object : m_Objects)
        {
            // Components go down with their game object, so a portal is never listed by itself;
            // settings have no game object and are deleted singly.
            if (auto* gameObject = dynamic_cast<Kyvex::GameObject*>(object))
                DestroyGameObjectHierarchy(*gameObject);
            else
                DeleteSingleObject(object);
        }
        // Comes last, once the settings that hold tomes are gone.
        CleanupOcclusionCullingModule();
    }
    SceneSettings& NewSettings()
    {
        SceneSettings& settings = Make<SceneSettings>();
        m_Objects.push_back(&settings);
        return settings;
    }
    OcclusionPortal& NewPortal(bool open)
    {
        // The component names end with a null pointer. The game object is what gets recorded for
        // teardown, as it owns the portal returned here.
        Kyvex::GameObject& gameObject = CreateGameObject("door", "Transform", "OcclusionPortal", nullptr);
        m_Objects.push_back(&gameObject);
        OcclusionPortal& portal = *gameObject.QueryComponent<OcclusionPortal>();
        portal.SetOpen(open);
        return portal;
    }
    // `settings` in slot 21 and the renderer scene rebuilt against it.
    void Install(SceneSettings& settings)
    {
        // Fill the reference arrays and load the data before calling this, since the rebuild is
        // what hands out the gate indices.
        GetManagerContext().SetManager(kSceneSettingsSlot, &settings);
        GetRendererScene().RequestRebuild();
        GetRendererScene().RebuildIfNeeded();
    }
    // States are packed 32 gates to a word: gate 33 is bit 1 of word 1. Without a state array
    // every gate reads as closed.
    static bool GateOpen(int gate)
    {
        const uint32_t* states = GetRendererScene().GetGateStates();
        return states != nullptr && (states[gate / 32] & (1u << (gate % 32))) != 0;
    }

private:
    std::vector<Object*> m_Objects;
};

dynamic_array<UInt8> ToArray(const std::vector<uint8_t>& bytes)
{
    dynamic_array<UInt8> array;
    array.assign(bytes.begin(), bytes.end());
    return array;
}
} // namespace

TEST_F(SceneSettingsTest, StoredFormHoldsTheTomeBytesThenBothReferenceArrays)
{
    SceneSettings& settings = NewSettings();
    TypeTree tree;
    settings.BuildTypeTree(tree, 0);
    std::string text;
    // The lines are joined so that one search covers the whole tree and a failure prints all of
    // it.
    for (const std::string& line : DescribeTypeTree(tree))
        text += line + "\n";
    EXPECT_NE(text.find("m_PVSData vector"), std::string::npos) << text;
    EXPECT_NE(text.find("data UInt8"), std::string::npos) << text;
    EXPECT_NE(text.find("PPtr<Renderer>"), std::string::npos) << text;
    EXPECT_NE(text.find("PPtr<OcclusionPortal>"), std::string::npos) << text;
}

TEST_F(SceneSettingsTest, WritingAReadManagerRestoresTheTomeBytes)
{
    const std::vector<uint8_t> tome = Rooms(2, {2});
    SceneSettings& written = NewSettings();
    written.LoadOcclusionData(ToArray(tome));
    ASSERT_NE(written.GetUmbraTome(), nullptr);
    OcclusionPortal& portal = NewPortal(true);
    written.GetPVSPortalsArray().push_back(PPtr<OcclusionPortal>(&portal));
    // No renderer with ID 77 has to exist: the ID itself must survive the round trip, without
    // being resolved.
    written.GetPVSObjectsArray().push_back(PPtr<Renderer>::FromInstanceID(77));
    const std::vector<UInt8> bytes = WriteStream(written);
    SceneSettings& read = NewSettings();
    // Reading must consume exactly what was written; a smaller or larger figure means the two
    // directions disagree on the layout.
    EXPECT_EQ(ReadStream(bytes, read), bytes.size());
    ASSERT_NE(read.GetUmbraTome(), nullptr);
    EXPECT_TRUE(read.HasContent());
    EXPECT_EQ(GetIUmbra()->GetObjectCount(read.GetUmbraTome()), 2);
    // Writing the loaded manager again must give identical bytes, which covers the tome and both
    // arrays in one comparison.
    EXPECT_EQ(WriteStream(read), bytes);
    ASSERT_EQ(read.GetPVSPortalsArray().size(), 1u);
    EXPECT_EQ(read.GetPVSPortalsArray()[0].Resolve(), &portal);
    ASSERT_EQ(read.GetPVSObjectsArray().size(), 1u);
    EXPECT_EQ(read.GetPVSObjectsArray()[0].GetInstanceID(), 77);
}

// Empty data means no tome, rejected data the warning and no tome; the
// references are read either way.
TEST_F(SceneSettingsTest, WithoutUsableDataTheReferencesAreStillRead)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> data;
        bool warns;
    };
    std::vector<uint8_t> damaged = Rooms(1, {});
    // Flips a single bit, so the data keeps its length and is still rejected.
    damaged[30] ^= 1;
    const Case cases[] = {{"empty", {}, false}, {"damaged", damaged, true}, {"foreign", {'P', 'V', 'S', 0, 1, 2, 3, 4}, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Written as a manager with the raw bytes: a tome-less manager writes none.
        SceneSettings& written = NewSettings();
        written.GetPVSObjectsArray().push_back(PPtr<Renderer>::FromInstanceID(5));
        std::vector<UInt8> bytes = WriteStream(written);
        // The stream: base fields (none), then the byte array's count.
        ASSERT_GE(bytes.size(), 4u);
        // An empty range, standing for the base fields that would precede the count if there were
        // some.
        std::vector<UInt8> patched(bytes.begin(), bytes.begin());
        const uint32_t count = static_cast<uint32_t>(c.data.size());
        // The count goes in lowest byte first: the 8 foreign bytes give 8, 0, 0, 0.
        for (int i = 0; i < 4; ++i)
            patched.push_back(static_cast<UInt8>(count >> (8 * i)));
        patched.insert(patched.end(), c.data.begin(), c.data.end());
        // The arrays after the bytes start on a multiple of 4. The foreign case needs no padding,
        // as 4 + 8 is already 12.
        while (patched.size() % 4 != 0)
            patched.push_back(0);
        // Skips the four-byte count of the original stream and keeps the reference arrays that
        // follow it.
        patched.insert(patched.end(), bytes.begin() + 4, bytes.end());
        SceneSettings& read = NewSettings();
        ConsoleCapture capture;
        EXPECT_EQ(ReadStream(patched, read), patched.size());
        EXPECT_EQ(read.GetUmbraTome(), nullptr);
        EXPECT_FALSE(read.HasContent());
        // Compared in both directions, so the empty case also fails if a warning does appear.
        EXPECT_EQ(capture.Text().find("Loading deprecated Occlusion Culling is not supported.") != std::string::npos,
                  c.warns);
        ASSERT_EQ(read.GetPVSObjectsArray().size(), 1u);
        EXPECT_EQ(read.GetPVSObjectsArray()[0].GetInstanceID(), 5);
    }
}

TEST_F(SceneSettingsTest, PortalsPushTheirStateToTheirGates)
{
    SceneSettings& settings = NewSettings();
    // Gate 0 stands for portal 0 (user ID = 1 object + 0); gate 1 for portal 1.
    settings.LoadOcclusionData(ToArray(Rooms(1, {1, 2})));
    // Keeps the object array as long as the tome's one object, so portal IDs start at 1.
    settings.GetPVSObjectsArray().push_back(PPtr<Renderer>());
    OcclusionPortal& door = NewPortal(false);
    OcclusionPortal& inactive = NewPortal(false);
    OcclusionPortal& unreferenced = NewPortal(false);
    // Deactivated before the install, so the rebuild itself has to open this portal's gate.
    inactive.GetGameObject()->SetActive(false);
    settings.GetPVSPortalsArray().push_back(PPtr<OcclusionPortal>(&door));
    settings.GetPVSPortalsArray().push_back(PPtr<OcclusionPortal>(&inactive));
    Install(settings);
    EXPECT_EQ(door.GetGateIndex(), 0);
    EXPECT_EQ(inactive.GetGateIndex(), 1);
    EXPECT_EQ(unreferenced.GetGateIndex(), -1);
    EXPECT_FALSE(GateOpen(0));
    EXPECT_TRUE(GateOpen(1)); // inactive: open whatever m_Open says
    door.SetOpen(true);
    EXPECT_TRUE(GateOpen(0));
    // Closed first, so that an open gate after the next line can come from the deactivation alone.
    door.SetOpen(false);
    door.GetGameObject()->SetActive(false); // deactivation opens the gate
    EXPECT_TRUE(GateOpen(0));
    door.GetGameObject()->SetActive(true); // and activation applies m_Open again
    EXPECT_FALSE(GateOpen(0));
    ConsoleCapture capture;
    // With gate index -1 there is no gate to write: the changes must log nothing and leave the
    // other portals' gates as they were.
    unreferenced.SetOpen(true);
    unreferenced.GetGameObject()->SetActive(false);
    EXPECT_EQ(capture.Text(), "");
    EXPECT_FALSE(GateOpen(0));
    EXPECT_TRUE(GateOpen(1));
}

// Gate user IDs are compared unsigned: -1, one naming an object and one
// past the portals name no portal.
TEST_F(SceneSettingsTest, GatesNamingNoPortalAreSkipped)
{
    SceneSettings& settings = NewSettings();
    // Two objects take IDs 0 and 1, and the single portal takes 2. Read as unsigned, -1 becomes
    // 4294967295, far past the end, and 3 is one past it, so just the last gate finds a portal (2
    // - 2 = 0).
    settings.LoadOcclusionData(ToArray(Rooms(2, {-1, 0, 3, 2})));
    settings.GetPVSObjectsArray().resize_initialized(2);
    OcclusionPortal& door = NewPortal(true);
    settings.GetPVSPortalsArray().push_back(PPtr<OcclusionPortal>(&door));
    Install(settings);
    EXPECT_EQ(door.GetGateIndex(), 3);
    for (int gate = 0; gate < 3; ++gate)
        EXPECT_FALSE(GateOpen(gate)) << gate;
    EXPECT_TRUE(GateOpen(3));
}

TEST_F(SceneSettingsTest, OcclusionAreaAndPortalDefaultsAndStoredOrder)
{
    // Made outside the fixture's list, so both objects are deleted at the end of the test.
    OcclusionArea& area = Make<OcclusionArea>();
    EXPECT_EQ(area.m_Size, Vector3f::one);
    EXPECT_EQ(area.m_Center, Vector3f::zero);
    EXPECT_TRUE(area.m_IsViewVolume);
    TypeTree tree;
    area.BuildTypeTree(tree, 0);
    const std::vector<std::string> areaLines = DescribeTypeTree(tree);
    OcclusionPortal& portal = Make<OcclusionPortal>();
    EXPECT_TRUE(portal.GetOpen());
    EXPECT_EQ(portal.GetGateIndex(), -1);
    EXPECT_EQ(portal.m_Size, Vector3f::one);
    TypeTree portalTree;
    portal.BuildTypeTree(portalTree, 0);
    std::string names;
    // The prefix test picks members one level deep, which are indented by two spaces. The name is
    // cut at the next space, so "  m_Open bool" would give "m_Open".
    for (const std::string& line : DescribeTypeTree(portalTree))
        if (line.rfind("  m_", 0) == 0)
            names += line.substr(2, line.find(' ', 2) - 2) + " ";
    EXPECT_EQ(names, "m_GameObject m_Open m_Center m_Size ");
    names.clear();
    for (const std::string& line : areaLines)
        if (line.rfind("  m_", 0) == 0)
            names += line.substr(2, line.find(' ', 2) - 2) + " ";
    // The area stores its size before its centre and the portal the other way round, so neither
    // order can stand in for the other.
    EXPECT_EQ(names, "m_GameObject m_Size m_Center m_IsViewVolume ");
    DeleteSingleObject(&area);
    DeleteSingleObject(&portal);
}
