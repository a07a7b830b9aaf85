// The description's generating lines: textures from image files (written through
// the texture's own transfer and read back by the engine), the scripts line
// and objects that name their script class, and their errors with line
// numbers.
#include "Runtime/Image/ImagePNG.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Image/Tests/ImageFileFixtures.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/Tests/TextureFixtures.h"
#include "Tools/DataBuilder/Tests/DescriptionTestSupport.h"
#include "Tools/TextureImport/TextureFromImageFile.h"
#include "Tools/TextureImport/TextureFromPixels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
namespace fs = std::filesystem;

// The stream is a temporary, so it is flushed and closed at the end of the statement. A test can
// therefore read the file as soon as this returns. Binary mode keeps newline bytes inside the
// picture data from being translated.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A folder of its own under the test's working folder, holding a 2 x 2 PNG
// "crate.png" (top row red and green, bottom row blue and white), JPEGs of a
// red top half over a blue one (baseline and progressive), a file that is no
// picture and damaged pictures: a PNG and a JPEG cut short, as a failed copy
// leaves them, and a JPEG whose coded data a marker cuts.
struct ImageFolder : DescriptionTestFolder
{
    // The base class supplies the folder as path, so it must be constructed before the body writes
    // anything. Tests name these files by bare name in their texture lines.
    ImageFolder() : DescriptionTestFolder("described-assets")
    {
        WriteTwoByTwoPicture(path / "crate.png");
        std::ofstream(path / "notes.txt") << "not a picture\n";
        const std::vector<uint8_t> png = fixtures::MakeGradientPng(16, 16);
        // The first half keeps the PNG signature, so the file is still recognised as a PNG and
        // fails for its missing data, unlike notes.txt, which fails because it is neither format.
        WriteBytes(path / "cut.png", std::vector<uint8_t>(png.begin(), png.begin() + ptrdiff_t(png.size() / 2)));
        WriteBytes(path / "bands.jpg", fixtures::MakeTwoBandJpeg(64, 64));
        WriteBytes(path / "progressive.jpg", fixtures::MakeTwoBandJpeg(64, 64, true));
        std::vector<uint8_t> jpeg = fixtures::MakeTwoBandJpeg(64, 64);
        // Two bytes skip the start-of-image marker. The loop then stops at FF DA, the marker that
        // opens the coded data. It has no end test, so the fixture must contain that marker, as a
        // JPEG with a picture in it does.
        size_t scan = 2;
        while (!(jpeg[scan] == 0xFF && jpeg[scan + 1] == 0xDA))
            ++scan;
        // Keeps everything before the marker plus 40 bytes from it on, which covers the scan
        // header and the start of the coded data. The size and the tables survive, so decoding
        // begins and then runs out of input.
        WriteBytes(path / "cut.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + ptrdiff_t(scan + 40)));
        // FF D9 is the end-of-image marker. It replaces two bytes in the middle of the coded data
        // while the file keeps its full length, so the decoder meets a marker too early instead of
        // the end of the file. That gives a different message from cut.jpg, whose last byte is the
        // one just before this position.
        jpeg[scan + 40] = 0xFF;
        jpeg[scan + 41] = 0xD9;
        WriteBytes(path / "marked.jpg", jpeg);
    }
    // Sets the folder that image names are looked up in and the writers for texture, pixels and
    // sprite lines. A default context has no texture writer and refuses texture lines, as the end
    // of BadLinesAndFilesNameTheLine shows.
    DataBuildContext Context() const
    {
        DataBuildContext context;
        context.descriptionFolder = path.string();
        context.writeTexture = WriteTextureFromImageFile;
        context.writePixels = WriteTextureFromPixels;
        context.writeSprite = WriteSprite;
        return context;
    }
};

// Runs both stages and returns the first failure, so error may come from parsing or from building.
// When parsing fails, the && stops before files[0] is touched and bytes stays as it was. Only the
// first file is built, so the text must declare at least one.
bool Build(const std::string& text, const DataBuildContext& context, std::vector<UInt8>& bytes, std::string& error)
{
    DataDescription description;
    return ParseDataDescription(text, description, error) &&
           BuildDescribedFile(description.files[0], bytes, error, context);
}

// Owns an empty texture for ReadFixture to fill. The destructor frees it even when an ASSERT
// leaves the test early. Do not copy it, since both copies would free the same texture.
struct TextureObject
{
    Texture2D* texture = NewObject<Texture2D>(kMemDefault, 0);
    ~TextureObject() { DestroyAndFreeObject(texture); }
};
}

