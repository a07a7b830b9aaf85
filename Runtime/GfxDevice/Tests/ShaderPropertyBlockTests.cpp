/*
 * Checks a block of named shader values, kept as a list of entries that point into one flat array
 * of floats. Add calls append without looking for the name, while Set calls change the first entry
 * of that name if its shape fits and append one if the name is absent. The tests also cover colour
 * space conversion on the way in and out, and the hash over the values, which changes only when
 * ComputeHash is called. The last test covers a block that refers to arrays owned by the caller.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Foundation/Hash/MurmurHash.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"

namespace
{
constexpr char kMismatch[] = "The material property is different from already stored property.";

// Renders in linear colour space for the test's lifetime.
struct LinearColorSpace
{
  LinearColorSpace() : saved(GetActiveColorSpaceHooks())
  {
    ActiveColorSpaceHooks hooks;
    hooks.getPlayerSettingsColorSpace = [](int& space) {
      space = kLinearColorSpace;
      return true;
    };
    hooks.deviceSupportsSRGB = [] { return true; };
    SetActiveColorSpaceHooks(hooks);
  }
  ~LinearColorSpace() { SetActiveColorSpaceHooks(saved); }
  ActiveColorSpaceHooks saved;
};

TEST(ShaderPropertyBlockTest, TheSameNameTwiceKeepsBothAndLookupsFindTheFirst)
{
  ShaderPropertyBlock block;
  block.AddFloat(1, 2.0f);
  block.AddFloat(1, 3.0f);
  ASSERT_EQ(block.GetEntryCount(), 2u);
  EXPECT_EQ(*block.GetFloat(1), 2.0f);
  // Only the first of the two entries changes; the second keeps 3.0.
  block.SetFloat(1, 5.0f);
  EXPECT_EQ(block.GetValueData()[0], 5.0f);
  EXPECT_EQ(block.GetValueData()[1], 3.0f);
  EXPECT_EQ(block.GetVector(1), nullptr); // a float is no vector
}

TEST(ShaderPropertyBlockTest, ASetOfAnotherShapeLogsAndLeavesTheValue)
{
  const float vector[4] = {1, 2, 3, 4};
  ShaderPropertyBlock block;
  // Name 7 holds a vector and name 8 a float. Each is then set as something else, and neither the
  // values nor the number of entries may change.
  block.AddVector(7, vector);
  block.AddFloat(8, 1.0f);
  ConsoleCapture console;
  block.SetFloat(7, 9.0f);
  EXPECT_NE(console.Text().find(kMismatch), std::string::npos);
  const float other[4] = {5, 6, 7, 8};
  block.SetVector(8, other);
  block.SetTexture(7, 2, 99);
  EXPECT_EQ(std::memcmp(block.GetVector(7), vector, sizeof(vector)), 0);
  EXPECT_EQ(*block.GetFloat(8), 1.0f);
  EXPECT_EQ(block.GetEntryCount(), 2u);
}

TEST(ShaderPropertyBlockTest, SettingAComponentOfAnAbsentNameAddsZerosAroundIt)
{
  ShaderPropertyBlock block;
  // Writes component 2 of a four-component value. The name is new, so a whole vector is added with
  // the other components zero; the later call for component 0 finds it and adds no entry.
  block.SetComponent(3, 4, 2, 7.0f);
  const float* values = block.GetVector(3);
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values[0], 0.0f);
  EXPECT_EQ(values[1], 0.0f);
  EXPECT_EQ(values[2], 7.0f);
  EXPECT_EQ(values[3], 0.0f);
  block.SetComponent(3, 4, 0, 1.0f);
  EXPECT_EQ(block.GetVector(3)[0], 1.0f);
  EXPECT_EQ(block.GetEntryCount(), 1u);
}

TEST(ShaderPropertyBlockTest, TexturesStoreTheirIDAndDimension)
{
  ShaderPropertyBlock block;
  block.SetTexture(4, 2, 0x12345678u);
  // Setting the texture again replaces both the ID and the dimension in the same entry.
  block.SetTexture(4, 4, 0x0BADF00Du);
  ASSERT_EQ(block.GetEntryCount(), 1u);
  uint32_t id;
  // The ID is stored as raw bits in a float slot, so it is copied out bytewise; converting the
  // float to an integer would give another number.
  std::memcpy(&id, block.GetFloat(4), sizeof(id));
  EXPECT_EQ(id, 0x0BADF00Du);
  EXPECT_EQ(block.GetEntry(0).textureDimension, 4);
  const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  block.AddMatrix(5, matrix);
  EXPECT_EQ(block.GetEntry(1).rows, 4);
  // The texture takes up one float, so the matrix values start at index 1.
  EXPECT_EQ(block.GetEntry(1).offset, 1u);
  EXPECT_NE(block.FindValues(5, 4, 4), nullptr);
}

TEST(ShaderPropertyBlockTest, ColoursConvertInLinearSpaceExceptAlpha)
{
  // One channel lies above 1, so the way back must not clamp it. Alpha equals red here, which
  // shows the difference: in linear space red is stored as about 0.214 and alpha stays 0.5.
  const float color[4] = {0.5f, 0.25f, 1.5f, 0.5f};
  for (bool linear : {false, true})
  {
    // The pointer is null on the first pass, so the hooks are replaced for the linear pass alone
    // and restored when that pass ends.
    std::unique_ptr<LinearColorSpace> space(linear ? new LinearColorSpace : nullptr);
    ShaderPropertyBlock block;
    block.AddColor(1, color);
    // Component 3 is alpha, which is stored unconverted in both colour spaces.
    block.SetColorComponent(2, 4, 3, 0.5f);
    EXPECT_EQ(block.GetVector(2)[3], 0.5f);
    EXPECT_EQ(block.GetVector(1)[3], 0.5f);
    EXPECT_NEAR(block.GetVector(1)[0], linear ? 0.214041f : 0.5f, 1e-5f);
    float back[4];
    ASSERT_TRUE(block.GetColor(1, back));
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(back[i], color[i], 1e-4f) << linear << " channel " << i;
    EXPECT_FALSE(block.GetColor(9, back));
  }
}

TEST(ShaderPropertyBlockTest, EqualValuesInEqualOrderHashEqualWhateverTheNames)
{
  ShaderPropertyBlock a, b, empty;
  const uint32_t emptyHash = empty.GetHash();
  EXPECT_EQ(empty.ComputeHash(), emptyHash);
  // A new block already carries the hash of zero bytes, so it needs no ComputeHash call to be
  // comparable.
  EXPECT_EQ(emptyHash, MurmurHash2(nullptr, 0, 0x9747B28Cu));
  a.AddFloat(1, 0.5f);
  a.AddFloat(2, 0.25f);
  b.AddFloat(3, 0.5f);
  b.AddFloat(4, 0.25f);
  EXPECT_EQ(a.ComputeHash(), b.ComputeHash());
  const float words[2] = {0.5f, 0.25f};
  // The hash covers the float data alone; names 1 and 2 in one block and 3 and 4 in the other make
  // no difference.
  EXPECT_EQ(a.GetHash(), MurmurHash2(words, sizeof(words), 0x9747B28Cu));
  b.SetFloat(3, 0.75f);
  EXPECT_EQ(b.GetHash(), a.GetHash()); // only ComputeHash updates it
  EXPECT_NE(b.ComputeHash(), a.GetHash());
}

TEST(ShaderPropertyBlockTest, AViewReportsTheCallersArraysAndFreesNothing)
{
  // The last field is the index of the entry's first value: name 2 starts at values[1], so its
  // component 3 is values[4], which is 4.
  const ShaderPropertyBlock::Entry entries[2] = {{1, 1, 1, 0, 1, 0}, {2, 1, 4, 0, 1, 1}};
  const float values[5] = {9, 1, 2, 3, 4};
  {
    ShaderPropertyBlock view;
    // The block owns a value before it becomes a view, so the switch from own storage to the
    // caller's arrays is covered too.
    view.AddFloat(5, 1.0f);
    view.InitAsView(entries, 2, values, 5);
    EXPECT_TRUE(view.IsView());
    // A view starts with hash 0 and not with a hash of its values.
    EXPECT_EQ(view.GetHash(), 0u);
    EXPECT_EQ(view.GetEntryData(), entries);
    EXPECT_EQ(view.GetValueData(), values);
    EXPECT_EQ(view.GetValueCount(), 5u);
    EXPECT_EQ(*view.GetFloat(1), 9.0f);
    EXPECT_EQ(view.GetVector(2)[3], 4.0f);
    // A change takes a private copy; the caller's arrays stay as they were.
    ShaderPropertyBlock copy(view);
    copy.SetFloat(1, 7.0f);
    EXPECT_FALSE(copy.IsView());
    EXPECT_EQ(*copy.GetFloat(1), 7.0f);
  } // destroying the view must not free the stack arrays (the sanitizer build checks)
  EXPECT_EQ(values[0], 9.0f);
}
} // namespace
