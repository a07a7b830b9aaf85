// The screen text element and the 3D text component over the block font:
// where each places its text, their defaults, the hand-over of the 3D
// text's mesh to its renderer, and its rebuilds.
#include <algorithm>
#include <cfloat>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/Tests/TextTestSupport.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/Text/TextMesh.h"

namespace
{
class TextComponentTest : public TextFrameTest
{
protected:
    void SetUp() override
    {
        TextFrameTest::SetUp();
        // Two glyphs of 6 x 10 pixels, 7 apart: "AB" is 14 x 16 at size 16.
        font = NewTexturedFont(MakeBlockFont({{'A', 6, 10, 7}, {'B', 6, 10, 7}, {' ', 0, 0, 4}}), 16);
        material = CreateObjectFromCodeMaterial();
        font->m_DefaultMaterial = material;
    }
    void TearDown() override
    {
        for (Kyvex::GameObject* gameObject : made)
            DestroyGameObjectHierarchy(*gameObject);
        FlushGeneratorCache();
        DestroyObjectByInstanceID(material->GetInstanceID());
        DestroyTexturedFont(font);
        GetBuiltinResourceManager().Clear();
        TextFrameTest::TearDown();
    }
    static Kyvex::Material* CreateObjectFromCodeMaterial()
    {
        auto* made = static_cast<Kyvex::Material*>(Object::CreateByClassID(Kyvex::Material::kClassID, 0, kMemBaseObject));
        return made;
    }
    Kyvex::GameObject& NewObject(const char* component)
    {
        Kyvex::GameObject& gameObject = CreateGameObject("Text", "Transform", component, nullptr);
        made.push_back(&gameObject);
        return gameObject;
    }
    // Without `withRenderer` the text comes alone (its rules would add a MeshRenderer first).
    TextMesh& NewTextMesh(const char* text, int anchor = 0, bool withRenderer = true)
    {
        Kyvex::GameObject& gameObject = NewObject(withRenderer ? "TextMesh" : nullptr);
        if (!withRenderer)
            AddComponentUnchecked(gameObject, TextMesh::kClassID, nullptr, nullptr);
        TextMesh& mesh = *gameObject.QueryComponent<TextMesh>();
        mesh.m_Font = font;
        mesh.m_Anchor = SInt16(anchor);
        mesh.m_Text = text;
        mesh.ApplyToMesh();
        return mesh;
    }
    GUIText& NewGUIText(const char* text)
    {
        GUIText& element = *NewObject("GUIText").QueryComponent<GUIText>();
        element.m_Font = font;
        element.m_Text = text;
        return element;
    }

