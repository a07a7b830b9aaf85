// The renderer bounds that scripts read (Renderer.bounds) and that fitted
// shapes start from: the first renderer's box, refused when it is empty.
#include <gtest/gtest.h>

#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/RendererBoundsQueries.h"
#include "Runtime/Renderers/Tests/RendererTestSupport.h"

namespace
{
using RendererBoundsQueriesTest = RendererTest;

TEST_F(RendererBoundsQueriesTest, WorldBoxOfTheFirstRendererOrFalseWithTheZeroBox)
{
    Kyvex::GameObject& placed = NewGameObject("BoundsRenderer");
    static_cast<Transform*>(placed.QueryTransform())->SetLocalPosition(Vector3f(2, 0, 0));
    // The transform only translates by (2, 0, 0), so the local centre (0, 1, 0) becomes (2, 1, 0)
    // in the world and the extent stays (1, 2, 3).
    Get<BoundsRenderer>(placed).SetLocalBounds(AABB(Vector3f(0, 1, 0), Vector3f(1, 2, 3)));
    AABB box;
    EXPECT_TRUE(GetRendererWorldAABB(placed, box));
    EXPECT_EQ(box.m_Center, Vector3f(2, 1, 0));
    EXPECT_EQ(box.m_Extent, Vector3f(1, 2, 3));
    EXPECT_EQ(GetRendererWorldAABB(placed).m_Center, Vector3f(2, 1, 0));

    struct Case
    {
        const char* name;
        // This BoundsRenderer is left without a SetLocalBounds call, so a renderer exists but its
        // box is empty.
        const char* component;
    } cases[] = {{"zero-size bounds", "BoundsRenderer"}, {"no renderer", "VisibilityProbe"}};
    for (const Case& c : cases)
    {
        Kyvex::GameObject& object = NewGameObject(c.component);
        // The output starts with non-zero values, so the checks below prove that a failed query
        // overwrites it with zeros instead of leaving it untouched.
        box = AABB(Vector3f(5, 5, 5), Vector3f(1, 1, 1));
        EXPECT_FALSE(GetRendererWorldAABB(object, box)) << c.name;
        EXPECT_EQ(box.m_Center, Vector3f::zero) << c.name;
        EXPECT_EQ(box.m_Extent, Vector3f::zero) << c.name;
    }
}
}
