/*
 * Checks contour tracing and point reduction on small pictures drawn as text. TraceAll runs the
 * generator and hands back kind, area and reduced points of each kept path, which the tests
 * compare with hand-computed values and with the expected winding. The step direction lookup and
 * the corner grid, on which tracing works, are tested directly at the end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Sprites/SpriteShape.h"
#include "Runtime/Sprites/Tests/SpriteTestSupport.h"

namespace
{
struct Traced
{
  // '+' for an outer contour, '-' for a hole.
  int kind;
  float area;
  // The points before simplification, so mode and reduction don't affect them.
  std::vector<OutlinePoint> reduced;
};

// Every contour the generator keeps (holes included), without simplifying.
std::vector<Traced> TraceAll(const PixelBlock& block, int grow, int alphaThreshold = 0)
{
  SpriteShapeGenerator generator;
  // Holes are kept, and the reduction is not negative, so none is dropped for its size. The last
  // argument is the distance by which points move outward.
  generator.Build(block.rgba.data(), block.width, block.height, alphaThreshold, 1, grow, 0, 0.0f, 1.0f);
  std::vector<Traced> result;
  for (int i = 0; i < generator.GetPathCount(); ++i)
  {
    const OutlinePath& path = generator.GetOutlinePath(i);
    result.push_back({path.GetKind(), path.GetArea(), path.GetReducedPoints()});
  }
  return result;
}

TEST(SpriteOutline, ContoursOfTypicalPictures)
{
  const PixelBlock ringWithIsland = Picture({
      "..........",
      ".########.",
      ".#......#.",
      ".#......#.",
      ".#..##..#.",
      ".#..##..#.",
      ".#......#.",
      ".#......#.",
      ".########.",
      "..........",
  });
  struct Case
  {
    const char* what;
    PixelBlock block;
    int grow;
    // In the order of tracing, compared index by index. Areas run along pixel corners: the lone
    // pixel has 1, below the minimum of 4. Grown, it is a plus of 5 pixels whose four notches are
    // cut diagonally: 5 + 4 * 0.5 = 7. A hole is traced inside its edge, so the 6 by 6 one counts
    // 4 * 4 = 16.
    std::vector<std::pair<int, float>> contours; // kind, area
  } cases[] = {
      {"transparent", Picture({"....", "....", "...."}), 0, {}},
      {"one pixel", Picture({"...", ".#.", "..."}), 0, {}},
      {"one pixel grown", Picture({"...", ".#.", "..."}), 1, {{'+', 7.0f}}},
      {"5 x 3 block", Picture({"#####", "#####", "#####"}), 0, {{'+', 15.0f}}},
      {"ring", Ring(8, 4, 1), 0, {{'+', 64.0f}, {'-', 4.0f}}},
      {"ring grown", Ring(8, 4, 1), 1, {{'+', 98.0f}}},
      {"island in the hole", ringWithIsland, 0, {{'+', 64.0f}, {'-', 16.0f}, {'+', 4.0f}}},
      {"diagonal neighbours", Picture({"...##", "...##", ".....", "##...", "##..."}), 0, {{'+', 8.0f}}},
      {"touching corners", Picture({"..##", "..##", "##..", "##.."}), 0, {{'+', 9.0f}}}, // corners cut diagonally
      {"two apart", Picture({"##..##", "##..##"}), 0, {{'+', 4.0f}, {'+', 4.0f}}},
  };
  for (const Case& c : cases)
  {
    const std::vector<Traced> traced = TraceAll(c.block, c.grow);
    ASSERT_EQ(traced.size(), c.contours.size()) << c.what;
    for (size_t i = 0; i < traced.size(); ++i)
    {
      EXPECT_EQ(traced[i].kind, c.contours[i].first) << c.what << " " << i;
      EXPECT_FLOAT_EQ(traced[i].area, c.contours[i].second) << c.what << " " << i;
    }
  }
}

TEST(SpriteOutline, AGrownPixelReducesToFiveVertices)
{
  const std::vector<Traced> traced = TraceAll(Picture({"...", ".#.", "..."}), 1);
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0].reduced.size(), 5u);
}

TEST(SpriteOutline, ABlockKeepsItsFourCornersMovedOutwardAlongTheDiagonals)
{
  const std::vector<Traced> traced = TraceAll(Picture({"#####", "#####", "#####"}), 0);
  ASSERT_EQ(traced.size(), 1u);
  const std::vector<OutlinePoint>& points = traced[0].reduced;
  ASSERT_EQ(points.size(), 4u);
  // A move of 1 along the diagonal is sqrt(0.5), about 0.707, on each axis. Mode 0 doesn't clip,
  // so the corners stay outside the block.
  const float d = std::sqrt(0.5f);
  for (const Vector2f corner : {Vector2f(-d, -d), Vector2f(5 + d, -d), Vector2f(5 + d, 3 + d), Vector2f(-d, 3 + d)})
  {
    // The starting corner is left open, so each expected corner is searched for among all points.
    bool found = false;
    for (const OutlinePoint& p : points)
      found |= std::fabs(p.x - corner.x) < 1e-5f && std::fabs(p.y - corner.y) < 1e-5f;
    EXPECT_TRUE(found) << corner.x << ", " << corner.y;
  }
  // Counter-clockwise, y up.
  std::vector<Vector2f> polygon;
  for (const OutlinePoint& p : points)
    polygon.push_back(p.Position());
  EXPECT_GT(PolygonArea(polygon), 0.0);
}

TEST(SpriteOutline, HolesRunClockwise)
{
  const std::vector<Traced> traced = TraceAll(Ring(8, 4, 1), 0);
  ASSERT_EQ(traced.size(), 2u);
  std::vector<Vector2f> hole;
  // Index 1 is the hole, as the outer contour is traced first.
  for (const OutlinePoint& p : traced[1].reduced)
    hole.push_back(p.Position());
  EXPECT_LT(PolygonArea(hole), 0.0);
}

TEST(SpriteOutline, AlphaEqualToTheThresholdIsTransparent)
{
  const PixelBlock block = Picture({"444", "444", "444"}); // alpha 112
  // The comparison is strict: 112 is not above 112 but is above 111. At 255 no 8-bit alpha can
  // pass, so even '#' vanishes. Both blocks are large enough not to be dropped for their area.
  EXPECT_TRUE(TraceAll(block, 0, 112).empty());
  EXPECT_EQ(TraceAll(block, 0, 111).size(), 1u);
  EXPECT_TRUE(TraceAll(Picture({"###", "###"}), 0, 255).empty());
}

TEST(SpriteOutline, StepDirectionsFollowTheNeighbourTable)
{
  for (int i = 0; i < 8; ++i)
  {
    const CornerPoint& d = kOutlineDirections[i];
    // The result is the table index plus one, wrapping from 7 to 0; equal points give -1.
    EXPECT_EQ(GetStepDirection(Vector2f(float(d.x), float(d.y)), Vector2f(0, 0)), (i + 1) % 8) << i;
  }
  EXPECT_EQ(GetStepDirection(Vector2f(2, 2), Vector2f(2, 2)), -1);
  EXPECT_EQ(GetStepDirection(Vector2f(-5, 3), Vector2f(0, 0)), 0); // longer steps use the signs
}

TEST(SpriteOutline, CornerGridIgnoresCoordinatesOutside)
{
  CornerGrid grid;
  const PixelBlock block = Picture({"#"});
  grid.Build(block.rgba.data(), 1, 1, 0, 0);
  // One pixel has two by two corners, so the grid is one larger than the block and (2, 0) is
  // already outside.
  EXPECT_EQ(grid.GetWidth(), 2);
  EXPECT_TRUE(grid.Test(1, 1));
  EXPECT_FALSE(grid.Test(-1, 0));
  EXPECT_FALSE(grid.Test(2, 0));
  grid.Toggle(5, 5);
  grid.Clear(-1, -1);
  // Index 0 is still the first one set, so the two calls outside changed nothing; once all four
  // corners are cleared the search returns -1.
  EXPECT_EQ(grid.FindFirstSet(), 0);
  for (int i = 0; i < 4; ++i)
    grid.Clear(i % 2, i / 2);
  EXPECT_EQ(grid.FindFirstSet(), -1);
}
} // namespace
