// The description's generated textures and sprites: `pixels` lines (patterns
// of known texels in RGBA32 or Alpha8, readable or not) and `sprite` lines
// (rectangle, border, padding, scale and packing over a texture of the
// file), written through the engine's own transfers and read back as the
// engine reads them, and their errors with line numbers.
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Shaders/Textures/Tests/TextureFixtures.h"
#include "Runtime/Sprites/Sprite.h"
#include "Tools/TextureImport/TextureFromPixels.h"

#include <gtest/gtest.h>

namespace
{
// Builds `pixels` and `sprite` lines into a file's bytes, reads the object back into an engine
// type and checks what it holds. The writers are handed in through this context, and Build uses it
// unless a test passes another. ReadBack runs Build, fills a new object from the bytes and frees
// it at the end of its scope. Lines meant to be read back carry kID as their local ID, while error
// tests call Build directly and look at the message.
DataBuildContext Context()
{
    DataBuildContext context;
    context.writePixels = WriteTextureFromPixels;
    context.writeSprite = WriteSprite;
    return context;
}

bool Build(const std::string& lines, std::vector<UInt8>& bytes, std::string& error,
           const DataBuildContext& context = Context())
{
    DataDescription description;
    return ParseDataDescription("file a\n" + lines + "\n", description, error) &&
           BuildDescribedFile(description.files[0], bytes, error, context);
}

template<class T>
struct ReadBack
{
    // Owned by this struct and freed in its destructor, so references taken from it must not
    // outlive the ReadBack.
    T* object = NewObject<T>(kMemDefault, 0);
    explicit ReadBack(const std::string& line)
    {
        // Looks first, because several tests in one run come through here and the class is to be
        // registered once.
        if (FindClassInfo(Sprite::kClassID) == nullptr)
            Sprite::RegisterClass();
        std::vector<UInt8> bytes;
        std::string error;
        // A failed build or read marks the test as failed but does not stop it, so later checks
        // may then see an unfilled object.
        EXPECT_TRUE(Build(line, bytes, error)) << error;
        EXPECT_TRUE(ReadFixture(bytes, *object));
    }
    ~ReadBack() { DestroyAndFreeObject(object); }
};

// Objects with other IDs, such as 98 and 99 below, only stand beside the one that is read back.
const std::string kID = std::to_string(kFixtureLocalID);

std::vector<ColorRGBA32> Texels(const Texture2D& texture)
{
    // Texels of mip level 0, row by row: (x, y) is at y * width + x. The width is widened before
    // multiplying, so the product is not worked out in int.
    std::vector<ColorRGBA32> texels(size_t(texture.GetDataWidth()) * texture.GetDataHeight());
    EXPECT_TRUE(texture.GetPixels32(0, texels.data(), int(texels.size())));
    return texels;
}
}

TEST(DescribedPixels, AFrameKeepsItsBorderColourWithinTheBorder)
{
    ReadBack<Texture2D> read("pixels " + kID + " Frame frame 32 32 border 8 colour 255 0 0 255 colour 0 0 255 128 "
                             "filter point mipmaps off");
    const Texture2D& texture = *read.object;
    EXPECT_EQ(std::string(texture.GetName()), "Frame");
    EXPECT_EQ(texture.GetDataWidth(), 32);
    EXPECT_EQ(texture.GetTextureFormat(), kTexFormatRGBA32);
    EXPECT_EQ(texture.CountMipmaps(), 1);
    EXPECT_EQ(texture.GetFilterMode(), 0);
    EXPECT_TRUE(texture.IsReadable());
    const std::vector<ColorRGBA32> texels = Texels(texture);
    const ColorRGBA32 edge(255, 0, 0, 255), centre(0, 0, 255, 128);
    // The points lie on both sides of the border's inner edge: with 32 texels and a border of 8,
    // columns 0..7 and 24..31 are border and 8..23 are centre.
    struct Case
    {
        int x, y;
        ColorRGBA32 expected;
    } cases[] = {{0, 0, edge}, {7, 16, edge}, {8, 8, centre}, {23, 23, centre}, {24, 16, edge}, {16, 31, edge}};
    for (const Case& c : cases)
        EXPECT_EQ(texels[size_t(c.y) * 32 + c.x], c.expected) << c.x << "," << c.y;
}

