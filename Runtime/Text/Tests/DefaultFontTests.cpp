// The built-in resources' default font "Arial.ttf", as the data builder
// writes it for the sample: a dynamic font over Liberation Sans, read back
// through the font's transfer, that draws what no other face serves.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Runtime/Text/Tests/TextTestSupport.h"
#include "Tools/FontImport/FontFromFile.h"
#include "Runtime/Foundation/Testing/BuildTreePath.h"

namespace
{
const SInt64 kDefaultFontLocalID = 10102;

// The sample's built-in resources file, built as the data builder command does.
std::vector<UInt8> BuildSampleResources()
{
    std::ifstream stream(BuildTreePath(KYVEX_SAMPLE_DESCRIPTION));
    std::stringstream text;
    text << stream.rdbuf();
    DataDescription description;
    std::string error;
    EXPECT_TRUE(ParseDataDescription(text.str(), description, error)) << error;
    DataBuildContext context;
    context.descriptionFolder = std::filesystem::path(BuildTreePath(KYVEX_SAMPLE_DESCRIPTION)).parent_path().string();
    context.writeFont = WriteFontFromFile;
    std::vector<UInt8> bytes;
    for (const DescribedFile& described : description.files)
        if (described.name == "kyvex default resources")
            EXPECT_TRUE(BuildDescribedFile(described, bytes, error, context)) << error;
    return bytes;
}

Font* ReadDefaultFont()
{
    SerializedFile* file = new SerializedFile();
    EXPECT_EQ(file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(BuildSampleResources()), 0),
              kSerializedFileOpened);
    Font* font = static_cast<Font*>(Object::CreateByClassID(Font::kClassID, 0, kMemBaseObject));
    ObjectTransferTarget target(*font);
    const TypeTree* stored = nullptr;
    bool safeRead = true;
    file->ReadObjectData(kDefaultFontLocalID, 0, true, &stored, &safeRead, target);
    EXPECT_FALSE(safeRead);
    file->Release();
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

TEST_F(DefaultFontTest, DrawsWhatNoOtherFaceServes)
{
    Font* builtin = ReadDefaultFont();
    Font* font = NewDynamicFont({"No Such Family"}, 16);
    GlyphBitmap glyph;
    // No device family answers the font's name or the default fallback names.
    EXPECT_FALSE(RenderGlyph(*font, 'A', 0, 0, glyph));
    GetBuiltinResourceManager().RegisterResource("Arial.ttf", Font::kClassID, builtin->GetInstanceID());
    EXPECT_TRUE(RenderGlyph(*font, 'A', 0, 0, glyph));
    EXPECT_GT(glyph.advance, 0.0f);
    DestroyFont(font);
    DestroyFont(builtin);
}
}
