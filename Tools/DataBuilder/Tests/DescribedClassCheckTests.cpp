// Objects written by hand checked against the engine's classes: a class ID
// the engine has not, or has for another class or as an abstract one, and a
// field the engine would not read are errors naming the line (the field's
// own where a field is at fault), the object and the field; what the engine
// does read (a basic type it converts, a field of an older layout, a script's
// own field) is written.
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Tools/DataBuilder/Tests/DescriptionTestSupport.h"
#include "Tools/EngineClasses/EngineClasses.h"

#include <gtest/gtest.h>

namespace describedclasschecktest
{
const char* const kCheckedRecords = "struct Vector3f\n  float x 0\n  float y 0\n  float z 0\nend\n"
                                    "struct NamedVector type Vector3f\n  string x \"\"\nend\n";

bool BuildChecked(const std::string& objects, std::string& error)
{
    DataDescription description;
    DataBuildContext context;
    context.findEngineClass = FindEngineClassLayout;
    std::vector<UInt8> bytes;
    return ParseDataDescription(std::string(kCheckedRecords) + "file a\n" + objects, description, error) &&
           BuildDescribedFile(description.files[0], bytes, error, context);
}
}
using namespace describedclasschecktest;

TEST(DescribedClassCheck, ObjectsTheEngineWouldNotLoadAsDescribedAreErrorsOfTheirLine)
{
    struct Case
    {
        std::string objects;  // from line 10
        std::string error;
    } cases[] = {
        {"object 12 23 Camera version 2\nend\n",
         "line 10: object 12 (Camera): class ID 23 is the engine's MeshRenderer, not Camera"},
        {"object 12 1001 Probe\nend\n", "line 10: object 12 (Probe): class ID 1001 is no class of the engine"},
        {"object 12 8 Behaviour\nend\n", "line 10: object 12 (Behaviour): Behaviour is abstract: no object of it loads"},
        {"object 11 4 Transform\n  PPtr<GameObject> m_GameObject 0 10\n  Vector3f m_LocalPositon 0 0 -3\nend\n",
         "line 12: object 11 (Transform): field 'm_LocalPositon' is no field of Transform (layout version 1): the "
         "engine would not read it"},
        {"object 12 20 Camera version 2\n  float m_ClearFlags 2\nend\n",
         "line 11: object 12 (Camera): field 'm_ClearFlags' is UInt32 in Camera, not float: the engine would not "
         "read it"},
        // a script component that cannot find its script
        {"script 1 100\nobject 12 114 MonoBehaviour script 0\n  UInt8 m_Enabled 1\nend\n",
         "line 11: object 12 needs the field PPtr<MonoScript> m_Script: a script component without its script "
         "reference does not load"},
        // a typo on a line without a version, which is checked at the current layout
        {"object 12 82 AudioSource\n  float MinDistanse 2\nend\n",
         "line 11: object 12 (AudioSource): field 'MinDistanse' is no field of AudioSource (layout version 4): the "
         "engine would not read it"},
        {"object 11 4 Transform\n  NamedVector m_LocalPosition \"left\"\nend\n",
         "line 11: object 11 (Transform): field 'm_LocalPosition.x' is float in Transform, not string: the engine "
         "would not read it"},
        // a colour of four floats where the engine keeps a packed one: it
        // shares no field with the engine's record, so nothing of it is read
        {"struct ColorRGBA\n  float r 1\n  float g 1\n  float b 1\n  float a 1\nend\n"
         "object 12 102 TextMesh\n  ColorRGBA m_Color 1 0 0 1\nend\n",
         "line 17: object 12 (TextMesh): field 'm_Color' is ColorRGBA version 2 in TextMesh (UInt32 rgba), not "
         "version 1, whose fields it has none of: the engine would not read it"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(BuildChecked(c.objects, error)) << c.objects;
        EXPECT_EQ(error, c.error);
    }
}

TEST(DescribedClassCheck, WhatTheEngineReadsIsWritten)
{
    for (const char* objects : {
             // an integer the engine converts to its own width
             "object 12 20 Camera version 2\n  int m_ClearFlags 2\nend\n",
             // a field under its former name
             "object 12 20 Camera version 2\n  bool \"is ortho graphic\" 1\nend\n",
             // a field of an older layout, which is the engine's to convert
             "object 12 20 Camera version 1\n  float m_RetiredSetting 1\nend\n",
             // a texture's raw bytes, stored as the engine's typeless data
             "object 12 28 Texture2D version 2\n  UInt8[] \"image data\" 1 2 3 4\n  align\nend\n",
             // a script component's own field
             "script 1 100\nobject 12 114 MonoBehaviour script 0\n  UInt8 m_Enabled 1\n  PPtr<MonoScript> m_Script 1 100\n"
             "  float speed 2\nend\n",
             // the packed colour at the engine's layout
             "struct Packed version 2 type ColorRGBA\n  UInt32 rgba 0\nend\nobject 12 102 TextMesh\n"
             "  Packed m_Color 0xff0000ff\nend\n",
             // the managers line
             "managers 1\n",
         })
    {
        std::string error;
        EXPECT_TRUE(BuildChecked(objects, error)) << objects << error;
    }
}

// The layout version an object is written at: the line's own, else the one
// the engine writes its class at now, so that the player reads what the line
// lists rather than converting it from the class's oldest layout; a class
// the engine declares no version of, or a build without the engine's
// classes, keeps 1.
TEST(DescribedClassCheck, ObjectsWithoutVersionAreWrittenAtTheEngineLayout)
{
    const struct Case
    {
        const char* object;
        bool withEngineClasses;
        int written;  // the root version of the object's stored type tree
    } cases[] = {
        {"object 12 82 AudioSource\n  float MinDistance 2\nend\n", true, 4},
        {"object 12 82 AudioSource version 1\n  float m_MinVolume 0.5\nend\n", true, 1},
        {"object 12 82 AudioSource version 3\n  float MinDistance 2\nend\n", true, 3},
        {"object 12 20 Camera\nend\n", true, 2},
        {"object 12 4 Transform\nend\n", true, 1},
        {"object 12 82 AudioSource\n  float MinDistance 2\nend\n", false, 1},
    };
    for (const Case& c : cases)
    {
        DataDescription description;
        DataBuildContext context;
        if (c.withEngineClasses)
            context.findEngineClass = FindEngineClassLayout;
        std::string error;
        std::vector<UInt8> bytes;
        ASSERT_TRUE(ParseDataDescription(std::string("file a\n") + c.object, description, error)) << error;
        ASSERT_TRUE(BuildDescribedFile(description.files[0], bytes, error, context)) << c.object << error;
        SerializedFile* file = new SerializedFile();
        ASSERT_EQ(file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(bytes), 0), kSerializedFileOpened);
        ASSERT_EQ(file->GetObjects().size(), 1u);
        const SerializedType& type = file->GetTypes().at(file->GetObjects()[0].typeID);
        ASSERT_TRUE(type.tree != nullptr);
        EXPECT_EQ(type.tree->Root().GetNode().m_Version, c.written) << c.object << c.withEngineClasses;
        file->Release();
    }
}