TEST(DescribedPixels, StripesSolidsAndDefaults)
{
    // Four colours over eight columns give bands two columns wide: 0-1, 2-3, 4-5 and 6-7.
    ReadBack<Texture2D> stripes("pixels " + kID + " Bands stripes 8 2 colour 1 2 3 255 colour 4 5 6 255 colour 7 8 9 255 "
                                "colour 10 11 12 255");
    const std::vector<ColorRGBA32> bands = Texels(*stripes.object);
    EXPECT_EQ(bands[1], ColorRGBA32(1, 2, 3, 255));
    EXPECT_EQ(bands[2], ColorRGBA32(4, 5, 6, 255));
    // Index 8 + 5 is column 5 of the second row, so this also shows that the bands run through
    // both rows.
    EXPECT_EQ(bands[8 + 5], ColorRGBA32(7, 8, 9, 255));
    EXPECT_EQ(bands[8 + 7], ColorRGBA32(10, 11, 12, 255));
    // Without colours: white, bilinear, repeat, with mips, readable.
    ReadBack<Texture2D> solid("pixels " + kID + " White solid 4 4");
    EXPECT_EQ(Texels(*solid.object)[15], ColorRGBA32(255, 255, 255, 255));
    // Levels of 4 x 4, 2 x 2 and 1 x 1.
    EXPECT_EQ(solid.object->CountMipmaps(), 3);
    EXPECT_EQ(solid.object->GetFilterMode(), 1);
    EXPECT_EQ(solid.object->GetWrapMode(), 0);
}

