// The legacy binder: material property texts, the property hash and set,
// boolean writes, paths that try to leave the animated subtree, fields found
// through type trees, animated roots and channels, and the state order.
#include "Runtime/Animation/Legacy/LegacyBinder.h"
#include "Runtime/Animation/Tests/Legacy/LegacyTestSupport.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/FastPropertyName.h"

using namespace legacytest;

namespace
{
// Checks how curve properties (path, class ID and attribute text) become targets that floats can
// be written to. Properties are gathered in a set that gives equal ones a shared index,
// BindAllPropertyIds turns the set into one target for each index, and WriteFloat stores a value
// through a target. Other tests call BindPropertyId directly with a single attribute. The constant
// here and a kind of 7 fill outputs before a call, to tell cleared outputs from untouched ones.
constexpr UInt64 kUntouched = 0x5555;

class LegacyBinderTest : public testing::Test
{
protected:
    LegacyClassScope m_Classes;
    void SetUp() override
    {
        m_Root = &CreateGameObject("Root", "Transform", nullptr);
        m_Arm = &AddChild(*m_Root, "Arm");
        m_Hand = &AddChild(*m_Arm, "Hand");
        m_Outside = &CreateGameObject("Other", "Transform", nullptr);
        // The tree is Other, Root, Arm, Hand from the top, with Root as the animated object.
        // Having a parent above Root means that ".." leads to a real transform, which must still
        // not be bound.
        TransformOf(*m_Root).SetParent(&TransformOf(*m_Outside));
    }
    // Root is a child of Other, so this destroys the whole tree.
    void TearDown() override { DestroyGameObjectHierarchy(*m_Outside); }

    // Binds the properties as one rebuild would.
    std::vector<CurveTarget> BindAll(const std::vector<CurvePropertyId>& ids, CurvePropertyIdSet& set)
    {
        for (const CurvePropertyId& id : ids)
            set.Insert(id);
        std::vector<CurveTarget> targets;
        // Targets come back in the order of the set's indices. As long as the given properties
        // differ, targets[i] belongs to ids[i].
        LegacyBinder::BindAllPropertyIds(set, TransformOf(*m_Root), targets, m_Roots, m_Channels);
        return targets;
    }
    static CurvePropertyId Id(const char* path, int classID, const char* attribute)
    {
        CurvePropertyId id;
        id.path = path;
        id.classID = classID;
        id.attribute = attribute;
        // The hash covers path and attribute but not the class ID, so properties that differ only
        // in class collide and have to be told apart by comparison.
        id.hash = CurvePropertyId::ComputeHash(path, attribute);
        return id;
    }

    Kyvex::GameObject* m_Root = nullptr;
    Kyvex::GameObject* m_Arm = nullptr;
    Kyvex::GameObject* m_Hand = nullptr;
    Kyvex::GameObject* m_Outside = nullptr;
    // Filled by BindAll: the transforms that are animated from the top down, and the pose channels
    // that curves write.
    std::vector<Transform*> m_Roots;
    SInt32 m_Channels = 0;
};
} // namespace

