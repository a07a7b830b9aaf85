// The description's guiskin line: the default GUI skin and its 26 textures,
// written by the skin writer (whose stored form the scripting tests read
// back), and the lines it refuses.
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Tools/DataBuilder/DataDescription.h"
#include "Tools/SkinImport/DefaultGUISkin.h"

#include <gtest/gtest.h>

namespace
{
// Parsing comes first and the && stops there on failure, so files[0] is only read from a text that
// parsed. Only the first file of the text is built, and error holds the words of whichever step
// refused it.
bool BuildWithSkin(const std::string& text, const DataBuildContext& context, std::vector<UInt8>& bytes,
                   std::string& error)
{
    DataDescription description;
    return ParseDataDescription(text, description, error) &&
           BuildDescribedFile(description.files[0], bytes, error, context);
}

DataBuildContext SkinContext()
{
    DataBuildContext context;
    // The guiskin line gets its objects through this callback. A default context leaves it unset,
    // which the last check of this file relies on.
    context.writeSkin = WriteDefaultGUISkin;
    return context;
}
}

TEST(DescribedSkin, TheSkinFollowsItsTexturesAndNamesItsScript)
{
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildWithSkin("file r\nscript 0 12001\nguiskin 11000 script 12001 textures 11001 font 10102\n",
                              SkinContext(), bytes, error))
        << error;
    // Held by a raw pointer and given back with Release at the end of the test, not with delete.
    SerializedFile* file = new SerializedFile();
    ASSERT_EQ(file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(bytes), 0), kSerializedFileOpened);
    std::vector<std::pair<SInt64, int>> objects;
    for (const SerializedObjectEntry& entry : file->GetObjects())
        objects.emplace_back(entry.localIdentifier, int(entry.classID));
    // The skin and its 26 textures make 27. The script line adds no object of its own; it shows up
    // among the script types below.
    ASSERT_EQ(objects.size(), 27u);  // in local-ID order
    EXPECT_EQ(objects[0], std::make_pair(SInt64(11000), 114));
    for (int i = 0; i < DescribedSkin::kTextureCount; ++i)
        EXPECT_EQ(objects[size_t(i) + 1], std::make_pair(SInt64(11001 + i), int(Texture2D::kClassID)));
    ASSERT_EQ(file->GetScriptTypes().size(), 1u);
    EXPECT_EQ(file->GetScriptTypes()[0].localIdentifier, 12001);
    file->Release();
}

TEST(DescribedSkin, BadLinesNameTheLine)
{
    const struct
    {
        std::string text;
        std::string error;
    } cases[] = {
        {"guiskin 11000 script 12001 textures 11001", "line 2: guiskin needs an earlier 'script 0 12001' line"},
        {"script 0 12001\nguiskin 11000 script 12001", "line 3: guiskin needs: local ID, script <MonoScript local ID>, textures <first of 26 local IDs>"},
        {"script 0 12001\nguiskin 11000 script 12001 textures 0", "line 3: guiskin needs"},
        {"script 0 12001\nguiskin 11000 script 12001 textures 11001 font", "line 3: guiskin needs"},
        {"script 0 12001\nguiskin 11000 script 12001 textures 11001 size 3", "line 3: guiskin needs"},
        {"script 0 12001\nguiskin 11010 script 12001 textures 11001", "line 3: "},  // the skin on a texture's ID
    };
    for (const auto& c : cases)
    {
        std::vector<UInt8> bytes;
        std::string error;
        EXPECT_FALSE(BuildWithSkin("file a\n" + c.text + "\n", SkinContext(), bytes, error)) << c.text;
        EXPECT_EQ(error.find(c.error), 0u) << c.text << " -> " << error;
    }
    std::vector<UInt8> bytes;
    std::string error;
    // The line itself is well formed and its script line comes earlier, so what is refused here is
    // the context without a skin writer.
    EXPECT_FALSE(BuildWithSkin("file a\nscript 0 1\nguiskin 5 script 1 textures 6\n", DataBuildContext(), bytes, error));
    EXPECT_EQ(error, "line 3: guiskin lines need the data builder command, which makes the skin's textures");
}
