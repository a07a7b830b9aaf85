/*
 * Builds what the text tests run on: a process-wide environment that registers the classes, fonts
 * made in memory, and fixtures that restart the font engine around each test. The environment runs
 * once before the first test; the fixtures then replace the engine state, and for frame tests the
 * time manager, and put them back afterwards. Log capture goes through file-level globals that the
 * handler reads, so one capture can be active at a time.
 */
#include "Runtime/Text/Tests/TextTestSupport.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Shaders/Textures/TextureClasses.h"

const char* const kLiberationSansPath = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* const kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

CopiedGlyph CopyGlyph(const GlyphBitmap& glyph)
{
    // The copied struct still carries the source's pixel pointer, which may go stale; only the
    // vector is the lasting copy. A glyph with null pixels leaves the vector empty.
    CopiedGlyph copied{glyph, {}};
    if (glyph.pixels)
        for (unsigned row = 0; row < glyph.rows; ++row)
            copied.pixels.insert(copied.pixels.end(), glyph.pixels + size_t(row) * glyph.pitch,
                                 glyph.pixels + size_t(row) * glyph.pitch + glyph.width);
    return copied;
}

// Pitch is not compared: rows were packed to their width when copied, so two glyphs with different
// row padding can still match.
void ExpectSameGlyph(const CopiedGlyph& actual, const CopiedGlyph& expected, const std::string& what)
{
    EXPECT_EQ(actual.glyph.width, expected.glyph.width) << what;
    EXPECT_EQ(actual.glyph.rows, expected.glyph.rows) << what;
    EXPECT_EQ(actual.glyph.vertX, expected.glyph.vertX) << what;
    EXPECT_EQ(actual.glyph.vertY, expected.glyph.vertY) << what;
    EXPECT_EQ(actual.glyph.vertWidth, expected.glyph.vertWidth) << what;
    EXPECT_EQ(actual.glyph.vertHeight, expected.glyph.vertHeight) << what;
    EXPECT_EQ(actual.glyph.advance, expected.glyph.advance) << what;
    EXPECT_EQ(actual.pixels, expected.pixels) << what;
}

