#include <map>

#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/Texture.h"
#include "Runtime/Text/Tests/TextTestSupport.h"

namespace
{
Font* NewFontForTransfer(bool dynamic)
{
    Font* font = static_cast<Font*>(Object::CreateByClassID(Font::kClassID, 0, kMemBaseObject));
    font->ResetToDefaults();
    font->SetName("Sample");
    font->m_AsciiStartOffset = 32;
    font->m_Kerning = 1.5f;
    font->m_LineSpacing = 18;
    font->m_CharacterSpacing = 2;
    font->m_CharacterPadding = 1;
    font->m_ConvertCase = dynamic ? Font::kDynamicFont : 1;
    font->m_DefaultMaterial.SetInstanceID(1234);
    CharacterInfo info;
    info.index = 33;
    info.uv = Rectf{0.25f, 0.5f, 0.125f, 0.0625f};
    info.vert = Rectf{1, -2, 9, -12};
    info.width = 10;
    info.flipped = true;
    font->m_CharacterRects = {info, info};
    font->m_CharacterRects[1].index = 300;
    font->m_Texture.SetInstanceID(5678);
    font->m_KerningValues = {{{'A', 'V'}, -1.5f}, {{'T', 'o'}, -0.75f}};
    font->m_PixelScale = 0.05f;
    font->m_FontData = {'f', 'o', 'n', 't', 'x'};
    font->m_FontSize = 24;
    font->m_Ascent = 19.5f;
    font->m_DefaultStyle = 2;
    font->m_FontNames = {"Liberation Sans", "DejaVu Sans"};
    font->m_FallbackFonts = {PPtr<Font>::FromInstanceID(42), PPtr<Font>::FromInstanceID(43)};
    font->m_FontRenderingMode = 3;
    return font;
}

void ExpectSameStoredFields(const Font& read, const Font& written)
{
    EXPECT_STREQ(read.GetName(), written.GetName());
    EXPECT_EQ(read.m_AsciiStartOffset, written.m_AsciiStartOffset);
    EXPECT_EQ(read.m_Kerning, written.m_Kerning);
    EXPECT_EQ(read.m_LineSpacing, written.m_LineSpacing);
    EXPECT_EQ(read.m_CharacterSpacing, written.m_CharacterSpacing);
    EXPECT_EQ(read.m_CharacterPadding, written.m_CharacterPadding);
    EXPECT_EQ(read.m_ConvertCase, written.m_ConvertCase);
    EXPECT_EQ(read.m_DefaultMaterial, written.m_DefaultMaterial);
    EXPECT_EQ(read.m_Texture, written.m_Texture);
    EXPECT_EQ(read.m_KerningValues, written.m_KerningValues);
    EXPECT_EQ(read.m_PixelScale, written.m_PixelScale);
    EXPECT_EQ(read.m_FontData, written.m_FontData);
    EXPECT_EQ(read.m_FontSize, written.m_FontSize);
    EXPECT_EQ(read.m_Ascent, written.m_Ascent);
    EXPECT_EQ(read.m_DefaultStyle, written.m_DefaultStyle);
    EXPECT_EQ(read.m_FontNames, written.m_FontNames);
    EXPECT_EQ(read.m_FallbackFonts, written.m_FallbackFonts);
    EXPECT_EQ(read.m_FontRenderingMode, written.m_FontRenderingMode);
    if (written.IsDynamic())
    {
        EXPECT_TRUE(read.m_CharacterRects.empty());
        return;
    }
    ASSERT_EQ(read.m_CharacterRects.size(), written.m_CharacterRects.size());
    for (size_t i = 0; i < read.m_CharacterRects.size(); ++i)
    {
        const CharacterInfo& a = read.m_CharacterRects[i];
        const CharacterInfo& b = written.m_CharacterRects[i];
        EXPECT_EQ(a.index, b.index);
        EXPECT_EQ(a.uv.x, b.uv.x);
        EXPECT_EQ(a.uv.height, b.uv.height);
        EXPECT_EQ(a.vert.y, b.vert.y);
        EXPECT_EQ(a.vert.width, b.vert.width);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.flipped, b.flipped);
    }
}

enum class TransferKind
{
    kStream,
    kStreamSwapped,
    kSafeRead,
};

void RoundTrip(Font& written, Font& read, TransferKind kind)
{
    switch (kind)
    {
        case TransferKind::kStream:
        {
            const std::vector<UInt8> bytes = WriteStream(written);
            EXPECT_EQ(ReadStream(bytes, read), bytes.size());
            break;
        }
        case TransferKind::kStreamSwapped:
        {
            const std::vector<UInt8> bytes = WriteStream<Font, true>(written);
            EXPECT_EQ(ReadStream<true>(bytes, read), bytes.size());
            break;
        }
        case TransferKind::kSafeRead:
        {
            TypeTree tree;
            written.BuildTypeTree(tree, 0);
            SafeReadObject(tree, WriteStream(written), read);
            break;
        }
    }
}

