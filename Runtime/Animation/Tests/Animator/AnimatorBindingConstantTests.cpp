// The targets of an Animator's hierarchy: transforms by path hash, a
// destroyed target skipped, the constant-clip optimisation's 1e-5 rule, the
// root transform under root motion, float writes telling their object, the
// workspace's defaults, node indices and layer flags, the optimized rig's
// binding by skeleton node and its scaled exposed transforms, and the
// threshold writes where a RectTransform is involved; the write through the
// bones' pose records, which leave with a destroyed bone and give each
// bone its own setters' bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorBindingConstant.h"
#include "Runtime/Animation/Animator/AnimatorPoseValues.h"
#include "Runtime/Animation/Animator/AvatarTransformBinding.h"
#include "Runtime/Animation/Tests/Animator/AnimatorMessageRecorder.h"
#include "Runtime/Animation/Tests/ClipCompiler/AvatarCompiler.h"
#include "Runtime/Animation/Tests/ClipCompiler/ConstantBuilder.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/RectTransform.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// Lets a unique_ptr hold an engine object: the default delete would bypass DeleteSingleObject.
struct BindingTestDeleter
{
    void operator()(Object* object) const { DeleteSingleObject(object); }
};

using PathBinding = ClipBindingSet::TransformBinding;
constexpr UInt32 kBindPos = kTransformAttributePosition, kBindRot = kTransformAttributeRotation, kBindScale = kTransformAttributeScale;

class AnimatorBindingConstantTest : public testing::Test
{
protected:
    // Root > Hips > Spine.
    void SetUp() override
    {
        // The paths used by the tests start below this object, so the Spine is "Hips/Spine" and
        // not "Root/Hips/Spine".
        m_Root = &CreateGameObject("Root", "Transform", nullptr);
        m_Hips = &Child(*m_Root->QueryComponent<Transform>(), "Hips");
        m_Spine = &Child(*m_Hips, "Spine");
    }
    void TearDown() override
    {
        // The order runs from user to used: the constant was bound with the exposed transforms and
        // refers to transforms of the hierarchy, so it goes first and the objects last. Either
        // pointer can still be null here, as in tests that use no exposed transforms.
        AnimatorBindingConstant::Destroy(m_Constant, m_Builder.Allocator());
        AvatarTransformBinding::Destroy(m_Exposed, m_Builder.Allocator());
        DestroyGameObjectHierarchy(*m_Root);
    }
    static Transform& Child(Transform& parent, const char* name)
    {
        Transform& transform = *CreateGameObject(name, "Transform", nullptr).QueryComponent<Transform>();
        // The parent is set after creation, and it is the name and the parent together that give
        // the transform the path it is bound by.
        transform.SetParent(&parent);
        return transform;
    }
    Transform& Root() { return *m_Root->QueryComponent<Transform>(); }
    // Builds the clip set from its arguments and binds it anew. The first `animated` bindings are
    // animated; the others are constants that take their floats from `constants` in binding order.
    // UseFloats, UseRig, UseExposedTransforms and m_Controller have to be set before the call,
    // since it reads what they leave in the members.
    void Bind(std::vector<PathBinding> bindings, UInt32 animated, std::vector<float> constants, bool optimise)
    {
        // The set stores raw pointers, so both vectors move into members first; pointers into the
        // parameters would dangle once Bind returns.
        m_Bindings = std::move(bindings);
        m_Constants = std::move(constants);
        m_Set.transformBindings = m_Bindings.data();
        m_Set.transformBindingCount = UInt32(m_Bindings.size());
        m_Set.animatedTransformCount = animated;
        m_Set.constantValues = m_Constants.data();
        m_Set.constantValueCount = UInt32(m_Constants.size());
        // Needs the new m_Bindings and the float count, so it runs after the one is stored and
        // before the set is bound.
        UseValueSlots();
        // The previous binding ends here. References a test took to its targets, records or
        // workspace are not valid past this call.
        AnimatorBindingConstant::Destroy(m_Constant, m_Builder.Allocator());
        // Whether exposed transforms exist picks the way of binding: through the skeleton's nodes
        // if they do, through the scene's hierarchy if not.
        m_Constant = m_Exposed ? AnimatorBindingConstant::BindOptimized(m_Set, Root(), *m_AvatarConstant, m_Controller, *m_Exposed, optimise,
                                                                        m_Builder.Allocator())
                               : AnimatorBindingConstant::BindHierarchy(m_Set, Root(), *m_AvatarConstant, m_Controller, optimise,
                                                                        m_Builder.Allocator());
    }
    // The rig of the hierarchy: Root > Hips > Spine, Hips at (0, 1, 0) and
    // Spine at (0, 0.2, 0); a humanoid's human skeleton is all of it.
    void UseRig(bool human, const char* rootMotionNode = "")
    {
        cliptest::RigSource rig;
        rig.nodes = {{"Root", -1, {}}, {"Hips", 0, RigAt(0, 1, 0)}, {"Spine", 1, RigAt(0, 0.2f, 0)}};
        rig.rootMotionNode = rootMotionNode;
        if (human)
            rig.humanBones = {{0, "Hips"}, {7, "Spine"}};
        // m_AvatarConstant points into this asset, so replacing the asset has to be followed by
        // setting that pointer again, as the last line does.
        m_AvatarAsset.reset(static_cast<Avatar*>(Object::CreateByClassID(Avatar::kClassID, 0, kMemBaseObject)));
        cliptest::CompileAvatar(*m_AvatarAsset, rig);
        m_AvatarConstant = m_AvatarAsset->GetAsset();
    }
    // An optimized hierarchy: the exposed transforms of the rig.
    void UseExposedTransforms()
    {
        AvatarTransformBinding::Destroy(m_Exposed, m_Builder.Allocator());
        // Reads m_AvatarConstant, so UseRig has to come before it, and Bind after it to take the
        // optimized way.
        m_Exposed = AvatarTransformBinding::BindExposedTransforms(Root(), *m_AvatarConstant, m_Builder.Allocator());
    }
    // Only the translation is set; rotation and scale keep the defaults of xform.
    static torvane::math::xform RigAt(float x, float y, float z)
    {
        torvane::math::xform local;
        local.t = {x, y, z, 0.0f};
        return local;
    }
    // The set's value slots: its floats, then one slot per transform
    // binding that has one.
    void UseValueSlots()
    {
        std::vector<std::pair<UInt32, UInt32>> slots;
        for (UInt32 i = 0; i < m_Set.floatBindingCount; ++i)
            slots.push_back({100 + i, torvane::kFloatType});
        // Indexed by attribute - 1, which relies on position, rotation and scale being 1, 2 and 3
        // in that order. The range test below keeps other attributes, such as the 4 used in one
        // test, from reading outside the table; they get no slot.
        const UInt32 kinds[] = {torvane::kPositionType, torvane::kQuaternionType, torvane::kScaleType};
        for (const PathBinding& binding : m_Bindings)
            if (binding.attribute >= kBindPos && binding.attribute <= kBindScale)
                slots.push_back({binding.path, kinds[binding.attribute - 1]});
        // A slot is addressed by its place among the values of its own kind: for a position, a
        // rotation and another position, the last one is position value 1.
        m_ClipSet.values = m_Builder.Values(slots);
        m_ClipSet.parameterCount = UInt32(m_ParameterSlots.size());
        // Indexed by controller parameter, each entry being the float binding it drives: {1, 0}
        // sends parameter 0 to float binding 1 and parameter 1 to float binding 0.
        m_ClipSet.parameterToFloatBinding = m_ParameterSlots.data();
        m_Set.clipSet = &m_ClipSet;
    }
    // Describes float bindings as a clip would, with path and field name both as CRC32 hashes. It
    // must run before Bind, which gives each of these bindings a float slot ahead of the transform
    // slots.
    void UseFloats(const std::vector<std::pair<const char*, const char*>>& pathsAndFields, SInt32 classID)
    {
        m_Floats.assign(pathsAndFields.size(), GenericBinding{});
        for (size_t i = 0; i < m_Floats.size(); ++i)
        {
            m_Floats[i].path = Path(pathsAndFields[i].first);
            m_Floats[i].attribute = CRC32OfText(pathsAndFields[i].second);
            // The binding stores the class in 16 bits, so the ID is narrowed here.
            m_Floats[i].classID = UInt16(classID);
        }
        m_Set.floatBindings = m_Floats.data();
        m_Set.floatBindingCount = UInt32(m_Floats.size());
    }
    Light& AddLight(Transform& transform)
    {
        return *static_cast<Light*>(AddComponentWithChecks(*transform.GetGameObject(), Light::kClassID));
    }
    // Two values of each transform kind.
    torvane::ValueArray& Values()
    {
        using namespace torvane;
        // The IDs 1 to 6 only keep the slots apart. The binding finds a value by its index within
        // its kind, so this array serves any binding with at most two values of each kind.
        ValueArrayConstant* constant =
            m_Builder.Values({{1, kPositionType}, {2, kPositionType}, {3, kQuaternionType}, {4, kQuaternionType}, {5, kScaleType}, {6, kScaleType}});
        // The array belongs to the builder's allocator, so the tests do not destroy it.
        return *CreateValueArray(*constant, m_Builder.Allocator());
    }
    static UInt32 Path(const char* path) { return CRC32OfText(path); }

