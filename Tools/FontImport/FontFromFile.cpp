#include "Tools/FontImport/FontFromFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Tools/DataBuilder/SourceFiles.h"

namespace
{
struct ObjectDeleter
{
    void operator()(Object* object) const { DestroyAndFreeObject(object); }
};

// The font's references are typed by their classes' names ("PPtr<Material>"),
// so those classes are registered before its first transfer.
std::unique_ptr<Font, ObjectDeleter> NewFont()
{
    if (FindClassInfo(Font::kClassID) == nullptr)
        Font::RegisterClass();
    if (FindClassInfo(Kyvex::Material::kClassID) == nullptr)
        Kyvex::Material::RegisterClass();
    std::unique_ptr<Font, ObjectDeleter> font(NewObject<Font>(kMemDefault, 0));
    font->ResetToDefaults();
    return font;
}

// The font's Alpha8 texture as stored: one clear texel. The font sizes and
// clears it when it awakes, before the first characters are packed.
void AddFontTexture(SInt64 localIdentifier, SerializedFileWriter& writer)
{
    if (FindClassInfo(Texture::kClassID) == nullptr)
        Texture::RegisterClass();
    if (FindClassInfo(Texture2D::kClassID) == nullptr)
        Texture2D::RegisterClass();
    std::unique_ptr<Texture2D, ObjectDeleter> texture(NewObject<Texture2D>(kMemDefault, 0));
    texture->ResetToDefaults();
    texture->SetName("Font Texture");
    texture->InitTexture(1, 1, kTexFormatAlpha8, 0);
    ImageRef texel;
    if (texture->GetWritableImageRef(texel, 0, 0))
        texel.GetRowPtr(0)[0] = 0;
    ObjectTransferTarget target(*texture);
    writer.AddObject(localIdentifier, Texture2D::kClassID, target);
}
}

bool WriteFontFromFile(const DescribedFont& described, const std::string& path, SerializedFileWriter& writer,
                       std::string& error)
{
    std::vector<char> bytes;
    if (!ReadSourceFile(path, bytes))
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
    // References are written as local identifiers of the same file.
    if (described.textureIdentifier != 0)
    {
        AddFontTexture(described.textureIdentifier, writer);
        font->m_Texture.SetInstanceID(int(described.textureIdentifier));
    }
    if (described.materialIdentifier != 0)
        font->m_DefaultMaterial.SetInstanceID(int(described.materialIdentifier));
    ObjectTransferTarget target(*font);
    writer.AddObject(described.localIdentifier, Font::kClassID, target);
    return true;
}