class FontRoundTripTest : public FontEngineTest,
                          public ::testing::WithParamInterface<std::tuple<TransferKind, bool>>
{
};

TEST_P(FontRoundTripTest, EveryStoredFieldComesBack)
{
    const auto [kind, dynamic] = GetParam();
    Font* written = NewFontForTransfer(dynamic);
    Font* read = static_cast<Font*>(Object::CreateByClassID(Font::kClassID, 0, kMemBaseObject));
    read->ResetToDefaults();
    RoundTrip(*written, *read, kind);
    ExpectSameStoredFields(*read, *written);
    DestroyFont(written);
    DestroyFont(read);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FontRoundTripTest,
                         ::testing::Combine(::testing::Values(TransferKind::kStream, TransferKind::kStreamSwapped,
                                                              TransferKind::kSafeRead),
                                            ::testing::Bool()));

struct RecordingRemap : GenerateIDFunctor
{
    std::vector<SInt32> visited;
    SInt32 GenerateInstanceID(SInt32 instanceID, UInt32) override
    {
        visited.push_back(instanceID);
        return instanceID + 1;
    }
};

TEST_F(FontEngineTest, ADynamicFontReadBackRefillsItsTextureWhenItAwakes)
{
    Font* written = NewTexturedFont(MakeBlockFont({{'T', 6, 10, 7}}), 16);
    const UInt16 code = 'T';
    ASSERT_TRUE(written->RequestCharacters(&code, 1, 0, 0, {}));
    ASSERT_EQ(written->m_CharacterRects.size(), 1u);
    Font* read = static_cast<Font*>(Object::CreateByClassID(Font::kClassID, 0, kMemBaseObject));
    read->ResetToDefaults();
    RoundTrip(*written, *read, TransferKind::kStream);
    EXPECT_TRUE(read->m_CharacterRects.empty());
    read->AwakeAfterLoad(kDidLoadFromFile);
    EXPECT_EQ(read->m_Texture.Resolve()->GetDataWidth(), 256);
    EXPECT_EQ(read->GetCharacterAdvance(code, 0, 0), 0.0f);
    EXPECT_TRUE(read->RequestCharacters(&code, 1, 0, 0, {}));
    EXPECT_EQ(read->GetCharacterAdvance(code, 0, 0), 7.0f);
    DestroyFont(read);
    DestroyTexturedFont(written);
}

TEST_F(FontEngineTest, RemapVisitsMaterialTextureAndFallbacksInOrder)
{
    Font* font = NewFontForTransfer(false);
    RecordingRemap remap;
    PPtrRemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&remap);
    ObjectTransferTarget(*font).TransferRemapPPtrs(transfer);
    EXPECT_EQ(remap.visited, (std::vector<SInt32>{1234, 5678, 42, 43}));
    EXPECT_EQ(font->m_Texture.GetInstanceID(), 5679);
    EXPECT_EQ(font->m_FallbackFonts[1].GetInstanceID(), 44);
    DestroyFont(font);
}

TEST_F(FontEngineTest, TypeTreeDescribesTheStoredLayout)
{
    Font* font = NewFontForTransfer(false);
    TypeTree tree;
    font->BuildTypeTree(tree, 0);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 4);
    const struct
    {
        const char* path;
        const char* type;
        bool aligned;
    } fields[] = {{"m_FontSize", "float", false},
                  {"m_PixelScale", "float", true},
                  {"m_FontData", "vector", true},
                  {"m_FallbackFonts", "vector", true},
                  {"m_DefaultStyle", "unsigned int", false},
                  {"m_KerningValues.Array.data.first", "pair", false},
                  {"m_KerningValues.Array.data.first.first", "UInt16", false},
                  {"m_CharacterRects.Array.data", "CharacterInfo", false},
                  {"m_CharacterRects.Array.data.flipped", "bool", true},
                  {"m_CharacterRects.Array.data.uv", "Rectf", false}};
    for (const auto& field : fields)
    {
        const RunningField running = FindRunningField(*font, field.path);
        ASSERT_TRUE(running.found) << field.path;
        EXPECT_EQ(running.type, field.type) << field.path;
        EXPECT_EQ((running.metaFlags & kAlignBytesFlag) != 0, field.aligned) << field.path;
    }
    EXPECT_EQ(FindRunningField(*font, "m_CharacterRects.Array.data").version, 2);
    DestroyFont(font);
}

