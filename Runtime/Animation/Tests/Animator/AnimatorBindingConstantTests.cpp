// The targets of an Animator's full hierarchy: transforms by path hash, a
// destroyed target skipped, the constant-clip optimisation's 1e-5 rule, the
// root transform under root motion, and float writes telling their object.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorBindingConstant.h"
#include "Runtime/Animation/Tests/ClipCompiler/ConstantBuilder.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
using PathBinding = ClipBindingSet::TransformBinding;
constexpr UInt32 kBindPos = kTransformAttributePosition, kBindRot = kTransformAttributeRotation, kBindScale = kTransformAttributeScale;

class AnimatorBindingConstantTest : public testing::Test
{
protected:
    // Root > Hips > Spine.
    void SetUp() override
    {
        m_Root = &CreateGameObject("Root", "Transform", nullptr);
        m_Hips = &Child(*m_Root->QueryComponent<Transform>(), "Hips");
        m_Spine = &Child(*m_Hips, "Spine");
    }
    void TearDown() override
    {
        AnimatorBindingConstant::Destroy(m_Constant);
        DestroyGameObjectHierarchy(*m_Root);
    }
    static Transform& Child(Transform& parent, const char* name)
    {
        Transform& transform = *CreateGameObject(name, "Transform", nullptr).QueryComponent<Transform>();
        transform.SetParent(&parent);
        return transform;
    }
    Transform& Root() { return *m_Root->QueryComponent<Transform>(); }
    void Bind(std::vector<PathBinding> bindings, UInt32 animated, std::vector<float> constants, bool optimise)
    {
        m_Bindings = std::move(bindings);
        m_Constants = std::move(constants);
        m_Set.transformBindings = m_Bindings.data();
        m_Set.transformBindingCount = UInt32(m_Bindings.size());
        m_Set.animatedTransformCount = animated;
        m_Set.constantValues = m_Constants.data();
        m_Set.constantValueCount = UInt32(m_Constants.size());
        AnimatorBindingConstant::Destroy(m_Constant);
        m_Constant = AnimatorBindingConstant::BindHierarchy(m_Set, Root(), m_Avatar, optimise);
    }
    // Two values of each transform kind.
    torvane::ValueArray& Values()
    {
        using namespace torvane;
        ValueArrayConstant* constant =
            m_Builder.Values({{1, kPositionType}, {2, kPositionType}, {3, kQuaternionType}, {4, kQuaternionType}, {5, kScaleType}, {6, kScaleType}});
        return *CreateValueArray(*constant, m_Builder.Allocator());
    }
    static UInt32 Path(const char* path) { return CRC32OfText(path); }

    cliptest::ConstantBuilder m_Builder;
    torvane::AvatarConstant m_Avatar; // generic, no skeleton
    ClipBindingSet m_Set;
    std::vector<PathBinding> m_Bindings;
    std::vector<float> m_Constants;
    AnimatorBindingConstant* m_Constant = nullptr;
    Kyvex::GameObject* m_Root = nullptr;
    Transform* m_Hips = nullptr;
    Transform* m_Spine = nullptr;
};
} // namespace

TEST_F(AnimatorBindingConstantTest, TransformsAreBoundByPathHashAndADestroyedOneIsSkipped)
{
    Bind({{Path("Hips"), kBindPos}, {Path("Hips/Spine"), kBindPos}, {Path("Missing"), kBindRot}, {Path("Hips/Spine"), kBindRot}}, 4, {}, true);
    const auto& targets = m_Constant->GetTransformTargets();
    ASSERT_EQ(targets.size(), 4u);
    EXPECT_EQ(targets[0].targetObject, m_Hips);
    EXPECT_EQ(targets[1].targetObject, m_Spine);
    EXPECT_EQ(targets[2].targetObject, nullptr);
    EXPECT_EQ(targets[3].targetObject, m_Spine);
    EXPECT_EQ(m_Constant->GetTransformChannelMask(), 3u);

    torvane::ValueArray& values = Values();
    values.m_PositionValues[0] = {1, 2, 3, 0};
    values.m_PositionValues[1] = {4, 5, 6, 0};
    values.m_QuaternionValues[1] = {0, 0, 0, 3}; // the Spine's: the second rotation target
    DestroyObjectWithChecks(m_Spine->GetGameObject());
    EXPECT_EQ(targets[1].targetObject, nullptr);
    EXPECT_EQ(targets[3].targetObject, nullptr);
    m_Hips->FlushPendingChanges();
    m_Constant->WriteTransforms(values, nullptr);
    EXPECT_EQ(m_Hips->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_TRUE(m_Hips->GetPendingChanges() & kPositionChanged);
}

TEST_F(AnimatorBindingConstantTest, AConstantEqualToTheSceneWithin1e5IsDropped)
{
    struct Case
    {
        float scaleOffset;
        bool optimise;
        size_t kept;
        bool allSkipped;
    };
    const Case cases[] = {{0.5e-5f, true, 1, true}, {2e-5f, true, 3, false}, {0.0f, false, 3, false}};
    m_Spine->SetLocalPosition(Vector3f(0, 0.25f, 0));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scaleOffset << (c.optimise ? " optimised" : ""));
        // Hips position animated; the Spine's position equal to the scene,
        // then the Hips' scale off by the case's amount.
        Bind({{Path("Hips"), kBindPos}, {Path("Hips/Spine"), kBindPos}, {Path("Hips"), kBindScale}}, 1,
             {0, 0.25f, 0, 1 + c.scaleOffset, 1, 1}, c.optimise);
        EXPECT_EQ(m_Constant->GetTransformTargets().size(), c.kept);
        EXPECT_EQ(m_Constant->AllConstantsSkipped(), c.allSkipped);
    }
}

