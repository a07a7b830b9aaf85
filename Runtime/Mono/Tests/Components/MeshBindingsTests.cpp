// The mesh and mesh-filter bindings over real meshes, driven from script
// code (MeshBindingScripts.cs).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"

namespace
{
// Runs the mesh scripts against native meshes. A test that makes a mesh with NewMesh also deletes
// it, since the fixture does not keep track of it.
class MeshBindingsTest : public MonoBehaviourTest
{
protected:
    static void SetUpTestSuite()
    {
        // The classes must be known before a mesh or filter is created by class ID or by component
        // name. RegisterClassesOnce allows for other suites that register the same classes.
        RegisterClassesOnce({{Mesh::kClassID, &Mesh::RegisterClass}, {MeshFilter::kClassID, &MeshFilter::RegisterClass}});
        MonoBehaviourTest::SetUpTestSuite();
    }

    // Creates the object by class ID and gives it default values before use, as nothing loads it
    // from data. The caller owns it and ends with DeleteSingleObject.
    static Mesh& NewMesh(const char* name)
    {
        auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemBaseObject));
        mesh->ResetToDefaults();
        mesh->SetName(name);
        return *mesh;
    }

    // Reduces each entry to its first line, so "message\nstack" becomes "message" and the
    // comparison does not depend on what follows.
    static std::vector<std::string> LoggedTexts(const LogCapture& log)
    {
        std::vector<std::string> texts;
        for (const CapturedLog& entry : log.Entries())
            texts.push_back(entry.text.substr(0, entry.text.find('\n')));
        return texts;
    }
};

TEST_F(MeshBindingsTest, EachClassRegistersItsMembers)
{
    // Fixed counts: a binding added or removed on purpose needs the number changed here too.
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.Mesh::"), 24u);
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.MeshFilter::"), 4u);
}

// The script makes and checks the mesh itself, and its single result string records each step in
// order, so a mismatch shows which step differed.
TEST_F(MeshBindingsTest, AScriptMeshIsBuiltFromListsAndArraysAndReadBack)
{
    // Missing channels read as empty arrays; a null uv list removes the set.
    EXPECT_EQ(CallStaticForString("MeshCalls", "Build"),
              "3 x 2 uv 3 uv2 0 normals 0 tris 0,1,2 sub0 3 normals 3 z 1 size 2 uv2 3 uv2 0 colors 0 tangents 0");
}

TEST_F(MeshBindingsTest, ANonReadableMeshLogsEachRefusalByNameAndReadsEmpty)
{
    Mesh& rock = NewMesh("Rock");
    // Reading is turned off before the capture starts, so the log holds only what the script's
    // reads cause.
    rock.SetIsReadable(false);
    LogCapture log;
    // Each of the three reads yields 0 elements and logs one message. ElementsAre below fixes both
    // the number of messages and their order: vertices, triangles, uv.
    EXPECT_EQ(CallStaticForString("MeshCalls", "Read", {ScriptingWrapperFor(&rock)}), "0 0 0");
    EXPECT_THAT(LoggedTexts(log), ::testing::ElementsAre("Not allowed to access vertices on mesh 'Rock'",
                                                         "Not allowed to access triangles on mesh 'Rock'",
                                                         "Not allowed to access uv on mesh 'Rock'"));
    DeleteSingleObject(&rock);
}

TEST_F(MeshBindingsTest, SettingTrianglesLeavesOneSubMesh)
{
    Mesh& mesh = NewMesh("Three");
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    ASSERT_TRUE(mesh.SetVertices(positions, 3));
    // Starting from three submeshes makes the result telling: a setter that only filled submesh 0
    // would leave the count at 3.
    mesh.SetSubMeshCount(3);
    CallStatic("MeshCalls", "SetTriangles", {ScriptingWrapperFor(&mesh)});
    EXPECT_EQ(mesh.GetSubMeshCount(), 1u);
    std::vector<UInt32> indices;
    // The remaining submesh must carry the script's indices, not just exist.
    mesh.GetIndices(indices, 0);
    EXPECT_THAT(indices, ::testing::ElementsAre(0u, 1u, 2u));
    DeleteSingleObject(&mesh);
}

// A mesh made only of lines has no triangles to give: an empty array, and
// the mesh says why.
TEST_F(MeshBindingsTest, TrianglesOfALinesMeshAreEmptyAndTheReasonLogged)
{
    Mesh& mesh = NewMesh("Wire");
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    ASSERT_TRUE(mesh.SetVertices(positions, 3));
    // Four indices make two lines, 0-1 and 1-2. The count is no multiple of three, so they could
    // not pass for triangles either.
    const UInt32 lines[4] = {0, 1, 1, 2};
    ASSERT_TRUE(mesh.SetIndices(lines, 4, 0, kPrimitiveLines, 0));
    LogCapture log;
    EXPECT_EQ(CallStaticForString("MeshCalls", "TriangleCount", {ScriptingWrapperFor(&mesh)}), "0");
    EXPECT_THAT(LoggedTexts(log), ::testing::ElementsAre("Failed getting triangles. Submesh topology is lines or points."));
    DeleteSingleObject(&mesh);
}

// A null list for the third coordinate set removes that set only, whatever
// dimension was asked.
TEST_F(MeshBindingsTest, ANullCoordinateListRemovesItsSetOnly)
{
    Mesh& mesh = NewMesh("Coordinates");
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    ASSERT_TRUE(mesh.SetVertices(positions, 3));
    // One array serves both sets. Set 0 reads pairs, 3 x 2 = 6 floats, and set 2 reads triples, 3
    // x 3 = all 9.
    const float uvs[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    ASSERT_TRUE(mesh.SetUv(0, uvs, 2, 3));
    ASSERT_TRUE(mesh.SetUv(2, uvs, 3, 3));
    // Checked before the removal, since otherwise the test would also pass if the set had never
    // been stored. Each channel is one bit of the mask.
    ASSERT_NE(mesh.GetAvailableChannels() & (1u << kShaderChannelTexCoord2), 0u);
    // The index counts from zero, so 2 is the third set.
    int channel = 2, dimension = 3;
    CallStatic("MeshCalls", "RemoveUVs", {ScriptingWrapperFor(&mesh), &channel, &dimension});
    EXPECT_EQ(mesh.GetAvailableChannels() & (1u << kShaderChannelTexCoord2), 0u);
    // The first set and the positions must survive, which shows that only one bit was cleared.
    EXPECT_NE(mesh.GetAvailableChannels() & (1u << kShaderChannelTexCoord0), 0u);
    EXPECT_NE(mesh.GetAvailableChannels() & (1u << kShaderChannelVertex), 0u);
    DeleteSingleObject(&mesh);
}

// The expected text follows the filter step by step: it first shares "Rock", then reading its own
// mesh makes "Rock Instance", which the shared property returns from then on. A second read gives
// the same instance.
TEST_F(MeshBindingsTest, AFilterSharesAMeshAndMakesItsOwnInstanceOnce)
{
    Kyvex::GameObject& gameObject = NewGameObject(true);
    AddComponentsByName(gameObject, "MeshFilter", nullptr);
    Mesh& rock = NewMesh("Rock");
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    ASSERT_TRUE(rock.SetVertices(positions, 3));
    EXPECT_EQ(CallStaticForString("MeshCalls", "Filter",
                                  {ScriptingWrapperFor(gameObject.QueryComponent<MeshFilter>()), ScriptingWrapperFor(&rock)}),
              "Rock own Rock Instance shared Rock Instance same True cleared True");
    // Only the original is deleted here; the test never holds the instance the filter made.
    DeleteSingleObject(&rock);
}
} // namespace
