#include "Tools/FontImport/FontFromFile.h"

#include <ft2build.h>
#include FT_FREETYPE_H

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

// Whether FreeType opens the bytes as a face, as the engine does when the
// font awakes: a file that is none (a picture named by mistake, a font cut
// short) would only say "Failed to load font from memory" in the player and
// draw its texts in the fallback fonts.
bool OpensAsFace(const std::vector<char>& bytes)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return true;  // nothing to check with; the engine reports it
    FT_Face face = nullptr;
    const bool opens = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                          FT_Long(bytes.size()), 0, &face) == 0;
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return opens;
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
    if (!OpensAsFace(bytes))
    {
        error = "the file " + path + " is no font that FreeType opens: give a TrueType or OpenType file (.ttf, .otf)";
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
