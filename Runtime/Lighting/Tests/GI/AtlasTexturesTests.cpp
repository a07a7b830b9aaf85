// Upload and release of the GI atlas texture sets.
#include <gtest/gtest.h>

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Lighting/GI/AtlasTextures.h"
#include "Runtime/Lighting/GI/GITextures.h"
#include "Runtime/Lighting/Tests/GI/GITestSupport.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
using AtlasTexturesTest = GITest;

const char* const kInUse = "Attempting to release atlas texture that is in use. Cannot release texture.";

Hash128 HashOf(uint64_t value)
{
  Hash128 hash;
  hash.u64[0] = value;
  return hash;
}

int NewTexture() { return CreateGITexture2D(4, 4, kTexFormatRGBA32, 2, "Kyvex GI SystemTex RGBM")->GetInstanceID(); }

TEST_F(AtlasTexturesTest, OnlyDirtySlotsWithATextureAreUploaded)
{
  AtlasTextureSetMap sets;
  AtlasTextureSet* set = sets[HashOf(1)] = NewAtlasTextureSet();
  set->textures[0] = NewTexture();
  set->textures[2] = NewTexture();
  set->dirty[0] = set->dirty[1] = set->dirty[2] = 1; // slot 1 has no texture
  // Counts from here, so uploads made while the textures were created do not matter.
  const int before = device.uploads2D;
  UploadAtlasTextures(sets);
  EXPECT_EQ(device.uploads2D, before + 2);
  // Slot 1 loses its flag as well although it had nothing to upload; otherwise it would stay dirty
  // for good.
  EXPECT_EQ(set->dirty[0] + set->dirty[1] + set->dirty[2], 0);
  UploadAtlasTextures(sets); // nothing written since
  EXPECT_EQ(device.uploads2D, before + 2);
  // A new set starts with a count of 1. Without this the release would treat it as in use, keep
  // the textures and log an error.
  set->referenceCount = 0;
  ReleaseAllAtlasTextureSets(sets);
}

TEST_F(AtlasTexturesTest, SetsGoWhenNoSystemUsesThem)
{
  AtlasTextureSetMap sets;
  AtlasTextureSet* shared = sets[HashOf(1)] = NewAtlasTextureSet();
  shared->textures[0] = NewTexture();
  shared->referenceCount = 2; // two systems binding output 0
  AtlasTextureSet* held = sets[HashOf(2)] = NewAtlasTextureSet();
  held->referenceCount = 0;
  held->extra = 1; // not releasable yet
  const int texture = shared->textures[0];

  shared->referenceCount.fetch_sub(1);
  // Neither set may go yet: the shared one still has one user, and the other has no users but a
  // nonzero `extra`.
  ReleaseUnusedAtlasTextureSets(sets);
  EXPECT_EQ(sets.size(), 2u);
  shared->referenceCount.fetch_sub(1); // the last system went
  ReleaseUnusedAtlasTextureSets(sets);
  EXPECT_EQ(sets.size(), 1u);
  // Dropping the set also destroys the texture it named.
  EXPECT_EQ(FindLoadedObject(texture), nullptr);
  EXPECT_TRUE(Logged().empty());
  held->extra = 0;
  ReleaseAllAtlasTextureSets(sets);
  EXPECT_TRUE(sets.empty());
}

TEST_F(AtlasTexturesTest, ReleasingASetInUseKeepsItsTextures)
{
  AtlasTextureSetMap sets;
  AtlasTextureSet* set = sets[HashOf(1)] = NewAtlasTextureSet(); // reference count 1
  const int texture = set->textures[0] = NewTexture();
  // The map is emptied even though the set is in use; what is held back is the texture.
  ReleaseAllAtlasTextureSets(sets);
  EXPECT_TRUE(sets.empty());
  const std::vector<std::string> logged = Logged();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find(kInUse), std::string::npos) << logged[0];
  Object* kept = FindLoadedObject(texture);
  ASSERT_NE(kept, nullptr);
  // No set refers to the texture any more, so the test has to destroy it itself.
  DeleteSingleObject(kept);
}
} // namespace