    // Declared first and therefore destroyed last: the constants, slots and value arrays that
    // other members point to live in it, and TearDown still needs its allocator.
    cliptest::ConstantBuilder m_Builder;
    torvane::AvatarConstant m_Avatar; // generic, no skeleton
    std::unique_ptr<Avatar, BindingTestDeleter> m_AvatarAsset;
    // Starts at the avatar without a skeleton and moves to the compiled asset once UseRig has run.
    const torvane::AvatarConstant* m_AvatarConstant = &m_Avatar;
    const torvane::ControllerConstant* m_Controller = nullptr;
    // Null means that Bind goes through the scene's hierarchy.
    AvatarTransformBinding* m_Exposed = nullptr;
    ClipBindingSet m_Set;
    torvane::AnimationClipSet m_ClipSet;
    std::vector<SInt32> m_ParameterSlots;
    std::vector<GenericBinding> m_Floats;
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
    // The missing path stands in the middle on purpose: it has to keep its target and its rotation
    // slot, or the Spine's rotation would be read from the wrong value.
    Bind({{Path("Hips"), kBindPos}, {Path("Hips/Spine"), kBindPos}, {Path("Missing"), kBindRot}, {Path("Hips/Spine"), kBindRot}}, 4, {}, true);
    const auto& targets = m_Constant->GetTransformTargets();
    ASSERT_EQ(targets.size(), 4u);
    EXPECT_EQ(targets[0].targetObject, m_Hips);
    EXPECT_EQ(targets[1].targetObject, m_Spine);
    EXPECT_EQ(targets[2].targetObject, nullptr);
    EXPECT_EQ(targets[3].targetObject, m_Spine);
    // Position and rotation together give 3. The root motion test below binds scale as well and
    // gets 11, so scale adds 8.
    EXPECT_EQ(m_Constant->GetTransformChannelMask(), 3u);

    torvane::ValueArray& values = Values();
    values.m_PositionValues[0] = {1, 2, 3, 0};
    values.m_PositionValues[1] = {4, 5, 6, 0};
    values.m_QuaternionValues[0] = {0, 1, 0, 0}; // the missing one's: written nowhere
    // Its length is 3, so the write must normalise it to (0, 0, 0, 1).
    values.m_QuaternionValues[1] = {0, 0, 0, 3}; // the Spine's: the second rotation target
    m_Constant->WriteTransforms(values, nullptr);
    EXPECT_EQ(m_Spine->GetLocalPosition(), Vector3f(4, 5, 6));
    EXPECT_EQ(m_Spine->GetLocalRotation(), Quaternionf(0, 0, 0, 1));
    // Excluded: the Hips keep what they hold.
    values.m_PositionValues[0] = {7, 8, 9, 0};
    m_Constant->WriteTransforms(values, m_Hips);
    EXPECT_EQ(m_Hips->GetLocalPosition(), Vector3f(1, 2, 3));