TEST_F(LegacyBinderTest, MaterialPropertyTextsBindIndexPropertyComponentAndKind)
{
    struct Case
    {
        const char* attribute;
        bool bound;
        UInt64 materialIndex;
        const char* property;
        UInt32 kind;
        int component;
    };
    // Without an index in brackets the material slot is 0. The letters r, g, b, a and x, y, z, w
    // both count 0 to 3. Scale and offset share one vector with scale first, so scale.x is 0,
    // offset.x is 2 and offset.y is 3. An index that is negative or too large for 32 bits is
    // refused, as is an unknown component letter.
    const Case cases[] = {
        {"[2]._Color.a", true, 2, "_Color", kCurveTargetMaterialVectorComponent, 3},
        {"_Color.r", true, 0, "_Color", kCurveTargetMaterialVectorComponent, 0},
        {"_Color.g", true, 0, "_Color", kCurveTargetMaterialVectorComponent, 1},
        {"_Vector.z", true, 0, "_Vector", kCurveTargetMaterialVectorComponent, 2},
        {"_MainTex.offset.y", true, 0, "_MainTex", kCurveTargetMaterialScaleOffsetComponent, 3},
        {"_MainTex.offset.x", true, 0, "_MainTex", kCurveTargetMaterialScaleOffsetComponent, 2},
        {"_MainTex.scale.x", true, 0, "_MainTex", kCurveTargetMaterialScaleOffsetComponent, 0},
        {"_Glossiness", true, 0, "_Glossiness", kCurveTargetMaterialFloat, 0},
        {"_Color.q", false, 0, nullptr, 0, 0},
        {"_Color.rx", false, 0, nullptr, 0, 0},  // r only as the last letter
        {"[-5]._Color.r", false, 0, nullptr, 0, 0},
        {"[99999999999]._Color.r", false, 0, nullptr, 0, 0},
    };
    Object& renderer = TransformOf(*m_Root);  // material texts bind without looking at the object
    for (const Case& c : cases)
    {
        // Both outputs start non-zero, so the zeros expected after a refused text must have been
        // written by the call.
        UInt64 target = kUntouched;
        UInt32 kind = 7;
        const bool bound = LegacyBinder::BindPropertyId(21, renderer, c.attribute, 0, target, kind);
        EXPECT_EQ(bound, c.bound) << c.attribute;
        if (!c.bound)
        {
            EXPECT_EQ(target, 0u) << c.attribute;
            EXPECT_EQ(kind, 0u) << c.attribute;
            continue;
        }
        // The kind word packs kind, component and property ID together; the accessors take them
        // apart again.
        CurveTarget result;
        result.target = target;
        result.kind = kind;
        EXPECT_EQ(result.target, c.materialIndex) << c.attribute;
        EXPECT_EQ(result.Kind(), c.kind) << c.attribute;
        EXPECT_EQ(result.Component(), c.component) << c.attribute;
        EXPECT_EQ(result.PropertyID(), FastPropertyName::GetOrCreateIndex(c.property)) << c.attribute;
    }
    // A shader property ID must fit the kind word's 24 bits (built-in
    // parameters have their top bits set).
    const std::pair<SInt32, bool> ids[] = {{0, true}, {(1 << 24) - 1, true}, {1 << 24, false}, {1 << 30, false}, {-1, false}};
    for (auto [id, fits] : ids)
        EXPECT_EQ(LegacyBinder::FitsPropertyID(id), fits) << id;

    // A material index without a following "." leaves the outputs as they were.
    UInt64 target = kUntouched;
    UInt32 kind = 7;
    EXPECT_FALSE(LegacyBinder::BindPropertyId(21, renderer, "[2]", 0, target, kind));
    EXPECT_EQ(target, kUntouched);
    EXPECT_EQ(kind, 7u);
}

TEST_F(LegacyBinderTest, BooleanTargetsTakeValuesBeyondATolerance)
{
    // The stored values 0, 1, 0, 1 alternate from this starting 1, so every write has to change
    // the flag to pass.
    UInt8 flag = 1;
    CurveTarget target;
    target.kind = kCurveTargetBool;
    // For a plain bool the target is the address of the byte itself, and no object is needed.
    target.target = reinterpret_cast<uintptr_t>(&flag);
    // The size of the value counts, not its sign: 0.0005 is still false, while -0.002 is already
    // true.
    const std::pair<float, UInt8> cases[] = {{0.0005f, 0}, {-0.002f, 1}, {0.0f, 0}, {0.5f, 1}};
    for (auto [value, stored] : cases)
    {
        EXPECT_TRUE(LegacyBinder::WriteFloat(target, value));
        EXPECT_EQ(flag, stored) << value;
    }
    // The active state is set through the game object and not through an address, with the same
    // tolerance.
    CurveTarget active;
    active.kind = kCurveTargetGameObjectActive;
    active.targetObject = m_Hand;
    LegacyBinder::WriteFloat(active, 0.0005f);
    EXPECT_FALSE(m_Hand->IsSelfActive());
    LegacyBinder::WriteFloat(active, -0.002f);
    EXPECT_TRUE(m_Hand->IsSelfActive());
}

TEST_F(LegacyBinderTest, AMaterialSlotPastTheRenderersMaterialsIsNotWritten)
{
    auto* renderer = static_cast<Renderer*>(AddComponentByName(*m_Hand, "MeshRenderer", nullptr));
    ASSERT_NE(renderer, nullptr);
    renderer->SetMaterialCount(0);
    CurveTarget target;
    target.targetObject = renderer;
    target.target = 0;
    UInt64 index = 0;
    // Binding does not look at the renderer, so it succeeds even without a material slot. The slot
    // count can be checked only when writing.
    ASSERT_TRUE(LegacyBinder::BindPropertyId(21, *renderer, "_Color.r", 0, index, target.kind));
    // A refused write returns false and must not enlarge the material list.
    EXPECT_FALSE(LegacyBinder::WriteFloat(target, 0.5f));
    EXPECT_EQ(renderer->GetMaterialCount(), 0) << "no material slot was made";
}