namespace
{
class TextEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterObjectModelClasses();
        RegisterTransformClasses();
        RegisterTextureClasses();
        RegisterTextRenderingClasses();
        RegisterClassCallbacks(Mesh::kClassID, Mesh::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(Kyvex::Material::kClassID, Kyvex::Material::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(Shader::kClassID, Shader::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(Renderer::kClassID, Renderer::RegisterClass, Renderer::InitializeClass, nullptr,
                               Renderer::CleanupClass);
        RegisterClassCallbacks(MeshRenderer::kClassID, MeshRenderer::RegisterClass, MeshRenderer::InitializeClass,
                               nullptr, nullptr);
        InitializeClassRegistry();
        CreateMessageHandler();
        // No device here: the font textures may grow to the usual largest size.
        GetGpuCaps().maxTextureSize = 4096;
        CallClassInitCallbacks();
        CallClassPostInitCallbacks();
        InitializeMessageForwarders();
    }
    void TearDown() override { CallClassCleanupCallbacks(); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TextEnvironment);

// Points into the live ErrorCapture and is null when there is none, in which case RecordError
// drops the message.
std::vector<std::string>* gErrors = nullptr;

bool gWithPlainLogs = false;

void RecordError(const char* message, const char*, LogType type)
{
    if (gErrors && (gWithPlainLogs || type != kLogTypeLog))
        gErrors->push_back(message);
}
}

// A file that can't be opened gives an empty vector and no error, so a missing font shows up only
// in what the caller does with the bytes.
std::vector<char> ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Font* NewStaticFont()
{
    return CreateObjectFromCode<Font>();
}

Font* NewDynamicFont(const std::vector<std::string>& names, int size, const std::vector<char>& data)
{
    // The fields are filled between the reset and the wake-up: a later reset would wipe them, and
    // AwakeAfterLoad has to see the finished values.
    Font* font = static_cast<Font*>(Object::CreateByClassID(Font::kClassID, 0, kMemBaseObject));
    font->ResetToDefaults();
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontNames = names;
    font->m_FontSize = size;
    font->m_FontData = data;
    font->AwakeAfterLoad(kDidLoadFromFile);
    return font;
}

std::vector<char> MakeBlockFont(const std::vector<BlockGlyph>& glyphs)
{
    std::string text =
        "STARTFONT 2.1\nFONT -kyvex-blocks-medium-r-normal--16-160-72-72-c-80-iso10646-1\nSIZE 16 72 72\n"
        "FONTBOUNDINGBOX 16 16 0 -4\nSTARTPROPERTIES 4\nFAMILY_NAME \"Kyvex Blocks\"\nPIXEL_SIZE 16\n"
        "FONT_ASCENT 12\nFONT_DESCENT 4\nENDPROPERTIES\n";
    text += "CHARS " + std::to_string(glyphs.size()) + "\n";
    for (const BlockGlyph& glyph : glyphs)
    {
        // The fixed text takes 62 characters and five 32-bit numbers at most 53 more, so the
        // header always fits.
        char header[160];
        std::snprintf(header, sizeof(header), "STARTCHAR g%u\nENCODING %u\nSWIDTH 500 0\nDWIDTH %d 0\nBBX %d %d 0 0\nBITMAP\n",
                      glyph.code, glyph.code, glyph.advance, glyph.width, glyph.rows);
        text += header;
        // Rows are padded to whole bytes, with pixels from the high bit down. A width of 10 takes
        // 2 bytes: the first has 8 bits set, FF, and the second has 2, 0xFF << 6 masked to C0, so
        // the row reads FFC0.
        const int rowBytes = (glyph.width + 7) / 8;
        for (int row = 0; row < glyph.rows; ++row)
            for (int byte = 0; byte < rowBytes; ++byte)
            {
                const int bits = std::min(8, glyph.width - 8 * byte);
                char hex[4];
                std::snprintf(hex, sizeof(hex), "%02X", (0xFF << (8 - bits)) & 0xFF);
                text += hex;
                // The line ends only after a row's last byte; with width 0 the loop body never
                // runs and no bitmap line is written.
                if (byte + 1 == rowBytes)
                    text += "\n";
            }
        text += "ENDCHAR\n";
    }
    text += "ENDFONT\n";
    return std::vector<char>(text.begin(), text.end());
}

Font* NewTexturedFont(const std::vector<char>& data, int size, int padding)
{
    Font* font = static_cast<Font*>(Object::CreateByClassID(Font::kClassID, 0, kMemBaseObject));
    font->ResetToDefaults();
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontNames = {"Kyvex Blocks"};
    font->m_FontSize = size;
    font->m_FontData = data;
    font->m_Ascent = 12;
    font->m_LineSpacing = 16;
    font->m_CharacterPadding = padding;
    font->m_Texture = CreateObjectFromCode<Texture2D>();
    font->AwakeAfterLoad(kDidLoadFromFile);
    return font;
}

void DestroyTexturedFont(Font* font)
{
    // The ID is read first because the font that holds the reference is gone after DestroyFont.
    const int texture = font->m_Texture.GetInstanceID();
    DestroyFont(font);
    DestroyObjectByInstanceID(texture);
}

void DestroyFont(Font* font)
{
    DestroyObjectByInstanceID(font->GetInstanceID());
}

void FontEngineTest::SetUp()
{
    // An engine may already be running from the environment or an earlier test, so it is shut down
    // before a new one starts.
    CleanupFontEngine();
    InitializeFontEngine();
}

void FontEngineTest::TearDown()
{
    // A default-constructed host replaces any staged lookup, so it can't leak into the next test.
    SetFontHost(FontHost());
    CleanupFontEngine();
    InitializeFontEngine();
}

void TextFrameTest::SetUp()
{
    FontEngineTest::SetUp();
    ManagerContext& context = GetManagerContext();
    // The previous manager is kept, not destroyed, so that TearDown can return it to the slot.
    m_SavedTime = context.GetManager(kTimeManagerSlot);
    m_Time = static_cast<TimeManager*>(Object::CreateByClassID(TimeManager::kClassID, 0, kMemDefault));
    m_Time->ResetToDefaults();
    m_Time->SetFrameCount(1);
    context.SetManager(kTimeManagerSlot, m_Time);
}

void TextFrameTest::TearDown()
{
    // The slot gets its old manager back before the test's own is deleted, so it never points at a
    // dead object.
    GetManagerContext().SetManager(kTimeManagerSlot, m_SavedTime);
    DeleteSingleObject(m_Time);
    FontEngineTest::TearDown();
}

void TextFrameTest::SetFrame(int frame)
{
    m_Time->SetFrameCount(frame);
}

ErrorCapture::ErrorCapture(bool withPlainLogs)
{
    gErrors = &texts;
    gWithPlainLogs = withPlainLogs;
    // Installed last, so the first message already finds the target list and the filter set; the
    // destructor undoes this in the same safe order, handler first.
    SetLogEntryHandler(RecordError);
}

ErrorCapture::~ErrorCapture()
{
    SetLogEntryHandler(nullptr);
    gErrors = nullptr;
    gWithPlainLogs = false;
}

bool ErrorCapture::Contains(const std::string& text) const
{
    for (const std::string& logged : texts)
        if (logged.find(text) != std::string::npos)
            return true;
    return false;
}
