// The `occlusion` line: the scene's SceneSettings made from its occlusion
// areas (cells), door portals (gates) and static mesh renderers (objects),
// placed by their transforms, and the scenes that cannot make a tome.
#include "Kits/Occlusion/Tome.h"
#include "Tools/DataBuilder/DescribedOcclusion.h"
#include "Tools/DataBuilder/Tests/DescriptionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Writes small scenes as description text and checks the SceneSettings object and the tome that
// come out of them. The helpers below return object blocks as strings, which a test joins after
// this header; the header has to come first, because it declares the records and opens the file
// that the objects belong to. Describe parses the whole text, makes the settings and loads the
// tome back from the bytes in m_PVSData, so the tests check what a reader of that field gets.
// Refused scenes are checked by their exact error text.
const char* const kRecords = R"(struct Vector3f
  float x 0
  float y 0
  float z 0
end
struct Quaternionf
  float x 0
  float y 0
  float z 0
  float w 1
end
file level0
mesh 1 cube
)";

// A game object with a transform at a position (its parent optional) and one component.
std::string Placed(int id, const char* x, const char* y, const char* z, int father = 0)
{
    // Local IDs follow a pattern: id is the game object, which is only referred to, id + 1 its
    // transform, and the callers add components from id + 2. The father is a transform's ID, so a
    // child of Placed(90, ...) passes 91; 0 means no parent.
    return "object " + std::to_string(id + 1) + " 4 Transform\n  PPtr<GameObject> m_GameObject 0 " +
           std::to_string(id) + "\n  Vector3f m_LocalPosition " + x + " " + y + " " + z +
           "\n  PPtr<Transform> m_Father 0 " + std::to_string(father) + "\nend\n";
}

std::string Area(int id, const char* x, const char* y, const char* z)
{
    return Placed(id, x, y, z) + "object " + std::to_string(id + 2) + " 192 OcclusionArea version 2\n" +
           "  PPtr<GameObject> m_GameObject 0 " + std::to_string(id) + "\n  Vector3f m_Size 10 4 10\nend\n";
}

std::string Portal(int id, const char* z)
{
    // The box reaches 1 each way from its centre. At z 0.5 it covers -0.5..1.5 and so overlaps a
    // room ending at 0 and one starting at 1.
    return Placed(id, "0", "1", z) + "object " + std::to_string(id + 2) + " 41 OcclusionPortal\n" +
           "  PPtr<GameObject> m_GameObject 0 " + std::to_string(id) + "\n  Vector3f m_Size 2 2 2\nend\n";
}

std::string Cube(int id, const char* x, const char* y, const char* z, int father = 0, int mesh = 1)
{
    // A cube uses up four IDs, id to id + 3, and the renderer is the last, so cube 40 appears as
    // 43 in the results. The default mesh 1 is the `mesh 1 cube` line of kRecords.
    return Placed(id, x, y, z, father) + "object " + std::to_string(id + 2) + " 33 MeshFilter\n" +
           "  PPtr<GameObject> m_GameObject 0 " + std::to_string(id) + "\n  PPtr<Mesh> m_Mesh 0 " +
           std::to_string(mesh) + "\nend\nobject " + std::to_string(id + 3) + " 23 MeshRenderer\n" +
           "  PPtr<GameObject> m_GameObject 0 " + std::to_string(id) + "\nend\n";
}

// Two rooms (z -10..0 and 1..11) joined by a door at z 0.5.
const std::string kRooms = Area(10, "0", "1", "-5") + Area(20, "0", "1", "6") + Portal(30, "0.5");

struct Built
{
    DescribedObject sceneSettings;
    // The deleter is a function pointer, so it must be given here even while there is no tome.
    std::unique_ptr<kocc::Tome, void (*)(kocc::Tome*)> tome{nullptr, kocc::FreeTome};
};

const DescribedField& FieldOf(const DescribedObject& object, const char* name)
{
    for (const DescribedField& field : object.fields)
        if (field.name == name)
            return field;
    // Static, because the function returns a reference; a missing field fails the test but lets
    // the caller go on with an empty one.
    static const DescribedField none;
    ADD_FAILURE() << "no field " << name;
    return none;
}

bool Describe(const std::string& objects, const std::string& occlusionLine, Built& built, std::string& error)
{
    DataDescription description;
    EXPECT_TRUE(ParseDataDescription(kRecords + objects + occlusionLine, description, error)) << error;
    const DescribedFile& file = description.files.at(0);
    if (file.occlusion.size() != 1 || !DescribeSceneSettings(file, file.occlusion[0], built.sceneSettings, error))
        return false;
    std::vector<uint8_t> bytes;
    // The field holds each byte as decimal text, so the bytes are put together again before the
    // tome can be loaded.
    for (const std::string& value : FieldOf(built.sceneSettings, "m_PVSData").values)
        bytes.push_back(static_cast<uint8_t>(std::stoi(value)));
    kocc::MemoryStream stream(bytes.data(), bytes.size());
    built.tome.reset(kocc::LoadTome(stream, static_cast<uint32_t>(bytes.size())));
    return true;
}
} // namespace