// Material properties go into the renderer's own copy of the slot's
// material; the shared material keeps its values.
TEST_F(LegacyBinderTest, MaterialWritesGoIntoTheRenderersOwnMaterial)
{
    auto* renderer = static_cast<Renderer*>(AddComponentByName(*m_Hand, "MeshRenderer", nullptr));
    auto* shared = Kyvex::Material::NewMaterial(kDidLoadFromCode, kMemBaseObject);
    ASSERT_TRUE(renderer != nullptr && shared != nullptr);
    const int color = FastPropertyName::GetOrCreateIndex("_Color");
    const int texture = FastPropertyName::GetOrCreateIndex("_MainTex");
    const int gloss = FastPropertyName::GetOrCreateIndex("_Glossiness");
    // The shared values differ from those written below, so a write that reached the wrong
    // material would show.
    shared->GetSavedProperties().m_Colors[color] = ColorRGBAf(1, 1, 1, 1);
    shared->GetSavedProperties().m_Floats[gloss] = 0.0f;
    // The index operator alone creates a default entry for the texture.
    shared->GetSavedProperties().m_TexEnvs[texture];
    renderer->SetMaterialCount(1);
    renderer->SetMaterialUnchecked(shared->GetInstanceID(), 0);
    auto write = [&](const char* attribute, float value) {
        CurveTarget target;
        target.targetObject = renderer;
        // A failed ASSERT leaves only this lambda; the test body goes on after the call.
        ASSERT_TRUE(LegacyBinder::BindPropertyId(21, *renderer, attribute, 0, target.target, target.kind)) << attribute;
        EXPECT_TRUE(LegacyBinder::WriteFloat(target, value)) << attribute;
    };
    write("_Color.g", 0.25f);
    write("_MainTex.offset.y", 0.75f);
    write("_Glossiness", 0.5f);
    // The writes have already given the slot its own copy, and this call returns it.
    Kyvex::Material* own = renderer->GetMaterialInstance(0);
    ASSERT_NE(own, shared);
    EXPECT_FLOAT_EQ(own->GetSavedProperties().m_Colors[color].g, 0.25f);
    EXPECT_FLOAT_EQ(own->GetSavedProperties().m_TexEnvs[texture].offset[1], 0.75f);
    EXPECT_FLOAT_EQ(own->GetSavedProperties().m_Floats[gloss], 0.5f);
    EXPECT_FLOAT_EQ(shared->GetSavedProperties().m_Colors[color].g, 1.0f);
    // The test made both materials come into being, so it destroys them here; the renderer goes
    // with the tree.
    DestroyObjectWithChecks(own);
    DestroyObjectWithChecks(shared);
}

TEST_F(LegacyBinderTest, BlendShapesBindByChannelNameOnTheRenderersMesh)
{
    auto* renderer = static_cast<SkinnedMeshRenderer*>(AddComponentByName(*m_Hand, "SkinnedMeshRenderer", nullptr));
    auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemBaseObject));
    ASSERT_TRUE(renderer != nullptr && mesh != nullptr);
    mesh->ResetToDefaults();
    // The order fixes the channel numbers: Smile is 0 and Blink is 1.
    for (const char* name : {"Smile", "Blink"})
    {
        MeshBlendShapeChannel channel;
        channel.name = name;
        mesh->GetBlendShapeData().channels.push_back(channel);
    }
    renderer->SetMesh(mesh);
    CurveTarget target;
    target.targetObject = renderer;
    ASSERT_TRUE(LegacyBinder::BindPropertyId(137, *renderer, "blendShape.Blink", 0, target.target, target.kind));
    EXPECT_EQ(target.Kind(), kCurveTargetBlendShape);
    EXPECT_EQ(target.BlendShapeChannel(), 1u);
    EXPECT_TRUE(LegacyBinder::WriteFloat(target, 40.0f));
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(1), 40.0f);
    UInt64 unused = 0;
    UInt32 kind = 0;
    // A name that the mesh lacks binds nothing.
    EXPECT_FALSE(LegacyBinder::BindPropertyId(137, *renderer, "blendShape.Frown", 0, unused, kind));
    // The mesh is detached before it dies, so the renderer keeps no pointer to it.
    renderer->SetMesh(nullptr);
    DestroyObjectWithChecks(mesh);
}

