/*
 * Runs short descriptions, written in place as text, through the parser and the builder, and
 * compares what comes out: file bytes, values read back through SerializedFile, error texts and
 * warnings. ParseDataDescription fills a DataDescription first; BuildDataFolder or
 * BuildDescribedFile then writes it, the folder tests into a DescriptionTestFolder. Bad syntax has
 * to fail in the parse, while broken links have to build and leave one warning in the context.
 * Expected messages carry line numbers counted from 1 in the text of the case, so a line added to
 * a shared prefix shifts the expectations built on it.
 */
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Tools/DataBuilder/DescribedValues.h"
#include "Tools/DataBuilder/Meshes/MeshFixtures.h"
#include "Tools/DataBuilder/Tests/DescriptionTestSupport.h"
#include "Tools/EngineClasses/CommandWriters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// Owns the opened file for one test: the destructor gives it up through Release(), also when an
// ASSERT_ returns from the test early.
struct Opened
{
    SerializedFile* file = new SerializedFile();
    ~Opened() { file->Release(); }
};
}

TEST(DataDescription, DescribedObjectMatchesTheSameObjectBuiltInCode)
{
    // Whole files are compared, so whatever the writer stores of field types, names, flags and
    // alignment has to agree, not only the values 5 and 1.
    std::vector<UInt8> described = BuildDescribed("file level0 version 15\n"
                                         "object 1 8 Behaviour\n"
                                         "  PPtr<GameObject> m_GameObject 0 5 flags 0x10041\n"
                                         "  UInt8 m_Enabled 1 flags 0x101\n"
                                         "  align\n"
                                         "end\n");
    TestBehaviour behaviour;
    // In the text the reference is the pair 0 5, file and local ID. For the files to be equal,
    // this instance ID has to be written as that same pair.
    behaviour.gameObject.instanceID = 5;
    behaviour.enabled = 1;
    SerializedFileWriter writer;
    writer.AddValue(1, 8, "Behaviour", behaviour);
    EXPECT_EQ(described, writer.Write());
}

TEST(DataDescription, EveryFieldKindReadsBack)
{
    std::vector<UInt8> bytes = BuildDescribed("# a comment\n"
                                     "file sharedassets0.assets version 9 big-endian\n"
                                     "object 4 1001 Everything\n"
                                     "  bool flag true\n"
                                     "  SInt8 tiny -5\n"
                                     "  UInt16 half 0x8001\n"
                                     "  align\n"
                                     "  int count -123456\n"
                                     "  UInt32 mask 0xDEADBEEF\n"
                                     "  float ratio 1.5\n"
                                     "  SInt64 big -4886718345\n"
                                     "  UInt64 huge 0xFEDCBA9876543210\n"
                                     "  double precise 3.25\n"
                                     "  string m_Name \"abcde\"\n"
                                     "  float[] values 1 2 3\n"
                                     "  string[] tags x yz \"\"\n"
                                     "  int[] items 0\n"
                                     "  PPtr<GameObject> target 0 42\n"
                                     "end\n");
    Opened opened;
    ASSERT_EQ(opened.file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(bytes), 0), kSerializedFileOpened);
    // The description asks for big-endian, so a little-endian machine has to swap; the comparison
    // at the end then covers the swapping of each field width too.
    EXPECT_TRUE(opened.file->IsSwapped());
    // The converters are set through free functions without a target, so they are shared state: in
    // place before the object is read and cleared right after it, ahead of the checks.
    RegisterBasicTypeConverters();
    TestEverything read;
    TransferTargetFor<TestEverything> target(read, 1001, "Everything");
    bool safeRead = false;
    opened.file->ReadObjectData(4, 1, true, nullptr, &safeRead, target);
    ClearBasicTypeConverters();
    // The described "items" is an int array where the code has structures: the
    // container takes the stored count, its elements keep their defaults, and
    // the safe reader fills every other field.
    EXPECT_TRUE(safeRead);
    TestEverything expected = TestEverything::Sample();
    expected.items.assign(1, TestItem());
    EXPECT_TRUE(read == expected);
}

