// The built-in textures made on the OpenGL ES device over Mesa: the set, in
// order, with names, formats and hide flags; their pixels at chosen places;
// the volume textures only where the level has them; one creation only.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Shaders/Textures/Texture3D.h"

namespace
{
using namespace BuiltinTexturePixels;

// Picks out the built-in textures by their exact hide flags, since the object search returns
// textures of any origin. Sorting by the magnitude of the instance ID makes the order independent
// of the search and of the sign of the IDs; the set test compares this order with its table.
std::vector<Texture*> HiddenTextures()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(Texture::kClassID, objects, false);
    std::vector<Texture*> textures;
    for (Object* object : objects)
        if (object->GetHideFlags() == 61)
            textures.push_back(static_cast<Texture*>(object));
    std::sort(textures.begin(), textures.end(),
              [](Texture* a, Texture* b) { return std::abs(a->GetInstanceID()) < std::abs(b->GetInstanceID()); });
    return textures;
}

// Searches the hidden textures afresh on each call. An unknown name records a test failure and
// hands back the white texture, so the caller still gets a valid reference and the test can run
// on.
Texture& Named(const char* name)
{
    for (Texture* texture : HiddenTextures())
        if (std::string(texture->GetName()) == name)
            return *texture;
    ADD_FAILURE() << name;
    return *GetBuiltinWhiteTexture();
}

// The pixels of a built-in 2D texture (a bad_cast for any other kind).
const uint8_t* Pixels(const char* name)
{
    return dynamic_cast<Texture2D&>(Named(name)).GetImageData()->GetLevelData(0, 0);
}

// Texture3D has its own format accessor, so it is tried first. The cast that follows is unchecked:
// any texture passed here that is not a volume, cubemaps included, has to derive from Texture2D.
int FormatOf(Texture* texture)
{
    if (auto* volume = dynamic_cast<Texture3D*>(texture))
        return volume->GetFormat();
    return static_cast<Texture2D*>(texture)->GetTextureFormat();
}

// Goes from a shader parameter's name to its index, and from there to the texture ID the device
// holds for it. The names are looked up in the index that the suite's set-up builds.
TextureID BuiltinParameter(const char* name)
{
    int index = -1;
    EXPECT_TRUE(FindBuiltinTexEnv(name, index)) << name;
    return Device().GetBuiltinParamValues().TexEnv(index).textureID;
}

// The player frees every object at clean-up; this process frees the built-in
// textures (with their device textures) after the last test, which may use
// them in any suite.
class BuiltinTexturesEnvironment : public ::testing::Environment
{
public:
    // The list is built in full before the loop starts, so destroying its textures does not
    // disturb the iteration.
    void TearDown() override
    {
        for (Texture* texture : HiddenTextures())
            DestroyObjectByInstanceID(texture->GetInstanceID());
    }
};
::testing::Environment* const gBuiltinTexturesEnvironment =
    ::testing::AddGlobalTestEnvironment(new BuiltinTexturesEnvironment);

class BuiltinTexturesMesaTest : public ::testing::Test
{
protected:
    // Runs once, so the tests of this suite share one set of textures. They are left alive at the
    // end of the suite, because the global environment frees them after the last test.
    static void SetUpTestSuite()
    {
        BuildBuiltinParamNameIndex();
        InitializeBuiltinTextures();
    }
    // Decides whether the two volume textures, KyvexDefault3D and KyvexDitherMask3D, are expected
    // to exist.
    bool volumes = GetGpuCaps().has3DTexture;
    // The lookup textures use format 9, read below as 16 bits per pixel, where the device supports
    // it, and otherwise format 1, read as one byte per pixel.
    int lookup = GetGpuCaps().supportsTextureFormat[9] ? 9 : 1;
};

TEST_F(BuiltinTexturesMesaTest, TheSetInOrderWithNamesFormatsAndHideFlags)
{
    // Every built-in texture asks for no anisotropy; colour data is stored as
    // sRGB (1), lookup data and the dither masks as linear (0).
    struct Entry { const char* name; int format; int colorSpace; bool volume; };
    // The rows stand in the expected order of creation. The vectors are compared whole, so a
    // missing, extra or misplaced texture fails as surely as a wrong format.
    const Entry table[] = {
        {"KyvexNormalMap", 4, 0, false}, {"KyvexWhite", 4, 1, false}, {"KyvexBlack", 4, 1, false},
        {"KyvexRandomRotation", 4, 0, false}, {"KyvexRed", 4, 1, false}, {"KyvexGrey", 4, 1, false},
        {"KyvexGrayscaleRamp", 4, 0, false}, {"KyvexHalo", 1, 0, false}, {"KyvexAttenuation", lookup, 0, false},
        {"KyvexBlackCube", 4, 1, false}, {"KyvexDefault2D", 4, 1, false}, {"KyvexDefault3D", 4, 1, true},
        {"KyvexDefaultCube", 4, 1, false}, {"KyvexDitherMask2D", 1, 0, false}, {"KyvexDitherMask3D", 1, 0, true},
        {"KyvexNHxRoughness", lookup, 0, false},
    };
    // Folding an entry into one string lets a mismatch print readable text for both lists.
    auto describe = [](const std::string& name, int format, int colorSpace, int aniso) {
        return name + " format " + std::to_string(format) + " colour " + std::to_string(colorSpace) + " aniso " +
               std::to_string(aniso);
    };
    std::vector<std::string> expected, actual;
    for (const Entry& entry : table)
        if (!entry.volume || volumes)
            expected.push_back(describe(entry.name, entry.format, entry.colorSpace, 0));
    for (Texture* texture : HiddenTextures())
        actual.push_back(describe(texture->GetName(), FormatOf(texture), texture->GetStoredColorSpace(),
                                  texture->GetAnisoLevel()));
    EXPECT_EQ(actual, expected);
    // The table has 16 rows; without volume textures two of them drop out, leaving 14.
    EXPECT_EQ(actual.size(), volumes ? 16u : 14u);
}

