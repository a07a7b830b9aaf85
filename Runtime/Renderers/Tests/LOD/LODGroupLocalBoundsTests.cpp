// The box around every level's renderers in the group's local space: which
// renderers count, and how the renderers' and the group's transforms shape it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/LOD/LODGroupLocalBounds.h"
#include "Runtime/Renderers/Tests/RendererTestSupport.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();

class LODBoundsTest : public RendererTest
{
protected:
    LODGroup& NewGroup()
    {
        Kyvex::GameObject& object = NewGameObject("LODGroup");
        return Get<LODGroup>(object);
    }
    BoundsRenderer& NewRenderer(const AABB& bounds, const Vector3f& position = Vector3f::zero)
    {
        Kyvex::GameObject& object = NewGameObject("BoundsRenderer");
        static_cast<Transform*>(object.QueryTransform())->SetLocalPosition(position);
        BoundsRenderer& renderer = Get<BoundsRenderer>(object);
        renderer.SetLocalBounds(bounds);
        return renderer;
    }
    // One level per list of renderer instance IDs.
    static void SetLevels(LODGroup& group, const std::vector<std::vector<int>>& levels)
    {
        std::vector<LOD> lods;
        for (const std::vector<int>& ids : levels)
        {
            LOD lod;
            for (int id : ids)
            {
                LODRenderer entry;
                entry.renderer.SetInstanceID(id);
                lod.renderers.push_back(entry);
            }
            lods.push_back(lod);
        }
        group.SetLODs(lods);
    }
    static MinMaxAABB Bounds(const LODGroup& group)
    {
        MinMaxAABB out(Vector3f(-1, -1, -1), Vector3f(1, 1, 1)); // never survives
        CalculateLODGroupLocalBounds(out, group);
        return out;
    }
    static void ExpectBox(const MinMaxAABB& box, const Vector3f& min, const Vector3f& max)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(box.m_Min[axis], min[axis], 1e-5f) << "axis " << axis;
            EXPECT_NEAR(box.m_Max[axis], max[axis], 1e-5f) << "axis " << axis;
        }
    }
};

TEST_F(LODBoundsTest, NothingResolvableGivesTheEmptyBox)
{
    LODGroup& group = NewGroup();
    const int zero = NewRenderer(AABB(Vector3f(5, 5, 5), Vector3f::zero)).GetInstanceID();
    Kyvex::GameObject& bare = NewGameObject("VisibilityProbe");
    struct Case { const char* name; std::vector<std::vector<int>> levels; };
    const Case cases[] = {
        {"no levels", {}},
        {"entries that resolve to nothing", {{0, 987654}}},
        {"a game object's ID, not a renderer's", {{bare.GetInstanceID()}}},
        {"bounds with zero extents", {{zero}, {zero}}},
    };
    for (const Case& c : cases)
    {
        SetLevels(group, c.levels);
        const MinMaxAABB box = Bounds(group);
        EXPECT_EQ(box.m_Min, Vector3f(kInf, kInf, kInf)) << c.name;
        EXPECT_EQ(box.m_Max, Vector3f(-kInf, -kInf, -kInf)) << c.name;
    }
}

TEST_F(LODBoundsTest, ZeroExtentsOnEveryAxisAreLeftOutOnOneAxisCount)
{
    LODGroup& group = NewGroup();
    const int unit = NewRenderer(AABB(Vector3f::zero, Vector3f(1, 1, 1))).GetInstanceID();
    const int point = NewRenderer(AABB(Vector3f(9, 9, 9), Vector3f::zero)).GetInstanceID();
    const int flat = NewRenderer(AABB(Vector3f::zero, Vector3f(3, 0, 1)), Vector3f(0, 4, 0)).GetInstanceID();
    SetLevels(group, {{unit, point}});
    ExpectBox(Bounds(group), Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    SetLevels(group, {{unit}, {point, flat}});
    ExpectBox(Bounds(group), Vector3f(-3, -1, -1), Vector3f(3, 4, 1));
}

TEST_F(LODBoundsTest, ARendererListedTwiceGivesTheSameBox)
{
    LODGroup& group = NewGroup();
    const int a = NewRenderer(AABB(Vector3f(1, 0, 0), Vector3f(1, 2, 3)), Vector3f(0, 0, 5)).GetInstanceID();
    SetLevels(group, {{a}});
    const MinMaxAABB once = Bounds(group);
    SetLevels(group, {{a, a}, {a}});
    const MinMaxAABB repeated = Bounds(group);
    EXPECT_EQ(once.m_Min, repeated.m_Min);
    EXPECT_EQ(once.m_Max, repeated.m_Max);
    ExpectBox(once, Vector3f(0, -2, 2), Vector3f(2, 2, 8));
}

TEST_F(LODBoundsTest, ATurnedRendererWidensTheBox)
{
    LODGroup& group = NewGroup();
    BoundsRenderer& renderer = NewRenderer(AABB(Vector3f::zero, Vector3f(1, 1, 1)));
    static_cast<Transform*>(renderer.GetGameObject()->QueryTransform())
        ->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f / 4));
    SetLevels(group, {{renderer.GetInstanceID()}});
    const float r = std::sqrt(2.0f);
    ExpectBox(Bounds(group), Vector3f(-r, -1, -r), Vector3f(r, 1, r));
}

TEST_F(LODBoundsTest, TheGroupScaleShrinksAndATinyScaleCollapsesItsAxis)
{
    LODGroup& group = NewGroup();
    Transform& groupTransform = *static_cast<Transform*>(group.GetGameObject()->QueryTransform());
    const int a = NewRenderer(AABB(Vector3f::zero, Vector3f(2, 4, 6)), Vector3f(2, 0, 0)).GetInstanceID();
    SetLevels(group, {{a}});
    groupTransform.SetLocalScale(Vector3f(2, 2, 2));
    ExpectBox(Bounds(group), Vector3f(0, -2, -3), Vector3f(2, 2, 3));
    groupTransform.SetLocalScale(Vector3f(1e-6f, 1, 1));
    ExpectBox(Bounds(group), Vector3f(0, -4, -6), Vector3f(0, 4, 6));
}
}