TEST(DescribedOcclusion, AreasPortalsAndStaticRenderersMakeTheScenesTome)
{
    // Cube 40 in room A, 50 in room B, 60 straddles the door's wall (both
    // rooms), 70 outside both; 80 in room B through a parent at z 4 (local z 4).
    const std::string objects = kRooms + Cube(40, "-2", "1", "-3") + Cube(50, "0", "1", "6") +
                                Cube(60, "3", "1", "0.5") + Cube(70, "0", "1", "30") + Placed(90, "0", "0", "4") +
                                Cube(80, "0", "1", "4", 91);
    Built built;
    std::string error;
    ASSERT_TRUE(Describe(objects, "occlusion 100\n", built, error)) << error;
    EXPECT_EQ(built.sceneSettings.classID, 29);
    EXPECT_EQ(built.sceneSettings.localIdentifier, 100);
    ASSERT_NE(built.tome, nullptr);
    ASSERT_EQ(built.tome->cells.size(), 2u);
    EXPECT_FLOAT_EQ(built.tome->cells[1].center[2], 6);
    EXPECT_FLOAT_EQ(built.tome->cells[1].extent[0], 5);
    ASSERT_EQ(built.tome->objects.size(), 5u);
    // Bit i stands for cell i: 1 is room A, 2 is room B, 3 both, 0 neither. Cube 60 spans z 0..1
    // and only touches the rooms' faces at 0 and 1, so touching counts as being inside.
    const uint64_t masks[] = {1, 2, 3, 0, 2};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(built.tome->objects[i].userID, static_cast<int32_t>(i));
        EXPECT_EQ(built.tome->objects[i].cellMask, masks[i]) << "object " << i;
    }
    // The parent's z 4 plus the local z 4.
    EXPECT_FLOAT_EQ(built.tome->objects[4].bounds.center[2], 8);
    EXPECT_FLOAT_EQ(built.tome->objects[4].bounds.extent[2], 0.5f);
    ASSERT_EQ(built.tome->gates.size(), 1u);
    // Gates are numbered on from the objects: five objects take 0 to 4, so the gate gets 5. With
    // two named renderers below it gets 2.
    EXPECT_EQ(built.tome->gates[0].userID, 5);
    EXPECT_EQ(built.tome->gates[0].cells[0], 0u);
    EXPECT_EQ(built.tome->gates[0].cells[1], 1u);
    // Each reference is two values, file 0 and then the renderer's local ID. The place in this
    // array matches the object's userID.
    EXPECT_EQ(FieldOf(built.sceneSettings, "m_PVSObjectsArray").values,
              (std::vector<std::string>{"0", "43", "0", "53", "0", "63", "0", "73", "0", "83"}));
    EXPECT_EQ(FieldOf(built.sceneSettings, "m_PVSPortalsArray").values, (std::vector<std::string>{"0", "32"}));

    // Named static renderers only, in the order named.
    ASSERT_TRUE(Describe(objects, "occlusion 100 static 53 43\n", built, error)) << error;
    EXPECT_EQ(FieldOf(built.sceneSettings, "m_PVSObjectsArray").values,
              (std::vector<std::string>{"0", "53", "0", "43"}));
    EXPECT_EQ(built.tome->gates[0].userID, 2);
    // The whole file builds with the manager in it.
    EXPECT_FALSE(BuildDescribed(kRecords + objects + "occlusion 100\n").empty());
}

TEST(DescribedOcclusion, ScenesThatCannotMakeATomeAreRefused)
{
    // Portal 40 covers z 19..21, past room B's end at 11, so it meets no area. Mesh 7 has no mesh
    // line, 42 is the cube's mesh filter and not its renderer, and the last cube's transform 41 is
    // its own father.
    const struct
    {
        std::string objects;
        std::string line;
        const char* error;
    } cases[] = {
        {kRooms + Portal(40, "20"), "occlusion 100", "portal 42 meets 0 occlusion areas; a portal joins two"},
        {Area(10, "0", "0", "0") + Portal(30, "0"), "occlusion 100", "portal 32 meets 1 occlusion areas; a portal joins two"},
        {kRooms + Cube(40, "0", "0", "0", 0, 7), "occlusion 100",
         "renderer 43 has no mesh filter with a mesh line of its file"},
        {kRooms + Cube(40, "0", "0", "0"), "occlusion 100 static 42", "object 42 is not a MeshRenderer of file 'level0'"},
        {kRooms + Cube(40, "0", "0", "0", 41), "occlusion 100", "the transform hierarchy of renderer 43 loops"},
    };
    for (const auto& entry : cases)
    {
        Built built;
        std::string error;
        EXPECT_FALSE(Describe(entry.objects, entry.line + "\n", built, error)) << entry.line;
        EXPECT_EQ(error, entry.error);
        DataDescription description;
        ASSERT_TRUE(ParseDataDescription(kRecords + entry.objects + entry.line + "\n", description, error));
        std::vector<UInt8> bytes;
        // The same scene is refused when the whole file is built, where the message also gains the
        // line number and the word `occlusion`. Parsing succeeds first, since the fault lies in
        // the scene and not in the line's form.
        EXPECT_FALSE(BuildDescribedFile(description.files[0], bytes, error));
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
        EXPECT_NE(error.find(": occlusion: " + std::string(entry.error)), std::string::npos) << error;
    }
    const struct
    {
        const char* text;
        const char* error;
    } lines[] = {
        {"occlusion", "line 2: occlusion needs: local ID, then optionally static and the local IDs of mesh renderers"},
        {"occlusion 5 static", "line 2: occlusion needs: local ID, then optionally static and the local IDs of mesh renderers"},
        {"occlusion 5 dynamic 3", "line 2: occlusion needs: local ID, then optionally static and the local IDs of mesh renderers"},
        {"occlusion 5\nocclusion 6", "line 3: file 'level0' has an occlusion line already"},
        {"mesh 5 cube\nocclusion 5", "line 3: local ID 5 is used twice in file 'level0'"},
    };
    for (const auto& entry : lines)
    {
        DataDescription description;
        std::string error;
        EXPECT_FALSE(ParseDataDescription(std::string("file level0\n") + entry.text + "\n", description, error));
        EXPECT_EQ(error, entry.error) << entry.text;
    }
}
