/*
 * Turns font and guiskin lines into records of the file, then hands those records to the context's
 * font and skin writers. The parse functions check a line's options and claim the local IDs it
 * takes. DescribeFontDefaults has to run between reading and writing, because it picks IDs above
 * the highest in use and appends materials to the file's objects. The write functions rely on the
 * IDs settled by then.
 */
#include "Tools/DataBuilder/DescribedFonts.h"

#include "Tools/DataBuilder/DescribedManagers.h"
#include "Tools/DataBuilder/DescribedValues.h"

#include <algorithm>
#include <set>

namespace
{
// The built-in font shader ("GUI/Text Shader") of the built-in resources.
constexpr SInt64 kBuiltinFontShaderID = 10101;

// Considers the objects as well as the claimed IDs: a highest ID of 12 gives 13, and a file with
// neither gives 1. Nothing is reserved here, so the caller has to claim the ID before asking for
// another.
SInt64 NextUnclaimedID(const DescribedFile& file)
{
    SInt64 highest = file.localIdentifiers.empty() ? 0 : *file.localIdentifiers.rbegin();
    for (const DescribedObject& object : file.objects)
        highest = std::max(highest, object.localIdentifier);
    return highest + 1;
}

// The file index of the file's reference to the built-in resources, which
// is added after its own external lines when it has none.
SInt32 BuiltinResourcesReference(DescribedFile& file)
{
    if (const SInt32 index = BuiltinResourcesFileID(file.externals); index != 0)
        return index;
    FileIdentifier added{};
    added.pathName = kBuiltinResourcesPath;
    file.externals.push_back(added);
    // File indices count from 1, as 0 means the file itself, so the size after the append is the
    // new entry's index.
    return SInt32(file.externals.size());
}

// The font's material: the built-in font shader drawing its glyph texture.
bool AddFontMaterial(DescribedFile& file, const DescribedFont& font, std::string& error)
{
    // The material goes through the ordinary description parser instead of being assembled by
    // hand. Its texture reference is file 0, this same file, plus the texture's ID, so
    // textureIdentifier has to be set by now. Building the text may also add an external reference
    // to the file.
    const std::string text =
        "struct FastPropertyName\n  string name \"\"\nend\n"
        "struct KyvexTexEnv\n  PPtr<Texture> m_Texture 0 0\nend\n"
        "struct TexEnvEntry type pair\n  FastPropertyName first\n  KyvexTexEnv second\nend\n"
        "struct KyvexPropertySheet version 2\n  TexEnvEntry{} m_TexEnvs\nend\n"
        "file font\nobject " + std::to_string(font.materialIdentifier) + " 21 Material version 6\n"
        "  string m_Name \"Font Material\" flags 0x1\n"
        "  PPtr<Shader> m_Shader " + std::to_string(BuiltinResourcesReference(file)) + " " +
        std::to_string(kBuiltinFontShaderID) + "\n"
        "  KyvexPropertySheet m_SavedProperties [ { { \"_MainTex\" } { 0 " +
        std::to_string(font.textureIdentifier) + " } } ]\nend\n";
    DataDescription parsed;
    if (!ParseDataDescription(text, parsed, error))
        return false;
    DescribedObject material = std::move(parsed.files[0].objects[0]);
    material.line = font.line;
    file.objects.push_back(std::move(material));
    return true;
}
} // namespace

// font <local ID> <name> <font file> [size <1..500>] [texture <local ID>] [material <local ID>]
bool ParseFontStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    DescribedFont font;
    // An even count means the keyword, three required values and whole option pairs: font 5 Title
    // a.ttf size 20 has 6 tokens.
    bool ok = tokens.size() >= 4 && tokens.size() % 2 == 0 && ParseValue(tokens[1], font.localIdentifier) &&
              !tokens[3].empty();
    std::set<std::string> given;
    for (size_t i = 4; ok && i + 1 < tokens.size(); i += 2)
    {
        const std::string& option = tokens[i];
        // A repeated option fails, since insert reports false for a name already in the set.
        ok = given.insert(option).second;
        if (option == "size")
            ok = ok && ParseValue(tokens[i + 1], font.fontSize) && font.fontSize >= 1 && font.fontSize <= 500;
        else if (option == "texture")
            ok = ok && ParseValue(tokens[i + 1], font.textureIdentifier) && font.textureIdentifier != 0;
        else if (option == "material")
            ok = ok && ParseValue(tokens[i + 1], font.materialIdentifier) && font.materialIdentifier != 0;
        else
            ok = false;
    }
    if (!ok)
    {
        error = "font needs: local ID, name, font file, then optionally size <1..500>, texture <local ID> and "
                "material <local ID>";
        return false;
    }
    font.name = tokens[2];
    font.path = tokens[3];
    font.line = line;
    // A texture ID of 0 means none was given, and DescribeFontDefaults chooses one later. A given
    // material ID is not claimed, which leaves it free for the line that describes that material.
    if (!ClaimLocalID(font.localIdentifier, file, error) ||
        (font.textureIdentifier != 0 && !ClaimLocalID(font.textureIdentifier, file, error)))
        return false;
    file.fonts.push_back(font);
    return true;
}

