#include "Runtime/Text/Tests/TextTestSupport.h"

#include <fstream>
#include <iterator>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Shaders/Textures/TextureClasses.h"

const char* const kLiberationSansPath = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* const kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

namespace
{
class TextEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterObjectModelClasses();
        RegisterTextureClasses();
        RegisterTextRenderingClasses();
        InitializeClassRegistry();
        CallClassInitCallbacks();
    }
    void TearDown() override { CallClassCleanupCallbacks(); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TextEnvironment);

std::vector<std::string>* gErrors = nullptr;

void RecordError(const char* message, const char*, LogType type)
{
    if (gErrors && type != kLogTypeLog)
        gErrors->push_back(message);
}
}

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
    Font* font = static_cast<Font*>(Object::CreateByClassID(Font::kClassID, 0, kMemBaseObject));
    font->ResetToDefaults();
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontNames = names;
    font->m_FontSize = size;
    font->m_FontData = data;
    font->AwakeAfterLoad(kDidLoadFromFile);
    return font;
}

void DestroyFont(Font* font)
{
    DestroyObjectByInstanceID(font->GetInstanceID());
}

void FontEngineTest::SetUp()
{
    CleanupFontEngine();
    InitializeFontEngine();
}

void FontEngineTest::TearDown()
{
    SetFontHost(FontHost());
    CleanupFontEngine();
    InitializeFontEngine();
}

ErrorCapture::ErrorCapture()
{
    gErrors = &texts;
    SetLogEntryHandler(RecordError);
}

ErrorCapture::~ErrorCapture()
{
    SetLogEntryHandler(nullptr);
    gErrors = nullptr;
}

bool ErrorCapture::Contains(const std::string& text) const
{
    for (const std::string& logged : texts)
        if (logged.find(text) != std::string::npos)
            return true;
    return false;
}