TEST_F(LegacyBinderTest, EqualPropertiesShareOneDenseIndex)
{
    EXPECT_EQ(ElfHash(""), 0u);
    EXPECT_EQ(ElfHash("a"), 97u);
    // Each letter adds its code after the hash so far is multiplied by 16: 97 * 16 + 98 = 1650.
    EXPECT_EQ(ElfHash("ab"), 97u * 16 + 98);
    CurvePropertyIdSet set(1);
    // All names are made before the first c_str() is taken, since the growing vector could move
    // the strings and leave such pointers dangling.
    std::vector<std::string> paths;
    for (int i = 0; i < 100; ++i)
        paths.push_back("Bone" + std::to_string(i));
    // New properties are numbered 0, 1, 2 and so on in the order of insertion.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(set.Insert(Id(paths[size_t(i)].c_str(), 4, "m_LocalPosition")), i);
    // An equal property returns its old number, while another attribute on the same path gets the
    // next one, 100.
    EXPECT_EQ(set.Insert(Id("Bone7", 4, "m_LocalPosition")), 7);
    EXPECT_EQ(set.Insert(Id("Bone7", 4, "m_LocalScale")), 100);
    // This one has the same hash as entry 7 but another class, so it must not be found. Find does
    // not add it either, and the size stays 101.
    EXPECT_EQ(set.Find(Id("Bone7", 1, "m_LocalPosition")), -1);
    EXPECT_EQ(set.Size(), 101u);
}

// Clip data may name transforms outside the component's hierarchy: such
// paths bind nothing, and keep their slot.
TEST_F(LegacyBinderTest, PathsBindOnlyInsideTheAnimatedSubtree)
{
    CurvePropertyIdSet set;
    // "Arm/../Arm" ends inside the subtree but is refused as well, because the path contains a
    // step upwards. The empty path names the animated root itself.
    const std::vector<CurveTarget> targets = BindAll({Id("Arm/Hand", 4, "m_LocalPosition"), Id("..", 4, "m_LocalPosition"),
                                                      Id("/Other", 4, "m_LocalRotation"), Id("Arm/../Arm", 4, "m_LocalScale"),
                                                      Id("Missing", 4, "m_LocalScale"), Id("", 4, "m_LocalRotation")},
                                                     set);
    // Properties that bind nothing still take up a target, or the later indices would shift to the
    // wrong curves.
    ASSERT_EQ(targets.size(), 6u);
    EXPECT_EQ(targets[0].Kind(), kCurveTargetPosition);
    EXPECT_EQ(targets[0].targetObject, &TransformOf(*m_Hand));
    for (size_t i : {1u, 2u, 3u, 4u})
        EXPECT_EQ(targets[i].Kind(), kCurveTargetNone) << i;
    EXPECT_EQ(targets[5].targetObject, &TransformOf(*m_Root));
    // Hand lies below Root, so Root alone covers both animated transforms.
    EXPECT_EQ(m_Roots, std::vector<Transform*>{&TransformOf(*m_Root)});
    // The only scale curves failed to bind, so scale is missing from the mask.
    EXPECT_EQ(m_Channels, kAnimatedPosition | kAnimatedRotation);
}

TEST_F(LegacyBinderTest, FieldsBindThroughTypeTreesAndDottedTransformFieldsAddNoChannel)
{
    Kyvex::Component* light = AddComponentByName(*m_Arm, "Light", nullptr);
    ASSERT_NE(light, nullptr);
    CurvePropertyIdSet set;
    const std::vector<CurveTarget> targets =
        BindAll({Id("Arm", 108, "m_Intensity"), Id("Arm/Hand", 4, "m_LocalPosition.x"), Id("Arm", 108, "m_NoSuchField"),
                 Id("Arm", 1, "m_IsActive")},
                set);
    EXPECT_EQ(targets[0].Kind(), kCurveTargetFloat);
    EXPECT_EQ(targets[0].targetObject, light);
    EXPECT_EQ(targets[1].Kind(), kCurveTargetFloat);
    EXPECT_EQ(targets[2].Kind(), kCurveTargetNone);
    EXPECT_EQ(targets[3].Kind(), kCurveTargetGameObjectActive);
    // A dotted field such as m_LocalPosition.x is written as a plain float and not as a whole
    // position, so it sets no channel. Its transform still counts as animated, which is why Hand
    // is listed below.
    EXPECT_EQ(m_Channels, 0);
    EXPECT_EQ(m_Roots, std::vector<Transform*>{&TransformOf(*m_Hand)});
    LegacyBinder::WriteFloat(targets[0], 3.5f);
    EXPECT_FLOAT_EQ(static_cast<Light*>(light)->GetIntensity(), 3.5f);
}