    values.m_PositionValues[0] = {1, 2, 3, 0};
    // Moved away from the value about to be written, so that the last write can be seen to reach
    // the Hips.
    m_Hips->SetLocalPosition(Vector3f(0, 0, 0));
    DestroyObjectWithChecks(m_Spine->GetGameObject());
    // The list was fetched before the destruction and the binding has not been rebuilt: destroying
    // the object clears both targets that named it, in place.
    EXPECT_EQ(targets[1].targetObject, nullptr);
    EXPECT_EQ(targets[3].targetObject, nullptr);
    // Clears the bit left by SetLocalPosition, so the position bit checked at the end can only
    // come from the write.
    m_Hips->FlushPendingChanges();
    m_Constant->WriteTransforms(values, nullptr);
    EXPECT_EQ(m_Hips->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_TRUE(m_Hips->GetPendingChanges() & kPositionChanged);
}

// The write goes by transform; a value bound twice is written in binding
// order, so the later binding wins, also when another field of the same
// transform comes between them.
TEST_F(AnimatorBindingConstantTest, AValueBoundTwiceTakesTheLaterBinding)
{
    // The two Hips positions take position slots 0 and 1, and the two scales take scale slots 0
    // and 1. The Spine's rotation stands between the Hips bindings, so the write also has to come
    // back to a transform it has already met.
    Bind({{Path("Hips"), kBindPos}, {Path("Hips"), kBindRot}, {Path("Hips"), kBindScale}, {Path("Hips"), kBindPos},
          {Path("Hips/Spine"), kBindRot}, {Path("Hips"), kBindScale}},
         6, {}, false);
    torvane::ValueArray& values = Values();
    values.m_PositionValues[0] = {1, 2, 3, 0};
    values.m_PositionValues[1] = {4, 5, 6, 0};
    values.m_QuaternionValues[0] = {0, 0, 0, 2};
    values.m_QuaternionValues[1] = {0, 1, 0, 0};
    values.m_ScaleValues[0] = {2, 2, 2, 1};
    values.m_ScaleValues[1] = {3, 3, 3, 1};
    m_Constant->WriteTransforms(values, nullptr);
    // Slot 1 is the later binding, so (4, 5, 6) replaces the (1, 2, 3) of slot 0; the scale goes
    // from 2 to 3 in the same way.
    EXPECT_EQ(m_Hips->GetLocalPosition(), Vector3f(4, 5, 6));
    EXPECT_EQ(m_Hips->GetLocalRotation(), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(m_Hips->GetLocalScale(), Vector3f(3, 3, 3));
    EXPECT_EQ(m_Spine->GetLocalRotation(), Quaternionf(0, 1, 0, 0));
}

// Every position first, then every rotation, as a clip's bindings come: each
// transform gets both from the slots it was bound to, also once a destroyed
// target has left the write list (the others keep their slots).
TEST_F(AnimatorBindingConstantTest, PositionsAndRotationsBoundApartKeepTheirSlotsWhenATargetIsDestroyed)
{
    // Hips has position slot 0 and rotation slot 0, the Spine slot 1 of both. If the slots were
    // counted again after the Hips leave, the Spine would wrongly move to slot 0.
    Bind({{Path("Hips"), kBindPos}, {Path("Hips/Spine"), kBindPos}, {Path("Hips"), kBindRot}, {Path("Hips/Spine"), kBindRot}},
         4, {}, false);
    torvane::ValueArray& values = Values();
    values.m_PositionValues[0] = {1, 2, 3, 0};
    values.m_PositionValues[1] = {4, 5, 6, 0};
    values.m_QuaternionValues[0] = {0, 1, 0, 0};
    values.m_QuaternionValues[1] = {0, 0, 1, 0};
    m_Constant->WriteTransforms(values, nullptr);
    EXPECT_EQ(m_Hips->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(m_Hips->GetLocalRotation(), Quaternionf(0, 1, 0, 0));
    EXPECT_EQ(m_Spine->GetLocalPosition(), Vector3f(4, 5, 6));
    EXPECT_EQ(m_Spine->GetLocalRotation(), Quaternionf(0, 0, 1, 0));

    values.m_PositionValues[1] = {7, 8, 9, 0};
    // The Spine is excluded here, so it still holds (4, 5, 6) and the new (7, 8, 9) waits in its
    // slot for the last write.
    m_Constant->WriteTransforms(values, m_Spine);
    EXPECT_EQ(m_Spine->GetLocalPosition(), Vector3f(4, 5, 6));

    // The Spine alone is left, still bound to the second slots.
    Transform& hipsMoved = Child(Root(), "Other");
    // Destroying the Hips takes their children along, so the Spine moves out first. Its path
    // changes with that, but the binding holds the transform itself and does not look the path up
    // again before the next Bind.
    m_Spine->SetParent(&hipsMoved);
    DestroyObjectWithChecks(m_Hips->GetGameObject());
    // The transform is gone with its object, and a null pointer keeps the stale address from being
    // used.
    m_Hips = nullptr;
    m_Spine->FlushPendingChanges();
    m_Constant->WriteTransforms(values, nullptr);
    EXPECT_EQ(m_Spine->GetLocalPosition(), Vector3f(7, 8, 9));
    EXPECT_EQ(m_Spine->GetLocalRotation(), Quaternionf(0, 0, 1, 0));
}

TEST_F(AnimatorBindingConstantTest, AConstantEqualToTheSceneWithin1e5IsDropped)
{
    struct Case
    {
        float scaleOffset;
        bool optimise;
        bool otherAttribute; // a constant of a slotless attribute (one value) before the scale
        size_t kept;
        bool allSkipped;
    };
    // One animated binding stays in each case. At 0.5e-5 the constants match and only that one is
    // left. At 2e-5 the scale differs, and the Spine's position is kept too although it equals the
    // scene: one difference keeps all the constants, so the count is 3 and not 2. With optimise
    // false even an exact match is kept.
    const Case cases[] = {{0.5e-5f, true, false, 1, true},
                          {2e-5f, true, false, 3, false},
                          {0.0f, false, false, 3, false},
                          {0.5e-5f, true, true, 1, true},
                          {2e-5f, true, true, 4, false}};
    // 0.25 has an exact float form, so the position matches without any rounding and the scale
    // alone decides the case.
    m_Spine->SetLocalPosition(Vector3f(0, 0.25f, 0));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scaleOffset << (c.optimise ? " optimised" : "") << (c.otherAttribute ? " other" : ""));
        // Hips position animated; the Spine's position equal to the scene,
        // then the Hips' scale off by the case's amount.
        std::vector<PathBinding> bindings = {{Path("Hips"), kBindPos}, {Path("Hips/Spine"), kBindPos}, {Path("Hips"), kBindScale}};
        // The constants lie flat, three floats for the position and then three for the scale.
        std::vector<float> constants = {0, 0.25f, 0, 1 + c.scaleOffset, 1, 1};
        if (c.otherAttribute)
        {
            // Put between the Spine's position and the scale, in both lists. The attribute takes
            // one float, giving 0, 0.25, 0, 9, then the scale; stepping over three would read the
            // scale from the wrong place. In the matching case it is dropped with the others, so
            // its 9 does not count as a difference.
            bindings.insert(bindings.begin() + 2, {Path("Hips"), 4});
            constants.insert(constants.begin() + 3, 9.0f);
        }
        Bind(bindings, 1, constants, c.optimise);
        EXPECT_EQ(m_Constant->GetTransformTargets().size(), c.kept);
        EXPECT_EQ(m_Constant->AllConstantsSkipped(), c.allSkipped);
    }
}

TEST_F(AnimatorBindingConstantTest, UnderRootMotionOnlyTheRootScaleIsWritten)
{
    Bind({{Path(""), kBindPos}, {Path(""), kBindRot}, {Path(""), kBindScale}}, 3, {}, true);
    // Each index counts within its own kind of value, so all three can be 0 at once.
    EXPECT_EQ(m_Constant->GetRootPositionIndex(), 0);
    EXPECT_EQ(m_Constant->GetRootRotationIndex(), 0);
    EXPECT_EQ(m_Constant->GetRootScaleIndex(), 0);
    // Position and rotation make 3, and the scale adds 8.
    EXPECT_EQ(m_Constant->GetTransformChannelMask(), 11u);
    EXPECT_TRUE(m_Constant->IsRootAnimated(true));
    torvane::ValueArray& values = Values();
    values.m_PositionValues[0] = {5, 0, 0, 0};
    values.m_QuaternionValues[0] = {0, 1, 0, 0};
    values.m_ScaleValues[0] = {2, 2, 2, 1};
    // The evaluation's write leaves the root to the root transform write.
    m_Constant->WriteTransforms(values, &Root());
    // The root was the excluded transform, so its scale is still the one it was made with.
    EXPECT_EQ(Root().GetLocalScale(), Vector3f(1, 1, 1));
    // With root motion the position stays at the origin and the rotation at identity, although the
    // values hold x = 5 and a quaternion whose w is 0. Only the scale is taken.
    m_Constant->WriteRootTransform(values, Root(), true);
    EXPECT_EQ(Root().GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_FLOAT_EQ(Root().GetLocalRotation().w, 1.0f);
    EXPECT_EQ(Root().GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_EQ(Root().GetPendingChanges(), 0u); // flushed

    // The same values without root motion: now the position is written as well.
    m_Constant->WriteRootTransform(values, Root(), false);
    EXPECT_EQ(Root().GetLocalPosition(), Vector3f(5, 0, 0));
    // Root position only: animated without root motion, not with it.
    Bind({{Path(""), kBindPos}}, 1, {}, true);
    // With root motion the position belongs to the motion and does not count as animated, whereas
    // the scale bound earlier did.
    EXPECT_TRUE(m_Constant->IsRootAnimated(false));
    EXPECT_FALSE(m_Constant->IsRootAnimated(true));
}

TEST_F(AnimatorBindingConstantTest, ChangedFieldsOfOneObjectWakeItOncePerWrite)
{
    Light& light = AddLight(Child(Root(), "Lamp"));
    // Two fields of one light and one path without an object. The last keeps its entry as unbound,
    // so that targets and float slots go on matching by index.
    UseFloats({{"Lamp", "m_Intensity"}, {"Lamp", "m_Range"}, {"Nowhere", "m_Intensity"}}, Light::kClassID);
    // No transforms at all; the binding consists of the floats set just before.
    Bind({}, 0, {}, true);
    const auto& targets = m_Constant->GetFloatTargets();
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0].targetObject, &light);
    EXPECT_EQ(targets[2].kind, kTargetUnbound);

    torvane::ValueArray& values = *torvane::CreateValueArray(
        *m_Builder.Values({{1, torvane::kFloatType}, {2, torvane::kFloatType}, {3, torvane::kFloatType}}), m_Builder.Allocator());
    values.m_FloatValues[0] = 3.0f;
    // The range is given the value it already has, so only the intensity changes in the first
    // write.
    values.m_FloatValues[1] = light.GetRange();
    // The dirty mark serves as the witness for an awake and has to be clear before each write that
    // is checked.
    light.ClearVertexLightCacheDirty();
    m_Constant->WriteFloats(values); // the light's awake marks its cache dirty
    EXPECT_EQ(light.GetIntensity(), 3.0f);
    EXPECT_TRUE(light.IsVertexLightCacheDirty());
    light.ClearVertexLightCacheDirty();
    m_Constant->WriteFloats(values); // nothing changed: no awake
    EXPECT_FALSE(light.IsVertexLightCacheDirty());

    // Destroying the component alone is enough to unbind its fields. The write that follows must
    // pass over them without touching the destroyed light.
    DestroyObjectWithChecks(&light);
    EXPECT_EQ(targets[0].kind, kTargetUnbound);
    m_Constant->WriteFloats(values);
}

TEST_F(AnimatorBindingConstantTest, DefaultsAreReadFromTheBoundTargetsAndTheControllersParameters)
{
    UseRig(false);
    // Differs from the rig's (0, 1, 0) in x, so the default found below shows whether it was read
    // from the scene or from the avatar. No exposed transforms are used here, so the scene is what
    // counts.
    m_Hips->SetLocalPosition(Vector3f(0.5f, 1, 0));
    // Equal to the constant scale bound below, which is therefore dropped when optimising.
    m_Hips->SetLocalScale(Vector3f(2, 2, 2));
    m_Spine->SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    Light& light = AddLight(Child(Root(), "Lamp"));
    light.SetIntensity(2.5f);
    UseFloats({{"Lamp", "m_Intensity"}, {"Nowhere", "m_Intensity"}}, Light::kClassID);
    // A float parameter driven by the unbound float starts at its own
    // default; an int parameter mapped onto the light's float does not.
    using namespace torvane;
    auto* controller = m_Builder.New<ControllerConstant>();
    controller->m_Values.Set(m_Builder.Values({{10, kFloatType}, {11, kInt32Type}}));
    controller->m_DefaultValues.Set(CreateValueArray(*controller->m_Values, m_Builder.Allocator()));
    controller->m_DefaultValues->m_FloatValues[0] = 0.75f;
    // Mapped to the light's float, but of another type; had it been used, the first default would
    // be 3 and not the light's 2.5.
    controller->m_DefaultValues->m_IntValues[0] = 3;
    m_Controller = controller;
    // Parameter 0, the float, drives binding 1, which has no object; parameter 1, the int, drives
    // binding 0, the light.
    m_ParameterSlots = {1, 0};

    struct Case
    {
        bool optimise;
        UInt32 values; // kept: two floats, a position, a rotation, the scale unless dropped
        SInt32 hipsScaleIndex;
    };
    // Two floats, the position and the rotation make 4. The scale is the fifth value, and only
    // when it is kept does the Hips' node have an index for it, 0 rather than -1.
    for (const Case& c : {Case{true, 4, -1}, Case{false, 5, 0}})
    {
        SCOPED_TRACE(c.optimise ? "optimised" : "all kept");
        Bind({{Path("Hips"), kBindPos}, {Path("Hips/Spine"), kBindRot}, {Path("Hips"), kBindScale}}, 2, {2, 2, 2}, c.optimise);
        const AnimatorEvaluationWorkspace& workspace = m_Constant->GetWorkspace();
        ASSERT_NE(workspace.values, nullptr);
        EXPECT_EQ(workspace.values->m_ValueArray.size(), c.values);
        const ValueArray& defaults = *workspace.defaultValues;
        // A position is widened to four floats with 0 in the last place, a scale with 1.
        EXPECT_EQ(defaults.m_PositionValues[0], math::float4(0.5f, 1, 0, 0));
        EXPECT_EQ(defaults.m_QuaternionValues[0], math::float4(0, 0.6f, 0, 0.8f));
        // Checked before m_ScaleValues[0] is read, since the array is empty when the scale has
        // been dropped.
        ASSERT_EQ(defaults.m_ScaleValues.size(), c.optimise ? 0u : 1u);
        if (!c.optimise)
        {
            EXPECT_EQ(defaults.m_ScaleValues[0], math::float4(2, 2, 2, 1));
        }
        // The first float comes from the bound light. The second has no target to read, so it
        // takes the default of the float parameter that drives it.
        EXPECT_EQ(defaults.m_FloatValues[0], 2.5f);
        EXPECT_EQ(defaults.m_FloatValues[1], 0.75f);
        // Root, Hips, Spine: where each node's values live.
        const auto& nodes = workspace.nodeValueIndices;
        ASSERT_EQ(nodes.size(), 3u);
        // The entries are the position, rotation and scale index of the node within each kind,
        // with -1 where nothing is bound. The Spine's rotation is the first quaternion, hence its
        // 0 in the middle.
        EXPECT_EQ(nodes[0], (std::array<SInt32, 3>{-1, -1, -1}));
        EXPECT_EQ(nodes[1], (std::array<SInt32, 3>{0, -1, c.hipsScaleIndex}));
        EXPECT_EQ(nodes[2], (std::array<SInt32, 3>{-1, 0, -1}));
    }
}

TEST_F(AnimatorBindingConstantTest, ALayerFlagsTheRootMotionBoneWhenItsMaskLetsItThrough)
{
    // Names Hips as the root-motion node, which is the bone the layers' masks are tested for.
    UseRig(false, "Hips");
    using namespace torvane;
    struct Case
    {
        const char* what;
        std::vector<SkeletonMaskElement> mask;
        bool flag;
    };
    // An empty mask lets every bone through. A mask with entries lets the bone through only if it
    // is listed with a weight above 0: 0.5 is enough, 0 is not, and neither is being left out.
    const Case cases[] = {
        {"no mask", {}, true},
        {"the bone weighted", {{Path("Hips/Spine"), 1.0f}, {Path("Hips"), 0.5f}}, true},
        {"the bone at weight 0", {{Path("Hips"), 0.0f}}, false},
        {"another bone only", {{Path("Hips/Spine"), 1.0f}}, false},
    };
    // Each case becomes one layer of a single controller, so one Bind answers all of them and flag
    // i belongs to case i.
    auto* controller = m_Builder.New<ControllerConstant>();
    controller->m_LayerArray.Resize(UInt32(std::size(cases)), m_Builder.Allocator());
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        auto* layer = m_Builder.New<LayerConstant>();
        auto* mask = m_Builder.New<SkeletonMask>();
        m_Builder.Fill(mask->m_Data, cases[i].mask);
        layer->m_SkeletonMask.Set(mask);
        controller->m_LayerArray[i].Set(layer);
    }
    // Has to be set before Bind, which passes it on; the flags are worked out during that call.
    m_Controller = controller;
    Bind({}, 0, {}, true);
    const std::vector<bool>& flags = m_Constant->GetWorkspace().layerHasRootMotionBone;
    ASSERT_EQ(flags.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(flags[i], cases[i].flag) << cases[i].what;
}

TEST_F(AnimatorBindingConstantTest, AnOptimizedRigBindsValuesBySkeletonNodeAndMarksScaledExposedTransforms)
{
    struct Case
    {
        const char* scalePath;
        bool human;
        bool hipsScaled;
    };
    // Animating the scale of Hips itself marks the exposed Hips, while a scale on the Spine below
    // it does not. On the human rig the same Hips binding leaves the transform unmarked.
    const Case cases[] = {{"Hips", false, true}, {"", false, true}, {"Hips/Spine", false, false}, {"Hips", true, false}};
    Light& hipsLight = AddLight(*m_Hips);
    // Lamp is in the scene but is no node of the rig. A binding that searched the scene would find
    // its light, and the check for an unbound target would fail.
    AddLight(Child(Root(), "Lamp"));
    // Far from the rig's (0, 1, 0), so that the default position checked at the end of the loop
    // tells its source.
    m_Hips->SetLocalPosition(Vector3f(5, 5, 5));
    UseFloats({{"Hips", "m_Intensity"}, {"Lamp", "m_Intensity"}}, Light::kClassID);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << '"' << c.scalePath << '"' << (c.human ? " humanoid" : ""));
        UseRig(c.human);
        // Each pass makes a new avatar, so the exposed transforms are bound again from it before
        // Bind uses them.
        UseExposedTransforms();
        ASSERT_EQ(m_Exposed->GetExposedTransforms().size(), 1u); // Hips; the Lamp names no node
        Bind({{Path("Hips"), kBindPos}, {Path(c.scalePath), kBindScale}}, 2, {}, true);
        // In an optimized rig the values belong to skeleton nodes, so there are no transform
        // targets to write through.
        EXPECT_TRUE(m_Constant->GetTransformTargets().empty());
        // One flag for each exposed transform, here the Hips alone.
        EXPECT_EQ(m_Constant->GetExposedScaleAnimated(), std::vector<bool>{c.hipsScaled});
        // Bound through the skeleton: the Lamp's transform is no node.
        const auto& floats = m_Constant->GetFloatTargets();
        EXPECT_EQ(floats[0].targetObject, &hipsLight);
        EXPECT_EQ(floats[1].kind, kTargetUnbound);
        // The Hips' default position is the avatar's, not the scene's.
        EXPECT_EQ(m_Constant->GetWorkspace().defaultValues->m_PositionValues[0], torvane::math::float4(0, 1, 0, 0));
    }
}

