/*
 * Tests shape generation at two levels. The generator tests run on raw pixel blocks and look at
 * path counts, simplification and the triangles, mostly through signed areas and point-in-polygon
 * checks. The fixture tests go through GenerateSpriteShape with a texture and check units, bounds,
 * the extrude range and the error cases. Where outputs must stay untouched, they are filled
 * beforehand with recognisable values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Sprites/SpriteShape.h"
#include "Runtime/Sprites/Tests/SpriteTestSupport.h"
#include "Runtime/Shaders/Textures/Tests/TextureTestSupport.h"

namespace
{
class SpriteShapeTest : public TextureTest
{
protected:
  Texture2D& TextureOf(const PixelBlock& block)
  {
    Texture2D& texture = New<Texture2D>();
    FillTexture(texture, block);
    return texture;
  }
};

// `corners` points at three consecutive indices, so callers step through the index list by three.
std::vector<Vector2f> Triangle(const std::vector<Vector2f>& vertices, const int32_t* corners)
{
  return {vertices[size_t(corners[0])], vertices[size_t(corners[1])], vertices[size_t(corners[2])]};
}

// Lies inside any triangle with area, so one point tells on which side of an outline the triangle
// is.
Vector2f Centroid(const std::vector<Vector2f>& t)
{
  return Vector2f((t[0].x + t[1].x + t[2].x) / 3, (t[0].y + t[1].y + t[2].y) / 3);
}

TEST(SpriteShapeGeneratorTest, ASquarePathGivesFourVerticesAndTwoTriangles)
{
  const PixelBlock block = Picture({"########", "########", "########", "########"});
  SpriteShapeGenerator generator;
  generator.Build(block.rgba.data(), block.width, block.height, 0, 1, 1, 1, 0.0f, 1.0f);
  std::vector<Vector2f> vertices;
  std::vector<int32_t> indices;
  generator.Tessellate(vertices, indices);
  EXPECT_EQ(vertices.size(), 4u);
  ASSERT_EQ(indices.size(), 6u);
  double total = 0;
  for (size_t t = 0; t < indices.size(); t += 3)
  {
    // The signed area is positive for counter-clockwise triangles; checking each one keeps a
    // flipped triangle from being hidden in the total.
    const double area = PolygonArea(Triangle(vertices, &indices[t]));
    EXPECT_GT(area, 0.0);
    total += area;
  }
  EXPECT_DOUBLE_EQ(total, 32.0); // clipped back to the block
}

TEST(SpriteShapeGeneratorTest, TrianglesCoverTheOutlinesAndLeaveHolesEmpty)
{
  const PixelBlock block = Ring(12, 6, 3);
  SpriteShapeGenerator generator;
  generator.Build(block.rgba.data(), block.width, block.height, 0, 1, 1, 1, 0.0f, 1.0f);
  ASSERT_EQ(generator.GetPathCount(), 2);
  // The outer path comes first, the hole second.
  const std::vector<Vector2f> outer = generator.GetPath(0), hole = generator.GetPath(1);
  std::vector<Vector2f> vertices;
  std::vector<int32_t> indices;
  generator.Tessellate(vertices, indices);
  double total = 0;
  for (size_t t = 0; t < indices.size(); t += 3)
  {
    const std::vector<Vector2f> triangle = Triangle(vertices, &indices[t]);
    EXPECT_GT(PolygonArea(triangle), 0.0);
    // The total alone could match with triangles in the wrong place, so each is also checked
    // against the hole.
    EXPECT_FALSE(PolygonContains(hole, Centroid(triangle)));
    total += PolygonArea(triangle);
  }
  EXPECT_NEAR(total, PolygonArea(outer) + PolygonArea(hole), 1e-3); // the hole runs clockwise
}

TEST(SpriteShapeGeneratorTest, ConservativeOutlinesOfADiscCoverEveryOpaquePixelCentre)
{
  const PixelBlock disc = Disc(32, 11.0f);
  // Runs from no reduction to the strongest; -1 lets the generator choose. Covering the opaque
  // pixels must hold for all of them, as removed corners are made up for by moving their
  // neighbours outward.
  for (float reduction : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, -1.0f})
  {
    SpriteShapeGenerator generator;
    generator.Build(disc.rgba.data(), disc.width, disc.height, 0, 1, 1, 1, reduction, 1.0f);
    ASSERT_EQ(generator.GetPathCount(), 1) << reduction;
    const std::vector<Vector2f> outline = generator.GetPath(0);
    for (int y = 0; y < disc.height; ++y)
      for (int x = 0; x < disc.width; ++x)
        if (disc.Alpha(x, y) != 0)
        {
          // Pixel x covers x to x + 1, so its centre is at x + 0.5.
          EXPECT_TRUE(PolygonContains(outline, Vector2f(x + 0.5f, y + 0.5f))) << reduction << " " << x << "," << y;
        }
  }
}

TEST(SpriteShapeGeneratorTest, ConservativeSimplificationEndsOneVertexBelowItsTarget)
{
  // A plus of three-pixel arms: sixteen reduced vertices (each concave corner
  // cut diagonally), which can go without moving anything.
  const PixelBlock plus = Picture({
      "...........", "....###....", "....###....", "....###....", ".#########.", ".#########.",
      ".#########.", "....###....", "....###....", "....###....", "...........",
  });
  struct Case
  {
    float reduction;
    size_t expected;
  } cases[] = {
      {0.0f, 15}, // target 16, minus the one the loop always removes
      {0.5f, 8},  // target 8, but the octagon left has no removable vertex
  };
  for (const Case& c : cases)
  {
    SpriteShapeGenerator generator;
    generator.Build(plus.rgba.data(), plus.width, plus.height, 0, 1, 0, 1, c.reduction, 1.0f);
    ASSERT_EQ(generator.GetPathCount(), 1);
    const OutlinePath& path = generator.GetOutlinePath(0);
    ASSERT_EQ(path.GetReducedPoints().size(), 16u);
    // At 0.5 eight rounds bring 16 down to 8. The loop would remove one more, but the ninth round
    // finds no candidate and ends it.
    EXPECT_EQ(path.GetPoints().size(), c.expected) << c.reduction;
  }
}

TEST(SpriteShapeGeneratorTest, ShapePreservingKeepsTheRequestedShare)
{
  const PixelBlock disc = Disc(40, 16.0f);
  SpriteShapeGenerator generator;
  generator.Build(disc.rgba.data(), disc.width, disc.height, 0, 1, 0, 0, 0.5f, 1.0f);
  ASSERT_EQ(generator.GetPathCount(), 1);
  const OutlinePath& path = generator.GetOutlinePath(0);
  // Unlike the conservative mode this one hits its target exactly. Both the target and this
  // division round down, so an odd count agrees too.
  EXPECT_EQ(path.GetPoints().size(), path.GetReducedPoints().size() / 2);
}

TEST(SpriteShapeGeneratorTest, HoleDetectionDecidesWhetherRingsKeepTheirHoles)
{
  const PixelBlock ring = Ring(12, 6, 2);
  for (int holeDetection : {0, 1})
  {
    SpriteShapeGenerator generator;
    // The reduction is not negative here, so the flag alone decides about the hole.
    generator.Build(ring.rgba.data(), ring.width, ring.height, 0, holeDetection, 1, 1, 0.0f, 1.0f);
    EXPECT_EQ(generator.GetPathCount(), 1 + holeDetection);
    EXPECT_EQ(generator.GetOutlinePath(0).GetKind(), OutlinePath::kOuter);
  }
  // Automatic detail drops holes below a quarter of the block.
  SpriteShapeGenerator automatic;
  // The flag asks for holes, but with a negative reduction the size rule applies as well and
  // removes this one.
  automatic.Build(ring.rgba.data(), ring.width, ring.height, 0, 1, 0, 1, -1.0f, 1.0f);
  EXPECT_EQ(automatic.GetPathCount(), 1);
}

TEST(SpriteShapeGeneratorTest, CollinearPointsAreRemovedAtBothEnds)
{
  // (2, 0) lies between the last point and the second, so it goes only if neighbours wrap around
  // the ends; (4, 2) is the plain case in the middle.
  std::vector<Vector2f> points = {{2, 0}, {4, 0}, {4, 2}, {4, 4}, {0, 4}, {0, 0}};
  RemoveCollinearPoints(points);
  EXPECT_EQ(points, (std::vector<Vector2f>{{4, 0}, {4, 4}, {0, 4}, {0, 0}}));
}

TEST(SpritePixelBoundsTest, EdgesMayOvershootByOnePixel)
{
  // x1 and y1 are filled in for invalid rectangles too. A right edge at 9 is clamped to 8 and
  // accepted, one at 10 is clamped but invalid. The last case starts at 8 and is clamped to 8,
  // which leaves it empty.
  struct Case
  {
    Rectf rect;
    bool invalid;
    int x1, y1;
  } cases[] = {
      {{0, 0, 8, 8}, false, 8, 8},     {{0.5f, 0, 8.5f, 8}, false, 8, 8}, {{0, 0, 9, 8}, false, 8, 8},
      {{0, 0, 10, 8}, true, 8, 8},     {{0, 0, 8, 10}, true, 8, 8},       {{-1, 0, 4, 4}, true, 3, 4},
      {{4, 4, -2, 3}, true, 2, 7},     {{2, 2, 0, 4}, true, 2, 6},        {{8, 0, 1, 8}, true, 8, 8},
  };
  for (const Case& c : cases)
  {
    const SpritePixelBounds b = GetSpritePixelBounds(8, 8, c.rect);
    EXPECT_EQ(b.invalid, c.invalid) << c.rect.x << " " << c.rect.width << " " << c.rect.height;
    EXPECT_EQ(b.x1, c.x1);
    EXPECT_EQ(b.y1, c.y1);
  }
}

TEST_F(SpriteShapeTest, OutlinesAndMeshAreInUnitsAroundThePivot)
{
  Texture2D& texture = TextureOf(Picture({"########", "########", "########", "########", "########",
                                          "########", "########", "########"}));
  SpriteOutlines outlines;
  std::vector<SpriteVertex> vertices;
  std::vector<uint16_t> indices;
  Rectf bounds;
  Vector4f uvTransform;
  GenerateSpriteShape(&texture, Rectf(0, 0, 8, 8), Vector2f(0, 0), 0, 1, 0, 1, &outlines, 4.0f, 1.0f, &vertices,
                      &indices, &bounds, &uvTransform);
  ASSERT_EQ(outlines.size(), 1u);
  ASSERT_EQ(outlines[0].size(), 4u);
  for (const Vector2f& p : outlines[0])
    EXPECT_TRUE(std::fabs(p.x) == 1.0f && std::fabs(p.y) == 1.0f) << p.x << ", " << p.y;
  EXPECT_EQ(vertices.size(), 4u);
  ASSERT_EQ(indices.size(), 6u);
  // The stored list is reversed: clockwise triangles.
  for (size_t t = 0; t < 6; t += 3)
  {
    std::vector<Vector2f> triangle;
    for (int k = 0; k < 3; ++k)
      triangle.push_back(Vector2f(vertices[indices[t + k]].pos.x, vertices[indices[t + k]].pos.y));
    EXPECT_LT(PolygonArea(triangle), 0.0);
  }
  // The bounds stay in pixels of the texture, unlike the outlines and vertices.
  EXPECT_EQ(bounds, Rectf(0, 0, 8, 8));
  EXPECT_EQ(uvTransform, Vector4f(4, 4, 4, 4));
}

TEST_F(SpriteShapeTest, ExtrudeZeroGrowsOnePixelAndLargeValuesStopAtThirtyTwo)
{
  // The pixel has 40 empty ones on each side, so even the largest growth of 32 stays clear of the
  // edges and the width shows the growth alone.
  std::vector<std::string> rows(81, std::string(81, '.'));
  rows[40][40] = '#';
  Texture2D& texture = TextureOf(Picture(rows));
  struct Case
  {
    int extrude;
    // The growth expected for each extrude: 0 is raised to 1, 40 is cut to 32, and a negative
    // value gives 32 as well.
    int grow;
  } cases[] = {{0, 1}, {1, 1}, {5, 5}, {40, 32}, {-3, 32}};
  for (const Case& c : cases)
  {
    Rectf bounds;
    GenerateSpriteShape(&texture, Rectf(0, 0, 81, 81), Vector2f(0, 0), 0, 1, c.extrude, 0, nullptr, 1.0f, 1.0f,
                        nullptr, nullptr, &bounds, nullptr);
    // The grown diamond spans 2 * grow + 1 pixels, plus the outward offset.
    EXPECT_GE(bounds.width, 2 * c.grow + 1) << c.extrude;
    // Growth 5 makes 11 pixels, and the outward offset of at most 1 on each side allows up to 13.
    EXPECT_LE(bounds.width, 2 * c.grow + 3) << c.extrude;
  }
}

TEST_F(SpriteShapeTest, RectanglesOutsideTheTextureLeaveTheOutputsUntouched)
{
  Texture2D& texture = TextureOf(Picture({"####", "####", "####", "####"}));
  struct Case
  {
    Rectf rect;
    bool accepted;
  } cases[] = {{{0, 0, 5, 4}, true}, {{0, 0, 6, 4}, false}, {{3, 3, -2, 1}, false}, {{1, 1, 0, 2}, false}};
  for (const Case& c : cases)
  {
    // Three outlines and the -7 rectangle are values no accepted call would leave here, so a
    // change shows that the output was written.
    SpriteOutlines outlines(3);
    Rectf bounds(-7, -7, -7, -7);
    GenerateSpriteShape(&texture, c.rect, Vector2f(0, 0), 0, 1, 0, 1, &outlines, 1.0f, 1.0f, nullptr, nullptr,
                        &bounds, nullptr);
    EXPECT_EQ(outlines.size(), c.accepted ? 1u : 3u) << c.rect.width;
    EXPECT_EQ(bounds == Rectf(-7, -7, -7, -7), !c.accepted) << c.rect.width;
  }
}

// The outputs are treated differently when no path is found: outlines are emptied, vertices and
// indices keep what they held, and the bounds become the whole rectangle.
TEST_F(SpriteShapeTest, NothingOpaqueKeepsTheMeshAndGivesTheBlockAsBounds)
{
  Texture2D& texture = TextureOf(Picture({"....", "....", "...."}));
  SpriteOutlines outlines(2);
  std::vector<SpriteVertex> vertices(1);
  std::vector<uint16_t> indices(3, 7);
  Rectf bounds;
  GenerateSpriteShape(&texture, Rectf(0, 0, 4, 3), Vector2f(0, 0), 0, 1, 0, 1, &outlines, 1.0f, 1.0f, &vertices,
                      &indices, &bounds, nullptr);
  EXPECT_TRUE(outlines.empty());
  EXPECT_EQ(vertices.size(), 1u);
  EXPECT_EQ(indices, std::vector<uint16_t>(3, 7));
  EXPECT_EQ(bounds, Rectf(0, 0, 4, 3));
}

TEST_F(SpriteShapeTest, UnreadableCompressedPixelsAreAnErrorNotAnEmptyShape)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(texture.InitTexture(8, 8, kTexFormatDXT1, 0));
  // Drops whatever creating the texture logged, so the message found below comes from the shape
  // generation.
  log->messages.clear();
  SpriteOutlines outlines(2);
  GenerateSpriteShape(&texture, Rectf(0, 0, 8, 8), Vector2f(0, 0), 0, 1, 0, 1, &outlines, 1.0f, 1.0f, nullptr,
                      nullptr, nullptr, nullptr);
  // An empty list would mean a picture without opaque pixels; the two old entries show that the
  // call gave up instead.
  EXPECT_EQ(outlines.size(), 2u);
  ASSERT_FALSE(log->messages.empty());
  EXPECT_EQ(log->messages.back(), "Sprite outline generation failed - could not read texture pixel data. Did you "
                                  "forget to make the texture readable?");
}

TEST_F(SpriteShapeTest, MeshesBeyondSixteenBitIndicesFailWithoutTouchingTheOutputs)
{
  // Isolated pixels five apart: each grows into a plus meshed with four vertices.
  const int cells = 130, size = cells * 5;
  std::vector<std::string> rows(size, std::string(size, '.'));
  for (int y = 0; y < cells; ++y)
    for (int x = 0; x < cells; ++x)
      rows[size_t(y * 5 + 2)][size_t(x * 5 + 2)] = '#';
  Texture2D& texture = TextureOf(Picture(rows));
  std::vector<SpriteVertex> vertices(2);
  std::vector<uint16_t> indices(3, 1);
  log->messages.clear();
  GenerateSpriteShape(&texture, Rectf(0, 0, size, size), Vector2f(0, 0), 0, 1, 0, 0, nullptr, 1.0f, 1.0f, &vertices,
                      &indices, nullptr, nullptr);
  // Vertices and indices are checked together, since a caller left with one new and one old would
  // have a mesh that doesn't fit together.
  EXPECT_EQ(vertices.size(), 2u);
  EXPECT_EQ(indices, std::vector<uint16_t>(3, 1));
  ASSERT_EQ(log->messages.size(), 1u);
  EXPECT_NE(log->messages[0].find("65535"), std::string::npos) << log->messages[0];
}
} // namespace
