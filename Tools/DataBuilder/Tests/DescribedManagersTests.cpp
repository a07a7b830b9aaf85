// The managers line: six managers at consecutive local IDs, the build
// settings trying OpenGL ES 3 then 2, the quality settings starting at
// "Good"; with the built-in resource file, a
// ScriptMapper of its shaders by shader name and a ResourceManager of its
// fonts, materials and textures by the built-in table's names, both
// referring to it through an external reference; a manager the file
// describes replaces the line's; a built-in resource file that cannot be
// read is the line's error.
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Tools/DataBuilder/Tests/DescriptionTestSupport.h"
#include "Tools/EngineClasses/EngineClasses.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <tuple>

namespace describedmanagerstest
{
// A stored reference, read under the type name the file gives it.
struct Reference
{
    SInt32 fileID = 0;
    SInt64 pathID = 0;
    bool operator==(const Reference& other) const { return fileID == other.fileID && pathID == other.pathID; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
    }
};

struct MapperEntry
{
    Reference shader;
    std::string name;
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(shader, "first", "PPtr<Shader>");
        transfer.Transfer(name, "second");
    }
};

struct ShaderMap
{
    std::vector<MapperEntry> entries;
    static const char* GetTypeString() { return "NameToObjectMap"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(entries, "m_ObjectToName", "map");
    }
};

struct StoredMapper
{
    ShaderMap shaders;
    static const char* GetTypeString() { return "ScriptMapper"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(shaders, "m_Shaders");
    }
};

struct ResourceEntry
{
    std::string path;
    Reference object;
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "first");
        transfer.TransferWithTypeString(object, "second", "PPtr<Object>");
    }
};

struct StoredResources
{
    std::vector<ResourceEntry> entries;
    static const char* GetTypeString() { return "ResourceManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(entries, "m_Container", "map");
    }
};

// A built-in resource file of two shaders (one after a comment), the
// font's three objects and a mesh, and the engine's table of it (with a
// texture the file lacks).
struct ResourcesFolder : DescriptionTestFolder
{
    ResourcesFolder() : DescriptionTestFolder("described-managers")
    {
        const std::string text = "file resources\n"
                                 "object 10100 21 Material\n  string m_Name \"Font Material\"\nend\n"
                                 "object 10101 48 Shader\n  string m_Script \"Shader \\\"GUI/Text Shader\\\" { }\"\nend\n"
                                 "object 10102 128 Font\n  string m_Name \"Arial\"\nend\n"
                                 "object 10103 28 Texture2D\n  string m_Name \"Font Texture\"\nend\n"
                                 "object 10202 43 Mesh\n  string m_Name \"Cube\"\nend\n"
                                 "object 10770 48 Shader\n  string m_Script \"// the UI's\\nShader \\\"UI/Default\\\" { }\"\nend\n";
        std::vector<UInt8> bytes = BuildDescribed(text);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    DataBuildContext Context() const
    {
        DataBuildContext context;
        context.builtinResourcesFile = file.string();
        context.builtinResourceTable = {{"Arial.ttf", 21, 10100}, {"Font.shader", 48, 10101}, {"Arial.ttf", 128, 10102},
                                        {"Arial.ttf", 28, 10103}, {"Cube.fbx", 43, 10202},   {"Soft.psd", 28, 10001}};
        return context;
    }
    std::filesystem::path file = path / "kyvex default resources";
};

struct Built
{
    SerializedFile* file = new SerializedFile();
    explicit Built(const std::vector<UInt8>& bytes)
    {
        EXPECT_EQ(file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(bytes), 0), kSerializedFileOpened);
    }
    ~Built() { file->Release(); }
    template<class T>
    T Read(SInt64 localID, int classID, const char* className)
    {
        T value;
        TransferTargetFor<T> target(value, classID, className);
        file->ReadObjectData(localID, 0, false, nullptr, nullptr, target);
        return value;
    }
};

std::vector<UInt8> BuildMainData(const std::string& lines, const DataBuildContext& context, std::string& error)
{
    DataDescription description;
    std::vector<UInt8> bytes;
    if (!ParseDataDescription("file mainData\n" + lines, description, error) ||
        !BuildDescribedFile(description.files[0], bytes, error, context))
        bytes.clear();
    return bytes;
}
}
using namespace describedmanagerstest;