TEST_F(AnimatorBindingConstantTest, AnOptimizedRigComparesConstantsWithTheAvatarsPose)
{
    UseRig(false);
    // This is what sends Bind through the skeleton; without it the constant would be compared with
    // the scene.
    UseExposedTransforms();
    struct Case
    {
        float offset;
        UInt32 values;
        bool allSkipped;
    };
    // The scene's Spine still stands at the origin, 0.2 away from the constant, so a comparison
    // with the scene would keep the constant in both cases. Against the rig, 0.5e-5 is within the
    // limit and leaves only the Hips' value; 2e-5 is over it and leaves two.
    for (const Case& c : {Case{0.5e-5f, 1, true}, Case{2e-5f, 2, false}})
    {
        SCOPED_TRACE(c.offset);
        // The Spine's constant position against the rig's (0, 0.2, 0).
        Bind({{Path("Hips"), kBindPos}, {Path("Hips/Spine"), kBindPos}}, 1, {0, 0.2f + c.offset, 0}, true);
        EXPECT_EQ(m_Constant->GetWorkspace().values->m_ValueArray.size(), c.values);
        EXPECT_EQ(m_Constant->AllConstantsSkipped(), c.allSkipped);
    }
}

TEST_F(AnimatorBindingConstantTest, WithARectTransformUnchangedValuesAreNotMarked)
{
    struct Case
    {
        bool withPanel;
        Vector3f written;
        unsigned pending;
    };
    // One bound RectTransform changes the write for the plain transforms too: the Hips are marked
    // in the first case and not in the second, though both write the value they already hold. A
    // step of 0.001 is above the threshold and marks them again.
    const Case cases[] = {
        {false, Vector3f(0, 1, 0), kPositionChanged}, // stored as is, even unchanged
        {true, Vector3f(0, 1, 0), 0},                 // threshold: unchanged
        {true, Vector3f(0, 1.001f, 0), kPositionChanged},
    };
    // The panel is in the hierarchy for every case. What decides HasRectTransform is whether it is
    // bound.
    Transform& panel = *CreateGameObject("Panel", "RectTransform", nullptr).QueryComponent<Transform>();
    panel.SetParent(&Root());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.withPanel ? "with a RectTransform" : "plain transforms");
        std::vector<PathBinding> bindings = {{Path("Hips"), kBindPos}};
        if (c.withPanel)
            bindings.push_back({Path("Panel"), kBindPos});
        Bind(bindings, UInt32(bindings.size()), {}, true);
        EXPECT_EQ(m_Constant->HasRectTransform(), c.withPanel);
        // The known position is set and then flushed, so whatever is pending afterwards comes from
        // the write.
        m_Hips->SetLocalPosition(Vector3f(0, 1, 0));
        Root().FlushPendingChanges();
        torvane::ValueArray& values = Values();
        values.m_PositionValues[0] = {c.written.x, c.written.y, c.written.z, 0};
        // This is the panel's slot; in the case without the panel no binding reads it.
        values.m_PositionValues[1] = {0, 0, 0, 0};
        m_Constant->WriteTransforms(values, nullptr);
        EXPECT_EQ(m_Hips->GetPendingChanges(), c.pending);
    }
}