TEST_F(AnimatorBindingConstantTest, UnderRootMotionOnlyTheRootScaleIsWritten)
{
    Bind({{Path(""), kBindPos}, {Path(""), kBindRot}, {Path(""), kBindScale}}, 3, {}, true);
    EXPECT_EQ(m_Constant->GetRootPositionIndex(), 0);
    EXPECT_EQ(m_Constant->GetRootRotationIndex(), 0);
    EXPECT_EQ(m_Constant->GetRootScaleIndex(), 0);
    EXPECT_EQ(m_Constant->GetTransformChannelMask(), 11u);
    EXPECT_TRUE(m_Constant->IsRootAnimated(true));
    torvane::ValueArray& values = Values();
    values.m_PositionValues[0] = {5, 0, 0, 0};
    values.m_QuaternionValues[0] = {0, 1, 0, 0};
    values.m_ScaleValues[0] = {2, 2, 2, 1};
    // The evaluation's write leaves the root to the root transform write.
    m_Constant->WriteTransforms(values, &Root());
    EXPECT_EQ(Root().GetLocalScale(), Vector3f(1, 1, 1));
    m_Constant->WriteRootTransform(values, Root(), true);
    EXPECT_EQ(Root().GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_FLOAT_EQ(Root().GetLocalRotation().w, 1.0f);
    EXPECT_EQ(Root().GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_EQ(Root().GetPendingChanges(), 0u); // flushed

    m_Constant->WriteRootTransform(values, Root(), false);
    EXPECT_EQ(Root().GetLocalPosition(), Vector3f(5, 0, 0));
    // Root position only: animated without root motion, not with it.
    Bind({{Path(""), kBindPos}}, 1, {}, true);
    EXPECT_TRUE(m_Constant->IsRootAnimated(false));
    EXPECT_FALSE(m_Constant->IsRootAnimated(true));
}

TEST_F(AnimatorBindingConstantTest, ChangedFieldsOfOneObjectWakeItOncePerWrite)
{
    Transform& lamp = Child(Root(), "Lamp");
    Light& light = *static_cast<Light*>(AddComponentWithChecks(*lamp.GetGameObject(), Light::kClassID));
    std::vector<GenericBinding> floats(3);
    const char* attributes[] = {"m_Intensity", "m_Range", "m_Intensity"};
    for (size_t i = 0; i < floats.size(); ++i)
    {
        floats[i].path = Path(i < 2 ? "Lamp" : "Nowhere");
        floats[i].attribute = CRC32OfText(attributes[i]);
        floats[i].classID = UInt16(Light::kClassID);
    }
    m_Set.floatBindings = floats.data();
    m_Set.floatBindingCount = UInt32(floats.size());
    Bind({}, 0, {}, true);
    const auto& targets = m_Constant->GetFloatTargets();
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0].targetObject, &light);
    EXPECT_EQ(targets[2].kind, kTargetUnbound);

    torvane::ValueArray& values = *torvane::CreateValueArray(
        *m_Builder.Values({{1, torvane::kFloatType}, {2, torvane::kFloatType}, {3, torvane::kFloatType}}), m_Builder.Allocator());
    values.m_FloatValues[0] = 3.0f;
    values.m_FloatValues[1] = light.GetRange();
    light.ClearVertexLightCacheDirty();
    m_Constant->WriteFloats(values); // the light's awake marks its cache dirty
    EXPECT_EQ(light.GetIntensity(), 3.0f);
    EXPECT_TRUE(light.IsVertexLightCacheDirty());
    light.ClearVertexLightCacheDirty();
    m_Constant->WriteFloats(values); // nothing changed: no awake
    EXPECT_FALSE(light.IsVertexLightCacheDirty());

    DestroyObjectWithChecks(&light);
    EXPECT_EQ(targets[0].kind, kTargetUnbound);
    m_Constant->WriteFloats(values);
}
