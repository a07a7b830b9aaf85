// The texture bindings over real textures, driven from script code
// (TextureBindingScripts.cs).
#include <gtest/gtest.h>

#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/Texture3D.h"
#include "Runtime/Mono/Bindings/ScreenReadPermission.h"
#include <gmock/gmock.h>

namespace
{
// Adds only the registration of the texture classes; the managed calls, wrappers and cleanup come
// from the base fixture. A test that installs its own graphics device has to take it away again
// before it ends.
class TextureBindingsTest : public MonoBehaviourTest
{
protected:
    static void SetUpTestSuite()
    {
        // Registration comes before the base suite setup. The tests create textures and search for
        // them by these class IDs, so a class used in a new test has to be added here.
        RegisterClassesOnce({{Texture2D::kClassID, &Texture2D::RegisterClass},
                             {RenderTexture::kClassID, &RenderTexture::RegisterClass},
                             {Texture3D::kClassID, &Texture3D::RegisterClass}});
        MonoBehaviourTest::SetUpTestSuite();
    }
};

TEST_F(TextureBindingsTest, EachClassRegistersItsMembers)
{
    // The closing :: ends the class name, so the count for Texture does not take in Texture2D or
    // Texture3D. Adding or removing a binding of one of these classes means changing its number
    // here.
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.Texture::"), 8u);
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.Gizmos::"), 5u);
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.Texture2D::"), 12u);
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.Texture3D::"), 3u);
}

TEST_F(TextureBindingsTest, SizesAndSamplerSettingsOfARealTexture)
{
    constexpr int kRGBA32 = 4;
    auto* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemBaseObject));
    texture->ResetToDefaults();
    ASSERT_TRUE(texture->InitTexture(8, 4, kRGBA32, 0));
    // The texel size is one over each dimension: 1/8 = 0.125 and 1/4 = 0.25.
    EXPECT_EQ(CallStaticForString("TextureCalls", "Describe", {ScriptingWrapperFor(texture)}), "8x4 texel 0.125,0.25");
    // The settings are read from the native object after the script has run, not through the
    // wrapper.
    EXPECT_EQ(texture->GetFilterMode(), 0);
    EXPECT_EQ(texture->GetWrapMode(), 1);
    EXPECT_EQ(texture->GetAnisoLevel(), 4);
    DeleteSingleObject(texture);
}

// Counts the live Texture2D objects, so that a test can compare the number before and after a
// script call and notice one left behind.
size_t CountTextures2D()
{
    std::vector<Object*> textures;
    Object::FindObjectsOfType(Texture2D::kClassID, textures, false);
    return textures.size();
}

TEST_F(TextureBindingsTest, ScriptTexturesAreMadeOrRefusedLeavingNothing)
{
    EXPECT_EQ(CallStaticForString("TextureCalls", "Make"), "4x2 format 4");
    const std::string refused = "KyvexException 'Failed to create texture because of invalid parameters.'";
    // Each refused case breaks one thing where it can: a zero on either axis, a negative width, or
    // a width of 16385 (2 to the 14th, plus 1) beside a valid height of 1. All refusals carry the
    // same message.
    const struct
    {
        int width, height;
        std::string result;
    } cases[] = {{1, 1, "1x1"}, {0, 0, refused}, {4, 0, refused}, {0, 4, refused}, {16385, 1, refused}, {-1, 4, refused}};
    for (const auto& c : cases)
    {
        const size_t before = CountTextures2D();
        // Value arguments are handed to the managed method by address, and the table is const, so
        // each round needs its own local copies.
        int width = c.width, height = c.height;
        EXPECT_EQ(CallStaticForString("TextureCalls", "MakeSized", {&width, &height}), c.result) << width << "x" << height;
        // The count must come back to its old value for 1x1 as well, so the script has to destroy
        // the texture it made. For a refused size it shows that no half-made native object stays
        // alive.
        EXPECT_EQ(CountTextures2D(), before) << width << "x" << height;
    }
}
} // namespace