TEST_F(AnimatorBindingConstantTest, AnAnimatedRectTransformFieldMovesThePanel)
{
    auto& panel = *static_cast<UI::RectTransform*>(CreateGameObject("Panel", "RectTransform", nullptr).QueryComponent<Transform>());
    panel.SetParent(&Root());
    // A RectTransform's own field is bound as a float of its class and not as a transform channel,
    // so it goes through WriteFloats.
    UseFloats({{"Panel", "m_AnchoredPosition.x"}}, UI::RectTransform::kClassID);
    Bind({}, 0, {}, true);
    ASSERT_EQ(m_Constant->GetFloatTargets()[0].targetObject, &panel);
    // Starts the panel with nothing pending, which gives the check for 0 after the write its
    // meaning.
    panel.FlushPendingChanges();
    torvane::ValueArray& values = *torvane::CreateValueArray(*m_Builder.Values({{1, torvane::kFloatType}}), m_Builder.Allocator());
    values.m_FloatValues[0] = 40.0f;
    m_Constant->WriteFloats(values);
    // The field, the pending state and the local position are all read straight after the write:
    // the position already follows the new anchor, with no flush by the test in between.
    EXPECT_EQ(panel.GetAnchoredPositionX(), 40.0f);
    EXPECT_EQ(panel.GetPendingChanges(), 0u);
    EXPECT_EQ(panel.GetLocalPosition().x, 40.0f);
}