// An engine field's reference to an object of a class the field does not
// take reads as null in the player, so the component does nothing without a
// word: the builder names it, as a warning of its line (a fixture may mean
// it). References of the right class, a base class the field names, and
// arrays of references are checked alike.
TEST(DescribedClassCheck, EngineReferencesToObjectsOfAnotherClassAreWarnings)
{
    const std::string objects = "object 20 28 Texture2D\nend\nobject 21 213 Sprite\nend\n"
                                "object 30 1 GameObject version 4\nend\nobject 33 50 Rigidbody2D\n"
                                "  PPtr<GameObject> m_GameObject 0 30\nend\n";  // lines 10 to 18
    const struct Case
    {
        std::string object;  // from line 19
        std::string warning;
    } cases[] = {
        {"object 35 235 WheelJoint2D\n  PPtr<Rigidbody2D> m_ConnectedRigidBody 0 30\nend\n",
         "line 20: warning: object 35 (WheelJoint2D): field 'm_ConnectedRigidBody' refers to object 30, of class "
         "GameObject, where it takes a Rigidbody2D (it reads as null)"},
        {"object 35 235 WheelJoint2D\n  PPtr<Rigidbody2D> m_ConnectedRigidBody 0 33\nend\n", ""},
        {"object 36 212 SpriteRenderer\n  PPtr<Sprite> m_Sprite 0 20\nend\n",
         "line 20: warning: object 36 (SpriteRenderer): field 'm_Sprite' refers to object 20, of class Texture2D, "
         "where it takes a Sprite (it reads as null)"},
        {"object 36 212 SpriteRenderer\n  PPtr<Sprite> m_Sprite 0 21\nend\n", ""},
        {"object 36 212 SpriteRenderer\n  PPtr<Material>[] m_Materials 0 21\nend\n",
         "line 20: warning: object 36 (SpriteRenderer): field 'm_Materials' refers to object 21, of class Sprite, "
         "where it takes a Material (it reads as null)"},
        {"object 37 4 Transform\n  PPtr<GameObject> m_GameObject 0 30\nend\n", ""},
        {"object 37 4 Transform\n  PPtr<GameObject> m_GameObject 0 33\nend\n",
         "line 20: warning: object 37 (Transform): field 'm_GameObject' refers to object 33, of class Rigidbody2D, "
         "where it takes a GameObject (it reads as null)"},
    };
    DescriptionTestFolder folder("engine-reference-classes");
    for (const Case& c : cases)
    {
        DataDescription description;
        DataBuildContext context;
        context.findEngineClass = FindEngineClassLayout;
        std::vector<std::string> warnings;
        context.warnings = &warnings;
        std::string error;
        ASSERT_TRUE(ParseDataDescription(std::string(kCheckedRecords) + "file a\n" + objects + c.object, description,
                                         error))
            << error;
        EXPECT_TRUE(BuildDataFolder(description, folder.path.string(), error, context)) << c.object << error;
        EXPECT_EQ(warnings.empty() ? "" : warnings[0], c.warning) << c.object;
        EXPECT_LE(warnings.size(), 1u) << c.object;
    }
}