TEST(DescribedTexture, APictureIsStoredAsTheEngineReadsIt)
{
    ImageFolder folder;
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(Build("file a\ntexture " + std::to_string(kFixtureLocalID) +
                          " Crate crate.png filter point wrap clamp mipmaps on\n",
                      folder.Context(), bytes, error))
        << error;
    TextureObject read;
    ASSERT_TRUE(ReadFixture(bytes, *read.texture));
    Texture2D& texture = *read.texture;
    EXPECT_EQ(std::string(texture.GetName()), "Crate");
    EXPECT_EQ(texture.GetDataWidth(), 2);
    EXPECT_EQ(texture.GetDataHeight(), 2);
    EXPECT_EQ(texture.GetTextureFormat(), kTexFormatARGB32);
    // Two levels: 2 x 2 and 1 x 1.
    EXPECT_EQ(texture.CountMipmaps(), 2);
    // The words of the line arrive as the engine's numbers: point is 0 here and clamp is 1 below.
    // Both differ from the defaults of 1 and 0, so a dropped option would show.
    EXPECT_EQ(texture.GetFilterMode(), 0);
    EXPECT_EQ(texture.GetWrapMode(), 1);
    ColorRGBA32 pixels[4];
    ASSERT_TRUE(texture.GetPixels32(0, pixels, 4));
    // Texels run from the bottom row up, while the PNG lists its top row first, so these checks
    // also prove that the rows were flipped.
    EXPECT_EQ(pixels[0], ColorRGBA32(0, 0, 255, 255));     // bottom left: blue
    EXPECT_EQ(pixels[1], ColorRGBA32(255, 255, 255, 255)); // bottom right: white
    EXPECT_EQ(pixels[2], ColorRGBA32(255, 0, 0, 255));     // top left: red
    // The one-pixel level is the average of the four, rounded down.
    ColorRGBA32 smallest;
    ASSERT_TRUE(texture.GetPixels32(1, &smallest, 1));
    // In each colour channel two of the four texels hold 255 and two hold 0, so the sum is 510 and
    // 510 / 4 = 127.5, stored as 127. Alpha is 255 in all four and stays 255.
    EXPECT_EQ(smallest, ColorRGBA32(127, 127, 127, 255));
}

TEST(DescribedTexture, ASoundJpegIsStoredAsRGB24)
{
    ImageFolder folder;
    // The baseline and the progressive file hold the same picture, so the same expectations serve
    // both.
    for (const char* file : {"bands.jpg", "progressive.jpg"})
    {
        std::vector<UInt8> bytes;
        std::string error;
        ASSERT_TRUE(Build("file a\ntexture " + std::to_string(kFixtureLocalID) + " Bands " + file + " mipmaps off\n",
                          folder.Context(), bytes, error))
            << error;
        TextureObject read;
        ASSERT_TRUE(ReadFixture(bytes, *read.texture));
        EXPECT_EQ(read.texture->GetTextureFormat(), kTexFormatRGB24) << file;
        EXPECT_EQ(read.texture->GetDataWidth(), 64) << file;
        std::vector<ColorRGBA32> texels(64 * 64);
        ASSERT_TRUE(read.texture->GetPixels32(0, texels.data(), int(texels.size())));
        // JPEG is lossy, so the colours are checked against bounds and not for equality. Index 0
        // is the first texel of the bottom row; 63 * 64 = 4032 is the first of the top row.
        EXPECT_LT(texels[0].r, 16) << file;              // bottom row: blue
        EXPECT_GT(texels[0].b, 240) << file;
        EXPECT_GT(texels[63 * 64].r, 240) << file;       // top row: red
        EXPECT_LT(texels[63 * 64].b, 16) << file;
    }
}