bool DescribeFontDefaults(DescribedFile& file, std::string& error)
{
    for (DescribedFont& font : file.fonts)
    {
        if (font.textureIdentifier == 0)
        {
            font.textureIdentifier = NextUnclaimedID(file);
            if (!ClaimLocalID(font.textureIdentifier, file, error))
                return false;
        }
        if (font.materialIdentifier != 0)
            continue;
        // Comes after the texture's claim, so that the two IDs differ and the material can name
        // the texture. With 12 as the highest ID, the texture gets 13 and the material 14.
        font.materialIdentifier = NextUnclaimedID(file);
        if (!ClaimLocalID(font.materialIdentifier, file, error) || !AddFontMaterial(file, font, error))
        {
            error = "line " + std::to_string(font.line) + ": font: " + error;
            return false;
        }
    }
    return true;
}

// guiskin <local ID> script <MonoScript local ID> textures <first local ID> [font <local ID>]
bool ParseSkinStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    DescribedSkin skin;
    // The upper bound of 2^62 leaves room to add the texture offsets below without overflowing
    // SInt64.
    bool ok = (tokens.size() == 6 || tokens.size() == 8) && ParseValue(tokens[1], skin.localIdentifier) &&
              tokens[2] == "script" && ParseValue(tokens[3], skin.scriptIdentifier) && tokens[4] == "textures" &&
              ParseValue(tokens[5], skin.firstTextureIdentifier) && skin.firstTextureIdentifier > 0 &&
              skin.firstTextureIdentifier <= (SInt64(1) << 62);
    if (ok && tokens.size() == 8)
        ok = tokens[6] == "font" && ParseValue(tokens[7], skin.fontIdentifier) && skin.fontIdentifier != 0;
    if (!ok)
    {
        error = "guiskin needs: local ID, script <MonoScript local ID>, textures <first of " +
                std::to_string(DescribedSkin::kTextureCount) + " local IDs>, then optionally font <local ID>";
        return false;
    }
    // Takes the first script type that names the script in this file (file index 0). The search
    // sees just the script lines read so far, hence the demand for an earlier one.
    for (size_t i = 0; i < file.scriptTypes.size() && skin.scriptTypeIndex < 0; ++i)
        if (file.scriptTypes[i].fileIndex == 0 && file.scriptTypes[i].localIdentifier == skin.scriptIdentifier)
            skin.scriptTypeIndex = SInt16(i);
    if (skin.scriptTypeIndex < 0)
    {
        error = "guiskin needs an earlier 'script 0 " + std::to_string(skin.scriptIdentifier) + "' line";
        return false;
    }
    skin.line = line;
    if (!ClaimLocalID(skin.localIdentifier, file, error))
        return false;
    // The textures take consecutive IDs from the first one on, and a single ID already in use
    // fails the whole line.
    for (int i = 0; i < DescribedSkin::kTextureCount; ++i)
        if (!ClaimLocalID(skin.firstTextureIdentifier + i, file, error))
            return false;
    file.skins.push_back(skin);
    return true;
}

bool WriteDescribedFonts(FileBuild& build, std::string& error)
{
    return WriteAssets(build.file.fonts, "font", build.context.writeFont != nullptr, "reads font files",
                       [&](const DescribedFont& font, std::string& problem) {
                           return build.context.writeFont(font, DescribedPath(build, font.path), build.writer,
                                                          problem);
                       },
                       error);
}

bool WriteDescribedSkins(FileBuild& build, std::string& error)
{
    for (const DescribedSkin& skin : build.file.skins)
    {
        // Checked per skin, so a file without guiskin lines passes even when the context has no
        // skin writer.
        if (build.context.writeSkin == nullptr)
        {
            error = "line " + std::to_string(skin.line) + ": guiskin lines need the data builder command, which makes "
                    "the skin's textures";
            return false;
        }
        build.context.writeSkin(skin, build.writer);
    }
    return true;
}
