// Type records per layout: an asset line written after an object of its
// class described by hand (with a layout of its own) reads back through the
// engine's reader exactly as when it is alone in its file, and so does the
// hand-described object; two hand-described layouts of one class each keep
// their record. Objects are read as the player's loader reads
// them (produced by class ID, read field by field when their stored layout
// is not the engine's).
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Tools/DataBuilder/Tests/DescriptionTestSupport.h"
#include "Tools/EngineClasses/CommandWriters.h"
#include "Tools/EngineClasses/EngineClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>

namespace
{
// A folder with the files the asset lines read: a 2 x 2 picture, a shader,
// a short tone.
struct AssetFolder : DescriptionTestFolder
{
    AssetFolder() : DescriptionTestFolder("described-layouts")
    {
        WriteTwoByTwoPicture(path / "crate.png");
        std::ofstream(path / "flat.shader") << "Shader \"Test/Flat\" { SubShader { Pass { } } }\n";
        std::ofstream wav(path / "tone.wav", std::ios::binary);
        auto put = [&](uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                wav.put(char(value >> (8 * i)));
        };
        const uint32_t frames = 2205;
        wav.write("RIFF", 4);
        put(36 + frames * 2, 4);
        wav.write("WAVEfmt ", 8);
        for (uint32_t value : {16u, 1u | (1u << 16), 22050u, 44100u, 2u | (16u << 16)})
            put(value, 4);
        wav.write("data", 4);
        put(frames * 2, 4);
        for (uint32_t frame = 0; frame < frames; ++frame)
            put(uint16_t(frame % 50 < 25 ? 6000 : -6000), 2);
    }
    DataBuildContext Context() const
    {
        DataBuildContext context;
        context.descriptionFolder = path.string();
        SetCommandWriters(context);
        return context;
    }
};

struct Deleter
{
    void operator()(Object* object) const { DestroyAndFreeObject(object); }
};
typedef std::unique_ptr<Object, Deleter> ObjectHolder;

std::vector<UInt8> BuildFile(const std::string& text, const DataBuildContext& context)
{
    DataDescription description;
    std::string error;
    std::vector<UInt8> bytes;
    EXPECT_TRUE(ParseDataDescription(text, description, error) &&
                BuildDescribedFile(description.files[0], bytes, error, context))
        << error << "\n" << text;
    return bytes;
}

// The object at localID, produced by its stored class and read as the
// loader reads it.
ObjectHolder ReadObject(const std::vector<UInt8>& bytes, SInt64 localID)
{
    SerializedFile* file = new SerializedFile();
    ObjectHolder object;
    if (file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(bytes), 0) == kSerializedFileOpened)
    {
        object.reset(Object::CreateByClassID(file->GetClassIDOf(localID), 0, kMemBaseObject));
        if (object)
        {
            ObjectTransferTarget target(*object);
            file->ReadObjectData(localID, 0, true, nullptr, nullptr, target);
        }
    }
    file->Release();
    return object;
}

// What an object holds, as the engine writes it.
std::vector<UInt8> Contents(Object& object)
{
    ObjectTransferTarget target(object);
    return WriteObjectBytes(target, kReadWriteFromSerializedFile, false, nullptr);
}

std::string ByHand(int classID, const char* className)
{
    return "object 10 " + std::to_string(classID) + " " + className + "\n  string m_Name \"by hand\"\nend\n";
}
}

TEST(DescribedLayouts, AnAssetLineAfterAHandDescribedObjectOfItsClassReadsBackAsAlone)
{
    AssetFolder folder;
    const DataBuildContext context = folder.Context();
    FindEngineClassLayout(0);  // the engine's classes, to produce the objects read
    struct Case
    {
        int classID;
        const char* className;
        std::string lines;  // the asset at local ID 20, and what it needs
    } cases[] = {
        {48, "Shader", "shader 20 Flat flat.shader\n"},
        {28, "Texture2D", "texture 20 Crate crate.png\n"},
        {28, "Texture2D", "pixels 20 Frame frame 5 3 border 1 colour 255 0 0 255\n"},
        {213, "Sprite", "pixels 5 Sheet solid 8 8\nsprite 20 Tile 5 0 0 4 4\n"},
        {43, "Mesh", "mesh 20 cube\n"},
        {128, "Font", "font 20 Sans.ttf /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf\n"},
        {83, "AudioClip", "audio 20 Tone tone.wav\n"},
        {156, "TerrainData", "terrain 20 Hills ramp 33 height 0.5\n"},
        {238, "NavMeshData", "navmesh 20 Floor tiles 2x2 tileSize 4\n"},
        {74, "AnimationClip", "clip 20 Slide length 1 position Cube 0,0,0,0 1,1,0,0\n"},
        {90, "Avatar", "avatar 20 Rig Root node Cube Root 0,1,0\n"},
        {91, "AnimatorController", "clip 5 Slide position Cube 0,0,0,0 1,1,0,0\ncontroller 20 Moves state Slide 5\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lines);
        const std::string hand = ByHand(c.classID, c.className);
        const std::vector<UInt8> assetAlone = BuildFile("file a\n" + c.lines, context);
        const std::vector<UInt8> handAlone = BuildFile("file a\n" + hand, context);
        const std::vector<UInt8> both = BuildFile("file a\n" + hand + c.lines, context);
        ObjectHolder asset = ReadObject(assetAlone, 20), assetAfter = ReadObject(both, 20);
        ObjectHolder byHand = ReadObject(handAlone, 10), byHandBefore = ReadObject(both, 10);
        ASSERT_TRUE(asset && assetAfter && byHand && byHandBefore);
        EXPECT_EQ(Contents(*assetAfter), Contents(*asset));
        EXPECT_EQ(Contents(*byHandBefore), Contents(*byHand));
    }
}

TEST(DescribedLayouts, TwoLayoutsOfAClassEachKeepTheirRecord)
{
    const std::vector<UInt8> bytes = BuildFile("file a\n"
                                               "object 1 1001 Probe\n"
                                               "  int count 1\n"
                                               "end\n"
                                               "object 2 1001 Probe\n"
                                               "  float ratio 0.5\n"
                                               "end\n",
                                               DataBuildContext());
    SerializedFile* file = new SerializedFile();
    ASSERT_EQ(file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(bytes), 0), kSerializedFileOpened);
    std::vector<std::string> fieldOfEach;
    for (const auto& [typeID, type] : file->GetTypes())
        fieldOfEach.push_back(type.tree->Root().Children().Name());
    file->Release();
    EXPECT_EQ(fieldOfEach.size(), 2u);
    EXPECT_NE(std::find(fieldOfEach.begin(), fieldOfEach.end(), "count"), fieldOfEach.end());
    EXPECT_NE(std::find(fieldOfEach.begin(), fieldOfEach.end(), "ratio"), fieldOfEach.end());
}
