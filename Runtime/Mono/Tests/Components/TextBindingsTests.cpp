// The text module's bindings and the managed text classes over real fonts,
// driven from script case tables (TextBindingScripts.cs): a dynamic font
// over Liberation Sans with its own texture, a static font with two
// records, and a font already destroyed.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Text/TextMesh.h"

namespace
{
// The tests need this font installed at this path, since the dynamic font takes its data from it.
const char* const kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Every binding of the text module, with the signature its managed member declares.
const char* const kTextBindingSignatures[] = {
    "KyvexEngine.TextMesh::set_text(System.String)",
    "KyvexEngine.Font::GetOSInstalledFontNames()",
    "KyvexEngine.Font::Internal_CreateFont(KyvexEngine.Font,System.String)",
    "KyvexEngine.Font::Internal_CreateDynamicFont(KyvexEngine.Font,System.String[],System.Int32)",
    "KyvexEngine.Font::Internal_GetBuiltinDefaultFont()",
    "KyvexEngine.Font::get_material()",
    "KyvexEngine.Font::set_material(KyvexEngine.Material)",
    "KyvexEngine.Font::HasCharacter(System.Char)",
    "KyvexEngine.Font::get_fontNames()",
    "KyvexEngine.Font::set_fontNames(System.String[])",
    "KyvexEngine.Font::get_characterInfo()",
    "KyvexEngine.Font::set_characterInfo(KyvexEngine.CharacterInfo[])",
    "KyvexEngine.Font::RequestCharactersInTexture(System.String,System.Int32,KyvexEngine.FontStyle)",
    "KyvexEngine.Font::GetCharacterInfo(System.Char,KyvexEngine.CharacterInfo&,System.Int32,KyvexEngine.FontStyle)",
    "KyvexEngine.Font::get_dynamic()",
    "KyvexEngine.Font::get_ascent()",
    "KyvexEngine.Font::get_lineHeight()",
    "KyvexEngine.Font::get_fontSize()",
    "KyvexEngine.TextGenerator::Init()",
    "KyvexEngine.TextGenerator::Dispose_cpp()",
    "KyvexEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(KyvexEngine.TextGenerator,System.String,"
    "KyvexEngine.Font,KyvexEngine.Color&,System.Int32,System.Single,System.Single,KyvexEngine.FontStyle,"
    "System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,"
    "KyvexEngine.TextAnchor,System.Single,System.Single,System.Single,System.Single,System.Boolean)",
    "KyvexEngine.TextGenerator::INTERNAL_get_rectExtents(KyvexEngine.Rect&)",
    "KyvexEngine.TextGenerator::get_vertexCount()",
    "KyvexEngine.TextGenerator::GetVerticesInternal(System.Object)",
    "KyvexEngine.TextGenerator::GetVerticesArray()",
    "KyvexEngine.TextGenerator::get_characterCount()",
    "KyvexEngine.TextGenerator::GetCharactersInternal(System.Object)",
    "KyvexEngine.TextGenerator::GetCharactersArray()",
    "KyvexEngine.TextGenerator::get_lineCount()",
    "KyvexEngine.TextGenerator::GetLinesInternal(System.Object)",
    "KyvexEngine.TextGenerator::GetLinesArray()",
    "KyvexEngine.TextGenerator::get_fontSizeUsedForBestFit()",
};

// Reads through stream buffer iterators, which skip no whitespace, so binary data arrives
// unchanged. A file that cannot be opened gives an empty vector, not an error.
std::vector<char> FileBytes(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Builds three fonts for each test: a dynamic one with real font data, a static one, and one
// destroyed on purpose whose script wrapper remains. Most tests hand these to a script case table
// and expect an empty string back; any other text is shown by the failed comparison.
class TextBindingsTest : public MonoBehaviourTest
{
protected:
    static void SetUpTestSuite()
    {
        RegisterClassesOnce({{Font::kClassID, &Font::RegisterClass},
                             {Texture2D::kClassID, &Texture2D::RegisterClass},
                             {Kyvex::Material::kClassID, &Kyvex::Material::RegisterClass},
                             {Shader::kClassID, &Shader::RegisterClass},
                             {Mesh::kClassID, &Mesh::RegisterClass},
                             {TextMesh::kClassID, &TextMesh::RegisterClass}});
        MonoBehaviourTest::SetUpTestSuite();
        static bool started = false;
        // Suite set-up can run more than once in a process, for instance when the tests are
        // repeated; the font engine is started only the first time.
        if (!started)
        {
            started = true;
            InitializeFontEngine();
            // No device here: the font textures may grow to the usual largest size.
            GetGpuCaps().maxTextureSize = 4096;
        }
    }

    void SetUp() override
    {
        MonoBehaviourTest::SetUp();
        dynamicFont = static_cast<Font*>(Object::CreateByClassID(Font::kClassID, 0, kMemBaseObject));
        dynamicFont->ResetToDefaults();
        dynamicFont->SetName("Liberation");
        // This field is what marks the font as dynamic; the static font below leaves it alone.
        dynamicFont->m_ConvertCase = Font::kDynamicFont;
        dynamicFont->m_FontNames = {"Liberation Sans"};
        dynamicFont->m_FontSize = 16;
        dynamicFont->m_FontData = FileBytes(kLiberationSans);
        // Reached through the font alone, so TearDown must fetch its ID from there.
        dynamicFont->m_Texture = CreateObjectFromCode<Texture2D>();
        material = static_cast<Kyvex::Material*>(Object::CreateByClassID(Kyvex::Material::kClassID, 0, kMemBaseObject));
        dynamicFont->m_DefaultMaterial = material;
        // Comes last, because waking the font works from the data, size, texture and material set
        // above, as after a load from file.
        dynamicFont->AwakeAfterLoad(kDidLoadFromFile);

        staticFont = CreateObjectFromCode<Font>();
        // A recognisable ascent for the test that reads character records back through the script.
        staticFont->m_Ascent = 11;
        destroyedFont = CreateObjectFromCode<Font>();
        // The wrapper has to be fetched while the font still exists. After the next line
        // destroyedFont dangles, and only destroyedWrapper may be used.
        destroyedWrapper = ScriptingWrapperFor(destroyedFont);
        DestroyObjectWithChecks(destroyedFont);
    }

    void TearDown() override
    {
        // Cached generators go first, before the fonts they laid out text with are destroyed.
        FlushGeneratorCache();
        // Read before the font is destroyed, since the reference is a member of the font.
        const int texture = dynamicFont->m_Texture.GetInstanceID();
        DestroyObjectWithChecks(dynamicFont);
        DestroyObjectByInstanceID(texture);
        DestroyObjectWithChecks(material);
        DestroyObjectWithChecks(staticFont);
        MonoBehaviourTest::TearDown();
    }

    static ScriptingObjectPtr W(Object* object) { return ScriptingWrapperFor(object); }

    Font* dynamicFont = nullptr;
    Font* staticFont = nullptr;
    // Not to be dereferenced in a test: SetUp has already destroyed the object.
    Font* destroyedFont = nullptr;
    ScriptingObjectPtr destroyedWrapper = nullptr;
    Kyvex::Material* material = nullptr;
};

// Each managed member finds its binding by its full signature (or the name
// before it), and the module registers these 32 and no others.
TEST_F(TextBindingsTest, EveryBindingResolvesByItsName)
{
    for (const char* signature : kTextBindingSignatures)
        EXPECT_NE(ScriptingLookupInternalCall(signature), nullptr) << signature;
    // 1 + 17 + 14 = 32. Together with the counts below this catches a binding that is registered
    // but not listed. The long Populate signature is one entry, as adjacent string literals are
    // joined.
    EXPECT_EQ(std::size(kTextBindingSignatures), 32u);
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.TextMesh::"), 1u);
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.Font::"), 17u);
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.TextGenerator::"), 14u);
}

// The script holds the expected values; an empty answer means that every case matched.
TEST_F(TextBindingsTest, TheGeneratorsCountsCopiesAndRelease)
{
    EXPECT_EQ(CallStaticForString("TextCalls", "GeneratorBindings", {W(dynamicFont)}), "");
}

TEST_F(TextBindingsTest, TheDynamicFontsRecordsAndMetrics)
{
    EXPECT_EQ(CallStaticForString("TextCalls", "FontBindings", {W(dynamicFont)}), "");
}

TEST_F(TextBindingsTest, RecordsSetFromScriptReadBackWithTheAscent)
{
    EXPECT_EQ(CallStaticForString("TextCalls", "CharacterRecords", {W(staticFont)}), "");
    // Fatal, because the lines below index both records.
    ASSERT_EQ(staticFont->m_CharacterRects.size(), 2u);
    EXPECT_EQ(staticFont->m_CharacterRects[1].style, 1);
    // Records set by a script carry no frame of use.
    EXPECT_EQ(staticFont->m_CharacterRects[0].lastUsedFrame, 0u);
}

// Passes a live font and a destroyed one, so the comparison and the cache also meet a wrapper
// whose native object is gone.
TEST_F(TextBindingsTest, SettingsEqualityAndTheGeneratorsCache)
{
    EXPECT_EQ(CallStaticForString("TextCalls", "SettingsAndCache", {W(dynamicFont), destroyedWrapper}), "");
}

// The size is dropped with one warning; the equal request that follows hits
// the generator's cache and warns no more.
TEST_F(TextBindingsTest, ASizeOnAStaticFontWarnsOnceAndLaysOutAtZero)
{
    LogCapture log;
    EXPECT_EQ(CallStaticForString("TextCalls", "SizeOnAStaticFont", {W(staticFont)}), "0");
    // Counts only entries that begin with this text (found at position 0), so unrelated log lines
    // do not disturb the result.
    int warnings = 0;
    for (const CapturedLog& entry : log.Entries())
        warnings += entry.text.find("Font size and style overrides are only supported for dynamic fonts.") == 0;
    EXPECT_EQ(warnings, 1);
}

// Needs no font: the metrics are worked out from character records alone.
TEST_F(TextBindingsTest, CharacterInfoMetrics)
{
    EXPECT_EQ(CallStaticForString("TextCalls", "CharacterInfoMetrics"), "");
}

// The engine's rebuilt call reaches the static subscribers first, then the
// font's own callback.
TEST_F(TextBindingsTest, ARebuiltTextureCallsStaticSubscribersBeforeTheFontsCallback)
{
    CallStatic("TextCalls", "ListenForRebuilds", {W(dynamicFont)});
    // Raised directly, so the order can be checked without forcing a real texture rebuild. The
    // script must have subscribed before this.
    dynamicFont->InvokeTextureRebuilt();
    // "Liberation" is the name given in SetUp, which shows that static subscribers are told which
    // font was rebuilt.
    EXPECT_EQ(CallStaticForString("TextCalls", "RebuiltOrder", {W(dynamicFont)}), "static:Liberation own");
}

TEST_F(TextBindingsTest, FontsMadeFromScript)
{
    EXPECT_EQ(CallStaticForString("TextCalls", "Constructors"), "");
}

// The script still holds a valid wrapper object, but its native font is gone, so its members have
// to raise instead of reading freed memory.
TEST_F(TextBindingsTest, ADestroyedFontsMembersRaise)
{
    EXPECT_EQ(CallStaticForString("TextCalls", "DestroyedFont", {destroyedWrapper}), "");
}

TEST_F(TextBindingsTest, ATextMeshsTextSetFromScriptRebuildsItsMesh)
{
    Kyvex::GameObject& gameObject = NewPlacedGameObject("Text");
    auto* text = static_cast<TextMesh*>(AddComponentUnchecked(gameObject, TextMesh::kClassID, nullptr, nullptr));
    ASSERT_NE(text, nullptr);
    // The font is set before the text, so that the mesh is built from real glyphs.
    text->m_Font = dynamicFont;
    ScriptingStringPtr hello = ScriptingStringNew("Hello");
    CallStatic("TextCalls", "SetText", {W(text), hello});
    EXPECT_EQ(text->GetText(), "Hello");
    // Four vertices to a quad: (5 + 1) * 4 = 24.
    EXPECT_EQ(text->GetMesh().GetVertexCount(), 24u);  // five characters and the end
}
}