TEST_F(BuiltinTexturesMesaTest, PixelsAtChosenPlaces)
{
    // The texture's first pixel has to come from the first draw of a generator in this state, so a
    // different seed or an extra draw before it would fail here.
    RandomState seed = {0, 1, 0x6C078966u, 0x714ACB3Fu};
    uint8_t first[4];
    RandomRotationPixel(NextRandom(seed), first);
    EXPECT_TRUE(std::equal(first, first + 4, Pixels("KyvexRandomRotation")));

    const uint8_t* halo = Pixels("KyvexHalo");
    // One byte per pixel and 64 pixels per row: index 32 * 64 + 32 is the centre, 32 * 64 the left
    // edge of the same row, and 0 a corner.
    EXPECT_EQ(halo[32 * 64 + 32], 255);
    EXPECT_EQ(halo[32 * 64 + 0], HaloAlpha(0, 32, 64, 64));
    EXPECT_EQ(halo[0], 0);

    const uint8_t* attenuation = Pixels("KyvexAttenuation");
    const uint8_t* roughness = Pixels("KyvexNHxRoughness");
    // These neighbouring texels lie on either side of 0.64: 655 / 1024 is about 0.6396 and 656 /
    // 1024 about 0.6406.
    for (int x : {655, 656})
    {
        const float value = Attenuation(x / 1024.0f);
        if (lookup == 9)
            EXPECT_EQ(reinterpret_cast<const uint16_t*>(attenuation)[x], ToShort(value)) << x;
        else
            EXPECT_EQ(attenuation[x], ToByte(value)) << x;
    }
    // Row 40, column 200 of a 256 x 64 table, which is element 10440. It counts elements, not
    // bytes; the cast to uint16_t below does the scaling for the 16-bit format.
    const int place = 40 * 256 + 200;
    if (lookup == 9)
        EXPECT_EQ(reinterpret_cast<const uint16_t*>(roughness)[place], ToShort(NHxRoughness(200, 40, 256, 64)));
    else
        EXPECT_EQ(roughness[place], ToByte(NHxRoughness(200, 40, 256, 64)));

    uint8_t layers[256];
    DitherMaskLayers(layers);
    EXPECT_TRUE(std::equal(layers, layers + 256, Pixels("KyvexDitherMask2D")));
    // With four bytes per pixel this is the second byte of pixel 200 in the first row; the ramp's
    // value there equals its column.
    EXPECT_EQ(Pixels("KyvexGrayscaleRamp")[4 * 200 + 1], 200);
}

TEST_F(BuiltinTexturesMesaTest, DefaultsByDimensionAndTheBuiltinParameters)
{
    // Dimension 0 has no default and gives ID 0, while 5 falls back to the 2D default.
    EXPECT_EQ(Quillform::GetDefaultTextureIDForDimension(0), 0u);
    EXPECT_EQ(Quillform::GetDefaultTextureIDForDimension(2), Named("KyvexDefault2D").GetTextureID());
    EXPECT_EQ(Quillform::GetDefaultTextureIDForDimension(5), Named("KyvexDefault2D").GetTextureID());
    EXPECT_EQ(Quillform::GetDefaultTextureIDForDimension(4), Named("KyvexDefaultCube").GetTextureID());
    EXPECT_EQ(BuiltinParameter("white"), GetBuiltinWhiteTexture()->GetTextureID());
    EXPECT_EQ(BuiltinParameter("bump"), Named("KyvexNormalMap").GetTextureID());
    EXPECT_EQ(BuiltinParameter("kyvex_DynamicNormal"), GetBuiltinBlackTextureID());
    EXPECT_EQ(BuiltinParameter("kyvex_SpecCube0"), GetBuiltinBlackCubeTextureID());
    EXPECT_EQ(BuiltinParameter("_DitherMaskLOD2D"), Named("KyvexDitherMask2D").GetTextureID());
    if (volumes)
    {
        EXPECT_EQ(Quillform::GetDefaultTextureIDForDimension(3), Named("KyvexDefault3D").GetTextureID());
        EXPECT_EQ(BuiltinParameter("_DitherMaskLOD"), Named("KyvexDitherMask3D").GetTextureID());
    }
    else
    {
        // Without volume textures both lookups give 0; no 2D texture is put in their place.
        EXPECT_EQ(Quillform::GetDefaultTextureIDForDimension(3), 0u);
        EXPECT_EQ(BuiltinParameter("_DitherMaskLOD"), 0u);
    }
}

TEST_F(BuiltinTexturesMesaTest, ASecondInitializationCreatesNothing)
{
    // The suite's set-up has already initialized the textures, so the call below is a repeat and
    // the count must stay the same.
    const size_t before = HiddenTextures().size();
    InitializeBuiltinTextures();
    EXPECT_EQ(HiddenTextures().size(), before);
}
}
