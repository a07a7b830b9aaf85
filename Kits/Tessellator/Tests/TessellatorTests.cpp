#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kits/Tessellator/Tessellator.h"

namespace
{
std::vector<std::string> gMessages;
void Capture(const char* message) { gMessages.push_back(message); }

struct Result
{
  int status = 0;
  std::vector<float> vertices;
  std::vector<int> elements;
};

Result Tessellate(const std::vector<std::vector<float>>& contours, int winding = TESS_WINDING_NONZERO,
                  int polySize = 3)
{
  TESStesselator* tess = tessNewTess(nullptr);
  for (const std::vector<float>& contour : contours)
    tessAddContour(tess, 2, contour.data(), sizeof(float) * 2, int(contour.size() / 2));
  Result result;
  result.status = tessTesselate(tess, winding, TESS_POLYGONS, polySize, 2, nullptr);
  const float* vertices = tessGetVertices(tess);
  result.vertices.assign(vertices, vertices + tessGetVertexCount(tess) * 2);
  const int* elements = tessGetElements(tess);
  result.elements.assign(elements, elements + tessGetElementCount(tess) * 3);
  tessDeleteTess(tess);
  return result;
}

// Signed areas of the triangles (positive: counter-clockwise).
std::vector<double> TriangleAreas(const Result& r)
{
  std::vector<double> areas;
  for (size_t t = 0; t + 2 < r.elements.size(); t += 3)
  {
    const float* a = &r.vertices[r.elements[t] * 2];
    const float* b = &r.vertices[r.elements[t + 1] * 2];
    const float* c = &r.vertices[r.elements[t + 2] * 2];
    areas.push_back(0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])));
  }
  return areas;
}

double Sum(const std::vector<double>& values)
{
  double sum = 0;
  for (double v : values)
    sum += v;
  return sum;
}

class TessellatorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    gMessages.clear();
    tessSetLogHandler(Capture);
  }
  void TearDown() override { tessSetLogHandler(nullptr); }
};

TEST_F(TessellatorTest, ASquareGivesFourVerticesAndTwoCounterClockwiseTriangles)
{
  for (bool clockwise : {false, true})
  {
    std::vector<float> square = {0, 0, 4, 0, 4, 4, 0, 4};
    if (clockwise)
      square = {0, 0, 0, 4, 4, 4, 4, 0};
    const Result r = Tessellate({square});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.vertices.size(), 8u);
    const std::vector<double> areas = TriangleAreas(r);
    ASSERT_EQ(areas.size(), 2u);
    for (double area : areas)
      EXPECT_GT(area, 0.0);
    EXPECT_DOUBLE_EQ(Sum(areas), 16.0);
  }
}

TEST_F(TessellatorTest, AClockwiseInnerContourStaysEmptyUnderNonZero)
{
  const std::vector<float> outer = {0, 0, 8, 0, 8, 8, 0, 8};
  const std::vector<float> hole = {2, 2, 2, 6, 6, 6, 6, 2};
  const Result r = Tessellate({outer, {}, hole});
  ASSERT_EQ(r.status, 1);
  EXPECT_DOUBLE_EQ(Sum(TriangleAreas(r)), 48.0);
  for (size_t t = 0; t < r.elements.size(); t += 3)
  {
    // No triangle's centroid lies in the hole.
    float cx = 0, cy = 0;
    for (int k = 0; k < 3; ++k)
      cx += r.vertices[r.elements[t + k] * 2] / 3, cy += r.vertices[r.elements[t + k] * 2 + 1] / 3;
    EXPECT_FALSE(cx > 2 && cx < 6 && cy > 2 && cy < 6);
  }
}

TEST_F(TessellatorTest, CrossingEdgesMakeNewVertices)
{
  // A bow tie: its edges cross at (2, 2).
  const Result r = Tessellate({{0, 0, 4, 4, 4, 0, 0, 4}});
  ASSERT_EQ(r.status, 1);
  EXPECT_EQ(r.vertices.size(), 10u);
  EXPECT_DOUBLE_EQ(Sum(TriangleAreas(r)), 8.0);
  bool crossing = false;
  for (size_t i = 0; i < r.vertices.size(); i += 2)
    crossing |= r.vertices[i] == 2.0f && r.vertices[i + 1] == 2.0f;
  EXPECT_TRUE(crossing);
}

TEST_F(TessellatorTest, PolygonsLargerThanTrianglesAreRefused)
{
  const Result r = Tessellate({{0, 0, 4, 0, 4, 4, 0, 4}}, TESS_WINDING_NONZERO, 4);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.elements.empty());
  ASSERT_EQ(gMessages.size(), 1u);
  EXPECT_NE(gMessages[0].find("polygon size"), std::string::npos);
}

TEST_F(TessellatorTest, NoContoursGiveNoTriangles)
{
  const Result r = Tessellate({});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.elements.empty());
  EXPECT_TRUE(gMessages.empty());
}
} // namespace