TEST(DescribedTexture, DefaultsAreBilinearRepeatWithoutMipsWhenAsked)
{
    ImageFolder folder;
    std::vector<UInt8> bytes;
    std::string error;
    // Filter and wrap are left out here, so the values read back, 1 for bilinear and 0 for repeat,
    // are the defaults. Only the mipmaps are set, which leaves the full-size level alone.
    ASSERT_TRUE(Build("file a\ntexture " + std::to_string(kFixtureLocalID) + " Crate crate.png mipmaps off\n",
                      folder.Context(), bytes, error))
        << error;
    TextureObject read;
    ASSERT_TRUE(ReadFixture(bytes, *read.texture));
    EXPECT_EQ(read.texture->CountMipmaps(), 1);
    EXPECT_EQ(read.texture->GetFilterMode(), 1);
    EXPECT_EQ(read.texture->GetWrapMode(), 0);
}

// A picture or generated texels of any size, with the default mipmaps,
// store the levels of their own size, which a device that takes
// non-power-of-two textures with mips reads as well as one that rounds them
// up for drawing.
TEST(DescribedTexture, MipmappedTexturesOfEverySizeReadOnEveryDevice)
{
    ImageFolder folder;
    // The capability is global to the process. It is kept here and put back after both device
    // kinds have been tried, so that each Build runs with the device's own value.
    const int npotSupport = GetGpuCaps().npotSupport;
    // Odd sizes, a one-texel-wide strip, an even size that is no power of two, and 4 x 2 as a
    // power-of-two case for comparison.
    for (auto [width, height] : {std::pair{5, 3}, std::pair{1, 7}, std::pair{6, 6}, std::pair{4, 2}})
    {
        std::vector<uint8_t> pixels(size_t(width * height * 4), 200), png;
        EncodeImageToPNG(ImageRef(width, height, width * 4, kTexFormatRGBA32, pixels.data()), png);
        // Each size overwrites the same odd.png, so the build must come after this write within
        // the same round.
        std::ofstream(folder.path / "odd.png", std::ios::binary).write(reinterpret_cast<char*>(png.data()), png.size());
        const std::string size = std::to_string(width) + " " + std::to_string(height);
        // The first element is spelled as a std::string because a braced list in a range-for needs
        // a single element type, and the second is already one through operator+. Neither line
        // gives a mipmaps option, so both get the default.
        for (const std::string& line : {std::string("texture 7 Odd odd.png"), "pixels 7 Odd solid " + size})
        {
            std::vector<UInt8> bytes;
            std::string error;
            ASSERT_TRUE(Build("file a\n" + line + "\n", folder.Context(), bytes, error)) << error;
            // The bytes are built once and read under both settings, which shows that the stored
            // data does not depend on the device.
            for (int support : {0, 2})
            {
                SCOPED_TRACE(line + ", device NPOT support " + std::to_string(support));
                GetGpuCaps().npotSupport = support;
                TextureObject read;
                ASSERT_TRUE(ReadFixture(bytes, *read.texture));
                // The size read must be the one written. Rounding up to powers of two would turn 5
                // x 3 into 8 x 4 and fail here.
                EXPECT_EQ(read.texture->GetDataWidth(), width);
                EXPECT_EQ(read.texture->GetDataHeight(), height);
                EXPECT_EQ(read.texture->CountMipmaps(), CalculateMipMapCount(width, height, 1));
            }
            GetGpuCaps().npotSupport = npotSupport;
        }
    }
}