// Stored records of older layouts, written by hand.
struct StoredCharacterV1
{
    UInt32 index = 0;
    Rectf uv;
    Rectf vert;
    bool flipped = false;
    static const char* GetTypeString() { return "CharacterInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(index, "index");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        transfer.Transfer(flipped, "flipped");
        transfer.Align();
    }
};

struct StoredLegacyFont
{
    int version = 1;
    std::string name = "Legacy";
    int asciiStartOffset = 0;
    float lineSpacing = 15;
    int convertCase = 0;
    std::vector<StoredCharacterV1> characterRects;
    float pixelScale = 0.1f;
    bool gridFont = false;
    int countX = 0;
    int countY = 0;
    std::vector<std::pair<int, float>> perCharacterKerning;
    float fontSize = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(asciiStartOffset, "m_AsciiStartOffset");
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        transfer.Transfer(convertCase, "m_ConvertCase");
        transfer.Transfer(characterRects, "m_CharacterRects");
        transfer.Transfer(pixelScale, "m_PixelScale");
        if (version <= 3)
        {
            transfer.Transfer(gridFont, "m_GridFont");
            transfer.Align();
            if (gridFont)
            {
                transfer.Transfer(countX, "m_FontCountX");
                transfer.Transfer(countY, "m_FontCountY");
                transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
            }
        }
        transfer.Transfer(fontSize, "m_FontSize");
    }
};

Font* ReadStored(StoredLegacyFont& stored)
{
    Font* font = static_cast<Font*>(Object::CreateByClassID(Font::kClassID, 0, kMemBaseObject));
    SafeReadStored(stored, *font);
    return font;
}

TEST_F(FontEngineTest, StoredFontSizeIsTruncated)
{
    StoredLegacyFont stored;
    stored.version = 4;
    stored.fontSize = 12.9f;
    Font* font = ReadStored(stored);
    EXPECT_EQ(font->m_FontSize, 12);
    EXPECT_EQ(font->m_LineSpacing, 15.0f);
    DestroyFont(font);
}

TEST_F(FontEngineTest, VersionOneLineSpacingAndAdvances)
{
    StoredLegacyFont stored;
    stored.version = 1;
    StoredCharacterV1 character;
    character.index = 'A';
    character.vert = Rectf{0, 0, 7.5f, -9};
    stored.characterRects = {character};
    Font* font = ReadStored(stored);
    EXPECT_EQ(font->m_LineSpacing, 16.0f);
    ASSERT_EQ(font->m_CharacterRects.size(), 1u);
    EXPECT_EQ(font->m_CharacterRects[0].width, 7.5f);
    DestroyFont(font);
}

TEST_F(FontEngineTest, VersionThreeGridTilesFromTheTopLeftRowByRow)
{
    StoredLegacyFont stored;
    stored.version = 3;
    stored.asciiStartOffset = 32;
    stored.gridFont = true;
    stored.countX = 16;
    stored.countY = 16;
    stored.perCharacterKerning = {{'A', 0.5f}, {'A', 0.75f}, {'!', 0.25f}};
    Font* font = ReadStored(stored);
    EXPECT_EQ(font->m_PixelScale, -16.0f);
    ASSERT_EQ(font->m_CharacterRects.size(), 256u);
    struct
    {
        int i;
        float x, y;
    } cells[] = {{0, 0, 0.9375f}, {1, 0.0625f, 0.9375f}, {15, 0.9375f, 0.9375f}, {16, 0, 0.875f}, {255, 0.9375f, 0}};
    for (const auto& cell : cells)
    {
        const CharacterInfo& info = font->m_CharacterRects[cell.i];
        EXPECT_EQ(info.index, UInt32(cell.i));
        EXPECT_FLOAT_EQ(info.uv.x, cell.x) << cell.i;
        EXPECT_FLOAT_EQ(info.uv.y, cell.y) << cell.i;
        EXPECT_FLOAT_EQ(info.uv.width, 0.0625f) << cell.i;
        EXPECT_FLOAT_EQ(info.uv.height, 0.0625f) << cell.i;
        EXPECT_EQ(info.vert.height, -1.0f);
    }
    EXPECT_EQ(font->m_CharacterRects['A' - 32].width, 0.75f);  // the last pair wins
    EXPECT_EQ(font->m_CharacterRects['!' - 32].width, 0.25f);
    EXPECT_EQ(font->m_CharacterRects['B' - 32].width, 1.0f);
    DestroyFont(font);
}
}
