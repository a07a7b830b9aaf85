/*
 * Exercises the path list of a polygon: its initial content, setting paths by index, and filling
 * it from a sprite's outlines. The fixture routes log output into a global list for the length of
 * a test, so that rejected indices can be checked by their messages.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Sprites/Polygon2DPaths.h"
#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Sprites/Tests/SpriteTestSupport.h"
#include "Runtime/Shaders/Textures/Tests/TextureTestSupport.h"

namespace
{
// Global because the log handler is a plain function without context; SetUp empties it for each
// test.
std::vector<std::string> gPathErrors;
void RecordPathError(const char* message, const char*, LogType) { gPathErrors.push_back(message); }

class Polygon2DPathsTest : public TextureTest
{
protected:
  void SetUp() override
  {
    TextureTest::SetUp();
    gPathErrors.clear();
    SetLogEntryHandler(RecordPathError);
  }
  void TearDown() override
  {
    SetLogEntryHandler(nullptr);
    TextureTest::TearDown();
  }
};

TEST_F(Polygon2DPathsTest, ANewListHoldsTheUnitSquare)
{
  Polygon2DPaths paths;
  ASSERT_EQ(paths.GetPathCount(), 1);
  // Corners at -1 and 1, so the sides are 2 long; the order is clockwise.
  EXPECT_EQ(paths.GetPath(0), (Polygon2DPaths::Path{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}));
}

TEST_F(Polygon2DPathsTest, SettingPathsInsideAndOutsideTheList)
{
  Polygon2DPaths paths;
  paths.SetPathCount(0);
  const Polygon2DPaths::Path triangle{{0, 0}, {1, 0}, {0, 1}};
  // On an empty list index 0 is accepted and creates the path. With two paths the index equal to
  // the count is refused, as the calls below show.
  paths.SetPath(0, triangle);
  ASSERT_EQ(paths.GetPathCount(), 1);
  EXPECT_EQ(paths.GetPath(0), triangle);
  paths.SetPathCount(2);
  paths.SetPath(2, triangle);
  paths.SetPath(-1, triangle);
  EXPECT_EQ(gPathErrors, (std::vector<std::string>(2, "Failed setting path. Index is out of bounds.")));
  EXPECT_EQ(paths.GetPathCount(), 2);
  EXPECT_TRUE(paths.GetPath(1).empty());
  paths.SetPath(0, paths.GetPath(0)); // onto itself: nothing happens
  EXPECT_EQ(paths.GetPath(0), triangle);
}

TEST_F(Polygon2DPathsTest, SpriteOutlinesAreMovedByTheOffset)
{
  Texture2D& texture = New<Texture2D>();
  FillTexture(texture, Picture({"########", "########", "########", "########"}));
  Sprite& sprite = New<Sprite>();
  sprite.SetRect(Rectf(0, 0, 8, 4));
  sprite.SetPixelsToUnits(4);
  sprite.GetRenderData().texture = &texture;
  Polygon2DPaths plain, moved;
  plain.GenerateFromSprite(sprite, 0, 1, 1.0f, Vector2f(0, 0));
  moved.GenerateFromSprite(sprite, 0, 1, 1.0f, Vector2f(3, -2));
  ASSERT_EQ(plain.GetPathCount(), 1);
  ASSERT_EQ(moved.GetPathCount(), 1);
  ASSERT_EQ(plain.GetPath(0).size(), 4u);
  for (size_t i = 0; i < 4; ++i)
  {
    // 8 by 4 pixels at 4 per unit are 2 by 1 units around the pivot. These values and the
    // whole-number offset are exact in floats, so no tolerance is needed.
    EXPECT_EQ(std::fabs(plain.GetPath(0)[i].x), 1.0f);
    EXPECT_EQ(std::fabs(plain.GetPath(0)[i].y), 0.5f);
    EXPECT_EQ(moved.GetPath(0)[i], plain.GetPath(0)[i] + Vector2f(3, -2));
  }
}
} // namespace