namespace
{
TEST_F(TextureBindingsTest, ScriptRenderTexturesKeepTheirSettingsUntilCreated)
{
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.RenderTexture::"), 17u);
    // The script returns a managed object and the test works on the native texture behind it.
    // Nothing here asks for the surfaces, so the settings are readable while IsCreated is still
    // false.
    auto* target = ScriptingGetNativeObject<RenderTexture>(CallStatic("TextureCalls", "MakeTarget"));
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->GetCreatedFromScript());
    EXPECT_EQ(target->GetWidth(), 128);
    EXPECT_EQ(target->GetHeight(), 32);
    EXPECT_EQ(target->GetColorFormat(), 2);
    EXPECT_EQ(target->GetDepthFormat(), 1);  // 16 bits
    EXPECT_FALSE(target->IsCreated());
    DeleteSingleObject(target);
}

// A device that gives every render texture the same two surfaces.
class SurfaceDevice : public TestGfxDevice
{
public:
    RenderSurfaceHandle CreateRenderColorSurface(TextureID, int, int, int, int, int, int, uint32_t) override
    {
        return &m_Color;
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID, int, int, int, int, int, uint32_t) override
    {
        return &m_Depth;
    }

private:
    // The handles given out point into the device itself, so a texture that uses them has to be
    // deleted while the device still exists.
    RenderSurfaceBase m_Color, m_Depth;
};

// Asking for a buffer makes the texture's surfaces, so that a script can
// render into a texture it has not drawn to yet.
TEST_F(TextureBindingsTest, AskingForABufferCreatesTheTexture)
{
    SurfaceDevice device;
    SetGfxDevice(&device);
    GpuCaps& caps = GetGpuCaps();
    // The capabilities are global state shared with other tests, so each changed value is saved
    // here and put back at the end.
    const bool savedRenderToTexture = caps.hasRenderToTexture;
    caps.hasRenderToTexture = true;
    auto* target = ScriptingGetNativeObject<RenderTexture>(CallStatic("TextureCalls", "MakeTarget"));
    ASSERT_NE(target, nullptr);
    ASSERT_FALSE(target->IsCreated());
    // This refers to the entry in the capabilities, not to anything in the texture, so it can
    // still be written after the texture is deleted. The index needs the target's format, which is
    // why the target is made first.
    bool& formatSupported = caps.supportsRenderTextureFormat[target->GetColorFormat()];
    const bool savedFormat = formatSupported;
    formatSupported = true;
    EXPECT_EQ(CallStaticForString("TextureCalls", "Buffers", {ScriptingWrapperFor(target)}), "dead gives buffers");
    // IsCreated was false just before the script call, so the surfaces can only come from asking
    // for the buffers.
    EXPECT_TRUE(target->IsCreated());
    // The texture goes while the device is still installed, since its surfaces belong to that
    // device. Only then is the global device pointer cleared, before the local device goes out of
    // scope.
    DeleteSingleObject(target);
    formatSupported = savedFormat;
    caps.hasRenderToTexture = savedRenderToTexture;
    SetGfxDevice(nullptr);
}

TEST_F(TextureBindingsTest, TemporaryTexturesAskThePoolForTheDepthOfTheirBits)
{
    TestGfxDevice device;
    SetGfxDevice(&device);
    // The pool lives inside the lifetime of the device: made after the device is installed,
    // destroyed before it is taken away.
    CreateRenderTexturePool();
    std::vector<int> depthFormats;
    int oneSample = 1;
    for (int bits : {24, 16, 0, -3})
    {
        auto* texture = ScriptingGetNativeObject<RenderTexture>(CallStatic("TextureCalls", "Temporary", {&bits, &oneSample}));
        ASSERT_NE(texture, nullptr);
        // The format is read before the release, because afterwards the texture belongs to the
        // pool again and may be handed out for another request.
        depthFormats.push_back(texture->GetDepthFormat());
        CallStatic("TextureCalls", "Release", {ScriptingWrapperFor(texture)});
    }
    // In the order of the loop, 24 bits give format 2, 16 bits give 1, and both 0 and the negative
    // -3 give 0, no depth.
    EXPECT_EQ(depthFormats, (std::vector<int>{2, 1, 0, 0}));
    int bits = 0, antiAliasing = 3;
    EXPECT_EQ(CallStatic("TextureCalls", "Temporary", {&bits, &antiAliasing}), nullptr);  // no such sample count
    // Zero shows two things: the four textures of the loop were given back, and the refused
    // request took nothing from the pool.
    EXPECT_EQ(GetRenderTexturePool()->GetTakenCount(), 0u);
    DestroyRenderTexturePool();
    SetGfxDevice(nullptr);
}
} // namespace

