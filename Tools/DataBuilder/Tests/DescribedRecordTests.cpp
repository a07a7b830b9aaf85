// Records, arrays of records and arrays of references in a description give
// the same type trees and bytes as the engine's own shapes transferred in code:
// a game object's component list, a transform's rotation, position, scale and
// children, and a settings object holding an array of versioned records.
#include "Runtime/Foundation/Hash/Hash128.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Tools/DataBuilder/Tests/DescriptionTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A reference typed by its class, written as PPtr<T> writes it.
struct ComponentClass { static constexpr const char* kType = "PPtr<Component>"; };
// The string goes into the type tree, so it must be spelled just as the description spells the
// field's type.
struct GameObjectClass { static constexpr const char* kType = "PPtr<GameObject>"; };
struct TransformClass { static constexpr const char* kType = "PPtr<Transform>"; };
struct MonoScriptClass { static constexpr const char* kType = "PPtr<MonoScript>"; };
// The class parameter only picks the type name; the data is the same single ID for all of them. It
// gives each kind of reference its own C++ type, and so its own SerializeTraits.
template<class Class>
struct CodeReference
{
    SInt32 instanceID = 0; // the writer without a mapping stores {0, instance ID}
};
}

// A specialisation has to stand in a namespace that encloses its template, so the unnamed
// namespace is closed before this and opened again after it.
template<class Class>
struct SerializeTraits<CodeReference<Class>>
{
    static const char* GetTypeString() { return Class::kType; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignAfterTransfer = false;
    static constexpr bool kMightContainPPtr = true;
    // Passes the ID on as reference data and not as a plain integer, which makes it two values in
    // the file. Instance ID 2 thus matches `0 2` in a description.
    template<class TransferFunction>
    static void Transfer(CodeReference<Class>& data, TransferFunction& transfer) { transfer.TransferPPtrData(data.instanceID); }
};

namespace
{
// Has the shape of the `pair` struct in kStructs: the type name, the member names and their order
// must all agree, as they are part of the tree that is compared.
struct CodeComponentEntry
{
    SInt32 classID = 0;
    CodeReference<ComponentClass> component;
    static const char* GetTypeString() { return "pair"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(classID, "first");
        transfer.Transfer(component, "second");
    }
};

// The order of the Transfer calls sets the order of the fields in both the type tree and the
// bytes, so it has to follow the order of the lines in the description, not that of the members
// here.
struct CodeGameObject
{
    std::vector<CodeComponentEntry> components;
    UInt32 layer = 0;
    std::string name;
    UInt16 tag = 0;
    bool active = false;
    static const char* GetTypeString() { return "GameObject"; }
    template<class T> void Transfer(T& transfer)
    {
        // The counterpart of `version 4` on the object's line. The flags passed below likewise
        // match the `flags` at the end of a field's line.
        transfer.SetVersion(4);
        transfer.Transfer(components, "m_Component", 0x10041);
        transfer.Transfer(layer, "m_Layer");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(tag, "m_Tag");
        transfer.Transfer(active, "m_IsActive");
    }
};

struct CodeTransform
{
    CodeReference<GameObjectClass> gameObject;
    Quaternionf rotation;
    Vector3f position;
    // Differs from the description's Vector3f, whose fields default to 0. A test that leaves the
    // scale's values out of the text has to set zeros here.
    Vector3f scale{1, 1, 1};
    std::vector<CodeReference<TransformClass>> children;
    CodeReference<TransformClass> father;
    static const char* GetTypeString() { return "Transform"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject", 0x10041);
        transfer.Transfer(rotation, "m_LocalRotation");
        transfer.Transfer(position, "m_LocalPosition");
        transfer.Transfer(scale, "m_LocalScale");
        transfer.Transfer(children, "m_Children", 0x10041);
        transfer.Transfer(father, "m_Father");
    }
};

// Member order matters as well as transfer order, since the versioned-array test fills this struct
// from a braced list.
struct CodeQualityLevel
{
    std::string name;
    SInt32 pixelLightCount = 0;
    Vector3f cascadeSplit;
    bool softParticles = false;
    bool softVegetation = false;
    float lodBias = 1;
    static const char* GetTypeString() { return "QualitySetting"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(name, "name");
        transfer.Transfer(pixelLightCount, "pixelLightCount", 0x800);
        transfer.Transfer(cascadeSplit, "shadowCascade4Split", 0x800);
        transfer.Transfer(softParticles, "softParticles", 0x800);
        transfer.Transfer(softVegetation, "softVegetation", 0x801);
        // Stands for the `align` line in kStructs. It pads after the two one-byte bools, so
        // lodBias would sit at another offset if either side left it out.
        transfer.Align();
        transfer.Transfer(lodBias, "lodBias", 0x800);
    }
};

// The settings object has its own version, 5, apart from the version 2 that each of its records
// carries.
struct CodeQualitySettings
{
    SInt32 current = 0;
    std::vector<CodeQualityLevel> levels;
    static const char* GetTypeString() { return "QualitySettings"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(5);
        transfer.Transfer(current, "m_CurrentQuality", 0x800);
        transfer.Transfer(levels, "m_QualitySettings", 0x800);
    }
};

// Record declarations put before every description in this file. Each default is used when a field
// of that record type is given without values, as `Quaternionf m_LocalRotation` is below, where w
// becomes 1. Flags and versions belong to the declaration, so the objects need not repeat them for
// the records' inner fields.
const char* const kStructs = "struct Vector3f\n"
                             "  float x 0\n"
                             "  float y 0\n"
                             "  float z 0\n"
                             "end\n"
                             "struct Quaternionf\n"
                             "  float x 0\n"
                             "  float y 0\n"
                             "  float z 0\n"
                             "  float w 1\n"
                             "end\n"
                             "struct pair\n"
                             "  int first 0\n"
                             "  PPtr<Component> second 0 0\n"
                             "end\n"
                             "struct QualitySetting version 2\n"
                             "  string name \"\"\n"
                             "  int pixelLightCount 0 flags 0x800\n"
                             "  Vector3f shadowCascade4Split flags 0x800\n"
                             "  bool softParticles 0 flags 0x800\n"
                             "  bool softVegetation 0 flags 0x801\n"
                             "  align\n"
                             "  float lodBias 1 flags 0x800\n"
                             "end\n";

SerializedFileWriteOptions Options(bool bigEndian)
{
    SerializedFileWriteOptions options;
    // Must be the same order as the description's file line names, or every number of more than
    // one byte would differ.
    options.bigEndian = bigEndian;
    return options;
}

// Builds objects both ways in each byte order and expects identical files
// (the type trees are part of the file's bytes).
template<class AddInCode>
void ExpectSameFileBothWays(const std::string& objects, AddInCode addInCode)
{
    for (bool bigEndian : {false, true})
    {
        std::string header = bigEndian ? "file level0 big-endian\n" : "file level0\n";
        // A new writer for each byte order, because the objects are added to it and the order is
        // fixed when it is made.
        SerializedFileWriter writer(Options(bigEndian));
        addInCode(writer);
        // The records come first, then the file line, then the objects. The whole output is
        // compared, so a wrong name, flag or version fails here just as a wrong value does.
        EXPECT_EQ(BuildDescribed(kStructs + header + objects), writer.Write()) << (bigEndian ? "big-endian" : "little-endian");
    }
}
}

TEST(DescribedRecords, GameObjectWithItsComponentListMatchesCode)
{
    // A component is written `{ 4 0 2 }`: first is 4, and second takes two values, file 0 and ID
    // 2. The second object's list has flags but no records, which gives an empty array.
    ExpectSameFileBothWays("object 1 1 GameObject version 4\n"
                           "  pair[] m_Component { 4 0 2 } { 114 0 3 } flags 0x10041\n"
                           "  UInt32 m_Layer 8\n"
                           "  string m_Name \"Palm tree\"\n"
                           "  UInt16 m_Tag 20000\n"
                           "  bool m_IsActive 1\n"
                           "end\n"
                           "object 4 1 GameObject version 4\n"
                           "  pair[] m_Component flags 0x10041\n"
                           "  UInt32 m_Layer 0\n"
                           "  string m_Name \"\"\n"
                           "  UInt16 m_Tag 0\n"
                           "  bool m_IsActive 0\n"
                           "end\n",
                           [](SerializedFileWriter& writer) {
                               CodeGameObject palm;
                               palm.components = {{4, {2}}, {114, {3}}};
                               palm.layer = 8;
                               palm.name = "Palm tree";
                               palm.tag = 20000;
                               palm.active = true;
                               writer.AddValue(1, 1, "GameObject", palm);
                               // Left at its defaults, which are the zeros, the empty name and the
                               // 0 for m_IsActive that the text spells out.
                               CodeGameObject empty;
                               writer.AddValue(4, 1, "GameObject", empty);
                           });
}

TEST(DescribedRecords, TransformWithRecordsAndChildrenMatchesCode)
{
    // Covers three ways to give a record: all of its values, none of them, and, for the children,
    // a flat run of pairs in which `0 5 0 7` is two references. Numbers may have exponents: 1e3 is
    // 1000.
    ExpectSameFileBothWays("object 2 4 Transform\n"
                           "  PPtr<GameObject> m_GameObject 0 1 flags 0x10041\n"
                           "  Quaternionf m_LocalRotation 0 0.5 0 0.8660254\n"
                           "  Vector3f m_LocalPosition 2 -0.25 1e3\n"
                           "  Vector3f m_LocalScale\n" // the struct's defaults
                           "  PPtr<Transform>[] m_Children 0 5 0 7 flags 0x10041\n"
                           "  PPtr<Transform> m_Father 0 0\n"
                           "end\n"
                           "object 5 4 Transform\n"
                           "  PPtr<GameObject> m_GameObject 0 6 flags 0x10041\n"
                           "  Quaternionf m_LocalRotation\n"
                           "  Vector3f m_LocalPosition 0 4 0\n"
                           "  Vector3f m_LocalScale 1 1 1\n"
                           "  PPtr<Transform>[] m_Children flags 0x10041\n"
                           "  PPtr<Transform> m_Father 0 2\n"
                           "end\n",
                           [](SerializedFileWriter& writer) {
                               CodeTransform root;
                               root.gameObject.instanceID = 1;
                               root.rotation = Quaternionf(0, 0.5f, 0, 0.8660254f);
                               root.position = Vector3f(2, -0.25f, 1000);
                               // The text gives m_LocalScale no values, so it takes the zeros of
                               // the Vector3f struct, and this struct's own ones have to be
                               // overwritten.
                               root.scale = Vector3f(0, 0, 0);
                               root.children = {{5}, {7}};
                               writer.AddValue(2, 4, "Transform", root);
                               // The rotation is not set here, and the text leaves it bare, so
                               // Quaternionf's own default has to equal the 0 0 0 1 declared in
                               // kStructs.
                               CodeTransform leaf;
                               leaf.gameObject.instanceID = 6;
                               leaf.position = Vector3f(0, 4, 0);
                               leaf.father.instanceID = 2;
                               writer.AddValue(5, 4, "Transform", leaf);
                           });
}

TEST(DescribedRecords, VersionedRecordArrayMatchesCode)
{
    // A record's values follow its struct's fields, with inner records in braces of their own and
    // nothing written for `align`. In the first, `0 1 0.5` is softParticles, softVegetation and
    // lodBias. The second is named "{": a brace in quotes is text and does not open a record.
    ExpectSameFileBothWays("object 3 47 QualitySettings version 5\n"
                           "  int m_CurrentQuality 1 flags 0x800\n"
                           "  QualitySetting[] m_QualitySettings \\\n" // continued on the next lines
                           "    { \"Fast\" 0 { 0.1 0.2 0.3 } 0 1 0.5 } \\\n"
                           "    { \"{\" 2 { 0 0 0 } 1 0 2 } flags 0x800\n"
                           "end\n"
                           "object 9 47 QualitySettings version 5\n"
                           "  int m_CurrentQuality 0 flags 0x800\n"
                           "  QualitySetting[] m_QualitySettings flags 0x800\n"
                           "end\n",
                           [](SerializedFileWriter& writer) {
                               CodeQualitySettings settings;
                               settings.current = 1;
                               settings.levels.resize(2);
                               settings.levels[0] = {"Fast", 0, Vector3f(0.1f, 0.2f, 0.3f), false, true, 0.5f};
                               settings.levels[1] = {"{", 2, Vector3f(0, 0, 0), true, false, 2};
                               writer.AddValue(3, 47, "QualitySettings", settings);
                               CodeQualitySettings none;
                               writer.AddValue(9, 47, "QualitySettings", none);
                           });
}

namespace
{
// Must match the `Bag` struct that the next test declares in its own text; kStructs has no such
// record.
struct CodeBag
{
    std::string name;
    std::vector<SInt32> weights;
    static const char* GetTypeString() { return "Bag"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(weights, "weights");
    }
};

// Holds the same record once alone and once in an array, so a bare field's defaults and values
// given in braces are both covered.
struct CodeHold
{
    CodeBag spare;
    std::vector<CodeBag> bags;
    static const char* GetTypeString() { return "Hold"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(spare, "spare");
        transfer.Transfer(bags, "bags");
    }
};
}

TEST(DescribedRecords, RecordsHoldingArraysMatchCode)
{
    // The helper puts its file line before this text, so the struct is declared inside the file,
    // ahead of the object that uses it. In a record's braces an array needs its own brackets,
    // which show where it ends: `[ ]` is an empty one, while "]" in quotes is a name.
    ExpectSameFileBothWays("struct Bag\n"
                           "  string m_Name \"spare\"\n"
                           "  int[] weights\n"
                           "end\n"
                           "object 1 1001 Hold\n"
                           "  Bag spare\n"
                           "  Bag[] bags { \"a\" [ 1 2 3 ] } { \"]\" [ ] }\n"
                           "end\n",
                           [](SerializedFileWriter& writer) {
                               CodeHold hold;
                               // The text gives `Bag spare` no values, so it takes the struct's
                               // default name and an empty list.
                               hold.spare.name = "spare";
                               hold.bags = {{"a", {1, 2, 3}}, {"]", {}}};
                               writer.AddValue(1, 1001, "Hold", hold);
                           });
}

namespace
{
struct CodePoint
{
    float x = 0, y = 0;
    static const char* GetTypeString() { return "Vector2f"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

// A record with a single array field, which adds a level to the type tree between m_Points and the
// paths. Dropping it would leave the values alike but change the tree.
struct CodePaths
{
    std::vector<std::vector<CodePoint>> paths;
    static const char* GetTypeString() { return "Polygon2D"; }
    template<class T> void Transfer(T& transfer) { transfer.Transfer(paths, "m_Paths"); }
};

struct CodeOutline
{
    CodePaths points;
    // The same nesting with plain integers and no record around it, for the form without outer
    // brackets.
    std::vector<std::vector<SInt32>> rows;
    static const char* GetTypeString() { return "Outline"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(points, "m_Points");
        transfer.Transfer(rows, "rows");
    }
};
}

// A 2D polygon's paths are arrays of arrays of points: each path in [ ],
// nested in its record's [ ] or bare at the top of the line.
TEST(DescribedRecords, ArraysOfArraysMatchCode)
{
    // In m_Points the outer brackets hold the record's array, each inner pair is a path and each
    // brace a point. `rows` is itself a field of the object, so its two rows stand side by side
    // with no outer brackets.
    ExpectSameFileBothWays("struct Vector2f\n"
                           "  float x 0\n"
                           "  float y 0\n"
                           "end\n"
                           "struct Polygon2D\n"
                           "  Vector2f[][] m_Paths\n"
                           "end\n"
                           "object 1 1003 Outline\n"
                           "  Polygon2D m_Points [ [ { -1 0 } { 1 0 } { 0 1.5 } ] [ ] ]\n"
                           "  int[][] rows [ 1 2 3 ] [ 4 ]\n"
                           "end\n"
                           "object 2 1003 Outline\n"
                           "  Polygon2D m_Points\n"
                           "  int[][] rows\n"
                           "end\n",
                           [](SerializedFileWriter& writer) {
                               CodeOutline triangle;
                               // The second path is there but has no points, which is not the same
                               // as having one path: the outer count is 2.
                               triangle.points.paths = {{{-1, 0}, {1, 0}, {0, 1.5f}}, {}};
                               triangle.rows = {{1, 2, 3}, {4}};
                               writer.AddValue(1, 1003, "Outline", triangle);
                               CodeOutline empty;
                               writer.AddValue(2, 1003, "Outline", empty);
                           });
}

namespace
{
// A std::map goes through its keys in rising order, so the description has to list its entries
// that way too, -2 before 4.
struct CodeHashes
{
    std::map<SInt32, Hash128> byClass;
    static const char* GetTypeString() { return "Hashes"; }
    template<class T> void Transfer(T& transfer) { transfer.Transfer(byClass, "byClass"); }
};
}

TEST(DescribedRecords, MapsOfRecordsStoredUnderAnotherTypeNameMatchCode)
{
    std::string hashStruct = "struct Hash128\n";
    // Makes one field for each byte, named bytes[0] to bytes[15], so a hash in the text is a
    // record of 16 numbers.
    for (int i = 0; i < 16; ++i)
        hashStruct += "  UInt8 bytes[" + std::to_string(i) + "] 0\n";
    hashStruct += "end\n";
    // `type pair` stores the record under the name pair, while the description knows it as
    // ClassHash. The name `pair` is already taken in kStructs by a record with another second
    // field. The braces in `ClassHash{}` mark a map, and each entry is a key followed by its
    // value.
    ExpectSameFileBothWays(hashStruct +
                               "struct ClassHash type pair\n"
                               "  int first 0\n"
                               "  Hash128 second\n"
                               "end\n"
                               "object 1 141 Hashes\n"
                               "  ClassHash{} byClass { -2 { 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 9 } } \\\n"
                               "    { 4 { 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 } }\n"
                               "end\n",
                           [](SerializedFileWriter& writer) {
                               CodeHashes hashes;
                               // Indexing creates the entry. Only bytes 0 and 15 are set, the
                               // first and last of the 16 in the text, so a shifted or reversed
                               // order would show.
                               hashes.byClass[-2].bytes()[0] = 1;
                               hashes.byClass[-2].bytes()[15] = 9;
                               // The entry must be made even though its hash is all zeros, or the
                               // map would hold one pair and not two.
                               hashes.byClass[4] = Hash128();
                               writer.AddValue(1, 141, "Hashes", hashes);
                           });
}

namespace
{
// The scripting manager's script list: a set of references.
struct CodeScriptList
{
    std::vector<CodeReference<MonoScriptClass>> scripts;
    std::vector<std::string> assemblies;
    static const char* GetTypeString() { return "MonoManager"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(2);
        // A vector written under the type name `set`, to match `set<...>` in the text. It keeps
        // its own order, so the references come out as listed.
        transfer.TransferWithTypeString(scripts, "m_Scripts", "set");
        transfer.Transfer(assemblies, "m_AssemblyNames");
    }
};
}

TEST(DescribedRecords, SetOfReferencesMatchesCode)
{
    // Like an array of references, the set takes pairs: `0 2 0 3` is two scripts, IDs 2 and 3,
    // both in file 0. The names after it are an ordinary string array.
    ExpectSameFileBothWays("object 1 116 MonoManager version 2\n"
                           "  set<PPtr<MonoScript>> m_Scripts 0 2 0 3\n"
                           "  string[] m_AssemblyNames \"KyvexEngine.dll\"\n"
                           "end\n",
                           [](SerializedFileWriter& writer) {
                               CodeScriptList list;
                               list.scripts = {{2}, {3}};
                               list.assemblies = {"KyvexEngine.dll"};
                               writer.AddValue(1, 116, "MonoManager", list);
                           });
}
