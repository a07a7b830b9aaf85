// The GUI's clip texture, materials and defaults over an object model with
// texture, shader and material classes and no built-in resources: materials
// come without shaders, the default font and skin are missing until a test
// enters a font under the built-in name.
#include <gtest/gtest.h>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/IMGUI/GUIResources.h"
#include "Runtime/IMGUI/Tests/GUITestSupport.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderAssetModule.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/TextureClasses.h"
#include "Runtime/Text/Font.h"

namespace
{
// The device is new for each test, while the textures and materials last for the whole suite. A
// test may therefore receive an object that an earlier test caused to be made.
class GUIResourcesTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterGUITestClasses(); }
    // The resources live for the process; the suite frees what it made.
    static void TearDownTestSuite()
    {
        // The getters make their object on first request, so one that no test asked for is made
        // here and deleted at once.
        for (Object* made : std::initializer_list<Object*>{GetClipMaterial(), GetBlitMaterial(),
                                                           GetClipTextMaterial(), GetGUIClipTexture()})
            DeleteSingleObject(made);
    }
    // The member is constructed before this body runs and destroyed after the destructor body, so
    // the global pointer is set only while the device exists.
    GUIResourcesTest() { SetGfxDevice(&device); }
    ~GUIResourcesTest() override { SetGfxDevice(nullptr); }

    TestGfxDevice device;
};
}

TEST(GUIClipTexel, OpaqueInsideATransparentFrame)
{
    struct Case
    {
        int x, y;
        uint8_t alpha;
    };
    // The samples sit on both sides of the border. Coordinates 0 and 15 belong to the frame, even
    // when only one of the two is on the edge, as in (0, 7), while (1, 1) and (14, 14) are the
    // outermost opaque corners.
    for (const Case& c : {Case{0, 0, 0}, Case{15, 15, 0}, Case{0, 7, 0}, Case{7, 15, 0}, Case{1, 1, 255},
                          Case{14, 14, 255}, Case{7, 8, 255}})
        EXPECT_EQ(GUIClipTexel(c.x, c.y), c.alpha) << c.x << "," << c.y;
}

TEST_F(GUIResourcesTest, TheClipTextureIsMadeOnceWithAFrameOfZeroAround255)
{
    Texture2D* texture = GetGUIClipTexture();
    ASSERT_NE(texture, nullptr);
    // The second request has to return the same object, not an equal one.
    EXPECT_EQ(GetGUIClipTexture(), texture);
    EXPECT_STREQ(texture->GetName(), "KyvexGUIClip");
    EXPECT_EQ(texture->GetDataWidth(), 16);
    EXPECT_EQ(texture->GetDataHeight(), 16);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(texture->GetHideFlags(), 61u);
    EXPECT_FALSE(texture->HasMipMap());
    EXPECT_EQ(texture->GetStoredColorSpace(), 0);
    EXPECT_EQ(texture->GetFilterMode(), 0);  // point
    EXPECT_EQ(texture->GetWrapMode(), 1);    // clamp
    // Alpha8 holds one byte per texel, so texel (x, y) is at y * 16 + x; (3, 2), for example, is
    // byte 35.
    const uint8_t* pixels = texture->GetImageData()->GetLevelData(0, 0);
    int opaque = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            EXPECT_EQ(pixels[y * 16 + x], GUIClipTexel(x, y));
            opaque += pixels[y * 16 + x] == 255;
        }
    // Counts 196 opaque texels out of 256, which leaves 60 for the frame. This total does not
    // depend on GUIClipTexel, so it would expose an error that the function and the texture share.
    EXPECT_EQ(opaque, 14 * 14);
}

TEST_F(GUIResourcesTest, TheClipTextureIsTheGlobalClipTexture)
{
    // Requested first, so that the texture exists and has been entered in the global properties
    // before they are searched.
    Texture2D* texture = GetGUIClipTexture();
    const Quillform::PropertySheet& globals = *GetGlobalShaderState().properties;
    const int offset = globals.FindTexture(FastPropertyName::GetOrCreateIndex("_GUIClipTexture"));
    // A negative offset means the property was not found. The assertion stops the test before such
    // an offset reaches GetTexEnv.
    ASSERT_GE(offset, 0);
    EXPECT_EQ(globals.GetTexEnv(offset)->assignedTexture, texture->GetTextureID());
}

TEST_F(GUIResourcesTest, MaterialsAreMadeOnceEvenWithoutTheirShaders)
{
    // Takes the console output of the calls below; this test does not check its text.
    ConsoleCapture console;
    Kyvex::Material* clip = GetClipMaterial();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(GetClipMaterial(), clip);
    EXPECT_EQ(clip->GetHideFlags(), 61u);
    Kyvex::Material* blit = GetBlitMaterial();
    Kyvex::Material* text = GetClipTextMaterial();
    EXPECT_NE(blit, clip);
    EXPECT_NE(text, clip);
    EXPECT_EQ(GetClipTextMaterial(), text);
    EXPECT_NE(GetGUIClipTexture(), nullptr);
}

TEST_F(GUIResourcesTest, AMissingDefaultFontIsLoggedAndNull)
{
    ConsoleCapture console;
    EXPECT_EQ(GetDefaultFont(), nullptr);
    EXPECT_NE(console.Text().find("Couldn't load default font or font material!"), std::string::npos);
}

TEST_F(GUIResourcesTest, TheDefaultFontIsTheBuiltinArialAndIsLookedUpAgainWhenGone)
{
    const char* missing = "Couldn't load default font or font material!";
    // The second round registers a different font object under the same name. A getter that held
    // on to the first font would fail there.
    for (int round = 0; round < 2; ++round)
    {
        Font* arial = static_cast<Font*>(Object::CreateByClassID(Font::kClassID, 0, kMemBaseObject));
        GetBuiltinResourceManager().RegisterResource("Arial.ttf", Font::kClassID, arial->GetInstanceID());
        // A new capture for each round, so the search for the message sees only what this round
        // logged.
        ConsoleCapture console;
        EXPECT_EQ(GetDefaultFont(), arial) << round;
        // Asks again while the font is still alive, so the repeated request is covered as well as
        // the first.
        EXPECT_EQ(GetDefaultFont(), arial) << round;
        EXPECT_EQ(console.Text().find(missing), std::string::npos) << round;
        // The list is emptied before the font is deleted, so the name never refers to a deleted
        // object.
        GetBuiltinResourceManager().Clear();
        // Unloaded: the next request finds whatever the built-in list names then.
        DeleteSingleObject(arial);
    }
    // With the list empty and both fonts deleted, the request must end in null and the message, as
    // if no font had ever been found.
    ConsoleCapture console;
    EXPECT_EQ(GetDefaultFont(), nullptr);
    EXPECT_NE(console.Text().find(missing), std::string::npos);
}

TEST_F(GUIResourcesTest, AMissingDefaultSkinIsNull)
{
    EXPECT_EQ(GetDefaultSkin(), nullptr);
}