// These texts fail in the parse, so nothing is built. The message starts with the line of the
// statement at fault, except for the two about a missing 'end', where the text runs out before one
// comes.
TEST(DataDescription, ErrorsNameTheirLine)
{
    struct Case
    {
        // The C++ escapes are resolved first: the file name main\0Data reaches the tokenizer as a
        // backslash and a 0, and only Tokenize makes a NUL byte of them, so the C string is not
        // cut short.
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"object 1 2 X\nend\n", "line 1: 'object' before any file line"},
        {"file a\nobject 1 2 X\n  int v\nend\n", "line 3: field 'v' of type int has the wrong number of values"},
        {"file a\nobject 1 2 X\n  int v 1.5\nend\n", "line 3: field 'v' has a value that is not a int"},
        {"file a\nobject 1 2 X\n  UInt8 v 256\nend\n", "line 3: field 'v' has a value that is not a UInt8"},
        {"file a\nobject 1 2 X\n  float v 1e39\nend\n", "line 3: field 'v' has a value that is not a float"},
        {"file a\nobject 1 2 X\n  double v 1e999\nend\n", "line 3: field 'v' has a value that is not a double"},
        {"file a\nobject 1 2 X\n  quaternion q 1\nend\n", "line 3: field 'q' has the unknown type quaternion: a record type is declared by a struct line before its first use"},
        {"file a\nobject 1 2 X\n  bool[] b 1 0\nend\n", "line 3: field 'b': write a bool array as UInt8[]"},
        {"file a\nobject 1 2 X\n  string s \"open\nend\n", "line 3: unterminated quoted text"},
        {"file a version 16\n", "line 1: unknown or incomplete file option 'version'"},
        {"file ../escape\n", "line 1: a file name is one plain name inside the output folder"},
        {"file a\nobject 1 2 X\n", "the last object has no 'end'"},
        {"file a\nfrobnicate\n", "line 2: unknown keyword 'frobnicate'"},
        {"file a\nobject 1 2 X\n  Vector3f p 1 2 3\nend\n", "line 3: field 'p' has the unknown type Vector3f: a record type is declared by a struct line before its first use"},
        {"struct V\n  float x 0\n", "struct 'V' has no 'end'"},
        {"struct V version 40000\nend\n", "line 1: version '40000' is out of range 1..32767"},
        {"file a\nobject 1 2 X version 0\nend\n", "line 2: version '0' is out of range 1..32767"},
        {"struct int\nend\n", "line 1: struct name 'int' is taken or not a plain type name"},
        {"struct V\nend\nstruct V\nend\n", "line 3: struct name 'V' is taken or not a plain type name"},
        {"struct P\n  int first 0\n  PPtr<Component> second 0 0\nend\nfile a\nobject 1 2 X\n  P[] c 4 0 2\nend\n",
         "line 7: field 'data' of type P expects '{' before '4'"},
        {"struct P\n  int first 0\n  PPtr<Component> second 0 0\nend\nfile a\nobject 1 2 X\n  P[] c { 4 0 }\nend\n",
         "line 7: field 'second' of type PPtr<Component> has the wrong number of values"},
        {"struct P\n  int first 0\n  PPtr<Component> second 0 0\nend\nfile a\nobject 1 2 X\n  P[] c { 4 0 2\nend\n",
         "line 7: field 'data' of type P expects '}' at the end of the line"},
        {"struct V\n  float x 0\nend\nfile a\nobject 1 2 X\n  V p 1 2\nend\n", "line 6: field 'p' of type V has too many values"},
        {"struct V\n  float x 0\n  float y 0\nend\nfile a\nobject 1 2 X\n  V p 1\nend\n",
         "line 7: field 'p' of type V has too few values: it takes one for each of x, y, in that order, or none for "
         "the struct's defaults"},
        {"struct V\n  float x 0\n  float y 0\nend\nfile a\nobject 1 2 X\n  V[] p { 1 2 } { 3 }\nend\n",
         "line 7: field 'data' of type V has too few values: it takes one for each of x, y, in that order"},
        {"file a\nobject 1 2 X\n  int v \\\n    1 2\nend\n", "line 3: field 'v' of type int has the wrong number of values"},
        {"file a\nobject 1 2 X\n  int{} m 1 2\nend\n", "line 3: field 'm': a map holds records of a declared struct"},
        {"struct P type\nend\n", "line 1: struct needs: name [version <n>] [type <stored type name>]"},
        {"file a\nobject 1 2 X\n  PPtr<Transform>[] c 0 1 0\nend\n",
         "line 3: field 'c' of type PPtr<Transform>[] has the wrong number of values"},
        {"file \"main\\0Data\"\n", "line 1: a file name is one plain name inside the output folder"},
        {"file a\nfile b\nfile a\n", "line 3: file 'a' is described twice"},
        {"file a\nobject 1 2 X\nend\nobject 1 3 Y\nend\n", "line 4: local ID 1 is used twice in file 'a'"},
        {"file a\nobject 1 2 X\n  set<int> s 1 2\nend\n", "line 3: field 's': a set holds records or references"},
        {"file a\nobject 1 2 X\n  int[][] rows 1 2\nend\n", "line 3: field 'data' of type int[] expects '[' before '1'"},
        {"file a\nobject 1 2 X\n  int[][] rows [ 1 [ 2 ] ]\nend\n", "line 3: field 'data' of type int[] expects ']' before '['"},
        {"file a\nobject 1 2 X\n  int[][] rows [ 1.5 ]\nend\n", "line 3: field 'data' has a value that is not a int"},
        {"file a\nnavmesh 20 L tiles 65x1 tileSize 8\n", "line 2: navmesh option tiles has a bad value (<W>x<H>, each 1..64)"},
        {"file a\nnavmesh 20 L tiles 2x2 tileSize -8\n", "line 2: navmesh option tileSize has a bad value (metres above 0)"},
        {"file a\nnavmesh 20 L tiles 2x2 grid 17\n", "line 2: navmesh option grid has a bad value (1..16 squares a side)"},
        {"file a\nnavmesh 20 L tiles 2x2 hole 1\n", "line 2: navmesh option hole has a bad value (a tile cell <x>,<z>)"},
        {"file a\nnavmesh 20 L tiles 3x3 tileSize 8 hole 3,1\n",
         "line 2: navmesh option hole has a bad value (cell 3,1 is not one of the tiles)"},
        {"file a\nnavmesh 20 L hole 0,-1 tiles 3x3 tileSize 8\n",
         "line 2: navmesh option hole has a bad value (cell 0,-1 is not one of the tiles)"},
    };
    for (const Case& c : cases)
    {
        // Each case has its own description and error, so nothing left by a refused text reaches
        // the next one.
        DataDescription description;
        std::string error;
        EXPECT_FALSE(ParseDataDescription(c.text, description, error)) << c.text;
        // The whole message is compared, so rewording an error in the parser means changing it
        // here as well.
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// A transform that is its own ancestor would make every walk up the
// hierarchy endless in the player: the folder is refused at the parent
// field that closes the loop, and a plain chain builds.
// "nan" and "inf" are values a description writes on purpose, to see what
// the engine makes of them; a finite number beyond a float's range is a
// typo, refused rather than read as an infinity.
TEST(DataDescription, FloatsTakeNaNAndInfinitiesButNotNumbersBeyondTheirRange)
{
    float value = 0;
    // NaN equals nothing, itself included, so isnan has to tell it.
    EXPECT_TRUE(ParseValue("nan", value) && std::isnan(value));
    EXPECT_TRUE(ParseValue("-inf", value) && std::isinf(value) && value < 0);
    // Just below the largest float. The literal needs its f: value holds the float nearest to
    // 3.4e38, which is not the double of that name.
    EXPECT_TRUE(ParseValue("3.4e38", value) && value == 3.4e38f);
    // The largest float as it prints (the unlimited force of a joint's drive).
    EXPECT_TRUE(ParseValue("3.4028235e38", value) && value == std::numeric_limits<float>::max());
    EXPECT_TRUE(ParseValue("-3.4028235e38", value) && value == -std::numeric_limits<float>::max());
    // This lies above 2^128, about 3.40282367e38, and would round to infinity. 3.4028235e38 is
    // also slightly above the largest float, but within half a step of it, so it rounds down and
    // is accepted.
    EXPECT_FALSE(ParseValue("3.4028237e38", value));
    EXPECT_FALSE(ParseValue("1e39", value));
    // The range is that of the target type: 1e39 is refused for a float but is an ordinary double,
    // whose limit is near 1.8e308.
    double wide = 0;
    EXPECT_TRUE(ParseValue("1e39", wide) && wide == 1e39);
}

// Links the player repairs or reads as null build, each named once with
// its line as a warning: a transform that is its own ancestor (whatever the
// loop's length), a reference to an object its file does not hold, or to a
// file the file has no external reference for, and an input axis's key name
// that no key has.
TEST(DataDescription, BrokenLinksBuildWithAWarningEach)
{
    const std::string objects = "file a\nobject 1 1 GameObject version 4\nend\nobject 2 4 Transform\n"
                                "  PPtr<GameObject> m_GameObject 0 1\n";
    const std::string axes = "struct InputAxis\n  string m_Name \"\"\n  string descriptiveName \"\"\n"
                             "  string descriptiveNegativeName \"\"\n  string negativeButton \"\"\n"
                             "  string positiveButton \"\"\n  string altNegativeButton \"\"\n"
                             "  string altPositiveButton \"\"\n  float gravity 0\n  float dead 0.001\n"
                             "  float sensitivity 0.1\n  bool snap 0\n  bool invert 0\n  align\n  int type 0\n"
                             "  int axis 0\n  int joyNum 0\nend\nfile mainData\nobject 20 13 InputManager version 2\n"
                             "  InputAxis[] m_Axes { \"Look X\" \"\" \"\" \"\" \"\" \"\" \"\" 0 0 0.5 0 0 1 0 0 } ";
    // An empty warning means that the case builds without one. m_Children 0 1 3 2 is two pairs,
    // and the second names external file 3 where the file has none. The loop of three transforms
    // is reported once, from object 5, the first described. In the build settings scene n, from 1
    // on, needs the file level<n - 1>: scene 1, "Arena", lacks level0, while scene 2, "Extra", has
    // level1 and is not reported.
    const struct
    {
        std::string text;
        const char* warning;
    } cases[] = {
        {axes + "{ \"Shoot\" \"\" \"\" \"\" \"mouse0\" \"\" \"\" 1000 0.001 1000 0 0 0 0 0 }\nend\n",
         "line 21: warning: input axis 'Shoot': positiveButton 'mouse0' is no key the player knows, so it never "
         "presses (key names are lower case with spaces: \"mouse 0\", \"left ctrl\", \"joystick button 0\", \"a\")"},
        {axes + "{ \"Move\" \"\" \"\" \"left\" \"joystick 2 button 19\" \"a\" \"left ctrl\" 3 0.001 3 0 0 0 0 0 }\nend\n",
         ""},
        {"file a\nobject 4 4 Transform\n  PPtr<Transform> m_Father 0 4\nend\n",
         "line 3: warning: transform 4 is its own ancestor (m_Father 4 -> 4)"},
        {"file a\nobject 5 224 RectTransform\n  PPtr<Transform> m_Father 0 6\nend\n"
         "object 6 224 RectTransform\n  PPtr<Transform> m_Father 0 7\nend\n"
         "object 7 4 Transform\n  PPtr<Transform> m_Father 0 5\nend\n",
         "line 3: warning: transform 5 is its own ancestor (m_Father 5 -> 6 -> 7 -> 5)"},
        {"file a\nobject 5 4 Transform\n  PPtr<Transform> m_Father 0 6\nend\n"
         "object 6 4 Transform\n  PPtr<Transform> m_Father 0 7\nend\nobject 7 4 Transform\nend\n",
         ""},
        {objects + "  PPtr<Transform> m_Father 0 9\nend\n",
         "line 6: warning: object 2 (Transform): field 'm_Father' refers to object 9, which file 'a' does not have "
         "(it reads as null)"},
        {objects + "  PPtr<Transform>[] m_Children 0 1 3 2\nend\n",
         "line 6: warning: object 2 (Transform): field 'm_Children' refers to file 3, but file 'a' has 0 external "
         "references (it reads as null)"},
        {objects + "  PPtr<Transform> m_Father 0 0\nend\n", ""},
        {"file mainData\nobject 1 141 BuildSettings version 2\n"
         "  string[] scenes \"Assets/Menu.kyvex\" \"Assets/Levels/Arena.kyvex\" \"Extra\"\nend\nfile level1\n",
         "line 3: warning: the build settings list scene 1 ('Arena'), but the description has no file level0 for it: "
         "loading it loads nothing"},
        {"file mainData\nobject 1 141 BuildSettings version 2\n  string[] scenes \"Assets/Menu.kyvex\" \"Arena\"\nend\n"
         "file level0\n",
         ""},
    };
    // One folder serves all the cases, so files of an earlier case may still lie in it while a
    // later one builds.
    DescriptionTestFolder folder("broken-links");
    for (const auto& c : cases)
    {
        DataDescription description;
        std::string error;
        std::vector<std::string> warnings;
        DataBuildContext context;
        // The context only points to the vector, which therefore has to live until the build is
        // done. No command writers are set, because plain objects are built without them.
        context.warnings = &warnings;
        ASSERT_TRUE(ParseDataDescription(c.text, description, error)) << error;
        EXPECT_TRUE(BuildDataFolder(description, folder.path.string(), error, context)) << c.text << error;
        // Without warnings the comparison is made with the empty text, so an unexpected warning
        // fails just as a missing one does. The count below keeps a loop from being reported once
        // for each of its members.
        EXPECT_EQ(warnings.empty() ? "" : warnings[0], c.warning) << c.text;
        EXPECT_LE(warnings.size(), 1u) << c.text;
    }
}

// A terrain's texture and prefab references, and its layers' alphamaps,
// are checked as the objects' are: what would leave the ground without a
// layer's colour, grass or trees, or all white, builds with a warning.
TEST(DataDescription, ATerrainsMissingPartsBuildWithAWarning)
{
    const std::string file = "file a\npixels 5 T solid 4 4\nobject 6 1 GameObject version 4\nend\nterrain 7 G flat 33 ";
    // Five layers are one more than a single alphamap covers: 5 / 4 rounded up makes 2, so one
    // alphamap 0 gives the warning and two do not.
    const std::string layers = "layer 5 8 8 layer 5 8 8 layer 5 8 8 layer 5 8 8 layer 5 8 8 ";
    const struct
    {
        std::string options;
        const char* warning;
    } cases[] = {
        {"layer 5 8 8 alphamap 0 grass 5 2 4 4 1 trees 6 2", ""},
        {"layer 9 8 8 alphamap 0", "line 5: warning: terrain 'G': layer texture 9, which file 'a' does not have (it reads as null)"},
        {"layer 5 8 8 alphamap 8", "line 5: warning: terrain 'G': alphamap 8, which file 'a' does not have (it reads as null)"},
        {"grass 6 2 4 4 1", "line 5: warning: terrain 'G': grass texture 6 is a GameObject, not a texture (it reads as null)"},
        {"trees 5 2", "line 5: warning: terrain 'G': tree prefab 5 is a Texture2D, not a game object (it reads as null)"},
        {layers + "alphamap 0",
         "line 5: warning: terrain 'G': 5 layers take 2 alphamaps (one for each four layers, 0 for one the terrain "
         "makes), but only 1 is given: the player leaves the splat maps empty and the ground white"},
        {layers + "alphamap 0 alphamap 0", ""},
        {"broken alphamaps", ""},
    };
    DescriptionTestFolder folder("terrain-links");
    for (const auto& c : cases)
    {
        DataDescription description;
        std::string error;
        std::vector<std::string> warnings;
        DataBuildContext context;
        // The generated picture of the pixels line is made by a writer that the context has to
        // bring; without it the line would be an error and the build would fail.
        SetCommandWriters(context);
        context.warnings = &warnings;
        ASSERT_TRUE(ParseDataDescription(file + c.options + "\n", description, error)) << error;
        EXPECT_TRUE(BuildDataFolder(description, folder.path.string(), error, context)) << c.options << error;
        EXPECT_EQ(warnings.empty() ? "" : warnings[0], c.warning) << c.options;
        EXPECT_LE(warnings.size(), 1u) << c.options;
    }
}

// A folder is written whole or not at all: when a later file of the
// description fails, the files of an earlier build stay as they were and
// none of the new ones is put beside them.
TEST(DataDescription, AFailedBuildLeavesTheFolderAsItWas)
{
    DescriptionTestFolder folder("failed-build");
    const std::string good = "file a\nobject 1 1 GameObject version 4\n  string m_Name \"Old\"\nend\n"
                             "file b\nobject 1 1 GameObject version 4\nend\n";
    // File a is valid here and carries a new name, so a builder that put its files in place one by
    // one would already have replaced the old a when file b fails on its picture.
    const std::string bad = "file a\nobject 1 1 GameObject version 4\n  string m_Name \"New\"\nend\n"
                            "file b\ntexture 5 T Missing.png\n";
    // Binary mode keeps the bytes as they are on disk. A file that does not open gives an empty
    // string, which is why the bytes of the first build are checked not to be empty before they
    // serve as the reference.
    const auto bytesOf = [&](const char* name) {
        std::ifstream in(folder.path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    DataDescription description;
    std::string error;
    DataBuildContext context;
    SetCommandWriters(context);
    // The picture is looked for in the test folder, which has no such file. With the writers set
    // as well, the second build gets as far as the picture and fails there.
    context.descriptionFolder = folder.path.string();
    ASSERT_TRUE(ParseDataDescription(good, description, error)) << error;
    ASSERT_TRUE(BuildDataFolder(description, folder.path.string(), error, context)) << error;
    const std::string before = bytesOf("a");
    ASSERT_FALSE(before.empty());

    // Starts again from an empty description, so that nothing of the first text can be built along
    // with the second.
    description = DataDescription();
    ASSERT_TRUE(ParseDataDescription(bad, description, error)) << error;
    EXPECT_FALSE(BuildDataFolder(description, folder.path.string(), error, context));
    // The error has to name the picture: a build that failed early for another reason would leave
    // the folder unchanged too, and the checks below would prove nothing.
    EXPECT_NE(error.find("Missing.png"), std::string::npos) << error;
    EXPECT_EQ(bytesOf("a"), before);
    // Counts what lies in the folder, since a temporary file left beside a and b would not show in
    // the comparison of bytes.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path))
        ++entries;
    EXPECT_EQ(entries, 2u); // a and b of the first build, no partial files
}

// Struct L0 of `fieldsPerLevel` floats, then L1 .. L<levels - 1>, each
// holding that many records of the level below, and an object of the last.
std::string NestedRecords(int levels, int fieldsPerLevel)
{
    // Each struct takes fieldsPerLevel + 2 lines, which the expected line numbers below are
    // computed from. NestedRecords(2, 1) gives struct L0 with "float f0 1", struct L1 with "L0 f0"
    // and an object with "L1 value". A record field without values takes its struct's defaults, so
    // nothing more has to be written however deep the nesting goes.
    std::string text;
    for (int level = 0; level < levels; ++level)
    {
        text += "struct L" + std::to_string(level) + "\n";
        for (int field = 0; field < fieldsPerLevel; ++field)
        {
            text += level == 0 ? "  float f" + std::to_string(field) + " 1\n"
                               : "  L" + std::to_string(level - 1) + " f" + std::to_string(field) + "\n";
        }
        text += "end\n";
    }
    // The last struct is L<levels - 1>, so levels has to be at least 1.
    return text + "file a\nobject 1 2 X\n  L" + std::to_string(levels - 1) + " value\nend\n";
}

TEST(DataDescription, NestedRecordsAreBoundedInDepthAndSize)
{
    struct Case
    {
        int levels;
        int fieldsPerLevel;
        std::string error;  // empty: parses and builds
    };
    const int linesPerLevel2 = 4;  // struct line, two fields, end
    const Case cases[] = {
        {63, 1, ""},  // with the object, 64 levels
        {2000, 1, "line 194: field 'f0': records nest deeper than 64 levels"},  // level 64's field
        {12, 2, ""},
        {22, 2, "line " + std::to_string(19 * linesPerLevel2 + 3) +
                    ": field 'f1': the fields expand to more than 1048576 values"},  // level 19's second field
    };
    for (const Case& c : cases)
    {
        DataDescription description;
        std::string error;
        // The limits have to act while the structs are being read: 22 levels of two fields,
        // expanded in full, would be 2^22 floats, over four million.
        const bool parsed = ParseDataDescription(NestedRecords(c.levels, c.fieldsPerLevel), description, error);
        // This settles both outcomes: a text that parses has to leave the error empty, and a
        // refused one has to fail for the expected reason. Only the first kind goes on to be
        // built.
        EXPECT_EQ(error, c.error) << c.levels;
        if (!parsed)
            continue;
        std::vector<UInt8> bytes;
        // Twelve levels of two fields expand to 2^12 = 4096 floats or 16384 bytes, and the size
        // has to exceed 4 << 11 = 8192, half of that. The chain of 63 levels holds a single float
        // of 4 bytes.
        ASSERT_TRUE(BuildDescribedFile(description.files[0], bytes, error)) << error;
        // The object's values: every float of the expanded record.
        EXPECT_GT(bytes.size(), size_t(c.fieldsPerLevel == 1 ? 4 : 4 << 11)) << c.levels;
    }
}

TEST(DataDescription, FuzzSeedsAreValidFiles)
{
    // The checks below rely on the order of the seeds: 0 to 6 are plain described files, 7 and 8
    // those with a mixer, and the mesh files follow from 9. A seed added before the mesh files
    // moves these bounds and the count.
    std::vector<std::vector<UInt8>> seeds = MakeFuzzSeedFiles();
    // Seven described files, two with an audio mixer (both byte orders), then the mesh files.
    EXPECT_EQ(seeds.size(), 9u + MakeMeshSeedFiles().size());
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        Opened opened;
        // Opening is asked of each seed, whatever its version; of the first seven, those below
        // version 11 are checked no further.
        EXPECT_EQ(opened.file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(seeds[i]), 0), kSerializedFileOpened);
        if (i >= 9)
        {
            EXPECT_EQ(opened.file->GetClassIDOf(kMeshFixtureLocalID), 43);
        }
        else if (i >= 7)
        {
            EXPECT_EQ(opened.file->GetClassIDOf(3), 240);
        }
        // The script component refers to the built-in resources' script 12000
        // (old versions keep 32-bit path IDs, which these seeds do not write).
        else if (opened.file->GetVersion() >= 11)
        {
            EXPECT_EQ(opened.file->GetClassIDOf(2), 218);
        }
    }
}

// Trees placed one by one keep their prototype index as given (even outside
// the prototypes), a width scale of 0, and the height scale and tint that
// may follow (else 1 and white); a negative scale or a short option is the
// line's error.
TEST(DataDescription, TerrainTreesOneByOne)
{
    // Nothing in this file has the ID 5. References are looked up when the folder is built, and
    // this test only parses, so the missing prefab does not matter.
    const std::string terrain = "file a\nterrain 1 T flat 33 trees 5 0 trees 5 2 ";
    DataDescription description;
    std::string error;
    // The values that may be left out end at the next keyword: "tree 0 0.1 0.2 2 3" stops before
    // the following tree, and the last one takes all nine of its values and leaves seed 7 to be
    // read as an option. The order is prototype, x, z, width scale, height scale and then the four
    // parts of the tint.
    ASSERT_TRUE(ParseDataDescription(terrain + "tree -1 0.25 0.5 1 tree 3 0.5 0.75 0 tree 0 0.1 0.2 2 3 "
                                                "tree 0 0.3 0.4 1 0.5 10 20 30 40 seed 7\n",
                                     description, error))
        << error;
    const DescribedTerrain& parsed = description.files[0].terrains[0];
    // Each trees option keeps its own entry, even with a count of 0 and the same prefab. The tree
    // options go to singleTrees and do not add to this list.
    ASSERT_EQ(parsed.trees.size(), 2u);
    EXPECT_EQ(parsed.trees[0].count, 0);
    ASSERT_EQ(parsed.singleTrees.size(), 4u);
    EXPECT_EQ(parsed.singleTrees[0].prototype, -1);
    EXPECT_FLOAT_EQ(parsed.singleTrees[0].x, 0.25f);
    EXPECT_FLOAT_EQ(parsed.singleTrees[0].z, 0.5f);
    EXPECT_EQ(parsed.singleTrees[1].prototype, 3);
    EXPECT_EQ(parsed.singleTrees[1].widthScale, 0.0f);
    EXPECT_EQ(parsed.singleTrees[1].heightScale, 1.0f);
    EXPECT_EQ(parsed.singleTrees[1].colour, (std::array<UInt8, 4>{255, 255, 255, 255}));
    EXPECT_EQ(parsed.singleTrees[2].widthScale, 2.0f);
    EXPECT_EQ(parsed.singleTrees[2].heightScale, 3.0f);
    EXPECT_EQ(parsed.singleTrees[2].colour, (std::array<UInt8, 4>{255, 255, 255, 255}));
    EXPECT_EQ(parsed.singleTrees[3].heightScale, 0.5f);
    EXPECT_EQ(parsed.singleTrees[3].colour, (std::array<UInt8, 4>{10, 20, 30, 40}));
    EXPECT_EQ(parsed.seed, 7);
    // One fault in each: a negative width scale, no width scale at all, a negative height scale,
    // three of the four tint values, and a tint value of 256, one above the range.
    for (const char* bad : {"tree 0 0.5 0.5 -1\n", "tree 0 0.5 0.5\n", "tree 0 0.5 0.5 1 -2\n",
                            "tree 0 0.5 0.5 1 2 10 20 30\n", "tree 0 0.5 0.5 1 2 10 20 30 256\n"})
    {
        DataDescription refused;
        EXPECT_FALSE(ParseDataDescription(terrain + bad, refused, error)) << bad;
        EXPECT_NE(error.find("line 2: terrain option tree has a bad value (<prototype> <x> <z> <width scale> "
                             "[<height scale> [<r> <g> <b> <a>]], scales 0 or more, tint 0..255)"),
                  std::string::npos)
            << bad << ": " << error;
    }
    // A bad value's error says what the option takes.
    for (const auto& [bad, form] : std::vector<std::pair<std::string, std::string>>{
             {"grass 4 3 16 8 2\n", "grass has a bad value (<texture> <render mode 0..2> <patches 1..256> "
                                    "<samples 1..64> <objects 0..255>, every grass of a terrain on the same patches "
                                    "and samples)"},
             {"height 2\n", "height has a bad value (a fraction of the height scale, 0..1)"},
             {"trees 4 300\n", "trees has a bad value (<prefab> <n>, n 0..256)"}})
    {
        // Each text breaks one range: grass has render mode 3 where 0 to 2 are allowed, height is
        // 2 where 1 is the most, and trees asks for 300 where 256 is the most.
        DataDescription refused;
        EXPECT_FALSE(ParseDataDescription("file a\nterrain 1 T flat 33 " + bad, refused, error)) << bad;
        EXPECT_NE(error.find("line 2: terrain option " + form), std::string::npos) << bad << ": " << error;
    }
}
