// The built-in resources' default font "Arial.ttf", as the data builder
// writes it: a dynamic font over Liberation Sans with its own
// texture and material, read back through the transfers, that draws what no
// other face serves.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Text/Tests/TextTestSupport.h"
#include "Tools/FontImport/FontFromFile.h"
#include "Tools/DataBuilder/Testing/BuiltinResources.h"

namespace
{
const SInt64 kDefaultFontLocalID = 10102;
const int kDefaultFontMaterialLocalID = 10100;
const int kDefaultFontTextureLocalID = 10103;
const SInt64 kFontShaderLocalID = 10101;

// The built-in resources file, built as the data builder command does.
std::vector<UInt8> BuildBuiltinResources()
{
    DataBuildContext context = BuiltinResourcesContext();
    context.writeFont = WriteFontFromFile;
    // The GUI skin and the generated textures are not read here.
    context.writeSkin = [](const DescribedSkin&, SerializedFileWriter&) {};
    context.writePixels = [](const DescribedPixels&, SerializedFileWriter&, std::string&) { return true; };
    std::vector<UInt8> bytes;
    std::string error;
    EXPECT_TRUE(BuildDescribedFile(BuiltinResourcesFile(), bytes, error, context)) << error;
    return bytes;
}

// Reads one object of the built-in resources file into `object` (references
// keep the stored local identifiers: no persistent manager maps them);
// whether it was read by field name (its stored layout differs).
bool ReadResource(SInt64 localIdentifier, Object& object)
{
    static const std::vector<UInt8> resources = BuildBuiltinResources();
    SerializedFile* file = new SerializedFile();
    EXPECT_EQ(file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(resources), 0), kSerializedFileOpened);
    ObjectTransferTarget target(object);
    const TypeTree* stored = nullptr;
    bool safeRead = true;
    file->ReadObjectData(localIdentifier, 0, true, &stored, &safeRead, target);
    file->Release();
    return safeRead;
}

Font* ReadDefaultFont()
{
    Font* font = static_cast<Font*>(Object::CreateByClassID(Font::kClassID, 0, kMemBaseObject));
    EXPECT_FALSE(ReadResource(kDefaultFontLocalID, *font));
    font->m_Texture = PPtr<Texture>();
    font->m_DefaultMaterial = PPtr<Kyvex::Material>();
    font->AwakeAfterLoad(kDidLoadFromFile);
    return font;
}

class DefaultFontTest : public FontEngineTest
{
protected:
    void TearDown() override
    {
        GetBuiltinResourceManager().Clear();
        FontEngineTest::TearDown();
    }
};

TEST_F(DefaultFontTest, ArialIsADynamicLiberationSans)
{
    Font* font = ReadDefaultFont();
    EXPECT_STREQ(font->GetName(), "Arial.ttf");
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(font->m_FontNames, (std::vector<std::string>{"Liberation Sans", "Arial"}));
    EXPECT_EQ(font->m_FontData, ReadFileBytes(kLiberationSansPath));
    EXPECT_GT(font->m_Ascent, 0.0f);
    GlyphBitmap glyph;
    EXPECT_TRUE(RenderGlyph(*font, 'A', 0, 0, glyph));
    DestroyFont(font);
}

// The font comes with its texture and the material that draws it: the
// texture grows to the font's first size when the font awakes, and its
// characters are packed into it.
TEST_F(DefaultFontTest, ArialBringsItsTextureAndMaterial)
{
    Font* font = static_cast<Font*>(Object::CreateByClassID(Font::kClassID, 0, kMemBaseObject));
    ReadResource(kDefaultFontLocalID, *font);
    EXPECT_EQ(font->m_Texture.GetInstanceID(), kDefaultFontTextureLocalID);
    EXPECT_EQ(font->m_DefaultMaterial.GetInstanceID(), kDefaultFontMaterialLocalID);

    Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemBaseObject));
    ReadResource(kDefaultFontTextureLocalID, *texture);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
    auto* material =
        static_cast<Kyvex::Material*>(Object::CreateByClassID(Kyvex::Material::kClassID, 0, kMemBaseObject));
    ReadResource(kDefaultFontMaterialLocalID, *material);
    const auto& textures = material->GetSavedProperties().m_TexEnvs;
    const auto mainTexture = textures.find(FastPropertyName("_MainTex").index);
    ASSERT_NE(mainTexture, textures.end());
    EXPECT_EQ(mainTexture->second.texture, kDefaultFontTextureLocalID);

    font->m_Texture = texture;
    font->m_DefaultMaterial = PPtr<Kyvex::Material>();
    font->AwakeAfterLoad(kDidLoadFromFile);
    EXPECT_EQ(texture->GetDataWidth(), 256);
    EXPECT_EQ(texture->GetDataHeight(), 256);
    EXPECT_EQ(font->GetTexture(), texture);
    const UInt16 text[] = {'H', 'i'};
    EXPECT_TRUE(font->RequestCharacters(text, 2, 0, 0, {}));
    Rectf vert, uv;
    bool flipped = false;
    font->GetCharacterQuad('H', 0, 0, vert, uv, flipped);
    EXPECT_GT(uv.width, 0.0f);
    DestroyFont(font);
    DestroyObjectByInstanceID(texture->GetInstanceID());
    DestroyObjectByInstanceID(material->GetInstanceID());
}

// A font made from code draws with a material of the built-in font shader,
// whose main texture is the font's own.
TEST_F(DefaultFontTest, AFontMadeFromCodeDrawsWithTheFontShader)
{
    Shader* shader = static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
    ReadResource(kFontShaderLocalID, *shader);
    shader->AwakeAfterLoad(kDidLoadFromFile);
    GetBuiltinResourceManager().RegisterResource("Font.shader", Shader::kClassID, shader->GetInstanceID());

    Font* font = CreateDynamicFont({"Liberation Sans"}, 20);
    auto* material = font->m_DefaultMaterial.Resolve();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetShader(), shader);
    EXPECT_EQ(material->GetTexture(FastPropertyName("_MainTex").index), font->m_Texture.Resolve());
    const int texture = font->m_Texture.GetInstanceID();
    DestroyFont(font);
    DestroyObjectByInstanceID(texture);
    DestroyObjectByInstanceID(material->GetInstanceID());
    DestroyObjectByInstanceID(shader->GetInstanceID());
}

TEST_F(DefaultFontTest, DrawsWhatNoOtherFaceServes)
{
    // A device without fonts: nothing answers the font's name or the default fallback names.
    FontHost host;
    host.findFont = [](const std::string&, bool, bool) { return SystemFontInfo(); };
    SetFontHost(host);
    Font* builtin = ReadDefaultFont();
    Font* font = NewDynamicFont({"No Such Family"}, 16);
    GlyphBitmap glyph;
    EXPECT_FALSE(RenderGlyph(*font, 'A', 0, 0, glyph));
    GetBuiltinResourceManager().RegisterResource("Arial.ttf", Font::kClassID, builtin->GetInstanceID());
    EXPECT_TRUE(RenderGlyph(*font, 'A', 0, 0, glyph));
    EXPECT_GT(glyph.advance, 0.0f);
    DestroyFont(font);
    DestroyFont(builtin);
}
}
