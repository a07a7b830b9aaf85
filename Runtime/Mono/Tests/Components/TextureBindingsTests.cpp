// The texture bindings over real textures, driven from script code
// (TextureBindingScripts.cs).
#include <gtest/gtest.h>

#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
class TextureBindingsTest : public MonoBehaviourTest
{
protected:
    static void SetUpTestSuite()
    {
        if (!FindClassInfo(Texture2D::kClassID))
            RegisterClassCallbacks(Texture2D::kClassID, Texture2D::RegisterClass, nullptr, nullptr, nullptr);
        if (!FindClassInfo(RenderTexture::kClassID))
            RegisterClassCallbacks(RenderTexture::kClassID, RenderTexture::RegisterClass, nullptr, nullptr, nullptr);
        MonoBehaviourTest::SetUpTestSuite();
    }
};

TEST_F(TextureBindingsTest, EachClassRegistersItsMembers)
{
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.Texture::"), 7u);
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.Gizmos::"), 5u);
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.Texture2D::"), 2u);  // creation and format so far
}

TEST_F(TextureBindingsTest, SizesAndSamplerSettingsOfARealTexture)
{
    constexpr int kRGBA32 = 4;
    auto* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemBaseObject));
    texture->ResetToDefaults();
    ASSERT_TRUE(texture->InitTexture(8, 4, kRGBA32, 0));
    EXPECT_EQ(CallStaticForString("TextureCalls", "Describe", {ScriptingWrapperFor(texture)}), "8x4 texel 0.125,0.25");
    EXPECT_EQ(texture->GetFilterMode(), 0);
    EXPECT_EQ(texture->GetWrapMode(), 1);
    EXPECT_EQ(texture->GetAnisoLevel(), 4);
    DeleteSingleObject(texture);
}

TEST_F(TextureBindingsTest, ScriptTexturesAreMadeOrRefusedLeavingNothing)
{
    EXPECT_EQ(CallStaticForString("TextureCalls", "Make"),
              "4x2 format 4 then KyvexException 'Failed to create texture because of invalid parameters.'");
}
} // namespace

namespace
{
TEST_F(TextureBindingsTest, ScriptRenderTexturesKeepTheirSettingsUntilCreated)
{
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.RenderTexture::"), 17u);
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

TEST_F(TextureBindingsTest, TemporaryTexturesAskThePoolForTheDepthOfTheirBits)
{
    TestGfxDevice device;
    SetGfxDevice(&device);
    CreateRenderTexturePool();
    std::vector<int> depthFormats;
    int oneSample = 1;
    for (int bits : {24, 16, 0, -3})
    {
        auto* texture = ScriptingGetNativeObject<RenderTexture>(CallStatic("TextureCalls", "Temporary", {&bits, &oneSample}));
        ASSERT_NE(texture, nullptr);
        depthFormats.push_back(texture->GetDepthFormat());
        CallStatic("TextureCalls", "Release", {ScriptingWrapperFor(texture)});
    }
    EXPECT_EQ(depthFormats, (std::vector<int>{2, 1, 0, 0}));
    int bits = 0, antiAliasing = 3;
    EXPECT_EQ(CallStatic("TextureCalls", "Temporary", {&bits, &antiAliasing}), nullptr);  // no such sample count
    EXPECT_EQ(GetRenderTexturePool()->GetTakenCount(), 0u);
    DestroyRenderTexturePool();
    SetGfxDevice(nullptr);
}
} // namespace
