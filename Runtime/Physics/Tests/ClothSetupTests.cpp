/*
 * Checks the helper functions that prepare cloth data, using plain values with no scene, component
 * or kit object. Collider lists and settings run through tables of cases, where each row holds its
 * input and the expected result and its name is printed on failure. Triangle removal and settings
 * clamping change their argument in place, so those tests look at the argument after the call. The
 * random draw has state that outlives a call, so its test needs the first draw to come from the
 * untouched starting words.
 */
#include <gtest/gtest.h>

#include "Runtime/Physics/ClothSetup.h"

namespace
{
using Pair = std::pair<ClothColliderRef, ClothColliderRef>;
using Slots = std::vector<std::pair<uint32_t, uint32_t>>;
// The number identifies the collider and the flag says whether it still exists; the number of
// Gone, 4, appears in no expected result.
const ClothColliderRef A{1, true}, B{2, true}, C{3, true}, Gone{4, false}, Capsule{10, true};

TEST(ClothSetupTest, ColliderListsBecomeSphereSlotsAndCapsules)
{
    struct Case
    {
        const char* name;
        std::vector<Pair> pairs;
        std::vector<ClothColliderRef> capsules;
        std::vector<int32_t> spheres;
        Slots capsulePairs;
    };
    // Spheres get slots in order of first appearance, without repeats, but pairs are not merged:
    // {A, B} and {B, A} give {0, 1} and {1, 0}. A pair with one distinct live sphere adds no
    // capsule. Each live capsule collider takes two slots after all the spheres, so three spheres
    // put it at {3, 4} and one sphere at {1, 2}.
    const Case cases[] = {
        {"one sphere twice", {{A, A}}, {}, {1}, {}},
        {"a missing partner", {{A, Gone}}, {}, {1}, {}},
        {"missing first", {{Gone, B}}, {}, {2}, {}},
        {"a sphere in several pairs", {{A, B}, {A, C}, {B, A}}, {}, {1, 2, 3}, {{0, 1}, {0, 2}, {1, 0}}},
        {"a chain", {{A, B}, {B, C}}, {}, {1, 2, 3}, {{0, 1}, {1, 2}}},
        {"a chain, then a capsule", {{A, B}, {B, C}}, {Capsule}, {1, 2, 3}, {{0, 1}, {1, 2}, {3, 4}}},
        {"a missing capsule", {{A, A}}, {Gone, Capsule}, {1}, {{1, 2}}},
    };
    for (const Case& c : cases)
    {
        const ClothColliderSlots slots = BuildClothColliderSlots(c.pairs, c.capsules);
        EXPECT_EQ(c.spheres, slots.spheres) << c.name;
        EXPECT_EQ(c.capsulePairs, slots.capsules) << c.name;
        EXPECT_EQ(slots.spheres.size() + 2 * slots.capsuleColliders.size(), slots.SlotCount()) << c.name;
    }
}

TEST(ClothSetupTest, OutOfRangeSettingsAreClampedWithTheirMessages)
{
    struct Case
    {
        const char* name;
        void (*spoil)(ClothSettings&);
        const char* message;
        bool (*holds)(const ClothSettings&);
    };
    // Values move to the nearest bound, except stretching 0: its lower bound is exclusive, so it
    // is reported and left at 0.
    const Case cases[] = {
        {"solver frequency 0", [](ClothSettings& s) { s.solverFrequency = 0; },
         "value must be greater than or equal to 1", [](const ClothSettings& s) { return s.solverFrequency == 1u; }},
        {"stretching 0", [](ClothSettings& s) { s.stretchingStiffness = 0.0f; }, "value must be greater than 0",
         [](const ClothSettings& s) { return s.stretchingStiffness == 0.0f; }},
        {"stretching 2", [](ClothSettings& s) { s.stretchingStiffness = 2.0f; }, "value must be smaller than or equal to 1",
         [](const ClothSettings& s) { return s.stretchingStiffness == 1.0f; }},
        {"bending -1", [](ClothSettings& s) { s.bendingStiffness = -1.0f; }, "value must be greater than or equal to 0",
         [](const ClothSettings& s) { return s.bendingStiffness == 0.0f; }},
        {"friction 3", [](ClothSettings& s) { s.friction = 3.0f; }, "value must be smaller than or equal to 1",
         [](const ClothSettings& s) { return s.friction == 1.0f; }},
        {"mass scale -2", [](ClothSettings& s) { s.collisionMassScale = -2.0f; },
         "value must be greater than or equal to 0", [](const ClothSettings& s) { return s.collisionMassScale == 0.0f; }},
        {"sleep -1", [](ClothSettings& s) { s.sleepThreshold = -1.0f; }, "value must be greater than or equal to 0",
         [](const ClothSettings& s) { return s.sleepThreshold == 0.0f; }},
    };
    for (const Case& c : cases)
    {
        // Each case starts from fresh defaults, so exactly one message is expected.
        ClothSettings settings;
        c.spoil(settings);
        EXPECT_EQ(std::vector<std::string>{c.message}, ClampClothSettings(settings)) << c.name;
        EXPECT_TRUE(c.holds(settings)) << c.name;
    }
    ClothSettings defaults;
    EXPECT_TRUE(ClampClothSettings(defaults).empty());
}

TEST(ClothSetupTest, DegenerateTrianglesAreLeftOut)
{
    // A repeated index in any position drops the triangle: (3,3,4), (5,6,5) and (7,7,7) go, and
    // the other two keep their order.
    std::vector<uint32_t> triangles = {0, 1, 2, 3, 3, 4, 5, 6, 5, 1, 2, 3, 7, 7, 7};
    RemoveDegenerateTriangles(triangles);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 1, 2, 3}), triangles);
}

TEST(ClothSetupTest, NormalsAreUnitOrZero)
{
    const std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 5, 5}};
    std::vector<Vector3f> normals;
    // The winding 0, 2, 1 makes the cross product z by x, which is +y; 0, 1, 2 would point down.
    ComputeClothNormals(positions, {0, 2, 1}, normals);
    ASSERT_EQ(4u, normals.size());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Vector3f(0, 1, 0), normals[i]);
    EXPECT_EQ(Vector3f::zero, normals[3]);  // in no triangle
}

TEST(ClothSetupTest, RandomDrawsFollowTheSharedSequence)
{
    // First word after one step of xorshift from the fixed seed words.
    const uint32_t x = 1, w = 3690981084u;
    // With x = 1, t is 1 ^ 2048 = 2049. The low 23 bits of the new word, scaled, give a value
    // below 1.
    const uint32_t t = x ^ (x << 11);
    const uint32_t next = w ^ (w >> 19) ^ t ^ (t >> 8);
    const float first = DrawClothRandom();
    EXPECT_FLOAT_EQ(float(next & 0x7FFFFFu) * 1.1920930e-7f, first);
    for (int i = 0; i < 1000; ++i)
    {
        const float u = DrawClothRandom();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
}
} // namespace
