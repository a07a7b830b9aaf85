// The sprite and spherical-harmonics bindings, driven from script code
// (SpriteBindingScripts.cs).
#include <gtest/gtest.h>

#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Sprites/Sprite.h"

namespace
{
// Only registers the sprite class; a test that needs a sprite creates and deletes it itself.
class SpriteBindingsTest : public MonoBehaviourTest
{
protected:
    static void SetUpTestSuite()
    {
        RegisterClassesOnce({{Sprite::kClassID, &Sprite::RegisterClass}});
        MonoBehaviourTest::SetUpTestSuite();
    }
};

TEST_F(SpriteBindingsTest, EachClassRegistersItsMembers)
{
    // The "::" ends the class name, so Sprite does not also count the members of
    // Sprites.DataUtility.
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.Sprite::"), 5u);
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.Sprites.DataUtility::"), 4u);
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.SortingLayer::"), 1u);
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.Rendering.SphericalHarmonicsL2::"), 3u);
}

TEST_F(SpriteBindingsTest, ATightlyPackedSpriteWithoutTextureKeepsTheWholeTextureAndRefusesItsRect)
{
    auto* sprite = static_cast<Sprite*>(Object::CreateByClassID(Sprite::kClassID, 0, kMemBaseObject));
    sprite->ResetToDefaults();
    sprite->SetRect(Rectf(0, 0, 20, 10));
    sprite->SetBorder(Vector4f(1, 2, 3, 4));
    sprite->GetRenderData().textureRect = Rectf(0, 0, 16, 8);
    // Padding is the part of the rect the texture rect leaves free: left 2, bottom 1, right 20 -
    // 16 - 2 = 2, top 10 - 8 - 1 = 1. The minimum size adds opposite borders: 1 + 3 = 4 and 2 + 4
    // = 6.
    sprite->GetRenderData().textureRectOffset = Vector2f(2, 1);
    sprite->GetRenderData().settingsRaw = 1;
    // Without a texture the outer and inner coordinates fall back to 0,0,1,1, and only the texture
    // rect raises.
    EXPECT_EQ(CallStaticForString("SpriteCalls", "Describe", {ScriptingWrapperFor(sprite)}),
              "20x10 ppu 100 border 1,2,3,4 texture none outer 0,0,1,1 inner 0,0,1,1 padding 2,1,2,1 min 4,6 "
              "KyvexException 'Sprite is not rectangle-packed. TextureRect is invalid.'");
    DeleteSingleObject(sprite);
    EXPECT_EQ(CallStaticForString("SpriteCalls", "NullSprite"), "NullReferenceException ''");
}

// The three numbers are the red, green and blue first coefficients; the rest must stay 0, and
// clearing must zero them all.
TEST_F(SpriteBindingsTest, AmbientLightFillsOnlyTheFirstCoefficientOfEachChannel)
{
    EXPECT_EQ(CallStaticForString("SpriteCalls", "Ambient"), "1,0.5,0.25 others 0 cleared 0");
}
} // namespace