TEST(DescribedTexture, BadLinesAndFilesNameTheLine)
{
    ImageFolder folder;
    struct Case
    {
        std::string line;
        std::string error;
    } cases[] = {
        {"texture 5 Crate missing.png", "line 4: texture 'Crate': cannot read the image file"},
        {"texture 5 Crate notes.txt", "line 4: texture 'Crate': the file " + (folder.path / "notes.txt").string() +
                                          " is not a PNG or JPEG picture that decodes: the data is neither PNG nor JPEG"},
        // A damaged picture names its fault; a JPEG decodes as far as its data goes, which is not stored.
        {"texture 5 Crate cut.png", "line 4: texture 'Crate': the file " + (folder.path / "cut.png").string() +
                                        " is not a PNG or JPEG picture that decodes: the data ends before the picture "
                                        "does (the file is cut short)"},
        {"texture 5 Crate cut.jpg", "line 4: texture 'Crate': the picture in " + (folder.path / "cut.jpg").string() +
                                        " is damaged: the data ends before the picture does (the file is cut short)"},
        {"texture 5 Crate marked.jpg", "line 4: texture 'Crate': the picture in " +
                                           (folder.path / "marked.jpg").string() +
                                           " is damaged: Corrupt JPEG data: premature end of data segment"},
        {"texture 5 Crate crate.png size 4", "line 4: unknown texture option 'size'"},
        {"texture 5 Crate crate.png filter fuzzy", "line 4: texture option filter takes point|bilinear|trilinear, not 'fuzzy'"},
        {"texture 5 Crate crate.png mipmaps", "line 4: texture option mipmaps takes off|on"},
        {"texture five Crate crate.png", "line 4: texture needs: local ID, name, image file"},
        {"texture 1 Crate crate.png", "line 4: local ID 1 is used twice in file 'a'"},
        // The picture's own size bounds the sprites cut from it.
        {"sprite 6 S 5 0 0 3 2\ntexture 5 Crate crate.png",
         "line 4: sprite 'S': its rectangle (x 0, y 0, 3 x 2) reaches past its texture's 2 x 2 texels"},
    };
    for (const Case& c : cases)
    {
        std::vector<UInt8> bytes;
        std::string error;
        EXPECT_FALSE(Build("file a\nobject 1 1001 Probe\nend\n" + c.line + "\n", folder.Context(), bytes, error));
        // rfind with position 0 can match only at the start, so this is a starts-with test. The
        // table gives the beginning of each message and any text after it is free.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.line << ": " << error;
    }
    // Without a texture writer (the description library alone) the line is refused, not skipped.
    std::vector<UInt8> bytes;
    std::string error;
    EXPECT_FALSE(Build("file a\ntexture 5 Crate crate.png\n", DataBuildContext(), bytes, error));
    EXPECT_EQ(error, "line 2: texture 'Crate': texture lines need the data builder command, which reads images");
}

