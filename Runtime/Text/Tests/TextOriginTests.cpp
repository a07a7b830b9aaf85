/*
 * Checks GetTextOrigin against a table of anchors, all for one text height and one rectangle. Each
 * table row becomes its own test, and both coordinates are compared exactly, which works because
 * the expected halves have exact float values.
 */
#include <gtest/gtest.h>

#include "Runtime/Text/TextOrigin.h"

namespace
{
struct OriginCase
{
    const char* what;
    int anchor;
    bool pixelCorrect;
    Vector2f origin;
};

// GoogleTest finds this overload through the type's namespace, so a failing case is reported by
// its label instead of as raw bytes.
void PrintTo(const OriginCase& c, std::ostream* out)
{
    *out << c.what;
}

class TextOriginTest : public ::testing::TestWithParam<OriginCase>
{
};

// Text 20 high placed in (10, 20, 101, 61).
TEST_P(TextOriginTest, PlacesTheTextByItsAnchor)
{
    const OriginCase& c = GetParam();
    const Vector2f origin = GetTextOrigin(c.anchor, c.pixelCorrect, 20, Rectf(10, 20, 101, 61));
    EXPECT_EQ(origin.x, c.origin.x);
    EXPECT_EQ(origin.y, c.origin.y);
}

// Anchors count across, then down: 5 is column 2, row 1. That gives x = 10 + 101 = 111 and y = 20
// + (61 - 20) / 2 = 40.5.
INSTANTIATE_TEST_SUITE_P(Cases, TextOriginTest,
                         ::testing::Values(OriginCase{"upper left", 0, false, {10, 20}},
                                           OriginCase{"upper centre", 1, false, {60.5f, 20}},
                                           OriginCase{"upper right", 2, false, {111, 20}},
                                           OriginCase{"middle left", 3, false, {10, 40.5f}},
                                           OriginCase{"middle right", 5, false, {111, 40.5f}},
                                           OriginCase{"lower centre", 7, false, {60.5f, 61}},
                                           OriginCase{"lower right", 8, false, {111, 61}},
                                           OriginCase{"pixel correct rounds half up", 4, true, {61, 41}},
                                           OriginCase{"an anchor past 8 gives the origin", 9, false, {0, 0}},
                                           OriginCase{"a negative anchor gives the origin", -1, true, {0, 0}}));
}