TEST(DescribedManagers, SixManagersTakeConsecutiveLocalIDs)
{
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription("file mainData\nmanagers 3\n", description, error)) << error;
    const std::vector<DescribedObject>& objects = description.files[0].objects;
    ASSERT_EQ(objects.size(), 6u);
    const UInt16 classes[] = {129, 13, 30, 47, 141, 300};
    for (size_t i = 0; i < objects.size(); ++i)
    {
        EXPECT_EQ(objects[i].localIdentifier, SInt64(3 + i));
        EXPECT_EQ(objects[i].classID, classes[i]);
        if (classes[i] != 141 && classes[i] != 47)
        {
            EXPECT_TRUE(objects[i].fields.empty());
        }
    }
    // The player starts at "Good", the fourth of the six default levels:
    // the two above it force anisotropic filtering and multisampling.
    ASSERT_EQ(objects[3].fields.size(), 1u);
    EXPECT_EQ(objects[3].fields[0].name, "m_CurrentQuality");
    EXPECT_EQ(objects[3].fields[0].type, "int");
    EXPECT_EQ(objects[3].fields[0].values, (std::vector<std::string>{"3"}));
    EXPECT_EQ(objects[3].fields[0].metaFlags, 0x800u);
    // The build settings try OpenGL ES 3, then OpenGL ES 2, and carry the
    // version the file is written as (content of the engine's default
    // version never hears OnApplicationFocus).
    ASSERT_EQ(objects[4].fields.size(), 2u);
    EXPECT_EQ(objects[4].fields[0].name, "m_GraphicsAPIs");
    EXPECT_EQ(objects[4].fields[0].values, (std::vector<std::string>{"11", "8"}));
    EXPECT_EQ(objects[4].fields[1].name, "m_Version");
    EXPECT_EQ(objects[4].fields[1].values, (std::vector<std::string>{kSerializedFileEngineVersion}));
    DataDescription older;
    ASSERT_TRUE(ParseDataDescription("file mainData engine-version \"4.6.9f1\"\nmanagers 1\n", older, error)) << error;
    EXPECT_EQ(older.files[0].objects[4].fields[1].values, (std::vector<std::string>{"4.6.9f1"}));
    struct Case
    {
        std::string text;
        std::string error;
    } cases[] = {
        {"object 5 1001 Probe\nend\nmanagers 1",
         "line 4: local ID 5 is used twice in file 'a': the managers line's BuildSettings (it takes local IDs 1 to 6) "
         "and the object of line 2: give the managers line another first ID or that line an ID outside them"},
        {"managers 1\nobject 2 1001 Probe\nend",
         "line 3: local ID 2 is used twice in file 'a': the managers line writes its InputManager there (it takes "
         "local IDs 1 to 6); give this one an ID of its own"},
        {"managers", "line 2: managers needs: the first of six local IDs"},
        {"managers 0", "line 2: managers needs: the first of six local IDs"},
    };
    for (const Case& c : cases)
    {
        DataDescription refused;
        EXPECT_FALSE(ParseDataDescription("file a\n" + c.text + "\n", refused, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(DescribedManagers, TheBuiltinShadersAndResourcesAreListedThroughAnExternalReference)
{
    ResourcesFolder folder;
    std::string error;
    const std::vector<UInt8> bytes =
        BuildMainData("external \"sharedassets0.assets\"\nmanagers 1\nobject 40 1001 Probe\nend\n", folder.Context(), error);
    ASSERT_FALSE(bytes.empty()) << error;
    Built built(bytes);
    const auto& externals = built.file->GetExternalReferences();
    ASSERT_EQ(externals.size(), 2u);
    EXPECT_EQ(externals[1].pathName, "library/kyvex default resources");
    // After the file's highest local ID, the mapper, then the resources.
    ASSERT_TRUE(built.file->HasObject(41) && built.file->HasObject(42));
    EXPECT_EQ(built.file->GetClassIDOf(41), 94);
    EXPECT_EQ(built.file->GetClassIDOf(42), 147);
    const StoredMapper mapper = built.Read<StoredMapper>(41, 94, "ScriptMapper");
    ASSERT_EQ(mapper.shaders.entries.size(), 2u);
    EXPECT_EQ(mapper.shaders.entries[0].name, "GUI/Text Shader");
    EXPECT_EQ(mapper.shaders.entries[0].shader, (Reference{2, 10101}));
    EXPECT_EQ(mapper.shaders.entries[1].name, "UI/Default");
    EXPECT_EQ(mapper.shaders.entries[1].shader, (Reference{2, 10770}));
    // The font first under its path, so that a load of any type finds it;
    // nothing the file lacks.
    const StoredResources resources = built.Read<StoredResources>(42, 147, "ResourceManager");
    std::vector<std::tuple<std::string, SInt32, SInt64>> entries;
    for (const ResourceEntry& entry : resources.entries)
        entries.push_back({entry.path, entry.object.fileID, entry.object.pathID});
    EXPECT_EQ(entries, (std::vector<std::tuple<std::string, SInt32, SInt64>>{
                           {"builtin/arial", 2, 10102}, {"builtin/arial", 2, 10100}, {"builtin/arial", 2, 10103}}));
}

// The file's own shader lines are listed too, by the names their texts
// give them, so that Shader.Find finds a shader of one's own without a
// ScriptMapper written by hand (which would have to list the built-in ones).
TEST(DescribedManagers, TheFilesOwnShadersAreListedByTheirNames)
{
    ResourcesFolder folder;
    std::ofstream(folder.path / "Mine.shader") << "// a tint\nShader \"Tests/Mine\" { SubShader { Pass { } } }\n";
    DataBuildContext context = folder.Context();
    context.descriptionFolder = folder.path.string();
    std::string error;
    const std::vector<UInt8> bytes = BuildMainData("managers 1\nshader 30 Mine Mine.shader\n", context, error);
    ASSERT_FALSE(bytes.empty()) << error;
    Built built(bytes);
    const StoredMapper mapper = built.Read<StoredMapper>(31, 94, "ScriptMapper");
    std::vector<std::pair<std::string, Reference>> entries;
    for (const MapperEntry& entry : mapper.shaders.entries)
        entries.push_back({entry.name, entry.shader});
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, Reference>>{
                           {"GUI/Text Shader", {1, 10101}}, {"UI/Default", {1, 10770}}, {"Tests/Mine", {0, 30}}}));
}

TEST(DescribedManagers, AManagerTheFileDescribesReplacesTheLines)
{
    ResourcesFolder folder;
    std::string error;
    const std::vector<UInt8> bytes = BuildMainData("managers 1\n"
                                                   "object 20 141 BuildSettings version 2\n  int[] m_GraphicsAPIs 8\nend\n"
                                                   "object 21 94 ScriptMapper\nend\n",
                                                   folder.Context(), error);
    ASSERT_FALSE(bytes.empty()) << error;
    Built built(bytes);
    EXPECT_FALSE(built.file->HasObject(5));  // the line's build settings
    std::vector<int> classes;
    for (const SerializedObjectEntry& entry : built.file->GetObjects())
        classes.push_back(entry.classID);
    EXPECT_EQ(std::count(classes.begin(), classes.end(), 141), 1);
    EXPECT_EQ(std::count(classes.begin(), classes.end(), 94), 1);
    EXPECT_EQ(std::count(classes.begin(), classes.end(), 147), 1);
    EXPECT_EQ(built.file->GetClassIDOf(22), 147);
}

TEST(DescribedManagers, ABuiltinResourceFileThatCannotBeReadIsTheLinesError)
{
    ResourcesFolder folder;
    DataBuildContext context = folder.Context();
    context.builtinResourcesFile = (folder.path / "missing").string();
    std::string error;
    EXPECT_TRUE(BuildMainData("object 9 1001 Probe\nend\nmanagers 1\n", context, error).empty());
    EXPECT_EQ(error, "line 4: managers: the built-in resource file '" + context.builtinResourcesFile +
                         "' cannot be read (the managers line's ScriptMapper and ResourceManager list what it holds)");
}

// A mistyped built-in ID (a mesh filter's cube 10203 for 10202) reads as null
// in the player as silently as a missing object of the file: the builder
// names a reference into the built-in resource file to an object it lacks,
// or to one of a class the field does not take, as a warning of its line.
// Without the built-in file at hand nothing is checked.
TEST(DescribedManagers, ReferencesIntoTheBuiltinResourcesAreChecked)
{
    ResourcesFolder folder;
    const struct Case
    {
        SInt64 mesh;            // the mesh filter's built-in ID
        bool withResources;     // the built-in resource file in the context
        std::string warning;
    } cases[] = {
        {10202, true, ""},
        {10203, true,
         "line 4: warning: object 7 (MeshFilter): field 'm_Mesh' refers to built-in resource 10203, which the "
         "built-in resource file does not have (it reads as null)"},
        {10100, true,
         "line 4: warning: object 7 (MeshFilter): field 'm_Mesh' refers to built-in resource 10100, of class Material, where it "
         "takes a Mesh (it reads as null)"},
        {10203, false, ""},
    };
    for (const Case& c : cases)
    {
        DataBuildContext context = folder.Context();
        if (!c.withResources)
            context.builtinResourcesFile.clear();
        context.findEngineClass = FindEngineClassLayout;
        std::vector<std::string> warnings;
        context.warnings = &warnings;
        DataDescription description;
        std::string error;
        ASSERT_TRUE(ParseDataDescription("file mainData\nexternal \"library/kyvex default resources\"\n"
                                         "object 7 33 MeshFilter\n  PPtr<Mesh> m_Mesh 1 " + std::to_string(c.mesh) +
                                             "\nend\n",
                                         description, error))
            << error;
        DescriptionTestFolder out("builtin-references");
        EXPECT_TRUE(BuildDataFolder(description, out.path.string(), error, context)) << error;
        EXPECT_EQ(warnings.empty() ? "" : warnings[0], c.warning) << c.mesh;
        EXPECT_LE(warnings.size(), 1u) << c.mesh;
    }
}