TEST_F(LegacyBinderTest, MaterialAndSpriteReferenceFieldsBindButFloatsDoNotWriteThem)
{
    ASSERT_NE(AddComponentByName(*m_Arm, "SpriteRenderer", nullptr), nullptr);
    ASSERT_NE(AddComponentByName(*m_Hand, "Skybox", nullptr), nullptr);
    ASSERT_NE(AddComponentByName(*m_Root, "Light", nullptr), nullptr);
    CurvePropertyIdSet set;
    const std::vector<CurveTarget> targets =
        BindAll({Id("Arm", 212, "m_Sprite"), Id("Arm/Hand", 45, "m_CustomSkybox"), Id("", 108, "m_Cookie")}, set);
    EXPECT_EQ(targets[0].Kind(), kCurveTargetSpriteReference);
    EXPECT_EQ(targets[1].Kind(), kCurveTargetMaterialReference);
    EXPECT_EQ(targets[2].Kind(), kCurveTargetNone);  // a texture reference is not animated
    for (size_t i = 0; i < 2; ++i)
    {
        const uintptr_t object = reinterpret_cast<uintptr_t>(targets[i].targetObject);
        EXPECT_GT(targets[i].target, object) << i;  // the field inside the component
        // A float cannot name an object, so these kinds bind but refuse the write.
        EXPECT_FALSE(LegacyBinder::WriteFloat(targets[i], 1.0f)) << i;
    }
}

TEST_F(LegacyBinderTest, EachTransformsDottedPoseFieldsWriteIntoItsOwnPose)
{
    CurvePropertyIdSet set;
    // The same fields are bound on two transforms, so a target that pointed into the wrong
    // transform's pose would show in the values read back.
    const std::vector<CurveTarget> targets =
        BindAll({Id("Arm", 4, "m_LocalPosition.y"), Id("Arm/Hand", 4, "m_LocalPosition.y"), Id("Arm", 4, "m_LocalRotation.w"),
                 Id("Arm/Hand", 4, "m_LocalRotation.z"), Id("Arm/Hand", 4, "m_LocalScale.x")},
                set);
    for (const CurveTarget& target : targets)
        ASSERT_EQ(target.Kind(), kCurveTargetFloat);
    // In the order of the targets above. These values have exact binary forms, so the checks below
    // can compare for equality.
    const float written[] = {1.5f, -2.0f, 0.25f, 0.75f, 3.0f};
    for (size_t i = 0; i < targets.size(); ++i)
        LegacyBinder::WriteFloat(targets[i], written[i]);
    EXPECT_EQ(TransformOf(*m_Arm).GetLocalPosition().y, 1.5f);
    EXPECT_EQ(TransformOf(*m_Hand).GetLocalPosition().y, -2.0f);
    // The components come back as written, although the rotation no longer has unit length.
    EXPECT_EQ(TransformOf(*m_Arm).GetLocalRotation().w, 0.25f);
    EXPECT_EQ(TransformOf(*m_Hand).GetLocalRotation().z, 0.75f);
    EXPECT_EQ(TransformOf(*m_Hand).GetLocalScale().x, 3.0f);
    // No curve names the root, so it must not have moved.
    EXPECT_EQ(TransformOf(*m_Root).GetLocalPosition(), Vector3f::zero);
}

TEST(LegacyStateOrder, HigherLayersFirstThenNamesDescending)
{
    AnimationState b, a, c, ab;
    b.Init("b", nullptr, 0, 0.0);
    a.Init("a", nullptr, 0, 0.0);
    c.Init("c", nullptr, 0, 0.0);
    ab.Init("ab", nullptr, 0, 0.0);
    for (auto [state, layer] : {std::pair{&b, 2}, {&a, 0}, {&c, 2}, {&ab, 0}})
        state->SetLayer(layer);
    std::vector<AnimationState*> states{&b, &a, &c, &ab};
    SortAnimationStates(states);
    // Layer 2 comes first with c before b, then layer 0 with "ab" before "a", since the longer
    // text sorts higher. The states have no clips, so the order has to come from layer and name.
    EXPECT_EQ(states, (std::vector<AnimationState*>{&c, &b, &ab, &a}));
}