namespace
{
// Keeps each log text up to its first newline. Without a newline find gives npos, and substr then
// returns the whole text.
std::vector<std::string> FirstLines(const LogCapture& log)
{
    std::vector<std::string> texts;
    for (const CapturedLog& entry : log.Entries())
        texts.push_back(entry.text.substr(0, entry.text.find('\n')));
    return texts;
}

// Level sizes of the pixel arrays (a compressed level is whole blocks), the
// level checks, and a block too large for the texture refused before its
// array is made.
TEST_F(TextureBindingsTest, PixelArraysFollowTheLevelsAndTheirChecks)
{
    TestGfxDevice device;
    SetGfxDevice(&device);
    LogCapture log;
    // In the result, huge 0 and negative 0 are the empty arrays of refused blocks, and dxt 16 is
    // one whole 4 x 4 block. The bounds message shows the sum that failed: start 0 plus width
    // 65536 is more than the 20 available. The log check below accepts other messages and any
    // order.
    EXPECT_EQ(CallStaticForString("PixelCalls", "Pixels"),
              "1,0,0,1 1 16 0,1,0,1 bilinear 0,1,0,1 levels True 1 wide 24 huge 0 negative 0 dxt 16 resize True 8 white "
              "none True");
    // A block that cannot be read gets an empty array and the rectangle check's own message.
    EXPECT_THAT(FirstLines(log), ::testing::IsSupersetOf({"GetPixels32 failed: invalid miplevel, must be between 0 and 3",
                                                          "SetPixels32 failed: invalid miplevel, must be between 0 and 3",
                                                          "Texture rectangle is out of bounds (0 + 65536 > 20)",
                                                          "Width and height must be positive"}));
    SetGfxDevice(nullptr);
}

TEST_F(TextureBindingsTest, UnreadableTexturesRaiseExceptOnResize)
{
    TestGfxDevice device;
    SetGfxDevice(&device);
    auto* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemBaseObject));
    texture->ResetToDefaults();
    texture->SetName("Locked");
    ASSERT_TRUE(texture->InitTexture(4, 4, 4, 0));
    // Readability is switched off only after the storage has been made, so the script meets a
    // complete texture whose pixels it may not touch.
    texture->SetIsReadable(false);
    LogCapture log;
    EXPECT_EQ(CallStaticForString("PixelCalls", "Locked", {ScriptingWrapperFor(texture)}),
              "KyvexException 'Texture 'Locked' is not readable, the texture memory can not be accessed from scripts. You "
              "can make the texture readable in the Texture Import Settings.' ok");
    // ElementsAre allows exactly this one line: the resize logs and carries on, while the raised
    // exception reaches the script without a log entry of its own.
    EXPECT_THAT(FirstLines(log), ::testing::ElementsAre("Texture is not readable."));
    DeleteSingleObject(texture);
    SetGfxDevice(nullptr);
}

// Taking a picture a script may not read forbids reading the screen back
// for good, even into a readable texture.
TEST_F(TextureBindingsTest, ScreenReadsAfterAnUnauthorisedDownloadRaise)
{
    auto* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemBaseObject));
    texture->ResetToDefaults();
    ASSERT_TRUE(texture->InitTexture(4, 4, 4, 0));
    // The texture itself stays readable, so the exception must come from the ban and not from the
    // readability check.
    ForbidScreenRead();
    EXPECT_EQ(CallStaticForString("PixelCalls", "ReadBack", {ScriptingWrapperFor(texture)}),
              "SecurityException 'Reading from the screen is not allowed when you have used a downloaded texture without "
              "proper crossdomain.xml authorization'");
    DeleteSingleObject(texture);
}

TEST_F(TextureBindingsTest, VolumeTexturesAreMadeFilledOrRefused)
{
    TestGfxDevice device;
    SetGfxDevice(&device);
    LogCapture log;
    EXPECT_EQ(CallStaticForString("PixelCalls", "Volume"),
              "4x4 KyvexException 'Failed to create texture because of invalid parameters.'");
    EXPECT_THAT(FirstLines(log), ::testing::Contains("Texture3D has non-power of two size"));
    std::vector<Object*> volumes;
    Object::FindObjectsOfType(Texture3D::kClassID, volumes, false);
    // No volume may remain, neither the refused one nor the 4x4 one that the script filled.
    EXPECT_TRUE(volumes.empty());
    SetGfxDevice(nullptr);
}
} // namespace
