// The texture bindings over real textures, driven from script code
// (TextureBindingScripts.cs).
#include <gtest/gtest.h>

#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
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
