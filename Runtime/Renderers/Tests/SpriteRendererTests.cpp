/*
 * Tests how a sprite renderer turns its sprite into vertices, batches, bounds and material state.
 * The fixture builds sprites out of unit quads and renderers that show them. A test then draws on
 * the recording device and decodes the vertex and index data of the recorded draws. Sprites and
 * materials are registered with the fixture by instance ID and deleted in TearDown. Tests that
 * change global hooks or the builtin resource registry reset them themselves.
 */
#include <gtest/gtest.h>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Renderers/Tests/DynamicRendererTestSupport.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/RectTransform.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Sprites/Sprite.h"

namespace
{
class SpriteRendererTest : public DynamicRendererTest
{
protected:
    // A sprite of `quads` unit quads side by side (4 vertices, 6 indices each).
    Sprite& NewSprite(int quads, const char* name = "Sprite")
    {
        auto* sprite = static_cast<Sprite*>(Object::CreateByClassID(Sprite::kClassID, 0, kMemDefault));
        sprite->SetName(name);
        OwnObject(*sprite);
        sprite->SetRect(Rectf(0, 0, 100, 100));
        SpriteRenderData& data = sprite->GetRenderData();
        for (int q = 0; q < quads; ++q)
        {
            const float x = float(q);
            // Each quad has its own four vertices, so its indices are shifted by 4 per quad: quad
            // 2 uses 8, 9, 10, 8, 10, 11. Indices are 16 bits wide, which limits a sprite to 16384
            // quads.
            const uint16_t base = uint16_t(4 * q);
            for (auto [px, py] : {std::pair{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}})
                data.vertices.push_back({Vector3f(x + px, py, 0), Vector2f(px, py)});
            for (uint16_t i : {0, 1, 2, 0, 2, 3})
                data.indices.push_back(uint16_t(base + i));
        }
        return *sprite;
    }
    // Passing null leaves the renderer without a sprite. The object's name matters, because the
    // sub-mesh warning test looks for it in the console.
    SpriteRenderer& NewRenderer(Sprite* sprite)
    {
        Kyvex::GameObject& gameObject = NewGameObject("SpriteRenderer");
        gameObject.SetName("Hero");
        auto& renderer = Get<SpriteRenderer>(gameObject);
        if (sprite != nullptr)
            renderer.SetSprite(sprite->GetInstanceID());
        return renderer;
    }
    void OwnObject(Object& object) { m_Owned.push_back(object.GetInstanceID()); }
    // The base fixture is torn down before the sprites and materials are deleted. Going through
    // the instance ID skips an object that is already gone, where a stored pointer would dangle.
    void TearDown() override
    {
        DynamicRendererTest::TearDown();
        for (int id : m_Owned)
            if (Object* object = FindLoadedObject(id))
                DeleteSingleObject(object);
    }

private:
    std::vector<int> m_Owned;
};

// A colour space hook that reports linear space through the out parameter, with true as its
// result.
bool PlayerSettingsLinear(int& colorSpace)
{
    colorSpace = kLinearColorSpace;
    return true;
}

// A RectTransform added from code beside a sprite renderer takes the shown
// sprite's size in world units and pivots on the sprite's origin; without a
// sprite it is one unit square.
TEST_F(SpriteRendererTest, AddedRectTransformFitsTheShownSprite)
{
    Sprite& sprite = NewSprite(1);
    // At 50 pixels per unit, 200 x 100 pixels become 4 x 2 units. The offset is measured from the
    // rect's centre, so the pivot is 0.5 - 50/200 = 0.25 on x and 0.5 - 25/100 = 0.25 on y.
    sprite.SetRect(Rectf(0, 0, 200, 100));
    sprite.SetPixelsToUnits(50);
    sprite.SetOffset(Vector2f(-50, -25));
    struct Row
    {
        const char* what;
        Sprite* sprite;
        Vector2f sizeDelta, pivot;
    };
    for (const Row& row : {Row{"with a sprite", &sprite, Vector2f(4, 2), Vector2f(0.25f, 0.25f)},
                           Row{"without a sprite", nullptr, Vector2f(1, 1), Vector2f(0.5f, 0.5f)}})
    {
        SCOPED_TRACE(row.what);
        Kyvex::GameObject& gameObject = *NewRenderer(row.sprite).GetGameObject();
        std::string error;
        ASSERT_NE(AddComponentWithChecks(gameObject, UI::RectTransform::kClassID, nullptr, &error), nullptr) << error;
        // After the add, the object's transform must be the new RectTransform. The cast gives null
        // if the plain Transform is still in place.
        auto* rect = dynamic_cast<UI::RectTransform*>(gameObject.QueryTransform());
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->GetSizeDelta(), row.sizeDelta);
        EXPECT_EQ(rect->GetPivot(), row.pivot);
    }
}