    Font* font = nullptr;
    Kyvex::Material* material = nullptr;
    std::vector<Kyvex::GameObject*> made;
};

struct MeshExtent
{
    float minX = FLT_MAX, maxX = -FLT_MAX, minY = FLT_MAX, maxY = -FLT_MAX;
};

// The extent of the glyph quads, and their number; the empty quads that
// tags and the text's end leave (four equal corners) count for neither.
MeshExtent GlyphsOf(const Mesh& mesh, int& glyphCount)
{
    MeshExtent extent;
    glyphCount = 0;
    auto positions = const_cast<Mesh&>(mesh).GetChannelIterator<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
    for (UInt32 quad = 0; quad + 4 <= mesh.GetVertexCount(); quad += 4)
    {
        if (positions[quad] == positions[quad + 2])
            continue;
        ++glyphCount;
        for (UInt32 v = quad; v < quad + 4; ++v)
        {
            extent.minX = std::min(extent.minX, positions[v].x);
            extent.maxX = std::max(extent.maxX, positions[v].x);
            extent.minY = std::min(extent.minY, positions[v].y);
            extent.maxY = std::max(extent.maxY, positions[v].y);
        }
    }
    return extent;
}

int GlyphCountOf(const Mesh& mesh)
{
    int count = 0;
    GlyphsOf(mesh, count);
    return count;
}

// --- GUIText -----------------------------------------------------------------

TEST_F(TextComponentTest, AGUITextWithoutTextDrawsNothingAndHasAnEmptyScreenRect)
{
    GUIText& element = NewGUIText("");
    const Rectf rect = element.GetScreenRect(Rectf(0, 0, 1024, 768));
    EXPECT_EQ(rect, Rectf(0, 0, 0, 0));
    element.RenderGUIElement(Rectf(0, 0, 1024, 768));  // no device: drawing would fail here
    EXPECT_EQ(GetGeneratorCount(), 0u);
}

struct PixelPlacementCase
{
    float offsetX;
    float expectedX;  // where the text's centre lands
};

class GUITextPlacementTest : public TextComponentTest, public ::testing::WithParamInterface<PixelPlacementCase>
{
};

// A middle-centre text at (0.5, 0.5) of 1024 x 768 is centred on t =
// (floor(512 + offset + 0.5), 384): 0.4 stays on 512, 0.6 moves to 513.
TEST_P(GUITextPlacementTest, APixelCorrectTextIsCentredOnItsWholePixel)
{
    GUIText& element = NewGUIText("AB");
    element.m_Anchor = 4;
    element.m_PixelOffset = Vector2f(GetParam().offsetX, 0);
    static_cast<Transform*>(element.GetGameObject()->QueryTransform())->SetPosition(Vector3f(0.5f, 0.5f, 0));
    Font* drawn = nullptr;
    Kyvex::Material* with = nullptr;
    ASSERT_TRUE(element.GetFontAndMaterial(drawn, with));
    EXPECT_EQ(with, material);
    const TextMeshGenerator& generator =
        *GetGenerator(UTF16String("AB"), font, 4, 0, true, true, ColorRGBA32(255, 255, 255, 255), 0, 0, 0, 4, 1, 1);
    ASSERT_EQ(generator.bounds.width, 14.0f);
    ASSERT_EQ(generator.bounds.height, 16.0f);
    const Matrix4x4f matrix = element.GetTextMatrix(generator, *font, Rectf(0, 0, 1024, 768));
    const Vector3f centre = matrix.MultiplyPoint3(Vector3f(7, 8, 0));
    EXPECT_EQ(centre.x, GetParam().expectedX);
    EXPECT_EQ(centre.y, 384.0f);
    // Layout y grows downwards, the screen's upwards.
    EXPECT_EQ(matrix.MultiplyPoint3(Vector3f(7, 0, 0)).y, 392.0f);
    const Rectf rect = element.GetScreenRect(Rectf(0, 0, 1024, 768));
    EXPECT_EQ(rect, Rectf(GetParam().expectedX - 7, 376, 14, 16));
}

INSTANTIATE_TEST_SUITE_P(Cases, GUITextPlacementTest,
                         ::testing::Values(PixelPlacementCase{0.4f, 512}, PixelPlacementCase{0.6f, 513}));

TEST_F(TextComponentTest, AGUITextWithoutAFontLogsWhenTheDefaultFontIsMissing)
{
    GUIText& element = NewGUIText("AB");
    element.m_Font = nullptr;
    Font* drawn = nullptr;
    Kyvex::Material* with = nullptr;
    ErrorCapture logs(true);
    EXPECT_FALSE(element.GetFontAndMaterial(drawn, with));
    EXPECT_EQ(drawn, nullptr);
    EXPECT_EQ(with, nullptr);
    EXPECT_EQ(logs.texts, std::vector<std::string>{"Couldn't load default font!"});
    EXPECT_EQ(element.GetScreenRect(Rectf(0, 0, 100, 100)), Rectf(0, 0, 0, 0));
}

// A default font without a material is reported when it is first loaded.
TEST_F(TextComponentTest, ADefaultFontWithoutMaterialIsReportedOnce)
{
    Font* builtin = NewTexturedFont(MakeBlockFont({{'A', 6, 10, 7}}), 16);
    builtin->SetName("Arial.ttf");
    GetBuiltinResourceManager().RegisterResource("Arial.ttf", Font::kClassID, builtin->GetInstanceID());
    GUIText& element = NewGUIText("A");
    element.m_Font = nullptr;
    Font* drawn = nullptr;
    Kyvex::Material* with = nullptr;
    ErrorCapture logs(true);
    EXPECT_FALSE(element.GetFontAndMaterial(drawn, with));
    EXPECT_FALSE(element.GetFontAndMaterial(drawn, with));
    EXPECT_EQ(logs.texts, std::vector<std::string>{"Couldn't load default font material!"});
    // A material of the element's own goes with the default font.
    element.m_Material = material;
    EXPECT_TRUE(element.GetFontAndMaterial(drawn, with));
    EXPECT_EQ(drawn, builtin);
    EXPECT_EQ(with, material);
    DestroyTexturedFont(builtin);
}

// --- TextMesh ----------------------------------------------------------------

struct TextMeshAnchorCase
{
    const char* what;
    int anchor;
    bool hangsBelow;  // else stands above y = 0
};

void PrintTo(const TextMeshAnchorCase& c, std::ostream* out) { *out << c.what; }

class TextMeshAnchorTest : public TextComponentTest, public ::testing::WithParamInterface<TextMeshAnchorCase>
{
};

// Character size 0.5 with the font's pixel scale 0.1: 0.05 units a font
// pixel, y pointing up.
TEST_P(TextMeshAnchorTest, TheTextIsScaledAndFlippedAroundItsAnchor)
{
    TextMesh& text = NewTextMesh("AB", GetParam().anchor);
    text.m_CharacterSize = 0.5f;
    ASSERT_FLOAT_EQ(font->m_PixelScale, 0.1f);
    text.ApplyToMesh();
    const Mesh& mesh = text.GetMesh();
    int glyphCount = 0;
    const MeshExtent glyphs = GlyphsOf(mesh, glyphCount);
    ASSERT_EQ(glyphCount, 2);
    EXPECT_NEAR(glyphs.maxX - glyphs.minX, 13 * 0.05f, 1e-5f);  // two 6-pixel glyphs 7 apart
    EXPECT_NEAR(glyphs.maxY - glyphs.minY, 10 * 0.05f, 1e-5f);
    const AABB& bounds = mesh.GetBounds();
    EXPECT_NEAR(bounds.m_Extent.y, 16 * 0.05f / 2, 1e-5f);
    if (GetParam().hangsBelow)
    {
        EXPECT_NEAR(bounds.GetMax().y, 0.0f, 1e-5f);
        EXPECT_LT(glyphs.maxY, 0.0f);
    }
    else
    {
        EXPECT_NEAR(bounds.GetMin().y, 0.0f, 1e-5f);
        EXPECT_GT(glyphs.minY, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextMeshAnchorTest,
                         ::testing::Values(TextMeshAnchorCase{"upper left hangs below", 0, true},
                                           TextMeshAnchorCase{"upper right hangs below", 2, true},
                                           TextMeshAnchorCase{"lower left stands above", 6, false},
                                           TextMeshAnchorCase{"lower centre stands above", 7, false}));

// The same text again lays nothing out: the cache, emptied, stays empty.
TEST_F(TextComponentTest, SettingTheSameTextTwiceRebuildsOnce)
{
    TextMesh& text = NewTextMesh("AB");
    FlushGeneratorCache();
    text.SetText("AB");
    EXPECT_EQ(GetGeneratorCount(), 0u);
    text.SetText("BA");
    EXPECT_EQ(GetGeneratorCount(), 1u);
    EXPECT_EQ(text.GetText(), "BA");
}

TEST_F(TextComponentTest, ATextMeshHandsItsMeshToItsRenderer)
{
    TextMesh& text = NewTextMesh("AB");
    auto* renderer = text.GetGameObject()->QueryComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetCachedMesh(), &text.GetMesh());
}

TEST_F(TextComponentTest, AMeshRendererAddedLaterGetsTheMeshAndTheFontsMaterial)
{
    TextMesh& text = NewTextMesh("AB", 0, false);
    Kyvex::GameObject& gameObject = *text.GetGameObject();
    std::string error;
    auto* renderer = static_cast<MeshRenderer*>(AddComponentWithChecks(gameObject, MeshRenderer::kClassID, nullptr, &error));
    ASSERT_NE(renderer, nullptr) << error;
    EXPECT_EQ(renderer->GetCachedMesh(), &text.GetMesh());
    // An added renderer has one empty slot; a slot without a material gets the font's.
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    text.SetupMeshRenderer();
    EXPECT_EQ(renderer->GetMaterial(0), material->GetInstanceID());
}

TEST_F(TextComponentTest, AnInactiveTextGivesNoRendererItsMesh)
{
    TextMesh& text = NewTextMesh("AB", 0, false);
    Kyvex::GameObject& gameObject = *text.GetGameObject();
    gameObject.SetActive(false);
    auto* renderer = static_cast<MeshRenderer*>(AddComponentWithChecks(gameObject, MeshRenderer::kClassID));
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
}

// A text mesh that names no font draws in the built-in default font; with
// none at all it says so once, naming its game object (here as it is added,
// before the test gives it a font).
TEST_F(TextComponentTest, ATextMeshWithoutAnyFontSaysSoOnce)
{
    ConsoleCapture console;
    TextMesh& text = NewTextMesh("AB");
    text.m_Font = PPtr<Font>();
    text.ApplyToMesh();
    text.ApplyToMesh();
    const std::string printed = console.Text();
    const std::string warning = "The text mesh of 'Text' names no font and the built-in default font \"Arial.ttf\" is "
                                "missing: it draws nothing";
    EXPECT_NE(printed.find(warning), std::string::npos) << printed;
    EXPECT_EQ(printed.find(warning), printed.rfind(warning)) << printed;
    EXPECT_EQ(GlyphCountOf(text.GetMesh()), 0);
    GetBuiltinResourceManager().RegisterResource("Arial.ttf", Font::kClassID, font->GetInstanceID());
    text.ApplyToMesh();
    EXPECT_EQ(GlyphCountOf(text.GetMesh()), 2);
}

TEST_F(TextComponentTest, AMaterialTagPastTheEighthWarns)
{
    ErrorCapture warnings;
    TextMesh& text = NewTextMesh("<material=9>AB</material>");
    EXPECT_TRUE(warnings.Contains("Only 8 materials are allowed per TextMesh."));
    EXPECT_EQ(GlyphCountOf(text.GetMesh()), 2);
}

// A font texture cleared and packed again moves every glyph: each loaded
// 3D text lays its text out again, which puts its glyphs back.
TEST_F(TextComponentTest, ARebuiltFontTextureRebuildsEveryTextMesh)
{
    TextMesh& first = NewTextMesh("AB");
    TextMesh& second = NewTextMesh("BA");
    ResetAllDynamicFonts();
    EXPECT_TRUE(font->HasCharacter('A', 0, 0));
    EXPECT_EQ(GetGeneratorCount(), 2u);
    EXPECT_EQ(GlyphCountOf(first.GetMesh()), 2);
    EXPECT_EQ(GlyphCountOf(second.GetMesh()), 2);
}

TEST_F(TextComponentTest, TheTextMeshDeletesItsMeshWithItself)
{
    TextMesh& text = NewTextMesh("AB");
    const int mesh = text.GetMesh().GetInstanceID();
    DestroyGameObjectHierarchy(*made.back());
    made.pop_back();
    EXPECT_EQ(InstanceIDToObject(mesh), nullptr);
}
}
