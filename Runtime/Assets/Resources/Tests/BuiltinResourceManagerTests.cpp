// The built-in resources: the fixed list registered without loading, lookups
// by class and name against a built-in resource file written by the data
// builder, the errors, the early names, and unloading.
#include <algorithm>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Assets/Resources/Tests/ResourceTestSupport.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"

namespace
{
// Builds the expected log text from the requested name alone. The class takes no part in it, so a
// lookup under the wrong class is expected to log the same words as an unknown name.
const std::string kMissingError(const std::string& name)
{
    return "The resource " + name + " could not be loaded from the resource file!";
}

// Each test gets its own m_Builtins with nothing registered, so the test itself decides whether
// InitializeResources runs before the lookups.
class BuiltinResourcesTest : public LoadingTest
{
protected:
    void SetUp() override
    {
        LoadingTest::SetUp();
        // The player maps the built-in file's name to its data folder.
        Manager().SetPathRemap("library/kyvex default resources", Temp("kyvex default resources"));
    }

    // Writes four objects under the local IDs that the fixed list gives them, for example 10102
    // for the font. The other listed rows have no object behind them, which the test of unloadable
    // resources uses. A failed ASSERT in here leaves this helper, not the calling test.
    void WriteDefaultResources()
    {
        ASSERT_TRUE(WriteFixture(Temp("kyvex default resources"),
                                 {{17, &MakeTemplate<TestShader>("error shader")},
                                  {10100, &MakeTemplate<TestMaterial>("font material")},
                                  {10102, &MakeTemplate<TestFont>("font")},
                                  {10103, &MakeTemplate<TestTexture2D>("font texture")}}));
        // The templates are still in memory after the write; with them gone, a later lookup can be
        // met from the file alone.
        DestroyAllObjects();
        ClearJournal();
    }

