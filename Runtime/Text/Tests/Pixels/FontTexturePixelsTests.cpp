// Glyphs of the block font uploaded into the font's Alpha8 texture through
// the device's sub-rectangle upload, read back inside and around their cells.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GLES/BlitProgramGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Text/Tests/TextTestSupport.h"

namespace
{
// The texture drawn into a render texture of its size with point sampling;
// the coverage of texel (x, y) is the alpha of pixel x + y * width.
std::vector<uint8_t> ReadCoverage(const Font& font)
{
    const int width = font.GetTextureWidth();
    const int height = font.GetTextureHeight();
    const TextureID texture = font.m_Texture.Resolve()->GetTextureID();
    GfxDeviceGLES& device = Device();
    device.SetTextureParams(texture, 2, 0, 1, 0, false, 0, 0.0f);
    TestRenderTexture target(width, height);
    RenderTargetSetup setup;
    InitRenderTargetSetup(setup, target.surface, nullptr);
    device.SetRenderTargets(setup);
    device.GetFramebufferCache().ApplyTargets();
    BlitProgramGLES blit;
    EXPECT_TRUE(blit.Create(device, BlitProgramGLES::kWithAlpha));
    blit.BlitRegion(device, width, height, texture, 0, 0, width, height, RectInt{0, 0, width, height});
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    device.GetApiLayer().BindFramebuffer(1, device.GetApiLayer().GetBoundFramebuffer(0));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    device.SetRenderTargets(BackBufferSetup());
    std::vector<uint8_t> coverage(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        coverage[i] = uint8_t(pixels[i] >> 24);
    return coverage;
}

class FontTexturePixelsTest : public FontEngineTest
{
protected:
    void SetUp() override
    {
        FontEngineTest::SetUp();
        font = NewTexturedFont(MakeBlockFont({{'W', 12, 8, 13}, {'T', 6, 10, 7}}), 16, 2);
    }
    void TearDown() override
    {
        DestroyTexturedFont(font);
        FontEngineTest::TearDown();
    }
    uint8_t At(const std::vector<uint8_t>& coverage, int x, int y) const
    {
        return coverage[size_t(x) + size_t(y) * size_t(font->GetTextureWidth())];
    }
    bool RequestText(const std::vector<UInt16>& codes)
    {
        return font->RequestCharacters(codes.data(), int(codes.size()), 0, 0, {});
    }
    Font* font = nullptr;
};

TEST_F(FontTexturePixelsTest, AGlyphLiesTwoTexelsInsideItsPaddedCell)
{
    ASSERT_TRUE(RequestText({'T'}));  // cell (0, 0, 10 + 1, 14 + 1), glyph 6 x 10 at (2, 2)
    const std::vector<uint8_t> coverage = ReadCoverage(*font);
    for (auto [x, y] : {std::pair{3, 3}, {5, 7}, {6, 10}})
        EXPECT_EQ(At(coverage, x, y), 255) << x << "," << y;
    for (auto [x, y] : {std::pair{0, 6}, {1, 6}, {9, 6}, {5, 0}, {5, 1}, {5, 13}, {20, 20}})
        EXPECT_EQ(At(coverage, x, y), 0) << x << "," << y;
}

TEST_F(FontTexturePixelsTest, AWideGlyphIsStoredTurned)
{
    ASSERT_TRUE(RequestText({'W'}));  // 12 x 8 stored 8 x 12 at (2, 2)
    const std::vector<uint8_t> coverage = ReadCoverage(*font);
    for (auto [x, y] : {std::pair{3, 3}, {8, 12}, {5, 8}})
        EXPECT_EQ(At(coverage, x, y), 255) << x << "," << y;
    for (auto [x, y] : {std::pair{11, 5}, {12, 5}, {5, 15}})
        EXPECT_EQ(At(coverage, x, y), 0) << x << "," << y;
}

TEST_F(FontTexturePixelsTest, TwoGlyphsTakeSeparateCellsAndAResetClearsThem)
{
    ASSERT_TRUE(RequestText({'T', 'W'}));
    Rectf vert, uv;
    bool flipped = false;
    font->GetCharacterQuad('W', 0, 0, vert, uv, flipped);
    const int x = int(uv.x * float(font->GetTextureWidth()) + 0.5f);
    const int top = int((uv.y + uv.height) * float(font->GetTextureHeight()) + 0.5f);
    std::vector<uint8_t> coverage = ReadCoverage(*font);
    EXPECT_EQ(At(coverage, 5, 7), 255);
    EXPECT_EQ(At(coverage, x + 5, top + 7), 255);
    EXPECT_EQ(At(coverage, x + 1, top + 7), 0);
    ASSERT_TRUE(font->ResetDynamicTexture());
    coverage = ReadCoverage(*font);
    EXPECT_EQ(At(coverage, 5, 7), 0);
    EXPECT_EQ(At(coverage, x + 5, top + 7), 0);
}
}