// The ramp's alpha rises by 255 / (width - 1) a column, rounded; Alpha8 keeps only it.
TEST(DescribedPixels, AnAlpha8RampThatScriptsMayNotRead)
{
    ReadBack<Texture2D> read("pixels " + kID + " Ramp ramp 11 1 format alpha8 readable off mipmaps off");
    EXPECT_EQ(read.object->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_FALSE(read.object->IsReadable());
    // The texels can still be fetched here although the texture is marked as not readable.
    const std::vector<ColorRGBA32> texels = Texels(*read.object);
    // With 11 columns the step is 25.5, and halves round up: column 1 is 25.5 and gives 26, column
    // 2 is 51, column 5 is 127.5 and gives 128.
    const int expected[] = {0, 26, 51, 77, 102, 128, 153, 179, 204, 230, 255};
    for (int x = 0; x < 11; ++x)
        EXPECT_EQ(texels[size_t(x)].a, expected[x]) << x;
}

// The spot is opaque at its centre, fades towards the inscribed circle and
// is clear beyond it: a 4 x 4 spot's inner texels at d^2 = 1/8, the edge
// centres' at 5/8, the corners' at 9/8.
TEST(DescribedPixels, ASpotFadesFromItsCentre)
{
    ReadBack<Texture2D> read("pixels " + kID + " Soft spot 4 4 format alpha8 mipmaps off");
    // Distances are in units of the spot's radius, 2 texels. Texel 5 is (1, 1), its centre a
    // quarter of the radius off on each axis, so d^2 = 1/16 + 1/16. Alpha is 255 (1 - d^2)^2,
    // which gives 195.2 there and 35.9 at texel 1, both then rounded; from d^2 = 1 outwards it is
    // 0.
    const std::vector<ColorRGBA32> texels = Texels(*read.object);
    EXPECT_EQ(texels[5].a, 195);   // 255 (7/8)^2
    EXPECT_EQ(texels[1].a, 36);    // 255 (3/8)^2
    EXPECT_EQ(texels[0].a, 0);
}

// A cube map's faces, in the device's order, each all in its own colour
// (white where no colour is given), stored as a Cubemap.
TEST(DescribedPixels, FacesMakeACubeMapOneColourAFace)
{
    // ReadBack registers only Sprite, so the cube map's class has to be known before one is made.
    if (FindClassInfo(Cubemap::kClassID) == nullptr)
        Cubemap::RegisterClass();
    ReadBack<Cubemap> read("pixels " + kID + " Window faces 2 2 filter point colour 10 0 0 255 colour 20 0 0 255 "
                           "colour 30 0 0 255 colour 40 0 0 255 colour 50 0 0 0");
    const Cubemap& cube = *read.object;
    EXPECT_EQ(cube.GetDimension(), kTexDimCube);
    EXPECT_EQ(cube.GetDataWidth(), 2);
    EXPECT_EQ(cube.GetFilterMode(), 0);
    // The line gives five colours, so the sixth face falls back to white. The fifth has alpha 0,
    // which must be kept as given.
    const ColorRGBA32 faces[] = {{10, 0, 0, 255}, {20, 0, 0, 255}, {30, 0, 0, 255},
                                 {40, 0, 0, 255}, {50, 0, 0, 0},   {255, 255, 255, 255}};
    for (int face = 0; face < Cubemap::kFaceCount; ++face)
    {
        ColorRGBA32 texels[4];
        ASSERT_TRUE(cube.GetPixels32Rect(0, 0, 2, 2, 0, texels, face)) << face;
        for (const ColorRGBA32& texel : texels)
            EXPECT_EQ(texel, faces[face]) << "face " << face;
    }
}

TEST(DescribedSprite, RectangleBorderPaddingScaleAndTexture)
{
    // No texture 20 is in this file. The sprite still builds and keeps the ID as a reference.
    ReadBack<Sprite> read("sprite " + kID + " Padded 20 0 0 100 50 border 4 3 2 1 padding 10 0 10 0 "
                          "pixels-per-unit 50 packing tight");
    const Sprite& sprite = *read.object;
    EXPECT_EQ(std::string(sprite.GetName()), "Padded");
    EXPECT_EQ(sprite.GetRect(), Rectf(0, 0, 100, 50));
    EXPECT_EQ(sprite.GetBorder(), Vector4f(4, 3, 2, 1));
    EXPECT_EQ(sprite.GetPadding(), Vector4f(10, 0, 10, 0));
    EXPECT_EQ(sprite.GetPixelsToUnits(), 50.0f);
    const SpriteRenderData& data = sprite.GetRenderData();
    EXPECT_EQ(data.texture.GetInstanceID(), 20);
    // The padding's first and third numbers come off the width: x starts at 10 and 100 - 10 - 10
    // leaves 80.
    EXPECT_EQ(data.textureRect, Rectf(10, 0, 80, 50));
    EXPECT_EQ(data.settingsRaw, 1u);
    // The pivot is the rectangle's centre: the quad spans the texture rectangle around it.
    EXPECT_EQ(sprite.GetPivot(), Vector2f(0.5f, 0.5f));
    // Must hold before the corners are indexed. They are measured from the rectangle's centre (50,
    // 25) and divided by 50 pixels a unit: x from (10 - 50) / 50 = -0.8 to (90 - 50) / 50 = 0.8, y
    // from -25 / 50 = -0.5 to 0.5.
    ASSERT_EQ(data.vertices.size(), 4u);
    EXPECT_EQ(data.vertices[0].pos, Vector3f(-0.8f, -0.5f, 0));
    EXPECT_EQ(data.vertices[2].pos, Vector3f(0.8f, 0.5f, 0));
    // Defaults: no border or padding, 100 pixels a unit, rectangle packing.
    ReadBack<Sprite> plain("sprite " + kID + " Plain 0 0 0 32 32");
    EXPECT_EQ(plain.object->GetPadding(), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(plain.object->GetPixelsToUnits(), 100.0f);
    EXPECT_EQ(plain.object->GetRenderData().texture.GetInstanceID(), 0);
    EXPECT_EQ(plain.object->GetRenderData().settingsRaw, 0u);
}

// A texture a sprite is cut from clamps unless its line says otherwise, so a
// bilinear image does not blend its edges with the opposite ones; any other
// texture keeps the usual repeat.
TEST(DescribedSprite, ItsTextureClampsUnlessItsLineGivesAWrap)
{
    struct Case
    {
        std::string lines;
        // 1 is clamp and 0 is repeat. The second case puts the sprite before its texture, so the
        // choice cannot depend on the order of the lines; in the last, the sprite is cut from
        // texture 98 and the one read back keeps repeat.
        int wrap;
    } cases[] = {
        {"pixels " + kID + " T solid 8 8\nsprite 99 S " + kID + " 0 0 8 8", 1},
        {"sprite 99 S " + kID + " 0 0 8 8\npixels " + kID + " T solid 8 8", 1},
        {"pixels " + kID + " T solid 8 8 wrap repeat\nsprite 99 S " + kID + " 0 0 8 8", 0},
        {"pixels " + kID + " T solid 8 8", 0},
        {"pixels " + kID + " T solid 8 8\npixels 98 U solid 8 8\nsprite 99 S 98 0 0 8 8", 0},
    };
    for (const Case& c : cases)
    {
        ReadBack<Texture2D> read(c.lines);
        EXPECT_EQ(read.object->GetWrapMode(), c.wrap) << c.lines;
    }
}

TEST(DescribedPixels, BadLinesNameTheLine)
{
    struct Case
    {
        std::string line;
        std::string error;
    } cases[] = {
        {"pixels 5 P swirl 4 4",
         "line 4: pixels needs: local ID, name, a pattern (solid, frame, stripes, ramp, spot, faces)"},
        {"pixels 5 P faces 4 2", "line 4: pixels faces makes a cube map: its faces square, a power of two a side"},
        {"pixels 5 P faces 3 3", "line 4: pixels faces makes a cube map"},
        {"pixels 5 P solid 0 4", "line 4: pixels needs:"},
        {"pixels 5 P solid 4097 4", "line 4: pixels needs:"},
        {"pixels 5 P solid 4 4 format rgb", "line 4: pixels option format takes rgba32|alpha8, not 'rgb'"},
        {"pixels 5 P solid 4 4 readable", "line 4: pixels option readable takes off|on"},
        {"pixels 5 P solid 4 4 colour 1 2 3", "line 4: pixels option colour takes four numbers 0..255 (r g b a)"},
        {"pixels 5 P solid 4 4 colour 1 2 3 256", "line 4: pixels option colour takes four numbers"},
        {"pixels 5 P frame 4 4 border -1", "line 4: pixels option border takes a number of texels >= 0"},
        {"pixels 5 P solid 4 4 size 2", "line 4: unknown pixels option 'size'"},
        {"pixels 5 P solid 4 4 filter fuzzy", "line 4: pixels option filter takes point|bilinear|trilinear, not 'fuzzy'"},
        {"pixels 1 P solid 4 4", "line 4: local ID 1 is used twice in file 'a'"},
        {"sprite 5 S 2 0 0 0 10", "line 4: sprite needs: local ID, name, texture local ID (0 for none)"},
        {"sprite 5 S 2 0 0 10 10 border 1 1 1", "line 4: sprite needs:"},
        {"sprite 5 S 2 0 0 10 10 border 1 1 1 -1", "line 4: sprite needs:"},
        {"sprite 5 S 2 0 0 10 10 pixels-per-unit 0", "line 4: sprite pixels-per-unit must be a number > 0, not 0 ("},
        {"sprite 5 S 2 0 0 10 10 pixels-per-unit -5", "line 4: sprite pixels-per-unit must be a number > 0, not -5"},
        {"sprite 5 S 2 0 0 10 10 pixels-per-unit many", "line 4: sprite needs:"},
        {"sprite 5 S 2 0 0 10 10 packing loose", "line 4: sprite needs:"},
        {"sprite 5 S 2 0 0 10 10 border 1 1 1 1 border 2 2 2 2", "line 4: sprite needs:"},
        {"sprite 5 S 2 0 0 10 10 padding 5 0 5 0", "line 4: sprite padding leaves no texture rectangle"},
        {"sprite 5 S -2 0 0 10 10", "line 4: sprite needs:"},
        // A rectangle past its texture's texels would draw the texture's clamped edge.
        {"pixels 2 P solid 8 8\nsprite 5 S 2 4 0 8 8",
         "line 5: sprite 'S': its rectangle (x 4, y 0, 8 x 8) reaches past its texture's 8 x 8 texels"},
        {"pixels 2 P solid 8 4\nsprite 5 S 2 0 0.5 8 4", "line 5: sprite 'S': its rectangle (x 0, y 0.5, 8 x 4)"},
        {"pixels 2 P solid 8 8\nsprite 5 S 2 -1 0 4 4", "line 5: sprite 'S': its rectangle (x -1, y 0, 4 x 4)"},
        {"sprite 5 S 2 0 -2 4 4\npixels 2 P solid 8 8", "line 4: sprite 'S': its rectangle (x 0, y -2, 4 x 4)"},
    };
    for (const Case& c : cases)
    {
        std::vector<UInt8> bytes;
        std::string error;
        EXPECT_FALSE(Build("object 1 1001 Probe\nend\n" + c.line, bytes, error));
        // Compares only the start of the message, so a case may give just its first words.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.line << ": " << error;
    }
    // Without the writers (the description library alone) the lines are refused, not skipped.
    for (const auto& [line, error] :
         {std::pair<std::string, std::string>{"pixels 5 P solid 4 4", "line 2: pixels 'P': pixels lines need the data "
                                                                      "builder command, which writes textures"},
          {"sprite 5 S 0 0 0 4 4", "line 2: sprite 'S': sprite lines need the data builder command, which writes "
                                   "sprites"}})
    {
        std::vector<UInt8> bytes;
        std::string problem;
        EXPECT_FALSE(Build(line, bytes, problem, DataBuildContext()));
        EXPECT_EQ(problem, error);
    }
}
