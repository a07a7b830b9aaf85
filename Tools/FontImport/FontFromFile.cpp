#include "Tools/FontImport/FontFromFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Text/Font.h"

namespace
{
struct FontObjectDeleter
{
    void operator()(Font* font) const { DestroyAndFreeObject(font); }
};

std::unique_ptr<Font, FontObjectDeleter> NewFont()
{
    if (FindClassInfo(Font::kClassID) == nullptr)
        Font::RegisterClass();
    std::unique_ptr<Font, FontObjectDeleter> font(NewObject<Font>(kMemDefault, 0));
    font->ResetToDefaults();
    return font;
}
}

bool WriteFontFromFile(const DescribedFont& described, const std::string& path, SerializedFileWriter& writer,
                       std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
    {
        error = "cannot read the font file " + path;
        return false;
    }
    std::vector<char> bytes(std::istreambuf_iterator<char>(in), (std::istreambuf_iterator<char>()));
    if (in.bad())
    {
        error = "cannot read the font file " + path;
        return false;
    }
    if (bytes.empty())
    {
        error = "the font file " + path + " is empty";
        return false;
    }
    auto font = NewFont();
    font->SetName(described.name.c_str());
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontSize = described.fontSize;
    font->m_FontNames = {std::filesystem::path(described.name).stem().string()};
    font->m_FontData = std::move(bytes);
    ObjectTransferTarget target(*font);
    writer.AddObject(described.localIdentifier, Font::kClassID, target);
    return true;
}
