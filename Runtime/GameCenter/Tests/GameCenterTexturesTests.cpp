/*
 * Checks the size, format and upload of the textures made from Game Center images. Make keeps each
 * texture it gets, and TearDown destroys them before the base fixture goes. The upload test reads
 * what the fixture's device recorded.
 */
#include <gtest/gtest.h>

#include "Runtime/GameCenter/GameCenterTextures.h"
#include "Runtime/Image/Tests/ImageFileFixtures.h"
#include "Runtime/Shaders/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace {

class GameCenterTexturesTest : public TextureTest
{
protected:
    Texture2D* Make(const GameCenterImage& image)
    {
        Texture2D* texture = CreateGameCenterTexture(image);
        // Null is a valid answer for an image of kind kNone and must not reach Destroy.
        if (texture != nullptr)
            made.push_back(texture);
        return texture;
    }
    void TearDown() override
    {
        for (Texture2D* texture : made)
            Destroy(*texture);
        TextureTest::TearDown();
    }
    std::vector<Texture2D*> made;
};

TEST_F(GameCenterTexturesTest, DefaultPhotoAndNone)
{
    EXPECT_EQ(nullptr, Make({GameCenterImage::kNone, {}}));
    Texture2D* fallback = Make({GameCenterImage::kDefault, {}});
    ASSERT_NE(nullptr, fallback);
    EXPECT_EQ(76, fallback->GetDataWidth());
    EXPECT_EQ(76, fallback->GetDataHeight());
    EXPECT_EQ(5, fallback->GetTextureFormat());

    Texture2D* sized = Make({GameCenterImage::kImage, {40.9, 30.2, {}}});  // no data: the size in points, truncated
    ASSERT_NE(nullptr, sized);
    EXPECT_EQ(40, sized->GetDataWidth());
    EXPECT_EQ(30, sized->GetDataHeight());

    // The stated 16 x 16 differs from the PNG's 64 x 32, so the result shows which size wins.
    Texture2D* photo = Make({GameCenterImage::kImage, {16, 16, fixtures::MakeGradientPng(64, 32)}});
    ASSERT_NE(nullptr, photo);
    EXPECT_EQ(64, photo->GetDataWidth());  // the data sets the final size
    EXPECT_EQ(32, photo->GetDataHeight());
}

// A loaded photo is on the device at once (a script shows it as it comes);
// data that does not decode shows the 8 x 8 placeholder in its place.
TEST_F(GameCenterTexturesTest, LoadedPhotosReachTheDevice)
{
    struct Case
    {
        std::vector<uint8_t> png;
        int width, height;
    };
    // The second entry has six bytes, fewer than the eight of a PNG signature, so it cannot
    // decode. Its 8 x 8 differs from the stated 16 x 16, which tells the placeholder from a blank
    // texture of the stated size.
    const std::vector<Case> cases = {
        {fixtures::MakeGradientPng(64, 32), 64, 32},
        {{0x89, 'P', 'N', 'G', 0, 0}, 8, 8},
    };
    for (const Case& c : cases)
    {
        // Drops the uploads of the case before, or the count below would be off.
        device.uploads.clear();
        Texture2D* photo = Make({GameCenterImage::kImage, {16, 16, c.png}});
        ASSERT_NE(nullptr, photo);
        // Exactly one upload: creating the texture at 16 x 16 must not send one of its own.
        ASSERT_EQ(1u, device.uploads.size()) << c.width;
        EXPECT_EQ(photo->GetTextureID(), device.uploads[0].id);
        EXPECT_EQ(c.width, device.uploads[0].width);
        EXPECT_EQ(c.height, device.uploads[0].height);
    }
}

}  // namespace
