/*
 * Exercises the tessellator through its public calls and checks areas, counts, convexity and
 * coverage rather than the order of output. Tessellate runs one whole life cycle and returns
 * copies of the results, which the geometry helpers then measure. The fixture redirects log
 * messages into gMessages for the length of each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Kits/Tessellator/Tessellator.h"

namespace
{
// Global because the log handler is a plain function pointer with no user data to carry a
// destination.
std::vector<std::string> gMessages;
void Capture(const char* message) { gMessages.push_back(message); }

struct Result
{
  int status = 0;
  std::vector<float> vertices;
  std::vector<int> elements;
};

// Results are copied out before the tessellator is deleted, since the getters point into its own
// storage. After a refused call both counts are 0, so nothing is read and the copies are empty.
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
  result.elements.assign(elements, elements + tessGetElementCount(tess) * polySize);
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
    // Half the cross product: (0, 0), (4, 0), (4, 4) gives 0.5 * (4 * 4 - 0 * 4) = 8.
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
  // Null restores the default handler, so Capture does not stay installed after the test.
  void TearDown() override { tessSetLogHandler(nullptr); }
};

TEST_F(TessellatorTest, ASquareGivesFourVerticesAndTwoCounterClockwiseTriangles)
{
  // A clockwise square has winding -1, which still counts as inside under the non-zero rule. Both
  // orders must therefore give two positive triangles of area 8.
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

// The outer square winds +1 and the inner one -1, so the inside of the hole sums to 0 and stays
// empty: 64 - 16 = 48. The empty contour between them must be skipped without failing the call.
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
  // Four input points plus the crossing make five vertices, or 10 floats. The two lobes have base
  // 4 and height 2, so 4 of area each; they wind in opposite directions, yet both are non-zero.
  EXPECT_EQ(r.vertices.size(), 10u);
  EXPECT_DOUBLE_EQ(Sum(TriangleAreas(r)), 8.0);
  bool crossing = false;
  for (size_t i = 0; i < r.vertices.size(); i += 2)
    crossing |= r.vertices[i] == 2.0f && r.vertices[i + 1] == 2.0f;
  EXPECT_TRUE(crossing);
}

TEST_F(TessellatorTest, PolygonSizesBelowThreeAreRefused)
{
  const Result r = Tessellate({{0, 0, 4, 0, 4, 4, 0, 4}}, TESS_WINDING_NONZERO, 2);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.elements.empty());
  // Exactly one message shows that the call was refused at the size check and went no further.
  ASSERT_EQ(gMessages.size(), 1u);
  EXPECT_NE(gMessages[0].find("polygon size"), std::string::npos);
}

// The polygons of an element list of size `polySize`, -1 padding dropped.
std::vector<std::vector<int>> Polygons(const Result& r, int polySize)
{
  std::vector<std::vector<int>> polygons;
  for (size_t e = 0; e < r.elements.size(); e += polySize)
  {
    std::vector<int>& polygon = polygons.emplace_back();
    // Padding sits only at the end of a slot, so the first -1 ends the polygon.
    for (int k = 0; k < polySize && r.elements[e + k] != -1; ++k)
      polygon.push_back(r.elements[e + k]);
  }
  return polygons;
}

// Shoelace sum, positive for counter-clockwise order. For the square of side 4 starting at the
// origin the four edges add 0, 8, 8 and 0, which makes 16.
double PolygonArea(const Result& r, const std::vector<int>& polygon)
{
  double area = 0;
  for (size_t k = 0; k < polygon.size(); ++k)
  {
    const float* a = &r.vertices[polygon[k] * 2];
    const float* b = &r.vertices[polygon[(k + 1) % polygon.size()] * 2];
    area += 0.5 * (double(a[0]) * b[1] - double(b[0]) * a[1]);
  }
  return area;
}

bool IsConvexCounterClockwise(const Result& r, const std::vector<int>& polygon)
{
  for (size_t k = 0; k < polygon.size(); ++k)
  {
    const float* a = &r.vertices[polygon[k] * 2];
    const float* b = &r.vertices[polygon[(k + 1) % polygon.size()] * 2];
    const float* c = &r.vertices[polygon[(k + 2) % polygon.size()] * 2];
    // The small negative tolerance lets straight corners pass despite float rounding.
    if ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]) < -1e-4f)
      return false;
  }
  return true;
}

TEST_F(TessellatorTest, PolygonModeMergesTrianglesIntoConvexPieces)
{
  std::vector<float> twentyGon;
  // Points lie on a circle of radius 5 at steps of 0.1 pi, or 18 degrees, running
  // counter-clockwise.
  for (int k = 0; k < 20; ++k)
    twentyGon.insert(twentyGon.end(), {5 * std::cos(k * 0.1f * 3.14159265f), 5 * std::sin(k * 0.1f * 3.14159265f)});
  // The expected area comes from the same rounded float points that are passed in, not from the
  // ideal circle formula.
  double twentyGonArea = 0;
  for (int k = 0; k < 20; ++k)
    twentyGonArea += 0.5 * (double(twentyGon[k * 2]) * twentyGon[(k + 1) % 20 * 2 + 1] -
                            double(twentyGon[(k + 1) % 20 * 2]) * twentyGon[k * 2 + 1]);
  const struct
  {
    const char* name;
    std::vector<std::vector<float>> contours;
    // A range, because the number of pieces from greedy merging depends on how GLU cuts the
    // triangles. The 20-gon has 18 triangles and an 8-vertex piece covers at most 6, so 3 is the
    // least possible.
    size_t minPieces, maxPieces;
    double area;
  } cases[] = {
      {"square", {{0, 0, 4, 0, 4, 4, 0, 4}}, 1, 1, 16.0},
      {"clockwise square", {{0, 0, 0, 4, 4, 4, 4, 0}}, 1, 1, 16.0},
      {"20-gon", {twentyGon}, 3, 4, twentyGonArea},
      // Overlapping squares under the odd rule: the 2x2 overlap is a hole.
      {"overlapping squares", {{0, 0, 4, 0, 4, 4, 0, 4}, {2, 2, 6, 2, 6, 6, 2, 6}}, 2, 8, 16.0 + 16.0 - 2 * 4.0},
      {"collinear points", {{0, 0, 1, 0, 2, 0}}, 0, 0, 0.0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Result r = Tessellate(c.contours, TESS_WINDING_ODD, 8);
    // Success is expected for the collinear case too: no area means no pieces, not an error.
    ASSERT_EQ(r.status, 1);
    ASSERT_EQ(r.elements.size() % 8, 0u);
    const std::vector<std::vector<int>> polygons = Polygons(r, 8);
    EXPECT_GE(polygons.size(), c.minPieces);
    EXPECT_LE(polygons.size(), c.maxPieces);
    double area = 0;
    for (const std::vector<int>& polygon : polygons)
    {
      EXPECT_GE(polygon.size(), 3u);
      EXPECT_TRUE(IsConvexCounterClockwise(r, polygon));
      area += PolygonArea(r, polygon);
    }
    EXPECT_NEAR(area, c.area, 1e-3);
  }
  // Two triangles merge into one four-vertex polygon, leaving the last four of its eight entries
  // as padding.
  const Result square = Tessellate({{0, 0, 4, 0, 4, 4, 0, 4}}, TESS_WINDING_ODD, 8);
  EXPECT_EQ(Polygons(square, 8)[0].size(), 4u);
  for (size_t k = 4; k < 8; ++k)
    EXPECT_EQ(square.elements[k], -1);
}

TEST_F(TessellatorTest, OverlappingSquaresLeaveTheOverlapEmptyUnderOdd)
{
  const Result r = Tessellate({{0, 0, 4, 0, 4, 4, 0, 4}, {2, 2, 6, 2, 6, 6, 2, 6}}, TESS_WINDING_ODD, 8);
  // The centroid of a convex piece lies inside it, so a centroid within the overlap, x and y from
  // 2 to 4, would mean that the overlap was filled.
  for (const std::vector<int>& polygon : Polygons(r, 8))
  {
    float cx = 0, cy = 0;
    for (int index : polygon)
      cx += r.vertices[index * 2] / polygon.size(), cy += r.vertices[index * 2 + 1] / polygon.size();
    EXPECT_FALSE(cx > 2 && cx < 4 && cy > 2 && cy < 4) << cx << "," << cy;
  }
}

// Having nothing to tessellate is a success with empty results, and it logs nothing.
TEST_F(TessellatorTest, NoContoursGiveNoTriangles)
{
  const Result r = Tessellate({});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.elements.empty());
  EXPECT_TRUE(gMessages.empty());
}
} // namespace