TEST(DescribedScripts, ScriptLinesAndScriptClassesAreCheckedWhenParsed)
{
    struct Case
    {
        std::string text;
        std::string error;
    } cases[] = {
        {"scripts", "line 2: scripts needs: a folder of C# files"},
        {"scripts Code assembly", "line 2: scripts needs: a folder of C# files"},
        {"scripts Code assembly \"My Scripts\"", "line 2: scripts needs: a folder of C# files"},
        {"scripts KyvexEngine", "line 2: the scripts' assembly may not be called KyvexEngine"},
        {"scripts \"My Scripts\"", "line 2: scripts: the folder's name 'My Scripts' is no assembly name"},
        {"scripts \"Game/Scrïpts ü/\"", "line 2: scripts: the folder's name 'Scrïpts ü' is no assembly name"},
        {"scripts Code package", "line 2: scripts needs: a folder of C# files"},
        {"scripts Code package -lib:/tmp", "line 2: scripts needs: a folder of C# files"},
        {"scripts Code package json assembly Code", "line 2: scripts needs: a folder of C# files"},
        {"scripts A\nscripts Other/A", "line 3: file 'a' compiles the assembly 'A' already"},
        {"scripts A\nscripts B assembly A", "line 3: file 'a' compiles the assembly 'A' already"},
        {"scripts Code reference", "line 2: scripts needs: a folder of C# files"},
        {"scripts Code reference KyvexEngine", "line 2: scripts needs: a folder of C# files"},
        {"scripts Code reference Other.dll/x", "line 2: scripts needs: a folder of C# files"},
        {"scripts Code reference A assembly B", "line 2: scripts needs: a folder of C# files"},
        {"object 1 114 MonoBehaviour script 9Lives\nend", "line 2: object needs: local ID, class ID, class name"},
    };
    for (const Case& c : cases)
    {
        DataDescription description;
        std::string error;
        EXPECT_FALSE(ParseDataDescription("file a\n" + c.text + "\n", description, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << ": " << error;
    }
    // The assembly is named after the folder unless given.
    DataDescription description;
    std::string error;
    // The trailing slash is ignored and the last part of the path gives the name, so Game/Code/
    // becomes Code.
    ASSERT_TRUE(ParseDataDescription("file a\nscripts Game/Code/\n", description, error)) << error;
    EXPECT_EQ(description.files[0].scripts[0].assembly, "Code");
    // A folder with any name builds once the assembly is named.
    DataDescription named;
    // The same folder without an assembly name is refused in the table above, because a name with
    // a space cannot become the assembly's name.
    ASSERT_TRUE(ParseDataDescription("file a\nscripts \"My Scripts\" assembly Game\n", named, error)) << error;
    EXPECT_EQ(named.files[0].scripts[0].folder, "My Scripts");
    EXPECT_TRUE(description.files[0].scripts[0].references.empty());
    // Packages follow the assembly, in order.
    DataDescription withPackages;
    // Each package word takes exactly one name, so two packages need the word twice. Hyphens,
    // digits and dots are accepted in the names.
    ASSERT_TRUE(ParseDataDescription(
                    "file a\nscripts Code assembly Game package newtonsoft-json package gtk-sharp-2.0\n", withPackages,
                    error))
        << error;
    EXPECT_EQ(withPackages.files[0].scripts[0].assembly, "Game");
    EXPECT_EQ(withPackages.files[0].scripts[0].packages,
              (std::vector<std::string>{"newtonsoft-json", "gtk-sharp-2.0"}));
    // Several lines compile several assemblies, in the order written.
    DataDescription twoLines;
    ASSERT_TRUE(ParseDataDescription("file a\nscripts Kit\nscripts Game package newtonsoft-json\n", twoLines, error))
        << error;
    // An ASSERT, because the checks below index the second entry.
    ASSERT_EQ(twoLines.files[0].scripts.size(), 2u);
    EXPECT_EQ(twoLines.files[0].scripts[0].assembly, "Kit");
    EXPECT_EQ(twoLines.files[0].scripts[1].assembly, "Game");
    EXPECT_EQ(twoLines.files[0].scripts[1].line, 3);
    // Other assemblies of the engine's Managed folder, in the order given.
    DataDescription referencing;
    // KyvexEngine itself is refused as a reference in the table above, while a longer name that
    // begins with it is accepted.
    ASSERT_TRUE(ParseDataDescription("file a\nscripts Code assembly Game reference KyvexEngine.Analytics reference B\n",
                                     referencing, error))
        << error;
    EXPECT_EQ(referencing.files[0].scripts[0].assembly, "Game");
    EXPECT_EQ(referencing.files[0].scripts[0].references, (std::vector<std::string>{"KyvexEngine.Analytics", "B"}));
}

TEST(DescribedScripts, AnObjectNamingAScriptClassNeedsTheFilesScripts)
{
    DataDescription description;
    std::string error;
    // Parsing succeeds although the file has no scripts line. That rule is checked only when the
    // file is built.
    ASSERT_TRUE(ParseDataDescription("file a\n"
                                     "object 1 114 MonoBehaviour script Game.Rotator\n"
                                     "  PPtr<MonoScript> m_Script\n"
                                     "end\n",
                                     description, error))
        << error;
    const DescribedObject& object = description.files[0].objects[0];
    EXPECT_EQ(object.scriptClass, "Game.Rotator");
    // The list holds field indexes. The object's single field, m_Script, has index 0, so this is a
    // list with one entry and not an empty one.
    EXPECT_EQ(object.scriptFields, std::vector<size_t>{0});
    std::vector<UInt8> bytes;
    EXPECT_FALSE(BuildDescribedFile(description.files[0], bytes, error));
    EXPECT_EQ(error, "line 2: object 1 names the script class 'Game.Rotator', but file 'a' has no scripts line");
}

