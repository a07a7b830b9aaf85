// The description's font line: a dynamic font holding a font file's bytes,
// written through the font's own transfer and read back by the engine.
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Shaders/Textures/Tests/TextureFixtures.h"
#include "Tools/FontImport/FontFromFile.h"
#include "Tools/DataBuilder/Tests/DescriptionTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
namespace fs = std::filesystem;

// Turns font lines into serialized files and checks the font object, the texture and material that
// go with it, and the errors of bad lines. FontFolder copies a system font beside three unusable
// files and hands out a context with the font writer set; BuildWithFonts parses the text and
// builds its first file into one buffer. ReadFixture loads the font from that buffer into a
// FontObject, while SerializedFile opens the same buffer where a test needs the list of objects or
// external files. Two tests keep the file or its description at hand instead of looking at the
// font alone.
std::string FileBytes(const char* path)
{
    // A path that does not open yields an empty string, not an error. Binary mode keeps the bytes
    // as they are on disk.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A folder of its own holding a font file (Liberation Sans, stored as its
// bytes are), an empty one, one that is no font and one cut short.
struct FontFolder : DescriptionTestFolder
{
    // Initialized after the base class and before the constructor body, so both `path` and `bytes`
    // are ready when the files are written. It stays as a member for comparing with the stored
    // font data.
    const std::string bytes = FileBytes("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    FontFolder() : DescriptionTestFolder("described-fonts")
    {
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before a test builds from them.
        std::ofstream(path / "Sans.ttf", std::ios::binary) << bytes;
        std::ofstream(path / "Empty.ttf", std::ios::binary);
        std::ofstream(path / "Notes.ttf", std::ios::binary) << "not a font, though named like one";
        // The first 64 bytes keep the TrueType signature but end inside the table directory, so
        // the file begins like a font and still cannot be opened.
        std::ofstream(path / "Cut.ttf", std::ios::binary) << bytes.substr(0, 64);
    }
    DataBuildContext Context() const
    {
        DataBuildContext context;
        context.descriptionFolder = path.string();
        // The builder reaches the font importer through this member; the last test leaves it unset
        // to get the refusal.
        context.writeFont = WriteFontFromFile;
        return context;
    }
};

bool BuildWithFonts(const std::string& text, const DataBuildContext& context, std::vector<UInt8>& bytes, std::string& error)
{
    DataDescription description;
    // files[0] is read only after a successful parse. No resource buffer is passed, as the font's
    // bytes are stored in the object itself.
    return ParseDataDescription(text, description, error) &&
           BuildDescribedFile(description.files[0], bytes, error, context);
}

struct FontObject
{
    FontObject()
    {
        // Registration is shared by the whole process, so a second FontObject must find the class
        // and skip it.
        if (FindClassInfo(Font::kClassID) == nullptr)
            Font::RegisterClass();
        font = NewObject<Font>(kMemDefault, 0);
    }
    // Frees the font with its holder; take what is needed from it before the holder leaves scope.
    ~FontObject() { DestroyAndFreeObject(font); }
    Font* font;
};
}

TEST(DescribedFont, AFontFileIsStoredAsADynamicFont)
{
    FontFolder folder;
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildWithFonts("file a\nfont " + std::to_string(kFixtureLocalID) + " Arial.ttf Sans.ttf size 20\n",
                      folder.Context(), bytes, error))
        << error;
    FontObject read;
    ASSERT_TRUE(ReadFixture(bytes, *read.font));
    const Font& font = *read.font;
    EXPECT_EQ(std::string(font.GetName()), "Arial.ttf");
    EXPECT_TRUE(font.IsDynamic());
    EXPECT_EQ(font.m_FontSize, 20);
    // The object keeps the full name "Arial.ttf", while the list of font names has it without the
    // extension.
    EXPECT_EQ(font.m_FontNames, std::vector<std::string>{"Arial"});
    // The whole font file must come back byte for byte, not a converted or reduced form.
    EXPECT_EQ(std::string(font.m_FontData.begin(), font.m_FontData.end()), folder.bytes);
    // A dynamic font is stored without ready-made character rectangles.
    EXPECT_TRUE(font.m_CharacterRects.empty());
}

TEST(DescribedFont, ATextureIsWrittenWithTheFontAndTheMaterialReferred)
{
    FontFolder folder;
    std::vector<UInt8> bytes;
    std::string error;
    // Texture 8 is to be written by the font line, whereas material 9 is just a reference: no
    // object 9 is described.
    ASSERT_TRUE(BuildWithFonts("file a\nfont 7 Arial.ttf Sans.ttf material 9 texture 8\n", folder.Context(), bytes,
                               error))
        << error;
    SerializedFile* file = new SerializedFile();
    ASSERT_EQ(file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(bytes), 0), kSerializedFileOpened);
    std::vector<std::pair<SInt64, UInt16>> objects;
    for (const SerializedObjectEntry& entry : file->GetObjects())
        objects.push_back({entry.localIdentifier, entry.classID});
    // Class 128 is the font and 28 its texture. The missing third entry shows that naming a
    // material does not create one.
    EXPECT_EQ(objects, (std::vector<std::pair<SInt64, UInt16>>{{7, 128}, {8, 28}}));
    // The file is given up with Release, not delete; `bytes` is still there for ReadFixture.
    file->Release();
    FontObject read;
    ASSERT_TRUE(ReadFixture(bytes, *read.font));
    EXPECT_EQ(read.font->m_Texture.GetInstanceID(), 8);
    // The reference keeps its ID although the file holds no object 9.
    EXPECT_EQ(read.font->m_DefaultMaterial.GetInstanceID(), 9);
}