// The same grey is drawn in both colour spaces. In gamma space 0.5 x 255 rounds to 128. In linear
// space sRGB 0.5 becomes about 0.214, which is 55, while alpha is not a colour and stays 128.
TEST_F(SpriteRendererTest, VertexColourIsLinearisedInLinearSpace)
{
    SpriteRenderer& renderer = NewRenderer(&NewSprite(1));
    renderer.SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    // The hooks are global, so the previous ones are kept and put back after the last row.
    const ActiveColorSpaceHooks saved = GetActiveColorSpaceHooks();
    struct Row
    {
        bool linear;
        ColorRGBA32 expected;
    };
    for (const Row& row : {Row{false, {128, 128, 128, 128}}, Row{true, {55, 55, 55, 128}}})
    {
        ActiveColorSpaceHooks hooks;
        if (row.linear)
            hooks = {PlayerSettingsLinear, [] { return true; }};
        SetActiveColorSpaceHooks(hooks);
        // Drawn(0) reads the first recorded draw, so the records of the previous row must go
        // first.
        device.drawnRanges.clear(), device.drawnStreams.clear(), device.drawnIndexBuffers.clear();
        renderer.Render(device, 0, channels);
        const DrawnChunk chunk = Drawn(0);
        // 12 bytes of position, 4 of colour and 8 of texture coordinates. That puts the colour at
        // offset 12 and the coordinates at 16, as read below.
        ASSERT_EQ(chunk.stride, 24u);
        EXPECT_EQ(chunk.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
        for (size_t v = 0; v < 4; ++v)
            EXPECT_EQ(chunk.Read<ColorRGBA32>(v, 12), row.expected) << row.linear << " vertex " << v;
        EXPECT_EQ(chunk.Read<Vector2f>(2, 16), Vector2f(1, 1));
    }
    SetActiveColorSpaceHooks(saved);
}

TEST_F(SpriteRendererTest, ChannelMaskKeepsOnlyNormalAndTangentOfThePass)
{
    // Bits 0, 2 and 3 (0x0D) are in every result, whatever the pass asks for. The normal (bit 1)
    // and the tangent (bit 7) come on request, and other bits are ignored: 0xFF gives 0x8F.
    struct Row
    {
        uint32_t required, mask, stride;
    };
    // A tangent without the normal has no sprite record: it is dropped.
    for (const Row& row : {Row{0x01, 0x0D, 24}, Row{0x02, 0x0F, 36}, Row{0x82, 0x8F, 52}, Row{0xFF, 0x8F, 52},
                           Row{0x80, 0x0D, 24}})
    {
        VertexChannelBindings bindings;
        // Turns the row's bit mask into bindings, one for each set bit.
        for (int source = 0; source < 8; ++source)
            if (row.required & (1u << source))
                bindings.Add(source, source);
        EXPECT_EQ(SpriteVertexChannels(bindings), row.mask) << row.required;
    }
    SpriteRenderer& renderer = NewRenderer(&NewSprite(1));
    VertexChannelBindings withNormal = channels;
    withNormal.Add(1, 1);
    renderer.Render(device, 0, withNormal);
    const DrawnChunk chunk = Drawn(0);
    // The normal adds 12 bytes to the 24 of the basic layout and sits right after the position.
    ASSERT_EQ(chunk.stride, 36u);
    EXPECT_EQ(chunk.Read<Vector3f>(0, 12), Vector3f(0, 0, -1)); // the identity's negated third column
}

// A batch takes whole sprites: 2048 / 6 allows 341 quads, or 2046 indices. 400 quads therefore
// split into 2046 and 59 x 6 = 354.
TEST_F(SpriteRendererTest, RunsAreSplitIntoBatchesOfAtMost2048Indices)
{
    SpriteRenderer& small = NewRenderer(&NewSprite(1));
    SpriteRenderer& large = NewRenderer(&NewSprite(500)); // 3000 indices
    SpriteRenderer& empty = NewRenderer(nullptr);
    struct Row
    {
        std::vector<const SpriteRenderer*> renderers;
        std::vector<uint32_t> drawnIndices;
    };
    const std::vector<const SpriteRenderer*> run400(400, &small);
    // The large sprite exceeds the limit by itself and is drawn alone, in one piece. It cuts the
    // run in two: instances 0, 1, 3 and 4 before it give 24 indices, instances 6 to 9 after it
    // give 24 more, and the empty one at 2 adds nothing.
    std::vector<const SpriteRenderer*> mixed(10, &small);
    mixed[5] = &large;
    mixed[2] = &empty;
    for (const Row& row : {Row{run400, {2046, 354}}, Row{mixed, {24, 3000, 24}}})
    {
        std::vector<BatchInstance> instances(row.renderers.size());
        for (size_t i = 0; i < instances.size(); ++i)
        {
            instances[i].renderer = row.renderers[i];
            // The same renderer appears many times in a run, so the position comes from the
            // instance's matrix and not from the renderer's own transform.
            instances[i].worldMatrix.SetTranslate(Vector3f(float(i), 0, 0));
        }
        device.drawnRanges.clear(), device.drawnStreams.clear(), device.drawnIndexBuffers.clear();
        // The device's fence counter keeps rising across rows, so the check uses the difference.
        const int fences = device.nextFence;
        // The call goes through one renderer, but the sprites drawn are those of the renderers
        // named in the instances.
        small.RenderMultiple(device, BatchRun{instances.data(), uint32_t(instances.size()), 1}, channels);
        std::vector<uint32_t> drawn;
        for (const DrawBuffersRange& range : device.drawnRanges)
            drawn.push_back(range.indexCount);
        EXPECT_EQ(drawn, row.drawnIndices);
        EXPECT_EQ(device.nextFence - fences, int(row.drawnIndices.size())) << "one fence per batch";
    }
    // The second vertex of the fourth instance (the third drawn: the third has
    // no sprite) was moved by its world matrix.
    EXPECT_EQ(Drawn(0).Position(4 * 2 + 1), Vector3f(4, 0, 0));
    EXPECT_TRUE(small.GetSpriteObject()->IsFencePending());
    EXPECT_TRUE(large.GetSpriteObject()->IsFencePending());
}

// A negative x scale would normally count as an odd negative scale, which flips the winding. The
// sprite renderer must not report that flag, while the scale still counts as non-uniform.
TEST_F(SpriteRendererTest, MirroredSpriteKeepsItsWindingAndBoundsCoverTheCorners)
{
    SpriteRenderer& renderer = NewRenderer(&NewSprite(1));
    Transform& transform = Get<Transform>(*renderer.GetGameObject());
    transform.SetLocalScale(Vector3f(-1, 1, 1));
    transform.SetLocalPosition(Vector3f(10, 0, 0));
    // The test moves the transform directly and then passes on the change by hand, before it reads
    // the bounds and the transform info.
    renderer.TransformChanged();
    AABB world;
    renderer.GetWorldAABB(world);
    const int type = renderer.GetTransformInfo().transformType;
    EXPECT_EQ(type & kTransformOddNegativeScale, 0);
    EXPECT_EQ(type & 7, kTransformNonUniformScale);
    const AABB local = renderer.GetSpriteObject()->GetBounds();
    // Mirroring maps x to 10 - x, so the centre is reflected and shifted while the extents stay
    // positive and unchanged.
    EXPECT_FLOAT_EQ(world.m_Center.x, 10.0f - local.m_Center.x);
    EXPECT_FLOAT_EQ(world.m_Extent.x, local.m_Extent.x);
    EXPECT_FLOAT_EQ(world.m_Extent.y, local.m_Extent.y);
}

TEST_F(SpriteRendererTest, AlphaSplitStaysOnAfterASpriteWithoutAlphaTexture)
{
    Sprite& withAlpha = NewSprite(1, "WithAlpha");
    withAlpha.GetRenderData().alphaTexture.SetInstanceID(123456);
    Sprite& plain = NewSprite(1, "Plain");
    SpriteRenderer& renderer = NewRenderer(&withAlpha);
    // Switching from a sprite with an alpha texture to one without must leave the alpha split
    // property at 1 in the block, not reset or remove it.
    renderer.SetSprite(plain.GetInstanceID());
    const ShaderPropertyBlock* block = renderer.GetCustomProperties();
    ASSERT_NE(block, nullptr);
    const float* split = block->GetFloat(FastPropertyName::GetOrCreateIndex("_AlphaSplitEnabled"));
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(*split, 1.0f);
    const float* texel = block->GetVector(FastPropertyName::GetOrCreateIndex("_MainTex_TexelSize"));
    ASSERT_NE(texel, nullptr);
    EXPECT_EQ(texel[2], 0.0f) << "no texture: zero texel vector";
}

TEST_F(SpriteRendererTest, SecondSubMeshDrawsNothingAndWarnsWithTheObjectsName)
{
    SpriteRenderer& renderer = NewRenderer(&NewSprite(1));
    ConsoleCapture console;
    // The second argument is the sub-mesh. A sprite has just sub-mesh 0, so index 1 must draw
    // nothing and log the warning.
    renderer.Render(device, 1, channels);
    EXPECT_TRUE(device.drawnRanges.empty());
    EXPECT_NE(console.Text().find("Hero has more than 1 material attached to its SpriteRenderer. Use Debug Inspector "
                                  "to reset the SpriteRenderer's material list."),
              std::string::npos);
    NewRenderer(nullptr).Render(device, 0, channels);
    NewRenderer(&NewSprite(0)).Render(device, 0, channels);
    EXPECT_TRUE(device.drawnRanges.empty()) << "no sprite, no geometry: nothing";
}

// One renderer is created before the graphics start-up callbacks and one after. The first keeps a
// single empty material slot, so start-up does not patch existing renderers, and the second picks
// up the default sprite material.
TEST_F(SpriteRendererTest, DefaultMaterialComesWithGraphicsStartUp)
{
    auto* material = static_cast<Kyvex::Material*>(
        Object::CreateByClassID(Kyvex::Material::kClassID, 0, kMemDefault));
    OwnObject(*material);
    // The material has to be registered before the callbacks run, since they are what makes it the
    // default for new renderers.
    GetBuiltinResourceManager().RegisterResource("Sprites-Default.mat", Kyvex::Material::kClassID,
                                                 material->GetInstanceID());
    SpriteRenderer& before = NewRenderer(nullptr);
    RunGlobalCallbacks(GlobalCallbacks::kInitializedEngineGraphics);
    SpriteRenderer& after = NewRenderer(nullptr);
    // Clearing the registry here keeps it from naming a material that TearDown deletes. The checks
    // below still hold, because the renderer stores the instance ID itself.
    GetBuiltinResourceManager().Clear();
    ASSERT_EQ(before.GetMaterialCount(), 1);
    EXPECT_EQ(before.GetMaterial(0), 0);
    ASSERT_EQ(after.GetMaterialCount(), 1);
    EXPECT_EQ(after.GetMaterial(0), material->GetInstanceID());
    EXPECT_EQ(after.GetCastShadows(), 0);
    EXPECT_FALSE(after.GetReceiveShadows());
}
} // namespace