    BuiltinResourceManager m_Builtins;
};

// Registration may assign instance IDs but not load: the IDs equal those the persistent manager
// gives for the same path and local ID, no object is found under them, and the journal stays
// empty.
TEST_F(BuiltinResourcesTest, EveryRowIsRegisteredSortedAndNothingLoads)
{
    WriteDefaultResources();
    m_Builtins.InitializeResources();
    const auto& resources = m_Builtins.GetResources();
    // The size is pinned, so a row added to or dropped from the fixed list needs this number
    // changed too.
    EXPECT_EQ(resources.size(), 66u);
    EXPECT_EQ(m_Builtins.GetResourceFilePath(), "Library/kyvex default resources");
    // The order is by name and then by class ID, so rows that share a name, such as those of
    // Arial.ttf for classes 21, 28 and 128, stand together in class order.
    EXPECT_TRUE(std::is_sorted(resources.begin(), resources.end(), [](const auto& a, const auto& b) {
        return std::tie(a.name, a.classID) < std::tie(b.name, b.classID);
    }));
    for (const BuiltinResourceManager::Resource& resource : resources)
    {
        EXPECT_EQ(resource.instanceID, Manager().GetInstanceIDFromPath("library/kyvex default resources", resource.localIdentifier))
            << resource.name;
        EXPECT_EQ(FindLoadedObject(resource.instanceID), nullptr) << resource.name;
    }
    struct Row
    {
        const char* name;
        int classID;
        SInt64 localID;
    } rows[] = {{"GameSkin/slidert humb hover.png", 28, 11012}, {"GameSkin/GameSkin.guiskin", 114, 11000},
                {"GUISkin", 115, 12001}, {"Sphere.fbx", 43, 10200}, {"Soft.psd", 28, 10001}};
    for (const Row& row : rows)
        EXPECT_EQ(m_Builtins.GetResourceInstanceID(row.classID, row.name),
                  Manager().GetInstanceIDFromPath("library/kyvex default resources", row.localID))
            << row.name;
    // A pair of class and name that has no row gives ID 0.
    EXPECT_EQ(m_Builtins.GetResourceInstanceID(48, "GameSkin/slider thumb hover.png"), 0);
    EXPECT_TRUE(JournalSnapshot().empty());
}

// The class ID has to take part in the lookup: the one name Arial.ttf leads to local ID 10102 for
// class 128, 10100 for class 21 and 10103 for class 28. The labels tell which object was really
// read.
TEST_F(BuiltinResourcesTest, OneNameGivesOneObjectPerClass)
{
    WriteDefaultResources();
    m_Builtins.InitializeResources();
    auto* font = dynamic_cast<TestFont*>(m_Builtins.GetResource(TestFont::kClassID, "Arial.ttf"));
    auto* material = dynamic_cast<TestMaterial*>(m_Builtins.GetResource(TestMaterial::kClassID, "Arial.ttf"));
    auto* texture = dynamic_cast<TestTexture2D*>(m_Builtins.GetResource(TestTexture2D::kClassID, "Arial.ttf"));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(font->label, "font");
    EXPECT_EQ(material->label, "font material");
    EXPECT_EQ(texture->label, "font texture");
    EXPECT_EQ(m_Builtins.GetResource(TestFont::kClassID, "Arial.ttf"), font);  // in memory now
    EXPECT_TRUE(Logged().empty());
}

TEST_F(BuiltinResourcesTest, MissingOrOtherClassOrUnloadableLogsAndGivesNull)
{
    WriteDefaultResources();
    m_Builtins.InitializeResources();
    struct Case
    {
        int classID;
        const char* name;
    } cases[] = {{TestTexture2D::kClassID, "Internal-ErrorShader.shader"},  // listed as a shader only
                 {TestShader::kClassID, "No-Such.shader"},                   // not listed
                 {TestShader::kClassID, "Internal-Clear.shader"}};           // listed, not in the file
    ConsoleCapture quiet;
    std::vector<std::string> expected;
    for (const Case& c : cases)
    {
        EXPECT_EQ(m_Builtins.GetResource(c.classID, c.name), nullptr) << c.name;
        expected.push_back(kMissingError(c.name));
    }
    // The whole log is compared, so each failed lookup must log exactly one message, in the order
    // of the cases.
    EXPECT_EQ(Logged(), expected);
}

// Without InitializeResources the list is empty. Soft.psd still logs a failure, so it was looked
// up; Cube.fbx and the error shader give null silently, although the shader is in the file.
TEST_F(BuiltinResourcesTest, BeforeRegistrationOnlyEarlyNamesAreLookedUp)
{
    WriteDefaultResources();
    ConsoleCapture quiet;
    EXPECT_EQ(m_Builtins.GetResource(TestTexture2D::kClassID, "Soft.psd"), nullptr);
    EXPECT_EQ(Logged(), std::vector<std::string>{kMissingError("Soft.psd")});
    EXPECT_EQ(m_Builtins.GetResource(43, "Cube.fbx"), nullptr);
    EXPECT_EQ(m_Builtins.GetResource(TestShader::kClassID, "Internal-ErrorShader.shader"), nullptr);
    // Still the one message for Soft.psd.
    EXPECT_EQ(Logged().size(), 1u);
    EXPECT_EQ(m_Builtins.GetResourceInstanceID(TestTexture2D::kClassID, "Soft.psd"), 0);
}

TEST_F(BuiltinResourcesTest, UnloadingDeletesTheLoadedOnesAndEmptiesTheList)
{
    WriteDefaultResources();
    m_Builtins.InitializeResources();
    Object* shader = m_Builtins.GetResource(TestShader::kClassID, "Internal-ErrorShader.shader");
    ASSERT_NE(shader, nullptr);
    // The ID is taken before unloading, because the shader pointer must not be followed
    // afterwards; the ID can still be asked for.
    const int shaderID = shader->GetInstanceID();
    m_Builtins.UnloadResources();
    EXPECT_EQ(FindLoadedObject(shaderID), nullptr);
    EXPECT_TRUE(m_Builtins.GetResources().empty());
}
}