// A font needs its texture and a material drawing it to show any text: a
// line that leaves either out gets it after the file's highest local ID,
// the material over the built-in font shader and the font's texture.
TEST(DescribedFont, ALineWithoutTextureOrMaterialGetsThem)
{
    FontFolder folder;
    const struct
    {
        const char* line;
        // New IDs count up from the highest in the file, texture before material: font 7 gives 8
        // and 9, and texture 20 gives material 21. In the last case 30 is the highest, not 12, so
        // the texture becomes 31.
        std::vector<std::pair<SInt64, UInt16>> objects;  // local ID, class ID, in the file's order
        SInt64 font, texture, material;
    } cases[] = {
        {"font 7 Arial.ttf Sans.ttf", {{7, 128}, {8, 28}, {9, 21}}, 7, 8, 9},
        {"font 7 Arial.ttf Sans.ttf texture 20", {{7, 128}, {20, 28}, {21, 21}}, 7, 20, 21},
        {"font 30 Arial.ttf Sans.ttf material 12\nobject 12 21 Material\nend", {{12, 21}, {30, 128}, {31, 28}}, 30, 31, 12},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        DataDescription description;
        std::string error;
        ASSERT_TRUE(ParseDataDescription(std::string("file a\n") + c.line + "\n", description, error)) << error;
        std::vector<UInt8> bytes;
        // Built here without BuildWithFonts because the description is looked at again below.
        ASSERT_TRUE(BuildDescribedFile(description.files[0], bytes, error, folder.Context())) << error;
        SerializedFile* file = new SerializedFile();
        ASSERT_EQ(file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(bytes), 0), kSerializedFileOpened);
        std::vector<std::pair<SInt64, UInt16>> objects;
        for (const SerializedObjectEntry& entry : file->GetObjects())
            objects.push_back({entry.localIdentifier, entry.classID});
        std::vector<std::string> externals;
        for (const FileIdentifier& external : file->GetExternalReferences())
            externals.push_back(external.pathName);
        file->Release();
        // Sorting by local ID makes the comparison independent of the order in which the objects
        // were stored.
        std::sort(objects.begin(), objects.end());
        EXPECT_EQ(objects, c.objects);
        FontObject read;
        // The font's ID differs between the cases, so it is passed along.
        ASSERT_TRUE(ReadFixture(bytes, *read.font, c.font));
        EXPECT_EQ(read.font->m_Texture.GetInstanceID(), c.texture);
        EXPECT_EQ(read.font->m_DefaultMaterial.GetInstanceID(), c.material);
        // Material 12 is the one described by hand; the checks below concern a material that the
        // builder adds.
        if (c.material != 12)
        {
            // The added material is the last object in the description's list.
            const DescribedObject& material = description.files[0].objects.back();
            EXPECT_EQ(externals, std::vector<std::string>{"library/kyvex default resources"});
            EXPECT_EQ(material.localIdentifier, c.material);
            // The field is picked by position, so a change in the order of the material's fields
            // would break this check.
            EXPECT_EQ(material.fields[1].values, (std::vector<std::string>{"1", "10101"}));
        }
    }
}

TEST(DescribedFont, BadLinesAndFilesNameTheLine)
{
    FontFolder folder;
    const struct
    {
        // Held as std::string, since some of the errors contain the folder's path, known only at
        // run time.
        std::string line;
        std::string error;
    } cases[] = {
        {"font 5 Arial.ttf Missing.ttf", "line 2: font 'Arial.ttf': cannot read the font file"},
        {"font 5 Arial.ttf Empty.ttf", "line 2: font 'Arial.ttf': the font file " + (folder.path / "Empty.ttf").string() + " is empty"},
        {"font 5 Arial.ttf Notes.ttf", "line 2: font 'Arial.ttf': the file " + (folder.path / "Notes.ttf").string() +
                                           " is no font that FreeType opens: give a TrueType or OpenType file (.ttf, .otf)"},
        {"font 5 Arial.ttf Cut.ttf", "line 2: font 'Arial.ttf': the file " + (folder.path / "Cut.ttf").string() +
                                         " is no font that FreeType opens"},
        {"font 5 Arial.ttf Sans.ttf size 0", "line 2: font needs: local ID, name, font file, then optionally size"},
        {"font 5 Arial.ttf Sans.ttf weight 3", "line 2: font needs: local ID, name, font file"},
        {"font five Arial.ttf Sans.ttf", "line 2: font needs: local ID, name, font file"},
        {"font 5 Arial.ttf Sans.ttf size 20 size 21", "line 2: font needs: local ID, name, font file"},
        {"font 5 Arial.ttf Sans.ttf texture", "line 2: font needs: local ID, name, font file"},
        {"font 5 Arial.ttf Sans.ttf texture 5", "line 2: "},
    };
    for (const auto& c : cases)
    {
        std::vector<UInt8> bytes;
        std::string error;
        EXPECT_FALSE(BuildWithFonts("file a\n" + c.line + "\n", folder.Context(), bytes, error)) << c.line;
        EXPECT_EQ(error.find(c.error), 0u) << c.line << " -> " << error;
    }
    std::vector<UInt8> bytes;
    std::string error;
    // The line and the font file are good; only the writer is lacking in a default context. This
    // message is compared in full.
    EXPECT_FALSE(BuildWithFonts("file a\nfont 5 Arial.ttf Sans.ttf\n", DataBuildContext(), bytes, error));
    EXPECT_EQ(error, "line 2: font 'Arial.ttf': font lines need the data builder command, which reads font files");
}
