/*
 * Pins down the starting values of the physics tunables and checks the vector, matrix, transform
 * and sweep helpers against hand-worked numbers. The tunable tests compare whole lists, so a
 * changed, added or reordered value shows up at once. The maths tests need no world or fixture and
 * keep their state in locals.
 */
#include <gtest/gtest.h>

#include "Runtime/Physics2D/World/Math.h"
#include "Runtime/Physics2D/World/Tests/WorldTestSupport.h"

namespace
{
using physics2d_test::WorldTest;

class SettingsTest : public WorldTest
{
};

TEST_F(SettingsTest, TheTunablesStartAtTheLibrarysOwnValues)
{
    // The initial rotation limit is 50 pi per step, not the settings' 2 pi.
    const std::vector<float> expected = {0.01f,      1.0f, 0.2f,  0.13962635f, 100.0f, 10000.0f,    157.07964f,
                                         24674.012f, 0.2f, 0.75f, 0.5f,        0.01f,  0.034906589f};
    EXPECT_EQ(expected, physics2d_test::InitialTunables());
}

TEST_F(SettingsTest, EveryTestStartsFromTheInitialTunables)
{
    // Any value other than the initial one would do; without this change the comparison below
    // would pass even if the reset did nothing.
    b2MaxRotation = 6.2831855f;
    physics2d_test::ResetTunables();
    EXPECT_EQ(physics2d_test::InitialTunables(), physics2d_test::CurrentTunables());
}

TEST(Math, NormalizeLeavesVectorsShorterThanEpsilonAlone)
{
    // 1e-8 is below the float epsilon of about 1.19e-7, so the result is length 0 and the vector
    // stays as it was, with no division by a tiny number.
    b2Vec2 tiny(1e-8f, 0.0f);
    EXPECT_EQ(0.0f, tiny.Normalize());
    EXPECT_EQ(1e-8f, tiny.x);
    b2Vec2 v(3.0f, 4.0f);
    // The return value is the length before scaling: 5 for (3, 4).
    EXPECT_FLOAT_EQ(5.0f, v.Normalize());
    EXPECT_FLOAT_EQ(0.6f, v.x);
    EXPECT_FLOAT_EQ(0.8f, v.y);
}

TEST(Math, CrossProductsAndTransformsRoundTrip)
{
    // The order of arguments decides the direction of the quarter turn: (8, -6) with the scalar
    // last, (-8, 6) with it first.
    EXPECT_EQ(b2Vec2(2.0f * 4.0f, -2.0f * 3.0f), b2Cross(b2Vec2(3.0f, 4.0f), 2.0f));
    EXPECT_EQ(b2Vec2(-2.0f * 4.0f, 2.0f * 3.0f), b2Cross(2.0f, b2Vec2(3.0f, 4.0f)));
    EXPECT_EQ(-2.0f, b2Cross(b2Vec2(1.0f, 2.0f), b2Vec2(3.0f, 4.0f)));

    const b2Transform xf = physics2d_test::MakeTransform(1.0f, 2.0f, 0.5f * b2_pi);
    // The quarter turn takes (1, 0) to (0, 1), and adding the position (1, 2) gives (1, 3).
    const b2Vec2 world = b2Mul(xf, b2Vec2(1.0f, 0.0f));
    EXPECT_NEAR(1.0f, world.x, 1e-6f);
    EXPECT_NEAR(3.0f, world.y, 1e-6f);
    const b2Vec2 back = b2MulT(xf, world);
    EXPECT_NEAR(1.0f, back.x, 1e-6f);
    EXPECT_NEAR(0.0f, back.y, 1e-6f);
}

TEST(Math, MatrixSolvesAndInversesGiveZeroWhenSingular)
{
    // The constructor takes columns, not rows. The inverse is [[6, -7], [-2, 4]] / 10, read back
    // by column below.
    const b2Mat22 m(b2Vec2(4.0f, 2.0f), b2Vec2(7.0f, 6.0f)); // [[4, 7], [2, 6]], det 10
    const b2Mat22 inverse = m.GetInverse();
    EXPECT_FLOAT_EQ(0.6f, inverse.ex.x);
    EXPECT_FLOAT_EQ(-0.2f, inverse.ex.y);
    EXPECT_FLOAT_EQ(-0.7f, inverse.ey.x);
    EXPECT_FLOAT_EQ(0.4f, inverse.ey.y);
    // The second column is twice the first, so the determinant is 1 x 4 - 2 x 2 = 0; callers get
    // zeros rather than infinities.
    const b2Mat22 singular(b2Vec2(1.0f, 2.0f), b2Vec2(2.0f, 4.0f));
    const b2Mat22 zero = singular.GetInverse();
    EXPECT_EQ(b2Vec2(0.0f, 0.0f), zero.ex);
    EXPECT_EQ(b2Vec2(0.0f, 0.0f), zero.ey);
    EXPECT_EQ(b2Vec2(0.0f, 0.0f), singular.Solve(b2Vec2(1.0f, 1.0f)));

    // Symmetric [[2, 1, 0], [1, 3, 1], [0, 1, 4]].
    const b2Mat33 a(b2Vec3(2.0f, 1.0f, 0.0f), b2Vec3(1.0f, 3.0f, 1.0f), b2Vec3(0.0f, 1.0f, 4.0f));
    const b2Vec3 x = a.Solve33(b2Vec3(3.0f, 5.0f, 5.0f)); // x = (1, 1, 1)
    EXPECT_NEAR(1.0f, x.x, 1e-5f);
    EXPECT_NEAR(1.0f, x.y, 1e-5f);
    EXPECT_NEAR(1.0f, x.z, 1e-5f);
    const b2Vec2 x2 = a.Solve22(b2Vec2(3.0f, 4.0f)); // [[2, 1], [1, 3]] -> (1, 1)
    EXPECT_NEAR(1.0f, x2.x, 1e-6f);
    EXPECT_NEAR(1.0f, x2.y, 1e-6f);

    b2Mat33 symInverse;
    a.GetSymInverse33(&symInverse);
    // A matrix times the middle column of its inverse must give the middle column of the identity.
    const b2Vec3 identityColumn = b2Mul(a, symInverse.ey);
    EXPECT_NEAR(0.0f, identityColumn.x, 1e-6f);
    EXPECT_NEAR(1.0f, identityColumn.y, 1e-6f);
    EXPECT_NEAR(0.0f, identityColumn.z, 1e-6f);

    b2Mat33 inverse22;
    // Inverts just the upper left block, whose determinant is 5, so the first entry is 3 / 5; the
    // third row and column are cleared.
    a.GetInverse22(&inverse22);
    EXPECT_NEAR(0.6f, inverse22.ex.x, 1e-6f);
    EXPECT_EQ(0.0f, inverse22.ex.z);
    EXPECT_EQ(0.0f, inverse22.ez.z);

    const b2Mat33 singular33(b2Vec3(1.0f, 2.0f, 3.0f), b2Vec3(2.0f, 4.0f, 6.0f), b2Vec3(0.0f, 1.0f, 1.0f));
    const b2Vec3 none = singular33.Solve33(b2Vec3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(0.0f, none.x);
    EXPECT_EQ(0.0f, none.y);
    EXPECT_EQ(0.0f, none.z);
}

TEST(Math, SweepsInterpolateAroundTheirCentreAndNormaliseWholeTurns)
{
    b2Sweep sweep;
    sweep.localCenter.Set(1.0f, 0.0f);
    sweep.c0.Set(0.0f, 0.0f);
    sweep.c.Set(10.0f, 0.0f);
    sweep.a0 = 0.0f;
    sweep.a = b2_pi;
    sweep.alpha0 = 0.0f;
    b2Transform xf;
    // The local centre (1, 0) turns to (0, 1), and the origin is the centre minus that.
    sweep.GetTransform(&xf, 0.5f);
    // Half way: centre (5, 0), angle pi/2, so the origin sits at (5, -1).
    EXPECT_NEAR(5.0f, xf.p.x, 1e-5f);
    EXPECT_NEAR(-1.0f, xf.p.y, 1e-5f);

    // Moves the start pose up to the given time and leaves the end pose where it was.
    sweep.Advance(0.5f);
    EXPECT_FLOAT_EQ(5.0f, sweep.c0.x);
    EXPECT_FLOAT_EQ(0.5f * b2_pi, sweep.a0);
    EXPECT_EQ(0.5f, sweep.alpha0);

    sweep.a0 = 3.0f * b2_twoPi + 0.25f;
    sweep.a = sweep.a0 + 1.0f;
    // Takes the same three whole turns off both angles, so the sweep of 1 radian between them
    // survives.
    sweep.Normalize();
    EXPECT_NEAR(0.25f, sweep.a0, 1e-5f);
    EXPECT_NEAR(1.25f, sweep.a, 1e-5f);
}
} // namespace
