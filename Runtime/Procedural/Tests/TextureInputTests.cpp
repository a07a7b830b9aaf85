// Texture inputs: the layouts a kit request may ask for and their
// conversions, refused layouts, inputs without a texture (zeros, also in
// the 16-bit buffer), and the mapping of requests to inputs by order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Procedural/TextureInput.h"
#include "Runtime/Procedural/Tests/SubstanceTestSupport.h"

namespace
{
// Fills a SubstanceMaterialData by hand and calls ApplyTextureInput directly, so the tests see the
// record without running a computation.
class TextureInputTest : public SubstanceTest
{
protected:
  Texture2D& Picture(int width, int height, const std::vector<ColorRGBA32>& pixels)
  {
    Texture2D& picture = New<Texture2D>();
    picture.InitTexture(width, height, kTexFormatRGBA32, 0);
    picture.SetPixels32(0, pixels.data(), int(pixels.size()));
    return picture;
  }
  // One image input (kit index `index`) per texture ID, in order.
  void Inputs(const std::vector<std::pair<uint32_t, int>>& indexAndTexture)
  {
    // Each pass appends to both lists, which keeps the n-th image input paired with the n-th
    // texture input.
    for (const auto& [index, textureID] : indexAndTexture)
    {
      SubstanceInput input;
      input.name = "image" + std::to_string(index);
      input.internalType = kSubstanceInternalTypeImage;
      input.internalIndex = index;
      data.m_Inputs.push_back(input);
      data.textureInputs.emplace_back(textureID);
    }
  }
  // Answers a request on a thread of its own (as the worker would) while
  // this thread serves the texture; returns the record handed to the kit.
  SubstanceTextureInput Request(unsigned int index, int width, int height, int code)
  {
    // The pixels start out null, so a refused request can be told from an answered one.
    SubstanceTextureInput request{nullptr, uint16_t(width), uint16_t(height), uint8_t(code), 0, 1, 0};
    std::atomic<bool> done{false};
    // With a texture set, ApplyTextureInput waits until the main thread has copied the pixels.
    // Called on this thread it would wait for an Update that could not run.
    std::thread worker([&] {
      ApplyTextureInput(data, index, request);
      done.store(true);
    });
    WaitUntil([&] {
      if (done.load())
        return true;
      system->Update(0);
      return false;
    });
    worker.join();
    return request;
  }
  template<class T>
  static std::vector<T> Values(const SubstanceTextureInput& record, size_t count)
  {
    std::vector<T> values(count);
    // The pixels belong to the texture input and may be replaced by its next request, so they are
    // copied out at once.
    std::memcpy(values.data(), record.pixels, count * sizeof(T));
    return values;
  }

  SubstanceMaterialData data;
};

TEST_F(TextureInputTest, RequestedLayoutsAreConvertedFromTheTexture)
{
  Texture2D& picture = Picture(2, 1, {{30, 60, 90, 255}, {255, 255, 254, 255}});
  Texture2D& white = Picture(1, 1, {{255, 255, 255, 255}});
  Texture2D& one = Picture(1, 1, {{1, 1, 1, 1}});
  Inputs({{0, picture.GetInstanceID()}, {1, white.GetInstanceID()}, {2, one.GetInstanceID()}});

  // The grey value is the truncated mean: (30 + 60 + 90) / 3 = 60 and (255 + 255 + 254) / 3 = 254.
  const SubstanceTextureInput luminance = Request(0, 2, 1, Substance_PF_L);
  EXPECT_EQ(luminance.pixelFormat, Substance_PF_L);
  EXPECT_EQ(Values<uint8_t>(luminance, 2), (std::vector<uint8_t>{60, 254}));
  // White luminance is 765 * 256 / 3 = 65280, not 65535, because luminance is scaled by 256 while
  // colour components are scaled by 257.
  EXPECT_EQ(Values<uint16_t>(Request(1, 1, 1, Substance_PF_L | Substance_PF_16b), 1), (std::vector<uint16_t>{65280}));
  EXPECT_EQ(Values<uint16_t>(Request(2, 1, 1, Substance_PF_RGBA | Substance_PF_16b), 4),
            (std::vector<uint16_t>{257, 257, 257, 257}));
  // The alpha bytes are dropped and the two pixels lie next to each other, three bytes each.
  EXPECT_EQ(Values<uint8_t>(Request(0, 2, 1, Substance_PF_RGB), 6), (std::vector<uint8_t>{30, 60, 90, 255, 255, 254}));
  EXPECT_TRUE(log->messages.empty());
}

TEST_F(TextureInputTest, UnsupportedLayoutsAreRefusedByName)
{
  // Texture ID 0 is enough here, because the layout is looked up before the texture matters.
  Inputs({{5, 0}});
  for (int code : {4, 29})
  {
    const SubstanceTextureInput record = Request(5, 1, 1, code);
    EXPECT_EQ(record.pixels, nullptr);
    EXPECT_EQ(CountMessages(*log, "Failed to push Substance texture input : unsupported format " +
                                      std::to_string(code) + " for input image5"),
              1);
  }
}

TEST_F(TextureInputTest, AnInputWithoutATextureIsFedZeros)
{
  Inputs({{0, 0}});
  for (int code : {0, 0x10, 12})
  {
    // The code that is neither RGBA nor L is taken as four 16-bit components, so its 3 x 2 picture
    // takes 48 bytes.
    const int bytesPerPixel = code == Substance_PF_RGBA ? 4 : code == Substance_PF_L ? 1 : 8;
    const SubstanceTextureInput record = Request(0, 3, 2, code);
    ASSERT_NE(record.pixels, nullptr) << code;
    EXPECT_EQ(Values<uint8_t>(record, size_t(3 * 2 * bytesPerPixel)), std::vector<uint8_t>(3 * 2 * bytesPerPixel, 0))
        << code;
  }
}

TEST_F(TextureInputTest, RequestsFindTheirInputByOrderNotByIndex)
{
  Texture2D& red = Picture(1, 1, {{255, 0, 0, 255}});
  Texture2D& blue = Picture(1, 1, {{0, 0, 255, 255}});
  // Kit index 7 gets texture position 0 and kit index 3 gets position 1. The number between them
  // is added to m_Inputs alone, so it must not shift the count; using the kit index as a position
  // would run past the two entries.
  Inputs({{7, red.GetInstanceID()}});
  SubstanceInput number;
  number.name = "number";
  number.internalIndex = 0;
  data.m_Inputs.push_back(number);
  Inputs({{3, blue.GetInstanceID()}});
  EXPECT_EQ(Values<uint8_t>(Request(3, 1, 1, Substance_PF_RGBA), 4), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(Values<uint8_t>(Request(7, 1, 1, Substance_PF_RGBA), 4), (std::vector<uint8_t>{255, 0, 0, 255}));
}
} // namespace