// A hierarchy bound bone by bone is written through the bones' pose
// records. A destroyed bone's record leaves the binding, so a bone made
// afterwards (which may take the freed memory) keeps its pose until a new
// binding finds it.
TEST_F(AnimatorBindingConstantTest, ABoneMadeAfterADestroyedOneIsWrittenOnlyOnceRebound)
{
    // Kept in a variable because the same bindings are bound a second time at the end.
    const std::vector<PathBinding> bones = {
        {Path("Hips"), kBindPos}, {Path("Hips"), kBindRot}, {Path("Hips/Spine"), kBindPos}, {Path("Hips/Spine"), kBindRot}};
    Bind(bones, 4, {}, false);
    // Four bindings but two bones: position and rotation of one bone share a record.
    ASSERT_EQ(m_Constant->GetSlotOrderRecords().size(), 2u);
    torvane::ValueArray& values = Values();
    values.m_PositionValues[0] = {1, 2, 3, 0};
    values.m_PositionValues[1] = {4, 5, 6, 0};
    // Of length 2, so the Hips' rotation must come out as (0, 1, 0, 0).
    values.m_QuaternionValues[0] = {0, 2, 0, 0};
    values.m_QuaternionValues[1] = {0, 0, 1, 0};
    // The Hips are left out first and stay at the origin, which shows that exclusion also holds
    // for the write through records.
    m_Constant->WriteTransforms(values, m_Hips);
    EXPECT_EQ(m_Hips->GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(m_Spine->GetLocalPosition(), Vector3f(4, 5, 6));
    EXPECT_EQ(m_Spine->GetLocalRotation(), Quaternionf(0, 0, 1, 0));

    // Only the address is kept, for a comparison; it must not be followed once the bone is
    // destroyed.
    const TransformPose* const destroyedRecord = &m_Spine->GetPoseRecord();
    DestroyObjectWithChecks(m_Spine->GetGameObject());
    ASSERT_EQ(m_Constant->GetSlotOrderRecords().size(), 1u);
    // Same name, parent and path as before. The binding still must not reach it, since paths are
    // looked up when binding and not when writing.
    m_Spine = &Child(*m_Hips, "Spine");
    // The case that matters: the new bone in the destroyed one's memory.
    EXPECT_EQ(&m_Spine->GetPoseRecord(), destroyedRecord);
    // The Hips and the new Spine below them start with nothing pending, so the bits checked next
    // can only come from the write.
    m_Hips->FlushPendingChanges();
    m_Constant->WriteTransforms(values, nullptr);
    EXPECT_EQ(m_Hips->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(m_Hips->GetLocalRotation(), Quaternionf(0, 1, 0, 0));
    EXPECT_EQ(m_Hips->GetPendingChanges() & (kPositionChanged | kRotationChanged), kPositionChanged | kRotationChanged);
    // The values still hold (4, 5, 6) for the second slot; the new bone keeps its origin because
    // no record leads to it.
    EXPECT_EQ(m_Spine->GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(m_Spine->GetLocalRotation(), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(m_Spine->GetPendingChanges() & (kPositionChanged | kRotationChanged), 0u);

    Bind(bones, 4, {}, false);
    ASSERT_EQ(m_Constant->GetSlotOrderRecords().size(), 2u);
    // The records follow the slots, so the Spine's new record is again the second one.
    EXPECT_EQ(m_Constant->GetSlotOrderRecords()[1], &m_Spine->GetPoseRecord());
    m_Constant->WriteTransforms(values, nullptr);
    EXPECT_EQ(m_Spine->GetLocalPosition(), Vector3f(4, 5, 6));
    EXPECT_EQ(m_Spine->GetLocalRotation(), Quaternionf(0, 0, 1, 0));
}

namespace
{
// Rotations at the edges of the pose write's normalising: unit, longer,
// zero, not finite, squares that underflow or overflow, and a sum of
// squares that depends on its order.
const torvane::math::float4 kPoseRotationEdges[] = {
    {0.0f, 0.6f, 0.0f, 0.8f},   {0.0f, 0.0f, 0.0f, 3.0f},    {0.0f, 0.0f, 0.0f, 0.0f},  {NAN, 0.0f, 0.0f, 1.0f},
    {1e-30f, 0.0f, 0.0f, 0.0f}, {1e-20f, 0.0f, 1e-20f, 0.0f}, {1e20f, 0.0f, 0.0f, 1.0f}, {-0.5f, 0.5f, -0.5f, -0.5f},
    {1.5f, 3e-4f, 3e-4f, 3e-4f},
};

// Compares bytes, because == on floats is false for NaN, which one of the edge rotations contains,
// and true for 0 against -0, which would hide a difference.
bool SameRotationBits(const Quaternionf& a, const Quaternionf& b)
{
    return std::memcmp(&a, &b, sizeof(Quaternionf)) == 0;
}
} // namespace

// The write through the records, four bones at a time and the rest one by
// one, leaves each bone what its own setters would: PoseVector and
// PoseRotation of its values to the bit, and both pending bits; the
// excluded bone, wherever it falls, keeps what it held.
TEST_F(AnimatorBindingConstantTest, TheRecordsWriteLeavesEachBoneWhatItsSettersWould)
{
    const size_t edges = std::size(kPoseRotationEdges);
    // The counts cover each way of splitting into fours: 3 has no full group, 4 is exactly one, 7
    // is one with three left over and 9 is two with one left over.
    for (int boneCount : {3, 4, 7, 9})
    {
        std::vector<Transform*> bones;
        std::vector<PathBinding> bindings;
        for (int bone = 0; bone < boneCount; ++bone)
        {
            const std::string name = "B" + std::to_string(bone);
            bones.push_back(&Child(Root(), name.c_str()));
            bindings.push_back({Path(name.c_str()), kBindPos});
            bindings.push_back({Path(name.c_str()), kBindRot});
        }
        Bind(bindings, UInt32(bindings.size()), {}, false);
        ASSERT_EQ(m_Constant->GetSlotOrderRecords().size(), size_t(boneCount));
        // Made from the slots of the bound set, since Values() has room for only two bones.
        torvane::ValueArray& values = *torvane::CreateValueArray(*m_ClipSet.values, m_Builder.Allocator());
        // The shift moves the edge rotations along the bones, so every bone meets each of the
        // nine, in a group of four as well as among the rest. With shift 8, bone 2 takes entry (2
        // + 8) % 9 = 1, the one of length 3.
        for (size_t shift = 0; shift < edges; ++shift)
            for (int excluded : {-1, 0, 2, boneCount - 1})
            {
                for (int bone = 0; bone < boneCount; ++bone)
                {
                    // Bone, shift and excluded bone all enter the position, so a value left over
                    // from another bone or an earlier pass cannot pass for the right one.
                    values.m_PositionValues[bone] = {float(bone), float(shift), -float(excluded), 0.0f};
                    values.m_QuaternionValues[bone] = kPoseRotationEdges[(size_t(bone) + shift) % edges];
                    // Puts back a pose that none of the written positions equals; the excluded
                    // bone must still hold it after the write.
                    bones[size_t(bone)]->SetLocalPosition(Vector3f(9, 9, 9));
                    bones[size_t(bone)]->SetLocalRotation(Quaternionf(0, 0, 0, 1));
                }
                // Clears the bits set by the two setters above, leaving only those of the write to
                // be checked.
                Root().FlushPendingChanges();
                m_Constant->WriteTransforms(values, excluded >= 0 ? bones[size_t(excluded)] : nullptr);
                for (int bone = 0; bone < boneCount; ++bone)
                {
                    const Transform& transform = *bones[size_t(bone)];
                    const unsigned pending = transform.GetPendingChanges() & (kPositionChanged | kRotationChanged);
                    // For -1 no bone matches, and all of them have to be written.
                    if (bone == excluded)
                    {
                        EXPECT_EQ(transform.GetLocalPosition(), Vector3f(9, 9, 9));
                        EXPECT_EQ(pending, 0u);
                        continue;
                    }
                    EXPECT_EQ(transform.GetLocalPosition(), PoseVector(values.m_PositionValues[bone]));
                    // The expected rotation is computed alone from the same value, so the write in
                    // fours has to agree with the single one even for NaN, zero and overflowing
                    // squares.
                    const Quaternionf alone = PoseRotation(values.m_QuaternionValues[bone]);
                    EXPECT_TRUE(SameRotationBits(transform.GetLocalRotation(), alone))
                        << boneCount << " bones, bone " << bone << ", shift " << shift;
                    // Both bits are expected even where the result equals what the bone held: (0,
                    // 0, 0, 3) normalises to the identity it already had.
                    EXPECT_EQ(pending, kPositionChanged | kRotationChanged);
                }
            }
        // The next count makes bones with the same names again. Any that stayed under the root
        // would share their paths.
        for (Transform* bone : bones)
            DestroyObjectWithChecks(bone->GetGameObject());
    }
}

// However the bindings order the bones, and wherever their records lie
// (side by side as made, or one far from the rest), each bone takes its own
// slot's values through its record, and the excluded bone none.
TEST_F(AnimatorBindingConstantTest, EachBoneTakesItsOwnValuesWhereverItsRecordLies)
{
    constexpr int kBones = 6;
    std::vector<Transform*> bones;
    for (int b = 0; b < kBones; ++b)
        bones.push_back(&Child(Root(), ("B" + std::to_string(b)).c_str()));
    // A bone made after many others: its record lies far from the rest (as
    // made from a block's untouched slots).
    std::vector<Kyvex::GameObject*> between;
    // These only take up room between the sixth bone and the last. They are not put under the
    // root, so TearDown would not remove them and the test destroys them itself.
    for (int i = 0; i < 200; ++i)
        between.push_back(&CreateGameObject("Between", "Transform", nullptr));
    // Gets index 6, which only the last case binds.
    bones.push_back(&Child(Root(), "Far"));
    struct Case
    {
        const char* name;
        std::vector<int> order; // the bones in binding order
    };
    const Case cases[] = {
        {"MadeOrder", {0, 1, 2, 3, 4, 5}},
        {"Reversed", {5, 4, 3, 2, 1, 0}},
        {"Shuffled", {3, 0, 5, 1, 4, 2}},
        {"EverySecondBoneBound", {4, 0, 2}},
        {"OneBoneFarAway", {0, 1, 6, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<PathBinding> bindings;
        std::vector<std::pair<UInt32, UInt32>> slots;
        for (int b : c.order)
        {
            // The bones are direct children of the root, so the name alone is the path.
            const UInt32 path = Path(bones[b]->GetGameObject()->GetName());
            bindings.push_back({path, kBindPos});
            bindings.push_back({path, kBindRot});
            // The slots are listed in binding order, which makes slot k belong to bone order[k]
            // and not to bone k.
            slots.push_back({path, torvane::kPositionType});
            slots.push_back({path, torvane::kQuaternionType});
        }
        Bind(bindings, UInt32(bindings.size()), {}, false);
        const PoseRecordList& records = m_Constant->GetSlotOrderRecords();
        // An assertion, because the loop below indexes the records up to the number of bound
        // bones.
        ASSERT_EQ(records.size(), c.order.size());
        for (size_t k = 0; k < c.order.size(); ++k)
            EXPECT_EQ(records[k], &bones[c.order[k]]->GetPoseRecord()) << "slot " << k;

        torvane::ValueArray& values = *torvane::CreateValueArray(*m_Builder.Values(slots), m_Builder.Allocator());
        for (size_t k = 0; k < c.order.size(); ++k)
        {
            // Every slot has its own position, for example (2, 12, 22) for slot 2, and the
            // rotation alternates between odd and even slots, so a bone fed from a neighbouring
            // slot is noticed.
            values.m_PositionValues[k] = {float(k), float(10 + k), float(20 + k), 0};
            values.m_QuaternionValues[k] = {0, 0, k % 2 ? 1.0f : 0.0f, k % 2 ? 0.0f : 1.0f};
        }
        const Vector3f untouched(-1, -1, -1);
        // The bone in slot 1 is left out, so the skipped one lies inside the list and the slots
        // after it must not move up.
        const Transform* excluded = bones[c.order[1]];
        for (Transform* bone : bones)
        {
            // Neither this position nor this rotation is among the written values, so an untouched
            // bone can be told from a written one.
            bone->SetLocalPosition(untouched);
            bone->SetLocalRotation(Quaternionf(1, 0, 0, 0));
        }
        Root().FlushPendingChanges();
        m_Constant->WriteTransforms(values, excluded);
        for (int b = 0; b < int(bones.size()); ++b)
        {
            const Transform& bone = *bones[b];
            // The place in the order is the bone's slot: in the shuffled case bone 5 stands third
            // and has to take slot 2. Bones that are not found, such as the odd ones in the fourth
            // case, must be left as they were.
            const auto slot = std::find(c.order.begin(), c.order.end(), b);
            if (slot == c.order.end() || &bone == excluded)
            {
                EXPECT_EQ(bone.GetLocalPosition(), untouched) << "bone " << b;
                EXPECT_EQ(bone.GetPendingChanges() & (kPositionChanged | kRotationChanged), 0u) << "bone " << b;
                continue;
            }
            const size_t k = size_t(slot - c.order.begin());
            EXPECT_EQ(bone.GetLocalPosition(), Vector3f(float(k), float(10 + k), float(20 + k))) << "bone " << b;
            EXPECT_EQ(bone.GetLocalRotation(), k % 2 ? Quaternionf(0, 0, 1, 0) : Quaternionf(0, 0, 0, 1)) << "bone " << b;
            EXPECT_EQ(bone.GetPendingChanges() & (kPositionChanged | kRotationChanged), kPositionChanged | kRotationChanged)
                << "bone " << b;
        }
    }
    for (Kyvex::GameObject* gameObject : between)
        DestroyGameObjectHierarchy(*gameObject);
}

// The flush after the write answers as the walk of the hierarchy would,
// while the root's children change between frames: a child that is not
// bound, a listener on it or on a bone, a bone given a child of its own, a
// root with changes of its own. Each frame the main thread has announced
// everything before the write; a flush that succeeds leaves nothing
// pending below the root, one that refuses leaves the written bits.
TEST_F(AnimatorBindingConstantTest, TheFlushAfterTheWriteFollowsTheChildListThroughFrames)
{
    // Leaves the root with no children but the bones bound below, the simplest child list for the
    // first steps. m_Hips and m_Spine must not be used from here on.
    DestroyObjectWithChecks(m_Hips->GetGameObject());
    std::vector<Transform*> bones;
    std::vector<PathBinding> bindings;
    for (const char* name : {"B0", "B1", "B2"})
    {
        bones.push_back(&Child(Root(), name));
        bindings.push_back({Path(name), kBindPos});
        bindings.push_back({Path(name), kBindRot});
    }
    Bind(bindings, UInt32(bindings.size()), {}, false);
    ASSERT_EQ(m_Constant->GetSlotOrderRecords().size(), bones.size());
    torvane::ValueArray& values = *torvane::CreateValueArray(*m_ClipSet.values, m_Builder.Allocator());
    for (size_t k = 0; k < bones.size(); ++k)
    {
        values.m_PositionValues[k] = {float(k), 1, 2, 0};
        values.m_QuaternionValues[k] = {0, 0, 0, 1};
    }
    // The steps capture these by reference, so a step sees the object an earlier one made and can
    // clear the pointer for those that follow.
    Transform* extra = nullptr;
    Transform* tip = nullptr;
    AnimatorMessageRecorder* listener = nullptr;
    auto listenOn = [&](Transform& transform) {
        listener = &AnimatorMessageRecorder::On(*transform.GetGameObject(), Kyvex::kTransformChangedListener);
    };
    // Removes only the listening component; the object it was on stays in the hierarchy.
    auto stopListening = [&] {
        DestroyObjectWithChecks(listener);
        listener = nullptr;
    };
    struct Step
    {
        const char* change;
        // Changes the hierarchy or its listeners. It runs before the frame's flush, so anything
        // this leaves pending is already announced when the write begins.
        std::function<void()> apply;
        std::function<void()> beforeFlush; // changes pending beside the write's
        bool flushed;
    };
    // The steps build on each other and cannot be reordered: a listener or child stays until a
    // later step removes it. The flush is refused when a listener would have to hear of a change,
    // on the changed transform or on a child of a written bone. A listener on the extra child with
    // nothing pending there does not stop it.
    const Step steps[] = {
        {"as bound", [] {}, [] {}, true},
        {"the same again", [] {}, [] {}, true},
        {"a child that is not bound", [&] { extra = &Child(Root(), "Extra"); },
         [&] { extra->SetLocalPositionPending(Vector3f(5, 5, 5)); }, true},
        {"a listener on it", [&] { listenOn(*extra); }, [&] { extra->SetLocalPositionPending(Vector3f(6, 6, 6)); }, false},
        {"the listener on it, nothing pending there", [] {}, [] {}, true},
        {"that child destroyed", [&] {
             // The listener is removed through its own pointer, so this has to happen before the
             // object that carries it is destroyed.
             stopListening();
             DestroyObjectWithChecks(extra->GetGameObject());
             extra = nullptr;
         }, [] {}, true},
        {"a listener on a bone", [&] { listenOn(*bones[1]); }, [] {}, false},
        {"that listener removed", [&] { stopListening(); }, [] {}, true},
        {"a bone given a child", [&] { tip = &Child(*bones[2], "Tip"); }, [] {}, true},
        {"a listener on that child", [&] { listenOn(*tip); }, [] {}, false},
        {"the child destroyed with its listener", [&] {
             // Here the listener goes down with its object, so the pointer is just cleared;
             // destroying it separately would be a second destruction.
             listener = nullptr;
             DestroyObjectWithChecks(tip->GetGameObject());
             tip = nullptr;
         }, [] {}, true},
        {"the root moved too", [] {}, [&] { Root().SetLocalPositionPending(Vector3f(0, 1, 0)); }, true},
        {"the root moved with a listener on it", [&] { listenOn(Root()); },
         [&] { Root().SetLocalPositionPending(Vector3f(0, 2, 0)); }, false},
        {"the root's listener removed", [&] { stopListening(); }, [] {}, true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.change);
        step.apply();
        Root().FlushPendingChanges();
        step.beforeFlush();
        // Writes the step's index as the height, so each frame's positions differ from the last
        // and a skipped write is noticed. The pointer difference works because step is a reference
        // into the array.
        for (size_t k = 0; k < bones.size(); ++k)
            values.m_PositionValues[k].y = float(&step - steps);
        EXPECT_EQ(m_Constant->WriteTransformsAndFlushIfSilent(values, Root()), step.flushed);
        // A refusal leaves both bits set on every bone; a flush that went through clears them.
        const unsigned written = step.flushed ? 0u : unsigned(kPositionChanged | kRotationChanged);
        for (size_t k = 0; k < bones.size(); ++k)
        {
            // Checked for both outcomes: a refused flush does not undo the write, and the poses
            // are in place either way.
            EXPECT_EQ(bones[k]->GetLocalPosition(), PoseVector(values.m_PositionValues[k]));
            EXPECT_EQ(bones[k]->GetPendingChanges() & (kPositionChanged | kRotationChanged), written);
        }
        // After a refusal other transforms may still have changes pending too. The flush at the
        // start of the next step clears them.
        if (!step.flushed)
            continue;
        // extra and tip exist only during some of the steps, hence the null test below.
        for (const Transform* transform : {&Root(), extra, tip})
        {
            if (transform != nullptr)
            {
                // The whole set of bits is compared, not just position and rotation, so nothing of
                // any kind may remain on the root or on the unbound children.
                EXPECT_EQ(transform->GetPendingChanges(), 0u);
            }
        }
    }
}
